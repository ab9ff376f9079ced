// The class library's ActnList unit: actions, action lists and action links.
//
// An action is a command with the state of its clients (caption, shortcut, enabled, checked,
// visible, image, hint). Clients (menu items, buttons, tool buttons) hold an action link that
// copies that state when the action is assigned and follows every later change for as long as
// the client's own value still agrees with the action's (the link's Is...Linked). Executing a
// client runs the action.
//
// Ownership: an action belongs to its owner, like any component; an action list holds its
// actions by reference and frees those still in it when it is freed, as the class library does.
// A freed action leaves its list and detaches every link, whose client then has no action.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

#include <memory>
#include <vector>

class TBasicAction;
class TCustomActionList;
class TCustomImageList;

// The 16-bit shortcut value: virtual key in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt
// (the conversions are in Menus.h).
using TShortCut = Word;
using TImageIndex = int;

using TActionEvent = TClosure<void(TBasicAction* Action, bool& Handled)>;
using THintEvent = TClosure<void(String& HintStr, bool& CanShow)>;

// ---------------------------------------------------------------------------------------------
// The link between an action and one client. Owned by the client; registered with the action
// while it links to one.
class TBasicActionLink : public TObject {
  QM_CLASS(TBasicActionLink, TObject)
 public:
  explicit TBasicActionLink(TObject* client);
  ~TBasicActionLink() override;

  TBasicAction* GetAction() const noexcept { return FAction; }
  virtual void SetAction(TBasicAction* action);
  TObject* GetClient() const noexcept { return FClient; }
  // Runs the action on behalf of `component` (its ActionComponent while it runs); false
  // without action. The action or the client may be freed by what it runs: nothing of either is
  // touched afterwards, but for the action's ActionComponent when the action still exists.
  virtual bool Execute(TComponent* component = nullptr);
  virtual bool Update();

  // The action told its clients that something changed (the client updates its display).
  TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  virtual void Change();
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent& /*value*/) {}
  TBasicAction* FAction = nullptr;
  TObject* FClient;
};

class TBasicAction : public TComponent {
  QM_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* owner);
  ~TBasicAction() override;

  // Runs OnExecute; true when there was one.
  virtual bool Execute();
  // Runs OnUpdate; true when there was one.
  virtual bool Update();
  virtual bool HandlesTarget(TObject* /*target*/) { return false; }
  virtual void UpdateTarget(TObject* /*target*/) {}
  virtual void ExecuteTarget(TObject* /*target*/) {}

  void RegisterChanges(TBasicActionLink* link);
  void UnRegisterChanges(TBasicActionLink* link);
  int GetClientCount() const noexcept { return static_cast<int>(FClients.size()); }
  TBasicActionLink* GetClient(int index) const { return FClients.at(static_cast<size_t>(index)); }

  // The client that is running the action, while it runs; null otherwise or once freed.
  TComponent* GetActionComponent() const noexcept { return FActionComponent; }
  void SetActionComponent(TComponent* component);

  TNotifyEvent GetOnExecute() const { return FOnExecute; }
  virtual void SetOnExecute(TNotifyEvent handler);
  TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TNotifyEvent handler) { FOnUpdate = handler; }
  TNotifyEvent OnChange;

  // A token that turns false when the action is freed (for callers that must know whether
  // running the action freed it).
  std::shared_ptr<const bool> AliveToken() const noexcept { return FAlive; }

 protected:
  virtual void Change();
  void Notification(TComponent* component, TOperation operation) override;
  std::vector<TBasicActionLink*> FClients;
  TNotifyEvent FOnExecute;
  TNotifyEvent FOnUpdate;

 private:
  TComponent* FActionComponent = nullptr;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// An action that lives in an action list.
class TContainedAction : public TBasicAction {
  QM_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* owner);
  ~TContainedAction() override;

  // Offers the action to its list's OnExecute, then to the application's (OnActionExecute and
  // the application events), then runs OnExecute. True when one of them handled it.
  bool Execute() override;
  // The same chain for updates: list OnUpdate, application, OnUpdate.
  bool Update() override;

  TCustomActionList* GetActionList() const noexcept { return FActionList; }
  // Moves the action into `list` at its end (out of the list it was in); null: out of any list.
  void SetActionList(TCustomActionList* list);
  const String& GetCategory() const noexcept { return FCategory; }
  void SetCategory(const String& category);
  // The position in its list; -1 outside a list. Setting moves it within the list.
  int GetIndex() const;
  void SetIndex(int index);

  // Streaming: an action is written inside its list.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

 private:
  friend class TCustomActionList;
  friend class TCustomAction;
  TCustomActionList* FActionList = nullptr;
  String FCategory;
};

