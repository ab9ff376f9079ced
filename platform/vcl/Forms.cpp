/*
 * Runs the model's forms, frames and data modules: builds them from layouts, shows them, moves
 * activation and focus between them, and closes them. Screen lists the forms, front one first, and
 * decides which is active; Application handles idle work, shortcuts, actions and exceptions.
 * InitInheritedComponent reads the layouts from ancestor to descendant, binds the fields and, for
 * forms and data modules, then fires OnCreate. Event handlers may free the form they belong to, so
 * several operations hold a copy of FAlive and test it once a handler has returned.
 */
#include "vcl/Forms.h"

#include "vcl/QMHostHooks.h"
#include "rtl/SysUtils.h"
#include "vcl/QMVclUtils.h"

#include "rtl/Filer.h"

#include <algorithm>
#include <iostream>
#include <map>

QM_DEFINE_CLASS(EResNotFound)
QM_DEFINE_CLASS(TScrollingWinControl,
                QM_PUBLISHED_DEFAULT(TScrollingWinControl, AutoScroll, GetAutoScroll, SetAutoScroll, true))
QM_DEFINE_CLASS(TCustomForm)
QM_DEFINE_CLASS(TForm, QM_PUBLISHED(TForm, ActiveControl, GetActiveControl, SetActiveControl),
                QM_PUBLISHED_DEFAULT(TForm, BorderIcons, GetBorderIcons, SetBorderIcons, (TBorderIcons{biSystemMenu, biMinimize, biMaximize})),
                QM_PUBLISHED_DEFAULT(TForm, BorderStyle, GetBorderStyle, SetBorderStyle, bsSizeable),
                QM_PUBLISHED(TForm, ClientHeight, GetClientHeight, SetClientHeight),
                QM_PUBLISHED(TForm, ClientWidth, GetClientWidth, SetClientWidth),
                QM_PUBLISHED_DEFAULT(TForm, FormStyle, GetFormStyle, SetFormStyle, fsNormal),
                QM_PUBLISHED(TForm, Icon, GetIcon, SetIcon),
                QM_PUBLISHED_DEFAULT(TForm, KeyPreview, GetKeyPreview, SetKeyPreview, false),
                QM_PUBLISHED(TForm, Menu, GetMenu, SetMenu),
                QM_PUBLISHED(TForm, OldCreateOrder, GetOldCreateOrder, SetOldCreateOrder),
                QM_PUBLISHED(TForm, PixelsPerInch, GetPixelsPerInch, SetPixelsPerInch),
                QM_PUBLISHED_DEFAULT(TForm, Position, GetPosition, SetPosition, poDesigned),
                QM_PUBLISHED_DEFAULT(TForm, Scaled, GetScaled, SetScaled, true),
                QM_PUBLISHED(TForm, TextHeight, GetTextHeight, SetTextHeight),
                QM_PUBLISHED_DEFAULT(TForm, WindowState, GetWindowState, SetWindowState, wsNormal),
                QM_PUBLISHED(TForm, OnActivate, GetOnActivate, SetOnActivate),
                QM_PUBLISHED(TForm, OnClose, GetOnClose, SetOnClose),
                QM_PUBLISHED(TForm, OnCloseQuery, GetOnCloseQuery, SetOnCloseQuery),
                QM_PUBLISHED(TForm, OnCreate, GetOnCreate, SetOnCreate),
                QM_PUBLISHED(TForm, OnDeactivate, GetOnDeactivate, SetOnDeactivate),
                QM_PUBLISHED(TForm, OnDestroy, GetOnDestroy, SetOnDestroy),
                QM_PUBLISHED(TForm, OnHide, GetOnHide, SetOnHide),
                QM_PUBLISHED(TForm, OnShortCut, GetOnShortCut, SetOnShortCut),
                QM_PUBLISHED(TForm, OnShow, GetOnShow, SetOnShow))
QM_DEFINE_CLASS(TCustomFrame)
QM_DEFINE_CLASS(TFrame)
QM_DEFINE_CLASS(TDataModule, QM_PUBLISHED(TDataModule, OldCreateOrder, GetOldCreateOrder, SetOldCreateOrder),
                QM_PUBLISHED(TDataModule, OnCreate, GetOnCreate, SetOnCreate),
                QM_PUBLISHED(TDataModule, OnDestroy, GetOnDestroy, SetOnDestroy))
QM_DEFINE_CLASS(TScreen)
QM_DEFINE_CLASS(TApplication)
QM_DEFINE_CLASS(TApplicationEvents,
                QM_PUBLISHED(TApplicationEvents, OnActionExecute, GetOnActionExecute, SetOnActionExecute),
                QM_PUBLISHED(TApplicationEvents, OnActionUpdate, GetOnActionUpdate, SetOnActionUpdate),
                QM_PUBLISHED(TApplicationEvents, OnException, GetOnException, SetOnException),
                QM_PUBLISHED(TApplicationEvents, OnHint, GetOnHint, SetOnHint),
                QM_PUBLISHED(TApplicationEvents, OnIdle, GetOnIdle, SetOnIdle))

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
const bool registeredClasses = (Classes::RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TDataModule::StaticClass(),
                            TApplicationEvents::StaticClass()}), true);
}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

