/*
 * Implements the standard controls of the class library model: labels, buttons, check boxes, radio
 * buttons, edits, memos, combo boxes, list boxes and group boxes. Messages enter through the
 * WndProc methods, which turn them into calls such as UserClick, TypeChar or UserSelect; those
 * change the control's fields and run the program's events. Memo lines are no separate store but a
 * view computed from the edit's FText, whereas combo and list boxes own a TListControlItems and
 * follow it through OnItemChange. While a layout is loading, label sizing and item indexes are
 * held back until Loaded.
 */
#include "vcl/StdCtrls.h"

#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/QMControlUtils.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using QMControlUtils::IsDestroying;
using QMControlUtils::IsLoading;

// The memo's line arithmetic searches for this pair and steps over its two bytes. A lone CR or LF
// does not end a line there, which is why pasted text and TMemoStrings::SetText go through
// AdjustLineBreaks first.
constexpr const char* CRLF = "\r\n";

// The bytes of a UTF-8 character after its first have the form 10xxxxxx, so the top two bits tell
// them from lead bytes and ASCII.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character before `pos` (CR LF counts as one).
int PrevCharStart(const String& text, int pos) {
  // pos must not exceed the text's size. With the bytes 61 C3 A9 and pos 3, the walk starts at 2,
  // finds the continuation byte A9 and stops at 1, so a Backspace there removes both bytes.
  if (pos <= 0) return 0;
  if (pos >= 2 && text[pos - 2] == '\r' && text[pos - 1] == '\n') return pos - 2;
  int p = pos - 1;
  while (p > 0 && IsContinuationByte(text[p])) --p;
  return p;
}

// The end of the character that starts at `pos` (CR LF counts as one).
int NextCharEnd(const String& text, int pos) {
  const int n = static_cast<int>(text.size());
  if (pos >= n) return n;
  // Taking both bytes keeps Right and Delete from splitting a line break.
  if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') return pos + 2;
  int p = pos + 1;
  while (p < n && IsContinuationByte(text[p])) ++p;
  return p;
}

// Changes ASCII letters only, byte for byte. The length stays the same, so selection offsets still
// fit after a conversion, and the bytes of multi-byte UTF-8 characters pass through untouched.
char ApplyCase(char c, TEditCharCase charCase) {
  if (charCase == ecUpperCase && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (charCase == ecLowerCase && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

String ApplyCase(String s, TEditCharCase charCase) {
  if (charCase != ecNormal)
    for (char& c : s) c = ApplyCase(c, charCase);
  return s;
}

// The text one WM_CHAR types: one byte, or the UTF-8 bytes of a code point above 255.
String CharText(unsigned code) {
  // 0xE9 stays the single byte E9, while 0x20AC becomes the three bytes E2 82 AC; callers
  // therefore hold the size of the result, not 1, against their length limit.
  if (code < 0x100) return String(1, static_cast<char>(code));
  return QMControlUtils::Utf8(code);
}

// CR LF for every line break (CR LF, CR or LF), as the class library's AdjustLineBreaks.
String AdjustLineBreaks(const String& text) {
  String r;
  r.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      r += CRLF;
      // Skipping the LF that belongs to this CR keeps the pair one break, so text already adjusted
      // comes back unchanged.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      r += CRLF;
    } else {
      r += c;
    }
  }
  return r;
}

}  // namespace

// =============================================================================================
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(GetControlStyle() + TControlStyle{csOpaque, csReplicatable});
  SetBounds(GetLeft(), GetTop(), 65, 17);
}

void TCustomLabel::SetAutoSize(bool v) {
  if (FAutoSize == v) return;
  FAutoSize = v;
  // When AutoSize was just switched off this returns at once, and the label keeps its last size.
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (FWordWrap == v) return;
  FWordWrap = v;
  AdjustBounds();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (FShowAccelChar == v) return;
  FShowAccelChar = v;
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  if (FFocusControl == control) return;
  FFocusControl = control;
  // Asks the control to tell this label when it is freed; Notification then clears the pointer,
  // which would otherwise dangle.
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

// Gives the caption as it is shown: a single & marks the accelerator and is dropped, a doubled one
// stands for a real &. "Save && &Exit" becomes "Save & Exit", and a & at the very end disappears.
String TCustomLabel::GetLabelText() const {
  String text = GetCaption();
  if (!FShowAccelChar) return text;
  String r;
  r.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += text[i];
  }
  return r;
}

void TCustomLabel::Loaded() {
  inherited::Loaded();
  // AdjustBounds did nothing while the layout was being read, so the size for the final caption,
  // font and options is worked out here.
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  inherited::TextChanged();
  AdjustBounds();
}

void TCustomLabel::FontChanged() {
  inherited::FontChanged();
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  // While loading, the caption or font may not have been read yet, and Loaded calls again.
  if (!FAutoSize || IsLoading(this) || IsDestroying(this)) return;
  const TFont* font = GetFont();
  const int lineHeight = TCanvas::TextHeightOf(font);
  std::vector<String> lines = QMControlUtils::SplitLines(GetLabelText());
  // An empty caption measures as one blank, as the class library's label does.
  if (lines.empty()) lines.push_back(" ");
  int width = 0;
  int count = 0;
  if (FWordWrap) {
    // Greedy word wrap within the present width: each line takes words while they fit.
    const int limit = GetWidth();
    for (const String& line : lines) {
      String current;
      int lineCount = 0;
      std::size_t i = 0;
      // The <= lets an empty line make one pass with an empty word; i then becomes size + 1 and
      // ends the loop.
      while (i <= line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == String::npos) j = line.size();
        String word = line.substr(i, j - i);
        String candidate = current.empty() ? word : current + " " + word;
        // A word wider than the limit stays alone on its line, since current must hold something
        // before a break is made. If the limit fits seven characters of a fixed-width font, "aaa
        // bbb ccc" breaks before ccc and counts two lines.
        if (!current.empty() && TCanvas::TextWidthOf(font, candidate) > limit) {
          ++lineCount;
          current = word;
        } else {
          current = candidate;
        }
        i = j + 1;
      }
      // The line still being filled when the words run out is not yet in lineCount.
      count += lineCount + 1;
    }
    // Wrapping changes the height and leaves the width, which is the limit it wrapped to.
    width = GetWidth();
  } else {
    for (const String& line : lines) width = std::max(width, TCanvas::TextWidthOf(font, line));
    count = static_cast<int>(lines.size());
  }
  if (count == 0) count = 1;
  int left = GetLeft();
  // Keeps the right edge in place: a label at 100 with width 65 that shrinks to 40 moves to 125.
  if (!FWordWrap && FAlignment == taRightJustify) left = GetLeft() + GetWidth() - width;
  SetBounds(left, GetTop(), width, count * lineHeight);
}

// =============================================================================================
// TButtonControl and its action link

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // Clicks come from the window (BM_CLICK), not from the mouse messages of TControl.
  SetControlStyle(GetControlStyle() - TControlStyle{csClickEvents});
  SetTabStop(true);
}

// Tells whether a change of state made by code passes without a Click: while an action sets it,
// while the layout is read, or while the control is destroyed. TCustomCheckBox::SetState and
// TRadioButton::SetChecked ask it.
bool TButtonControl::ClicksSuppressed() const {
  return FClicksDisabled || IsLoading(this) || IsDestroying(this);
}

