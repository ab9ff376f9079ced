// The class library's Controls unit: TControl, TWinControl, TCustomControl, TGraphicControl, the
// mouse, key and drag events, control action links and the drag-and-drop protocol.
//
// Parents and children: a control has at most one parent (a TWinControl) and is one of its
// Controls; setting Parent moves it. Controls[] lists the parent's non-windowed children first,
// then its windowed ones, each group in insertion order, as the class library does. A freed
// control leaves its parent; a freed TWinControl frees the children it still has (last first),
// whoever owns them. A class that keeps its own list of children (pages of a page control) must
// free or forget them in its own destructor: by the time ~TWinControl frees the remaining
// children, the derived part of the object is gone.
//
// Events: handlers are closures. While a component is being destroyed (csDestroying) it fires no
// events.
//
// Windows: a TWinControl's handle is a window of the model (Messages.h), made on first use
// (GetHandle) from CreateParams; its window procedure calls the control's WindowProc, which the
// add-in may replace and chain (GetWindowProc/SetWindowProc); the default is WndProc. Perform
// calls WindowProc directly and lets exceptions through; messages that arrive through the window
// (SendMessage, PostMessage) have their exceptions shown by Application->HandleException, as the
// class library's main window procedure does.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <memory>
#include <vector>

class TControl;
class TWinControl;
class TPopupMenu;
class TDragObject;

QM_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
QM_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
QM_ENUM(TDragMode, dmManual, dmAutomatic)
QM_ENUM(TDragKind, dkDrag, dkDock)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Border styles of forms; controls use the first two (TBorderStyle of the class library).
QM_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;
QM_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)

using TCursor = short;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

enum TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption,
  csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
  csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents
};
using TControlStyle = Set<TControlStyleItem>;
enum TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
  csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = Set<TControlStateItem>;

using TMouseEvent =
    TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TClosure<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TClosure<void(TObject* Sender, char& Key)>;
using TDragOverEvent = TClosure<void(TObject* Sender, TObject* Source, int X, int Y,
                                     TDragState State, bool& Accept)>;
using TDragDropEvent = TClosure<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TClosure<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TClosure<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TContextPopupEvent = TClosure<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// What CreateParams fills in before a window is made.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  String WinClassName;
};

// ---------------------------------------------------------------------------------------------
// Drag objects. The one being dragged is Controls::DragObject(). A drag started without an
// object from OnStartDrag gets a TDragControlObject for the source control, freed when the
// drag ends; one from OnStartDrag belongs to whoever made it.
class TDragObject : public TObject {
  QM_CLASS(TDragObject, TObject)
 public:
  // The cursor over a target that accepts (crDrag) or refuses (crNoDrop) the drop.
  virtual TCursor GetDragCursor(bool accepted, int x, int y);
  // Called when the drag ends, with the target that took the drop (or null).
  virtual void EndDrag(TObject* target, int x, int y);
  TPoint GetDragPos() const noexcept { return FDragPos; }
  TObject* GetDragTarget() const noexcept { return FDragTarget; }
  bool GetCancelling() const noexcept { return FCancelling; }

 private:
  friend struct DragAccess;
  TPoint FDragPos;
  TObject* FDragTarget = nullptr;
  bool FCancelling = false;
};

class TBaseDragControlObject : public TDragObject {
  QM_CLASS(TBaseDragControlObject, TDragObject)
 public:
  explicit TBaseDragControlObject(TControl* control) : FControl(control) {}
  TControl* GetControl() const noexcept { return FControl; }
  void SetControl(TControl* control) noexcept { FControl = control; }
  void EndDrag(TObject* target, int x, int y) override;

 private:
  TControl* FControl;
};

class TDragControlObject : public TBaseDragControlObject {
  QM_CLASS(TDragControlObject, TBaseDragControlObject)
 public:
  using TBaseDragControlObject::TBaseDragControlObject;
  // The source control's DragCursor when accepted, crNoDrop otherwise.
  TCursor GetDragCursor(bool accepted, int x, int y) override;
};

