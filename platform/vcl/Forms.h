// The class library's Forms unit: forms, frames, data modules, the application and the screen,
// the application events, and the modal loop of the model.
//
// Forms read their layout. A form class's text form file is a resource of the library that
// defines the class: RT_RCDATA under the class name in capitals ("TFORMCONFIG"), registered with
// the library's other resources (win/Windows.h); a text registered with
// Forms::RegisterFormResource serves where there is no such resource (tests, the host's own
// forms). The class's constructor calls InitInheritedComponent, which reads the layouts of the
// class and of its ancestors (the first ancestor's first) through the component stream reader,
// binds the form's fields to the components of those names and runs OnCreate.
//
// The modal loop: ShowModal shows the form and then repeatedly delivers the posted messages and
// asks the host's modal handler (QMHostHooks) for one step: the handler acts on the form (sets
// values, clicks buttons, advances the clock so that timers fire) and answers whether it has more
// to do. An exception raised by a step is shown (Application->HandleException) and the form
// stays open, as the class library's modal loop does. The loop ends when the form's ModalResult
// becomes non-zero and the form agrees to close (CloseQuery, OnClose). When the handler has
// nothing more to do (or there is none) and no result is set, the form closes with mrCancel and
// the host is told (QMHostHooks::Report).
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Messages.h"

#include <memory>
#include <vector>

class TCustomForm;
class TForm;
class TMainMenu;
class TApplicationEvents;

QM_EXCEPTION(EResNotFound, Exception)

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

// Message boxes (Application->MessageBox): button sets, icons, default buttons and answers.
// The answers have the numbers of the modal results above.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

QM_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = Set<TBorderIcon>;
QM_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
QM_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
        poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
QM_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
QM_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = Set<TFormStateItem>;

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = TClosure<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TClosure<void(TObject* Sender, Exception* E)>;
using TShortCutEvent = TClosure<void(TMessage& Msg, bool& Handled)>;

// One field of a form, frame or data module bound by name to a component of its layout.
struct TFieldBinding {
  const char* Name;
  TComponent** Field;
  TClass FieldClass;
  template <class T>
  static TFieldBinding Of(const char* name, T*& field) {
    static_assert(std::is_base_of_v<TComponent, T>);
    return {name, reinterpret_cast<TComponent**>(&field), T::StaticClass()};
  }
};
// QM_FIELD(btnOK) binds the field btnOK to the component named "btnOK".
#define QM_FIELD(Field) ::TFieldBinding::Of(#Field, Field)

namespace Forms {
inline constexpr const char* SResNotFound = "Resource %s not found";
inline constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
inline constexpr const char* SVisibleChanged = "Cannot change Visible in OnShow or OnHide";

// A layout registered directly under a class name (a copy is kept), for classes whose module
// has no RT_RCDATA resource of that name. The text form of a form file, or its binary form.
// Registering a name again replaces its text; unregistering an unknown name does nothing.
void RegisterFormResource(const String& className, const String& text);
void UnregisterFormResource(const String& className);
// The registered text of a class name (ignoring case); false when there is none.
bool FindFormResource(const String& className, String& text);

// Reads the layouts of `instance`'s class chain, from the first ancestor below `rootAncestor`
// that has one down to the instance's own class, into `instance` (the component stream reader
// creates the owned components and sets the properties), then binds the fields by name. A
// field whose component is missing, or of another class, raises EReadError ("Component %s not
// found", "Component %s is not a %s"): a layout that does not fit its class is a fault found at
// once, not a null pointer met later. Answers false (nothing read) when no class of the chain
// has a layout.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor,
                            std::initializer_list<TFieldBinding> fields);

// The form that (directly or through its parents) contains the control, or null.
TCustomForm* GetParentForm(const TControl* control);
// The same; EInvalidOperation "Control '%s' has no parent window" when there is none.
TCustomForm* ValidParentForm(const TControl* control);