using QMVclUtils::Fmt;

constexpr const char* SNoParentWindow = "Control '%s' has no parent window";

// Made with the platform, before any code of the host or the add-in runs: the class library's
// Forms unit does the same in its initialization. The two objects live as long as the process.
struct MakeApplication {
  MakeApplication() {
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
    // The hooks let action code reach the application through function objects. The lambdas read
    // the global at each call, so they answer false while Application is null.
    auto& hooks = ActnList::ApplicationActionHooks();
    hooks.ExecuteAction = [](TBasicAction* a) { return Application && Application->ExecuteAction(a); };
    hooks.UpdateAction = [](TBasicAction* a) { return Application && Application->UpdateAction(a); };
  }
};
// Screen and Application above are initialised with a constant, so their nullptr is in place
// before this constructor runs and cannot overwrite what it assigns.
MakeApplication makeApplication;

std::map<String, String>& FormResources() {
  // Created at the first call, so static initialisers in other files can register layouts whatever
  // the order in which files are initialised.
  static auto* resources = new std::map<String, String>;  // lives as long as the process
  return *resources;
}

// The frame around a form's client area, by border style.
struct FrameSize {
  TFormBorderStyle Style;
  // Side is taken off at each of the four edges, Caption once more at the top.
  int Side;
  int Caption;
};
constexpr FrameSize FrameSizes[] = {
    {bsNone, 0, 0},       {bsSingle, 3, 19},     {bsSizeable, 4, 19},
    {bsDialog, 3, 19},    {bsToolWindow, 3, 15}, {bsSizeToolWin, 4, 15},
};
FrameSize FrameOf(TFormBorderStyle style) {
  for (const FrameSize& f : FrameSizes)
    if (f.Style == style) return f;
  // A style missing from the table is treated as bsNone, without a frame.
  return FrameSizes[0];
}

// Hands the exception being handled to every OnException there is; false when there is none.
void ShowThrough(TObject* sender, Exception& e, const TExceptionEvent& own,
                 const std::vector<TApplicationEvents*>& events, bool& any) {
  any = false;
  if (own) {
    any = true;
    TExceptionEvent handler = own;
    handler(sender, &e);
  }
  // A handler may create or free TApplicationEvents objects, which changes the live list. The loop
  // walks a copy and looks each entry up in the live list before using it, so a freed object is
  // skipped. The same pattern serves the hint, idle and action events below.
  std::vector<TApplicationEvents*> copy = events;
  for (TApplicationEvents* ev : copy)
    if (std::find(events.begin(), events.end(), ev) != events.end() && ev->GetOnException()) {
      any = true;
      ev->GetOnException()(sender, &e);
    }
}

void BindFields(TComponent* instance, std::initializer_list<TFieldBinding> fields) {
  for (const TFieldBinding& f : fields)
    *f.Field = Classes::FindFieldComponent(instance, f.Name, f.FieldClass);
}

// The layout of one class: the module's RT_RCDATA resource under the class name in capitals
// (in the module that defines the class), else a text registered directly.
bool FindLayout(TClass cls, String& text) {
  // A resource wins over a registered text of the same class; the registry is asked when the
  // resource is absent or cannot be locked.
  HMODULE module = Windows::FindClassHInstance(cls);
  String name = SysUtils::UpperCase(cls->Name);
  if (HRSRC res = Windows::FindResource(module, TResourceId(name), RT_RCDATA)) {
    HGLOBAL data = Windows::LoadResource(module, res);
    const void* bytes = Windows::LockResource(data);
    DWORD size = Windows::SizeofResource(module, res);
    if (bytes) {
      // The length comes from the resource size, because the data has no terminator to rely on and
      // a binary layout may contain zero bytes.
      text.assign(static_cast<const char*>(bytes), size);
      return true;
    }
  }
  return Forms::FindFormResource(cls->Name, text);
}

// A layout is the text form of a form file, or its binary form ("TPF0" first).
void ReadLayout(const String& layout, TComponent* instance) {
  // compare limits itself to the text there is, so a layout shorter than four characters simply
  // does not match and is read as text.
  if (layout.compare(0, 4, "TPF0") == 0) {
    TStringStream stream(layout);
    stream.ReadComponent(instance);
  } else {
    Classes::ReadComponentResText(layout, instance);
  }
}

// A bound field whose component goes is cleared (the class library clears a form's field when
// its component is freed).
void ClearBoundField(std::vector<TFieldBinding>& bindings, TComponent* component) {
  // The loop does not stop at the first match, since several fields may point to the same
  // component.
  for (TFieldBinding& b : bindings)
    if (*b.Field == component) *b.Field = nullptr;
}

bool IsRootFormClass(TClass c) {
  return c == TForm::StaticClass() || c == TCustomForm::StaticClass();
}

}  // namespace

