// The class library's StdCtrls unit: labels, buttons, check boxes, radio buttons, edits, memos,
// combo boxes, list boxes and group boxes, headless.
//
// Texts and positions: a control's text is UTF-8; every position (SelStart, SelLength, a memo's
// caret) counts bytes, and a line break is the two bytes CR LF, as the class library's edits
// count characters of their ANSI text.
//
// Typing: a character reaches an edit as WM_CHAR through its WindowProc (Perform, SendMessage).
// WParam is one byte of the text being typed (the bytes of a character beyond ASCII arrive one
// message each, as an ANSI window receives the bytes of a double-byte character; a WParam above
// 255 is taken as a code point and typed as its UTF-8 bytes). The key-press handling comes
// first (the form's KeyPreview, KeyPress, OnKeyPress): a handler that sets the char to 0
// swallows it. A subclass that overrides WndProc sees WM_CHAR before anything else and swallows
// a character by not passing the message on. What the edit then does with the character is its
// window's own behaviour (see TCustomEdit).
//
// Clicks: a button, check box or radio button is clicked by the user through BM_CLICK (what the
// host's `click` sends), or by a left press released over it (WM_LBUTTONDOWN, WM_LBUTTONUP): a
// button runs Click, a check box toggles, a radio button becomes checked. A disabled control
// ignores both.
//
// Events while loading: a check box or radio button whose state is set by its layout runs no
// OnClick (handlers may use form fields that are bound only after the layout was read).
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <vector>

class TCustomForm;

QM_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
using TLeftRight = TAlignment;
QM_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
QM_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
QM_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
QM_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
QM_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
        csOwnerDrawVariable)
QM_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
QM_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
        odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2,
        odComboBoxEdit)
using TOwnerDrawState = Set<TOwnerDrawStateItem>;

using TDrawItemEvent =
    TClosure<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TClosure<void(TWinControl* Control, int Index, int& Height)>;

// The Windows messages of the standard controls that the model's controls answer.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
// Notification codes (the high word of WM_COMMAND's WParam, reflected to the control as
// CN_COMMAND): the combo box's selection change, which the user's choice of an item sends.
inline constexpr Word CBN_SELCHANGE = 1;
inline constexpr Word LBN_SELCHANGE = 1;
inline constexpr Word LBN_DBLCLK = 2;

// ---------------------------------------------------------------------------------------------
// A label: its caption on the parent. With AutoSize (the default) its size follows the caption
// in the model's text metric (TCanvas): the width of the caption's widest line, accelerator
// marks ("&") left out while ShowAccelChar, and the text height per line; an empty caption
// keeps the height of one line. Resizing waits until the layout has been read (Loaded).
class TCustomLabel : public TGraphicControl {
  QM_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v) noexcept { FAlignment = v; }
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v);
  TTextLayout GetLayout() const noexcept { return FLayout; }
  void SetLayout(TTextLayout v) noexcept { FLayout = v; }
  bool GetWordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool v);
  bool GetShowAccelChar() const noexcept { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  bool GetTransparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) noexcept { FTransparent = v; }
  // The control that an accelerator of the caption focuses; free notification clears it.
  TWinControl* GetFocusControl() const noexcept { return FFocusControl; }
  void SetFocusControl(TWinControl* control);

  // The caption as shown: accelerator marks removed ("&&" shows one "&") while ShowAccelChar.
  String GetLabelText() const;

 protected:
  void Loaded() override;
  void TextChanged() override;
  void FontChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void AdjustBounds();

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  QM_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---------------------------------------------------------------------------------------------
// The base of buttons, check boxes and radio buttons: a checked state that an action link can
// follow, and the ClicksDisabled switch under which changes of that state run no OnClick.
class TButtonControl : public TWinControl {
  QM_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* owner);

  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool /*value*/) {}
  bool GetClicksDisabled() const noexcept { return FClicksDisabled; }
  void SetClicksDisabled(bool v) noexcept { FClicksDisabled = v; }

  void WndProc(TMessage& message) override;

 protected:
  TControlActionLink* CreateActionLink() override;
  // Takes the action's Checked too (into a control still unchecked when checking defaults).
  // The change runs no OnClick: assigning an action must not execute it.
  void ActionChange(TObject* sender, bool checkDefaults) override;
  // What the user's click (BM_CLICK) does; only called while the control is enabled.
  virtual void UserClick() { Click(); }
  // True while no click event may run: ClicksDisabled, or the layout is being read.
  bool ClicksSuppressed() const;

 private:
  bool FClicksDisabled = false;
  bool FPressed = false;
};

