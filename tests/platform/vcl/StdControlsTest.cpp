/*
 * Checks the standard controls by sending them the messages a user would cause and by calling
 * their setters, then comparing text, state and the events that ran. Tables of cases cover the
 * check box, typing into an edit and the lines of a memo, with a new control for each case. The
 * difference that runs through it is between the program's change and the user's: for some
 * controls both run an event, for others only the user's does. Type and ClickWithMouse send the
 * keyboard and mouse messages that most groups share.
 */
#include "vcl/StdCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Sends one WM_CHAR per byte, so a character of three bytes arrives as three messages. The
// unsigned char matters: with a signed one, a byte such as 0xE4 would reach WParam as a huge
// number instead of 228.
void Type(TWinControl* control, const String& bytes) {
  for (unsigned char c : bytes) control->Perform(WM_CHAR, c);
}

// A click is a press and a release at the same point; a control may ignore a release outside its
// area.
void ClickWithMouse(TControl* control, int x, int y) {
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  control->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

// ---------------------------------------------------------------------------------------------
// Check boxes run OnClick for every change of their state, the program's included, but not
// while clicks are disabled; the user's toggle goes through BM_CLICK or the mouse.
struct CheckBoxCase {
  const char* name;
  // Governs only the user's toggle: the program may set cbGrayed without it.
  bool allowGrayed;
  TCheckBoxState initial;
  std::function<void(TCheckBox&)> act;
  int clicks;
  TCheckBoxState final;
};

TEST(CheckBox, OnClickFollowsEveryStateChange) {
  // With grayed allowed, the user's toggle goes from unchecked to grayed and from grayed to
  // checked. Without it, the toggle goes straight from unchecked to checked. Setting the value a
  // box already has counts as no change and runs nothing.
  const CheckBoxCase cases[] = {
      {"program checks", false, cbUnchecked, [](TCheckBox& c) { c.SetChecked(true); }, 1,
       cbChecked},
      {"program unchecks", false, cbChecked, [](TCheckBox& c) { c.SetChecked(false); }, 1,
       cbUnchecked},
      {"unchanged value", false, cbChecked, [](TCheckBox& c) { c.SetChecked(true); }, 0,
       cbChecked},
      {"state grayed", false, cbUnchecked, [](TCheckBox& c) { c.SetState(cbGrayed); }, 1,
       cbGrayed},
      {"user toggles", false, cbUnchecked, [](TCheckBox& c) { c.Perform(BM_CLICK); }, 1,
       cbChecked},
      {"user toggles to grayed", true, cbUnchecked, [](TCheckBox& c) { c.Perform(BM_CLICK); }, 1,
       cbGrayed},
      {"grayed toggles to checked", true, cbGrayed, [](TCheckBox& c) { c.Perform(BM_CLICK); }, 1,
       cbChecked},
      {"mouse click toggles", false, cbChecked, [](TCheckBox& c) { ClickWithMouse(&c, 3, 3); }, 1,
       cbUnchecked},
      {"mouse released outside", false, cbChecked,
       [](TCheckBox& c) {
         c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
         // The press was on the box, but x = 500 is outside it, so the release does not complete a
         // click.
         c.Perform(WM_LBUTTONUP, 0, MakeLParam(500, 3));
       },
       0, cbChecked},
      {"clicks disabled", false, cbUnchecked,
       [](TCheckBox& c) {
         // Stops the event only: the box is still checked afterwards.
         c.SetClicksDisabled(true);
         c.SetChecked(true);
       },
       0, cbChecked},
      {"disabled control ignores the user", false, cbUnchecked,
       [](TCheckBox& c) {
         c.SetEnabled(false);
         c.Perform(BM_CLICK);
         ClickWithMouse(&c, 3, 3);
       },
       0, cbUnchecked},
  };
  for (const CheckBoxCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TCheckBox box(nullptr);
    box.SetAllowGrayed(tc.allowGrayed);
    // The initial state is put in place with clicks off, so that only what act does can be
    // counted.
    box.SetClicksDisabled(true);
    box.SetState(tc.initial);
    box.SetClicksDisabled(false);
    int clicks = 0;
    box.SetOnClick([&](TObject* sender) {
      EXPECT_EQ(sender, &box);
      ++clicks;
    });
    tc.act(box);
    EXPECT_EQ(clicks, tc.clicks);
    EXPECT_EQ(box.GetState(), tc.final);
  }
}

TEST(CheckBox, ActionCheckedReachesTheBoxWithoutExecutingTheAction) {
  TAction action(nullptr);
  int executed = 0;
  action.SetOnExecute([&](TObject*) { ++executed; });
  TCheckBox box(nullptr);
  box.SetAction(&action);
  // The box follows its action, but the change must not come back as a click, which would execute
  // the action from its own setter.
  action.SetChecked(true);
  EXPECT_TRUE(box.GetChecked());
  action.SetChecked(false);
  EXPECT_FALSE(box.GetChecked());
  EXPECT_EQ(executed, 0);
  box.Perform(BM_CLICK);  // the user's toggle runs the action
  EXPECT_EQ(executed, 1);
}

// ---------------------------------------------------------------------------------------------
TEST(RadioButton, OneCheckedPerParentAndOnClickOnlyWhenChecked) {
  // The parents are declared before the buttons and so destroyed after them. A parent control
  // frees the children it still has, which must not happen to buttons that live on the stack.
  TWinControl group(nullptr), other(nullptr);
  TRadioButton a(nullptr), b(nullptr), c(nullptr), elsewhere(nullptr);
  for (TRadioButton* r : {&a, &b, &c}) r->SetParent(&group);
  elsewhere.SetParent(&other);
  std::vector<String> clicks;
  auto watch = [&](TRadioButton& r, const char* name) {
    // The name is captured by value, because the parameter ends with the call while the handler
    // stays.
    r.SetOnClick([&clicks, name](TObject*) { clicks.push_back(name); });
  };
  watch(a, "a");
  watch(b, "b");
  watch(c, "c");
  watch(elsewhere, "x");

  elsewhere.SetChecked(true);
  a.SetChecked(true);
  // Checking b unchecks a, which shares its parent, and this runs no OnClick for a. The button
  // under the other parent keeps its check.
  b.Perform(BM_CLICK);
  EXPECT_FALSE(a.GetChecked());
  EXPECT_TRUE(b.GetChecked());
  EXPECT_FALSE(c.GetChecked());
  EXPECT_TRUE(elsewhere.GetChecked());

  b.Perform(BM_CLICK);   // already checked: nothing
  b.SetChecked(false);   // unchecking runs nothing
  EXPECT_FALSE(b.GetChecked());
  EXPECT_EQ(clicks, (std::vector<String>{"x", "a", "b"}));
}

// ---------------------------------------------------------------------------------------------
// Typing into an edit: what the window does with each character.
struct TypingCase {
  const char* name;
  String text;
  // Positions are counted in bytes, as the two-byte character after "a" shows: its end is at 3,
  // not 2.
  int selStart;
  int selLength;
  // 0 means no limit.
  int maxLength;
  bool readOnly;
  String typed;
  String expected;
  int caret;
};

TEST(Edit, TypedCharactersEditTheTextAtTheSelection) {
  // The limit applies to the length after the edit: at 3 of 3 characters "d" is refused, but "X"
  // in place of a selected "b" fits. A backspace after "a" and a two-byte character removes both
  // bytes and leaves the caret at 1.
  const TypingCase cases[] = {
      {"types at the caret", "ab", 1, 0, 0, false, "X", "aXb", 2},
      {"replaces the selection", "hello", 1, 3, 0, false, "X", "hXo", 2},
      {"backspace removes the character before the caret", "abc", 2, 0, 0, false, "\b", "ac", 1},
      {"backspace removes the selection", "abcd", 1, 2, 0, false, "\b", "ad", 1},
      {"backspace at the start", "ab", 0, 0, 0, false, "\b", "ab", 0},
      {"backspace removes every byte of a character", "a\xC3\xA9", 3, 0, 0, false, "\b", "a", 1},
      {"bytes of a character arrive one by one", "", 0, 0, 0, false, "\xE4\xB8\xAD", "\xE4\xB8\xAD",
       3},
      {"max length refuses", "abc", 3, 0, 3, false, "d", "abc", 3},
      {"max length counts the replaced selection", "abc", 1, 1, 3, false, "X", "aXc", 2},
      {"read only types nothing", "abc", 1, 0, 0, true, "X\b", "abc", 1},
      {"enter and control characters do nothing", "a", 1, 0, 0, false, "\r\t\x01", "a", 1},
  };
  for (const TypingCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TEdit edit(nullptr);
    // The text goes in first, since setting it puts the caret back to 0 and would undo the
    // selection.
    edit.SetText(tc.text);
    edit.SetMaxLength(tc.maxLength);
    edit.SetReadOnly(tc.readOnly);
    edit.SetSelStart(tc.selStart);
    edit.SetSelLength(tc.selLength);
    int changes = 0;
    edit.SetOnChange([&](TObject*) { ++changes; });
    Type(&edit, tc.typed);
    EXPECT_EQ(edit.GetText(), tc.expected);
    EXPECT_EQ(edit.GetSelStart(), tc.caret);
    EXPECT_EQ(edit.GetSelLength(), 0);
    const bool changed = tc.expected != tc.text;
    EXPECT_EQ(edit.GetModified(), changed);
    // Only whether OnChange ran is checked, not how often, since one case types three bytes for
    // one character.
    EXPECT_EQ(changes > 0, changed);
  }
}

// A subclass that checks every character itself, as a validating edit does.
class TDigitsEdit : public TEdit {
 public:
  using TEdit::TEdit;
  // Swallows a character by returning without calling the base class. Digits and the backspace (8)
  // go through, as does every message other than WM_CHAR.
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_CHAR && message.WParam != 8 &&
        (message.WParam < '0' || message.WParam > '9')) {
      message.Result = 0;  // swallowed
      return;
    }
    TEdit::WndProc(message);
  }
};

