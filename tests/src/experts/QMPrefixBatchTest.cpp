// The prefix expert's commands: the batch rename of a form with its rename list, the range
// dialog, and the configuration dialog with its prefix files.
#include "experts/Prefix/QMPrefix.h"

#include "TestSupport.h"
#include "core/QMCheckGroupBox.h"
#include "core/REEdit.h"
#include "experts/Prefix/QConfigPrefix.h"
#include "experts/Prefix/QFormPrefix.h"
#include "experts/Prefix/QFormSuggest.h"
#include "experts/Prefix/QMFrmInput.h"
#include "vcl/ActnList.h"
#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"
#include "src/experts/PrefixFixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

class QMPrefixBatchTest : public PrefixFixture {
 protected:
  void SetUp() override {
    PrefixFixture::SetUp();
    // The batch renames are the only ones: nothing is renamed automatically.
    Expert()->SetAutoPrefix(false);
    SetPrefix("TButton", "btn");
    SetPrefix("TEdit", "edt");
  }
  // The suggestion dialog's answer: this name, then Ok; "" cancels.
  void Suggest(const String& name, const String& expectedProposal = String()) {
    On<TFormSuggest>([=](TFormSuggest* dialog) {
      if (!expectedProposal.empty()) {
        EXPECT_EQ(dialog->edtName->GetText(), expectedProposal);
      }
      if (name.empty()) {
        dialog->btnCancel->Click();
        return;
      }
      dialog->edtName->SetText(name);
      dialog->btnOk->Click();
    });
  }
  std::vector<String> Changes() const {
    std::vector<String> lines;
    TStringList* list = Expert()->GetChgNameList();
    for (int i = 0; i < list->GetCount(); ++i) lines.push_back(list->Get(i));
    return lines;
  }
};

TEST_F(QMPrefixBatchTest, AFormRunOffersThePrefixBeforeTheWholeNameOfEachComponentLackingIt) {
  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton", "btnOk:TButton", "BTNX:TButton",
                                             "Label1:TLabel", "Edit2:TEdit"});
  const String file = form->GetFileName();
  // A name the form uses is refused and asked again; a cancelled suggestion leaves its
  // component alone and the run goes on; the digits of the old name stay in the proposal.
  Suggest("btnOk", "btnButton1");
  Suggest("btnGo");
  Suggest("", "edtEdit2");
  Expert()->PrefixForm(form);
  EXPECT_EQ(Names(form), (std::vector<String>{"btnGo", "btnOk", "BTNX", "Label1", "Edit2"}));
  EXPECT_EQ(Changes(), (std::vector<String>{file, "Button1", "btnGo"}));
  EXPECT_EQ(Messages, (std::vector<String>{"C++Builder: Current form already has component "
                                           "named btnOk, please input the name again"}));
  // The first dialog took two answers.
  EXPECT_EQ(Shown, (std::vector<String>{"TFormSuggest", "TFormSuggest", "TFormSuggest"}));
}

TEST_F(QMPrefixBatchTest, TheCommandWritesTheRenameListOverEverySectionOfTheChosenFile) {
  OpenForm("Unit1", {"Button1:TButton", "Edit1:TEdit"});
  const String list =
      Folder.File("names.txt", "; kept\r\n[old]\r\na=b\r\n[" + Path("Unit1.dfm") + "]\r\nz=y\r\n");
  On<TFormPrefix>([](TFormPrefix* dialog) {
    EXPECT_TRUE(dialog->rbAll->GetChecked());
    EXPECT_TRUE(dialog->rbCurrent->GetEnabled());
    dialog->rbCurrent->SetChecked(true);
    dialog->btnOK->Click();
  });
  Suggest("btnGo");
  Suggest("edtName");
  Choose(list);
  Expert()->OnExecute(nullptr);
  EXPECT_EQ(FileDialogs,
            (std::vector<String>{"Save Changed Components name to Text File: " + list}));
  TMemIniFile ini(list);
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.GetText(), Path("Unit1.dfm") + "\r\n");
  TStringList values;
  ini.ReadSectionValues(Path("Unit1.dfm"), &values);
  EXPECT_EQ(values.GetText(), "Button1=btnGo\r\nEdit1=edtName\r\n");

  // A run that changes nothing (every suggestion cancelled, or nothing to rename) offers no
  // list.
  for (int run = 0; run < 2; ++run) {
    On<TFormPrefix>([](TFormPrefix* dialog) {
      dialog->rbCurrent->SetChecked(true);
      dialog->btnOK->Click();
    });
  }
  Expert()->OnExecute(nullptr);
  EXPECT_TRUE(Changes().empty());
  EXPECT_EQ(FileDialogs.size(), 1u);
}

