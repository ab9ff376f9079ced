// The code format dialogs: the template manager's rows, memo and placeholders, the template
// editor's refusals, the expert's Configure, and the popup list's search.
#include "experts/CodeFormat/QMFormFormat.h"

#include "core/QMExperts.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/CodeFormat/QMFormEditTmpl.h"
#include "experts/CodeFormat/QMFormTmplList.h"
#include "rtl/Classes.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Plays the user of modal dialogs and message boxes: each modal form takes the next step queued
// for its class (a form without one closes with mrCancel); each message box is recorded and
// answered with the next queued answer, or its default.
class TUser {
 public:
  TUser() {
    QMHostHooks::THooks hooks;
    hooks.ModalStep = [this](TCustomForm* form) {
      if (FSteps.empty() || form->ClassName() != FSteps.front().first) return false;
      auto step = std::move(FSteps.front().second);
      FSteps.pop_front();
      step(form);
      return true;
    };
    hooks.MessageBox = [this](const QMHostHooks::TMessageBoxRequest& request) {
      Messages.push_back(request.Caption + ": " + request.Text);
      if (FAnswers.empty()) return 0;
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    };
    FScope = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }

  template <class Form>
  void On(std::function<void(Form*)> step) {
    FSteps.emplace_back(Form::StaticClass()->Name,
                        [step](TCustomForm* form) { step(static_cast<Form*>(form)); });
  }
  void Answer(int answer) { FAnswers.push_back(answer); }
  bool Done() const { return FSteps.empty(); }

  std::vector<String> Messages;

 private:
  std::deque<std::pair<String, std::function<void(TCustomForm*)>>> FSteps;
  std::deque<int> FAnswers;
  std::unique_ptr<QMHostHooks::TScope> FScope;
};

// The template editor's answer: these fields, then OK.
std::function<void(TFormEditTemplate*)> Enter(const String& name, const String& description,
                                              TShortCut shortCut = 0) {
  return [=](TFormEditTemplate* dialog) {
    dialog->edtName->SetText(name);
    dialog->edtDescription->SetText(description);
    if (shortCut) dialog->SetShortCut(shortCut);
    dialog->btnOK->Click();
  };
}

TFormatTemplate* NewTemplate(const String& name, const String& text = String()) {
  auto* item = new TFormatTemplate;
  item->SetTemplateName(name);
  item->SetDescription(name + " description");
  item->SetTemplate(text);
  item->SetHotKey(16449);
  return item;
}

class QMFormFormatTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    for (const char* name : {"def", "abc"})
      Templates.Add(NewTemplate(name, String(name) + " text"));
    Dialog = std::make_unique<TFormFormat>(Application);
    Dialog->SetTemplates(&Templates);
  }
  void TearDown() override {
    Dialog.reset();
    CoreFixture::TearDown();
  }

  TListItems* Rows() const { return Dialog->lvTemplates->GetItems(); }
  std::vector<String> Captions() const {
    std::vector<String> out;
    for (int i = 0; i < Rows()->GetCount(); ++i) {
      TListItem* row = Rows()->GetItem(i);
      out.push_back(row->GetCaption() + "|" + row->GetSubItems()->Get(0) + "|" +
                    row->GetSubItems()->Get(1));
    }
    return out;
  }
  void Select(int row) { Dialog->lvTemplates->SetSelected(Rows()->GetItem(row)); }
  TFormatTemplate* Item(int index) const {
    return static_cast<TFormatTemplate*>(Templates.GetItem(index));
  }

  TUser User;
  TObjectList Templates{true};
  std::unique_ptr<TFormFormat> Dialog;
};

TEST_F(QMFormFormatTest, ShowsOneRowPerTemplateInNameOrderWithTheFirstSelected) {
  EXPECT_EQ(Dialog->GetCaption(), "Code Format Templates Configuration");
  EXPECT_EQ(Captions(),
            (std::vector<String>{"abc|abc description|Ctrl+A", "def|def description|Ctrl+A"}));
  ASSERT_NE(Dialog->lvTemplates->GetSelected(), nullptr);
  EXPECT_EQ(Dialog->lvTemplates->GetSelected()->GetCaption(), "abc");
  EXPECT_EQ(Dialog->memTemplate->GetText(), "abc text");
  EXPECT_EQ(Dialog->GetTemplate(nullptr), nullptr);
  // The hidden Preview button and template actions.
  EXPECT_FALSE(Dialog->btnPreview->GetVisible());
  EXPECT_FALSE(Dialog->ActionBack->GetVisible());
  EXPECT_FALSE(Dialog->ActionCursor->GetVisible());
  EXPECT_EQ(Dialog->ActionLine->GetHint(), "Insert Each Line Of Selected Block");
}

