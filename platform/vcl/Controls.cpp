/*
 * Keeps the control tree of a VCL-style GUI toolkit working: parent links, geometry, alignment,
 * look inherited from the parent, windows, mouse and key dispatch, and drag and drop. Many setters
 * store a value and send a CM_ message through Perform, which runs the replaceable window
 * procedure and normally ends in WndProc, whose hooks fire the user's events. Changes of bounds,
 * alignment or visibility go to the parent's AlignControl, which lays out the children and holds
 * back nested requests. A single drag record serves the whole process: BeginDrag fills it, DragTo
 * moves it across targets, EndDrag clears it. Windows are created on demand by GetHandle.
 */
#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

QM_DEFINE_CLASS(TDragObject)
QM_DEFINE_CLASS(TBaseDragControlObject)
QM_DEFINE_CLASS(TDragControlObject)
QM_DEFINE_CLASS(TControlActionLink)
QM_DEFINE_CLASS(TControl, QM_PUBLISHED(TControl, Left, GetLeft, SetLeft),
                QM_PUBLISHED(TControl, Top, GetTop, SetTop),
                QM_PUBLISHED(TControl, Width, GetWidth, SetWidth),
                QM_PUBLISHED(TControl, Height, GetHeight, SetHeight),
                QM_PUBLISHED(TControl, Action, GetAction, SetAction),
                QM_PUBLISHED_DEFAULT(TControl, Align, GetAlign, SetAlign, alNone),
                QM_PUBLISHED(TControl, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TControl, Color, GetColor, SetColor),
                QM_PUBLISHED_DEFAULT(TControl, Cursor, GetCursor, SetCursor, crDefault),
                QM_PUBLISHED_DEFAULT(TControl, DragCursor, GetDragCursor, SetDragCursor, crDrag),
                QM_PUBLISHED_DEFAULT(TControl, DragKind, GetDragKind, SetDragKind, dkDrag),
                QM_PUBLISHED_DEFAULT(TControl, DragMode, GetDragMode, SetDragMode, dmManual),
                QM_PUBLISHED_DEFAULT(TControl, Enabled, GetEnabled, SetEnabled, true),
                QM_PUBLISHED(TControl, Font, GetFont, SetFont),
                QM_PUBLISHED_DEFAULT(TControl, HelpContext, GetHelpContext, SetHelpContext, 0),
                QM_PUBLISHED(TControl, Hint, GetHint, SetHint),
                QM_PUBLISHED_DEFAULT(TControl, ParentColor, GetParentColor, SetParentColor, true),
                QM_PUBLISHED_DEFAULT(TControl, ParentFont, GetParentFont, SetParentFont, true),
                QM_PUBLISHED_DEFAULT(TControl, ParentShowHint, GetParentShowHint, SetParentShowHint, true),
                QM_PUBLISHED(TControl, PopupMenu, GetPopupMenu, SetPopupMenu),
                QM_PUBLISHED(TControl, ShowHint, GetShowHint, SetShowHint),
                QM_PUBLISHED_DEFAULT(TControl, Visible, GetVisible, SetVisible, true),
                QM_PUBLISHED(TControl, OnClick, GetOnClick, SetOnClick),
                QM_PUBLISHED(TControl, OnContextPopup, GetOnContextPopup, SetOnContextPopup),
                QM_PUBLISHED(TControl, OnDblClick, GetOnDblClick, SetOnDblClick),
                QM_PUBLISHED(TControl, OnDragDrop, GetOnDragDrop, SetOnDragDrop),
                QM_PUBLISHED(TControl, OnDragOver, GetOnDragOver, SetOnDragOver),
                QM_PUBLISHED(TControl, OnEndDrag, GetOnEndDrag, SetOnEndDrag),
                QM_PUBLISHED(TControl, OnMouseDown, GetOnMouseDown, SetOnMouseDown),
                QM_PUBLISHED(TControl, OnMouseMove, GetOnMouseMove, SetOnMouseMove),
                QM_PUBLISHED(TControl, OnMouseUp, GetOnMouseUp, SetOnMouseUp),
                QM_PUBLISHED(TControl, OnResize, GetOnResize, SetOnResize),
                QM_PUBLISHED(TControl, OnStartDrag, GetOnStartDrag, SetOnStartDrag))
QM_DEFINE_CLASS(TWinControl, QM_PUBLISHED(TWinControl, Ctl3D, GetCtl3D, SetCtl3D),
                QM_PUBLISHED_DEFAULT(TWinControl, ParentCtl3D, GetParentCtl3D, SetParentCtl3D, true),
                QM_PUBLISHED_DEFAULT(TWinControl, TabOrder, GetTabOrder, SetTabOrder, -1),
                QM_PUBLISHED_DEFAULT(TWinControl, TabStop, GetTabStop, SetTabStop, false),
                QM_PUBLISHED(TWinControl, OnEnter, GetOnEnter, SetOnEnter),
                QM_PUBLISHED(TWinControl, OnExit, GetOnExit, SetOnExit),
                QM_PUBLISHED(TWinControl, OnKeyDown, GetOnKeyDown, SetOnKeyDown),
                QM_PUBLISHED(TWinControl, OnKeyPress, GetOnKeyPress, SetOnKeyPress),
                QM_PUBLISHED(TWinControl, OnKeyUp, GetOnKeyUp, SetOnKeyUp))
QM_DEFINE_CLASS(TCustomControl)
QM_DEFINE_CLASS(TGraphicControl)

// The drag in progress (one at a time, as the mouse is one).
struct DragAccess {
  // A null Source means that no drag exists; BeginDrag refuses to start while it is set. Code that
  // calls out to handlers compares it again afterwards to see whether the drag survived.
  TControl* Source = nullptr;
  // Stays null while the drag is pending and during the source's DoStartDrag; BeginNow fills it.
  TDragObject* Object = nullptr;
  // True only for the default object made by BeginNow. An object supplied by an OnStartDrag
  // handler belongs to the application and is not deleted here.
  bool OwnsObject = false;
  bool Pending = false;  // BeginDrag(false): waiting for the mouse to move
  TPoint Start;          // where the button went down (source client coordinates)
  int Threshold = Controls::DragThreshold;
  // The control that last received an enter or move, and so the one that is owed a dsDragLeave.
  TControl* Target = nullptr;
  // Last position over Target, in the coordinates passed to DragTo; reused for the leave and the
  // drop.
  TPoint TargetPos;
  // The answer of the latest DragOver. EndDrag drops only when this is true.
  bool Accepted = false;