// A form file name that a section cannot hold (a folder named with "]") is refused before the
// chosen file is touched: its sections are all still there.
TEST_F(QMPrefixBatchTest, ARenameListThatCannotBeWrittenLeavesTheChosenFileAsItWas) {
  const String old = "[" + Path("Unit1.dfm") + "]\r\nButton1=btnOld\r\n[other]\r\na=b\r\n";
  const String list = Folder.File("names.txt", old);
  TStringList* changes = Expert()->GetChgNameList();
  for (const String& line : {Path("Unit1.dfm"), String("Edit1"), String("edtOne"),
                             Path("odd]/Unit2.dfm"), String("Edit2"), String("edtTwo")})
    changes->Add(line);
  Choose(list);
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Expert()->SaveChgNameList(); }),
            "Invalid section name '" + Path("odd]/Unit2.dfm") + "'");
  EXPECT_EQ(ReadWholeFile(list), old);
}

TEST_F(QMPrefixBatchTest, CurrentFormCannotBeChosenWithoutAFormAndAllFormsNeedsAProject) {
  IDE().GetModules().OpenFile(Folder.File("Plain.cpp", "int y;\r\n"));
  {
    TFormPrefix dialog(nullptr);
    EXPECT_EQ(dialog.GetCaption(), "Prefix Expert");
    EXPECT_FALSE(dialog.rbCurrent->GetEnabled());
    EXPECT_EQ(dialog.GetRange(), prAll);
    dialog.rbCurrent->SetChecked(true);
    EXPECT_EQ(dialog.GetRange(), prCurrent);
  }
  // "All Forms In Project" without a project says so and renames nothing, also with a form
  // open that has components to rename.
  THostFormEditor* form = OpenForm("Unit1", {"Button1:TButton"});
  On<TFormPrefix>([](TFormPrefix* dialog) { dialog->btnOK->Click(); });
  Expert()->OnExecute(nullptr);
  EXPECT_EQ(Messages, std::vector<String>{"Error: There is no current project"});
  EXPECT_EQ(Names(form), std::vector<String>{"Button1"});
  EXPECT_EQ(Shown, std::vector<String>{"TFormPrefix"});
  EXPECT_TRUE(FileDialogs.empty());
}

TEST_F(QMPrefixBatchTest, ANameTheDesignerRefusesIsReportedAndTheRunGoesOn) {
  THostFormEditor* form =
      OpenForm("Unit1", {"Button1:TButton", "Button2:TButton", "Button3:TButton"});
  const String file = form->GetFileName();
  const String list = Folder / "names.txt";
  On<TFormPrefix>([](TFormPrefix* dialog) {
    dialog->rbCurrent->SetChecked(true);
    dialog->btnOK->Click();
  });
  Suggest("btnA");
  // A name that gets past the dialog's own checks but not past the designer's.
  On<TFormSuggest>([](TFormSuggest* dialog) {
    dialog->SetNewName("1btn");
    dialog->SetModalResult(mrOk);
  });
  Suggest("btnC");
  Choose(list);
  Expert()->OnExecute(nullptr);
  EXPECT_EQ(Names(form), (std::vector<String>{"btnA", "Button2", "btnC"}));
  EXPECT_EQ(Services().GetMessageServices().GetLines(),
            std::vector<String>{"Prefix Expert: Button2 in " + file +
                                " keeps its name: '1btn' is not a valid component name"});
  // Every rename made is offered for the list, and only those.
  EXPECT_EQ(Changes(), (std::vector<String>{file, "Button1", "btnA", file, "Button3", "btnC"}));
  TMemIniFile ini(list);
  TStringList values;
  ini.ReadSectionValues(file, &values);
  EXPECT_EQ(values.GetText(), "Button1=btnA\r\nButton3=btnC\r\n");
}

