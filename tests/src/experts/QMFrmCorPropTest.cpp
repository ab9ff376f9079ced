// The property check window: the comparison of a value with a rule, the check of a form, a
// project and a project group, the results' rows and how they follow their rules and
// components, and the commands of the result list.
#include "experts/PropCorrection/QMFrmCorProp.h"

#include "IDEDesigner.h"
#include "IDEModules.h"
#include "IDEProjects.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"
#include "src/core/CoreFixture.h"
#include "src/experts/PropRules.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TValidateCase {
  const char* RuleValue;
  TCompareOper Compare;
  Variant Value;
  bool Matches;
};

}  // namespace

TEST(QMFrmCorPropValidate, TheRuleValueChoosesTheComparison) {
  const TValidateCase cases[] = {
      // Integers: both sides converted; a text that is no number matches nothing.
      {"10", coLarge, 11, true},
      {"10", coLarge, 10, false},
      {"10", coLargeEqual, 10, true},
      {"10", coLess, 9, true},
      {"10", coLessEqual, 11, false},
      {"10", coEqual, 10, true},
      {"10", coNotEqual, 10, false},
      {"10", coLarge, "12", true},
      {"10", coLarge, "abc", false},
      {"10", coEqual, Variants::Null(), false},
      {"-3", coLess, -4, true},
      // Floating point: = and <> compare the numbers' texts.
      {"1.5", coLarge, 2.0, true},
      {"1.5", coLarge, 1.5, false},
      {"1.5", coEqual, "1.50", true},
      {"1.5", coNotEqual, 1.25, true},
      {"1.5", coLessEqual, "x", false},
      // Texts: only = and <>, exactly and case-sensitively.
      {"False", coEqual, "False", true},
      {"False", coEqual, "false", false},
      {"False", coNotEqual, "True", true},
      {"Z", coLarge, "a", false},
      {"Z", coLess, "a", false},
      {"", coEqual, "", true},
      {"1,5", coEqual, "1,5", true},
  };
  for (const TValidateCase& c : cases) {
    std::unique_ptr<TPropDef> rule(
        NewRule(true, "TControl", "Tag", c.Compare, c.RuleValue, paWarn));
    EXPECT_EQ(TFormCorProp::ValidateProp(rule.get(), c.Value), c.Matches)
        << c.RuleValue << " " << QMCorProp::CompareStr[c.Compare] << " "
        << Variants::VarToStr(c.Value);
  }
}

TEST(QMFrmCorPropValidate, AFloatingPointRuleNeedsThePointAsDecimalSeparator) {
  std::unique_ptr<TPropDef> rule(NewRule(true, "TControl", "Tag", coLarge, "1.5", paWarn));
  EXPECT_EQ(TFormCorProp::ValueTypeOf("1.5"), QMFrmCorProp::vtFloat);
  EXPECT_EQ(TFormCorProp::ValueTypeOf("15"), QMFrmCorProp::vtInt);
  EXPECT_EQ(TFormCorProp::ValueTypeOf("clRed"), QMFrmCorProp::vtOther);
  const char saved = SysUtils::DecimalSeparator;
  SysUtils::DecimalSeparator = ',';
  // Now the rule compares texts, and > never matches.
  const bool matches = TFormCorProp::ValidateProp(rule.get(), Variant(2.0));
  const QMFrmCorProp::TValueType type = TFormCorProp::ValueTypeOf("1.5");
  SysUtils::DecimalSeparator = saved;
  EXPECT_FALSE(matches);
  EXPECT_EQ(type, QMFrmCorProp::vtOther);
}

TEST(QMFrmCorPropValidate, UnitNamesReplaceTheLastFourCharacters) {
  EXPECT_EQ(TFormCorProp::GetCPPName("/p/Unit1.dfm"), "/p/Unit1.cpp");
  EXPECT_EQ(TFormCorProp::GetPasName("/p/Unit1.dfm"), "/p/Unit1.pas");
  EXPECT_EQ(TFormCorProp::GetCPPName("ab"), ".cpp");
}