// Turns mouse, key and BM_ messages into UserClick or SetChecked. FPressed ties a release to a
// press that began on this control while it was enabled; a release without such a press goes on as
// an ordinary message.
void TButtonControl::WndProc(TMessage& message) {
  if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
    FPressed = GetEnabled();
  } else if (message.Msg == WM_LBUTTONUP && FPressed) {
    // The button's window turns a press released over it into a click (BN_CLICKED), after
    // the mouse-up handling here: the click may free the control.
    FPressed = false;
    const TPoint p{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
    inherited::WndProc(message);
    // The enabled state is asked again because the mouse-up handling just run may have changed it.
    // A release outside the client rectangle gives no click.
    if (GetClientRect().Contains(p) && GetEnabled()) UserClick();
    return;
  }
  if (message.Msg == BM_CLICK) {
    if (GetEnabled()) UserClick();
    message.Result = 0;
    return;
  }
  if (message.Msg == BM_GETCHECK) {
    // Knows two states; TCustomCheckBox answers this message itself to report the grayed one.
    message.Result = GetChecked() ? BST_CHECKED : BST_UNCHECKED;
    return;
  }
  if (message.Msg == WM_KEYDOWN) {
    // A true answer ends the handling, so neither a click nor a dialog key follows.
    if (DoKeyDown(message)) return;
    const Word key = static_cast<Word>(message.WParam);
    // Space clicks a focused button control; Enter and Escape go to the form's buttons.
    if (key == VK_SPACE && GetEnabled())
      UserClick();
    else if (key == VK_RETURN || key == VK_ESCAPE)
      QMControlUtils::SendDialogKey(this, key, message.LParam);
    // After the click, which may have freed the control, nothing but the caller's message is
    // touched.
    message.Result = 0;
    return;
  }
  if (message.Msg == BM_SETCHECK) {
    SetChecked(message.WParam == BST_CHECKED);
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}

TControlActionLink* TButtonControl::CreateActionLink() { return new TButtonActionLink(this); }

// Copies the action's checked state to the control without a click. With checkDefaults set, a
// control that is already checked keeps its state, so a setting of its own is not overwritten.
void TButtonControl::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || !GetChecked()) {
    bool saved = FClicksDisabled;
    FClicksDisabled = true;
    // The old flag is put back on both paths. Otherwise an exception from SetChecked would leave
    // clicks off for good, and writing false instead of the saved value would turn them on too
    // early for a caller that had already disabled them.
    try {
      SetChecked(action->GetChecked());
    } catch (...) {
      FClicksDisabled = saved;
      throw;
    }
    FClicksDisabled = saved;
  }
}

// Null when the link's client is not a button control; the callers below test for it.
TButtonControl* TButtonActionLink::Button() const { return dynamic_cast<TButtonControl*>(FClient); }

// The link holds while button and action agree. Once the program gives the button a different
// state, changes of the action pass it by.
bool TButtonActionLink::IsCheckedLinked() {
  TCustomAction* action = CustomAction();
  TButtonControl* button = Button();
  return inherited::IsCheckedLinked() && action && button &&
         button->GetChecked() == action->GetChecked();
}

void TButtonActionLink::SetChecked(bool value) {
  TButtonControl* button = Button();
  // Has to be asked before the change, because IsCheckedLinked compares the button's present state
  // with the action's.
  if (!button || !IsCheckedLinked()) return;
  bool saved = button->GetClicksDisabled();
  button->SetClicksDisabled(true);
  try {
    button->SetChecked(value);
  } catch (...) {
    button->SetClicksDisabled(saved);
    throw;
  }
  button->SetClicksDisabled(saved);
}

// =============================================================================================
// TButton

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(GetLeft(), GetTop(), 75, 25);
}

void TButton::Click() {
  // The result is stored before the inherited Click, so an OnClick handler can still replace it.
  // It is written at each click, also when FModalResult is 0.
  if (TCustomForm* form = Forms::GetParentForm(this)) form->SetModalResult(FModalResult);
  inherited::Click();
}

// Answers the keys that SendDialogKey offers around the form: Enter for a Default button, Escape
// for a Cancel button. The non-zero Result ends that search.
void TButton::WndProc(TMessage& message) {
  if (message.Msg == CM_DIALOGKEY) {
    const Word key = static_cast<Word>(message.WParam);
    bool mine = false;
    if (key == VK_RETURN && FDefault) {
      // A focused button takes Enter itself.
      TCustomForm* form = Forms::GetParentForm(this);
      TWinControl* active = form ? form->GetActiveControl() : nullptr;
      // With an edit active, Enter clicks this default button; with a different TButton active it
      // does not.
      mine = !active || active == this || !dynamic_cast<TButton*>(active);
    } else if (key == VK_ESCAPE && FCancel) {
      mine = true;
    }
    // A button that cannot take the focus lets the key pass, so a later control of the form may
    // answer it.
    if (mine && CanFocus()) {
      Click();
      message.Result = 1;
      return;
    }
  }
  inherited::WndProc(message);
}

void TButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "BUTTON";
  // FDefault only picks the window style here; the Enter key is handled in WndProc.
  params.Style |= WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

// =============================================================================================
// TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(GetLeft(), GetTop(), 97, 17);
}

// A real change of state clicks, also one made by code, unless ClicksSuppressed says otherwise;
// setting the present state again does nothing. The new state is stored first so that an OnClick
// handler reads it.
void TCustomCheckBox::SetState(TCheckBoxState state) {
  if (FState == state) return;
  FState = state;
  if (!ClicksSuppressed()) Click();
}

// With FAllowGrayed the box goes from unchecked to grayed to checked and back to unchecked.
// Without it grayed is left out, but a box grayed by code still moves on to checked.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(FAllowGrayed ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TCustomCheckBox::WndProc(TMessage& message) {
  if (message.Msg == BM_GETCHECK) {
    message.Result = FState == cbChecked   ? BST_CHECKED
                     : FState == cbGrayed ? BST_INDETERMINATE
                                          : BST_UNCHECKED;
    return;
  }
  if (message.Msg == BM_SETCHECK) {
    // A value other than the two named ones unchecks the box.
    SetState(message.WParam == BST_CHECKED         ? cbChecked
             : message.WParam == BST_INDETERMINATE ? cbGrayed
                                                   : cbUnchecked);
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "BUTTON";
  params.Style |= WS_TABSTOP | BS_3STATE;
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

// =============================================================================================
// TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(GetLeft(), GetTop(), 113, 17);
}

// Checking this button unchecks the other radio buttons of its parent. Unchecking ends after the
// tab stop, so the calls TurnSiblingsOff makes on the siblings neither click nor come back here.
void TRadioButton::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  // The tab stop follows the check, so Tab enters a group at its checked button.
  SetTabStop(value);
  if (value) {
    // The siblings go off before the click, so a handler that looks at the group finds just this
    // button checked.
    TurnSiblingsOff();
    if (!ClicksSuppressed()) Click();
  }
}

void TRadioButton::TurnSiblingsOff() {
  TWinControl* parent = GetParent();
  if (!parent) return;
  // Collected first: a sibling's change must not disturb the walk.
  std::vector<TRadioButton*> siblings;
  for (int i = 0; i < parent->GetControlCount(); ++i)
    if (auto* rb = dynamic_cast<TRadioButton*>(parent->GetControl(i)); rb && rb != this)
      siblings.push_back(rb);
  for (TRadioButton* rb : siblings) rb->SetChecked(false);
}

void TRadioButton::WndProc(TMessage& message) {
  if (message.Msg == BM_SETCHECK) {
    SetChecked(message.WParam == BST_CHECKED);
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}

void TRadioButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "BUTTON";
  params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

// =============================================================================================
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(GetLeft(), GetTop(), 121, 21);
  SetTabStop(true);
}

// The case conversion comes before the comparison, so with ecUpperCase setting "abc" over "ABC" is
// no change: OnChange does not run, and the selection and FModified stay.
void TCustomEdit::SetText(const String& text) {
  String t = ApplyCase(text, FCharCase);
  if (t == FText) return;
  inherited::SetText(t);
}

// Handles text replaced as a whole: the caret goes back to the start, FModified goes off, then
// OnChange runs. Edits inside the text go through ReplaceText instead, which writes FText directly
// and turns FModified on.
void TCustomEdit::TextChanged() {
  FSelStart = FSelLength = FSelAnchor = 0;
  FModified = false;
  inherited::TextChanged();
  Change();
}