TEST(Edit, CharactersCanBeSwallowedOrChangedBeforeTheyAreTyped) {
  {
    SCOPED_TRACE("key press sets the char to 0");
    TEdit edit(nullptr);
    edit.SetOnKeyPress([](TObject*, char& key) {
      // The handler gets the character by reference; setting it to 0 means that nothing is typed.
      if (key >= '0' && key <= '9') key = 0;
    });
    Type(&edit, "a1b2");
    EXPECT_EQ(edit.GetText(), "ab");
  }
  {
    SCOPED_TRACE("key press changes the char");
    TEdit edit(nullptr);
    edit.SetOnKeyPress([](TObject*, char& key) {
      if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    });
    Type(&edit, "ab");
    EXPECT_EQ(edit.GetText(), "AB");
  }
  {
    SCOPED_TRACE("a subclass's window procedure");
    TDigitsEdit edit(nullptr);
    Type(&edit, "1a2");
    // The text is "12" here, as "a" was swallowed, so the backspace leaves "1".
    edit.Perform(WM_CHAR, 8);
    EXPECT_EQ(edit.GetText(), "1");
  }
  {
    SCOPED_TRACE("a hook on the window procedure, through the window");
    TEdit edit(nullptr);
    TWndMethod saved = edit.GetWindowProc();
    edit.SetWindowProc([&](TMessage& m) {
      // Returning without calling saved stops the message here; the others are passed on to the
      // replaced procedure.
      if (m.Msg == WM_CHAR && m.WParam == 'x') return;
      saved(m);
    });
    // Sent to the window's handle instead of through Perform, to show that this way also leads to
    // the replaced procedure.
    for (char c : String("axb")) Windows::SendMessage(edit.GetHandle(), WM_CHAR, static_cast<unsigned char>(c));
    EXPECT_EQ(edit.GetText(), "ab");
    // The hook refers to saved, which is declared after edit and so destroyed before it. Putting
    // the procedure back keeps the edit from calling through it while it is being destroyed.
    edit.SetWindowProc(saved);
  }
}