  static void SetObjectState(TDragObject* o, TPoint pos, TObject* target, bool cancelling) {
    o->FDragPos = pos;
    o->FDragTarget = target;
    o->FCancelling = cancelling;
  }
  static void BeginNow(DragAccess& d);
};

namespace {

DragAccess& Drag() {
  static DragAccess drag;
  return drag;
}

// The controls' windows, for Controls::FindControl.
std::unordered_map<HWND, TWinControl*>& WindowOwners() {
  // CreateWnd adds an entry and DestroyWnd erases it before the window is destroyed, so a lookup
  // does not lead to a control whose window has gone.
  static auto* owners = new std::unordered_map<HWND, TWinControl*>;  // lives as long as the process
  return *owners;
}

// The source as OnDragOver/OnDragDrop see it: the control for a control drag.
TObject* DragSourceObject(TDragObject* o) {
  // An object that does not derive from TBaseDragControlObject is handed to the handlers itself,
  // so they can recognise the application's own drag type.
  if (auto* c = dynamic_cast<TBaseDragControlObject*>(o)) return c->GetControl();
  return o;
}

// Calls an event handler if one is assigned and the control is not being destroyed. Reference
// arguments such as `key` or `accept` are forwarded, so the handler's changes reach the caller.
template <class E, class... A>
void Fire(const TComponent* self, const E& handler, A&&... args) {
  if (!handler || self->GetComponentState().Contains(csDestroying)) return;
  E copy = handler;  // the handler may replace itself
  copy(std::forward<A>(args)...);
}

}  // namespace

// =============================================================================================
TCursor TDragObject::GetDragCursor(bool accepted, int /*x*/, int /*y*/) {
  return accepted ? crDrag : crNoDrop;
}

void TDragObject::EndDrag(TObject* /*target*/, int /*x*/, int /*y*/) {}

void TBaseDragControlObject::EndDrag(TObject* target, int x, int y) {
  // Passes the end of the drag to the control, whose DoEndDrag fires OnEndDrag. EndDrag in
  // TControl relies on this and skips its own call for this kind of object.
  if (FControl) FControl->DoEndDrag(target, x, y);
}

TCursor TDragControlObject::GetDragCursor(bool accepted, int /*x*/, int /*y*/) {
  // The control's own DragCursor shows only over a target that accepts; a missing control also
  // gives the no-drop cursor.
  return accepted && GetControl() ? GetControl()->GetDragCursor() : crNoDrop;
}

// =============================================================================================
TControl* TControlActionLink::Control() const { return static_cast<TControl*>(FClient); }

// A property counts as linked while the control's value still equals the action's, so a value set
// by hand on the control breaks the link. The comparison uses the action's current value, so a
// setter below must run before the action stores the new one: with both at "Open", a change to
// "Load" passes; with the action already at "Load", it would be skipped.
bool TControlActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && Control()->GetCaption() == CustomAction()->GetCaption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && Control()->GetEnabled() == CustomAction()->GetEnabled();
}
bool TControlActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() &&
         Control()->GetHelpContext() == CustomAction()->GetHelpContext();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && Control()->GetHint() == CustomAction()->GetHint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && Control()->GetVisible() == CustomAction()->GetVisible();
}
bool TControlActionLink::IsOnExecuteLinked() {
  // Compares handlers, not values: a control with its own OnClick is unlinked and keeps that
  // handler when the action's OnExecute changes.
  return FAction && Control()->GetOnClick() == FAction->GetOnExecute();
}
void TControlActionLink::SetCaption(const String& value) {
  if (IsCaptionLinked()) Control()->SetCaption(value);
}
void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) Control()->SetEnabled(value);
}
void TControlActionLink::SetHelpContext(int value) {
  if (IsHelpContextLinked()) Control()->SetHelpContext(value);
}
void TControlActionLink::SetHint(const String& value) {
  if (IsHintLinked()) Control()->SetHint(value);
}
void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) Control()->SetVisible(value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) Control()->SetOnClick(value);
}

// =============================================================================================
TControl::TControl(TComponent* owner) : TComponent(owner), FFont(new TFont) {
  // Any change inside the font object comes back through FontChange, so editing the font in place
  // has the same effect as SetFont.
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChange);
  // Messages go through this replaceable member rather than straight to WndProc, which lets a
  // caller hook a control by swapping the procedure.
  FWindowProc = TWndMethod(this, &TControl::WndProc);
}

TControl::~TControl() {
  *FAlive = false;
  // Marked as destroying before anything else is taken apart, so that Fire and Resize stay silent
  // during the steps below.
  Destroying();
  DragAccess& d = Drag();
  // The drag goes on without this target; clearing Accepted keeps EndDrag from dropping on a freed
  // control.
  if (d.Target == this) {
    d.Target = nullptr;
    d.Accepted = false;
  }
  // When the source goes, the drag is dropped without an OnEndDrag. The object is deleted only if
  // it was the default one.
  if (d.Source == this) {
    if (d.OwnsObject) delete d.Object;
    d = DragAccess();
  }
  // Unlinks from the parent, which then lays out the remaining children. For a window control the
  // TWinControl part has already been destroyed here, so its focus and window had to be released
  // in that destructor.
  SetParent(nullptr);
  delete FActionLink;
  FActionLink = nullptr;
  delete FFont;
  FFont = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  // Making a control its own parent, or the child of one of its descendants, would close a loop
  // and walks up the parent chain would never end.
  if (parent && (parent == this || (dynamic_cast<TWinControl*>(this) &&
                                    static_cast<TWinControl*>(this)->ContainsControl(parent))))
    throw EInvalidOperation(Controls::SControlParentSetToSelf);
  // Validation comes before the removal, so if it throws the control keeps its old parent.
  if (parent) ValidateContainer(parent);
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* parent) {
  // A parent that is not a window control is ignored, null included, so this call cannot detach a
  // control.
  if (auto* p = dynamic_cast<TWinControl*>(parent)) SetParent(p);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become 0 before the comparison, so asking for width -5 on a control that is
  // already 0 wide changes nothing.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // This early exit also lets the layout settle: setting bounds that are already in place asks for
  // no new alignment.
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  bool resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // Alignment runs before Resize and may change the bounds again, so an OnResize handler sees the
  // size after the parent has laid the control out.
  RequestAlign();
  if (resized && !GetComponentState().Contains(csDestroying)) Resize();
}