void TCustomEdit::Change() {
  // The object that handles OnChange, often the form, may be partly gone by then.
  if (IsDestroying(this)) return;
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::DoEnter() {
  // Selecting before the inherited call lets whatever runs there, such as an OnEnter handler,
  // still change the selection. A multi-line edit keeps its caret.
  if (FAutoSelect && !IsMultiLine()) SelectAll();
  inherited::DoEnter();
}

void TCustomEdit::ClampSelection() {
  const int n = static_cast<int>(FText.size());
  FSelStart = std::clamp(FSelStart, 0, n);
  FSelLength = std::clamp(FSelLength, 0, n - FSelStart);
}

// Selects between two offsets given in either order, both cut to the text. start becomes the
// anchor, the end that stays put when Shift extends the selection: 7 and 3 give anchor 7,
// FSelStart 3 and FSelLength 4.
void TCustomEdit::SetSelection(int start, int end) {
  const int n = static_cast<int>(FText.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  FSelAnchor = start;
  FSelStart = std::min(start, end);
  FSelLength = std::max(start, end) - FSelStart;
}

void TCustomEdit::SetSelStart(int start) { SetSelection(start, start); }

// A negative length selects backwards: from start 5, a length of -2 gives start 3 and length 2.
void TCustomEdit::SetSelLength(int length) { SetSelection(FSelStart, FSelStart + length); }

String TCustomEdit::GetSelText() const {
  return FText.substr(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength));
}

// Tests neither FReadOnly nor FMaxLength; those limits are applied where the user types, deletes
// or pastes.
void TCustomEdit::SetSelText(const String& text) { ReplaceText(FSelStart, FSelLength, text); }

void TCustomEdit::SelectAll() { SetSelection(0, static_cast<int>(FText.size())); }

void TCustomEdit::CopyToClipboard() {
  // Text shown as password characters stays off the clipboard.
  if (FPasswordChar != 0) return;
  Clipbrd::Clipboard()->SetAsText(GetSelText());
}

void TCustomEdit::CutToClipboard() {
  // A read-only edit refuses the whole cut, the copying included.
  if (FPasswordChar != 0 || FReadOnly) return;
  Clipbrd::Clipboard()->SetAsText(GetSelText());
  ReplaceRange(FSelStart, FSelLength, String());
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  String text = Clipbrd::Clipboard()->GetAsText();
  if (!IsMultiLine()) {
    // A single-line edit takes the first line of what is pasted.
    std::size_t br = text.find_first_of("\r\n");
    if (br != String::npos) text.resize(br);
  } else {
    // The breaks are unified before the length limit below, since turning LF into CR LF adds bytes
    // that count.
    text = AdjustLineBreaks(text);
  }
  text = ApplyCase(text, FCharCase);
  if (FMaxLength > 0) {
    // The selection is about to be replaced, so its bytes count as free: a limit of 10, a text of
    // 8 and 3 selected leave room for 5.
    const int room = FMaxLength - (static_cast<int>(FText.size()) - FSelLength);
    if (room <= 0) return;
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
  }
  ReplaceRange(FSelStart, FSelLength, text);
}

void TCustomEdit::SetPasswordChar(char c) {
  if (FPasswordChar == c) return;
  FPasswordChar = c;
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (FCharCase == v) return;
  FCharCase = v;
  String t = ApplyCase(FText, v);
  if (t != FText) {
    // Converting keeps the selection, as the window does.
    const int start = FSelStart, length = FSelLength;
    // TextChanged puts the selection at 0, so it is saved before and set again after. The same
    // offsets fit because ApplyCase keeps each byte in its place.
    inherited::SetText(t);
    SetSelection(start, start + length);
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  RecreateWnd();
}

// Typing, deleting, pasting, SetSelText and the memo's line edits all end here. The range is cut
// to the text and the caret lands behind the new text: replacing 3 bytes at 2 of "abcdef" by "X"
// gives "abXf" with the caret at 3. Change comes last, so a handler finds text, caret and
// FModified up to date.
void TCustomEdit::ReplaceText(int start, int length, const String& text) {
  const int n = static_cast<int>(FText.size());
  start = std::clamp(start, 0, n);
  length = std::clamp(length, 0, n - start);
  FText.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text);
  SetSelStart(start + static_cast<int>(text.size()));
  FModified = true;
  Change();
}

void TCustomEdit::ReplaceRange(int start, int length, const String& text) {
  ReplaceText(start, length, text);
}

// Counts the breaks plus one, so an empty text has one line and a final CR LF starts another,
// empty one. TMemoStrings::GetCount corrects both cases for the list view.
int TCustomEdit::LineCount() const {
  if (!IsMultiLine()) return 1;
  int count = 1;
  for (std::size_t p = FText.find(CRLF); p != String::npos; p = FText.find(CRLF, p + 2)) ++count;
  return count;
}

int TCustomEdit::LineIndex(int line) const {
  if (line < 0) return -1;
  if (!IsMultiLine()) return line == 0 ? 0 : -1;
  std::size_t pos = 0;
  for (int i = 0; i < line; ++i) {
    std::size_t br = FText.find(CRLF, pos);
    if (br == String::npos) return -1;
    pos = br + 2;
  }
  return static_cast<int>(pos);
}

int TCustomEdit::LineFromChar(int pos) const {
  if (!IsMultiLine()) return 0;
  pos = std::clamp(pos, 0, static_cast<int>(FText.size()));
  int line = 0;
  for (std::size_t p = FText.find(CRLF); p != String::npos && static_cast<int>(p) + 2 <= pos;
       p = FText.find(CRLF, p + 2))
    ++line;
  return line;
}

// Takes an offset inside the line, not a line number, and leaves the break out of the length.
int TCustomEdit::LineLength(int pos) const {
  const int start = LineIndex(LineFromChar(pos));
  if (start < 0) return 0;
  std::size_t br = IsMultiLine() ? FText.find(CRLF, static_cast<std::size_t>(start)) : String::npos;
  const int end = br == String::npos ? static_cast<int>(FText.size()) : static_cast<int>(br);
  return end - start;
}

// Handles one character from WM_CHAR. The clipboard codes and Backspace come first because they
// bring no text of their own; what remains becomes s, which goes in as a whole or not at all.
void TCustomEdit::TypeChar(unsigned code) {
  switch (code) {
    // Codes 3, 24 and 22 are the characters that Ctrl+C, Ctrl+X and Ctrl+V produce; the methods
    // called apply their own password and read-only rules.
    case 3:
      CopyToClipboard();
      return;
    case 24:
      CutToClipboard();
      return;
    case 22:
      PasteFromClipboard();
      return;
    case 8:
      if (FReadOnly) return;
      if (FSelLength > 0) {
        ReplaceRange(FSelStart, FSelLength, String());
      } else if (FSelStart > 0) {
        // PrevCharStart makes Backspace remove a whole UTF-8 character or a whole CR LF.
        const int from = PrevCharStart(FText, FSelStart);
        ReplaceRange(from, FSelStart - from, String());
      }
      return;
    default:
      break;
  }
  String s;
  if (code == 13) {
    // An edit that takes no returns drops the character; its WM_KEYDOWN has already offered Enter
    // to the form's buttons.
    if (!IsMultiLine() || !WantsReturns()) return;
    s = CRLF;
  } else if (code == 9) {
    if (!IsMultiLine() || !WantsTabs()) return;
    s = "\t";
  } else if (code < 32 || code == 127) {
    return;
  } else {
    s = ApplyCase(CharText(code), FCharCase);
  }
  if (FReadOnly) return;
  // Selected bytes are replaced and so do not count. A Return in a memo needs room for two bytes:
  // with one left nothing is inserted.
  if (FMaxLength > 0 &&
      static_cast<int>(FText.size()) - FSelLength + static_cast<int>(s.size()) > FMaxLength)
    return;
  ReplaceRange(FSelStart, FSelLength, s);
}

// Moves the caret, or deletes, for a key that types no character. Up, Down and the other keys not
// named here do nothing.
void TCustomEdit::KeyNavigate(Word key, bool shift) {
  // The caret is not stored: it is the end of the selection away from the anchor. With start 3 and
  // length 4, an anchor of 3 puts it at 7 and an anchor of 7 puts it at 3.
  const int caret = FSelAnchor == FSelStart ? FSelStart + FSelLength : FSelStart;
  int target = caret;
  switch (key) {
    case VK_LEFT:
      // Without Shift, Left first drops the selection at its left end and goes no further; Right
      // does the same at the right end.
      if (!shift && FSelLength > 0) {
        SetSelStart(FSelStart);
        return;
      }
      target = PrevCharStart(FText, caret);
      break;
    case VK_RIGHT:
      if (!shift && FSelLength > 0) {
        SetSelStart(FSelStart + FSelLength);
        return;
      }
      target = NextCharEnd(FText, caret);
      break;
    case VK_HOME:
      target = LineIndex(LineFromChar(caret));
      break;
    case VK_END:
      // The length leaves the break out, so End stops before the CR LF and stays on the line.
      target = LineIndex(LineFromChar(caret)) + LineLength(caret);
      break;
    case VK_DELETE:
      if (FReadOnly) return;
      if (FSelLength > 0)
        ReplaceRange(FSelStart, FSelLength, String());
      else if (FSelStart < static_cast<int>(FText.size()))
        ReplaceRange(FSelStart, NextCharEnd(FText, FSelStart) - FSelStart, String());
      return;
    default:
      return;
  }
  if (shift) {
    // With nothing selected the caret becomes the anchor, and later steps keep it. From 5,
    // Shift+Left twice selects 4 to 5 and then 3 to 5.
    const int anchor = FSelLength > 0 ? FSelAnchor : caret;
    SetSelection(anchor, target);
    FSelAnchor = anchor;
  } else {
    SetSelStart(target);
  }
}

// WM_KEYDOWN moves and deletes, WM_CHAR types. Return in a memo that wants returns therefore
// passes KeyNavigate without effect and does its work as character 13.
void TCustomEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CHAR:
      if (!DoKeyPress(message)) TypeChar(static_cast<unsigned>(message.WParam));
      message.Result = 0;
      return;
    case WM_KEYDOWN: {
      if (DoKeyDown(message)) return;
      const Word key = static_cast<Word>(message.WParam);
      if (key == VK_ESCAPE || (key == VK_RETURN && !(IsMultiLine() && WantsReturns())))
        QMControlUtils::SendDialogKey(this, key, message.LParam);
      else
        KeyNavigate(key, Windows::GetKeyState(VK_SHIFT) < 0);
      message.Result = 0;
      return;
    }
    case WM_SETTEXT:
      SetText(message.LParam ? String(reinterpret_cast<const char*>(message.LParam)) : String());
      message.Result = TRUE;
      return;
    case WM_GETTEXTLENGTH:
      message.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_GETTEXT: {
      // Copies at most WParam - 1 bytes and a terminating 0; answers the bytes copied.
      auto* buffer = reinterpret_cast<char*>(message.LParam);
      const std::size_t room = message.WParam;
      std::size_t n = 0;
      if (buffer && room > 0) {
        // One byte is kept for the terminator: a room of 4 copies "hel" of "hello" and answers 3.
        n = std::min(room - 1, FText.size());
        std::memcpy(buffer, FText.data(), n);
        buffer[n] = '\0';
      }
      message.Result = static_cast<LRESULT>(n);
      return;
    }
    case EM_GETSEL:
      message.Result = static_cast<LRESULT>(MakeLParam(FSelStart, FSelStart + FSelLength));
      return;
    case EM_SETSEL: {
      const int a = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
      const int b = static_cast<int>(message.LParam);
      // A negative start drops the selection and leaves the caret at its end; a negative end means
      // the end of the text, so 0 and -1 select everything.
      if (a < 0)
        SetSelStart(FSelStart + FSelLength);
      else
        SetSelection(a, b < 0 ? static_cast<int>(FText.size()) : b);
      message.Result = 0;
      return;
    }
    case EM_REPLACESEL:
      SetSelText(message.LParam ? String(reinterpret_cast<const char*>(message.LParam)) : String());
      message.Result = 0;
      return;
    case EM_GETMODIFY:
      message.Result = FModified ? 1 : 0;
      return;
    case EM_SETMODIFY:
      FModified = message.WParam != 0;
      message.Result = 0;
      return;
    case EM_LIMITTEXT:
      // 0 lifts the limit, because typing and pasting test FMaxLength only when it is above 0.
      SetMaxLength(static_cast<int>(message.WParam));
      message.Result = 0;
      return;
    case EM_SETREADONLY:
      FReadOnly = message.WParam != 0;
      message.Result = 1;
      return;
    case EM_GETLINECOUNT:
      message.Result = LineCount();
      return;
    case EM_LINEINDEX: {
      const int line = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
      // A negative line means the one that holds FSelStart; the two messages below treat a
      // negative offset the same way.
      message.Result = LineIndex(line < 0 ? LineFromChar(FSelStart) : line);
      return;
    }
    case EM_LINEFROMCHAR: {
      const int pos = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
      message.Result = LineFromChar(pos < 0 ? FSelStart : pos);
      return;
    }
    case EM_LINELENGTH: {
      const int pos = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
      message.Result = LineLength(pos < 0 ? FSelStart : pos);
      return;
    }
    case WM_COPY:
      CopyToClipboard();
      return;
    case WM_CUT:
      CutToClipboard();
      return;
    case WM_PASTE:
      PasteFromClipboard();
      return;
    case WM_CLEAR:
      if (!FReadOnly) ReplaceRange(FSelStart, FSelLength, String());
      return;
    default:
      break;
  }
  inherited::WndProc(message);
}