TEST(Edit, ProgramEditsOfTextAndSelection) {
  TEdit edit(nullptr);
  edit.SetText("hello world");
  edit.SetSelStart(6);
  // From position 6 only 5 of the 11 characters are left, so the selection is "world".
  edit.SetSelLength(99);  // clamped to the text
  EXPECT_EQ(edit.GetSelText(), "world");
  edit.SetSelText("there");
  EXPECT_EQ(edit.GetText(), "hello there");
  // The caret ends behind the inserted text: 6 + 5 = 11.
  EXPECT_EQ(edit.GetSelStart(), 11);
  EXPECT_TRUE(edit.GetModified());

  edit.SetText("new");  // setting the text: caret at 0, not modified
  EXPECT_EQ(edit.GetSelStart(), 0);
  EXPECT_EQ(edit.GetSelLength(), 0);
  EXPECT_FALSE(edit.GetModified());

  edit.SetSelStart(-4);
  EXPECT_EQ(edit.GetSelStart(), 0);
  edit.SelectAll();
  edit.CutToClipboard();
  EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), "new");
  EXPECT_EQ(edit.GetText(), "");
  Clipbrd::Clipboard()->SetAsText("first\r\nsecond");
  edit.Perform(WM_CHAR, 22);  // Ctrl+V: a single-line edit takes the first line
  EXPECT_EQ(edit.GetText(), "first");

  // The window's text messages never write beyond the buffer they are given.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // The size of 4 includes the closing zero, so three characters are copied and 3 is returned,
  // although the text has 5.
  EXPECT_EQ(edit.Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "fir");
  EXPECT_EQ(edit.Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(edit.Perform(WM_GETTEXTLENGTH), 5);
}

