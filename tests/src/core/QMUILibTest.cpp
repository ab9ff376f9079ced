// The menu, action and form helpers.
#include "core/QMUILib.h"

#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using namespace QMUILib;

// A menu with items "First", "Second" (with children "Child" and "Second") and "First" again.
struct MenuFixture : ::testing::Test {
  void SetUp() override {
    Menu = std::make_unique<TMainMenu>(nullptr);
    for (const char* name : {"First", "Second", "Third"}) {
      auto* item = new TMenuItem(Menu.get());
      item->SetName(name);
      // Read before Add, so the count is still the item's own index: First gets 10, Second 11 and
      // Third 12. Taken after Add, the tags would shift by one and the lookups by tag below would
      // miss.
      item->SetTag(static_cast<NativeInt>(Menu->GetItems()->GetCount()) + 10);
      Menu->GetItems()->Add(item);
    }
    TMenuItem* second = Menu->GetItems()->GetItem(1);
    // Builds a chain, not two siblings: Child goes under Second, then Grand under Child. The order
    // matters, since second->GetItem(0) is reached only for Grand and needs Child to be in place
    // by then.
    for (const char* name : {"Child", "Grand"}) {
      auto* item = new TMenuItem(Menu.get());
      item->SetName(name);
      (String(name) == "Child" ? second : second->GetItem(0))->Add(item);
    }
  }
  TMenuItem* Top(int i) const { return Menu->GetItems()->GetItem(i); }
  std::unique_ptr<TMainMenu> Menu;
};

TEST_F(MenuFixture, MenuItemsAreFoundByExactNameOneLevelDeep) {
  struct Row {
    const char* Name;
    TMenuItem* Expected;
  };
  // The misses cover a name in another case, an item one level further down and the empty name.
  for (const Row& row : {Row{"First", Top(0)}, Row{"Third", Top(2)}, Row{"first", nullptr},
                         Row{"Child", nullptr}, Row{"", nullptr}})
    EXPECT_EQ(GetMenuItemByName(Menu.get(), row.Name), row.Expected) << row.Name;
  EXPECT_EQ(GetMenuItemByName(Top(1), "Child"), Top(1)->GetItem(0));
  // A grandchild is not a child.
  EXPECT_EQ(GetMenuItemByName(Top(1), "Grand"), nullptr);
  // The casts choose between the overloads for a menu and for an item; a bare nullptr would be
  // ambiguous. A null parent gives a null result, not an exception.
  EXPECT_EQ(GetMenuItemByName(static_cast<TMenu*>(nullptr), "First"), nullptr);
  EXPECT_EQ(GetMenuItemByName(static_cast<TMenuItem*>(nullptr), "First"), nullptr);

  // Tag 11 is index 1 plus the 10 that SetUp adds.
  EXPECT_EQ(GetMenuItemByTag(Menu.get(), 11), Top(1));
  EXPECT_EQ(GetMenuItemByTag(Menu.get(), 99), nullptr);
  EXPECT_EQ(GetMenuItemByTag(nullptr, 10), nullptr);
}

TEST_F(MenuFixture, SeparatorIsAddedOncePerName) {
  TMenuItem* parent = Top(0);
  TMenuItem* separator = AddSepeartorToMenu(parent, "QMSep");
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->GetCaption(), "-");
  // The parent item owns the separator as well as showing it, so the separator's name has to be
  // unique among the parent's components. The refusal of "qmsep" below depends on this.
  EXPECT_EQ(separator->GetOwner(), parent);
  EXPECT_EQ(separator->GetName(), "QMSep");
  EXPECT_EQ(AddSepeartorToMenu(parent, "QMSep"), nullptr);
  ASSERT_EQ(parent->GetCount(), 1);
  // Created without an owner, so it counts as a menu item of the parent but not as one of its
  // components. That is why the final counts differ: three items, two components.
  auto* other = new TMenuItem(nullptr);
  other->SetName("Other");
  parent->Add(other);
  // A new separator goes last.
  TMenuItem* second = AddSepeartorToMenu(parent, "QMSep2");
  EXPECT_EQ(parent->GetCount(), 3);
  EXPECT_EQ(parent->GetItem(2), second);
  // A name the parent's own components already carry, in another case: refused, nothing left.
  EXPECT_THROW(AddSepeartorToMenu(parent, "qmsep"), EComponentError);
  EXPECT_EQ(parent->GetCount(), 3);
  EXPECT_EQ(parent->GetComponentCount(), 2);
}

TEST(QMUILibTest, ActionsAreFoundByExactNameInListOrder) {
  TActionList list(nullptr);
  // The owner is a parameter because component names are unique within one owner; two actions
  // called "EditCopyCommand" can share the list only if their owners differ.
  auto make = [&](TComponent* owner, const char* name) {
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetActionList(&list);
    return action;
  };
  // Declared after the list, so both owners are destroyed before it and take their actions with
  // them while the list still exists.
  TComponent owner1(nullptr), owner2(nullptr);
  TAction* first = make(&owner1, "EditCopyCommand");
  make(&owner2, "EditCopyCommand");
  auto* contained = new TContainedAction(&owner1);
  contained->SetName("Plain");
  contained->SetActionList(&list);

  EXPECT_EQ(GetActionByName(&list, "EditCopyCommand"), first);
  EXPECT_EQ(GetActionByName(&list, "editcopycommand"), nullptr);
  EXPECT_EQ(GetActionByName(&list, "Missing"), nullptr);
  // An action without caption and shortcut is no custom action.
  EXPECT_EQ(GetActionByName(&list, "Plain"), nullptr);
  EXPECT_EQ(GetActionByName(nullptr, "EditCopyCommand"), nullptr);
}

