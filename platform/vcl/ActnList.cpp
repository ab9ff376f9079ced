/*
 * Carries state and commands between actions, the links of their clients and the lists that hold
 * them. A state setter of TCustomAction passes the new value through the links, stores it and then
 * calls Change. Running goes the other way: from link to action, then to the list's handler, the
 * application hooks and last the action's own handler. Links and actions point at each other, as
 * do actions and lists, and the register/unregister and add/remove pairs keep both sides in step.
 * A handler may free the action that runs it, so a shared alive token is tested before the action
 * is touched again.
 */
#include "vcl/ActnList.h"

#include "vcl/ImgList.h"

#include <algorithm>

// The defaults given in these tables equal the initial values of the fields in the class (Enabled
// true, ImageIndex -1, GroupIndex 0); change both together.
QM_DEFINE_CLASS(TBasicActionLink)
QM_DEFINE_CLASS(TBasicAction)
QM_DEFINE_CLASS(TContainedAction, QM_PUBLISHED(TContainedAction, Category, GetCategory, SetCategory))
QM_DEFINE_CLASS(TCustomAction)
QM_DEFINE_CLASS(TAction, QM_PUBLISHED_DEFAULT(TAction, AutoCheck, GetAutoCheck, SetAutoCheck, false),
                QM_PUBLISHED(TAction, Caption, GetCaption, SetCaption),
                QM_PUBLISHED_DEFAULT(TAction, Checked, GetChecked, SetChecked, false),
                QM_PUBLISHED_DEFAULT(TAction, Enabled, GetEnabled, SetEnabled, true),
                QM_PUBLISHED_DEFAULT(TAction, GroupIndex, GetGroupIndex, SetGroupIndex, 0),
                QM_PUBLISHED_DEFAULT(TAction, HelpContext, GetHelpContext, SetHelpContext, 0),
                QM_PUBLISHED(TAction, Hint, GetHint, SetHint),
                QM_PUBLISHED_DEFAULT(TAction, ImageIndex, GetImageIndex, SetImageIndex, -1),
                QM_PUBLISHED_DEFAULT(TAction, ShortCut, GetShortCut, SetShortCut, 0),
                QM_PUBLISHED_DEFAULT(TAction, Visible, GetVisible, SetVisible, true),
                QM_PUBLISHED(TAction, OnExecute, GetOnExecute, SetOnExecute),
                QM_PUBLISHED(TAction, OnHint, GetOnHint, SetOnHint),
                QM_PUBLISHED(TAction, OnUpdate, GetOnUpdate, SetOnUpdate))
QM_DEFINE_CLASS(TActionLink)
QM_DEFINE_CLASS(TCustomActionList)
QM_DEFINE_CLASS(TActionList, QM_PUBLISHED(TActionList, Images, GetImages, SetImages),
                QM_PUBLISHED(TActionList, OnExecute, GetOnExecute, SetOnExecute),
                QM_PUBLISHED(TActionList, OnUpdate, GetOnUpdate, SetOnUpdate))

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
const bool registeredClasses = (Classes::RegisterClasses({TAction::StaticClass(), TActionList::StaticClass()}), true);
}  // namespace

namespace {
std::vector<TCustomActionList*>& Lists() {
  // Never deleted, so a list destroyed during static teardown can still take itself out.
  static auto* lists = new std::vector<TCustomActionList*>;  // lives as long as the process
  return *lists;
}
// Compares addresses and reads nothing through the pointer, so it can be asked about a list that
// has been freed.
bool ListExists(const TCustomActionList* list) {
  const auto& lists = Lists();
  return std::find(lists.begin(), lists.end(), list) != lists.end();
}
}  // namespace

namespace ActnList {
// This is the live vector, not a copy: making or freeing an action list while walking it
// invalidates the iterators.
const std::vector<TCustomActionList*>& ActionLists() { return Lists(); }

TApplicationActionHooks& ApplicationActionHooks() {
  static TApplicationActionHooks hooks;
  return hooks;
}
}  // namespace ActnList

// =============================================================================================
TBasicActionLink::TBasicActionLink(TObject* client) : FClient(client) {}