// ---------------------------------------------------------------------------------------------
// A memo's Lines read and change its text in place, as the class library's memo lines do.
struct MemoLinesCase {
  const char* name;
  String text;
  std::function<void(TStrings*)> act;
  String expected;
  // The number of lines after act; a break at the end of the text does not begin another line.
  int count;
};

TEST(Memo, LinesWorkOnTheText) {
  // A line added to an empty memo gets a break after it, but one added after "a" without a break
  // becomes the new last line, also without one. Deleting the last of two lines leaves the break
  // of the line before. SetText turns single line feeds and carriage returns into the two-byte
  // break.
  const MemoLinesCase cases[] = {
      {"add to an empty memo", "", [](TStrings* l) { l->Add("x"); }, "x\r\n", 1},
      {"add twice", "", [](TStrings* l) { l->Add("x"); l->Add("y"); }, "x\r\ny\r\n", 2},
      {"add after a last line without break", "a", [](TStrings* l) { l->Add("b"); }, "a\r\nb", 2},
      {"insert first", "a\r\nb", [](TStrings* l) { l->Insert(0, "z"); }, "z\r\na\r\nb", 3},
      {"delete a middle line", "a\r\nb\r\nc", [](TStrings* l) { l->Delete(1); }, "a\r\nc", 2},
      {"delete the last line", "a\r\nb", [](TStrings* l) { l->Delete(1); }, "a\r\n", 1},
      {"replace a line", "a\r\nb\r\n", [](TStrings* l) { l->Strings(0); l->Put(1, "X"); },
       "a\r\nX\r\n", 2},
      {"text with other breaks", "", [](TStrings* l) { l->SetText("p\nq\rr"); }, "p\r\nq\r\nr", 3},
      {"out of range does nothing", "a", [](TStrings* l) {
         l->Delete(5);
         l->Put(5, "z");
         EXPECT_EQ(l->Get(5), "");
       },
       "a", 1},
      {"a break alone is one empty line", "\r\n", [](TStrings*) {}, "\r\n", 1},
      {"clear", "a\r\nb", [](TStrings* l) { l->Clear(); }, "", 0},
  };
  for (const MemoLinesCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TMemo memo(nullptr);
    memo.SetText(tc.text);
    tc.act(memo.GetLines());
    EXPECT_EQ(memo.GetText(), tc.expected);
    EXPECT_EQ(memo.GetLines()->GetCount(), tc.count);
    // Read through Lines, the text must be the memo's own, with no break added at the end.
    EXPECT_EQ(memo.GetLines()->GetText(), tc.expected);
  }
}