// Translates the fields into window styles when the window is created, which is why
// SetPasswordChar and SetBorderStyle call RecreateWnd.
void TCustomEdit::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "EDIT";
  params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (FReadOnly) params.Style |= ES_READONLY;
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  if (FPasswordChar != 0) params.Style |= ES_PASSWORD;
  if (FCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
}

// =============================================================================================
// TMemoStrings and TCustomMemo

int TMemoStrings::GetCount() const {
  // LineCount answers 1 for an empty text, but as a list it has no lines. In the same way
  // "a\r\nb\r\n" is three lines there and two here.
  if (FMemo->FText.empty()) return 0;
  int count = FMemo->LineCount();
  // A last line after a final break is empty and not counted.
  if (FMemo->FText.size() >= 2 && FMemo->FText.compare(FMemo->FText.size() - 2, 2, CRLF) == 0)
    --count;
  return count;
}

String TMemoStrings::Get(int index) const {
  // LineIndex also finds the empty line after a final break, which GetCount leaves out, so both
  // are asked. An index out of range gives an empty string, not an exception.
  const int start = FMemo->LineIndex(index);
  if (start < 0 || index >= GetCount()) return String();
  return FMemo->FText.substr(static_cast<std::size_t>(start),
                             static_cast<std::size_t>(FMemo->LineLength(start)));
}

// Replaces the line's text and leaves its break. Going through ReplaceText, it also moves the
// caret, sets FModified and runs OnChange, as do Insert and Delete. A line that does not exist is
// ignored.
void TMemoStrings::Put(int index, const String& s) {
  const int start = FMemo->LineIndex(index);
  if (start < 0) return;
  FMemo->ReplaceText(start, FMemo->LineLength(start), s);
}

void TMemoStrings::Insert(int index, const String& s) {
  if (index < 0) return;
  int start = FMemo->LineIndex(index);
  String line;
  if (start >= 0) {
    line = s + CRLF;
  } else {
    // No line starts at index, so s can only go behind the last one: the text "a" and index 1 give
    // "a", a break, then s. An index further on leaves the text alone.
    start = FMemo->LineIndex(index - 1);
    if (start < 0) return;
    const int length = FMemo->LineLength(start);
    if (length == 0) return;
    start += length;
    line = CRLF + s;
  }
  FMemo->ReplaceText(start, 0, line);
}

void TMemoStrings::Delete(int index) {
  const int start = FMemo->LineIndex(index);
  if (start < 0) return;
  int end = FMemo->LineIndex(index + 1);
  if (end < 0) end = start + FMemo->LineLength(start);
  FMemo->ReplaceText(start, end - start, String());
}