// =============================================================================================
namespace Forms {

void RegisterFormResource(const String& className, const String& text) {
  // Keys are stored in capitals, so lookups ignore case, and registering a class again replaces
  // its text.
  FormResources()[SysUtils::UpperCase(className)] = text;
}

void UnregisterFormResource(const String& className) {
  FormResources().erase(SysUtils::UpperCase(className));
}

bool FindFormResource(const String& className, String& text) {
  auto& resources = FormResources();
  auto it = resources.find(SysUtils::UpperCase(className));
  if (it == resources.end()) return false;
  text = it->second;
  return true;
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor,
                            std::initializer_list<TFieldBinding> fields) {
  // The chain is collected from the instance's class up to, but not including, rootAncestor, then
  // walked backwards. For TDerived from TBase from TForm, TBase's layout is read first and
  // TDerived's second, so the descendant's values are applied last. A class without a layout is
  // passed over.
  std::vector<TClass> chain;
  for (TClass c = instance->ClassType(); c && c != rootAncestor; c = c->Parent) chain.push_back(c);
  bool any = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    String text;
    if (!FindLayout(*it, text)) continue;
    ReadLayout(text, instance);
    any = true;
  }
  // Without any layout no field is bound; the callers turn this false into EResNotFound.
  if (!any) return false;
  // Binding waits until the whole chain is read, because a field may name a component from any of
  // the layouts.
  BindFields(instance, fields);
  return true;
}

TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  // Climbs to the outermost parent, which may be the control itself. The cast gives null when that
  // is not a form, and a form placed inside another form yields the outer one.
  const TControl* top = control;
  while (top->GetParent()) top = top->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form) throw EInvalidOperation(Fmt(SNoParentWindow, control ? control->GetName().c_str() : ""));
  return form;
}

HWND AllocateHWnd(const TWndMethod& method) { return Windows::CreateModelWindow(method); }

void DeallocateHWnd(HWND window) { Windows::DestroyWindow(window); }

}  // namespace Forms

// =============================================================================================
TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), FIcon(new TIcon), FCanvas(new TCanvas) {
  SetVisible(false);
  SetControlStyle(GetControlStyle() << csAcceptsControls);
  SetBounds(0, 0, 320, 240);
  FCanvas->GetFont()->Assign(GetFont());
  // The form joins the screen's list last, once its icon, canvas and bounds are set.
  if (Screen) Screen->AddForm(this);
}

void TCustomForm::BeforeDestruction() {
  // Called ahead of the destructor, this fires OnDestroy while the derived part still exists. The
  // flag makes a second call do nothing and tells the destructor that the event has had its turn.
  if (FDestroyed) return;
  FDestroyed = true;
  Destroying();
  DoDestroy();
}

TCustomForm::~TCustomForm() {
  Destroying();
  FBindings.clear();  // the fields belong to the derived part, which is gone
  if (!FDestroyed) {
    FDestroyed = true;
    // Only a handler of another object can run here: the form's own class is gone.
    if (FOnDestroy && FOnDestroy.Data() != static_cast<void*>(this)) DoDestroy();
  }
  *FAlive = false;
  // RemoveForm may activate another form and so run its handlers. FAlive is already false by then,
  // so code further up the stack that holds a copy of the flag knows this form is gone.
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  delete FCanvas;
  FCanvas = nullptr;
  delete FIcon;
  FIcon = nullptr;
}

void TCustomForm::InitInheritedComponent(std::initializer_list<TFieldBinding> fields) {
  // Finds the nearest TForm or TCustomForm above the class. Layouts are looked up only for the
  // classes below it.
  TClass root = nullptr;
  for (TClass c = ClassType(); c; c = c->Parent)
    if (IsRootFormClass(c)) {
      root = c;
      break;
    }
  // fsCreating covers the reading of the layouts and is removed on failure too, so an exception
  // does not leave the form marked as being created.
  FFormState << fsCreating;
  try {
    if (!Forms::InitInheritedComponent(this, root, fields))
      throw EResNotFound(Fmt(Forms::SResNotFound, ClassName().c_str()));
  } catch (...) {
    FFormState >> fsCreating;
    throw;
  }
  FFormState >> fsCreating;
  // The bindings are kept so that Notification can clear a field when its component goes. OnCreate
  // comes last and finds the fields filled in.
  FBindings.assign(fields.begin(), fields.end());
  DoCreate();
}

void TCustomForm::Show() {
  SetVisible(true);
  if (Screen && *FAlive) Screen->BringToFront(this);
}