TEST(Memo, CaretTypingAndInsertionAtTheCaret) {
  TMemo memo(nullptr);
  memo.SetText("ab\r\ncd");
  memo.SetCaretPos({1, 1});
  EXPECT_EQ(memo.GetSelStart(), 5);
  EXPECT_EQ(memo.GetCaretPos(), (TPoint{1, 1}));
  memo.Perform(WM_CHAR, 13);  // Enter types a line break
  EXPECT_EQ(memo.GetText(), "ab\r\nc\r\nd");
  // The point is column first, then line: the caret stands at the start of the new third line.
  EXPECT_EQ(memo.GetCaretPos(), (TPoint{0, 2}));
  memo.Perform(WM_CHAR, 8);  // backspace takes both bytes of the break
  EXPECT_EQ(memo.GetText(), "ab\r\ncd");
  EXPECT_EQ(memo.GetLines()->Get(1), "cd");

  // Inserting at a caret standing at the end appends and leaves the caret at the new end.
  memo.SetSelStart(static_cast<int>(memo.GetText().size()));
  memo.SetSelText("%Cursor%");
  EXPECT_EQ(memo.GetText(), "ab\r\ncd%Cursor%");
  EXPECT_EQ(memo.GetSelStart(), static_cast<int>(memo.GetText().size()));
}

// ---------------------------------------------------------------------------------------------
class ButtonsOnAForm : public ::testing::Test {
 protected:
  // The tests start from hooks with default values, whatever was set before.
  void SetUp() override { QMHostHooks::Hooks() = QMHostHooks::THooks(); }
  QMHostHooks::TScope scope;
  // Must stay above the buttons: members are initialized in the order they are declared, and
  // MakeButton uses the form. The form owns the buttons, so the plain pointers are valid as long
  // as it is.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TButton* ok = MakeButton("btnOK", mrOk);
  TButton* cancel = MakeButton("btnCancel", mrCancel);

  TButton* MakeButton(const char* name, int result) {
    auto* b = new TButton(form.get());
    b->SetName(name);
    b->SetParent(form.get());
    b->SetModalResult(result);
    return b;
  }
};

TEST_F(ButtonsOnAForm, ClickSetsTheModalResultUnlessAHandlerChangesIt) {
  int step = 0;
  // Takes the user's place while ShowModal runs. The first step clicks OK with a handler that sets
  // the result back to mrNone, so the dialog stays open. The second removes the handler, and the
  // click ends the dialog with mrOk. This works only if the button sets its result before its
  // handler runs.
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm*) {
    if (step++ == 0) {
      ok->SetOnClick([&](TObject*) { form->SetModalResult(mrNone); });  // refuses once
      ok->Perform(BM_CLICK);
    } else {
      ok->SetOnClick(nullptr);
      ok->Perform(BM_CLICK);
    }
    return true;
  };
  EXPECT_EQ(form->ShowModal(), mrOk);
  // Two steps show that the refused click did not close the form.
  EXPECT_EQ(step, 2);
}