// Links a button control's Checked to its action's, on top of the control's link.
class TButtonActionLink : public TControlActionLink {
  QM_CLASS(TButtonActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  void SetChecked(bool value) override;

 protected:
  TButtonControl* Button() const;
};

// A push button. Click first sets the modal result of the button's form (GetParentForm) to the
// button's ModalResult (also mrNone), then runs the button's action or OnClick: so a form
// shown modally closes with that result once the click is over, unless a handler changed it.
// Enter (CM_DIALOGKEY with VK_RETURN) clicks a Default button unless another button has the
// focus; Escape clicks a Cancel button.
class TButton : public TButtonControl {
  QM_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* owner);

  bool GetDefault() const noexcept { return FDefault; }
  void SetDefault(bool v) noexcept { FDefault = v; }
  bool GetCancel() const noexcept { return FCancel; }
  void SetCancel(bool v) noexcept { FCancel = v; }
  int GetModalResult() const noexcept { return FModalResult; }
  void SetModalResult(int v) noexcept { FModalResult = v; }

  void Click() override;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

// A check box. Its State changes run OnClick, whether the user toggles it (BM_CLICK) or the
// program sets Checked or State, as the class library does (but not while ClicksDisabled or
// while the layout is read). Checked is State == cbChecked; setting Checked false gives
// cbUnchecked.
class TCustomCheckBox : public TButtonControl {
  QM_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* owner);

  TLeftRight GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TLeftRight v) noexcept { FAlignment = v; }
  bool GetAllowGrayed() const noexcept { return FAllowGrayed; }
  void SetAllowGrayed(bool v) noexcept { FAllowGrayed = v; }
  TCheckBoxState GetState() const noexcept { return FState; }
  virtual void SetState(TCheckBoxState state);
  bool GetChecked() const override { return FState == cbChecked; }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }

  // The user's toggle: unchecked -> checked (grayed first with AllowGrayed), checked ->
  // unchecked, grayed -> checked.
  virtual void Toggle();
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void UserClick() override { Toggle(); }

 private:
  TLeftRight FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  QM_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button: checking it unchecks every other radio button of the same parent, then runs
// OnClick (only when it becomes checked, by the user or the program). Unchecking runs nothing.
class TRadioButton : public TButtonControl {
  QM_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* owner);

  TLeftRight GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TLeftRight v) noexcept { FAlignment = v; }
  bool GetChecked() const override { return FChecked; }
  void SetChecked(bool value) override;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void UserClick() override { SetChecked(true); }

 private:
  void TurnSiblingsOff();
  TLeftRight FAlignment = taRightJustify;
  bool FChecked = false;
};

