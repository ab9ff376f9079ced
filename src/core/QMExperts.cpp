/*
 * Builds the add-in's menu in the IDE and keeps a table of shortcuts that is laid on the IDE's
 * actions. TQMExperts publishes itself in GlobalExperts, creates a TQMActionManager, then walks
 * the two registries and passes each tool expert that offers an action to AddExpertAction, which
 * adds a menu item and a table line. From then on the timer and the opening of the menu both run
 * InitShortCuts, so a change made through UpdateShortCut reaches its action on the next run. Both
 * constructors undo their own work when they fail.
 */
#include "core/QMExperts.h"

#include "core/QAbout.h"
#include "core/QMBuild.h"
#include "core/QMConfig.h"
#include "core/QMUILib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/ShellApi.h"

#include <memory>

QM_DEFINE_CLASS(TQMActionManager)
QM_DEFINE_CLASS(TQMExperts)

namespace QMExperts {
TQMExperts* GlobalExperts = nullptr;
}  // namespace QMExperts

namespace {
using THandler = void (TQMActionManager::*)(TObject*);

// One line of a menu table: a separator, a built-in command (an action and its menu item), or
// the help submenu.
enum class TEntryKind { Separator, Command, HelpSubmenu };
struct TMenuEntry {
  TEntryKind Kind;
  const char* Name;  // the separator's or submenu's component name; the command's action name
  const char* Caption;
  // Read for Command entries alone; the other kinds carry nullptr.
  THandler Handler;
};

// The top-level menu after construction, from the top. Tool experts go in above the separator,
// which is why it comes first.
constexpr TMenuEntry TopMenu[] = {
    {TEntryKind::Separator, "QMSeparator", Menus::cLineCaption, nullptr},
    {TEntryKind::Command, "QMCONFIG", "Configuration...", &TQMActionManager::ConfigClick},
    {TEntryKind::HelpSubmenu, "QMHELP", "Help...", nullptr},
};

// The "Help..." submenu, from the top.
constexpr TMenuEntry HelpMenu[] = {
    {TEntryKind::Command, "QMCONTENTS", "Contents...", &TQMActionManager::HelpClick},
    {TEntryKind::Command, "QMHOMEPAGE", "HomePage", &TQMActionManager::HomeClick},
    {TEntryKind::Separator, "QMSeparator2", Menus::cLineCaption, nullptr},
    {TEntryKind::Command, "QMABOUT", "About...", &TQMActionManager::AboutClick},
};

// The menu items above the first tool expert's place, counted from the end: the separator,
// "Configuration..." and "Help...".
constexpr int ItemsBelowExperts = 3;

// AddExpertAction, RemoveExpertAction and UpdateShortCut all build their lines here, because
// removal compares whole lines: name "Foo" with shortcut 112 must give "Foo=112" each time.
String ShortCutLine(const String& name, int shortCut) {
  return SysUtils::Format(QMExperts::ShortCutLineFormat, {name, shortCut});
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TQMActionManager::TQMActionManager() {
  try {
    FExpertsMenu = new TMenuItem(nullptr);
    FExpertsMenu->SetCaption(QMExperts::MenuCaption);
    FExpertsMenu->SetName(QMExperts::MenuName);
    FExpertsMenu->SetOnClick(TNotifyEvent(this, &TQMActionManager::InitShortCuts));
    // FExpertsMenu is assigned before this call, so when Insert raises, FreeAll still finds the
    // item and frees it.
    TOTA::GetMainMenu()->GetItems()->Insert(QMExperts::MenuIndex, FExpertsMenu);

    // Fills `parent` from `table`: separators are owned by the parent they sit in, command items
    // by their actions, the help submenu by nobody.
    auto fill = [this](TMenuItem* parent, const auto& table) {
      // The parent starts empty, so the index equals the entry's place in its table: in TopMenu
      // the separator gets 0, "Configuration..." 1 and "Help..." 2.
      int index = 0;
      for (const TMenuEntry& entry : table) {
        switch (entry.Kind) {
          case TEntryKind::Separator: {
            auto* separator = new TMenuItem(parent);
            separator->SetCaption(entry.Caption);
            separator->SetName(entry.Name);
            parent->Insert(index, separator);
            break;
          }
          case TEntryKind::Command: {
            // Unchecked, enabled and visible, with no help context, hint, image or shortcut.
            // Built-in commands get no line in the shortcut table, so InitShortCuts finds none of
            // its own making for them.
            TAction* action =
                CreateAction(entry.Name, entry.Caption, false, true, 0, String(), -1, 0, true,
                             TNotifyEvent(this, entry.Handler), nullptr, nullptr);
            // Recorded before the menu item is made: when InsertMenuAction raises, FreeAll can
            // still delete the action.
            FActions.push_back({action, action->AliveToken()});
            InsertMenuAction(parent, action, index);
            break;
          }
          case TEntryKind::HelpSubmenu:
            FHelpMenu = new TMenuItem(nullptr);
            FHelpMenu->SetCaption(entry.Caption);
            FHelpMenu->SetName(entry.Name);
            parent->Insert(index, FHelpMenu);
            break;
        }
        ++index;
      }
    };
    // This order is required: filling the top menu creates FHelpMenu, which the second call takes
    // as its parent.
    fill(FExpertsMenu, TopMenu);
    fill(FHelpMenu, HelpMenu);

    FShortCutTimer = new TTimer(nullptr);
    FShortCutTimer->SetInterval(QMExperts::ShortCutInterval);
    FShortCutTimer->SetOnTimer(TNotifyEvent(this, &TQMActionManager::InitShortCuts));
    FShortCutTimer->SetEnabled(true);

    FShortCuts = new TStringList;
  } catch (...) {
    // C++ runs no destructor for an object whose constructor throws, so the cleanup has to be
    // called here.
    FreeAll();
    throw;
  }
}

TQMActionManager::~TQMActionManager() {
  FreeAll();
}

// Works on a half-built object too: pointers not yet set are null, and each is reset as it is
// freed.
void TQMActionManager::FreeAll() noexcept {
  // The timer goes first because its handler reads FShortCuts, which is deleted two lines further
  // on.
  if (FShortCutTimer) FShortCutTimer->SetEnabled(false);
  delete std::exchange(FShortCutTimer, nullptr);
  delete std::exchange(FShortCuts, nullptr);
  // The help submenu is a child of the top-level item and goes with it; it is freed on its own
  // only when it never got there.
  if (FHelpMenu && !FHelpMenu->GetParent()) delete FHelpMenu;
  FHelpMenu = nullptr;
  delete std::exchange(FExpertsMenu, nullptr);
  // The IDE's action list owns these actions and may have deleted one already; its token then
  // reads false and the dangling pointer is left alone.
  for (TOwnedAction& owned : FActions)
    if (*owned.Alive) delete owned.Action;
  FActions.clear();
}

TAction* TQMActionManager::CreateAction(const String& name, const String& caption, bool checked,
                                        bool enabled, int helpContext, const String& hint,
                                        int imageIndex, TShortCut shortCut, bool visible,
                                        TNotifyEvent onExecute, THintEvent onHint,
                                        TNotifyEvent onUpdate) {
  TCustomActionList* list = TOTA::GetActionList();
  // Owned by the list from here on, but a member of it only after SetActionList at the end, when
  // the properties are complete.
  auto* action = new TAction(list);
  try {
    action->SetCaption(caption);
    action->SetName(name);
    action->SetChecked(checked);
    action->SetEnabled(enabled);
    action->SetHelpContext(helpContext);
    action->SetHint(hint);
    action->SetImageIndex(imageIndex);
    action->SetShortCut(shortCut);
    action->SetVisible(visible);
    action->SetOnExecute(onExecute);
    action->SetOnHint(onHint);
    action->SetOnUpdate(onUpdate);
    action->SetCategory(QMExperts::ActionCategory);
    action->SetActionList(list);
  } catch (...) {
    // A name the list's owner already knows, say: no half-made action stays in the IDE.
    delete action;
    throw;
  }
  return action;
}

TMenuItem* TQMActionManager::InsertMenuAction(TMenuItem* parent, TAction*& action, int index) {
  auto* item = new TMenuItem(action);
  item->SetName(SysUtils::Format(QMExperts::MenuItemNameFormat, {action->GetName()}));
  // Binding makes the item take its caption, image, shortcut and click handler from the action.
  item->SetAction(action);
  parent->Insert(index, item);
  return item;
}

void TQMActionManager::AddExpertAction(const IntfPtr<IQMEAction>& expert) {
  // Taken before the insertion. With the three built-in items the first expert gets 3 - 3 = 0, the
  // second 4 - 3 = 1, so each lands below the earlier ones and above the separator.
  const int index = FExpertsMenu->GetCount() - ItemsBelowExperts;
  TAction* action = expert->GetAction();
  TIcon* icon = nullptr;
  const bool hasIcon = expert->GetIcon(icon);
  // The caller owns the icon, whatever the answer, and frees it also when adding raises.
  std::unique_ptr<TIcon> ownedIcon(icon);
  // AddIcon's result is the new image's index; without an icon the action keeps the image index it
  // came with.
  if (hasIcon) action->SetImageIndex(TOTA::GetImageList()->AddIcon(icon));
  ownedIcon.reset();
  TMenuItem* item = InsertMenuAction(FExpertsMenu, action, index);
  IntfPtr<IQMEMenuItem> menuItem;
  if (Supports(expert, menuItem)) menuItem->PrepareItem(item);
  // Comes after PrepareItem, so the line records the name and shortcut the action has once the
  // expert has finished with its item.
  FShortCuts->Add(ShortCutLine(action->GetName(), action->GetShortCut()));
}

void TQMActionManager::RemoveExpertAction(const IntfPtr<IQMEAction>& expert) {
  TAction* action = expert->GetAction();
  // The handlers are cleared before the table lookup, so they stay cleared even when the missing
  // line raises below.
  action->SetOnExecute(nullptr);
  action->SetOnHint(nullptr);
  action->SetOnUpdate(nullptr);
  // Searches for the whole line, so the action's shortcut must still match the table: with
  // "Foo=112" stored and the action now at 113, nothing is found.
  const int line = FShortCuts->IndexOf(ShortCutLine(action->GetName(), action->GetShortCut()));
  if (line < 0) throw Exception(QMExperts::SCannotRemoveShortCut);
  FShortCuts->Delete(line);
}

void TQMActionManager::ShowConfigForm() {
  // The application is the owner as well; deleting the form here takes it off its owner's list, so
  // it is not freed twice.
  std::unique_ptr<TFormConfig> form(new TFormConfig(Application));
  form->ShowModal();
}

void TQMActionManager::ShowAboutForm() {
  std::unique_ptr<TFormAbout> form(new TFormAbout(Application));
  form->ShowModal();
}

void TQMActionManager::AddToolbar(const String&, const String&) {}

void TQMActionManager::AddBarAction(TAction*) {}

void TQMActionManager::UpdateShortCut(const String& name, TShortCut shortCut) {
  const int line = FShortCuts->IndexOfName(name);
  if (line < 0) throw Exception(QMExperts::SInvalidActionName);
  // Put overwrites in place, so the line keeps its position in the table.
  FShortCuts->Put(line, ShortCutLine(name, shortCut));
}

void TQMActionManager::InitShortCuts(TObject*) {
  TCustomActionList* list = TOTA::GetActionList();
  for (int i = 0; i < FShortCuts->GetCount(); ++i) {
    // A line without a name names no action; laying it on an unnamed IDE action would give that
    // action a shortcut nobody chose.
    const String name = FShortCuts->GetName(i);
    if (name.empty()) continue;
    TCustomAction* action = QMUILib::GetActionByName(list, name);
    // The line stays in the table and is tried again on the next run, so an action that appears
    // later still gets its shortcut.
    if (!action) continue;
    // The value is looked up by name, not taken from line i: with "Foo=1" followed by "Foo=2",
    // both passes set 1.
    action->SetShortCut(
        static_cast<TShortCut>(SysUtils::StrToInt(FShortCuts->GetValue(action->GetName()))));
  }
}

void TQMActionManager::ConfigClick(TObject*) {
  ShowConfigForm();
}

void TQMActionManager::HelpClick(TObject*) {
  QMExpert::QMHelpContext(QMExpert::HelpContentsContext);
}

void TQMActionManager::HomeClick(TObject*) {
  ShellApi::ShellExecute(nullptr, "Open", QMSettings::HomePageURL, String(), String(),
                         SW_SHOWNORMAL);
}

void TQMActionManager::AboutClick(TObject*) {
  ShowAboutForm();
}

void TQMActionManager::BugClick(TObject*) {}

// ---------------------------------------------------------------------------------------------
TQMExperts::TQMExperts() {
  // Set before loading, because features reach the shortcut table through this pointer while their
  // settings load.
  QMExperts::GlobalExperts = this;
  try {
    FActionManager = new TQMActionManager;
    // One count of our own: an interface reference that someone takes and drops again never
    // frees the action manager under us.
    FActionManager->AddRef();
    LoadExperts();
  } catch (...) {
    FreeActionManager();
    QMExperts::GlobalExperts = nullptr;
    throw;
  }
}

TQMExperts::~TQMExperts() {
  FreeActionManager();
  UnloadExperts();
  // Cleared only if it still points here, so another instance's registration is left in place.
  if (QMExperts::GlobalExperts == this) QMExperts::GlobalExperts = nullptr;
}

void TQMExperts::FreeActionManager() noexcept {
  // The member is null before the deletion starts, and a second call finds nothing to free.
  if (TQMActionManager* manager = std::exchange(FActionManager, nullptr)) delete manager;
}

int TQMExperts::GetExpertCount() {
  return QMExpert::QMExpertList->GetCount();
}

IntfPtr<IInterface> TQMExperts::GetExpert(int index) {
  return QMExpert::QMExpertList->Get(index);
}

int TQMExperts::GetEnhCount() {
  return QMExpert::QMEIDEEnhList->GetCount();
}

IntfPtr<IInterface> TQMExperts::GetEnhancement(int index) {
  return QMExpert::QMEIDEEnhList->Get(index);
}

void TQMExperts::LoadExperts() {
  // The count is read again on each pass, so an expert appended to the registry during loading is
  // loaded too.
  for (int i = 0; i < GetExpertCount(); ++i) {
    IntfPtr<IInterface> expert = GetExpert(i);
    IntfPtr<IQMEWizard> wizard;
    // Settings come before the menu item, so a shortcut that LoadSettings puts on the action is
    // the one written to the table.
    if (Supports(expert, wizard)) wizard->LoadSettings();
    IntfPtr<IQMEAction> action;
    if (Supports(expert, action)) FActionManager->AddExpertAction(action);
  }
  for (int i = 0; i < GetEnhCount(); ++i) {
    IntfPtr<IQMEWizard> wizard;
    if (Supports(GetEnhancement(i), wizard)) wizard->LoadSettings();
  }
}

void TQMExperts::UnloadExperts() {}

String TQMExperts::GetIDString() {
  return QMExperts::WizardIDString;
}

String TQMExperts::GetName() {
  return QMExperts::WizardName;
}

TWizardState TQMExperts::GetState() {
  return TWizardState{wsEnabled};
}

// Commands run through the actions' own handlers, so the wizard itself has nothing to execute.
void TQMExperts::Execute() {}

// This and the forwarding methods below use FActionManager unchecked. It is null until the action
// manager's constructor has returned, and again once destruction has begun.
TMenuItem* TQMExperts::GetQMExpertsMenu() {
  return FActionManager->GetQMExpertsMenu();
}

void TQMExperts::AddExpertAction(const IntfPtr<IQMEAction>& expert) {
  FActionManager->AddExpertAction(expert);
}

void TQMExperts::RemoveExpertAction(const IntfPtr<IQMEAction>& expert) {
  FActionManager->RemoveExpertAction(expert);
}

void TQMExperts::ShowConfigForm() {
  FActionManager->ShowConfigForm();
}

void TQMExperts::ShowAboutForm() {
  FActionManager->ShowAboutForm();
}

void TQMExperts::AddToolbar(const String& name, const String& caption) {
  FActionManager->AddToolbar(name, caption);
}

void TQMExperts::AddBarAction(TAction* action) {
  FActionManager->AddBarAction(action);
}