// ---------------------------------------------------------------------------------------------
// The link of a control to its action: caption, enabled, hint, help context, visible and the
// click (OnClick = the action's execute handler). Buttons and tool buttons add more in their
// own links.
class TControlActionLink : public TActionLink {
  QM_CLASS(TControlActionLink, TActionLink)
 public:
  using TActionLink::TActionLink;
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  void SetCaption(const String& value) override;
  void SetEnabled(bool value) override;
  void SetHelpContext(int value) override;
  void SetHint(const String& value) override;
  void SetVisible(bool value) override;

 protected:
  bool IsOnExecuteLinked() override;
  void SetOnExecute(const TNotifyEvent& value) override;
  TControl* Control() const;
};

// ---------------------------------------------------------------------------------------------
class TControl : public TComponent {
  QM_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* owner);
  // Leaves its parent and drops its action link.
  ~TControl() override;

  // Parent. Setting it moves the control into the new parent's Controls (EInvalidOperation
  // "A control cannot have itself as its parent" for itself or one of its own children).
  TWinControl* GetParent() const noexcept { return FParent; }
  virtual void SetParent(TWinControl* parent);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

  // Bounds (in the parent's client coordinates).
  int GetLeft() const noexcept { return FLeft; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  int GetTop() const noexcept { return FTop; }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  int GetWidth() const noexcept { return FWidth; }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  int GetHeight() const noexcept { return FHeight; }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  // Moves and sizes in one step; then the parent realigns (for an aligned control) and the
  // control hears Resize when its size changed.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect GetBoundsRect() const noexcept { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The client area: (0, 0, client width, client height). Plain controls: their whole size.
  virtual TRect GetClientRect() const;
  int GetClientWidth() const { return GetClientRect().Width(); }
  void SetClientWidth(int v);
  int GetClientHeight() const { return GetClientRect().Height(); }
  void SetClientHeight(int v);
  // The client origin on the screen, and conversions (the model's screen: a top-level control's
  // Left/Top are screen coordinates; a child adds its parent's client origin).
  virtual TPoint GetClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign GetAlign() const noexcept { return FAlign; }
  void SetAlign(TAlign align);

  // Visible: setting runs the visibility change (CM_VISIBLECHANGED) and realigns the parent.
  bool GetVisible() const noexcept { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show();
  void Hide();
  // Visible with every parent visible (a form: visible).
  virtual bool Showing() const;
  bool GetEnabled() const noexcept { return FEnabled; }
  virtual void SetEnabled(bool enabled);

  // Caption and Text are one value. SetText runs TextChanged (CM_TEXTCHANGED) when it changes.
  virtual String GetText() const;
  virtual void SetText(const String& text);
  String GetCaption() const { return GetText(); }
  void SetCaption(const String& caption) { SetText(caption); }

  // The font: owned; SetFont copies. ParentFont: the control uses its parent's font, until its
  // own font is changed.
  TFont* GetFont() const noexcept { return FFont; }
  void SetFont(TFont* font);
  bool GetParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool v);
  TColor GetColor() const noexcept { return FColor; }
  void SetColor(TColor color);
  bool GetParentColor() const noexcept { return FParentColor; }
  void SetParentColor(bool v);

  const String& GetHint() const noexcept { return FHint; }
  void SetHint(const String& hint);
  bool GetShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool v);
  bool GetParentShowHint() const noexcept { return FParentShowHint; }
  void SetParentShowHint(bool v);
  int GetHelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int v) noexcept { FHelpContext = v; }
  TCursor GetCursor() const noexcept { return FCursor; }
  void SetCursor(TCursor c);
  TBiDiMode GetBiDiMode() const noexcept { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode v) noexcept { FBiDiMode = v; }

  // The popup menu shown on a right click (WM_CONTEXTMENU); free notification clears it.
  TPopupMenu* GetPopupMenu() const noexcept { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  // The action (see TControlActionLink). Assigning during loading keeps what the layout set.
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* action);
  TControlActionLink* GetActionLink() const noexcept { return FActionLink; }

  TControlStyle GetControlStyle() const noexcept { return FControlStyle; }
  void SetControlStyle(TControlStyle s) noexcept { FControlStyle = s; }
  TControlState GetControlState() const noexcept { return FControlState; }
  void SetControlState(TControlState s) noexcept { FControlState = s; }

  // Messages: Perform runs WindowProc with one message and answers its Result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  TWndMethod GetWindowProc() const { return FWindowProc; }
  void SetWindowProc(const TWndMethod& proc) { FWindowProc = proc; }
  // The default window procedure: mouse messages become MouseDown/MouseUp/MouseMove, Click and
  // DblClick; control messages run the change hooks below.
  virtual void WndProc(TMessage& message);
  // Messages nobody handled (the window's own default).
  virtual void DefaultHandler(TMessage& message);

  // Runs the control: OnClick when it is not the action's execute handler, else the action,
  // else OnClick (nothing while disabled is the caller's business, as in the class library).
  virtual void Click();
  virtual void DblClick();

  // Drag and drop. BeginDrag(true) starts at once; BeginDrag(false) starts when the mouse moves
  // `threshold` pixels (Controls::DragThreshold when negative) with the button down.
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends this control's drag: with `drop`, the target under the drag that accepted it receives
  // DragDrop; then OnEndDrag runs with that target (null when not dropped).
  void EndDrag(bool drop);
  bool Dragging() const noexcept;
  TDragMode GetDragMode() const noexcept { return FDragMode; }
  void SetDragMode(TDragMode m) noexcept { FDragMode = m; }
  TDragKind GetDragKind() const noexcept { return FDragKind; }
  void SetDragKind(TDragKind k) noexcept { FDragKind = k; }
  TCursor GetDragCursor() const noexcept { return FDragCursor; }
  void SetDragCursor(TCursor c) noexcept { FDragCursor = c; }
  // The target side: OnDragOver decides (Accept starts true when there is a handler, false
  // without one); OnDragDrop receives the drop. `source` is the dragged control for a control
  // drag, the drag object otherwise.
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int x, int y);

  void BringToFront();
  void SendToBack();
  void Refresh() {}
  void Repaint() {}
  void Invalidate() {}
  void Update() {}

  // Events.
  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent e) { FOnClick = e; }
  TNotifyEvent GetOnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent e) { FOnDblClick = e; }
  TMouseEvent GetOnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent e) { FOnMouseDown = e; }
  TMouseEvent GetOnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent e) { FOnMouseUp = e; }
  TMouseMoveEvent GetOnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent e) { FOnMouseMove = e; }
  TNotifyEvent GetOnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent e) { FOnResize = e; }
  TDragOverEvent GetOnDragOver() const { return FOnDragOver; }
  void SetOnDragOver(TDragOverEvent e) { FOnDragOver = e; }
  TDragDropEvent GetOnDragDrop() const { return FOnDragDrop; }
  void SetOnDragDrop(TDragDropEvent e) { FOnDragDrop = e; }
  TStartDragEvent GetOnStartDrag() const { return FOnStartDrag; }
  void SetOnStartDrag(TStartDragEvent e) { FOnStartDrag = e; }
  TEndDragEvent GetOnEndDrag() const { return FOnEndDrag; }
  void SetOnEndDrag(TEndDragEvent e) { FOnEndDrag = e; }
  TContextPopupEvent GetOnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(TContextPopupEvent e) { FOnContextPopup = e; }

 protected:
  friend class TWinControl;
  friend class TControlActionLink;
  friend class TBaseDragControlObject;
  friend struct DragAccess;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

  // Hooks run by the control messages of the default WndProc.
  virtual void VisibleChanged();   // CM_VISIBLECHANGED
  virtual void EnabledChanged();   // CM_ENABLEDCHANGED
  virtual void TextChanged();      // CM_TEXTCHANGED
  virtual void FontChanged();      // CM_FONTCHANGED
  virtual void ParentFontChanged();  // CM_PARENTFONTCHANGED
  virtual void Resize();           // OnResize
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(TObject* target, int x, int y);
  virtual void DoContextPopup(TPoint mousePos, bool& handled);

  // Actions: the link class of this control, and copying the action's state (all of it, or
  // with `checkDefaults` only into properties still at their defaults).
  virtual TControlActionLink* CreateActionLink();
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  void DoActionChange(TObject* sender);

  // The control's own text storage (GetText/SetText's default).
  String FText;

 private:
  void FontChange(TObject* sender);
  void DoMouseDown(TMessage& message, TMouseButton button, TShiftState extra);
  void DoMouseUp(TMessage& message, TMouseButton button);
  void RequestAlign();
  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TFont* FFont;
  bool FParentFont = true;
  bool FChangingParentFont = false;
  TColor FColor = clWindow;
  bool FParentColor = true;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  int FHelpContext = 0;
  TCursor FCursor = crDefault;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TPopupMenu* FPopupMenu = nullptr;
  TControlActionLink* FActionLink = nullptr;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  TWndMethod FWindowProc;
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  TCursor FDragCursor = crDrag;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TMouseEvent FOnMouseDown;
  TMouseEvent FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TNotifyEvent FOnResize;
  TDragOverEvent FOnDragOver;
  TDragDropEvent FOnDragDrop;
  TStartDragEvent FOnStartDrag;
  TEndDragEvent FOnEndDrag;
  TContextPopupEvent FOnContextPopup;
  // False once the control is freed: what runs a handler that may free the control checks it
  // before touching the control again.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// ---------------------------------------------------------------------------------------------