void TCustomForm::Close() {
  // A modal form is not closed here. Setting mrCancel makes the loop in ShowModal call CloseModal,
  // which asks CloseQuery and OnClose.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // This is the proposal OnClose may change: an MDI child minimizes if it has the minimize icon
  // and otherwise stays open, and other forms hide.
  TCloseAction action = FFormStyle == fsMDIChild
                            ? (FBorderIcons.Contains(biMinimize) ? caMinimize : caNone)
                            : caHide;
  DoClose(action);
  switch (action) {
    case caNone:
      return;
    case caHide:
      Hide();
      break;
    case caMinimize:
      FWindowState = wsMinimized;
      break;
    case caFree:
      Release();
      break;
  }
  // caNone has returned by now, so a main form that refuses to close keeps the application
  // running. After caFree the form still exists here, because Release only posts a message.
  if (Application && Application->GetMainForm() == this) Application->Terminate();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) {
    TCloseQueryEvent handler = FOnCloseQuery;
    handler(this, canClose);
  }
  return canClose;
}

// Posting puts the deletion off until messages are dispatched, so a handler of this form can call
// Release and still return into a living object.
void TCustomForm::Release() { Windows::PostMessage(GetHandle(), CM_RELEASE); }

void TCustomForm::CloseModal() {
  // A refusal, from CloseQuery or by OnClose choosing caNone, puts the result back to mrNone, and
  // the loop in ShowModal takes that as a sign to go on.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone)
    FModalResult = mrNone;
  else if (action == caFree)
    Release();
}

TModalResult TCustomForm::ShowModal() {
  // A form already visible, disabled, already modal or an MDI child is refused before any state
  // changes.
  if (GetVisible() || !GetEnabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation(Forms::SCannotShowModal);
  // The shared flag and the copied class name outlive the form, so the loop can detect that it was
  // freed and report it without touching a member.
  std::shared_ptr<const bool> alive = FAlive;
  const String className = ClassName();
  FFormState << fsModal;
  auto gone = [&] {
    QMHostHooks::Report("modal " + className + ": freed while shown, mrCancel");
    return mrCancel;
  };
  try {
    Show();
    if (!*alive) return gone();
    // A result assigned while the form was being shown is dropped; the answer counts from here.
    FModalResult = mrNone;
    bool driverDone = false;
    for (;;) {
      Application->ProcessMessages();
      if (!*alive) return gone();
      // Termination ends the loop with mrCancel and does not ask CloseQuery or OnClose.
      if (Application->GetTerminated())
        FModalResult = mrCancel;
      else if (FModalResult != mrNone)
        CloseModal();
      if (!*alive) return gone();
      if (FModalResult != mrNone) break;
      // The test comes one pass after the driver's last step, so messages posted and a result set
      // by that step are still handled before the form counts as unanswered. Without a ModalStep
      // hook, the first pass sets driverDone and the second cancels.
      if (driverDone) {
        QMHostHooks::Report("modal " + className + ": unanswered, mrCancel");
        FModalResult = mrCancel;
        CloseModal();
        if (!*alive) return gone();
        // Nobody is left to answer a form that refuses to close: it closes all the same.
        FModalResult = mrCancel;
        break;
      }
      auto step = QMHostHooks::Hooks().ModalStep;
      bool more = false;
      if (step) {
        try {
          more = step(this);
        } catch (...) {
          // A freed form cannot be passed on as the sender, so the exception leaves the loop.
          // Otherwise it is shown and the driver gets another step.
          if (!*alive) throw;
          Application->HandleException(this);
          more = true;
        }
      }
      if (!*alive) return gone();
      if (!more) driverDone = true;
    }
    Hide();
  } catch (...) {
    if (*alive) {
      // The modal mark goes before Hide, so handlers that Hide runs no longer see the form as
      // modal.
      FFormState >> fsModal;
      if (GetVisible()) Hide();
    }
    throw;
  }
  FFormState >> fsModal;
  return FModalResult;
}

void TCustomForm::SetVisible(bool visible) {
  if (visible == GetVisible()) return;
  // OnShow and OnHide run with fsShowing set, so a handler that tries to flip Visible gets this
  // exception. Setting the value it already has returns earlier and is harmless.
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation(Forms::SVisibleChanged);
  TScrollingWinControl::SetVisible(visible);
}

void TCustomForm::VisibleChanged() {
  std::shared_ptr<const bool> alive = FAlive;
  FFormState << fsShowing;
  try {
    if (GetVisible())
      DoShow();
    else
      DoHide();
  } catch (...) {
    if (*alive) FFormState >> fsShowing;
    throw;
  }
  // The handler may have freed the form, so the members below are out of reach unless the flag
  // still holds.
  if (!*alive) return;
  FFormState >> fsShowing;
  if (GetVisible()) {
    if (Screen) Screen->SetActiveForm(this);
  } else if (Screen && Screen->GetActiveCustomForm() == this) {
    TCustomForm* next = nullptr;
    // When the active form hides, the first other visible form in the list takes over. The list
    // runs from front to back, so that is the one nearest the front; if there is none, no form is
    // active.
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForm(i) != this && Screen->GetCustomForm(i)->GetVisible()) {
        next = Screen->GetCustomForm(i);
        break;
      }
    Screen->SetActiveForm(next);
  }
}