// Windows of the model made for objects that are not controls (timers, the popup list).
HWND AllocateHWnd(const TWndMethod& method);
void DeallocateHWnd(HWND window);
}  // namespace Forms

// ---------------------------------------------------------------------------------------------
class TScrollingWinControl : public TWinControl {
  QM_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
  bool GetAutoScroll() const noexcept { return FAutoScroll; }
  void SetAutoScroll(bool v) noexcept { FAutoScroll = v; }

 private:
  bool FAutoScroll = true;
};

// A form. Its client area lies inside a frame that depends on the border style: no frame for
// bsNone; otherwise 4 pixels on each side (3 for bsDialog, bsSingle and bsToolWindow) and a
// caption bar of 19 pixels (15 for the tool-window styles) above.
class TCustomForm : public TScrollingWinControl {
  QM_CLASS(TCustomForm, TScrollingWinControl)
 public:
  // A form without layout (the class library's CreateNew). A form class with a layout calls
  // InitInheritedComponent at the end of its constructor.
  explicit TCustomForm(TComponent* owner);
  // Runs OnDestroy (see BeforeDestruction), leaves the screen and the application.
  ~TCustomForm() override;
  // The class library runs OnDestroy before any destructor. C++ cannot: by the time this class's
  // destructor runs, the derived form class's part is gone. So a form class whose OnDestroy is
  // one of its own methods calls BeforeDestruction first thing in its destructor, which marks
  // the form as going and runs OnDestroy once. Otherwise ~TCustomForm runs OnDestroy, but only a
  // handler of another object: one bound to the form itself is skipped there.
  void BeforeDestruction();

  // Reads the layout of this form's class chain (below TForm and TCustomForm) and binds
  // `fields`, then runs OnCreate. EResNotFound "Resource <class name> not found" when no class
  // of the chain has a layout.
  void InitInheritedComponent(std::initializer_list<TFieldBinding> fields = {});

  // Showing and closing.
  void Show();
  void Hide() { SetVisible(false); }
  // Runs CloseQuery, then OnClose with the default action (caHide; a modal form's result
  // becomes mrCancel); caFree releases the form, caNone keeps it open.
  void Close();
  // OnCloseQuery's answer (true without handler).
  virtual bool CloseQuery();
  // Frees the form once the message loop runs (CM_RELEASE posted to it).
  void Release();
  // See the modal loop above. EInvalidOperation "Cannot make a visible window modal" for a form
  // that is visible, disabled or modal already.
  virtual TModalResult ShowModal();
  TModalResult GetModalResult() const noexcept { return FModalResult; }
  void SetModalResult(TModalResult r) noexcept { FModalResult = r; }
  TFormState GetFormState() const noexcept { return FFormState; }
  bool GetActive() const noexcept { return FActive; }

  void SetVisible(bool visible) override;
  bool Showing() const override { return GetVisible(); }
  TRect GetClientRect() const override;
  TPoint GetClientOrigin() const override;

  // Focus.
  TWinControl* GetActiveControl() const noexcept { return FActiveControl; }
  // Makes `control` the focused control (it must be on this form); see TWinControl::SetFocus.
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  void SetFocus() override;
  // Moves the focus: CM_EXIT to the control that had it, CM_ENTER to the new one (OnExit,
  // OnEnter). The model tells only these two controls, not their parents.
  bool SetFocusedControl(TWinControl* control);
  // A control that leaves the form (or is freed) gives up the focus and the active control.
  void DefocusControl(TWinControl* control, bool removing);
  TWinControl* GetFocusedControl() const noexcept { return FFocusedControl; }

  // Shortcuts: OnShortCut, the main menu, then the action lists the form owns; true when one
  // of them ran a command.
  virtual bool IsShortCut(TShortCut shortCut);

  TFormBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons GetBorderIcons() const noexcept { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons) noexcept { FBorderIcons = icons; }
  TFormStyle GetFormStyle() const noexcept { return FFormStyle; }
  void SetFormStyle(TFormStyle s) noexcept { FFormStyle = s; }
  TPosition GetPosition() const noexcept { return FPosition; }
  void SetPosition(TPosition p) noexcept { FPosition = p; }
  TWindowState GetWindowState() const noexcept { return FWindowState; }
  void SetWindowState(TWindowState s) noexcept { FWindowState = s; }
  TMainMenu* GetMenu() const noexcept { return FMenu; }
  void SetMenu(TMainMenu* menu);
  bool GetKeyPreview() const noexcept { return FKeyPreview; }
  void SetKeyPreview(bool v) noexcept { FKeyPreview = v; }
  TIcon* GetIcon() const noexcept { return FIcon; }
  void SetIcon(TIcon* icon);
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  int GetPixelsPerInch() const noexcept { return FPixelsPerInch; }
  void SetPixelsPerInch(int v) noexcept { FPixelsPerInch = v; }
  bool GetScaled() const noexcept { return FScaled; }
  void SetScaled(bool v) noexcept { FScaled = v; }
  bool GetOldCreateOrder() const noexcept { return FOldCreateOrder; }
  void SetOldCreateOrder(bool v) noexcept { FOldCreateOrder = v; }
  int GetTextHeight() const noexcept { return FTextHeight; }
  void SetTextHeight(int v) noexcept { FTextHeight = v; }

  TNotifyEvent GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent e) { FOnCreate = e; }
  TNotifyEvent GetOnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent e) { FOnDestroy = e; }
  TNotifyEvent GetOnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent e) { FOnShow = e; }
  TNotifyEvent GetOnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent e) { FOnHide = e; }
  TCloseEvent GetOnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent e) { FOnClose = e; }
  TCloseQueryEvent GetOnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent e) { FOnCloseQuery = e; }
  TNotifyEvent GetOnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent e) { FOnActivate = e; }
  TNotifyEvent GetOnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent e) { FOnDeactivate = e; }
  TShortCutEvent GetOnShortCut() const { return FOnShortCut; }
  void SetOnShortCut(TShortCutEvent e) { FOnShortCut = e; }

  void WndProc(TMessage& message) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void CreateParams(TCreateParams& params) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  void VisibleChanged() override;

 private:
  friend class TApplication;
  friend class TScreen;
  void CloseModal();
  void SelectFirst();
  bool FDestroyed = false;  // OnDestroy has run
  TModalResult FModalResult = mrNone;
  TFormState FFormState;
  bool FActive = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TMainMenu* FMenu = nullptr;
  bool FKeyPreview = false;
  TIcon* FIcon;
  TCanvas* FCanvas;
  int FPixelsPerInch = 96;
  bool FScaled = true;
  bool FOldCreateOrder = false;
  int FTextHeight = 13;
  std::vector<TFieldBinding> FBindings;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnHide;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TNotifyEvent FOnActivate;
  TNotifyEvent FOnDeactivate;
  TShortCutEvent FOnShortCut;
};

class TForm : public TCustomForm {
  QM_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};
using TFormClass = TClass;

// A frame: a container with its own layout, placed on forms.
class TCustomFrame : public TScrollingWinControl {
  QM_CLASS(TCustomFrame, TScrollingWinControl)
 public:
  explicit TCustomFrame(TComponent* owner);
  // Reads the layout of the frame's class chain (below TFrame) and binds `fields`.
  void InitInheritedComponent(std::initializer_list<TFieldBinding> fields = {});

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TFieldBinding> FBindings;
};

class TFrame : public TCustomFrame {
  QM_CLASS(TFrame, TCustomFrame)
 public:
  explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

// A data module: a non-visual container of components with its own layout, listed by the
// screen.
class TDataModule : public TComponent {
  QM_CLASS(TDataModule, TComponent)
 public:
  explicit TDataModule(TComponent* owner);
  // Runs OnDestroy (see TCustomForm::BeforeDestruction) and leaves the screen.
  ~TDataModule() override;
  void BeforeDestruction();
  // Reads the layout of the class chain (below TDataModule), binds `fields`, runs OnCreate.
  // EResNotFound when there is none.
  void InitInheritedComponent(std::initializer_list<TFieldBinding> fields = {});