// ---------------------------------------------------------------------------------------------
// A single-line edit (and the base of the memo).
//
// Text: setting it (Text, Caption, WM_SETTEXT) puts the caret at 0 with nothing selected and
// clears Modified, as the window does; a change runs OnChange. Selection: SelStart and
// SelLength are clamped to the text; setting SelStart removes the selection; setting SelLength
// selects from SelStart. SelText replaces the selection and leaves the caret behind the new
// text. MaxLength (0: none) limits what the user types or pastes, not what the program sets.
//
// The window's own handling of a character (WM_CHAR) that the key-press handling let through:
// a printable byte replaces the selection (refused when ReadOnly, or when MaxLength would be
// passed); backspace (8) removes the selection or the character before the caret (all bytes of
// it, both of CR LF); Ctrl+C (3), Ctrl+X (24) and Ctrl+V (22) copy, cut and paste through the
// clipboard; a memo also types CR LF for Enter (13) while WantReturns and a tab (9) while
// WantTabs. Any other control character is ignored. Every change by the user sets Modified and
// runs OnChange. Keys (WM_KEYDOWN) move the caret: Left, Right, Home and End (line start and end
// in a memo), with Shift extending the selection; Delete removes the selection or the
// character after the caret; Enter (unless a memo types it) and Escape are offered to the
// form's buttons (CM_DIALOGKEY: a Default or Cancel button clicks).
class TCustomEdit : public TWinControl {
  QM_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* owner);

  void SetText(const String& text) override;

  int GetSelStart() const noexcept { return FSelStart; }
  void SetSelStart(int start);
  int GetSelLength() const noexcept { return FSelLength; }
  void SetSelLength(int length);
  String GetSelText() const;
  void SetSelText(const String& text);
  void SelectAll();
  void ClearSelection() { SetSelText(String()); }
  void Clear() { SetText(String()); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  int GetMaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int length) noexcept { FMaxLength = length < 0 ? 0 : length; }
  bool GetModified() const noexcept { return FModified; }
  void SetModified(bool v) noexcept { FModified = v; }
  bool GetReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) noexcept { FReadOnly = v; }
  bool GetAutoSelect() const noexcept { return FAutoSelect; }
  void SetAutoSelect(bool v) noexcept { FAutoSelect = v; }
  bool GetHideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool v) noexcept { FHideSelection = v; }
  char GetPasswordChar() const noexcept { return FPasswordChar; }
  void SetPasswordChar(char c);
  TEditCharCase GetCharCase() const noexcept { return FCharCase; }
  // Upper or lower case also converts the text there is (ASCII letters).
  void SetCharCase(TEditCharCase v);
  TBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) noexcept { FAutoSize = v; }

  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = e; }

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void TextChanged() override;
  void DoEnter() override;
  // OnChange (not while the component is being destroyed).
  virtual void Change();
  // A memo types line breaks and tabs; a single-line edit does not.
  virtual bool IsMultiLine() const { return false; }
  virtual bool WantsReturns() const { return false; }
  virtual bool WantsTabs() const { return false; }
  // The window's own handling of one character (see above).
  virtual void TypeChar(unsigned code);
  // Replaces [start, start + length) with `text` as the user does (Modified, OnChange) and puts
  // the caret behind it. The range is clamped to the text.
  void ReplaceRange(int start, int length, const String& text);
  // Like ReplaceRange, as a program edit of the text (SelText, a memo's Lines).
  void ReplaceText(int start, int length, const String& text);
  // The line of a position and where lines start (a single-line edit has one line).
  int LineFromChar(int pos) const;
  int LineIndex(int line) const;
  int LineLength(int pos) const;
  int LineCount() const;

 private:
  void SetSelection(int start, int end);
  void KeyNavigate(Word key, bool shift);
  void ClampSelection();
  int FSelStart = 0;
  int FSelLength = 0;
  int FSelAnchor = 0;
  int FMaxLength = 0;
  bool FModified = false;
  bool FReadOnly = false;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  TBorderStyle FBorderStyle = bsSingle;
  bool FAutoSize = true;
  TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
  QM_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo;

// A memo's Lines: the lines of its text, which it reads and changes in place (a line is the
// text between CR LF breaks; a final empty line after a last break is not counted). Add and
// Insert put the line with its own CR LF before line `index` (at the end: after a break added
// to a last line that has none), Delete removes a line with its break, Put replaces a line's
// text. Each change is a program edit of the memo (Modified, OnChange, caret behind the change).
// SetText replaces the whole text (the memo's Text) with the lines' text.
class TMemoStrings : public TStrings {
  QM_CLASS(TMemoStrings, TStrings)
 public:
  explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}

  int GetCount() const override;
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  void Insert(int index, const String& s) override;
  void Delete(int index) override;
  void Clear() override;
  String GetText() const override;
  void SetText(const String& text) override;

 private:
  TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
  QM_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* GetLines() const noexcept { return FLines; }
  void SetLines(TStrings* lines);
  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v);
  TScrollStyle GetScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle v) noexcept { FScrollBars = v; }
  bool GetWantReturns() const noexcept { return FWantReturns; }
  void SetWantReturns(bool v) noexcept { FWantReturns = v; }
  bool GetWantTabs() const noexcept { return FWantTabs; }
  void SetWantTabs(bool v) noexcept { FWantTabs = v; }
  bool GetWordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool v) noexcept { FWordWrap = v; }
  // The caret (the end of the selection): X the byte column in its line, Y the line, from 0.
  // Setting it clamps to the text and removes the selection.
  TPoint GetCaretPos() const;
  void SetCaretPos(TPoint p);

 protected:
  friend class TMemoStrings;
  void CreateParams(TCreateParams& params) override;
  bool IsMultiLine() const override { return true; }
  bool WantsReturns() const override { return FWantReturns; }
  bool WantsTabs() const override { return FWantTabs; }

 private:
  TMemoStrings* FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
  QM_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---------------------------------------------------------------------------------------------