TEST_F(QMPrefixBatchTest, NamesAndPrefixesAreTakenExactlyWhenTheyAreIdentifiers) {
  THostFormEditor* form = OpenForm("Unit1", {"btnOk:TButton"});
  // The suggestion dialog: OK closes it, or shows the message and keeps it open.
  const struct {
    const char* Name;
    const char* Message;  // "" when the dialog closes with OK
  } names[] = {
      {"1edt", "'1edt' is not a valid component name"},
      {"9", "'9' is not a valid component name"},
      {"0_", "'0_' is not a valid component name"},
      {"_", ""},
      {"_9", ""},
      {"a1", ""},
      {"edt_9Z", ""},
      {"", ""},  // an empty name confirms: the callers count it as cancelled
      {"BTNOK", "Current form already has component named BTNOK, please input the name again"},
  };
  for (const auto& c : names) {
    Messages.clear();
    const bool refused = *c.Message != '\0';
    On<TFormSuggest>([&](TFormSuggest* dialog) {
      dialog->edtName->SetText(c.Name);
      dialog->btnOk->Click();
      EXPECT_EQ(dialog->GetModalResult(), refused ? mrNone : mrOk) << c.Name;
      if (!refused) return;
      EXPECT_EQ(dialog->GetActiveControl(), dialog->edtName) << c.Name;
      dialog->btnCancel->Click();
    });
    TFormSuggest dialog(nullptr);
    dialog.SetFormEditor(IntfPtr<IOTAFormEditor>(form));
    EXPECT_EQ(dialog.ShowModal(), refused ? mrCancel : mrOk) << c.Name;
    EXPECT_EQ(Messages, refused ? std::vector<String>{String("C++Builder: ") + c.Message}
                                : std::vector<String>{})
        << c.Name;
    if (!refused) {
      EXPECT_EQ(dialog.GetNewName(), c.Name);
    }
  }
  // The prefix input dialog: OK is enabled exactly for a text that can begin a name.
  const struct {
    const char* Prefix;
    bool Valid;
  } prefixes[] = {{"x", true},   {"_", true},  {"x9", true}, {"_9", true}, {"Ab_c", true},
                  {"9x", false}, {"9", false}, {"", false},  {"x-", false}};
  for (const auto& c : prefixes) {
    TFormInput dialog(nullptr);
    dialog.reePrefix->SetText(c.Prefix);
    dialog.ActionConfirm->Update();
    EXPECT_EQ(dialog.ActionConfirm->GetEnabled(), c.Valid) << c.Prefix;
  }
}

// ---------------------------------------------------------------------------------------------
class QConfigPrefixTest : public PrefixFixture {
 protected:
  void SetUp() override {
    PrefixFixture::SetUp();
    Table.Add("TButton=btn");
    Table.Add("TEdit=edt");
    Table.Add("TMine=my");
    Dialog = std::make_unique<TFormConfigPrefix>(Application);
    Dialog->SetPrefixList(&Table);
  }
  void TearDown() override {
    Dialog.reset();
    PrefixFixture::TearDown();
  }
  TListItem* Row(const String& caption) const {
    TListItems* rows = Dialog->lvComp->GetItems();
    for (int i = 0; i < rows->GetCount(); ++i)
      if (rows->GetItem(i)->GetCaption() == caption) return rows->GetItem(i);
    return nullptr;
  }
  String Prefix(const String& caption) const {
    TListItem* row = Row(caption);
    return row ? row->GetSubItems()->Get(0) : String("(none)");
  }
  String Rebuilt() const {
    TStringList list;
    Dialog->GetUpdPrefixList(&list);
    return list.GetText();
  }