// ---------------------------------------------------------------------------------------------
class QMFrmCorPropTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Window = new TFormCorProp(Application);
    Window->SetPropDefList(&Rules);
  }
  void TearDown() override {
    delete Window;
    Rules.Clear();
    CoreFixture::TearDown();
  }

  // "<name>.cpp" with its form "<name>.dfm" in the test's folder (not opened).
  String WriteUnit(const String& name, const String& formText) {
    Files.File(name + ".dfm", formText);
    return Files.File(name + ".cpp", "int " + name + ";\r\n");
  }
  // Opens the unit and brings its designer to the front.
  THostModule* OpenForm(const String& name, const String& formText = FormText) {
    THostModule* module = IDE().GetModules().OpenFile(WriteUnit(name, formText));
    if (module && module->GetFormEditor()) module->GetFormEditor()->Show();
    return module;
  }
  TDesignForm* Form(THostModule* module) { return module->GetFormEditor()->GetRoot(); }
  TComponent* Component(THostModule* module, const String& name) {
    return Form(module)->FindComponent(name);
  }
  void Add(TPropDef* rule) { Rules.Add(rule); }
  void Correct(TCorrectRange range) {
    Window->SetCorrectRange(range);
    Window->ActionCorrect->Execute();
  }
  // The rows as "state | file name | component | old value | correction".
  std::vector<String> Rows() const {
    std::vector<String> rows;
    TListItems* items = Window->lvResult->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      TListItem* item = items->GetItem(i);
      String row = item->GetCaption() + "/" + std::to_string(item->GetImageIndex());
      TStrings* sub = item->GetSubItems();
      for (int k = 0; k < sub->GetCount(); ++k)
        row += " | " + (k == 0 ? SysUtils::ExtractFileName(sub->Get(k)) : sub->Get(k));
      rows.push_back(row);
    }
    return rows;
  }
  void SelectRow(int index) {
    Window->lvResult->SetSelected(Window->lvResult->GetItems()->GetItem(index));
  }
  bool Enabled(TAction* action) {
    action->Update();
    return action->GetEnabled();
  }

  static constexpr const char* FormText =
      "object Form1: TForm1\r\n"
      "  Caption = 'Form1'\r\n"
      "  object Button1: TButton\r\n"
      "    Caption = 'Go'\r\n"
      "    Visible = False\r\n"
      "    Font.Color = 255\r\n"
      "  end\r\n"
      "  object Button2: TButton\r\n"
      "    Caption = 'Stop'\r\n"
      "  end\r\n"
      "  object Label1: TLabel\r\n"
      "    Caption = 'abc'\r\n"
      "  end\r\n"
      "end\r\n";

  TTempFolder Files;
  TObjectList Rules{true};
  TFormCorProp* Window = nullptr;
};