TRect TControl::GetClientRect() const { return {0, 0, FWidth, FHeight}; }

// Adds the frame, the difference between outer and client width. With an outer width of 100 and a
// client width of 96, asking for 200 sets the width to 204.
void TControl::SetClientWidth(int v) { SetWidth(v + (FWidth - GetClientWidth())); }

void TControl::SetClientHeight(int v) { SetHeight(v + (FHeight - GetClientHeight())); }

// Adds up positions along the parent chain; a control without a parent uses its own Left and Top
// as the origin. With a top parent at (100, 50) and a child at (10, 20), the child's origin is
// (110, 70), so its client point (3, 4) is (113, 74) on the screen.
TPoint TControl::GetClientOrigin() const {
  if (!FParent) return {FLeft, FTop};
  TPoint p = FParent->GetClientOrigin();
  return {p.x + FLeft, p.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = GetClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = GetClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  // The message goes out with the new state already stored, and the parent is asked to lay out
  // only after VisibleChanged has run. Hidden controls take no part in the layout, so the space is
  // given up or claimed here.
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
  RequestAlign();
}

void TControl::Show() { SetVisible(true); }

void TControl::Hide() { SetVisible(false); }

// Visible only says what was asked for; a control shows when its whole chain of parents shows too.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Perform(CM_ENABLEDCHANGED);
}

String TControl::GetText() const { return FText; }

void TControl::SetText(const String& text) {
  if (text == GetText()) return;
  FText = text;
  Perform(CM_TEXTCHANGED);
}

// Copies the values into the control's own font, so the caller keeps its object. The resulting
// change arrives in FontChange.
void TControl::SetFont(TFont* font) { FFont->Assign(font); }

void TControl::FontChange(TObject* /*sender*/) {
  // A font change normally means the control has a font of its own now. The flag marks a copy made
  // by ParentFontChanged, which must not stop the control from following its parent.
  if (!FChangingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
  if (v == FParentFont) return;
  FParentFont = v;
  // Turning this on fetches the parent's font at once; turning it off leaves the present font in
  // place.
  if (v && FParent) Perform(CM_PARENTFONTCHANGED);
}

// A colour, hint flag or 3-D look that changes stops following the parent, as in the class
// library; setting the value the control already has changes nothing (so a layout that writes
// the inherited value back reads as it was).
void TControl::SetColor(TColor color) {
  if (color == FColor) return;
  FParentColor = false;
  FColor = color;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  FParentColor = v;
  // Writes the field directly because SetColor would clear the flag that was just set.
  if (v && FParent) FColor = FParent->GetColor();
}

void TControl::SetHint(const String& hint) { FHint = hint; }

void TControl::SetShowHint(bool v) {
  if (v == FShowHint) return;
  FShowHint = v;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool v) {
  FParentShowHint = v;
  if (v && FParent) FShowHint = FParent->GetShowHint();
}

void TControl::SetCursor(TCursor c) { FCursor = c; }

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  FPopupMenu = menu;
  // Asks to be told when the menu is freed, so that Notification can clear the pointer.
  if (menu) menu->FreeNotification(this);
}

TBasicAction* TControl::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TControl::SetAction(TBasicAction* action) {
  if (!action) {
    delete FActionLink;
    FActionLink = nullptr;
    return;
  }
  // The link is created once and reused when another action is assigned.
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(action);
  FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
  // While the action is still loading, only properties the control has left at their defaults are
  // taken over; otherwise the action's values overwrite the control's.
  ActionChange(action, action->GetComponentState().Contains(csLoading));
  action->FreeNotification(this);
}

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(sender);
  if (!a) return;
  // With checkDefaults on, a property is copied only if it looks untouched: a caption that is
  // empty or equal to the control's name, an empty hint, a missing OnClick, a zero help context,
  // or Enabled and Visible still true. A caption "Save" on a control named "Button1" is kept,
  // while "Button1" is replaced.
  if (!checkDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(a->GetCaption());
  if (!checkDefaults || FEnabled) SetEnabled(a->GetEnabled());
  if (!checkDefaults || FHint.empty()) SetHint(a->GetHint());
  if (!checkDefaults || FVisible) SetVisible(a->GetVisible());
  if (!checkDefaults || !FOnClick) SetOnClick(a->GetOnExecute());
  if (!checkDefaults || FHelpContext == 0) SetHelpContext(a->GetHelpContext());
}

void TControl::DoActionChange(TObject* sender) {
  // Changes reported by anything but the current action are ignored.
  if (sender && sender == GetAction()) ActionChange(sender, false);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FPopupMenu) FPopupMenu = nullptr;
  // A freed action has detached the link already; drop the link object with it.
  if (FActionLink && (FActionLink->GetAction() == component || !FActionLink->GetAction())) {
    delete FActionLink;
    FActionLink = nullptr;
  }
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Properties are in place by now, so the check for defaults can tell which ones were set and
  // must not be overwritten by the action.
  if (TBasicAction* action = GetAction()) ActionChange(action, true);
}