TEST_F(ButtonsOnAForm, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  ok->SetDefault(true);
  cancel->SetCancel(true);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  std::vector<String> clicked;
  ok->SetOnClick([&](TObject*) { clicked.push_back("ok"); });
  cancel->SetOnClick([&](TObject*) { clicked.push_back("cancel"); });
  // The key goes to the edit, which has the focus's part here, and must find its way to the form's
  // default button.
  edit->Perform(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(form->GetModalResult(), mrOk);
  edit->Perform(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(form->GetModalResult(), mrCancel);
  EXPECT_EQ(clicked, (std::vector<String>{"ok", "cancel"}));
}

// A button bound to an action shows the action's state, follows its changes and runs it.
TEST(Button, FollowsItsActionAndRunsIt) {
  TAction action(nullptr);
  action.SetCaption("Config");
  action.SetHint("Configure the expert");
  int executed = 0;
  action.SetOnExecute([&](TObject*) { ++executed; });
  TButton button(nullptr);
  button.SetAction(&action);
  EXPECT_EQ(button.GetCaption(), "Config");
  EXPECT_EQ(button.GetHint(), "Configure the expert");

  // Changed after the button was bound, so these reach it through the link and not through
  // SetAction.
  action.SetCaption("Configure...");
  action.SetEnabled(false);
  action.SetVisible(false);
  EXPECT_EQ(button.GetCaption(), "Configure...");
  EXPECT_FALSE(button.GetEnabled());
  EXPECT_FALSE(button.GetVisible());
  button.Perform(BM_CLICK);  // disabled: nothing
  EXPECT_EQ(executed, 0);

  // Visible is still false: being enabled is what decides whether the click message runs the
  // action.
  action.SetEnabled(true);
  button.Perform(BM_CLICK);
  EXPECT_EQ(executed, 1);
}

// ---------------------------------------------------------------------------------------------
TEST(ComboBox, ItemIndexAndTextInEachStyle) {
  TComboBox combo(nullptr);
  combo.GetItems()->SetText("alpha\r\nBeta\r\ngamma");
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.GetText(), "Beta");
  combo.SetItemIndex(7);  // out of range: none
  EXPECT_EQ(combo.GetItemIndex(), -1);
  EXPECT_EQ(combo.GetText(), "");

  combo.SetText("gamma");  // a drop-down combo's text selects the item of exactly that text
  EXPECT_EQ(combo.GetItemIndex(), 2);
  // No item has this text. A drop-down combo keeps it all the same, with no item selected.
  combo.SetText("free text");
  EXPECT_EQ(combo.GetItemIndex(), -1);
  EXPECT_EQ(combo.GetText(), "free text");

  combo.SetStyle(csDropDownList);
  combo.SetText("be");  // a drop-down list's text selects the first item beginning with it
  EXPECT_EQ(combo.GetItemIndex(), 1);
  EXPECT_EQ(combo.GetText(), "Beta");
  combo.SetText("zzz");  // no item: the selection stays
  EXPECT_EQ(combo.GetItemIndex(), 1);
  // "Beta" moves from 1 to 0 and the index goes with it; the next deletion takes the selected item
  // itself, which leaves none.
  combo.GetItems()->Delete(0);  // the selection follows its item
  EXPECT_EQ(combo.GetItemIndex(), 0);
  combo.GetItems()->Delete(0);
  EXPECT_EQ(combo.GetItemIndex(), -1);
}

TEST(ComboBox, OnlyTheUsersChoiceRunsEvents) {
  TComboBox combo(nullptr);
  combo.GetItems()->SetText("a\r\nb");
  std::vector<String> events;
  combo.SetOnChange([&](TObject*) { events.push_back("change:" + combo.GetText()); });
  combo.SetOnClick([&](TObject*) { events.push_back("click"); });
  combo.SetItemIndex(0);
  combo.SetText("b");
  EXPECT_TRUE(events.empty());
  combo.SetItemIndex(0);
  // The notification code goes in the high word of WParam, hence the shift by 16. This is the
  // message a user's choice causes, and it runs OnClick first and then OnChange.
  combo.Perform(CN_COMMAND, static_cast<WPARAM>(CBN_SELCHANGE) << 16);
  // Had the typed character been added instead, the text would have been "ax" or "xa" and not "x".
  Type(&combo, "x");  // the chosen item's text is selected: typing replaces it
  EXPECT_EQ(events, (std::vector<String>{"click", "change:a", "change:x"}));
}

// ---------------------------------------------------------------------------------------------
TEST(ListBox, SelectionFollowsItemsAndClicks) {
  TListBox list(nullptr);
  list.SetBounds(0, 0, 100, 100);
  TObject tag;
  list.GetItems()->AddObject("one", &tag);
  list.GetItems()->Add("two");
  list.GetItems()->Add("three");
  EXPECT_EQ(list.GetItems()->GetObject(0), &tag);
  list.SetItemIndex(1);
  // Inserted above the selection, so the index moves from 1 to 2 and still means "two".
  list.GetItems()->Insert(0, "zero");
  EXPECT_EQ(list.GetItemIndex(), 2);
  EXPECT_TRUE(list.GetSelected(2));
  list.GetItems()->Delete(2);
  EXPECT_EQ(list.GetItemIndex(), -1);

  int clicks = 0;
  list.SetOnClick([&](TObject*) { ++clicks; });
  // Items are 16 pixels high, so y = 35 lies in item 2. Three items end at 48, and y = 112 is past
  // them: the flag true gives -1 there, and false gives the count, 3.
  EXPECT_EQ(list.ItemAtPos({5, 16 * 2 + 3}, true), 2);
  EXPECT_EQ(list.ItemAtPos({5, 16 * 7}, true), -1);
  EXPECT_EQ(list.ItemAtPos({5, 16 * 7}, false), 3);
  int dblClicks = 0;
  list.SetOnDblClick([&](TObject*) { ++dblClicks; });
  ClickWithMouse(&list, 5, 16 * 2 + 3);
  // Item 2 is already chosen by the click before, so the double click adds nothing to clicks.
  list.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 16 * 2 + 3));
  EXPECT_EQ(list.GetItemIndex(), 2);
  EXPECT_EQ(clicks, 1);  // once, from the choice of the item
  EXPECT_EQ(dblClicks, 1);

  list.SetMultiSelect(true);
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  EXPECT_EQ(list.GetSelCount(), 2);
  EXPECT_THROW(list.GetSelected(9), EListError);
}