TEST(QMUILibTest, TextGoesIntoTheMemoAtTheCaret) {
  struct Row {
    const char* Text;
    int SelStart, SelLength;
    const char* Inserted;
    const char* Expected;
    int Caret;
  };
  // The expected caret is SelStart plus the length of the inserted text, whatever was selected: 1
  // + 1 = 2 for "abcdef". In the fourth row position 4 lies just behind the line break, and the
  // three inserted characters move it to 7.
  const Row rows[] = {
      {"abc", 3, 0, "XY", "abcXY", 5},  // caret at the end: appended
      {"abc", 0, 0, "XY", "XYabc", 2},
      {"abcdef", 1, 3, "-", "a-ef", 2},  // the selection goes first
      {"ab\r\ncd", 4, 0, "\r\nZ", "ab\r\n\r\nZcd", 7},
      {"", 0, 0, "", "", 0},
  };
  for (const Row& row : rows) {
    TMemo memo(nullptr);
    memo.SetText(row.Text);
    // Text, start and length are set in this order because the positions refer to the text, and in
    // the VCL setting SelStart collapses the selection, which would discard a length set earlier.
    memo.SetSelStart(row.SelStart);
    memo.SetSelLength(row.SelLength);
    InsertTextToMemo(&memo, row.Inserted);
    EXPECT_EQ(memo.GetText(), row.Expected) << row.Text;
    EXPECT_EQ(memo.GetSelStart(), row.Caret) << row.Text;
    EXPECT_EQ(memo.GetSelLength(), 0) << row.Text;
  }
}

class TFormA : public TForm {
  QM_CLASS(TFormA, TForm)
 public:
  using TForm::TForm;
};
// Derives from TFormA so that a search for TFormA can be answered by either form, while a search
// for TFormB must pass over a TFormA.
class TFormB : public TFormA {
  QM_CLASS(TFormB, TFormA)
 public:
  using TFormA::TFormA;
};
}  // namespace

QM_DEFINE_CLASS(TFormA)
QM_DEFINE_CLASS(TFormB)

namespace {
TEST(QMUILibTest, FormsAreFoundByClassOrDescendantFrontToBack) {
  EXPECT_EQ(FindFormByClass(TFormA::StaticClass()), nullptr);
  auto b = std::make_unique<TFormB>(nullptr);
  auto a = std::make_unique<TFormA>(nullptr);
  a->Show();  // a shown form comes to the front
  EXPECT_EQ(FindFormByClass(TFormA::StaticClass()), a.get());
  EXPECT_EQ(FindFormByClass(TFormB::StaticClass()), b.get());
  // Now the descendant is in front, so the same search for TFormA that found a before finds b.
  b->Show();
  EXPECT_EQ(FindFormByClass(TFormA::StaticClass()), b.get());
}

// A container whose client area starts inside its bounds.
class TInsetPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  // Insets of 4 at the sides and 6 at top and bottom make the client origin differ from (0, 0), so
  // a merge that ignored the origin would show up in the bounds.
  TRect GetClientRect() const override { return {4, 6, GetWidth() - 4, GetHeight() - 6}; }
};

TEST(QMUILibTest, MergedFormFillsOrSitsAtTheContainersClientOrigin) {
  struct Row {
    TAlign Align;
    bool Visible;
    TRect Bounds;
  };
  // The container is 200 by 100. With alClient the form takes the whole client area, 4,6 to
  // 196,94. With alNone it keeps its 50 by 40 size and its position 10,20 is shifted by the origin
  // to 14,26, which puts the far corner at 64,66.
  for (const Row& row :
       {Row{alClient, true, {4, 6, 196, 94}}, Row{alNone, false, {14, 26, 64, 66}}}) {
    TForm host(nullptr);
    auto* container = new TInsetPanel(&host);
    container->SetParent(&host);
    container->SetBounds(0, 0, 200, 100);
    auto* form = new TForm(&host);
    form->SetBounds(10, 20, 50, 40);
    form->SetAutoScroll(false);
    MergeForm(container, form, row.Align, row.Visible);
    EXPECT_EQ(form->GetParent(), container);
    EXPECT_EQ(form->GetBorderStyle(), bsNone);
    EXPECT_TRUE(form->GetBorderIcons().Empty());
    EXPECT_FALSE(form->GetAutoScroll());
    EXPECT_EQ(form->GetVisible(), row.Visible);
    EXPECT_EQ(form->GetBoundsRect(), row.Bounds) << form->GetLeft() << "," << form->GetTop() << " "
                                                 << form->GetWidth() << "x" << form->GetHeight();
    // Alignment must be enabled again once the merge returns; a leftover disable would stop the
    // container from laying out its children.
    EXPECT_FALSE(container->AlignDisabled());
  }
}
}  // namespace