TBasicActionLink::~TBasicActionLink() {
  // Without this the action would keep a pointer to the freed link and call it on its next change.
  if (FAction) FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* action) {
  if (action == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = nullptr;
  // RegisterChanges sets FAction and enters the link among the action's clients, so both sides
  // change together.
  if (action) action->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* component) {
  // A local copy, because the handler may free this link, after which FAction can no longer be
  // read.
  TBasicAction* action = FAction;
  if (!action) return false;
  // Sharing the flag keeps it readable after the action is gone; the action's destructor sets it
  // to false.
  std::shared_ptr<const bool> alive = action->AliveToken();
  action->SetActionComponent(component);
  bool result = false;
  try {
    result = action->Execute();
  } catch (...) {
    // A handler that throws must not leave the component set, so the failing path clears it as the
    // normal one does.
    if (*alive) action->SetActionComponent(nullptr);
    throw;
  }
  if (*alive) action->SetActionComponent(nullptr);
  return result;
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(FAction);
}

// =============================================================================================
TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

// Detaches every link first, so no client keeps pointing at a freed action.
TBasicAction::~TBasicAction() {
  *FAlive = false;
  while (!FClients.empty()) UnRegisterChanges(FClients.back());
}

bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  TNotifyEvent handler = FOnExecute;  // the handler may replace itself
  handler(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  TNotifyEvent handler = FOnUpdate;
  handler(this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* link) {
  if (!link) return;
  // Must come before the assignment below, since UnRegisterChanges sets the link's FAction to
  // null.
  if (link->FAction && link->FAction != this) link->FAction->UnRegisterChanges(link);
  link->FAction = this;
  // Registering the same link twice leaves a single entry, so it is told of each change once.
  if (std::find(FClients.begin(), FClients.end(), link) == FClients.end()) FClients.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
  auto it = std::find(FClients.begin(), FClients.end(), link);
  // A link that is not among the clients is left as it is, its FAction included.
  if (it == FClients.end()) return;
  FClients.erase(it);
  link->FAction = nullptr;
}

// The component is not asked for free notification: that link is two-way and would be cut
// again when the action lets the component go, while the component may hold a link of its own
// (a menu item bound to the action). The action component is only set while the action runs.
void TBasicAction::SetActionComponent(TComponent* component) { FActionComponent = component; }

void TBasicAction::SetOnExecute(TNotifyEvent handler) {
  if (handler == FOnExecute) return;
  std::vector<TBasicActionLink*> clients = FClients;
  // The links hear of the new handler while FOnExecute still holds the old one, so an override can
  // compare the two.
  for (TBasicActionLink* link : clients) link->SetOnExecute(handler);
  FOnExecute = handler;
  Change();
}

void TBasicAction::Change() {
  if (OnChange) OnChange(this);
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FActionComponent) FActionComponent = nullptr;
}

// =============================================================================================
TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction() {
  // Takes the action out of its list so that the list cannot free it again; the list's own
  // destructor relies on this to shrink FActions.
  if (FActionList) FActionList->RemoveAction(this);
}

bool TContainedAction::Execute() {
  std::shared_ptr<const bool> alive = AliveToken();
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  // The list's handler may free the action and still leave Handled false. The chain then ends
  // here, because the steps below use this object.
  if (!*alive) return false;
  auto& hooks = ActnList::ApplicationActionHooks();
  if (hooks.ExecuteAction && hooks.ExecuteAction(this)) return true;
  if (!*alive) return false;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  std::shared_ptr<const bool> alive = AliveToken();
  // A handler that sets Handled ends the chain, so the action's own OnUpdate does not run.
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (!*alive) return false;
  auto& hooks = ActnList::ApplicationActionHooks();
  if (hooks.UpdateAction && hooks.UpdateAction(this)) return true;
  if (!*alive) return false;
  return TBasicAction::Update();
}

void TContainedAction::SetActionList(TCustomActionList* list) {
  if (list == FActionList) return;
  // A move between lists reports a change on both: RemoveAction on the old list, AddAction on the
  // new one.
  if (FActionList) FActionList->RemoveAction(this);
  if (list) list->AddAction(this);
}

void TContainedAction::SetCategory(const String& category) {
  if (category == FCategory) return;
  FCategory = category;
  if (FActionList) FActionList->Change();
}

int TContainedAction::GetIndex() const {
  if (!FActionList) return -1;
  const auto& actions = FActionList->FActions;
  auto it = std::find(actions.begin(), actions.end(), this);
  return it == actions.end() ? -1 : static_cast<int>(it - actions.begin());
}

// Moves the action within its list; the index is clamped to the list.
void TContainedAction::SetIndex(int index) {
  int current = GetIndex();
  if (current < 0) return;
  auto& actions = FActionList->FActions;
  // The action is in the list, so the size is at least 1 and the upper bound is never below 0.
  // With three actions, index 7 becomes 2.
  index = std::clamp(index, 0, static_cast<int>(actions.size()) - 1);
  if (index == current) return;
  // The index is the final position, counted after the removal: moving A to 2 in A, B, C leaves B,
  // C and then gives B, C, A.
  actions.erase(actions.begin() + current);
  actions.insert(actions.begin() + index, this);
  FActionList->Change();
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

void TContainedAction::SetParentComponent(TComponent* parent) {
  if (!parent) {
    SetActionList(nullptr);
    return;
  }
  auto* list = dynamic_cast<TCustomActionList*>(parent);
  // Raised before anything changes, so the action stays in the list it was in.
  if (!list) RaiseInvalidCast();
  SetActionList(list);
}

// =============================================================================================
TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

template <class F>
void TCustomAction::ForEachLink(F f) {
  // A link's override may register or unregister links, so the walk goes over a copy and looks
  // each link up in FClients before using it. Links that are not a TActionLink are skipped.
  std::vector<TBasicActionLink*> clients = FClients;
  for (TBasicActionLink* link : clients)
    if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
      if (auto* al = dynamic_cast<TActionLink*>(link)) f(al);
}

bool TCustomAction::Execute() {
  std::shared_ptr<const bool> alive = AliveToken();
  // The update may enable, disable or even free the action, so Enabled is read only after it and
  // after the alive test.
  Update();
  if (!*alive) return false;
  // An ungrouped action toggles each time. A grouped one only goes from unchecked to checked: with
  // GroupIndex 2 and already checked it stays checked, as a radio item does.
  if (FEnabled && FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
  return FEnabled && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  std::shared_ptr<const bool> alive = AliveToken();
  bool handled = TContainedAction::Update();
  // Only the action's own OnExecute counts here. An action served just by the list's or the
  // application's execute handler is disabled too, unless its update is handled or
  // DisableIfNoHandler is off. Nothing in Update enables it again.
  if (*alive && !handled && FDisableIfNoHandler && !FOnExecute) SetEnabled(false);
  return handled;
}

bool TCustomAction::DoHint(String& hintStr) {
  // Without a handler the hint shows unchanged; a handler may rewrite the text in place or refuse
  // it.
  bool canShow = true;
  if (FOnHint) FOnHint(hintStr, canShow);
  return canShow;
}

void TCustomAction::SetCaption(const String& caption) {
  // An equal value tells no link and fires no Change. The setters below follow the same pattern;
  // if a link throws, the old value stays.
  if (caption == FCaption) return;
  ForEachLink([&](TActionLink* l) { l->SetCaption(caption); });
  FCaption = caption;
  Change();
}

void TCustomAction::SetChecked(bool checked) {
  if (checked == FChecked) return;
  ForEachLink([&](TActionLink* l) { l->SetChecked(checked); });
  FChecked = checked;
  // Runs only when checking, so the SetChecked(false) calls below do not spread further. With A
  // checked in group 1, checking B stores B first, then unchecks A and reports A's change, and
  // reports B's change last.
  if (FGroupIndex > 0 && FChecked && FActionList) {
    std::vector<TContainedAction*> actions = FActionList->FActions;
    for (TContainedAction* a : actions)
      if (a != this)
        if (auto* ca = dynamic_cast<TCustomAction*>(a); ca && ca->FGroupIndex == FGroupIndex)
          ca->SetChecked(false);
  }
  Change();
}

// Update calls this as well, so links can be told of a change during an idle pass.
void TCustomAction::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  ForEachLink([&](TActionLink* l) { l->SetEnabled(enabled); });
  FEnabled = enabled;
  Change();
}

void TCustomAction::SetHelpContext(int context) {
  if (context == FHelpContext) return;
  ForEachLink([&](TActionLink* l) { l->SetHelpContext(context); });
  FHelpContext = context;
  Change();
}

void TCustomAction::SetHint(const String& hint) {
  if (hint == FHint) return;
  ForEachLink([&](TActionLink* l) { l->SetHint(hint); });
  FHint = hint;
  Change();
}

void TCustomAction::SetImageIndex(TImageIndex index) {
  if (index == FImageIndex) return;
  ForEachLink([&](TActionLink* l) { l->SetImageIndex(index); });
  FImageIndex = index;
  Change();
}

void TCustomAction::SetShortCut(TShortCut shortCut) {
  if (shortCut == FShortCut) return;
  ForEachLink([&](TActionLink* l) { l->SetShortCut(shortCut); });
  FShortCut = shortCut;
  Change();
}

void TCustomAction::SetVisible(bool visible) {
  if (visible == FVisible) return;
  ForEachLink([&](TActionLink* l) { l->SetVisible(visible); });
  FVisible = visible;
  Change();
}

void TCustomAction::SetAutoCheck(bool autoCheck) {
  if (autoCheck == FAutoCheck) return;
  ForEachLink([&](TActionLink* l) { l->SetAutoCheck(autoCheck); });
  FAutoCheck = autoCheck;
  Change();
}

void TCustomAction::SetGroupIndex(int groupIndex) {
  if (groupIndex == FGroupIndex) return;
  ForEachLink([&](TActionLink* l) { l->SetGroupIndex(groupIndex); });
  FGroupIndex = groupIndex;
  Change();
}

void TCustomAction::SetOnExecute(TNotifyEvent handler) { TBasicAction::SetOnExecute(handler); }

// =============================================================================================
TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(FAction); }
// The base tests ask only for the kind of action. Without an action the cast gives null and the
// answer is false.
bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpContextLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsAutoCheckLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction() != nullptr; }