TEST_F(QMFrmCorPropTest, TheCurrentFormIsCheckedRuleByRule) {
  THostModule* module = OpenForm("Unit1");
  ASSERT_NE(module, nullptr);
  // Matches every control whose Visible reads "False" (an enumeration's name): the design form
  // (the root, checked first) and Button1.
  Add(NewRule(true, "tcontrol", "Visible", coEqual, "False", paWarn));
  // A dotted path, corrected at once; the next rule starts from the component again.
  Add(NewRule(true, "TButton", "Font.Color", coEqual, "255", paCorrect, "0"));
  Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paWarn));
  // A correction that a later rule sees.
  Add(NewRule(true, "TButton", "Caption", coEqual, "Stop", paCorrect, "Halt"));
  Add(NewRule(true, "TButton", "Caption", coEqual, "Halt", paWarn, "x"));
  // An inactive rule and an integer rule against texts match nothing.
  Add(NewRule(false, "TComponent", "Tag", coEqual, "0", paCorrect, "5"));
  Add(NewRule(true, "TButton", "Caption", coLarge, "10", paWarn));
  Window->FormActivate(Window);
  EXPECT_TRUE(Window->rbForm->GetEnabled());
  // The rows' pictures: corrected, warning.
  EXPECT_EQ(Window->ilResult->GetCount(), 2);
  EXPECT_EQ(Window->lvResult->GetSmallImages(), Window->ilResult);
  Correct(crCurrent);

  EXPECT_EQ(Rows(), (std::vector<String>{
                        "Warning/1 | Unit1.dfm | Form1 | False | ",
                        "Warning/1 | Unit1.dfm | Button1 | False | ",
                        "Corrected/0 | Unit1.dfm | Button1 | 255 | 0",
                        "Warning/1 | Unit1.dfm | Button1 | Go | ",
                        "Corrected/0 | Unit1.dfm | Button2 | Stop | Halt",
                        "Warning/1 | Unit1.dfm | Button2 | Halt | x",
                    }));
  auto* button1 = dynamic_cast<TControl*>(Component(module, "Button1"));
  EXPECT_EQ(button1->GetFont()->GetColor(), 0);
  EXPECT_EQ(dynamic_cast<TControl*>(Component(module, "Button2"))->GetCaption(), "Halt");
  EXPECT_EQ(Component(module, "Label1")->GetTag(), 0);
  EXPECT_TRUE(module->GetFormEditor()->GetModified());
  // The result holds the last part of the path as its property name.
  EXPECT_EQ(Window->GetCorrectItem(2)->GetPropName(), "Color");
  EXPECT_EQ(Window->GetCorrectItem(2)->GetCorrComp(), button1);

  // A second check clears the results first and sees the corrected values.
  Correct(crCurrent);
  EXPECT_EQ(Rows(), (std::vector<String>{
                        "Warning/1 | Unit1.dfm | Form1 | False | ",
                        "Warning/1 | Unit1.dfm | Button1 | False | ",
                        "Warning/1 | Unit1.dfm | Button1 | Go | ",
                        "Warning/1 | Unit1.dfm | Button2 | Halt | x",
                    }));
}

TEST_F(QMFrmCorPropTest, ScopesFollowTheIDEAndADisabledScopeChecksNothing) {
  Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paWarn));
  // No file at all: no scope can be checked.
  Window->FormActivate(Window);
  EXPECT_FALSE(Window->rbForm->GetEnabled());
  EXPECT_FALSE(Window->rbProject->GetEnabled());
  EXPECT_FALSE(Window->rbGroup->GetEnabled());

  // A form open but its source in front: the current form cannot be checked.
  THostModule* module = OpenForm("Unit1");
  IDE().GetModules().ShowSourceEditor(module, module->FindSourceEditor(Files / "Unit1.cpp"));
  Window->FormActivate(Window);
  EXPECT_FALSE(Window->rbForm->GetEnabled());
  Correct(crCurrent);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Window->GetCorrectRange(), crCurrent);

  module->GetFormEditor()->Show();
  Window->FormActivate(Window);
  EXPECT_TRUE(Window->rbForm->GetEnabled());
  Correct(crCurrent);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(QMFrmCorPropTest, AProjectAndAGroupOpenAndCheckEveryUnit) {
  WriteUnit("Unit1", FormText);
  WriteUnit("Unit2",
            "object Form2: TForm2\r\n  object Button9: TButton\r\n    Caption = 'Go'\r\n"
            "  end\r\nend\r\n");
  Files.File("Unit3.cpp", "int x;\r\n");
  THostProject::WriteProjectFile(Files / "P1.bpr", {"Unit1.cpp", "Unit3.cpp"}, {});
  THostProject::WriteProjectFile(Files / "P2.bpr", {"Unit2.cpp"}, {});
  THostProjectGroup::WriteGroupFile(Files / "G.bpg", {"P1.bpr", "P2.bpr"}, 1);
  Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paWarn));

  ASSERT_NE(IDE().GetModules().OpenProjectGroup(Files / "G.bpg"), nullptr);
  Window->FormActivate(Window);
  EXPECT_TRUE(Window->rbProject->GetEnabled());
  EXPECT_TRUE(Window->rbGroup->GetEnabled());
  // The active project alone: its unit, opened by the check.
  Correct(crProject);
  EXPECT_EQ(Rows(), std::vector<String>{"Warning/1 | Unit2.dfm | Button9 | Go | "});
  EXPECT_NE(IDE().GetModules().FindModule(Files / "Unit2.cpp"), nullptr);
  // Every project in the group's order; a unit without form gives nothing.
  Correct(crGroup);
  EXPECT_EQ(Rows(), (std::vector<String>{"Warning/1 | Unit1.dfm | Button1 | Go | ",
                                         "Warning/1 | Unit2.dfm | Button9 | Go | "}));
  EXPECT_NE(IDE().GetModules().FindModule(Files / "Unit3.cpp"), nullptr);
}

