/*
 * Exercises forms, modal loops, message boxes, exception handling and shortcuts with no real user
 * or screen. Where a person would act, the model calls a hook in QMHostHooks, and the tests
 * install lambdas there that answer, refuse or stay silent. A shared fixture starts each test with
 * empty hooks and records the report lines and exception texts that come out. Several tests walk a
 * table of cases, so hooks and recordings are reset inside the loops as well. Application and
 * Screen are process-wide, and the tests reach timers, pending releases and the active form
 * through them.
 */
#include "vcl/Forms.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Installs empty host hooks for the test and records what the model reports and shows.
class HostHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hooks not set below stay empty, so a modal loop, message box or input query goes unanswered
    // until a test installs its own hook.
    QMHostHooks::Hooks() = QMHostHooks::THooks();
    QMHostHooks::Hooks().Report = [this](const String& line) { reports.push_back(line); };
    QMHostHooks::Hooks().ShowException = [this](const String& m) { shown.push_back(m); };
  }
  // Declared first, so it is made before SetUp changes the hooks and destroyed after the two
  // vectors the hooks write to.
  QMHostHooks::TScope scope;
  std::vector<String> reports;
  std::vector<String> shown;
};

// ---------------------------------------------------------------------------------------------
// The modal loop.
struct ModalCase {
  const char* name;
  bool hasHandler;
  // Called once per round of the modal loop with a count from 0. Returning true keeps the loop
  // going, false gives up and leaves the form to its default answer.
  std::function<bool(TCustomForm* form, int step)> step;
  // The refusal applies only while the result is mrOk, so the mrCancel that follows giving up can
  // still close the form.
  bool refuseToCloseWithOk;
  TModalResult expected;
  // Whether a line about an unanswered form is expected. Closing the form counts as an answer,
  // though it also yields mrCancel.
  bool reported;
  std::vector<String> shown;
};

using ModalLoop = HostHooks;