void TMemoStrings::Clear() { FMemo->SetText(String()); }

String TMemoStrings::GetText() const { return FMemo->GetText(); }

void TMemoStrings::SetText(const String& text) { FMemo->SetText(AdjustLineBreaks(text)); }

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(new TMemoStrings(this)) {
  SetBounds(GetLeft(), GetTop(), 185, 89);
  SetAutoSize(false);
}

TCustomMemo::~TCustomMemo() {
  delete FLines;
  FLines = nullptr;
}

// The lines are copied into the memo's own list; the pointer passed in is not kept.
void TCustomMemo::SetLines(TStrings* lines) { FLines->Assign(lines); }

void TCustomMemo::SetAlignment(TAlignment v) {
  if (FAlignment == v) return;
  FAlignment = v;
  RecreateWnd();
}

// x is a byte offset within the line and y the line number: offset 5 in "ab\r\ncd" gives x 1, y 1.
// With a selection the answer is for its right end.
TPoint TCustomMemo::GetCaretPos() const {
  const int caret = GetSelStart() + GetSelLength();
  const int line = LineFromChar(caret);
  return {caret - LineIndex(line), line};
}

// A line that does not exist puts the caret at the end of the text; an x beyond the line stops at
// its end, before the break.
void TCustomMemo::SetCaretPos(TPoint p) {
  int start = LineIndex(p.y);
  if (start < 0) {
    SetSelStart(static_cast<int>(FText.size()));
    return;
  }
  const int length = LineLength(start);
  SetSelStart(start + std::clamp(p.x, 0, length));
}

void TCustomMemo::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (!FWordWrap) params.Style |= ES_AUTOHSCROLL;
  if (FAlignment == taRightJustify) params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) params.Style |= ES_CENTER;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
}

// =============================================================================================
// TListControlItems

void TListControlItems::CheckIndex(int index) const {
  // Get, Put, GetObject, PutObject, Delete and Exchange index FItems directly and rely on this
  // check.
  if (index < 0 || index >= GetCount())
    throw EStringListError(SysUtils::Format(RtlConsts::SListIndexError, {index}));
}

String TListControlItems::Get(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].Str;
}

void TListControlItems::Put(int index, const String& s) {
  CheckIndex(index);
  if (FSorted) {
    // A sorted list keeps its order: the item moves to where its new text belongs.
    TObject* obj = FItems[static_cast<std::size_t>(index)].Obj;
    // The object had to be read before its entry goes. The owner hears of a deletion and an
    // insertion here, not of a replacement.
    Delete(index);
    AddObject(s, obj);
    return;
  }
  FItems[static_cast<std::size_t>(index)].Str = s;
  Notify(icReplaced, index);
}

TObject* TListControlItems::GetObject(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].Obj;
}

void TListControlItems::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)].Obj = obj;
}

// Finds the place behind the entries that compare equal, so equal texts stay in the order they
// were added. The binary search needs FItems in AnsiCompareText order, the order SetSorted makes.
int TListControlItems::SortedIndex(const String& s) const {
  auto it = std::upper_bound(FItems.begin(), FItems.end(), s, [](const String& v, const Item& item) {
    return SysUtils::AnsiCompareText(v, item.Str) < 0;
  });
  return static_cast<int>(it - FItems.begin());
}

int TListControlItems::Add(const String& s) { return AddObject(s, nullptr); }

// Returns where the item landed, which in a sorted list depends on its text: "b" added to "a" and
// "c" gives 1. The owner is told once FItems holds the item.
int TListControlItems::AddObject(const String& s, TObject* obj) {
  const int index = FSorted ? SortedIndex(s) : GetCount();
  FItems.insert(FItems.begin() + index, Item{s, obj});
  Notify(icInserted, index);
  return index;
}

void TListControlItems::Insert(int index, const String& s) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > GetCount())
    throw EStringListError(SysUtils::Format(RtlConsts::SListIndexError, {index}));
  FItems.insert(FItems.begin() + index, Item{s, nullptr});
  Notify(icInserted, index);
}

void TListControlItems::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
  Notify(icDeleted, index);
}

void TListControlItems::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  // The index -1 stands for the list as a whole, as with icMoved.
  Notify(icCleared, -1);
}

void TListControlItems::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]);
  // Two places changed, so the owner gets the notice for the whole list; combo and list boxes drop
  // their selection on it.
  Notify(icMoved, -1);
}

// Ignores case, as AnsiCompareText does, and gives the first match or -1.
int TListControlItems::IndexOf(const String& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SysUtils::AnsiCompareText(FItems[static_cast<std::size_t>(i)].Str, s) == 0) return i;
  return -1;
}

void TListControlItems::SetSorted(bool v) {
  if (FSorted == v) return;
  FSorted = v;
  // Turning sorting off leaves the order as it is and sends no notice. The sort moves text and
  // object together and keeps equal texts in their order.
  if (v) {
    std::stable_sort(FItems.begin(), FItems.end(), [](const Item& a, const Item& b) {
      return SysUtils::AnsiCompareText(a.Str, b.Str) < 0;
    });
    Notify(icMoved, -1);
  }
}

void TListControlItems::Notify(TChange change, int index) {
  if (OnItemChange) OnItemChange(change, index);
}