// An action with the state its clients show. Each setter first tells the linked clients (so
// that each link still compares the client's value with the old one), then stores the value and
// reports the change.
class TCustomAction : public TContainedAction {
  QM_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* owner);

  // Runs the update first; then, when enabled, toggles Checked for AutoCheck and runs the
  // execute chain. False when disabled or nothing handled it.
  bool Execute() override;
  // The update chain; when nothing handled it and the action has no OnExecute, the action is
  // disabled (DisableIfNoHandler, true by default), as the class library does.
  bool Update() override;
  // Runs OnHint; answers whether the hint may show.
  virtual bool DoHint(String& hintStr);

  const String& GetCaption() const noexcept { return FCaption; }
  void SetCaption(const String& caption);
  bool GetChecked() const noexcept { return FChecked; }
  // Checking an action of a group (GroupIndex > 0) unchecks the other actions of that group in
  // the same list.
  void SetChecked(bool checked);
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool enabled);
  int GetHelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int context);
  const String& GetHint() const noexcept { return FHint; }
  void SetHint(const String& hint);
  TImageIndex GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(TImageIndex index);
  TShortCut GetShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  bool GetVisible() const noexcept { return FVisible; }
  void SetVisible(bool visible);
  bool GetAutoCheck() const noexcept { return FAutoCheck; }
  void SetAutoCheck(bool autoCheck);
  int GetGroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int groupIndex);
  bool GetDisableIfNoHandler() const noexcept { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool v) noexcept { FDisableIfNoHandler = v; }
  void SetOnExecute(TNotifyEvent handler) override;
  THintEvent GetOnHint() const { return FOnHint; }
  void SetOnHint(THintEvent handler) { FOnHint = handler; }

 private:
  template <class F>
  void ForEachLink(F f);
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  int FHelpContext = 0;
  String FHint;
  TImageIndex FImageIndex = -1;
  TShortCut FShortCut = 0;
  bool FVisible = true;
  bool FAutoCheck = false;
  int FGroupIndex = 0;
  bool FDisableIfNoHandler = true;
  THintEvent FOnHint;
};

class TAction : public TCustomAction {
  QM_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The link of a client that shows a TCustomAction's state. Each Is...Linked answers whether
// the client follows that part of the action; the base answers true for a TCustomAction. The
// Set... operations are called before the action stores a new value; clients override them to
// copy the value when linked.
class TActionLink : public TBasicActionLink {
  QM_CLASS(TActionLink, TBasicActionLink)
 public:
  using TBasicActionLink::TBasicActionLink;

  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual bool IsAutoCheckLinked();
  virtual bool IsGroupIndexLinked();
  virtual void SetCaption(const String& /*value*/) {}
  virtual void SetChecked(bool /*value*/) {}
  virtual void SetEnabled(bool /*value*/) {}
  virtual void SetHelpContext(int /*value*/) {}
  virtual void SetHint(const String& /*value*/) {}
  virtual void SetImageIndex(int /*value*/) {}
  virtual void SetShortCut(TShortCut /*value*/) {}
  virtual void SetVisible(bool /*value*/) {}
  virtual void SetAutoCheck(bool /*value*/) {}
  virtual void SetGroupIndex(int /*value*/) {}

 protected:
  // The linked action as a TCustomAction, or null.
  TCustomAction* CustomAction() const;
};

// ---------------------------------------------------------------------------------------------
class TCustomActionList : public TComponent {
  QM_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* owner);
  // Frees the actions still in the list, last first.
  ~TCustomActionList() override;

  int GetActionCount() const noexcept { return static_cast<int>(FActions.size()); }
  // Actions[i]; EListError "List index out of bounds (%d)" out of range.
  TContainedAction* GetAction(int index) const;
  TCustomImageList* GetImages() const noexcept { return FImages; }
  void SetImages(TCustomImageList* images);

  // OnExecute/OnUpdate of the list, offered every action of it first.
  virtual bool ExecuteAction(TBasicAction* action);
  virtual bool UpdateAction(TBasicAction* action);
  // Executes the first action (in list order) whose shortcut is `shortCut` and answers what its
  // Execute answers (false for a disabled one); false when none holds it.
  virtual bool IsShortCut(TShortCut shortCut);
  // The idle update of every action in the list, in list order.
  void UpdateActions();

  TActionEvent GetOnExecute() const { return FOnExecute; }
  void SetOnExecute(TActionEvent handler) { FOnExecute = handler; }
  TActionEvent GetOnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TActionEvent handler) { FOnUpdate = handler; }
  TNotifyEvent OnChange;

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  friend class TContainedAction;
  friend class TCustomAction;
  virtual void AddAction(TContainedAction* action);
  virtual void RemoveAction(TContainedAction* action);
  virtual void Change();
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TContainedAction*> FActions;
  TCustomImageList* FImages = nullptr;
  TActionEvent FOnExecute;
  TActionEvent FOnUpdate;
};

class TActionList : public TCustomActionList {
  QM_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

namespace ActnList {
// Every action list that exists, in the order they were made (the idle update's order).
const std::vector<TCustomActionList*>& ActionLists();

// The application's part of the execute and update chains, installed by Forms (Application's
// OnActionExecute / OnActionUpdate and the application events). Null until then.
struct TApplicationActionHooks {
  bool (*ExecuteAction)(TBasicAction* action) = nullptr;
  bool (*UpdateAction)(TBasicAction* action) = nullptr;
};
TApplicationActionHooks& ApplicationActionHooks();
}  // namespace ActnList
