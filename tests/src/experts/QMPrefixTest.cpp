// The prefix expert's automatic renaming: which files are watched, what the designer's reports
// queue, the rename rule with and without its dialogs, and the settings.
#include "experts/Prefix/QMPrefix.h"

#include "core/REEdit.h"
#include "experts/Prefix/QFormSuggest.h"
#include "experts/Prefix/QMFrmInput.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/experts/PrefixFixture.h"
#include "vcl/ActnList.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<String> Split(const String& text) {
  std::istringstream in(text);
  std::vector<String> words;
  for (String word; in >> word;) words.push_back(word);
  return words;
}

class QMPrefixTest : public PrefixFixture {
 protected:
  void SetUp() override {
    PrefixFixture::SetUp();
    SetPrefix("TButton", "btn");
    Expert()->SetAutoPopSuggestDlg(false);
  }
  static TPreFFormNotifier* Notifier(THostFormEditor* form) {
    for (const IntfPtr<IOTANotifier>& n : form->GetNotifiers())
      if (auto* notifier = dynamic_cast<TPreFFormNotifier*>(n.get())) return notifier;
    return nullptr;
  }
};

// ---------------------------------------------------------------------------------------------
// Without the suggestion dialog: what a drop or a rename in the designer ends with.
struct TRuleCase {
  const char* Action;    // "drop CLASS" or "rename OLD NEW"
  const char* Expected;  // the names of the form's components afterwards
  bool PopPrefixDefine;
};

constexpr TRuleCase RuleCases[] = {
    // A new component gets the unique name for the prefix alone; the report of that rename
    // stops at the loop guard.
    {"drop TButton", "Button1 Label1 btn1", true},
    // An existing component given a name with the prefix, in any letter case, keeps it.
    {"rename Button1 btnGo", "btnGo Label1", true},
    {"rename Button1 BTNgo", "BTNgo Label1", true},
    // Without the prefix: the prefix in front, the typed name's trailing digits cut before the
    // designer makes the name unique.
    {"rename Button1 Ok12", "btnOk1 Label1", true},
    // A class without a prefix while no prefix is asked for: the name stays, nothing shown.
    {"rename Label1 Caption7", "Button1 Caption7", false},
    {"drop TEdit", "Button1 Label1 Edit1", false},
};

TEST_F(QMPrefixTest, TheRuleRenamesAtTheNextIdleEventWithoutTheSuggestionDialog) {
  int run = 0;
  for (const TRuleCase& c : RuleCases) {
    SCOPED_TRACE(c.Action);
    THostFormEditor* form =
        OpenForm("U" + SysUtils::IntToStr(run++), {"Button1:TButton", "Label1:TLabel"});
    ASSERT_NE(form, nullptr);
    Expert()->SetPopPrefixDefine(c.PopPrefixDefine);
    const std::vector<String> words = Split(c.Action);
    if (words[0] == "drop")
      Drop(form, words[1]);
    else
      Rename(form, words[1], words[2]);
    // Nothing is renamed inside the designer's report.
    EXPECT_EQ(Notifier(form)->GetRenameList()->GetCount(), 1);
    Idle();
    EXPECT_EQ(Names(form), Split(c.Expected));
    EXPECT_EQ(Notifier(form)->GetRenameList()->GetCount(), 0);
    EXPECT_TRUE(Shown.empty());
  }
}