TEST_F(ModalLoop, HandlerAnswersAndDefaults) {
  const ModalCase cases[] = {
      {"answered", true,
       [](TCustomForm* f, int) {
         f->SetModalResult(mrOk);
         return true;
       },
       false, mrOk, false, {}},
      {"no handler", false, nullptr, false, mrCancel, true, {}},
      {"handler gives up", true, [](TCustomForm*, int) { return false; }, false, mrCancel, true, {}},
      {"a step raises and the form stays open", true,
       [](TCustomForm* f, int step) {
         // Step 0 raises: the text goes to the ShowException hook and the loop calls again. Step 1
         // finds the form still visible and answers it.
         if (step == 0) throw Exception("无效的Action Name，无法找到对应的ShortCut");
         EXPECT_TRUE(f->GetVisible());
         f->SetModalResult(mrOk);
         return true;
       },
       false, mrOk, false, {"无效的Action Name，无法找到对应的ShortCut"}},
      {"close refused, then given up", true,
       [](TCustomForm* f, int step) {
         // Step 0 sets mrOk, which OnCloseQuery refuses, so the loop comes round again. Step 1
         // gives up, and the form ends with mrCancel.
         if (step > 0) return false;
         f->SetModalResult(mrOk);
         return true;
       },
       true, mrCancel, true, {}},
      {"closed", true,
       [](TCustomForm* f, int) {
         // Close without a modal result ends the loop with mrCancel.
         f->Close();
         return true;
       },
       false, mrCancel, false, {}},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    shown.clear();
    std::vector<String> log;
    int step = 0;
    // The hook holds references to this case and its step counter, so it must be replaced in each
    // round. The case without a handler clears it explicitly, or the previous case's lambda would
    // still be installed.
    if (c.hasHandler)
      QMHostHooks::Hooks().ModalStep = [&](TCustomForm* f) { return c.step(f, step++); };
    else
      QMHostHooks::Hooks().ModalStep = nullptr;
    TForm form(nullptr);
    form.SetOnShow([&](TObject*) { log.push_back("show"); });
    form.SetOnCloseQuery([&](TObject*, bool& canClose) {
      log.push_back("close query");
      if (c.refuseToCloseWithOk && form.GetModalResult() == mrOk) canClose = false;
    });
    form.SetOnClose([&](TObject*, TCloseAction& action) {
      log.push_back("close");
      // The proposed action is to hide. The form is a local variable, so a handler must not turn
      // this into caFree.
      EXPECT_EQ(action, caHide);
    });
    form.SetOnHide([&](TObject*) { log.push_back("hide"); });
    EXPECT_EQ(form.ShowModal(), c.expected);
    EXPECT_FALSE(form.GetVisible());
    EXPECT_FALSE(form.GetFormState().Contains(fsModal));
    // Only the ends of the log are fixed, because a refused close adds a second "close query" in
    // between.
    EXPECT_EQ(log.front(), "show");
    EXPECT_EQ(log.back(), "hide");
    EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports[0], "modal TForm: unanswered, mrCancel");
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(ModalLoop, AVisibleFormCannotBeShownModal) {
  TForm form(nullptr);
  form.Show();
  EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

// The step itself never sets a result; the timer does, from inside AdvanceClock. Three rounds of
// 100 give three ticks, the third sets mrOk, and the loop ends with the clock at 300.
TEST_F(ModalLoop, TimersFireInsideTheLoop) {
  TForm form(nullptr);
  auto* timer = new TTimer(&form);
  timer->SetInterval(100);
  int ticks = 0;
  timer->SetOnTimer([&](TObject*) {
    if (++ticks == 3) form.SetModalResult(mrOk);
  });
  Int64 start = Windows::ClockNow();
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm*) {
    Application->AdvanceClock(100);
    return true;
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(Windows::ClockNow() - start, 300);
}

// A form that counts its destructions.
class TCountedForm : public TForm {
 public:
  // Holds a reference to the caller's counter, which must therefore outlive the form.
  TCountedForm(TComponent* owner, int& freed) : TForm(owner), FFreed(freed) {}
  ~TCountedForm() override { ++FFreed; }

 private:
  int& FFreed;
};

// Release and a caFree close both put off the delete, so code still running in the form can
// finish. The counter stays at 0 until ProcessMessages frees both.
TEST_F(ModalLoop, ReleasedFormsGoWhenTheMessageLoopRuns) {
  int freed = 0;
  auto* released = new TCountedForm(Application, freed);
  released->Release();
  EXPECT_EQ(freed, 0);
  auto* closed = new TCountedForm(Application, freed);
  closed->SetOnClose([](TObject*, TCloseAction& action) { action = caFree; });
  closed->Show();
  closed->Close();
  EXPECT_EQ(freed, 0);
  Application->ProcessMessages();
  EXPECT_EQ(freed, 2);
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
    // The pointers are only compared here, never followed, since both forms are already gone.
    EXPECT_NE(Screen->GetCustomForm(i), released);
    EXPECT_NE(Screen->GetCustomForm(i), closed);
  }
}

TEST_F(ModalLoop, ScreenOrderAndActiveForm) {
  TForm a(nullptr), b(nullptr);
  a.SetName("A");
  b.SetName("B");
  // Gives the form's index in Screen's list, or -1 when it is not listed.
  auto position = [](TCustomForm* f) {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForm(i) == f) return i;
    return -1;
  };
  // Checks relative order only, since other forms may be listed ahead of these two. Showing a form
  // moves it to the front, so after b and then a are shown the positions are exactly 0 and 1.
  EXPECT_LT(position(&a), position(&b));  // made first, listed first
  b.Show();
  a.Show();
  EXPECT_EQ(position(&a), 0);
  EXPECT_EQ(position(&b), 1);
  EXPECT_EQ(Screen->GetActiveForm(), &a);
  a.Hide();
  // Hiding the active form hands activity to the next visible one; with b hidden too, none is
  // left.
  EXPECT_EQ(Screen->GetActiveForm(), &b);
  b.Hide();
  EXPECT_EQ(Screen->GetActiveForm(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Message boxes and message dialogs.
struct BoxCase {
  UINT flags;
  int answer;  // what the host answers; 0: leaves it unanswered
  // The buttons the host is told about, in display order. An answer outside this list is not
  // accepted.
  std::vector<int> offered;
  int expected;
};

using MessageBoxes = HostHooks;

TEST_F(MessageBoxes, AnswersAndDefaultButtons) {
  // MB_DEFBUTTON2 on Yes/No makes No the default. MB_DEFBUTTON3 on Retry/Cancel points past the
  // last button, so the first one, Retry, is used instead.
  const BoxCase cases[] = {
      {MB_OK, 0, {IDOK}, IDOK},
      {MB_OKCANCEL, IDCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, 0, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, 0, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_OKCANCEL, IDYES, {IDOK, IDCANCEL}, IDOK},  // not offered: the default
      {MB_RETRYCANCEL | MB_DEFBUTTON3, 0, {IDRETRY, IDCANCEL}, IDRETRY},
      {MB_ABORTRETRYIGNORE, IDIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {0x000F, 0, {IDOK}, IDOK},  // an unknown set is OK alone
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.flags);
    reports.clear();
    std::vector<int> seen;
    QMHostHooks::Hooks().MessageBox = [&](const QMHostHooks::TMessageBoxRequest& r) {
      seen = r.Buttons;
      EXPECT_EQ(r.Caption, "Warning");
      return c.answer;
    };
    EXPECT_EQ(Application->MessageBox("Persistent Bookmarks need...", "Warning", c.flags), c.expected);
    EXPECT_EQ(seen, c.offered);
    // An answer that was not offered counts as none: IDYES to an OK/Cancel box yields IDOK, and
    // the box is reported as unanswered.
    bool answered = c.answer != 0 && c.answer == c.expected;
    ASSERT_EQ(reports.size(), answered ? 0u : 1u);
    if (!answered) {
      EXPECT_EQ(reports[0], "message box \"Warning\": Persistent Bookmarks need... -> " +
                                QMHostHooks::AnswerName(c.expected) + " (unanswered)");
    }
  }
}

struct DialogCase {
  TMsgDlgType type;
  TMsgDlgButtons buttons;
  const char* caption;
  std::vector<int> offered;
  // The result expected when the host answers 0.
  int byDefault;
};

TEST_F(MessageBoxes, MessageDialogsTitleAndDefault) {
  // mtCustom has no caption of its own and takes the application's title, so the title is fixed
  // before the cases run.
  Application->SetTitle("C++Builder");
  // The default does not simply follow the listed order: with No, Retry and YesToAll it is Retry.
  // mbHelp is passed in one case but is not among the answers offered to the host.
  const DialogCase cases[] = {
      {mtWarning, mbOKCancel, "Warning", {mrOk, mrCancel}, mrOk},
      {mtError, {mbOK}, "Error", {mrOk}, mrOk},
      {mtInformation, {mbOK}, "Information", {mrOk}, mrOk},
      {mtConfirmation, {mbYes, mbNo}, "Confirm", {mrYes, mrNo}, mrYes},
      {mtCustom, {mbAbort, mbIgnore, mbHelp}, "C++Builder", {mrAbort, mrIgnore}, mrAbort},
      {mtWarning, {mbNo, mbRetry, mbYesToAll}, "Warning", {mrNo, mrRetry, mrYesToAll}, mrRetry},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.caption);
    QMHostHooks::TMessageBoxRequest seen;
    QMHostHooks::Hooks().MessageBox = [&](const QMHostHooks::TMessageBoxRequest& r) {
      seen = r;
      return 0;
    };
    EXPECT_EQ(Dialogs::MessageDlg("text", c.type, c.buttons, 0), c.byDefault);
    EXPECT_EQ(seen.Caption, c.caption);
    EXPECT_EQ(seen.Buttons, c.offered);
    // Second pass: the host picks the last button offered, which shows that a real answer wins
    // over the default wherever the two differ.
    QMHostHooks::Hooks().MessageBox = [&](const QMHostHooks::TMessageBoxRequest& r) {
      return r.Buttons.back();
    };
    EXPECT_EQ(Dialogs::MessageDlg("text", c.type, c.buttons, 0), c.offered.back());
  }
  QMHostHooks::Hooks().MessageBox = [&](const QMHostHooks::TMessageBoxRequest& r) {
    EXPECT_EQ(r.Caption, "C++Builder");
    EXPECT_EQ(r.Text, "The search string can not be blank");
    return 0;
  };
  // The unanswered dialogs above have left reports behind; without clearing them the count of 1
  // below would not hold.
  reports.clear();
  Dialogs::ShowMessage("The search string can not be blank");
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MessageBoxes, InputQueryAnswersAndCancels) {
  String value = "Edit";
  // No InputQuery hook is installed yet: the call returns false, leaves the value alone and files
  // one report.
  EXPECT_FALSE(Dialogs::InputQuery("Prefix", "Input prefix", value));  // unanswered
  EXPECT_EQ(value, "Edit");
  EXPECT_EQ(reports.size(), 1u);
  QMHostHooks::Hooks().InputQuery = [](const String&, const String& prompt, String& v, bool&) {
    // The text written depends on the prompt, so "edt" also proves that the prompt reached the
    // host.
    v = prompt == "Input prefix" ? "edt" : "?";
    return true;
  };
  EXPECT_TRUE(Dialogs::InputQuery("Prefix", "Input prefix", value));
  EXPECT_EQ(value, "edt");
  QMHostHooks::Hooks().InputQuery = [](const String&, const String&, String& v, bool&) {
    // The host changes the text but then cancels; InputBox must drop the change and return the
    // default.
    v = "changed";
    return false;
  };
  EXPECT_EQ(Dialogs::InputBox("Prefix", "Input prefix", "dflt"), "dflt");
}

// ---------------------------------------------------------------------------------------------
// Exceptions that reach the application.
using Exceptions = HostHooks;

TEST_F(Exceptions, HandleExceptionShowsOrHandsOn) {
  // HandleException takes no exception argument and works on the one being handled, so it has to
  // be called from within the catch block.
  auto raise = [&](std::function<void()> f) {
    try {
      f();
    } catch (...) {
      Application->HandleException(nullptr);
    }
  };
  raise([] { throw Exception("Sorry, no FormDesigner available"); });
  raise([] { throw std::runtime_error("bad thing"); });
  raise([] { throw EAbort("silent"); });
  raise([] { throw 42; });
  // Four raises leave three texts: EAbort is silent by design, and the thrown int has no message,
  // so a general text stands in for it.
  EXPECT_EQ(shown, (std::vector<String>{"Sorry, no FormDesigner available", "bad thing",
                                        "Unknown exception"}));
  shown.clear();
  std::vector<String> events;
  // Once an OnException handler is set, it receives the exception in place of the ShowException
  // hook.
  TApplicationEvents appEvents(nullptr);
  appEvents.SetOnException([&](TObject*, Exception* e) { events.push_back(e->Message()); });
  raise([] { throw EConvertError("'x' is not a valid integer value"); });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(events, (std::vector<String>{"'x' is not a valid integer value"}));
  Application->HandleException(nullptr);  // outside a catch block: nothing
  EXPECT_EQ(events.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Shortcuts reach the active form's menu and action lists.
TEST_F(Exceptions, ShortCutsRunTheFormsCommands) {
  TForm form(nullptr);
  auto* list = new TActionList(&form);
  auto* action = new TAction(&form);
  // Being owned by the form is separate from being in the list; this call puts the action there.
  action->SetActionList(list);
  action->SetShortCut(Menus::TextToShortCut("Ctrl+Alt+N"));
  int ran = 0;
  action->SetOnExecute([&](TObject*) { ++ran; });
  auto* menu = new TMainMenu(&form);
  form.SetMenu(menu);
  auto* item = new TMenuItem(&form);
  item->SetShortCut(Menus::TextToShortCut("F12"));
  // Adds 10 where the action adds 1, so a total of 11 means each command ran exactly once.
  item->SetOnClick([&](TObject*) { ran += 10; });
  menu->GetItems()->Add(item);
  form.Show();
  EXPECT_TRUE(Application->IsShortCut(Menus::TextToShortCut("Ctrl+Alt+N")));
  EXPECT_TRUE(Application->IsShortCut(Menus::TextToShortCut("F12")));
  EXPECT_FALSE(Application->IsShortCut(Menus::TextToShortCut("F11")));
  EXPECT_EQ(ran, 11);
  // Freed ahead of its owner: the form must forget the menu, or it would keep a dangling pointer.
  delete menu;
  EXPECT_EQ(form.GetMenu(), nullptr);
}

}  // namespace