class TWinControl : public TControl {
  QM_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* owner);
  // Destroys its window, then frees the children it still has (last first).
  ~TWinControl() override;

  // Children.
  int GetControlCount() const noexcept {
    return static_cast<int>(FControls.size() + FWinControls.size());
  }
  // Controls[i]: the non-windowed children first, then the windowed ones. EListError out of
  // range.
  TControl* GetControl(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // True for a child, grandchild, ... or the control itself.
  bool ContainsControl(const TControl* control) const;
  // The direct child of that name (ignoring case), or null.
  TControl* FindChildControl(const String& name) const;
  // Sends a message to every child (Perform), stopping when one sets a non-zero Result.
  void Broadcast(TMessage& message);

  // The window of the model: made on first use from CreateParams. (The class library lays out
  // children only once a window exists; the model lays them out at once, window or not.)
  HWND GetHandle();
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }
  void HandleNeeded() { GetHandle(); }
  // Destroys the window (children's first); the next GetHandle makes a new one.
  void DestroyHandle();
  // Makes the window anew from CreateParams when it exists (a style that only takes effect at
  // creation, such as ES_RIGHT, changed).
  void RecreateWnd();
  HWND GetParentWindow() const noexcept { return FParentWindow; }
  void SetParentWindow(HWND h) noexcept { FParentWindow = h; }

  // Focus. CanFocus: this control and every parent up to its form are visible and enabled.
  // SetFocus makes it the active control of its form (EInvalidOperation "Cannot focus a disabled
  // or invisible window" when it cannot), running OnExit of the control that had the focus and
  // OnEnter of this one.
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  int GetTabOrder() const;
  void SetTabOrder(int order);
  bool GetTabStop() const noexcept { return FTabStop; }
  void SetTabStop(bool v) noexcept { FTabStop = v; }

  bool GetCtl3D() const noexcept { return FCtl3D; }
  void SetCtl3D(bool v);
  bool GetParentCtl3D() const noexcept { return FParentCtl3D; }
  void SetParentCtl3D(bool v);

  // Alignment of the children: DisableAlign/EnableAlign nest; the children are laid out again
  // when the last EnableAlign comes (when something asked for it meanwhile). The order is the
  // class library's: top, bottom, left, right, then client, each group in position order.
  void DisableAlign() noexcept { ++FAlignLevel; }
  void EnableAlign();
  bool AlignDisabled() const noexcept { return FAlignLevel > 0; }
  void Realign();
  void ReAlign() { Realign(); }

  void SetBounds(int left, int top, int width, int height) override;
  bool Showing() const override;
  void SetVisible(bool visible) override;

  // Key events.
  TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent e) { FOnKeyDown = e; }
  TKeyEvent GetOnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent e) { FOnKeyUp = e; }
  TKeyPressEvent GetOnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent e) { FOnKeyPress = e; }
  TNotifyEvent GetOnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent e) { FOnEnter = e; }
  TNotifyEvent GetOnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent e) { FOnExit = e; }

  void WndProc(TMessage& message) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  friend class TControl;
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The window procedure of the model's window: WindowProc, with exceptions shown by the
  // application.
  void MainWndProc(TMessage& message);
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect);
  // Key handling: KeyDown/KeyUp/KeyPress run the events. DoKeyDown/DoKeyUp/DoKeyPress offer
  // the key to the form first when its KeyPreview is on, then to the control; each answers true
  // when the key was swallowed (set to 0), and otherwise leaves the (possibly changed) key in
  // the message for DefaultHandler.
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void KeyPress(char& key);
  bool DoKeyDown(TMessage& message);
  bool DoKeyUp(TMessage& message);
  bool DoKey(TMessage& message, bool (TWinControl::*self)(TMessage&),
             void (TWinControl::*handler)(Word&, TShiftState));
  bool DoKeyPress(TMessage& message);
  virtual void DoEnter();
  virtual void DoExit();

 private:
  void AlignControl(TControl* control);
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FWinControls;
  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  int FAlignLevel = 0;
  bool FAlignPending = false;
  bool FTabStop = false;
  std::vector<TWinControl*> FTabList;  // the windowed children in tab order
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter;
  TNotifyEvent FOnExit;
};