  TStringList Table;
  std::unique_ptr<TFormConfigPrefix> Dialog;
};

TEST_F(QConfigPrefixTest, TheListShowsEveryInstalledClassThenTheTablesOthersInCaptionOrder) {
  EXPECT_EQ(Dialog->GetCaption(), "Configure Prefix Expert");
  EXPECT_EQ(Prefix("TButton"), "btn");
  EXPECT_EQ(Prefix("TLabel"), "");
  EXPECT_EQ(Prefix("TMine"), "my");
  TListItems* rows = Dialog->lvComp->GetItems();
  for (int i = 1; i < rows->GetCount(); ++i)
    EXPECT_LT(rows->GetItem(i - 1)->GetCaption(), rows->GetItem(i)->GetCaption());
  EXPECT_EQ(Rebuilt(), "TButton=btn\r\nTEdit=edt\r\nTMine=my\r\n");

  // Modify Prefix: enabled for a selected row and a valid prefix (letters and underscores).
  Dialog->lvComp->SetSelected(Row("TLabel"));
  Dialog->lvCompClick(nullptr);
  EXPECT_EQ(Dialog->reePrefix->GetText(), "");
  struct TEditCase {
    const char* Text;
    bool Enabled;
  };
  for (const TEditCase& c : {TEditCase{"", false}, TEditCase{"l1", false}, TEditCase{"lb l", false},
                             TEditCase{"lb_L", true}}) {
    Dialog->reePrefix->SetText(c.Text);
    Dialog->ActionModifyUpdate(nullptr);
    EXPECT_EQ(Dialog->ActionModify->GetEnabled(), c.Enabled) << c.Text;
  }
  Dialog->ActionModifyExecute(nullptr);
  EXPECT_EQ(Prefix("TLabel"), "lb_L");
  Dialog->lvComp->SetSelected(nullptr);
  Dialog->ActionModifyUpdate(nullptr);
  EXPECT_FALSE(Dialog->ActionModify->GetEnabled());
}