// =============================================================================================
TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {
  Lists().push_back(this);
}

TCustomActionList::~TCustomActionList() {
  auto& lists = Lists();
  // Leaving the registry comes first, so an UpdateActions walk still running on this list finds it
  // gone and stops. In the loop below each action's destructor calls RemoveAction, which shortens
  // FActions and calls Change.
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  while (!FActions.empty()) delete FActions.back();
}

TContainedAction* TCustomActionList::GetAction(int index) const {
  // Index 0 of an empty list is refused too, since 0 >= 0.
  if (index < 0 || index >= GetActionCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FActions[static_cast<size_t>(index)];
}

void TCustomActionList::SetImages(TCustomImageList* images) {
  if (images == FImages) return;
  FImages = images;
  // Asks for the notice that lets Notification clear FImages when the image list is freed. A late
  // notice from an earlier image list does nothing, as it no longer equals FImages.
  if (images) images->FreeNotification(this);
  Change();
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (FOnExecute) {
    // The handler is copied and the result is a local, so neither is lost if the handler replaces
    // itself or frees the list.
    TActionEvent handler = FOnExecute;
    handler(action, handled);
  }
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (FOnUpdate) {
    TActionEvent handler = FOnUpdate;
    handler(action, handled);
  }
  return handled;
}

bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  // 0 is the value of an action without a shortcut; without this test the first such action would
  // run.
  if (shortCut == 0) return false;
  // Returns straight after Execute, so the loop never goes on over a list that the handler may
  // have changed.
  for (TContainedAction* a : FActions)
    if (auto* ca = dynamic_cast<TCustomAction*>(a); ca && ca->GetShortCut() == shortCut)
      return ca->Execute();
  return false;
}