TRect TCustomForm::GetClientRect() const {
  FrameSize f = FrameOf(FBorderStyle);
  // A bsSizeable form of 320 by 240 has a client area of 320 - 8 = 312 by 240 - 8 - 19 = 213.
  // Forms smaller than their frame give 0, not a negative size.
  return {0, 0, std::max(GetWidth() - 2 * f.Side, 0), std::max(GetHeight() - 2 * f.Side - f.Caption, 0)};
}

TPoint TCustomForm::GetClientOrigin() const {
  FrameSize f = FrameOf(FBorderStyle);
  TPoint o = GetParent() ? TScrollingWinControl::GetClientOrigin() : TPoint{GetLeft(), GetTop()};
  // A bsSizeable form without a parent at (100, 50) has its client area at (104, 73), since 50 + 4
  // + 19 = 73.
  return {o.x + f.Side, o.y + f.Side + f.Caption};
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == FBorderStyle) return;
  // The outer size stays; the client area grows or shrinks with the frame.
  FBorderStyle = s;
  Realign();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  bool loading = GetComponentState().Contains(csLoading);
  // The form itself, controls of another form and controls that cannot take the focus are refused.
  // While a layout is loading CanFocus is not asked, because the form is not ready yet.
  if (control && (control == this || Forms::GetParentForm(control) != this ||
                  (!loading && !control->CanFocus())))
    throw EInvalidOperation(Controls::SCannotFocus);
  FActiveControl = control;
  if (control) control->FreeNotification(this);
  // An inactive form only remembers the control; Screen's SetActiveForm gives it the focus later.
  if (!loading && FActive) SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
  bool wasActive = FActive;
  // The control is set before activation, so SetActiveForm finds it as the one to focus. In a form
  // that was already active, this call has moved the focus itself.
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (FActive) return;
  if (!(GetVisible() && GetEnabled())) throw EInvalidOperation(Controls::SCannotFocus);
  if (Screen) Screen->SetActiveForm(this);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control == FFocusedControl) return true;
  std::shared_ptr<const bool> alive = FAlive;
  TWinControl* old = FFocusedControl;
  // The fields and the screen are updated before any message goes out, so exit and enter handlers
  // see the new focus.
  FFocusedControl = control;
  if (control && control != this) FActiveControl = control;
  if (Screen && FActive) Screen->SetActiveControl(control);
  if (old) old->Perform(CM_EXIT);
  // The exit handler may free the form or move the focus again. In the second case FFocusedControl
  // differs from control, and CM_ENTER is not sent for a control that has already lost its turn.
  if (!*alive) return false;
  if (control && FFocusedControl == control) control->Perform(CM_ENTER);
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (!control) return;
  // Focus is dropped when the control being removed is, or contains, the focused one. Without
  // removing, just the remembered active control is cleared.
  if (removing && FFocusedControl && control->ContainsControl(FFocusedControl)) {
    FFocusedControl = nullptr;
    if (Screen && Screen->GetActiveControl() && control->ContainsControl(Screen->GetActiveControl()))
      Screen->SetActiveControl(nullptr);
  }
  if (FActiveControl && control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

// The first control in tab order that can take the focus, depth first.
void TCustomForm::SelectFirst() {
  // A std::function is used because the lambda calls itself for nested containers.
  std::function<TWinControl*(TWinControl*)> first = [&](TWinControl* parent) -> TWinControl* {
    std::vector<TWinControl*> ordered;
    for (int i = 0; i < parent->GetControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(parent->GetControl(i))) ordered.push_back(w);
    // The stable sort keeps controls with equal TabOrder in their order within the parent.
    std::stable_sort(ordered.begin(), ordered.end(), [](TWinControl* a, TWinControl* b) {
      return a->GetTabOrder() < b->GetTabOrder();
    });
    for (TWinControl* w : ordered) {
      // Skipping a hidden or disabled container skips everything inside it. A control with TabStop
      // is taken before its children are looked at.
      if (!w->GetVisible() || !w->GetEnabled()) continue;
      if (w->GetTabStop()) return w;
      if (TWinControl* inner = first(w)) return inner;
    }
    return nullptr;
  };
  if (TWinControl* w = first(this)) SetFocusedControl(w);
}

bool TCustomForm::IsShortCut(TShortCut shortCut) {
  // Zero stands for no shortcut and must not match menu items or actions that have none.
  if (shortCut == 0) return false;
  std::shared_ptr<const bool> alive = FAlive;
  if (FOnShortCut) {
    TMessage m;
    m.Msg = WM_KEYDOWN;
    // The low byte is the key code and the modifier bits are left out: 0x4053 passes 0x53.
    m.WParam = shortCut & 0xFF;
    bool handled = false;
    TShortCutEvent handler = FOnShortCut;
    handler(m, handled);
    if (handled || !*alive) return handled;
  }
  // The menu is asked before the action lists the form owns, and the first one that takes the
  // shortcut ends the search.
  if (FMenu && FMenu->IsShortCut(shortCut)) return true;
  if (!*alive) return false;
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* list = dynamic_cast<TCustomActionList*>(GetComponent(i)))
      if (list->IsShortCut(shortCut)) return true;
  return false;
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == FMenu) return;
  FMenu = menu;
  // The menu may belong to another owner, so the form asks to be told when it is freed;
  // Notification then clears FMenu.
  if (menu) menu->FreeNotification(this);
}