  bool GetOldCreateOrder() const noexcept { return FOldCreateOrder; }
  void SetOldCreateOrder(bool v) noexcept { FOldCreateOrder = v; }
  TNotifyEvent GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent e) { FOnCreate = e; }
  TNotifyEvent GetOnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent e) { FOnDestroy = e; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool FOldCreateOrder = false;
  bool FDestroyed = false;
  std::vector<TFieldBinding> FBindings;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
};

// ---------------------------------------------------------------------------------------------
// The screen: every form in front-to-back order (a form shown or activated comes to the front;
// a new form goes behind the others until then), the data modules in creation order, the
// active form and control, and the cursor.
class TScreen : public TComponent {
  QM_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int GetCustomFormCount() const noexcept { return static_cast<int>(FCustomForms.size()); }
  TCustomForm* GetCustomForm(int index) const;
  // The TForm descendants among them, in the same order.
  int GetFormCount() const;
  TForm* GetForm(int index) const;
  int GetDataModuleCount() const noexcept { return static_cast<int>(FDataModules.size()); }
  TDataModule* GetDataModule(int index) const;

  TCustomForm* GetActiveCustomForm() const noexcept { return FActiveCustomForm; }
  TForm* GetActiveForm() const;
  TWinControl* GetActiveControl() const noexcept { return FActiveControl; }
  TCursor GetCursor() const noexcept { return FCursor; }
  void SetCursor(TCursor cursor) noexcept { FCursor = cursor; }
  int GetPixelsPerInch() const noexcept { return 96; }
  int GetWidth() const noexcept { return 1024; }
  int GetHeight() const noexcept { return 768; }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TCustomForm;
  friend class TDataModule;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void BringToFront(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  void SetActiveControl(TWinControl* control);
  std::vector<TCustomForm*> FCustomForms;
  std::vector<TDataModule*> FDataModules;
  TCustomForm* FActiveCustomForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
};

// ---------------------------------------------------------------------------------------------
// The application: owns the IDE's forms; the message loop, idle time and clock of the model;
// exception display and message boxes through the host's hooks.
class TApplication : public TComponent {
  QM_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // The first form made with CreateForm (or set by the host).
  TForm* GetMainForm() const noexcept { return FMainForm; }
  void SetMainForm(TForm* form) noexcept { FMainForm = form; }
  // Makes a form of class T owned by the application into `reference`; the first becomes the
  // main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    if (!FMainForm) {
      if (auto* f = dynamic_cast<TForm*>(static_cast<TComponent*>(reference))) FMainForm = f;
    }
  }

  const String& GetTitle() const noexcept { return FTitle; }
  void SetTitle(const String& title) { FTitle = title; }
  // The program's file (settable by the host: "<host folder>/bcb.exe" or similar).
  const String& GetExeName() const noexcept { return FExeName; }
  void SetExeName(const String& name) { FExeName = name; }
  const String& GetHelpFile() const noexcept { return FHelpFile; }
  void SetHelpFile(const String& name) { FHelpFile = name; }
  const String& GetHint() const noexcept { return FHint; }
  void SetHint(const String& hint);
  bool GetShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool v) noexcept { FShowHint = v; }
  HWND GetHandle();
  bool GetTerminated() const noexcept { return FTerminated; }
  void Terminate() noexcept { FTerminated = true; }

  // The message loop of the model: delivers the posted messages (a form's Release included).
  void ProcessMessages();
  // One idle pass: OnIdle and every TApplicationEvents' OnIdle (Done starts true); when Done
  // stays true, the action updates of every action list (ActnList::ActionLists, in creation
  // order; lists owned, directly or not, by a form that is not visible are skipped). An
  // exception is shown (HandleException) and the pass goes on with the next list.
  void Idle();
  // Moves the model's clock forward: timers fire in due order (Windows::AdvanceClock), posted
  // messages are delivered.
  void AdvanceClock(Int64 ms);

  // Shows the exception being handled (to be called inside a catch block): OnException and
  // every TApplicationEvents' OnException when there are any, else ShowException. EAbort is
  // silent. Outside a catch block it does nothing.
  void HandleException(TObject* sender);
  // Hands the exception's message to the host (QMHostHooks::ShowException).
  void ShowException(Exception* e);

  // A message box: the host's answer (QMHostHooks), or, unanswered, the box's default button
  // (reported to the host). The answer is one of IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE,
  // IDYES, IDNO, always one of the box's own buttons (an unknown button set counts as MB_OK).
  int MessageBox(const String& text, const String& caption, UINT flags = MB_OK);

  // Shortcuts: the active form's IsShortCut, then the main form's.
  bool IsShortCut(TShortCut shortCut);

  // The application's part of the action chains: OnActionExecute/OnActionUpdate and the
  // application events'.
  bool ExecuteAction(TBasicAction* action);
  bool UpdateAction(TBasicAction* action);

  TIdleEvent GetOnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent e) { FOnIdle = e; }
  TExceptionEvent GetOnException() const { return FOnException; }
  void SetOnException(TExceptionEvent e) { FOnException = e; }
  TNotifyEvent GetOnHint() const { return FOnHint; }
  void SetOnHint(TNotifyEvent e) { FOnHint = e; }
  TActionEvent GetOnActionExecute() const { return FOnActionExecute; }
  void SetOnActionExecute(TActionEvent e) { FOnActionExecute = e; }
  TActionEvent GetOnActionUpdate() const { return FOnActionUpdate; }
  void SetOnActionUpdate(TActionEvent e) { FOnActionUpdate = e; }

 private:
  friend class TApplicationEvents;
  void WndProc(TMessage& message);
  TForm* FMainForm = nullptr;
  String FTitle;
  String FExeName;
  String FHelpFile;
  String FHint;
  bool FShowHint = true;
  HWND FHandle = nullptr;
  bool FTerminated = false;
  std::vector<TApplicationEvents*> FEvents;
  TIdleEvent FOnIdle;
  TExceptionEvent FOnException;
  TNotifyEvent FOnHint;
  TActionEvent FOnActionExecute;
  TActionEvent FOnActionUpdate;
};