// Sends a message synchronously, without needing a window, and returns the result left by the
// procedure. This is how controls that have no window take part in the same message flow.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  TWndMethod proc = FWindowProc;  // a copy: the procedure may replace itself
  if (proc)
    proc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::DoMouseDown(TMessage& message, TMouseButton button, TShiftState extra) {
  // Controls with csNoStdEvents get no standard mouse events; the same test guards the release,
  // move and key events.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseDown(button, Controls::KeysToShiftState(message.WParam) + extra,
            LoWordSigned(message.LParam), HiWordSigned(message.LParam));
}

void TControl::DoMouseUp(TMessage& message, TMouseButton button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(button, Controls::KeysToShiftState(message.WParam), LoWordSigned(message.LParam),
          HiWordSigned(message.LParam));
}

void TControl::WndProc(TMessage& message) {
  const bool mouseButton =
      message.Msg >= WM_LBUTTONDOWN && message.Msg <= WM_MBUTTONDBLCLK;
  // A disabled control gets no mouse input, as a disabled window gets none.
  if ((mouseButton || message.Msg == WM_MOUSEMOVE) && !FEnabled) return;
  const TPoint pos{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
  DragAccess& drag = Drag();
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // An automatic drag takes the button down for itself, as in the class library (no
      // MouseDown and no click follow).
      if (FDragMode == dmAutomatic) {
        // Stored before BeginDrag, which leaves Start alone; the move test measures the distance
        // from here.
        drag.Start = pos;
        BeginDrag(false);
        return;
      }
      if (message.Msg == WM_LBUTTONDBLCLK) {
        // DblClick comes before MouseDown. csClicked is not set on this path, so releasing the
        // second press fires no further Click.
        if (FControlStyle.Contains(csClickEvents)) DblClick();
        DoMouseDown(message, mbLeft, {ssDouble});
      } else {
        FControlState << csLButtonDown;
        if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
        // Recorded for manual drags as well, so a MouseDown handler that calls BeginDrag(false)
        // has its distance measured from the press.
        drag.Start = pos;
        DoMouseDown(message, mbLeft, {});
      }
      return;
    case WM_RBUTTONDOWN:
      DoMouseDown(message, mbRight, {});
      return;
    case WM_RBUTTONDBLCLK:
      DoMouseDown(message, mbRight, {ssDouble});
      return;
    case WM_MBUTTONDOWN:
      DoMouseDown(message, mbMiddle, {});
      return;
    case WM_MBUTTONDBLCLK:
      DoMouseDown(message, mbMiddle, {ssDouble});
      return;
    case WM_LBUTTONUP: {
      FControlState >> csLButtonDown;
      if (drag.Source == this) {
        // A button released before the threshold was reached cancels the drag silently: no object
        // was made and no OnEndDrag fires. Otherwise the release is the drop.
        if (drag.Pending)
          drag = DragAccess();
        else
          EndDrag(true);
      }
      bool clicked = FControlState.Contains(csClicked);
      // Cleared before Click runs, so a release handled from inside the click cannot click again.
      FControlState >> csClicked;
      // Dragging off the control before releasing cancels the click. The flag also shows that the
      // press began on this control.
      if (clicked && GetClientRect().Contains(pos)) {
        // The shared flag outlives the control, so it can still be read after a handler has
        // deleted `this`.
        std::shared_ptr<const bool> alive = FAlive;
        Click();
        if (!*alive) return;  // the click freed the control
      }
      DoMouseUp(message, mbLeft);
      return;
    }
    case WM_RBUTTONUP: {
      std::shared_ptr<const bool> alive = FAlive;
      DoMouseUp(message, mbRight);
      if (*alive) {
        // The context menu message carries screen coordinates, while mouse messages carry client
        // ones. For an origin of (110, 70), a release at (3, 4) is sent on as (113, 74).
        TPoint screen = ClientToScreen(pos);
        Perform(WM_CONTEXTMENU, 0, MakeLParam(screen.x, screen.y));
      }
      return;
    }
    case WM_MBUTTONUP:
      DoMouseUp(message, mbMiddle);
      return;
    case WM_MOUSEMOVE:
      // Either axis is enough to start the drag. With a start of (10, 10) and a threshold of 5,
      // moving to (14, 13) keeps it pending and (15, 10) begins it.
      if (drag.Source == this && drag.Pending &&
          (std::abs(pos.x - drag.Start.x) >= drag.Threshold ||
           std::abs(pos.y - drag.Start.y) >= drag.Threshold))
        DragAccess::BeginNow(drag);
      if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(Controls::KeysToShiftState(message.WParam), pos.x, pos.y);
      return;
    case WM_CONTEXTMENU: {
      // A non-zero result means someone has already dealt with the request, so no second menu
      // opens.
      if (message.Result != 0) return;
      TPoint screen{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
      bool handled = false;
      // The handler gets client coordinates and can set `handled` to keep the popup menu from
      // opening.
      DoContextPopup(ScreenToClient(screen), handled);
      message.Result = handled ? 1 : 0;
      if (handled) return;
      if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
        // Set before Popup so that the menu's handlers can find out which control it was opened
        // for.
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(screen.x, screen.y);
        message.Result = 1;
      }
      return;
    }
    case CM_VISIBLECHANGED:
      VisibleChanged();
      return;
    case CM_ENABLEDCHANGED:
      EnabledChanged();
      return;
    case CM_TEXTCHANGED:
      TextChanged();
      return;
    case CM_FONTCHANGED:
      FontChanged();
      return;
    case CM_PARENTFONTCHANGED:
      ParentFontChanged();
      return;
    default:
      DefaultHandler(message);
  }
}

void TControl::DefaultHandler(TMessage& message) { message.Result = 0; }

void TControl::VisibleChanged() {}
void TControl::EnabledChanged() {}
void TControl::TextChanged() {}
void TControl::FontChanged() {}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // Marks the change as inherited, so FontChange leaves FParentFont on. It is reset on the
  // exception path too, or later changes made by the user would be taken for inherited ones.
  FChangingParentFont = true;
  try {
    FFont->Assign(FParent->GetFont());
  } catch (...) {
    FChangingParentFont = false;
    throw;
  }
  FChangingParentFont = false;
}

