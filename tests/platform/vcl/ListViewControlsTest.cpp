#include "vcl/ComCtrls.h"

#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A report list view, 200 by 100, with its rows' captions; the events it runs are recorded.
class ListViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    view->SetViewStyle(vsReport);
    view->SetBounds(0, 0, 200, 100);
    view->SetOnSelectItem([this](TObject*, TListItem* item, bool selected) {
      events.push_back(item->GetCaption() + (selected ? "+" : "-"));
    });
  }
  // Adds each row first and gives it its caption afterwards, so a row is in the list with an empty
  // caption for a moment.
  void Fill(std::initializer_list<const char*> captions) {
    for (const char* c : captions) view->GetItems()->Add()->SetCaption(c);
  }
  TListItem* Item(int i) { return view->GetItems()->GetItem(i); }
  // Reads the rows in their present order, which is how the sorting test sees a row move.
  std::vector<String> Captions() {
    std::vector<String> r;
    for (int i = 0; i < view->GetItems()->GetCount(); ++i) r.push_back(Item(i)->GetCaption());
    return r;
  }

  std::unique_ptr<TListView> view = std::make_unique<TListView>(nullptr);
  std::vector<String> events;
};

// Rows: a header of 19 pixels, then rows of 17 (the default font's text height plus 4).
constexpr int RowY(int row) { return 19 + row * 17 + 3; }

TEST_F(ListViewFixture, SelectingRunsDeselectThenSelect) {
  Fill({"a", "b", "c"});
  view->SetSelected(Item(0));
  view->SetSelected(Item(1));
  // Selecting through the item has the same effect as through the view: the row selected before is
  // deselected first.
  Item(2)->SetSelected(true);
  view->SetSelected(nullptr);
  EXPECT_EQ(events, (std::vector<String>{"a+", "a-", "b+", "b-", "c+", "c-"}));
  EXPECT_EQ(view->GetSelected(), nullptr);

  // Freeing the selected row runs no deselection.
  events.clear();
  Item(2)->SetSelected(true);
  Item(2)->Delete();
  EXPECT_EQ(events, (std::vector<String>{"c+"}));
  EXPECT_EQ(view->GetSelected(), nullptr);
  EXPECT_EQ(view->GetItemIndex(), -1);
}

TEST_F(ListViewFixture, TheUsersPressSelectsTheRowUnderTheMouse) {
  Fill({"a", "b", "c"});
  // RowY(1) is 19 + 17 + 3 = 39, inside row 1, which covers 36 to 52. RowY(3) is 73, past the last
  // row's end at 70.
  EXPECT_EQ(view->GetItemAt(5, RowY(1)), Item(1));
  EXPECT_EQ(view->GetItemAt(5, 10), nullptr);        // the header
  EXPECT_EQ(view->GetItemAt(5, RowY(3)), nullptr);   // below the rows
  EXPECT_EQ(view->GetItemAt(250, RowY(0)), nullptr); // outside the client area
  int dblClicks = 0;
  view->SetOnDblClick([&](TObject*) { ++dblClicks; });
  view->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, RowY(1)));
  view->Perform(WM_LBUTTONUP, 0, MakeLParam(5, RowY(1)));
  // The double click selects row 2 as a press would, which gives b- and c+, and it also runs
  // OnDblClick once.
  view->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, RowY(2)));
  view->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, RowY(5)));  // no row: deselects
  EXPECT_EQ(events, (std::vector<String>{"b+", "b-", "c+", "c-"}));
  EXPECT_EQ(dblClicks, 1);
}

TEST_F(ListViewFixture, CheckBoxesOfTheRows) {
  view->SetCheckboxes(true);
  Fill({"a", "b"});
  std::vector<String> changes;
  bool allow = true;
  // Refuses or lets through a change of state before it happens, depending on allow; other kinds
  // of change are left alone.
  view->SetOnChanging([&](TObject*, TListItem*, TItemChange change, bool& a) {
    if (change == ctState) a = allow;
  });
  // Runs after the change, so GetChecked already gives the new value: checking b records "b1".
  view->SetOnChange([&](TObject*, TListItem* item, TItemChange change) {
    if (change == ctState) changes.push_back(item->GetCaption() + (item->GetChecked() ? "1" : "0"));
  });
  view->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, RowY(1)));  // on the check box
  EXPECT_TRUE(Item(1)->GetChecked());
  EXPECT_TRUE(events.empty());  // toggling does not select
  allow = false;
  // Refused by the handler, so the box stays checked and nothing is added to changes.
  Item(1)->SetChecked(false);
  EXPECT_TRUE(Item(1)->GetChecked());
  allow = true;
  Item(0)->SetChecked(true);
  EXPECT_EQ(changes, (std::vector<String>{"b1", "a1"}));
}

// One search: start is a row index, inclusive says whether that row itself counts, and wrap lets
// the search go on from the first row.
struct FindCase {
  int start;
  const char* value;
  bool partial, inclusive, wrap;
  const char* found;  // null: nothing
};