// The contents are copied into the form's own icon, so the caller's object stays the caller's to
// free.
void TCustomForm::SetIcon(TIcon* icon) { FIcon->Assign(icon); }

void TCustomForm::WndProc(TMessage& message) {
  if (message.Msg == CM_RELEASE) {
    delete this;  // nothing of the form is touched after this
    return;
  }
  TScrollingWinControl::WndProc(message);
}

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TScrollingWinControl::GetChildren(proc, root);
  // Components without a parent, such as menus or timers, are reported only when the form is the
  // root being written, and they follow the child controls.
  if (root != this) return;
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // The tests are independent because one component can be focused, active and bound to a field
  // all at once.
  if (component == FMenu) FMenu = nullptr;
  if (component == FActiveControl) FActiveControl = nullptr;
  if (component == FFocusedControl) FFocusedControl = nullptr;
  ClearBoundField(FBindings, component);
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  // A form is a top-level window, so the child style goes. WS_VISIBLE goes as well, since showing
  // is left to SetVisible.
  params.Style &= ~(WS_CHILD | WS_VISIBLE);
  params.Style |= WS_POPUP | WS_CLIPCHILDREN;
  if (FBorderStyle != bsNone) params.Style |= WS_CAPTION;
  // bsNone gets neither caption nor system menu, even with biSystemMenu set. bsSizeToolWin, by
  // contrast, collects the caption, the thick frame and the tool window style.
  if (FBorderIcons.Contains(biSystemMenu) && FBorderStyle != bsNone) params.Style |= WS_SYSMENU;
  if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) params.Style |= WS_THICKFRAME;
  if (FBorderStyle == bsDialog) params.ExStyle |= WS_EX_DLGMODALFRAME;
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
}