void TControl::Resize() { Fire(this, FOnResize, this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(this, FOnMouseDown, this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(this, FOnMouseUp, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  Fire(this, FOnMouseMove, this, shift, x, y);
}

void TControl::Click() {
  if (GetComponentState().Contains(csDestroying)) return;
  TBasicAction* action = GetAction();
  // An OnClick that differs from the action's OnExecute wins, and the action is not executed. If
  // they are the same, the click goes through the action link, so the handler is not called twice.
  // Without an action, OnClick runs alone.
  if (FOnClick && action && !(FOnClick == action->GetOnExecute())) {
    // Called through a copy because the handler may assign a new OnClick or free the control.
    TNotifyEvent handler = FOnClick;
    handler(this);
  } else if (FActionLink && action) {
    FActionLink->Execute(this);
  } else if (FOnClick) {
    TNotifyEvent handler = FOnClick;
    handler(this);
  }
}

void TControl::DblClick() { Fire(this, FOnDblClick, this); }

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  Fire(this, FOnContextPopup, this, mousePos, handled);
}

// ---------------------------------------------------------------------------------------------
// Dragging. Starting asks the source for a drag object (OnStartDrag); a handler may end the drag
// or free the source, which the steps after it check.
void DragAccess::BeginNow(DragAccess& d) {
  // Cleared before the handler runs, so a mouse move or DragTo from inside OnStartDrag cannot
  // start the drag a second time.
  d.Pending = false;
  TControl* source = d.Source;
  std::shared_ptr<const bool> alive = source->FAlive;
  TDragObject* object = nullptr;
  source->DoStartDrag(object);
  // The liveness test comes first: a freed source must not be used again, and an ended drag must
  // not be given an object. `d` refers to the static record, so it stays valid even when the
  // source is gone.
  if (!*alive || Drag().Source != source) return;
  if (object) {
    d.Object = object;
    d.OwnsObject = false;
  } else {
    d.Object = new TDragControlObject(source);
    d.OwnsObject = true;
  }
  SetObjectState(d.Object, d.Start, nullptr, false);
}

void TControl::BeginDrag(bool immediate, int threshold) {
  DragAccess& d = Drag();
  if (d.Source) return;  // one drag at a time
  d.Source = this;
  // A negative threshold selects the default. Zero makes the first mouse move start the drag,
  // since any distance is at least 0.
  d.Threshold = threshold < 0 ? Controls::DragThreshold : threshold;
  d.Target = nullptr;
  d.Accepted = false;
  if (immediate)
    DragAccess::BeginNow(d);
  else
    d.Pending = true;
}

bool TControl::Dragging() const noexcept { return Drag().Source == this; }

void TControl::EndDrag(bool drop) {
  DragAccess& d = Drag();
  if (d.Source != this) return;
  // The work continues on a copy while the shared record is already empty, so nested calls see no
  // drag and cannot end this one twice.
  DragAccess ended = d;
  d = DragAccess();  // a handler below may start the next drag
  // Nothing has been announced yet at this stage, so there is no one to tell.
  if (ended.Pending || !ended.Object) return;
  TObject* source = DragSourceObject(ended.Object);
  // A target is reported only when a drop was asked for and the last DragOver accepted it; in the
  // other cases the handlers see null.
  TControl* target = drop && ended.Accepted ? ended.Target : nullptr;
  DragAccess::SetObjectState(ended.Object, ended.TargetPos, target, true);
  // The target gets a leave even when a drop follows, so it can remove its drag feedback first.
  // The `accept` answer is not used.
  if (ended.Target) {
    bool accept = false;
    ended.Target->DragOver(source, ended.TargetPos.x, ended.TargetPos.y, dsDragLeave, accept);
  }
  std::shared_ptr<bool> alive = FAlive;
  if (target) target->DragDrop(source, ended.TargetPos.x, ended.TargetPos.y);
  // Without a drop the end is reported at (0, 0).
  const int x = target ? ended.TargetPos.x : 0, y = target ? ended.TargetPos.y : 0;
  // A control drag object tells its control; with a drag object of the application's own the
  // source control is told here, so its OnEndDrag can free that object.
  const bool toldByObject = dynamic_cast<TBaseDragControlObject*>(ended.Object) != nullptr;
  ended.Object->EndDrag(target, x, y);
  if (!toldByObject && *alive) DoEndDrag(target, x, y);
  if (ended.OwnsObject) delete ended.Object;
}

void TControl::DoStartDrag(TDragObject*& dragObject) { Fire(this, FOnStartDrag, this, dragObject); }

void TControl::DoEndDrag(TObject* target, int x, int y) { Fire(this, FOnEndDrag, this, target, x, y); }

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // A control without OnDragOver refuses. One with a handler accepts unless the handler sets
  // `accept` to false.
  accept = static_cast<bool>(FOnDragOver);
  Fire(this, FOnDragOver, this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) { Fire(this, FOnDragDrop, this, source, x, y); }

// Painting and hit order follow the lists, with the end as the front. A control is in just one of
// the two lists, so the other call finds nothing, and the tab order is left alone.
void TControl::BringToFront() {
  if (!FParent) return;
  auto move = [this](auto& list) {
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    // Takes the pointer from the list to keep its element type: `this` is a TControl*, which could
    // not be stored in the list of window controls.
    auto* self = *it;
    list.erase(it);
    list.push_back(self);
  };
  move(FParent->FControls);
  move(FParent->FWinControls);
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto move = [this](auto& list) {
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    auto* self = *it;
    list.erase(it);
    // The mirror of BringToFront: the start of the list is the back.
    list.insert(list.begin(), self);
  };
  move(FParent->FControls);
  move(FParent->FWinControls);
}

// =============================================================================================
TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  Destroying();
  // Focus is given up while the parent chain is still whole, because the form is found through it.
  if (TCustomForm* form = Forms::GetParentForm(this); form && form != this)
    form->DefocusControl(this, true);
  // The windows go before the child objects, so their handles are closed while the lists still
  // name them.
  DestroyHandle();
  while (!FControls.empty() || !FWinControls.empty()) {
    TControl* child = FWinControls.empty() ? FControls.back() : FWinControls.back();
    // Quietly: this control is going, nothing is laid out or told any more.
    FControls.erase(std::remove(FControls.begin(), FControls.end(), child), FControls.end());
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), child),
                       FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), child), FTabList.end());
    child->FParent = nullptr;
    delete child;
  }
}