// The items of a list control (combo box, list box, tab control): strings with objects, kept in
// order, or sorted (ignoring case, a new item after its equals) while Sorted. The control hears
// every change so that its selection follows its items. Assigning another list copies strings
// and objects.
class TListControlItems : public TStrings {
  QM_CLASS(TListControlItems, TStrings)
 public:
  // What changed, for the control: the item at `index` inserted, deleted, or its text replaced;
  // or every item removed (index -1); or items moved (Exchange, sorting; index -1).
  enum TChange { icInserted, icDeleted, icReplaced, icCleared, icMoved };
  using TChangeEvent = TClosure<void(TChange Change, int Index)>;

  TListControlItems() = default;

  int GetCount() const override { return static_cast<int>(FItems.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  int Add(const String& s) override;
  int AddObject(const String& s, TObject* obj) override;
  void Insert(int index, const String& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  int IndexOf(const String& s) const override;

  bool GetSorted() const noexcept { return FSorted; }
  void SetSorted(bool v);

  TChangeEvent OnItemChange;

 private:
  struct Item {
    String Str;
    TObject* Obj = nullptr;
  };
  void CheckIndex(int index) const;
  int SortedIndex(const String& s) const;
  void Notify(TChange change, int index);
  std::vector<Item> FItems;
  bool FSorted = false;
};

// A combo box. Items with objects; ItemIndex (-1 for none; an index out of range selects
// nothing) shows its item as Text. In the drop-down styles Text may be any text (typed by the
// user through WM_CHAR like an edit, or set); setting it selects the item of exactly that text
// when there is one, else none. A drop-down list's Text is always its selected item: setting it
// selects the first item that begins with that text, ignoring case, as the window does (an
// empty text selects none; a text no item begins with leaves the selection as it is). Setting ItemIndex or Text runs
// no event; the user's choice of an item (CN_COMMAND with CBN_SELCHANGE after the selection
// moved, or Select) sets Text, then runs OnClick and OnSelect (OnChange when there is no
// OnSelect). Typing runs OnChange.
class TCustomComboBox : public TWinControl {
  QM_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* GetItems() const noexcept { return FItems; }
  void SetItems(TStrings* items);
  int GetItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int index);
  String GetText() const override;
  void SetText(const String& text) override;
  TComboBoxStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TComboBoxStyle style);
  bool GetSorted() const { return FItems->GetSorted(); }
  void SetSorted(bool v) { FItems->SetSorted(v); }
  int GetDropDownCount() const noexcept { return FDropDownCount; }
  void SetDropDownCount(int v) noexcept { FDropDownCount = v; }
  int GetItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(int v) noexcept { FItemHeight = v; }
  int GetMaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int v) noexcept { FMaxLength = v < 0 ? 0 : v; }
  bool GetDroppedDown() const noexcept { return FDroppedDown; }
  // Dropping down runs OnDropDown, closing runs OnCloseUp.
  void SetDroppedDown(bool v);
  int GetSelStart() const noexcept { return FSelStart; }
  void SetSelStart(int v);
  int GetSelLength() const noexcept { return FSelLength; }
  void SetSelLength(int v);
  String GetSelText() const;
  void SetSelText(const String& text);
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  void Clear();

  // The user picks item `index` from the list (what CBN_SELCHANGE reports).
  void Select(int index);

  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = e; }
  TNotifyEvent GetOnSelect() const { return FOnSelect; }
  void SetOnSelect(TNotifyEvent e) { FOnSelect = e; }
  TNotifyEvent GetOnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(TNotifyEvent e) { FOnDropDown = e; }
  TNotifyEvent GetOnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(TNotifyEvent e) { FOnCloseUp = e; }
  TDrawItemEvent GetOnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent e) { FOnDrawItem = e; }
  TMeasureItemEvent GetOnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent e) { FOnMeasureItem = e; }

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Loaded() override;
  virtual void Change();
  virtual void DoSelect();

 private:
  void ItemsChanged(TListControlItems::TChange change, int index);
  void ShowItemText();
  void TypeChar(unsigned code);
  TListControlItems* FItems;
  TCanvas* FCanvas;
  int FItemIndex = -1;
  int FLoadedItemIndex = -1;  // the layout's ItemIndex, applied once its items are read
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FItemHeight = 16;
  int FMaxLength = 0;
  bool FDroppedDown = false;
  int FSelStart = 0;
  int FSelLength = 0;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnSelect;
  TNotifyEvent FOnDropDown;
  TNotifyEvent FOnCloseUp;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  QM_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// A list box. Items with objects; ItemIndex (-1 for none; out of range selects nothing). With