TEST_F(QMFormFormatTest, AddAndEditRefuseANameAnotherRowCarriesButAllowACaseChange) {
  // A name that exists in other letter case is refused, and nothing is added.
  User.On<TFormEditTemplate>(Enter("ABC", "x"));
  Dialog->ActionAddExecute(nullptr);
  EXPECT_EQ(User.Messages, (std::vector<String>{"C++Builder: Template ABC already exists"}));
  EXPECT_EQ(Templates.GetCount(), 2);

  // A new name: a new template with an empty text and the hot key Alt+A, its row selected.
  User.On<TFormEditTemplate>([](TFormEditTemplate* dialog) {
    EXPECT_EQ(dialog->GetShortCut(), 32833);
    EXPECT_EQ(dialog->GetTemplateName(), "");
    Enter("  ghi ", "the third")(dialog);
  });
  Dialog->ActionAddExecute(nullptr);
  ASSERT_EQ(Templates.GetCount(), 3);
  EXPECT_EQ(Item(2)->GetTemplateName(), "ghi");
  EXPECT_EQ(Item(2)->GetDescription(), "the third");
  EXPECT_EQ(Item(2)->GetTemplate(), "");
  EXPECT_EQ(Item(2)->GetHotKey(), 32833);
  EXPECT_EQ(Dialog->lvTemplates->GetSelected()->GetCaption(), "ghi");
  EXPECT_EQ(Dialog->memTemplate->GetText(), "");

  // Renaming the selected template in letter case alone is allowed.
  User.On<TFormEditTemplate>([](TFormEditTemplate* dialog) {
    EXPECT_EQ(dialog->GetTemplateName(), "ghi");
    EXPECT_EQ(dialog->GetShortCut(), 32833);
    Enter("GHI", "renamed", 16456)(dialog);
  });
  Dialog->ActionEditExecute(nullptr);
  EXPECT_EQ(Item(2)->GetTemplateName(), "GHI");
  EXPECT_EQ(Item(2)->GetHotKey(), 16456);
  EXPECT_EQ(Captions().back(), "GHI|renamed|Ctrl+H");

  // Renaming it to another row's name (in any case) is refused and changes nothing.
  User.Messages.clear();
  User.On<TFormEditTemplate>(Enter("DEF", "taken"));
  Dialog->ActionEditExecute(nullptr);
  EXPECT_EQ(User.Messages, (std::vector<String>{"C++Builder: Template DEF already exists"}));
  EXPECT_EQ(Item(2)->GetTemplateName(), "GHI");
  EXPECT_EQ(Item(2)->GetDescription(), "renamed");

  // Cancelled: nothing changes; without a selected row Edit raises.
  Dialog->ActionEditExecute(nullptr);
  EXPECT_EQ(Item(2)->GetTemplateName(), "GHI");
  Dialog->lvTemplates->SetSelected(nullptr);
  try {
    Dialog->ActionEditExecute(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "not assigned template");
  }
  Dialog->ActionEditUpdate(Dialog->ActionEdit);
  EXPECT_FALSE(Dialog->ActionEdit->GetEnabled());
  Select(0);
  Dialog->ActionEditUpdate(Dialog->ActionEdit);
  EXPECT_TRUE(Dialog->ActionEdit->GetEnabled());
  EXPECT_TRUE(User.Done());
}

TEST_F(QMFormFormatTest, TheTemplateEditorRefusesANameWithABlank) {
  TFormEditTemplate editor(Application);
  EXPECT_EQ(editor.GetCaption(), "Edit Code Format Template");
  editor.edtName->SetText("   ");
  editor.ActionOKUpdate(editor.ActionOK);
  EXPECT_FALSE(editor.ActionOK->GetEnabled());

  editor.edtName->SetText(" two words ");
  editor.ActionOKUpdate(editor.ActionOK);
  EXPECT_TRUE(editor.ActionOK->GetEnabled());
  editor.ActionOKExecute(nullptr);
  EXPECT_EQ(User.Messages, (std::vector<String>{"C++Builder: Name can not have space"}));
  EXPECT_EQ(editor.GetModalResult(), mrNone);

  // Blanks around the name are not part of it; other white space is not looked for.
  editor.edtName->SetText(" tab\tbed ");
  editor.ActionOKExecute(nullptr);
  EXPECT_EQ(editor.GetModalResult(), mrOk);
  EXPECT_EQ(editor.GetTemplateName(), "tab\tbed");
}