TEST_F(QConfigPrefixTest, PrefixFilesMergeIntoTheTableAndAreWrittenFromTheRows) {
  // The count is told under the hourglass; the normal cursor comes back after it.
  std::vector<TCursor> cursors;
  QMHostHooks::THooks hooks = QMHostHooks::Hooks();
  hooks.MessageBox = [&cursors,
                      answer = hooks.MessageBox](const QMHostHooks::TMessageBoxRequest& request) {
    cursors.push_back(Screen->GetCursor());
    return answer(request);
  };
  QMHostHooks::TScope cursorScope(std::move(hooks));
  // Loading: classes of both take the file's prefix, an empty prefix takes a class out, the
  // file's others are appended; prefixes modified since the dialog opened give way; the count
  // is the file's lines.
  Dialog->lvComp->SetSelected(Row("TMine"));
  Dialog->reePrefix->SetText("mine");
  Dialog->ActionModifyExecute(nullptr);
  const String file = Folder.File("in.pre", "TButton=b\r\nTEdit=\nTNew=n");
  Choose(file);
  Dialog->btnLoadClick(nullptr);
  EXPECT_EQ(Dialog->GetPrefixList()->GetText(), "TButton=b\r\nTMine=my\r\nTNew=n\r\n");
  EXPECT_EQ(Prefix("TEdit"), "");
  EXPECT_EQ(Prefix("TNew"), "n");
  EXPECT_EQ(Prefix("TMine"), "my");
  EXPECT_EQ(Screen->GetCursor(), crDefault);

  // Saving: the rows that have a prefix, in list order.
  const String out = Path("out.pre");
  Choose(out);
  Dialog->ActionSaveExecute(nullptr);
  EXPECT_EQ(ReadWholeFile(out), "TButton=b\r\nTMine=my\r\nTNew=n\r\n");

  // No prefix at all: an empty file, and the count 0.
  Dialog->SetPrefixList(nullptr);
  const String empty = Path("empty.pre");
  Choose(empty);
  Dialog->ActionSaveExecute(nullptr);
  EXPECT_EQ(ReadWholeFile(empty), "");
  EXPECT_EQ(Messages,
            (std::vector<String>{"Prompt: Have loaded 3 prefixes", "Prompt: Have saved 3 prefixes",
                                 "Prompt: Have saved 0 prefixes"}));
  EXPECT_EQ(cursors, std::vector<TCursor>(3, crHourGlass));
  EXPECT_EQ(Screen->GetCursor(), crDefault);

  // A file that cannot be read: the class library's error, the table and the cursor as before.
  Choose(Path("missing.pre"));
  EXPECT_THROW(Dialog->btnLoadClick(nullptr), EFOpenError);
  EXPECT_EQ(Dialog->GetPrefixList()->GetCount(), 0);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(QConfigPrefixTest, ConfigureTakesTheDialogsOptionsAndTableOnOkOnly) {
  Dialog.reset();
  QMPrefix::PrefixList->SetText("TButton=btn\r\n");
  Expert()->GetPrefixes()->Clear();
  Expert()->SetAutoPrefix(true);
  Expert()->SetAutoPopSuggestDlg(false);
  Expert()->SetPopPrefixDefine(true);
  // Cancel: nothing changes, although the dialog rebuilt its own table.
  On<TFormConfigPrefix>([](TFormConfigPrefix* dialog) {
    EXPECT_TRUE(dialog->GetAutoPrefix());
    EXPECT_FALSE(dialog->GetAutoPopSuggestDlg());
    EXPECT_TRUE(dialog->GetPopPrefixDefine());
    EXPECT_TRUE(dialog->ckbPopSuggestDlg->GetEnabled());
    dialog->SetAutoPrefix(false);
    dialog->btnCancel->Click();
  });
  Expert()->Configure();
  EXPECT_TRUE(Expert()->GetAutoPrefix());
  EXPECT_EQ(Expert()->GetPrefixes()->GetCount(), 0);

  // OK: the options at once, the dialog's table into the settings copy (the live table
  // follows at SaveSettings).
  On<TFormConfigPrefix>([](TFormConfigPrefix* dialog) {
    dialog->SetAutoPrefix(false);
    EXPECT_FALSE(dialog->ckbPopSuggestDlg->GetEnabled());
    EXPECT_FALSE(dialog->chkShowPrefixdef->GetEnabled());
    dialog->lvComp->SetSelected(nullptr);
    for (int i = 0; i < dialog->lvComp->GetItems()->GetCount(); ++i)
      if (dialog->lvComp->GetItems()->GetItem(i)->GetCaption() == "TEdit")
        dialog->lvComp->SetSelected(dialog->lvComp->GetItems()->GetItem(i));
    dialog->reePrefix->SetText("ed");
    dialog->ActionModifyExecute(nullptr);
    dialog->btnOK->Click();
  });
  Expert()->Configure();
  EXPECT_FALSE(Expert()->GetAutoPrefix());
  EXPECT_EQ(Expert()->GetPrefixes()->GetText(), "TButton=btn\r\nTEdit=ed\r\n");
  EXPECT_EQ(QMPrefix::PrefixList->GetText(), "TButton=btn\r\n");
  Expert()->SaveSettings();
  EXPECT_EQ(QMPrefix::PrefixList->GetText(), "TButton=btn\r\nTEdit=ed\r\n");
}

}  // namespace