TControl* TWinControl::GetControl(int index) const {
  if (index < 0 || index >= GetControlCount()) TList::Error(RtlConsts::SListIndexError, index);
  // Numbers the controls without windows first, then the window controls. With 2 of the former,
  // index 3 is FWinControls[1].
  auto n = static_cast<int>(FControls.size());
  return index < n ? FControls[static_cast<size_t>(index)]
                   : FWinControls[static_cast<size_t>(index - n)];
}

void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  // Repeated from SetParent because this method can also be called directly, as can the removal
  // from an old parent below.
  if (control == this || (dynamic_cast<TWinControl*>(control) &&
                          static_cast<TWinControl*>(control)->ContainsControl(this)))
    throw EInvalidOperation(Controls::SControlParentSetToSelf);
  if (control->FParent) control->FParent->RemoveControl(control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // A window control joins the tab order at its end; a control without a window has no place in
    // it.
    FWinControls.push_back(w);
    FTabList.push_back(w);
  } else {
    FControls.push_back(control);
  }
  // Set before the inherited values are fetched, since the messages below read the font and 3-D
  // look through FParent.
  control->FParent = this;
  // Written to the fields directly because the setters would turn off the very flags that are
  // tested here.
  if (control->FParentColor) control->FColor = GetColor();
  if (control->FParentShowHint) control->FShowHint = GetShowHint();
  control->Perform(CM_PARENTFONTCHANGED);
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->Perform(CM_PARENTCTL3DCHANGED);
  AlignControl(control);
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->FParent != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // Focus and window are released while the control is still a child. The cast gives null when
    // ~TControl calls in, because the window part is already destroyed by then.
    if (TCustomForm* form = Forms::GetParentForm(this)) form->DefocusControl(w, true);
    w->DestroyHandle();
  }
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), control),
                     FWinControls.end());
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
  // Lets the remaining aligned children take up the space that was freed.
  Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // Walks up from the given control, so a control contains itself and null is contained nowhere.
  for (const TControl* c = control; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::FindChildControl(const String& name) const {
  // Unnamed controls have empty names, so an empty search must not match them. Only direct
  // children are searched, ignoring case.
  if (name.empty()) return nullptr;
  for (int i = 0; i < GetControlCount(); ++i)
    if (SysUtils::SameText(GetControl(i)->GetName(), name)) return GetControl(i);
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  for (int i = 0; i < GetControlCount(); ++i) {
    TWndMethod proc = GetControl(i)->FWindowProc;
    if (proc) proc(message);
    // The first child that leaves a non-zero result ends the broadcast. A message that arrives
    // with such a result gets no further than the first child.
    if (message.Result != 0) return;
  }
}

HWND TWinControl::GetHandle() {
  // Makes the window on first use, so controls can be built and arranged without one.
  if (!FHandle) CreateWnd();
  return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params) {
  // Starts from a fresh record, so nothing the caller had in it remains.
  params = TCreateParams();
  params.Caption = FText;
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // A container leaves its children's area out of its own painting.
  if (GetControlStyle().Contains(csAcceptsControls)) params.Style |= WS_CLIPCHILDREN;
  if (!GetEnabled()) params.Style |= WS_DISABLED;
  if (FTabStop) params.Style |= WS_TABSTOP;
  if (GetVisible()) params.Style |= WS_VISIBLE;
  params.X = GetLeft();
  params.Y = GetTop();
  params.Width = GetWidth();
  params.Height = GetHeight();
  // The parent's window is used only if it already exists; asking for it through GetHandle would
  // create it as a side effect.
  params.WndParent = GetParent() && GetParent()->HandleAllocated() ? GetParent()->FHandle
                                                                   : FParentWindow;
  params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Messages to the window enter through MainWndProc, which catches exceptions before handing over
  // to the control's procedure.
  FHandle = Windows::CreateModelWindow(TWndMethod(this, &TWinControl::MainWndProc), params.Style,
                                       params.ExStyle);
  WindowOwners()[FHandle] = this;
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  // Unregistered first, so FindControl returns null for this handle while the window is being
  // destroyed.
  WindowOwners().erase(FHandle);
  Windows::DestroyWindow(FHandle);
  FHandle = nullptr;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Child windows go before their parent's, from the deepest level up.
  for (TWinControl* w : FWinControls) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // Closes the children's windows too, but only this control's window is made again here; a child
  // gets a new one when its GetHandle is next called.
  DestroyHandle();
  CreateWnd();
}

void TWinControl::MainWndProc(TMessage& message) {
  try {
    TWndMethod proc = GetWindowProc();
    if (proc)
      proc(message);
    else
      WndProc(message);
  } catch (...) {
    Application->HandleException(this);
  }
}

bool TWinControl::CanFocus() const {
  const TCustomForm* form = Forms::GetParentForm(this);
  if (!form) return false;
  // One hidden or disabled ancestor is enough to refuse. The walk stops before the form, whose own
  // state does not count.
  for (const TControl* c = this; c && c != form; c = c->GetParent())
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  TCustomForm* form = Forms::ValidParentForm(this);
  form->FocusControl(this);
}

bool TWinControl::Focused() const { return Screen && Screen->GetActiveControl() == this; }

int TWinControl::GetTabOrder() const {
  if (!GetParent()) return -1;
  const auto& list = GetParent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Moves the control within its parent's tab order; an order out of range puts it last.
void TWinControl::SetTabOrder(int order) {
  if (!GetParent()) return;
  auto& list = GetParent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Removed first, so positions count the other controls only. Moving A to 2 in A, B, C leaves B,
  // C with size 2, so A is appended and ends at index 2.
  list.erase(it);
  if (order < 0 || order >= static_cast<int>(list.size()))
    list.push_back(this);
  else
    list.insert(list.begin() + order, this);
}

void TWinControl::SetCtl3D(bool v) {
  if (v == FCtl3D) return;
  FParentCtl3D = false;
  FCtl3D = v;
  // Only children that still follow their parent take the new value; each that changes passes it
  // on to its own children.
  for (TWinControl* w : FWinControls) w->Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool v) {
  if (v == FParentCtl3D) return;
  FParentCtl3D = v;
  if (v) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::EnableAlign() {
  // An extra call without a matching disable must not push the level below zero.
  if (FAlignLevel == 0) return;
  // Requests that came in while alignment was off are made good by one full layout when the last
  // level is released.
  if (--FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (GetComponentState().Contains(csDestroying)) return;
  if (FAlignLevel > 0) {
    // Only the fact that a request came in is kept, not which control made it.
    FAlignPending = true;
    return;
  }
  // Raised during the layout because SetBounds on a child asks this parent to align again; that
  // nested request stops at the test above instead of recursing.
  ++FAlignLevel;
  try {
    TRect rect = GetClientRect();
    // Lets a derived class shrink the area before the children are placed in it.
    AdjustClientRect(rect);
    AlignControls(control, rect);
  } catch (...) {
    // The level must come back down on failure too, or this control would never lay out its
    // children again.
    --FAlignLevel;
    FAlignPending = false;
    throw;
  }
  --FAlignLevel;
  // Drops the requests that the layout caused by moving the children itself; otherwise a later
  // EnableAlign would repeat the work.
  FAlignPending = false;
}

void TWinControl::AdjustClientRect(TRect& /*rect*/) {}

// The class library's order: top, bottom, left, right, then client; within a group by position
// (the control that asked first among equals), each taking its slice of what is left.
void TWinControl::AlignControls(TControl* control, TRect& rect) {
  static constexpr TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign align : Order) {
    std::vector<TControl*> list;
    for (int i = 0; i < GetControlCount(); ++i) {
      TControl* c = GetControl(i);
      // Hidden controls and those with another alignment take no slice. A fresh list for each
      // group also means that bounds are changed without disturbing the walk.
      if (c->GetAlign() == align && c->GetVisible()) list.push_back(c);
    }
    // Controls nearest the edge come first. For the far edges the sign is turned: bottoms at 300
    // and 280 give -300 and -280, so the one at 300 is placed first.
    auto key = [align](const TControl* c) {
      switch (align) {
        case alTop: return c->GetTop();
        case alBottom: return -(c->GetTop() + c->GetHeight());
        case alLeft: return c->GetLeft();
        case alRight: return -(c->GetLeft() + c->GetWidth());
        default: return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
      int ka = key(a), kb = key(b);
      if (ka != kb) return ka < kb;
      // A newly aligned control goes ahead of others at the same position; the rest keep their
      // list order because the sort is stable.
      return a == control && b != control;
    });
    // In a 200 by 100 area, a top control 20 high gets (0, 0, 200, 20), a left one 50 wide then
    // gets (0, 20, 50, 80), and a client control gets the remaining (50, 20, 150, 80).
    for (TControl* c : list) {
      int w = c->GetWidth(), h = c->GetHeight();
      switch (align) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), h);
          // Reads the height back instead of using `h`, because the control may have settled on a
          // different one in SetBounds.
          rect.Top += c->GetHeight();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - h, rect.Width(), h);
          rect.Bottom -= c->GetHeight();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, w, rect.Height());
          rect.Left += c->GetWidth();
          break;
        case alRight:
          c->SetBounds(rect.Right - w, rect.Top, w, rect.Height());
          rect.Right -= c->GetWidth();
          break;
        default:
          // The area is not reduced here, so several client controls all cover the same rectangle.
          c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
          break;
      }
    }
  }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  int oldW = GetWidth(), oldH = GetHeight();
  TControl::SetBounds(left, top, width, height);
  // A pure move leaves the children where they are, as their positions are relative to this
  // control. The stored size is compared, so limits applied by the base method count.
  if (GetWidth() != oldW || GetHeight() != oldH) Realign();
}