// An exception of OnCreate is shown and the form goes on, as the class library's form does.
void TCustomForm::DoCreate() {
  if (!FOnCreate) return;
  try {
    TNotifyEvent handler = FOnCreate;
    handler(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TCustomForm::DoDestroy() {
  if (!FOnDestroy) return;
  // This can run inside the destructor, where an escaping exception would end the program, so it
  // is shown instead.
  try {
    TNotifyEvent handler = FOnDestroy;
    handler(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TCustomForm::DoShow() {
  if (FOnShow) {
    TNotifyEvent handler = FOnShow;
    handler(this);
  }
}

void TCustomForm::DoHide() {
  if (FOnHide) {
    TNotifyEvent handler = FOnHide;
    handler(this);
  }
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (FOnClose) {
    TCloseEvent handler = FOnClose;
    handler(this, action);
  }
}

void TCustomForm::Activate() {
  if (FOnActivate) {
    TNotifyEvent handler = FOnActivate;
    handler(this);
  }
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) {
    TNotifyEvent handler = FOnDeactivate;
    handler(this);
  }
}

// =============================================================================================
TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {
  SetControlStyle(GetControlStyle() << csAcceptsControls);
  SetBounds(0, 0, 320, 240);
}

void TCustomFrame::InitInheritedComponent(std::initializer_list<TFieldBinding> fields) {
  // Works like the form's version, except that it sets no creating state and fires no OnCreate.
  TClass root = nullptr;
  for (TClass c = ClassType(); c; c = c->Parent)
    if (c == TFrame::StaticClass() || c == TCustomFrame::StaticClass()) {
      root = c;
      break;
    }
  if (!Forms::InitInheritedComponent(this, root, fields))
    throw EResNotFound(Fmt(Forms::SResNotFound, ClassName().c_str()));
  FBindings.assign(fields.begin(), fields.end());
}

void TCustomFrame::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation == opRemove) ClearBoundField(FBindings, component);
}

// =============================================================================================
TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
  if (Screen) Screen->FDataModules.push_back(this);
}

void TDataModule::BeforeDestruction() {
  if (FDestroyed) return;
  FDestroyed = true;
  Destroying();
  if (!FOnDestroy) return;
  try {
    TNotifyEvent handler = FOnDestroy;
    handler(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

TDataModule::~TDataModule() {
  Destroying();
  FBindings.clear();
  // If BeforeDestruction was not called earlier, the event still fires here, but not for a handler
  // of this object, whose derived part is already gone.
  if (!FDestroyed && FOnDestroy && FOnDestroy.Data() != static_cast<void*>(this))
    BeforeDestruction();
  if (Screen) {
    auto& modules = Screen->FDataModules;
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
  }
}

void TDataModule::InitInheritedComponent(std::initializer_list<TFieldBinding> fields) {
  if (!Forms::InitInheritedComponent(this, TDataModule::StaticClass(), fields))
    throw EResNotFound(Fmt(Forms::SResNotFound, ClassName().c_str()));
  // The bindings are in place before OnCreate, so a component freed by that handler has its field
  // cleared.
  FBindings.assign(fields.begin(), fields.end());
  if (FOnCreate) {
    try {
      TNotifyEvent handler = FOnCreate;
      handler(this);
    } catch (...) {
      Application->HandleException(this);
    }
  }
}

void TDataModule::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root != this) return;
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}

void TDataModule::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) ClearBoundField(FBindings, component);
}

// =============================================================================================
TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::GetCustomForm(int index) const {
  if (index < 0 || index >= GetCustomFormCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FCustomForms[static_cast<size_t>(index)];
}

int TScreen::GetFormCount() const {
  return static_cast<int>(std::count_if(FCustomForms.begin(), FCustomForms.end(), [](TCustomForm* f) {
    return f->InheritsFrom(TForm::StaticClass());
  }));
}

TForm* TScreen::GetForm(int index) const {
  int n = 0;
  // The index counts TForm descendants alone: n rises only when the class test passes. An index
  // that is negative or too large matches nothing and ends in the error.
  for (TCustomForm* f : FCustomForms)
    if (f->InheritsFrom(TForm::StaticClass()) && n++ == index) return static_cast<TForm*>(f);
  TList::Error(RtlConsts::SListIndexError, index);
}

TDataModule* TScreen::GetDataModule(int index) const {
  if (index < 0 || index >= GetDataModuleCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FDataModules[static_cast<size_t>(index)];
}

TForm* TScreen::GetActiveForm() const {
  if (FActiveCustomForm && FActiveCustomForm->InheritsFrom(TForm::StaticClass()))
    return static_cast<TForm*>(FActiveCustomForm);
  return nullptr;
}

void TScreen::AddForm(TCustomForm* form) { FCustomForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  FCustomForms.erase(std::remove(FCustomForms.begin(), FCustomForms.end(), form), FCustomForms.end());
  if (FActiveControl && Forms::GetParentForm(FActiveControl) == form) FActiveControl = nullptr;
  if (FActiveCustomForm == form) {
    // Cleared first, so that SetActiveForm finds no old form and the one being destroyed gets no
    // OnDeactivate.
    FActiveCustomForm = nullptr;
    for (TCustomForm* f : FCustomForms)
      if (f->GetVisible()) {
        SetActiveForm(f);
        break;
      }
  }
}

void TScreen::BringToFront(TCustomForm* form) {
  auto it = std::find(FCustomForms.begin(), FCustomForms.end(), form);
  // Index 0 is the front. A form already there, or one not listed, changes nothing.
  if (it == FCustomForms.end() || it == FCustomForms.begin()) return;
  FCustomForms.erase(it);
  FCustomForms.insert(FCustomForms.begin(), form);
}

// Activation: the form that was active hears OnDeactivate, the new one comes to the front,
// hears OnActivate and gives the focus to its active control (or the first control in tab
// order).
void TScreen::SetActiveForm(TCustomForm* form) {
  if (form == FActiveCustomForm) return;
  TCustomForm* old = FActiveCustomForm;
  // The new form is recorded before any handler runs. If OnDeactivate or OnActivate activates yet
  // another form, the later checks find a different value and this call leaves activation and
  // focus to the nested one.
  FActiveCustomForm = form;
  FActiveControl = nullptr;
  if (old) {
    old->FActive = false;
    old->Deactivate();
  }
  if (form && FActiveCustomForm == form) {
    BringToFront(form);
    form->FActive = true;
    std::shared_ptr<const bool> alive = form->FAlive;
    form->Activate();
    if (*alive && FActiveCustomForm == form) {
      if (form->FActiveControl) {
        TWinControl* c = form->FActiveControl;
        // Cleared so that SetFocusedControl does not return early when the same control had the
        // focus before; it gets CM_ENTER again.
        form->FFocusedControl = nullptr;
        form->SetFocusedControl(c);
      } else {
        form->SelectFirst();
      }
    }
  }
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  FActiveControl = control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

// =============================================================================================
TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
  if (FHandle) Windows::DestroyWindow(FHandle);
}

void TApplication::SetHint(const String& hint) {
  if (hint == FHint) return;
  FHint = hint;
  if (FOnHint) FOnHint(this);
  std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events)
    if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->GetOnHint())
      e->GetOnHint()(this);
}

HWND TApplication::GetHandle() {
  // The window is made the first time somebody asks for the handle.
  if (!FHandle) FHandle = Windows::CreateModelWindow(TWndMethod(this, &TApplication::WndProc));
  return FHandle;
}

void TApplication::WndProc(TMessage& message) { message.Result = 0; }

void TApplication::ProcessMessages() { Windows::DispatchPostedMessages(); }

namespace {
// An action list whose owner chain holds a form that is not shown gets no idle update.
bool OnHiddenForm(const TCustomActionList* list) {
  for (TComponent* c = list->GetOwner(); c; c = c->GetOwner())
    if (auto* form = dynamic_cast<TCustomForm*>(c); form && !form->GetVisible()) return true;
  return false;
}
}  // namespace

void TApplication::Idle() {
  bool done = true;
  try {
    if (FOnIdle) {
      TIdleEvent handler = FOnIdle;
      handler(this, done);
    }
    std::vector<TApplicationEvents*> events = FEvents;
    for (TApplicationEvents* e : events)
      if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->GetOnIdle())
        e->GetOnIdle()(this, done);
  } catch (...) {
    HandleException(this);
  }
  // An idle handler that sets done to false claims the round, and the action lists are not
  // updated.
  if (!done) return;
  std::vector<TCustomActionList*> lists = ActnList::ActionLists();
  for (TCustomActionList* list : lists) {
    const auto& now = ActnList::ActionLists();
    // An update may run handlers that free other lists, so each one from the copy is looked up in
    // the current lists first.
    if (std::find(now.begin(), now.end(), list) == now.end() || OnHiddenForm(list)) continue;
    // Each list has its own try, so a failing one does not keep the rest from updating.
    try {
      list->UpdateActions();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::AdvanceClock(Int64 ms) { Windows::AdvanceClock(ms); }

void TApplication::HandleException(TObject* sender) {
  std::exception_ptr current = std::current_exception();
  // This works only while an exception is being handled, that is inside a catch block; elsewhere
  // there is nothing to show.
  if (!current) return;
  auto show = [&](Exception& e) {
    bool any = false;
    try {
      ShowThrough(sender, e, FOnException, FEvents, any);
    } catch (Exception& inner) {
      // An exception thrown by an OnException handler is shown directly and not offered to the
      // handlers again, which could fail in the same way without end.
      ShowException(&inner);
      return;
    } catch (std::exception& inner) {
      Exception wrapped(inner.what());
      ShowException(&wrapped);
      return;
    }
    if (!any) ShowException(&e);
  };
  try {
    // Rethrowing sorts the exception by type. EAbort is caught first, since it is itself an
    // Exception, and ends silently. Other kinds are wrapped, because the handlers take an
    // Exception.
    std::rethrow_exception(current);
  } catch (EAbort&) {
  } catch (Exception& e) {
    show(e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    show(wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    show(wrapped);
  }
}

void TApplication::ShowException(Exception* e) {
  String message = e ? e->Message() : String();
  auto hook = QMHostHooks::Hooks().ShowException;
  // Without a host hook the message goes to standard error, so it is not lost.
  if (hook)
    hook(message);
  else
    std::cerr << "error: " << message << '\n';
}

namespace {
struct BoxType {
  UINT Type;
  std::vector<int> Buttons;
};
const BoxType BoxTypes[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
};
}  // namespace

int TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
  // An unknown type keeps this first entry, a box with OK alone.
  const BoxType* type = &BoxTypes[0];
  for (const BoxType& t : BoxTypes)
    if (t.Type == (flags & MB_TYPEMASK)) type = &t;
  // The default button bits become an index from 0: MB_YESNO with MB_DEFBUTTON2 gives 1, which is
  // IDNO. MB_DEFBUTTON3 gives 2, beyond the two buttons, and falls back to the first, IDYES.
  size_t def = (flags & MB_DEFMASK) >> 8;
  if (def >= type->Buttons.size()) def = 0;
  QMHostHooks::TMessageBoxRequest request;
  request.Text = text;
  request.Caption = caption;
  request.Buttons = type->Buttons;
  request.DefaultButton = type->Buttons[def];
  return QMHostHooks::AnswerMessageBox(request, "message box");
}

bool TApplication::IsShortCut(TShortCut shortCut) {
  TCustomForm* active = Screen ? Screen->GetActiveCustomForm() : nullptr;
  // The active form is asked first and its handlers may free the main form, so this saved pointer
  // is just compared until the screen's list confirms it.
  TForm* main = FMainForm;
  if (active && active->IsShortCut(shortCut)) return true;
  if (main && main != active && Screen) {
    // The main form may have gone meanwhile: only a form the screen still lists is asked.
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForm(i) == main) return main->IsShortCut(shortCut);
  }
  return false;
}

bool TApplication::ExecuteAction(TBasicAction* action) {
  // The application's own handler goes first, then the TApplicationEvents objects in order of
  // creation until one sets handled. The result goes back through the hook installed at start-up.
  bool handled = false;
  if (FOnActionExecute) {
    TActionEvent handler = FOnActionExecute;
    handler(action, handled);
  }
  std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events) {
    if (handled) break;
    if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->GetOnActionExecute())
      e->GetOnActionExecute()(action, handled);
  }
  return handled;
}

bool TApplication::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (FOnActionUpdate) {
    TActionEvent handler = FOnActionUpdate;
    handler(action, handled);
  }
  std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events) {
    if (handled) break;
    if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->GetOnActionUpdate())
      e->GetOnActionUpdate()(action, handled);
  }
  return handled;
}

// =============================================================================================
TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  // Being in this list is what makes the application's events reach the object; the destructor
  // takes it out again.
  if (Application) Application->FEvents.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application) {
    auto& events = Application->FEvents;
    events.erase(std::remove(events.begin(), events.end(), this), events.end());
  }
}