// An update handler may free actions of the list, or the list: the walk goes over a copy and
// skips what has left meanwhile.
void TCustomActionList::UpdateActions() {
  std::vector<TContainedAction*> actions = FActions;
  for (TContainedAction* a : actions) {
    // Must come before the look into FActions, which is gone when the list has been freed.
    if (!ListExists(this)) return;
    if (std::find(FActions.begin(), FActions.end(), a) == FActions.end()) continue;
    a->Update();
  }
}

void TCustomActionList::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Only actions owned by root are passed on; those in the list with another owner are skipped.
  for (TContainedAction* a : FActions)
    if (a->GetOwner() == root) proc(a);
}

void TCustomActionList::AddAction(TContainedAction* action) {
  // Adding an action to the list it is already in keeps its position and reports no change.
  if (!action || action->FActionList == this) return;
  if (action->FActionList) action->FActionList->RemoveAction(action);
  FActions.push_back(action);
  // Set before Change, so an OnChange handler finds the action's list and index already in
  // agreement.
  action->FActionList = this;
  Change();
}

// Only unlinks the action and does not free it. Both sides are cleared before Change, so a handler
// called from the action's destructor no longer meets it in the list.
void TCustomActionList::RemoveAction(TContainedAction* action) {
  auto it = std::find(FActions.begin(), FActions.end(), action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  action->FActionList = nullptr;
  Change();
}

void TCustomActionList::Change() {
  if (OnChange) OnChange(this);
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}
