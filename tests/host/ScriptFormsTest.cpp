// The script's dialog steps on a form's controls (check, select) and the form's printout.
#include "ScriptForms.h"

#include "Script.h"

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
// Calls the dialog steps directly on a form, without a runner or a script. Every test gets a new
// form with a check box, a list with check boxes, a page control and a combo box, one control for
// each way a step can act.
class ScriptFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(Application);
    Form->SetCaption("Sample");
    Form->SetBounds(0, 0, 400, 300);
    Box = Make<TCheckBox>("cbOption");
    Box->SetCaption("Option");
    List = Make<TListView>("lvRows");
    List->SetBounds(0, 30, 300, 120);
    List->SetViewStyle(vsReport);
    // The check steps on lvRows need these boxes; a control without them is refused as "no list
    // with check boxes".
    List->SetCheckboxes(true);
    List->GetColumns()->Add()->SetWidth(150);
    for (const char* caption : {"First", "Second", "Third"}) {
      TListItem* item = List->GetItems()->Add();
      item->SetCaption(caption);
      // The sub item is what the printout shows after the bar, as in "First" | sub.
      item->GetSubItems()->Add("sub");
    }
    Pages = Make<TPageControl>("pgcPages");
    Pages->SetBounds(0, 160, 300, 100);
    for (const char* caption : {"One", "Two"}) {
      // The sheets get a caption but no name: steps pick them by caption or index, and the
      // printout calls them (unnamed).
      auto* page = new TTabSheet(Form.get());
      page->SetCaption(caption);
      page->SetPageControl(Pages);
    }
    // Makes "One" the page in front, so that "Two" is the hidden sheet in the printout and
    // selecting it is a real change.
    Pages->SetActivePageIndex(0);
    Combo = Make<TComboBox>("cbChoice");
    Combo->SetStyle(csDropDownList);
    Combo->GetItems()->Add("red");
    Combo->GetItems()->Add("green");
    // Comes last, with all controls in place; a step on a hidden control is refused.
    Form->Show();
  }

  // The form owns what is made here and frees it, so the returned pointer must not outlive the
  // form. The name is what the steps look a control up by, and the order of the calls is the order
  // of the printout.
  template <class T>
  T* Make(const char* name) {
    auto* c = new T(Form.get());
    c->SetName(name);
    c->SetParent(Form.get());
    return c;
  }
  static String FailureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (EScriptError& e) {
      return e.Message();
    }
    return "<none>";
  }

  // Owns the controls the four pointers below refer to.
  std::unique_ptr<TForm> Form;
  TCheckBox* Box = nullptr;
  TListView* List = nullptr;
  TPageControl* Pages = nullptr;
  TComboBox* Combo = nullptr;
};

TEST_F(ScriptFormsTest, StepsActAsTheUserDoes) {
  int clicks = 0;
  Box->SetOnClick([&](TObject*) { ++clicks; });
  ScriptForms::Check(Form.get(), {"cbOption", "on"});
  ScriptForms::Check(Form.get(), {"cbOption", "on"});  // already on: nothing clicked
  EXPECT_TRUE(Box->GetChecked());
  EXPECT_EQ(clicks, 1);

  // A row is given by its caption or by its index from 0, so "2" is "Third".
  ScriptForms::Check(Form.get(), {"lvRows", "Second", "on"});
  ScriptForms::Check(Form.get(), {"lvRows", "2", "on"});
  EXPECT_FALSE(List->GetItems()->GetItem(0)->GetChecked());
  EXPECT_TRUE(List->GetItems()->GetItem(1)->GetChecked());
  EXPECT_TRUE(List->GetItems()->GetItem(2)->GetChecked());
  EXPECT_EQ(List->GetSelected(), nullptr);  // a check box click selects nothing
  ScriptForms::Check(Form.get(), {"lvRows", "2", "off"});
  EXPECT_FALSE(List->GetItems()->GetItem(2)->GetChecked());

  // A group box whose caption is a check box it owns: its check box is clicked.
  auto* group = Make<TGroupBox>("gbUse");
  // Owned by the group box and not by the form, and without a name: it can be found only through
  // the group.
  auto* caption = new TCheckBox(group);
  caption->SetParent(group);
  ScriptForms::Check(Form.get(), {"gbUse", "on"});
  EXPECT_TRUE(caption->GetChecked());
  // Frees the check box along with the group and takes the group off its owner's list, so the form
  // does not free it a second time.
  delete group;

  ScriptForms::Select(Form.get(), "lvRows", "Third");
  EXPECT_EQ(List->GetItemIndex(), 2);
  // Selecting a row leaves its check box alone: row 2 was switched off above and stays off.
  EXPECT_FALSE(List->GetItems()->GetItem(2)->GetChecked());
  bool changed = false;
  // In the VCL, setting the active page from code raises no OnChange. The flag therefore shows
  // that the step changes pages the way a click on the tab does.
  Pages->SetOnChange([&](TObject*) { changed = true; });
  ScriptForms::Select(Form.get(), "pgcPages", "Two");
  EXPECT_EQ(Pages->GetActivePageIndex(), 1);
  EXPECT_TRUE(changed);
  ScriptForms::Select(Form.get(), "pgcPages", "0");
  EXPECT_EQ(Pages->GetActivePageIndex(), 0);
  ScriptForms::Select(Form.get(), "cbChoice", "green");
  EXPECT_EQ(Combo->GetText(), "green");
}