TEST_F(QMPrefixTest, TheSuggestionDialogProposesTheUniqueNameAndRefusesANameInUse) {
  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton", "btn1:TButton"});
  Expert()->SetAutoPopSuggestDlg(true);
  // The dialog shows the file name without its folder, the IDE's name as the old name and the
  // unique name with only the part after the prefix selected; a name the form uses is refused
  // and the dialog stays open.
  On<TFormSuggest>([](TFormSuggest* dialog) {
    EXPECT_EQ(dialog->lblFileName->GetCaption(), "Unit1.dfm");
    EXPECT_EQ(dialog->lblOldName->GetCaption(), "Button2");
    EXPECT_EQ(dialog->edtName->GetText(), "btn2");
    EXPECT_EQ(dialog->edtName->GetSelStart(), 3);
    EXPECT_EQ(dialog->edtName->GetSelLength(), 1);
    EXPECT_FALSE(dialog->lblPrefix->GetVisible());
    EXPECT_EQ(dialog->lblPrefix->GetCaption(), "btn");
    dialog->edtName->SetText("btn1");
    dialog->btnOk->Click();
    EXPECT_EQ(dialog->GetModalResult(), mrNone);
    dialog->edtName->SetText("btnSave");
    dialog->btnOk->Click();
  });
  Drop(form, "TButton");
  Idle();
  EXPECT_EQ(Names(form), (std::vector<String>{"Button1", "btn1", "btnSave"}));
  EXPECT_EQ(Messages, (std::vector<String>{"C++Builder: Current form already has component "
                                           "named btn1, please input the name again"}));
  // Cancelled, or confirmed empty: the component keeps the IDE's name.
  On<TFormSuggest>([](TFormSuggest* dialog) { dialog->btnCancel->Click(); });
  On<TFormSuggest>([](TFormSuggest* dialog) {
    dialog->edtName->SetText("");
    dialog->btnOk->Click();
  });
  Drop(form, "TButton");
  Drop(form, "TButton");
  Idle();
  EXPECT_EQ(Names(form), (std::vector<String>{"Button1", "btn1", "btnSave", "Button2", "Button3"}));
  EXPECT_EQ(Shown, (std::vector<String>{"TFormSuggest", "TFormSuggest", "TFormSuggest"}));
}

TEST_F(QMPrefixTest, TheInputDialogStoresAGivenPrefixAndItsCheckBoxAtOnce) {
  THostFormEditor* form = OpenForm("Unit1", {"Label1:TLabel"});
  // OK with a prefix: the live table and the registry have it, the settings copy has not.
  On<TFormInput>([this](TFormInput* dialog) {
    EXPECT_EQ(dialog->GetCaption(), "Input Component Prefix");
    EXPECT_EQ(dialog->GetPrompt(),
              "Current Component does not have prefix, you can input\r\nprefix for TLabel "
              "component");
    Application->Idle();
    EXPECT_FALSE(dialog->ActionConfirm->GetEnabled());
    dialog->reePrefix->SetText("lbl");
    Application->Idle();
    EXPECT_TRUE(dialog->ActionConfirm->GetEnabled());
    // A text longer than the expression engine takes is refused, quietly, on every idle pass.
    const std::size_t printed = Printed().size();
    dialog->reePrefix->SetText(String(1025, 'l'));
    Application->Idle();
    Application->Idle();
    EXPECT_FALSE(dialog->ActionConfirm->GetEnabled());
    EXPECT_EQ(Printed().size(), printed);
    dialog->reePrefix->SetText("lbl");
    Application->Idle();
    EXPECT_TRUE(dialog->ActionConfirm->GetEnabled());
    dialog->btnOK->Click();
  });
  Rename(form, "Label1", "Title");
  Idle();
  EXPECT_EQ(Names(form), (std::vector<String>{"lblTitle1"}));
  EXPECT_EQ(QMPrefix::PrefixList->GetValue("TLabel"), "lbl");
  EXPECT_EQ(Expert()->GetPrefixes()->GetValue("TLabel"), "");
  EXPECT_EQ(RegValue("\\Prefixes", "TLabel"), "lbl");
  EXPECT_EQ(RegValue("", "PopPrefixDefine"), "1");

  // Cancelled with its check box ticked: no prefix, and no more asking from now on.
  On<TFormInput>([](TFormInput* dialog) {
    dialog->chkNoPrompt->SetChecked(true);
    dialog->btnCancel->Click();
  });
  Drop(form, "TEdit");
  Idle();
  Drop(form, "TEdit");
  Idle();
  EXPECT_EQ(Names(form), (std::vector<String>{"lblTitle1", "Edit1", "Edit2"}));
  EXPECT_FALSE(Expert()->GetPopPrefixDefine());
  EXPECT_EQ(RegValue("", "PopPrefixDefine"), "0");
  EXPECT_EQ(RegValue("\\Prefixes", "TEdit"), "");
  EXPECT_EQ(Shown, (std::vector<String>{"TFormInput", "TFormInput"}));
}