TEST_F(QMFrmCorPropTest, AnUnknownPropertyStopsTheCheckAfterShowingWhatWasDone) {
  THostModule* module = OpenForm("Unit1");
  Add(NewRule(true, "TForm", "Caption", coEqual, "Form1", paCorrect, "Main"));
  Add(NewRule(true, "TButton", "NoSuchProperty", coEqual, "1", paWarn));
  Add(NewRule(true, "TButton", "Font.NoSuchProperty", coEqual, "1", paWarn));
  Window->FormActivate(Window);
  EXPECT_THROW(Correct(crCurrent), EPropertyError);
  EXPECT_EQ(Rows(), std::vector<String>{"Corrected/0 | Unit1.dfm | Form1 | Form1 | Main"});
  EXPECT_EQ(Form(module)->GetCaption(), "Main");
  EXPECT_TRUE(module->GetFormEditor()->GetModified());

  // A correction value that does not convert stops the check the same way.
  Rules.Clear();
  Add(NewRule(true, "TButton", "Tag", coEqual, "0", paCorrect, "many"));
  EXPECT_THROW(Correct(crCurrent), Exception);
}

TEST_F(QMFrmCorPropTest, ARuleWhosePathRunsThroughAValueNamesItselfAndTheCheckGoesOn) {
  THostModule* module = OpenForm("Unit1");
  // Through a text, an enumeration and an integer: none holds an object. The first applies to
  // every component of the form and is reported once for the check.
  Add(NewRule(true, "TControl", "Caption.Length", coEqual, "3", paWarn));
  Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paWarn));
  Add(NewRule(true, "TButton", "visible.Value", coEqual, "1", paCorrect, "2"));
  Add(NewRule(true, "TButton", "Font.Color", coEqual, "255", paCorrect, "0"));
  Add(NewRule(true, "TComponent", "Tag.Bits", coEqual, "0", paWarn));
  Add(NewRule(true, "TLabel", "Caption", coEqual, "abc", paWarn));
  Window->FormActivate(Window);
  Correct(crCurrent);
  EXPECT_EQ(Rows(), (std::vector<String>{
                        "Warning/1 | Unit1.dfm | Button1 | Go | ",
                        "Corrected/0 | Unit1.dfm | Button1 | 255 | 0",
                        "Warning/1 | Unit1.dfm | Label1 | abc | ",
                    }));
  EXPECT_EQ(dynamic_cast<TControl*>(Component(module, "Button1"))->GetFont()->GetColor(), 0);
  const String head = "Correct Property: the rule for ";
  const String tail = " cannot be checked: Invalid property value";
  const std::vector<String> reported{
      head + "TControl with the property path Caption.Length" + tail,
      head + "TComponent with the property path Tag.Bits" + tail,
      head + "TButton with the property path visible.Value" + tail,
  };
  EXPECT_EQ(Services().GetMessageServices().GetLines(), reported);
  // The next check reports them again.
  Correct(crCurrent);
  EXPECT_EQ(Services().GetMessageServices().GetLines().size(), 2 * reported.size());
}