TEST_F(QMFormFormatTest, TheMemosTextBelongsToTheRowSelectedWhileItWasTyped) {
  // abc is selected: its text is typed over, then def is selected.
  Dialog->memTemplate->SetText("abc changed");
  Select(1);
  EXPECT_EQ(Item(1)->GetTemplate(), "abc changed");
  EXPECT_EQ(Dialog->memTemplate->GetText(), "def text");
  // Loading a row's text is no change of it.
  Select(0);
  EXPECT_EQ(Item(0)->GetTemplate(), "def text");

  // Leaving the memo stores the text.
  Dialog->memTemplate->SetText("abc again");
  Dialog->memTemplateExit(nullptr);
  EXPECT_EQ(Item(1)->GetTemplate(), "abc again");

  // The text changed just before OK is stored when the dialog closes with OK.
  User.On<TFormFormat>([](TFormFormat* dialog) {
    dialog->memTemplate->SetText("typed last");
    dialog->btnOK->Click();
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_EQ(Item(1)->GetTemplate(), "typed last");
}

TEST_F(QMFormFormatTest, DeletingUnbindsTheMemoBeforeTheTemplateIsFreed) {
  Dialog->memTemplate->SetText("typed into abc");
  // Cancelled: nothing goes.
  User.Answer(IDCANCEL);
  Dialog->ActionDeleteExecute(nullptr);
  EXPECT_EQ(Templates.GetCount(), 2);
  // Confirmed: the row's template goes, and the typed text goes nowhere.
  Dialog->ActionDeleteExecute(nullptr);
  EXPECT_EQ(User.Messages,
            (std::vector<String>{"Warning: Do you really want to delete current template",
                                 "Warning: Do you really want to delete current template"}));
  ASSERT_EQ(Templates.GetCount(), 1);
  EXPECT_EQ(Item(0)->GetTemplateName(), "def");
  EXPECT_EQ(Item(0)->GetTemplate(), "def text");
  EXPECT_EQ(Captions(), (std::vector<String>{"def|def description|Ctrl+A"}));
  EXPECT_EQ(Dialog->lvTemplates->GetSelected(), nullptr);
  // Selecting the last row and deleting it too leaves an empty list.
  Select(0);
  Dialog->memTemplate->SetText("typed into def");
  Dialog->ActionDeleteExecute(nullptr);
  EXPECT_EQ(Templates.GetCount(), 0);
  EXPECT_EQ(Rows()->GetCount(), 0);
}

struct TPlaceholderCase {
  const char* Text;
  TAction* TFormFormat::*Action;
  const char* Result;   // the memo's text afterwards
  const char* Message;  // the message shown, or ""
};

const TPlaceholderCase PlaceholderCases[] = {
    {"x ", &TFormFormat::ActionBlock, "x %SelectedBlock%", ""},
    {"x ", &TFormFormat::ActionLine, "x %LineOfSelectedBlock%", ""},
    {"x ", &TFormFormat::ActionCursor, "x %Cursor%", ""},
    {"x ", &TFormFormat::ActionBack, "x %BackSpace%", ""},
    {"%BackSpace%", &TFormFormat::ActionBack, "%BackSpace%%BackSpace%", ""},
    {"%SelectedBlock%", &TFormFormat::ActionBlock, "%SelectedBlock%",
     "you can only insert %SelectedBlock% one time"},
    {"%LineOfSelectedBlock%", &TFormFormat::ActionLine, "%LineOfSelectedBlock%",
     "you can only insert %LineOfSelectedBlock% one time"},
    {"%Cursor%", &TFormFormat::ActionCursor, "%Cursor%", "you can only insert %Cursor% one time"},
    {"%LineOfSelectedBlock%", &TFormFormat::ActionBlock, "%LineOfSelectedBlock%",
     "%LineOfSelectedBlock% and %SelectedBlock% can not exist at the same time"},
    {"%SelectedBlock%", &TFormFormat::ActionLine, "%SelectedBlock%",
     "%LineOfSelectedBlock% and %SelectedBlock% can not exist at the same time"},
};

TEST_F(QMFormFormatTest, PlaceholdersAreInsertedAtTheCaretOnceAndNeverBothKinds) {
  for (const TPlaceholderCase& c : PlaceholderCases) {
    SCOPED_TRACE(c.Text);
    Select(0);
    Dialog->memTemplate->SetText(c.Text);
    Dialog->memTemplate->SetSelStart(static_cast<int>(String(c.Text).size()));
    User.Messages.clear();
    (Dialog.get()->*c.Action)->Execute();
    EXPECT_EQ(Dialog->memTemplate->GetText(), c.Result);
    EXPECT_EQ(User.Messages, *c.Message ? std::vector<String>{String("C++Builder: ") + c.Message}
                                        : std::vector<String>{});
    // Inserted or not, what the memo holds is the row's text once the row is left.
    Select(1);
    EXPECT_EQ(Item(1)->GetTemplate(), c.Result);
  }
}

TEST_F(QMFormFormatTest, HelpOpensTheTemplateManagersHelpContext) {
  Registry().CreateKey(HKEY_CLASSES_ROOT, QMExpert::HtmlHelpClassKey);
  Registry().SetValue(HKEY_CLASSES_ROOT, QMExpert::HtmlHelpClassKey, "",
                      TRegValue::FromText("C:\\WINDOWS\\System32\\hhctrl.ocx"));
  Dialog->btnHelp->Click();
  ASSERT_FALSE(ShellCalls().empty());
  EXPECT_NE(ShellCalls().back().find(", 15, 15)"), String::npos) << ShellCalls().back();
}

// ---------------------------------------------------------------------------------------------
// Configure: the template manager on a copy; OK replaces the list by the copy's templates,
// sorted, and rebuilds the submenu; Cancel leaves everything as it was. The registry is written
// only by SaveSettings.
TEST_F(QMFormFormatTest, ConfigureRebuildsTheSubmenuAfterOK) {
  Dialog.reset();
  auto* expert = new TQMCodeFormatExpert;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
  expert->GetTemplates()->Add(NewTemplate("while", "while (x)\r\n%SelectedBlock%"));
  IntfPtr<IOTAWizard> experts(new TQMExperts);
  TMenuItem* item = expert->GetMenuItem();
  ASSERT_EQ(item->GetCount(), 1);

  auto addFor = [&](int result) {
    User.On<TFormFormat>([result](TFormFormat* dialog) {
      dialog->btnAdd->Click();
      dialog->memTemplate->SetText("for (;;) %SelectedBlock%");
      (result == mrOk ? dialog->btnOK : dialog->btnCancel)->Click();
    });
    User.On<TFormEditTemplate>(Enter("for", "for loop", 16454));
  };
  addFor(mrCancel);
  expert->Configure();
  EXPECT_TRUE(User.Done());
  EXPECT_EQ(expert->GetTemplateCount(), 1);
  EXPECT_EQ(item->GetCount(), 1);

  addFor(mrOk);
  expert->Configure();
  EXPECT_TRUE(User.Done());
  ASSERT_EQ(expert->GetTemplateCount(), 2);
  EXPECT_EQ(expert->GetTemplate(0)->GetTemplateName(), "for");
  EXPECT_EQ(expert->GetTemplate(0)->GetTemplate(), "for (;;) %SelectedBlock%");
  ASSERT_EQ(item->GetCount(), 2);
  EXPECT_EQ(item->GetItem(0)->GetCaption(), "for");
  EXPECT_EQ(item->GetItem(0)->GetShortCut(), 16454);
  EXPECT_EQ(item->GetItem(1)->GetCaption(), "while");
  EXPECT_EQ(QMExperts::GlobalExperts->GetActionManager()->GetShortCuts()->GetValue("FormatAction0"),
            "16454");
  TRegValue count;
  EXPECT_FALSE(Registry().GetValue(
      HKEY_CURRENT_USER, BaseKey() + "\\Quillmate\\CodeFormat\\Templates", "TemplateCount", count));
  experts.reset();
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMFormFormatTest, TheTemplateListSearchesNamesAsTheyAreTyped) {
  Dialog.reset();
  TObjectList list(true);
  for (const char* name : {"while", "for", "switch", "forever"}) list.Add(NewTemplate(name));
  TFormTmplList popup(Application);
  popup.SetTemplates(&list);
  EXPECT_EQ(popup.GetCaption(), "FormTmplList");
  EXPECT_EQ(popup.GetTemplate(0)->GetTemplateName(), "for");  // the list is sorted
  ASSERT_EQ(popup.lbTemplates->GetItems()->GetCount(), 4);
  EXPECT_EQ(popup.lbTemplates->GetItems()->Get(0), "for description        for");
  EXPECT_EQ(popup.lbTemplates->GetItemIndex(), 0);
  EXPECT_GE(popup.GetWidth(), 300);

  auto type = [&](char key) {
    char k = key;
    popup.lbTemplatesKeyPress(nullptr, k);
    EXPECT_EQ(k, 0);  // consumed
  };
  auto selected = [&] {
    const int i = popup.lbTemplates->GetItemIndex();
    return i < 0 ? String() : popup.GetTemplate(i)->GetTemplateName();
  };
  type('S');
  EXPECT_EQ(selected(), "switch");
  type('x');  // no name begins with "sx": the selection stays
  EXPECT_EQ(popup.GetSearchText(), "Sx");
  EXPECT_EQ(selected(), "switch");
  type('\b');
  type('\b');
  EXPECT_EQ(popup.GetSearchText(), "");
  EXPECT_EQ(selected(), "for");
  type('w');
  EXPECT_EQ(selected(), "while");
  // After a pause of a second the search starts again.
  Windows::SetClock(Windows::ClockNow() + 1000);
  type('f');
  type('o');
  type('r');
  type('e');
  EXPECT_EQ(popup.GetSearchText(), "fore");
  EXPECT_EQ(selected(), "forever");
  EXPECT_EQ(popup.FindTemplateByPrefix("FOREVERMORE"), -1);
}

}  // namespace