// The controls of a form embedded in the form (a settings page on a tab sheet, owned by the
// sheet) are reached by name as well.
TEST_F(ScriptFormsTest, StepsReachTheControlsOfAnEmbeddedForm) {
  // Page 0 is the one in front, so what is put on it can be seen.
  TTabSheet* sheet = Pages->GetPage(0);
  auto* page = new TForm(sheet);
  page->SetParent(sheet);
  // A form made in code starts out hidden, and giving it a parent does not show it.
  page->SetVisible(true);
  auto* box = new TCheckBox(page);
  box->SetName("ckbEmbedded");
  box->SetParent(page);
  ScriptForms::Check(Form.get(), {"ckbEmbedded", "on"});
  EXPECT_TRUE(box->GetChecked());
}

TEST_F(ScriptFormsTest, MisusedStepsSayWhy) {
  Box->SetEnabled(false);
  // Each step is wrapped in a function so that it runs inside FailureOf and not while the table is
  // built. The rows show the order of the checks: "yes" is refused as neither on nor off before it
  // matters that lvRows needs a row. A number is taken as an index, so "3" fails against rows 0 to
  // 2 and "-1" is out of range instead of an unknown caption.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] {
         ScriptForms::Check(Form.get(), {"nothing", "on"});
       },
       "the form has no control \"nothing\""},
      {[&] {
         ScriptForms::Check(Form.get(), {"cbOption", "on"});
       },
       "control \"cbOption\" is disabled"},
      {[&] {
         ScriptForms::Check(Form.get(), {"lvRows", "yes"});
       },
       "\"yes\" is neither on nor off"},
      {[&] {
         ScriptForms::Check(Form.get(), {"lvRows", "on"});
       },
       "\"lvRows\" is no check box (give a row for a list)"},
      {[&] {
         ScriptForms::Check(Form.get(), {"lvRows", "3", "on"});
       },
       "\"lvRows\" has no row 3 (3 rows)"},
      {[&] {
         ScriptForms::Check(Form.get(), {"lvRows", "Fourth", "on"});
       },
       "\"lvRows\" has no row \"Fourth\""},
      {[&] {
         ScriptForms::Check(Form.get(), {"pgcPages", "0", "on"});
       },
       "\"pgcPages\" is no list with check boxes"},
      {[&] { ScriptForms::Select(Form.get(), "pgcPages", "Three"); },
       "\"pgcPages\" has no row \"Three\""},
      {[&] { ScriptForms::Select(Form.get(), "cbChoice", "-1"); },
       "\"cbChoice\" has no row -1 (2 rows)"},
  };
  for (const auto& [step, message] : cases) EXPECT_EQ(FailureOf(step), message);
  // Enabled again, so that being hidden is the one thing wrong with the box.
  Box->SetEnabled(true);
  Box->Hide();
  // cbOption has no rows either, but being hidden is reported first; the same step on the shown
  // box below gets as far as that complaint.
  EXPECT_EQ(FailureOf([&] { ScriptForms::Select(Form.get(), "cbOption", "0"); }),
            "control \"cbOption\" is hidden");
  Box->Show();
  EXPECT_EQ(FailureOf([&] { ScriptForms::Select(Form.get(), "cbOption", "0"); }),
            "\"cbOption\" has no rows, items or tabs to select");
}

TEST_F(ScriptFormsTest, ThePrintoutShowsControlsRowsAndPages) {
  // Checks one row and selects another, so the printout has to keep the two states apart.
  List->GetItems()->GetItem(1)->SetChecked(true);
  List->SetItemIndex(0);
  Combo->SetItemIndex(1);
  const std::vector<String> lines = ScriptForms::Describe(Form.get());
  // Rows and tab sheets are indented two blanks deeper than their control. A control without a
  // caption prints none, and an unselected row has no mark at its end.
  const std::vector<String> expected = {
      "form TForm \"Sample\" visible",
      "  cbOption TCheckBox \"Option\" enabled visible unchecked",
      "  lvRows TListView enabled visible",
      "    row 0 [ ] \"First\" | sub selected",
      "    row 1 [x] \"Second\" | sub",
      "    row 2 [ ] \"Third\" | sub",
      "  pgcPages TPageControl enabled visible page=\"One\"",
      "    (unnamed) TTabSheet \"One\" enabled visible",
      "    (unnamed) TTabSheet \"Two\" enabled hidden",
      "  cbChoice TComboBox enabled visible text=\"green\" items=2 index=1",
  };
  EXPECT_EQ(lines, expected);
  // The class name is matched without regard to case, and an unknown one gives null.
  EXPECT_EQ(ScriptForms::FindForm("tform"), Form.get());
  EXPECT_EQ(ScriptForms::FindForm("TFormNone"), nullptr);
}
}  // namespace