// =============================================================================================
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FItems(new TListControlItems), FCanvas(new TCanvas) {
  // From here on a change of the list reaches ItemsChanged, which keeps FItemIndex on its item.
  FItems->OnItemChange = TListControlItems::TChangeEvent(this, &TCustomComboBox::ItemsChanged);
  // Clicks come from the choice of an item, not from the mouse messages of TControl.
  SetControlStyle(GetControlStyle() - TControlStyle{csClickEvents});
  SetBounds(GetLeft(), GetTop(), 145, 21);
  SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() {
  // Cut before the list is deleted, so nothing it does on its way out can call into a
  // half-destroyed control.
  FItems->OnItemChange = nullptr;
  delete FItems;
  delete FCanvas;
}

void TCustomComboBox::SetItems(TStrings* items) { FItems->Assign(items); }

// Puts the chosen item into the edit part with the whole text selected. FText is written directly,
// so this runs no OnChange; Select reports the choice separately through DoSelect.
void TCustomComboBox::ShowItemText() {
  if (FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
    return;  // the text is the selected item's, read through GetText
  FText = FItemIndex >= 0 ? FItems->Get(FItemIndex) : String();
  FSelStart = 0;
  FSelLength = static_cast<int>(FText.size());
}

void TCustomComboBox::SetItemIndex(int index) {
  if (IsLoading(this)) {
    // The items of the layout may come after the index.
    FLoadedItemIndex = index;
    return;
  }
  // An index out of range selects nothing. Unlike Select, a choice made here runs no Click and no
  // OnSelect.
  if (index < -1 || index >= FItems->GetCount()) index = -1;
  FItemIndex = index;
  ShowItemText();
}

void TCustomComboBox::Loaded() {
  inherited::Loaded();
  // The loading state has to be over by now, or SetItemIndex would only store the index again. The
  // exchange empties the stored index, so it is applied once.
  if (FLoadedItemIndex >= 0) SetItemIndex(std::exchange(FLoadedItemIndex, -1));
}

// In the list styles the text is read from the item each time, so a changed item shows at once;
// FText counts in the editable styles only.
String TCustomComboBox::GetText() const {
  if (FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
    return FItemIndex >= 0 && FItemIndex < FItems->GetCount() ? FItems->Get(FItemIndex)
                                                               : String();
  return FText;
}

void TCustomComboBox::SetText(const String& text) {
  if (FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
    if (text.empty()) {
      FItemIndex = -1;
      return;
    }
    for (int i = 0; i < FItems->GetCount(); ++i) {
      const String item = FItems->Get(i);
      // The text may be just the start of an item, and case does not matter: "ap" picks "Apple".
      // Without a match the index stays as it was.
      if (item.size() >= text.size() &&
          SysUtils::AnsiCompareText(item.substr(0, text.size()), text) == 0) {
        FItemIndex = i;
        return;
      }
    }
    return;
  }
  int match = -1;
  for (int i = 0; i < FItems->GetCount(); ++i)
    if (FItems->Get(i) == text) {
      match = i;
      break;
    }
  // In the editable styles the index goes to the item with exactly this text, case included, or to
  // -1. While loading, the items may not have been read yet, so the index is left alone.
  if (!IsLoading(this)) FItemIndex = match;
  FSelStart = FSelLength = 0;
  if (text != FText) inherited::SetText(text);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
  if (FStyle == style) return;
  // Read before FStyle changes, because GetText chooses between item and FText by the style. Going
  // from a list style to an editable one thus carries the item's text over.
  const String text = GetText();
  FStyle = style;
  if (style == csDropDown || style == csSimple) FText = text;
  RecreateWnd();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  if (FDroppedDown == v) return;
  // Stored before the event, so a handler that asks finds the new state.
  FDroppedDown = v;
  if (IsDestroying(this)) return;
  if (v && FOnDropDown) FOnDropDown(this);
  if (!v && FOnCloseUp) FOnCloseUp(this);
}

void TCustomComboBox::SetSelStart(int v) {
  FSelStart = std::clamp(v, 0, static_cast<int>(GetText().size()));
  FSelLength = 0;
}

void TCustomComboBox::SetSelLength(int v) {
  FSelLength = std::clamp(v, 0, static_cast<int>(GetText().size()) - FSelStart);
}

String TCustomComboBox::GetSelText() const {
  const String text = GetText();
  // The text can have become shorter since the selection was set, for instance by the choice of
  // another item, and substr raises for a start beyond the end.
  const int start = std::min(FSelStart, static_cast<int>(text.size()));
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(FSelLength));
}

// The list styles have no text to edit, so the call does nothing there. TypeChar uses it for
// Backspace too, with an empty text.
void TCustomComboBox::SetSelText(const String& text) {
  if (FStyle != csDropDown && FStyle != csSimple) return;
  const int start = std::min(FSelStart, static_cast<int>(FText.size()));
  String t = FText;
  t.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(FSelLength), text);
  FText = t;
  FSelStart = start + static_cast<int>(text.size());
  FSelLength = 0;
  Change();
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  // Emptied directly, so no OnChange follows.
  FText.clear();
  FItemIndex = -1;
}

void TCustomComboBox::Change() {
  if (IsDestroying(this)) return;
  if (FOnChange) FOnChange(this);
}

// An OnSelect handler takes the place of OnChange for a choice from the list; without one,
// OnChange hears of it.
void TCustomComboBox::DoSelect() {
  if (IsDestroying(this)) return;
  if (FOnSelect)
    FOnSelect(this);
  else
    Change();
}

// Carries out a choice as the user makes it. Index and text are set first, so the Click and
// OnSelect handlers find the new item; -1 is accepted as no choice.
void TCustomComboBox::Select(int index) {
  if (index < -1 || index >= FItems->GetCount()) return;
  FItemIndex = index;
  ShowItemText();
  Click();
  DoSelect();
}

// Keeps FItemIndex on the same item: with item 2 chosen, an insertion at 1 makes it 3, a deletion
// at 1 makes it 1, and a deletion at 2 makes it -1. A whole-list notice does not say where items
// went, so the choice is dropped.
void TCustomComboBox::ItemsChanged(TListControlItems::TChange change, int index) {
  switch (change) {
    case TListControlItems::icInserted:
      if (FItemIndex >= index && FItemIndex >= 0) ++FItemIndex;
      break;
    case TListControlItems::icDeleted:
      if (FItemIndex == index)
        FItemIndex = -1;
      else if (FItemIndex > index)
        --FItemIndex;
      break;
    case TListControlItems::icCleared:
    case TListControlItems::icMoved:
      FItemIndex = -1;
      break;
    case TListControlItems::icReplaced:
      break;
  }
}

void TCustomComboBox::TypeChar(unsigned code) {
  if (FStyle != csDropDown && FStyle != csSimple) return;
  if (code == 8) {
    if (FSelLength == 0 && FSelStart > 0) {
      const int from = PrevCharStart(FText, FSelStart);
      // Without a selection, Backspace first selects the character before the caret, so one
      // SetSelText call below serves both cases.
      FSelLength = FSelStart - from;
      FSelStart = from;
    }
    if (FSelLength > 0) SetSelText(String());
  } else if (code >= 32 && code != 127) {
    const String s = CharText(code);
    if (FMaxLength > 0 &&
        static_cast<int>(FText.size()) - FSelLength + static_cast<int>(s.size()) > FMaxLength)
      return;
    SetSelText(s);
  } else {
    return;
  }
  // After an edit the index belongs to the item whose text matches exactly, or to none.
  FItemIndex = -1;
  for (int i = 0; i < FItems->GetCount(); ++i)
    if (FItems->Get(i) == FText) {
      FItemIndex = i;
      break;
    }
}

void TCustomComboBox::WndProc(TMessage& message) {
  if (message.Msg == WM_CHAR) {
    if (!DoKeyPress(message)) TypeChar(static_cast<unsigned>(message.WParam));
    message.Result = 0;
    return;
  }
  // The notification code is in the high word of WParam. The item is taken from FItemIndex, which
  // has to be set before the message is sent.
  if (message.Msg == CN_COMMAND &&
      static_cast<Word>((message.WParam >> 16) & 0xFFFF) == CBN_SELCHANGE) {
    Select(FItemIndex);
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "COMBOBOX";
  params.Style |= WS_TABSTOP | WS_VSCROLL;
  switch (FStyle) {
    case csDropDown:
      params.Style |= CBS_DROPDOWN;
      break;
    case csSimple:
      params.Style |= CBS_SIMPLE;
      break;
    case csDropDownList:
      params.Style |= CBS_DROPDOWNLIST;
      break;
    case csOwnerDrawFixed:
      params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
      break;
    case csOwnerDrawVariable:
      params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
      break;
  }
  if (FItems->GetSorted()) params.Style |= CBS_SORT;
}

// =============================================================================================
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(new TListControlItems), FCanvas(new TCanvas) {
  FItems->OnItemChange = TListControlItems::TChangeEvent(this, &TCustomListBox::ItemsChanged);
  // Clicks come from the choice of an item, not from the mouse messages of TControl.
  SetControlStyle(GetControlStyle() - TControlStyle{csClickEvents});
  SetBounds(GetLeft(), GetTop(), 121, 97);
  SetTabStop(true);
}

TCustomListBox::~TCustomListBox() {
  FItems->OnItemChange = nullptr;
  delete FItems;
  delete FCanvas;
}

void TCustomListBox::SetItems(TStrings* items) { FItems->Assign(items); }

void TCustomListBox::Loaded() {
  inherited::Loaded();
  if (FLoadedItemIndex >= 0) SetItemIndex(std::exchange(FLoadedItemIndex, -1));
}

void TCustomListBox::SetItemIndex(int index) {
  if (IsLoading(this)) {
    // The items of the layout may come after the index.
    FLoadedItemIndex = index;
    return;
  }
  if (index < -1 || index >= FItems->GetCount()) index = -1;
  FItemIndex = index;
  // In a single-select list FSelection mirrors FItemIndex with at most one flag on. In a
  // multi-select list the index is just the focused item, and the flags stay.
  if (!FMultiSelect) {
    std::fill(FSelection.begin(), FSelection.end(), false);
    if (index >= 0) FSelection[static_cast<std::size_t>(index)] = true;
  }
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (FMultiSelect == v) return;
  FMultiSelect = v;
  std::fill(FSelection.begin(), FSelection.end(), false);
  // Going back to single selection keeps only the focused item selected.
  if (!v && FItemIndex >= 0) FSelection[static_cast<std::size_t>(FItemIndex)] = true;
  RecreateWnd();
}

bool TCustomListBox::GetSelected(int index) const {
  if (index < 0 || index >= FItems->GetCount())
    TList::Error(RtlConsts::SListIndexError, index);
  // ItemsChanged keeps one flag per item, so the check against the item count holds for FSelection
  // too.
  return FSelection[static_cast<std::size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= FItems->GetCount())
    TList::Error(RtlConsts::SListIndexError, index);
  if (FMultiSelect) {
    FSelection[static_cast<std::size_t>(index)] = selected;
    return;
  }
  // In a single-select list, deselecting an item that is not the current one changes nothing.
  if (selected)
    SetItemIndex(index);
  else if (FItemIndex == index)
    SetItemIndex(-1);
}

int TCustomListBox::GetSelCount() const {
  if (!FMultiSelect) return -1;  // the class library answers -1 for a single-select list
  return static_cast<int>(std::count(FSelection.begin(), FSelection.end(), true));
}

void TCustomListBox::SetTopIndex(int v) {
  // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a low bound
  // not above the high one.
  FTopIndex = std::clamp(v, 0, std::max(0, FItems->GetCount() - 1));
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (FOnMeasureItem && !IsDestroying(this)) FOnMeasureItem(this, index, height);
}

// A list with variable heights measures an item when it is first needed and keeps the answer; 0
// marks one not measured yet. ItemsChanged empties FHeights, and the size test then sets up a
// fresh row of zeros.
int TCustomListBox::HeightOf(int index) const {
  if (FStyle != lbOwnerDrawVariable) return FItemHeight;
  if (FHeights.size() != static_cast<std::size_t>(FItems->GetCount()))
    FHeights.assign(static_cast<std::size_t>(FItems->GetCount()), 0);
  if (index < 0 || index >= static_cast<int>(FHeights.size())) return FItemHeight;
  int& h = FHeights[static_cast<std::size_t>(index)];
  if (h == 0) {
    int measured = FItemHeight;
    const_cast<TCustomListBox*>(this)->MeasureItem(index, measured);
    // An answer of 0 or less gives way to FItemHeight, as a stored 0 would read as not measured.
    h = measured > 0 ? measured : FItemHeight;
  }
  return h;
}

// The rectangle is relative to the client area, where item FTopIndex starts at 0. With rows of 16
// and FTopIndex 3, item 5 starts at 32 and item 1 at -32.
TRect TCustomListBox::ItemRect(int index) const {
  int top = 0;
  if (index >= FTopIndex)
    for (int i = FTopIndex; i < index; ++i) top += HeightOf(i);
  else
    for (int i = index; i < FTopIndex; ++i) top -= HeightOf(i);
  return {0, top, GetClientWidth(), top + HeightOf(index)};
}

// Walks down from FTopIndex until a row reaches below pos.y. A point beside or below the rows
// gives -1 when existing is set, otherwise the item count, the place behind the last item.
int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
  const int count = FItems->GetCount();
  if (pos.x >= 0 && pos.x < GetClientWidth() && pos.y >= 0) {
    int top = 0;
    for (int i = FTopIndex; i < count; ++i) {
      const int h = HeightOf(i);
      if (pos.y < top + h) return i;
      top += h;
    }
  }
  return existing ? -1 : count;
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // A handler draws the item completely, background included, since the lines below are skipped.
  if (FOnDrawItem) {
    FOnDrawItem(this, index, rect, state);
    return;
  }
  FCanvas->FillRect(rect);
  FCanvas->TextOut(rect.Left + 2, rect.Top, FItems->Get(index));
}

void TCustomListBox::Paint() {
  if (IsDestroying(this)) return;
  const int count = FItems->GetCount();
  const int height = GetClientHeight();
  int top = 0;
  // Starts at the top visible item and ends once the rows fill the client height; the last one may
  // be cut off.
  for (int i = FTopIndex; i < count && top < height; ++i) {
    const int h = HeightOf(i);
    TRect rect{0, top, GetClientWidth(), top + h};
    TOwnerDrawState state;
    if (FSelection[static_cast<std::size_t>(i)]) state << odSelected;
    if (i == FItemIndex && Focused()) state << odFocused;
    if (!GetEnabled()) state << odDisabled;
    // Font and colours are set again for each row, because a selected row leaves the highlight
    // colours on the canvas.
    FCanvas->SetFont(GetFont());
    FCanvas->GetBrush()->SetColor(GetColor());
    if (state.Contains(odSelected)) {
      FCanvas->GetBrush()->SetColor(clHighlight);
      FCanvas->GetFont()->SetColor(clHighlightText);
    }
    if (FStyle == lbStandard)
      TCustomListBox::DrawItem(i, rect, state);
    else
      DrawItem(i, rect, state);
    top += h;
  }
}

// Runs after the list has changed, so GetCount is already the new count, and brings FSelection,
// FItemIndex and FTopIndex in line with it. The measured heights go first, as they are stored by
// position.
void TCustomListBox::ItemsChanged(TListControlItems::TChange change, int index) {
  FHeights.clear();
  switch (change) {
    case TListControlItems::icInserted:
      FSelection.insert(FSelection.begin() + index, false);
      if (FItemIndex >= index && FItemIndex >= 0) ++FItemIndex;
      break;
    case TListControlItems::icDeleted:
      FSelection.erase(FSelection.begin() + index);
      if (FItemIndex == index)
        FItemIndex = -1;
      else if (FItemIndex > index)
        --FItemIndex;
      break;
    case TListControlItems::icCleared:
    case TListControlItems::icMoved:
      // The notice does not tell where items went, so flags and index cannot follow them and start
      // anew.
      FSelection.assign(static_cast<std::size_t>(FItems->GetCount()), false);
      FItemIndex = -1;
      FTopIndex = 0;
      break;
    case TListControlItems::icReplaced:
      break;
  }
  // After deletions the top row must still be an item, or 0 in an empty list.
  if (FTopIndex >= FItems->GetCount()) FTopIndex = std::max(0, FItems->GetCount() - 1);
}

// Choosing toggles the item in a multi-select list and moves the selection in a single-select one.
// Click runs either way, also for the item already chosen; an index of -1, from a press below the
// last row, does nothing.
void TCustomListBox::UserSelect(int index) {
  if (index < 0 || index >= FItems->GetCount()) return;
  if (FMultiSelect) {
    FItemIndex = index;
    FSelection[static_cast<std::size_t>(index)] = !FSelection[static_cast<std::size_t>(index)];
  } else {
    SetItemIndex(index);
  }
  Click();
}

void TCustomListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT:
      Paint();
      message.Result = 0;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint p{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
      const int index = ItemAtPos(p, true);
      if (message.Msg == WM_LBUTTONDOWN) {
        UserSelect(index);
      } else if (GetEnabled()) {
        // The list's own double-click notification (LBN_DBLCLK): the first press selected.
        DblClick();
      }
      inherited::WndProc(message);
      return;
    }
    case WM_KEYDOWN: {
      if (DoKeyDown(message)) return;
      const Word key = static_cast<Word>(message.WParam);
      const int count = FItems->GetCount();
      // With nothing chosen yet, FItemIndex is -1 and both Up and Down lead to item 0: max(0, -2)
      // and min(count - 1, 0).
      if (count > 0 && (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END)) {
        int index = FItemIndex;
        if (key == VK_UP) index = std::max(0, index - 1);
        if (key == VK_DOWN) index = std::min(count - 1, index + 1);
        if (key == VK_HOME) index = 0;
        if (key == VK_END) index = count - 1;
        if (index != FItemIndex) {
          // Cleared first because UserSelect toggles: the item reached then ends up as the only
          // one selected.
          if (FMultiSelect) std::fill(FSelection.begin(), FSelection.end(), false);
          UserSelect(index);
        }
      }
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "LISTBOX";
  params.Style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY;
  if (FItems->GetSorted()) params.Style |= LBS_SORT;
  if (FStyle == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  // FExtendedSelect matters only together with FMultiSelect.
  if (FMultiSelect) params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// =============================================================================================
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  // Replaces the inherited style set instead of adding to it, so a style not listed here is off.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csDoubleClicks, csReplicatable});
  SetBounds(GetLeft(), GetTop(), 185, 105);
}

// Keeps children below the caption and inside the frame: a text height of 13 with Ctl3D takes 15
// off the top and 2 off each other side.
void TCustomGroupBox::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  rect.Top += TCanvas::TextHeightOf(GetFont());
  const int inset = GetCtl3D() ? 2 : 1;
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
}


void TCustomGroupBox::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  const int h = canvas->TextHeight("0");
  // The top edge runs through the middle of the caption, at 5 for a text height of 13. The caption
  // is drawn afterwards, over the line.
  canvas->FrameRect({0, h / 2 - 1, GetWidth(), GetHeight()});
  if (!GetText().empty()) canvas->TextOut(8, 0, GetText());
}