bool TWinControl::Showing() const {
  if (!GetVisible()) return false;
  if (GetParent()) return GetParent()->Showing();
  // A control at the top of the chain shows only if it has been given a foreign parent window.
  return FParentWindow != nullptr;
}

void TWinControl::SetVisible(bool visible) { TControl::SetVisible(visible); }

void TWinControl::KeyDown(Word& key, TShiftState shift) { Fire(this, FOnKeyDown, this, key, shift); }

void TWinControl::KeyUp(Word& key, TShiftState shift) { Fire(this, FOnKeyUp, this, key, shift); }

void TWinControl::KeyPress(char& key) { Fire(this, FOnKeyPress, this, key); }

bool TWinControl::DoKeyDown(TMessage& message) {
  return DoKey(message, &TWinControl::DoKeyDown, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyUp(TMessage& message) {
  return DoKey(message, &TWinControl::DoKeyUp, &TWinControl::KeyUp);
}

// A key message offered to the parent form first when it previews keys (`self` is the same
// Do... step on the form), then to `handler`; true when someone swallowed the key.
bool TWinControl::DoKey(TMessage& message, bool (TWinControl::*self)(TMessage&),
                        void (TWinControl::*handler)(Word&, TShiftState)) {
  TCustomForm* form = Forms::GetParentForm(this);
  // The form may change the key without swallowing it; the new value is in WParam and is read back
  // below, so the control sees the changed key.
  if (form && form != this && form->GetKeyPreview() && (static_cast<TWinControl*>(form)->*self)(message))
    return true;
  auto key = static_cast<Word>(message.WParam);
  if (!GetControlStyle().Contains(csNoStdEvents)) {
    (this->*handler)(key, Controls::KeyDataToShiftState(message.LParam));
    // A handler swallows the key by setting it to 0. Otherwise its value is written back for the
    // default handling.
    if (key == 0) return true;
  }
  message.WParam = key;
  return false;
}

bool TWinControl::DoKeyPress(TMessage& message) {
  TCustomForm* form = Forms::GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && static_cast<TWinControl*>(form)->DoKeyPress(message))
    return true;
  auto ch = static_cast<char>(message.WParam);
  if (!GetControlStyle().Contains(csNoStdEvents)) {
    KeyPress(ch);
    if (ch == 0) return true;
  }
  // Goes through unsigned char so that characters above 127 are not sign-extended: 0xE9 stays 233
  // where char is signed, instead of becoming a huge WParam.
  message.WParam = static_cast<unsigned char>(ch);
  return false;
}

void TWinControl::DoEnter() { Fire(this, FOnEnter, this); }

void TWinControl::DoExit() { Fire(this, FOnExit, this); }

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Default handling is skipped once the form or a handler has swallowed the key.
      if (!DoKeyDown(message)) DefaultHandler(message);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(message)) DefaultHandler(message);
      return;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (!DoKeyPress(message)) DefaultHandler(message);
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_FONTCHANGED: {
      // Runs this control's own FontChanged first; the children then copy the font that is now in
      // force.
      TControl::WndProc(message);
      std::vector<TControl*> children;
      // Works on a copy of the list, since a font handler may add, remove or reorder children
      // during the calls.
      for (int i = 0; i < GetControlCount(); ++i) children.push_back(GetControl(i));
      for (TControl* c : children) c->Perform(CM_PARENTFONTCHANGED);
      return;
    }
    case CM_PARENTCTL3DCHANGED:
      // Stops when the value already matches, so the message goes down only through branches that
      // really change.
      if (FParentCtl3D && GetParent() && FCtl3D != GetParent()->FCtl3D) {
        FCtl3D = GetParent()->FCtl3D;
        for (TWinControl* w : FWinControls) w->Perform(CM_PARENTCTL3DCHANGED);
      }
      return;
    default:
      TControl::WndProc(message);
  }
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Reports only the children owned by `root`; those that belong to another owner are passed over.
  for (int i = 0; i < GetControlCount(); ++i)
    if (GetControl(i)->GetOwner() == root) proc(GetControl(i));
}