TEST_F(QMFrmCorPropTest, ResultsGoWithTheirRulesAndComponents) {
  THostModule* module = OpenForm("Unit1");
  TPropDef* caption = NewRule(true, "TButton", "Caption", coNotEqual, "", paWarn);
  Add(caption);
  Add(NewRule(true, "TLabel", "Caption", coEqual, "abc", paWarn));
  Window->FormActivate(Window);
  Correct(crCurrent);
  ASSERT_EQ(Rows().size(), 3u);

  // A deleted component takes its rows along; the rows still stand at their results' index.
  delete Component(module, "Button1");
  EXPECT_EQ(Rows(), (std::vector<String>{"Warning/1 | Unit1.dfm | Button2 | Stop | ",
                                         "Warning/1 | Unit1.dfm | Label1 | abc | "}));
  ASSERT_EQ(Window->GetCorrectItemCount(), 2);
  EXPECT_EQ(Window->GetCorrectItem(1)->GetCorrComp()->GetName(), "Label1");

  // A rule that goes (the rule dialog rebuilds the list) takes its results along.
  Rules.Remove(caption);
  EXPECT_EQ(Rows(), std::vector<String>{"Warning/1 | Unit1.dfm | Label1 | abc | "});
  // Closing the form takes the rest.
  ASSERT_TRUE(IDE().GetModules().CloseModule(module));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Window->GetCorrectItemCount(), 0);
}

TEST_F(QMFrmCorPropTest, AWarningCanBeCorrectedAndAComponentLocated) {
  THostModule* module = OpenForm("Unit1");
  Add(NewRule(true, "TButton", "Caption", coEqual, "Stop", paWarn, "Halt"));
  Add(NewRule(true, "TForm", "Caption", coEqual, "Form1", paWarn, "Main"));
  Window->FormActivate(Window);
  Correct(crCurrent);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_FALSE(Enabled(Window->ActionCorrectComp));
  EXPECT_FALSE(Enabled(Window->ActionLocateComp));

  // The root comes first.
  SelectRow(0);
  EXPECT_TRUE(Enabled(Window->ActionCorrectComp));
  Window->ActionCorrectComp->Execute();
  EXPECT_EQ(Form(module)->GetCaption(), "Main");
  EXPECT_EQ(Rows()[0], "Corrected/0 | Unit1.dfm | Form1 | Form1 | Main");
  EXPECT_FALSE(Enabled(Window->ActionCorrectComp));

  // Locating: the component alone, or the root for the form itself. The unit is opened even
  // while another file is in front, which brings it forward.
  OpenForm("Unit2");
  ASSERT_NE(IDE().GetModules().GetCurrentModule(), module);
  SelectRow(1);
  ASSERT_TRUE(Enabled(Window->ActionLocateComp));
  Window->ActionLocateComp->Execute();
  EXPECT_EQ(IDE().GetModules().GetCurrentModule(), module);
  EXPECT_EQ(module->GetFormEditor()->GetSelection(),
            std::vector<TComponent*>{Component(module, "Button2")});
  SelectRow(0);
  Window->ActionLocateComp->Execute();
  EXPECT_EQ(module->GetFormEditor()->GetSelection(), std::vector<TComponent*>{Form(module)});
}

TEST_F(QMFrmCorPropTest, ACorrectionWhosePathNoLongerReachesItsObjectKeepsTheWarning) {
  THostModule* module = OpenForm("Unit1",
                                 "object Form1: TForm1\r\n  object Button1: TButton\r\n  end\r\n"
                                 "  object PopupMenu1: TPopupMenu\r\n  end\r\nend\r\n");
  auto* button = dynamic_cast<TControl*>(Component(module, "Button1"));
  auto* popup = dynamic_cast<TPopupMenu*>(Component(module, "PopupMenu1"));
  button->SetPopupMenu(popup);
  Add(NewRule(true, "TButton", "PopupMenu.Tag", coEqual, "0", paWarn, "5"));
  Window->FormActivate(Window);
  Correct(crCurrent);
  ASSERT_EQ(Rows(), std::vector<String>{"Warning/1 | Unit1.dfm | Button1 | 0 | 5"});
  button->SetPopupMenu(nullptr);
  SelectRow(0);
  Window->ActionCorrectComp->Execute();
  EXPECT_EQ(Rows(), std::vector<String>{"Warning/1 | Unit1.dfm | Button1 | 0 | 5"});
  EXPECT_EQ(popup->GetTag(), 0);
}