TEST_F(ListViewFixture, FindCaptionIgnoresCase) {
  Fill({"Alpha", "beta", "Gamma", "alphabet"});
  // Searching "alpha" from row 0 without that row finds nothing as a whole caption, but with
  // partial it finds "alphabet" at row 3. From row 3 with wrap it comes round to row 0. A start of
  // -3 begins at the first row, a start of 9 finds nothing, and an empty partial value matches the
  // first row.
  const FindCase cases[] = {
      {0, "ALPHA", false, true, false, "Alpha"},   {0, "alpha", false, false, false, nullptr},
      {0, "alpha", true, false, false, "alphabet"}, {3, "alpha", false, false, true, "Alpha"},
      {2, "BETA", false, true, false, nullptr},    {2, "BETA", false, true, true, "beta"},
      {0, "", true, true, false, "Alpha"},         {9, "Gamma", false, true, false, nullptr},
      {-3, "gamma", false, true, false, "Gamma"},  {0, "Gamm", false, true, false, nullptr},
  };
  for (const FindCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.start << " '" << tc.value << "' partial " << tc.partial
                                    << " inclusive " << tc.inclusive << " wrap " << tc.wrap);
    TListItem* item = view->FindCaption(tc.start, tc.value, tc.partial, tc.inclusive, tc.wrap);
    if (!tc.found) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCaption(), tc.found);
  }
}

TEST_F(ListViewFixture, SortedByCaptionAsCaptionsChange) {
  Fill({"b", "A", "c", "a"});
  view->SetSortType(stText);
  EXPECT_EQ(Captions(), (std::vector<String>{"a", "A", "b", "c"}));  // lower case first among equals
  // Item(3) is "c" in the sorted order; its new caption moves it to the front at once.
  Item(3)->SetCaption("0");
  EXPECT_EQ(Captions(), (std::vector<String>{"0", "a", "A", "b"}));
  // The row is added without a caption, so its final place comes from SetCaption.
  view->GetItems()->Add()->SetCaption("B");
  EXPECT_EQ(Captions(), (std::vector<String>{"0", "a", "A", "b", "B"}));

  // OnCompare gives the order; one that raises leaves the order as it was.
  view->SetOnCompare([](TObject*, TListItem* a, TListItem* b, int, int& result) {
    // The operands are swapped, which turns the order round: "B" now comes before "b", and "0"
    // goes last.
    result = SysUtils::AnsiCompareStr(b->GetCaption(), a->GetCaption());
  });
  view->AlphaSort();
  EXPECT_EQ(Captions(), (std::vector<String>{"B", "b", "A", "a", "0"}));
  view->SetOnCompare([](TObject*, TListItem*, TListItem*, int, int&) { throw Exception("bad"); });
  EXPECT_THROW(view->AlphaSort(), Exception);
  EXPECT_EQ(Captions(), (std::vector<String>{"B", "b", "A", "a", "0"}));
}

TEST_F(ListViewFixture, InsideAnUpdateCaptionsDoNotSortAndTheLastEndUpdateSortsOnce) {
  view->SetSortType(stText);
  Fill({"m"});
  view->BeginUpdate();
  view->GetItems()->BeginUpdate();  // nested: only the outermost end sorts
  Fill({"b", "A", "z", "a", "b"});
  Item(0)->SetCaption("c");
  EXPECT_EQ(Captions(), (std::vector<String>{"c", "b", "A", "z", "a", "b"}));
  view->GetItems()->EndUpdate();
  EXPECT_EQ(Captions(), (std::vector<String>{"c", "b", "A", "z", "a", "b"}));
  view->EndUpdate();
  // The order sorting after each change would have given.
  EXPECT_EQ(Captions(), (std::vector<String>{"a", "A", "b", "b", "c", "z"}));
  const TListItem* first = Item(2);
  // An update without a change that sorts, and an unsorted list, keep their order.
  Item(2)->GetSubItems()->Add("x");
  view->BeginUpdate();
  Item(2)->SetImageIndex(1);
  view->EndUpdate();
  EXPECT_EQ(Item(2), first);
  view->SetSortType(stNone);
  view->BeginUpdate();
  Fill({"0"});
  view->EndUpdate();
  EXPECT_EQ(Captions().back(), "0");
  // Clearing without a deletion handler empties the list in one pass.
  view->GetItems()->Clear();
  EXPECT_EQ(view->GetItems()->GetCount(), 0);
}

TEST_F(ListViewFixture, DeletionRunsForEveryRowThatGoes) {
  Fill({"a", "b", "c"});
  std::vector<String> deleted;
  view->SetOnDeletion([&](TObject*, TListItem* item) { deleted.push_back(item->GetCaption()); });
  view->GetItems()->Delete(1);
  // Adding a row inside an update must not report the rows already there as deleted: the list
  // below has each caption once.
  view->GetItems()->BeginUpdate();
  view->GetItems()->Add()->SetCaption("d");
  view->GetItems()->EndUpdate();
  view.reset();  // a handler of no component being destroyed hears the rows go too
  EXPECT_EQ(deleted, (std::vector<String>{"b", "a", "c", "d"}));
}

TEST_F(ListViewFixture, ColumnsAndInPlaceEditing) {
  TListColumn* name = view->GetColumns()->Add();
  name->SetCaption("ExpertName");
  name->SetWidth(120);
  view->GetColumns()->Add()->SetWidth(50);
  Fill({"a"});
  Item(0)->GetSubItems()->Add("Ctrl+A");
  // The columns are 120 + 50 = 170 pixels wide, so 169 is the last x on the row even though the
  // view has 200.
  EXPECT_EQ(view->GetItemAt(169, RowY(0)), Item(0));
  EXPECT_EQ(view->GetItemAt(170, RowY(0)), nullptr);  // beyond the columns

  // The handler gets the new text by reference and may change it before it becomes the caption.
  view->SetOnEdited([](TObject*, TListItem*, String& s) { s += "!"; });
  ASSERT_TRUE(Item(0)->EditCaption());
  view->SetEditText("renamed");
  view->EndEdit(false);
  EXPECT_EQ(Item(0)->GetCaption(), "renamed!");
  view->SetReadOnly(true);
  EXPECT_FALSE(Item(0)->EditCaption());
}

}  // namespace