// MultiSelect each item has its own Selected flag (ItemIndex is then the focused item);
// without, Selected[i] is ItemIndex == i and selecting an item deselects the other. Setting
// ItemIndex or Selected runs no event; the user's click on an item (WM_LBUTTONDOWN), Up and
// Down keys, and a double click select and run OnClick (and OnDblClick).
//
// Geometry (the model's fixed rows): item i lies at y = (i - TopIndex) * ItemHeight, ItemHeight
// high, across the client width. ItemHeight is 16 unless set (owner-drawn fixed styles) or
// measured (OnMeasureItem of lbOwnerDrawVariable, asked once per item when it is drawn or hit).
// A paint (WM_PAINT) draws every item from TopIndex that shows: owner-drawn styles through
// OnDrawItem with the canvas prepared (the list box's font, highlight colours for a selected
// item), the standard style by writing the text 2 pixels in.
class TCustomListBox : public TWinControl {
  QM_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* GetItems() const noexcept { return FItems; }
  void SetItems(TStrings* items);
  int GetItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int index);
  bool GetMultiSelect() const noexcept { return FMultiSelect; }
  void SetMultiSelect(bool v);
  bool GetExtendedSelect() const noexcept { return FExtendedSelect; }
  void SetExtendedSelect(bool v) noexcept { FExtendedSelect = v; }
  // Selected[i]; EListError "List index out of bounds (%d)" out of range.
  bool GetSelected(int index) const;
  void SetSelected(int index, bool selected);
  int GetSelCount() const;
  bool GetSorted() const { return FItems->GetSorted(); }
  void SetSorted(bool v) { FItems->SetSorted(v); }
  TListBoxStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TListBoxStyle style) noexcept { FStyle = style; }
  int GetItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(int v) noexcept { FItemHeight = v > 0 ? v : 16; }
  int GetTopIndex() const noexcept { return FTopIndex; }
  void SetTopIndex(int v);
  TBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v) noexcept { FBorderStyle = v; }
  int GetColumns() const noexcept { return FColumns; }
  void SetColumns(int v) noexcept { FColumns = v; }
  bool GetIntegralHeight() const noexcept { return FIntegralHeight; }
  void SetIntegralHeight(bool v) noexcept { FIntegralHeight = v; }
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  void Clear() { FItems->Clear(); }

  // The item at a client point: its index, or -1 outside the items (with `existing`), or the
  // count (without: where a new item would go).
  int ItemAtPos(TPoint pos, bool existing) const;
  // Item `index`'s rectangle (for any index, also out of range).
  TRect ItemRect(int index) const;

  TDrawItemEvent GetOnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent e) { FOnDrawItem = e; }
  TMeasureItemEvent GetOnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent e) { FOnMeasureItem = e; }

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Loaded() override;
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  void Paint();

 private:
  int HeightOf(int index) const;
  void ItemsChanged(TListControlItems::TChange change, int index);
  void UserSelect(int index);
  TListControlItems* FItems;
  TCanvas* FCanvas;
  std::vector<bool> FSelection;
  mutable std::vector<int> FHeights;  // measured heights of lbOwnerDrawVariable, 0 = unknown
  int FItemIndex = -1;
  int FLoadedItemIndex = -1;  // the layout's ItemIndex, applied once its items are read
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  TListBoxStyle FStyle = lbStandard;
  int FItemHeight = 16;
  int FTopIndex = 0;
  TBorderStyle FBorderStyle = bsSingle;
  int FColumns = 0;
  bool FIntegralHeight = false;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TListBox : public TCustomListBox {
  QM_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// ---------------------------------------------------------------------------------------------
// A group box: a frame with a caption that holds other controls. Its children are aligned
// inside the frame: below the caption (the text height of its font) and 2 pixels in on every
// side (1 without Ctl3D). A paint (WM_PAINT) runs Paint.
class TCustomGroupBox : public TCustomControl {
  QM_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* owner);

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  QM_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

namespace StdCtrls {
// Registers the unit's classes with the component stream reader (done once when the platform
// library loads; calling it again does no harm).
void RegisterClasses();
}  // namespace StdCtrls