// A windowed control that paints itself on a canvas (whose font is the control's).
class TCustomControl : public TWinControl {
  QM_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  // WM_PAINT reaches Paint.
  void WndProc(TMessage& message) override;

 protected:
  virtual void Paint() {}
  void FontChanged() override;

 private:
  TCanvas* FCanvas;
};

// A control without a window, painted by its parent, with a canvas (whose font is the
// control's).
class TGraphicControl : public TControl {
  QM_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  // WM_PAINT reaches Paint.
  void WndProc(TMessage& message) override;

 protected:
  virtual void Paint() {}
  void FontChanged() override;

 private:
  TCanvas* FCanvas;
};

// ---------------------------------------------------------------------------------------------
namespace Controls {
inline constexpr const char* SControlParentSetToSelf = "A control cannot have itself as its parent";
inline constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";

// The shift state of a mouse message's WParam (MK_ flags) with Alt from the keyboard state.
TShiftState KeysToShiftState(WPARAM keys) noexcept;
// The shift state of a key message: Shift and Ctrl from the keyboard state, Alt from bit 29 of
// the key data.
TShiftState KeyDataToShiftState(LPARAM keyData) noexcept;

// The hint's parts: before and after the first '|' (the whole hint for both without one).
String GetShortHint(const String& hint);
String GetLongHint(const String& hint);

// The windowed control whose window is `window`, or null.
TWinControl* FindControl(HWND window);

// The drag in progress: its object and source control (null when nothing is dragged).
TDragObject* DragObject() noexcept;
TControl* DragSource() noexcept;
// Moves the drag over `target` at (x, y) in the target's client coordinates: the target it
// leaves hears dsDragLeave, the new one dsDragEnter (then dsDragMove on later moves). Answers
// whether the target accepts the drop. A pending BeginDrag(false) starts here. False when no
// drag is in progress.
bool DragTo(TControl* target, int x, int y);
// The pixels the mouse must move before a non-immediate drag starts (5).
inline constexpr int DragThreshold = 5;
}  // namespace Controls