TEST_F(QMPrefixTest, OnlyLiveRenamesAreQueuedAndTheQueueIsServedInOrder) {
  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton", "Button2:TButton"});
  TPreFFormNotifier* notifier = Notifier(form);
  ASSERT_NE(notifier, nullptr);
  EXPECT_FALSE(notifier->GetIdleHooked());
  // A deleted component, or any rename while AutoPrefix is off or the expert is switched off,
  // queues nothing.
  form->FindComponent("Button2")->Delete();
  Expert()->SetAutoPrefix(false);
  Rename(form, "Button1", "A");
  Expert()->SetAutoPrefix(true);
  Expert()->SetActive(false);
  Rename(form, "A", "B");
  EXPECT_EQ(notifier->GetRenameList()->GetCount(), 0);
  EXPECT_FALSE(notifier->GetIdleHooked());

  // Renames queued before the switch goes off are still served.
  Expert()->SetActive(true);
  Drop(form, "TButton");
  Drop(form, "TButton");
  Rename(form, "Button2", "C");
  EXPECT_TRUE(notifier->GetIdleHooked());
  ASSERT_EQ(notifier->GetRenameList()->GetCount(), 3);
  // RemoveName takes the last entry of exactly that new name.
  notifier->RemoveName("c");
  notifier->RemoveName("Button1");
  EXPECT_EQ(notifier->GetRenameList()->GetCount(), 2);
  Expert()->SetActive(false);
  Idle();
  // Button1's entry was removed; Button2's finds no Button2 any more (it became C) and is
  // dropped; C's renames it.
  EXPECT_EQ(Names(form), (std::vector<String>{"B", "Button1", "btnC1"}));
  EXPECT_FALSE(notifier->GetBusy());
}

TEST_F(QMPrefixTest, ARenameIsServedOnTheFormThatReportedIt) {
  THostFormEditor* first = OpenForm("Unit1", {"Button1:TButton"});
  THostFormEditor* second = OpenForm("Unit2", {"Ok:TButton"});
  Rename(first, "Button1", "Ok");
  second->Show();
  Idle();
  EXPECT_EQ(Names(first), (std::vector<String>{"btnOk1"}));
  EXPECT_EQ(Names(second), (std::vector<String>{"Ok"}));
}

TEST_F(QMPrefixTest, FormFilesAreWatchedFromOpeningToClosingUnderTheirCurrentName) {
  // A unit without a form gets no notifier.
  IDE().GetModules().OpenFile(Folder.File("Plain.cpp", "int y;\r\n"));
  EXPECT_EQ(QMPrefix::FormNotifierList->GetCount(), 0);

  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton"});
  const String unit = Path("Unit1.cpp");
  ASSERT_EQ(QMPrefix::FormNotifierList->GetCount(), 1);
  EXPECT_EQ(QMPrefix::FormNotifierList->Get(0), unit);
  EXPECT_EQ(QMPrefix::ModNotifierList->Get(0), unit);
  THostModule* module = form->GetHostModule();
  EXPECT_NE(Notifier(form), nullptr);

  // Saved under a new name, and closed later: detached under the new name.
  const String renamed = Path("Main.cpp");
  module->SetFileName(renamed);
  EXPECT_EQ(QMPrefix::FormNotifierList->Get(0), renamed);
  EXPECT_EQ(QMPrefix::ModNotifierList->Get(0), renamed);
  EXPECT_EQ(Notifier(form)->GetFileName(), renamed);
  IDE().GetModules().CloseModule(module);
  EXPECT_EQ(QMPrefix::FormNotifierList->GetCount(), 0);
  EXPECT_EQ(QMPrefix::ModNotifierList->GetCount(), 0);

  // The unit's finalization detaches what is still open.
  THostFormEditor* other = OpenForm("Unit2", {"Button1:TButton"});
  EXPECT_NE(Notifier(other), nullptr);
  Restart();
  EXPECT_EQ(Notifier(other), nullptr);
  EXPECT_EQ(QMPrefix::FormNotifierList->GetCount(), 0);
}