TEST(ListBox, OwnerDrawnItemsAreDrawnByTheHandler) {
  TListBox list(nullptr);
  list.SetBounds(0, 0, 100, 40);
  list.SetStyle(lbOwnerDrawFixed);
  // At 15 pixels an item, 40 pixels show items 0 and 1 and part of item 2; item 3 would begin at
  // 45. The handler gets the full rectangle of item 2, down to 45, not the part that shows.
  list.SetItemHeight(15);
  list.GetItems()->SetText("a\r\nb\r\nc\r\nd");
  list.SetItemIndex(1);
  struct Drawn {
    int index;
    TRect rect;
    bool selected;
    // Lets the vectors below be compared as a whole.
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> drawn;
  list.SetOnDrawItem([&](TWinControl* c, int index, TRect rect, TOwnerDrawState state) {
    EXPECT_EQ(c, &list);
    drawn.push_back({index, rect, state.Contains(odSelected)});
  });
  list.Perform(WM_PAINT);
  // Only the items that show in the 40 pixels.
  EXPECT_EQ(drawn, (std::vector<Drawn>{{0, {0, 0, 100, 15}, false},
                                       {1, {0, 15, 100, 30}, true},
                                       {2, {0, 30, 100, 45}, false}}));
}

// ---------------------------------------------------------------------------------------------
TEST(Label, AutoSizeFollowsTheCaptionInTheTextMetric) {
  TLabel label(nullptr);
  // The accelerator mark is not drawn as a character and takes no width.
  label.SetCaption("&Name:");
  // "Name:" in the default font: 5 characters of 6 pixels; one line of 13.
  EXPECT_EQ(label.GetWidth(), 30);
  EXPECT_EQ(label.GetHeight(), 13);
  label.SetCaption("a\r\nlonger");
  // The longest line decides the width, "longer" with 6 times 6 pixels; two lines of 13 give the
  // height.
  EXPECT_EQ(label.GetWidth(), 36);
  EXPECT_EQ(label.GetHeight(), 26);
  label.SetAutoSize(false);
  label.SetCaption("x");
  // With AutoSize off, the width of the caption before is kept.
  EXPECT_EQ(label.GetWidth(), 36);
}

}  // namespace