// =============================================================================================
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(new TCanvas) {
  // The canvas has a font of its own, so it gets a copy here, and FontChanged renews that copy
  // after each change.
  FCanvas->GetFont()->Assign(GetFont());
}

TCustomControl::~TCustomControl() {
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomControl::FontChanged() {
  TWinControl::FontChanged();
  if (FCanvas) FCanvas->GetFont()->Assign(GetFont());
}

void TCustomControl::WndProc(TMessage& message) {
  // Painting is taken out before the general dispatch, and a zero result reports it as handled.
  if (message.Msg == WM_PAINT) {
    Paint();
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(new TCanvas) {
  FCanvas->GetFont()->Assign(GetFont());
}

TGraphicControl::~TGraphicControl() {
  delete FCanvas;
  FCanvas = nullptr;
}

void TGraphicControl::FontChanged() {
  TControl::FontChanged();
  if (FCanvas) FCanvas->GetFont()->Assign(GetFont());
}

// =============================================================================================
namespace Controls {

TShiftState KeysToShiftState(WPARAM keys) noexcept {
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  // Mouse messages carry no flag for Alt, so its state is read from the keyboard; a negative value
  // means the key is down.
  if (Windows::GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData) noexcept {
  TShiftState s;
  if (Windows::GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (Windows::GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  // For keys it is the other way round: Alt comes from the message itself, while Shift and Ctrl
  // are read from the keyboard.
  if (keyData & 0x20000000) s << ssAlt;
  return s;
}

String GetShortHint(const String& hint) {
  // A hint can hold two texts split by the first bar: "Open|Opens a file" gives "Open" here and
  // "Opens a file" from GetLongHint. Without a bar, both return the whole text.
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

String GetLongHint(const String& hint) {
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(bar + 1);
}

TWinControl* FindControl(HWND window) {
  auto& owners = WindowOwners();
  auto it = owners.find(window);
  return it == owners.end() ? nullptr : it->second;
}

TDragObject* DragObject() noexcept { return Drag().Object; }

TControl* DragSource() noexcept { return Drag().Source; }

// Moves the drag over `target` at the given position, sending leave, enter or move as needed, and
// tells whether the target accepts. A null target means that the mouse is over no control.
bool DragTo(TControl* target, int x, int y) {
  DragAccess& d = Drag();
  if (!d.Source) return false;
  TControl* source = d.Source;
  // Being moved to a target counts as a start, whatever the distance so far.
  if (d.Pending) DragAccess::BeginNow(d);
  // OnStartDrag may have ended the drag, or the call may come from inside that handler before an
  // object exists.
  if (Drag().Source != source || !d.Object) return false;
  TObject* dragged = DragSourceObject(d.Object);
  if (d.Target && d.Target != target) {
    TControl* left = d.Target;
    // Cleared before the handler runs, so that an EndDrag from inside it does not send the old
    // target a second leave.
    d.Target = nullptr;
    bool accept = false;
    left->DragOver(dragged, d.TargetPos.x, d.TargetPos.y, dsDragLeave, accept);
    if (Drag().Source != source) return false;
  }
  // Decided before Target is overwritten: the first call for a control is an enter, the following
  // ones are moves.
  bool entering = d.Target != target;
  d.Target = target;
  d.TargetPos = {x, y};
  // Reset until the new target has answered, so a drag ended from inside its handler does not drop
  // on an old answer.
  d.Accepted = false;
  if (!target) return false;
  bool accept = false;
  target->DragOver(dragged, x, y, entering ? dsDragEnter : dsDragMove, accept);
  if (Drag().Source != source) return false;
  // A nested DragTo or the destruction of the target may have changed the record, in which case
  // this answer no longer applies.
  if (d.Target == target) d.Accepted = accept;
  if (d.Object) DragAccess::SetObjectState(d.Object, {x, y}, target, false);
  return accept;
}

}  // namespace Controls

// Handles painting in the same way as TCustomControl, for a control that has no window and
// receives the message by other means.
void TGraphicControl::WndProc(TMessage& message) {
  if (message.Msg == WM_PAINT) {
    Paint();
    message.Result = 0;
    return;
  }
  inherited::WndProc(message);
}