TEST_F(QMPrefixTest, ANotifierThatCannotBeDetachedIsDisarmedWhenTheUnitEnds) {
  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton"});
  TPreFFormNotifier* notifier = Notifier(form);
  Rename(form, "Button1", "Go");
  ASSERT_TRUE(notifier->GetIdleHooked());
  // Listed under a name the IDE does not know: closing cannot find its form editor.
  TObject* index = QMPrefix::FormNotifierList->GetObject(0);
  QMPrefix::FormNotifierList->Clear();
  QMPrefix::FormNotifierList->AddObject(Path("Gone.cpp"), index);
  Restart();
  // Still registered with the IDE, but off the application's idle event and with no queue.
  ASSERT_EQ(Notifier(form), notifier);
  EXPECT_FALSE(notifier->GetIdleHooked());
  EXPECT_EQ(notifier->GetRenameList()->GetCount(), 0);
  Idle();
  EXPECT_EQ(Names(form), (std::vector<String>{"Go"}));
}

TEST_F(QMPrefixTest, SettingsReadDefaultsAndKeepTheLiveTableInStepWithTheSettingsCopy) {
  // Defaults: every option on; no prefixes.
  Restart();
  TQMPrefixExpert* expert = Expert();
  EXPECT_FALSE(expert->GetAutoPrefix());
  expert->LoadSettings();
  EXPECT_TRUE(expert->GetAutoPrefix());
  EXPECT_TRUE(expert->GetAutoPopSuggestDlg());
  EXPECT_TRUE(expert->GetPopPrefixDefine());
  EXPECT_EQ(expert->GetPrefixes()->GetCount(), 0);
  EXPECT_EQ(expert->GetAction()->GetName(), "PrefixAction");
  EXPECT_EQ(expert->GetIDString(), "Quillmate.PrefixExpert");

  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteBool("PrefixExpert", "AutoPrefix", false);
    ini.WriteString("PrefixExpert\\Prefixes", "TButton", "btn");
    ini.WriteString("PrefixExpert\\Prefixes", "TOld", "old");
  }
  Restart();
  expert = Expert();
  expert->LoadSettings();
  EXPECT_FALSE(expert->GetAutoPrefix());
  EXPECT_EQ(QMPrefix::PrefixList->GetText(), "TButton=btn\r\nTOld=old\r\n");

  // A prefix given while renaming lives in the live table until the next SaveSettings, which
  // makes the live table a copy of the settings copy; stale registry values stay.
  QMPrefix::PrefixList->SetValue("TEdit", "edt");
  expert->GetPrefixes()->Clear();
  expert->GetPrefixes()->Add("TButton=b");
  expert->SaveSettings();
  EXPECT_EQ(QMPrefix::PrefixList->GetText(), "TButton=b\r\n");
  EXPECT_EQ(RegValue("\\Prefixes", "TButton"), "b");
  EXPECT_EQ(RegValue("\\Prefixes", "TOld"), "old");
  EXPECT_EQ(RegValue("", "AutoPrefix"), "0");
  EXPECT_EQ(RegValue("", "AutoPopSuggestDlg"), "1");
}

TEST_F(QMPrefixTest, TheActionIsEnabledWithAProjectOrAForm) {
  TAction* action = Expert()->GetAction();
  Expert()->OnUpdate(action);
  EXPECT_FALSE(action->GetEnabled());
  OpenForm("Unit1", {});
  Expert()->OnUpdate(action);
  EXPECT_TRUE(action->GetEnabled());
  Expert()->SetActive(false);
  Expert()->OnUpdate(action);
  EXPECT_FALSE(action->GetEnabled());
}

}  // namespace