// Application events: any number of these receive the application's idle, exception, hint and
// action events, in the order they were made (the class library's multicast).
class TApplicationEvents : public TComponent {
  QM_CLASS(TApplicationEvents, TComponent)
 public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;

  TIdleEvent GetOnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent e) { FOnIdle = e; }
  TExceptionEvent GetOnException() const { return FOnException; }
  void SetOnException(TExceptionEvent e) { FOnException = e; }
  TNotifyEvent GetOnHint() const { return FOnHint; }
  void SetOnHint(TNotifyEvent e) { FOnHint = e; }
  TActionEvent GetOnActionExecute() const { return FOnActionExecute; }
  void SetOnActionExecute(TActionEvent e) { FOnActionExecute = e; }
  TActionEvent GetOnActionUpdate() const { return FOnActionUpdate; }
  void SetOnActionUpdate(TActionEvent e) { FOnActionUpdate = e; }

 private:
  TIdleEvent FOnIdle;
  TExceptionEvent FOnException;
  TNotifyEvent FOnHint;
  TActionEvent FOnActionExecute;
  TActionEvent FOnActionUpdate;
};

// The application and the screen of the class library, made with the platform (before any
// code of the host or the add-in runs) and kept for the life of the process.
extern TApplication* Application;
extern TScreen* Screen;