// =============================================================================================
// Published properties and registration

QM_DEFINE_CLASS(TCustomLabel)
QM_DEFINE_CLASS(TLabel,
                QM_PUBLISHED(TLabel, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TLabel, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(TLabel, FocusControl, GetFocusControl, SetFocusControl),
                QM_PUBLISHED(TLabel, Layout, GetLayout, SetLayout),
                QM_PUBLISHED(TLabel, ShowAccelChar, GetShowAccelChar, SetShowAccelChar),
                QM_PUBLISHED(TLabel, Transparent, GetTransparent, SetTransparent),
                QM_PUBLISHED(TLabel, WordWrap, GetWordWrap, SetWordWrap))
QM_DEFINE_CLASS(TButtonControl)
QM_DEFINE_CLASS(TButtonActionLink)
QM_DEFINE_CLASS(TButton,
                QM_PUBLISHED(TButton, Cancel, GetCancel, SetCancel),
                QM_PUBLISHED(TButton, Default, GetDefault, SetDefault),
                QM_PUBLISHED(TButton, ModalResult, GetModalResult, SetModalResult))
QM_DEFINE_CLASS(TCustomCheckBox)
QM_DEFINE_CLASS(TCheckBox,
                QM_PUBLISHED(TCheckBox, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TCheckBox, AllowGrayed, GetAllowGrayed, SetAllowGrayed),
                QM_PUBLISHED(TCheckBox, Checked, GetChecked, SetChecked),
                QM_PUBLISHED(TCheckBox, State, GetState, SetState))
QM_DEFINE_CLASS(TRadioButton,
                QM_PUBLISHED(TRadioButton, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TRadioButton, Checked, GetChecked, SetChecked))
QM_DEFINE_CLASS(TCustomEdit,
                QM_PUBLISHED(TCustomEdit, AutoSelect, GetAutoSelect, SetAutoSelect),
                QM_PUBLISHED(TCustomEdit, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(TCustomEdit, BorderStyle, GetBorderStyle, SetBorderStyle),
                QM_PUBLISHED(TCustomEdit, CharCase, GetCharCase, SetCharCase),
                QM_PUBLISHED(TCustomEdit, HideSelection, GetHideSelection, SetHideSelection),
                QM_PUBLISHED(TCustomEdit, MaxLength, GetMaxLength, SetMaxLength),
                QM_PUBLISHED(TCustomEdit, PasswordChar, GetPasswordChar, SetPasswordChar),
                QM_PUBLISHED(TCustomEdit, ReadOnly, GetReadOnly, SetReadOnly),
                QM_PUBLISHED(TCustomEdit, OnChange, GetOnChange, SetOnChange))
QM_DEFINE_CLASS(TEdit, QM_PUBLISHED(TEdit, Text, GetText, SetText))
QM_DEFINE_CLASS(TMemoStrings)
QM_DEFINE_CLASS(TCustomMemo,
                QM_PUBLISHED(TCustomMemo, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TCustomMemo, Lines, GetLines, SetLines),
                QM_PUBLISHED(TCustomMemo, ScrollBars, GetScrollBars, SetScrollBars),
                QM_PUBLISHED(TCustomMemo, WantReturns, GetWantReturns, SetWantReturns),
                QM_PUBLISHED(TCustomMemo, WantTabs, GetWantTabs, SetWantTabs),
                QM_PUBLISHED(TCustomMemo, WordWrap, GetWordWrap, SetWordWrap))
QM_DEFINE_CLASS(TMemo)
QM_DEFINE_CLASS(TListControlItems)
QM_DEFINE_CLASS(TCustomComboBox,
                QM_PUBLISHED(TCustomComboBox, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TCustomComboBox, DropDownCount, GetDropDownCount, SetDropDownCount),
                QM_PUBLISHED(TCustomComboBox, ItemHeight, GetItemHeight, SetItemHeight),
                QM_PUBLISHED(TCustomComboBox, MaxLength, GetMaxLength, SetMaxLength),
                QM_PUBLISHED(TCustomComboBox, Sorted, GetSorted, SetSorted),
                QM_PUBLISHED(TCustomComboBox, Items, GetItems, SetItems),
                QM_PUBLISHED(TCustomComboBox, ItemIndex, GetItemIndex, SetItemIndex),
                QM_PUBLISHED(TCustomComboBox, Text, GetText, SetText),
                QM_PUBLISHED(TCustomComboBox, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TCustomComboBox, OnCloseUp, GetOnCloseUp, SetOnCloseUp),
                QM_PUBLISHED(TCustomComboBox, OnDrawItem, GetOnDrawItem, SetOnDrawItem),
                QM_PUBLISHED(TCustomComboBox, OnDropDown, GetOnDropDown, SetOnDropDown),
                QM_PUBLISHED(TCustomComboBox, OnMeasureItem, GetOnMeasureItem, SetOnMeasureItem),
                QM_PUBLISHED(TCustomComboBox, OnSelect, GetOnSelect, SetOnSelect))
QM_DEFINE_CLASS(TComboBox)
QM_DEFINE_CLASS(TCustomListBox,
                QM_PUBLISHED(TCustomListBox, BorderStyle, GetBorderStyle, SetBorderStyle),
                QM_PUBLISHED(TCustomListBox, Columns, GetColumns, SetColumns),
                QM_PUBLISHED(TCustomListBox, ExtendedSelect, GetExtendedSelect, SetExtendedSelect),
                QM_PUBLISHED(TCustomListBox, IntegralHeight, GetIntegralHeight, SetIntegralHeight),
                QM_PUBLISHED(TCustomListBox, ItemHeight, GetItemHeight, SetItemHeight),
                QM_PUBLISHED(TCustomListBox, Items, GetItems, SetItems),
                QM_PUBLISHED(TCustomListBox, ItemIndex, GetItemIndex, SetItemIndex),
                QM_PUBLISHED(TCustomListBox, MultiSelect, GetMultiSelect, SetMultiSelect),
                QM_PUBLISHED(TCustomListBox, Sorted, GetSorted, SetSorted),
                QM_PUBLISHED(TCustomListBox, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TCustomListBox, OnDrawItem, GetOnDrawItem, SetOnDrawItem),
                QM_PUBLISHED(TCustomListBox, OnMeasureItem, GetOnMeasureItem, SetOnMeasureItem))
QM_DEFINE_CLASS(TListBox)
QM_DEFINE_CLASS(TCustomGroupBox)
QM_DEFINE_CLASS(TGroupBox)

namespace StdCtrls {
// Lists the controls and their TCustom bases. Helpers that the controls create themselves, such as
// TMemoStrings and TListControlItems, are not in it.
void RegisterClasses() {
  Classes::RegisterClasses({TLabel::StaticClass(), TButton::StaticClass(),
                            TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                            TEdit::StaticClass(), TMemo::StaticClass(), TComboBox::StaticClass(),
                            TListBox::StaticClass(), TGroupBox::StaticClass(),
                            TCustomLabel::StaticClass(), TCustomCheckBox::StaticClass(),
                            TCustomEdit::StaticClass(), TCustomMemo::StaticClass(),
                            TCustomComboBox::StaticClass(), TCustomListBox::StaticClass(),
                            TCustomGroupBox::StaticClass()});
}
}  // namespace StdCtrls

namespace {
// Registration when the platform library loads: it touches only function-local statics (the
// class registry, the class information), so the order of static initialisation across files
// does not matter.
[[maybe_unused]] const bool Registered = (StdCtrls::RegisterClasses(), true);
}  // namespace
