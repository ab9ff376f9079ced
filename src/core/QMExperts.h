// Unit QMExperts: the experts manager, the add-in's one wizard in the IDE, and the action
// manager with the add-in's menu and the shortcut table.
//
// The experts manager lives from the wizard entry until the IDE removes the wizard. It creates
// the action manager first thing (which inserts the "Quillmate" menu into the IDE's main menu and
// starts the shortcut timer), then loads every registered feature: tool experts first, each
// with its settings, menu item, icon and shortcut-table line, then the enhancements. A feature
// whose loading raises stops the loading: the exception leaves the constructor, and the menu is
// taken out of the IDE again.
#pragma once

#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"

#include <vector>

class TAction;
class TCustomActionList;
class TMenuItem;
class TStringList;
class TTimer;

// Owns what the add-in puts into the IDE's main menu on its own account: the top-level
// "Quillmate" menu with its built-in commands, one menu item per tool expert, and the shortcut
// table.
//
// The shortcut table is an unsorted list of lines "%s=%d": an action's component name and its
// shortcut as a decimal number (0 for none). Lookups by name ignore letter case and find the
// first line of that name; lines may repeat. Every 10 seconds, and whenever the top-level menu
// is opened, each line's value is laid on the action of that name in the IDE's main action
// list (InitShortCuts). Features reach the table through QMExperts::GlobalExperts and change
// only the lines of their own actions: add a line (Add), set a name's value (SetValue: replaces
// the first line of the name, adds one when there is none, deletes it for an empty value), read
// a name's value (GetValue: "" when absent), find a name's line (IndexOfName), delete a line
// (Delete).
class TQMActionManager : public TInterfacedObject, public virtual IQMEActionManager2 {
  QM_CLASS(TQMActionManager, TInterfacedObject)
  QM_INTERFACES(IQMEActionManager2)
 public:
  // Builds the menu, the timer and the empty table. The IDE's main menu must have at least eight
  // top-level items; the menu's error passes on otherwise, with nothing left in the IDE.
  TQMActionManager();
  // Stops and frees the timer, frees the table and the top-level menu item with its children
  // (which takes it out of the IDE's main menu), and frees the built-in actions, which takes
  // them out of the IDE's main action list.
  ~TQMActionManager() override;

  // An action owned by the IDE's main action list, with these properties set in this order, then
  // the category "Quillmate", and last put into that list.
  TAction* CreateAction(const String& name, const String& caption, bool checked, bool enabled,
                        int helpContext, const String& hint, int imageIndex, TShortCut shortCut,
                        bool visible, TNotifyEvent onExecute, THintEvent onHint,
                        TNotifyEvent onUpdate);
  // A menu item owned by the action (so freeing the action frees the item), named
  // "<action name>MenuItem", bound to the action and inserted into `parent` at `index`.
  TMenuItem* InsertMenuAction(TMenuItem* parent, TAction*& action, int index);

  // IQMEActionManager.
  TMenuItem* GetQMExpertsMenu() override { return FExpertsMenu; }
  // Inserts the expert's menu item directly above the separator of the help submenu's level (so
  // experts appear in the order added), with the expert's icon added to the IDE's image list,
  // lets an IQMEMenuItem expert prepare it, then adds the action's line to the table.
  void AddExpertAction(const IntfPtr<IQMEAction>& expert) override;
  // Clears the action's execute, hint and update handlers and deletes its exact line (name and
  // current shortcut, ignoring case) from the table; raises SCannotRemoveShortCut when there is
  // no such line. The menu item stays, bound to the inert action.
  void RemoveExpertAction(const IntfPtr<IQMEAction>& expert) override;
  // The configuration dialog and the about box, modally, with the application as owner; each is
  // freed when it closes, also when showing it raised.
  void ShowConfigForm() override;
  void ShowAboutForm() override;
  // IQMEActionManager2: nothing to do.
  void AddToolbar(const String& name, const String& caption) override;
  void AddBarAction(TAction* action) override;

  // Replaces the first line of `name` with "name=shortCut"; raises SInvalidActionName, with the
  // table unchanged, when there is none. The action itself is not touched.
  void UpdateShortCut(const String& name, TShortCut shortCut);
  // Lays the table on the IDE's main action list: for each line in order, the action whose name
  // equals the line's name exactly gets the value of that name's first line as its shortcut. A
  // line whose name matches no action there (or that has no name) is skipped. A value that is
  // not a decimal integer raises the conversion error.
  void InitShortCuts(TObject* sender);

  // The shortcut table, for the features and the configuration dialog.
  TStringList* GetShortCuts() const noexcept { return FShortCuts; }
  // The help submenu and the shortcut timer.
  TMenuItem* GetHelpMenu() const noexcept { return FHelpMenu; }
  TTimer* GetShortCutTimer() const noexcept { return FShortCutTimer; }

  // The built-in commands' execute handlers.
  void ConfigClick(TObject* sender);
  void HelpClick(TObject* sender);
  void HomeClick(TObject* sender);
  void AboutClick(TObject* sender);
  // No action uses it.
  void BugClick(TObject* sender);

 private:
  // Frees what the constructor made so far, in the destructor's order.
  void FreeAll() noexcept;
  TMenuItem* FExpertsMenu = nullptr;
  TMenuItem* FHelpMenu = nullptr;
  TTimer* FShortCutTimer = nullptr;
  TStringList* FShortCuts = nullptr;
  // The built-in actions, with the tokens that tell whether the IDE freed one first.
  struct TOwnedAction {
    TAction* Action;
    std::shared_ptr<const bool> Alive;
  };
  std::vector<TOwnedAction> FActions;
};

// The experts manager: the add-in's wizard. It answers IQMEActionManager(2) by handing every
// call to its action manager.
class TQMExperts : public TNotifierObject,
                   public virtual IOTAWizard,
                   public virtual IQMEActionManager2 {
  QM_CLASS(TQMExperts, TNotifierObject)
  QM_INTERFACES(IOTAWizard, IQMEActionManager2)
 public:
  // Sets GlobalExperts to itself, creates the action manager and loads every feature. When
  // loading raises, the action manager is freed (the menu leaves the IDE), GlobalExperts is
  // null again and the exception passes on.
  TQMExperts();

  // The registered tool experts and enhancements, as the registries hold them; an index outside
  // the list raises the list's index error.
  int GetExpertCount();
  IntfPtr<IInterface> GetExpert(int index);
  int GetEnhCount();
  IntfPtr<IInterface> GetEnhancement(int index);

  // Loads every feature (called by the constructor): each tool expert in registration order
  // gets its settings (IQMEWizard) and its menu item (IQMEAction), then each enhancement its
  // settings. The first exception stops the loading and passes on.
  void LoadExperts();
  // Called by the destructor; there is nothing to unload.
  void UnloadExperts();

  TQMActionManager* GetActionManager() const noexcept { return FActionManager; }

  // IOTAWizard.
  String GetIDString() override;
  String GetName() override;
  TWizardState GetState() override;
  void Execute() override;

  // IQMEActionManager(2), handed to the action manager.
  TMenuItem* GetQMExpertsMenu() override;
  void AddExpertAction(const IntfPtr<IQMEAction>& expert) override;
  void RemoveExpertAction(const IntfPtr<IQMEAction>& expert) override;
  void ShowConfigForm() override;
  void ShowAboutForm() override;
  void AddToolbar(const String& name, const String& caption) override;
  void AddBarAction(TAction* action) override;

 protected:
  // Frees the action manager, calls UnloadExperts and sets GlobalExperts back to null. The
  // features are not touched: they belong to the registries.
  ~TQMExperts() override;

 private:
  void FreeActionManager() noexcept;
  TQMActionManager* FActionManager = nullptr;
};

namespace QMExperts {
inline constexpr const char* SCannotRemoveShortCut = "无法删除ShortCut";
inline constexpr const char* SInvalidActionName = "无效的Action Name，无法找到对应的ShortCut";

// The wizard's identity in the IDE.
inline constexpr const char* WizardIDString = "wrenfield.QMExperts";
inline constexpr const char* WizardName = "QMExperts";

// The top-level menu: its caption, its component name, and where it goes in the IDE's main menu.
inline constexpr const char* MenuCaption = "Quillmate";
inline constexpr const char* MenuName = "QuillmateMenu";
inline constexpr int MenuIndex = 8;
// The category of the actions the add-in creates in the IDE's main action list.
inline constexpr const char* ActionCategory = "Quillmate";
// The name of an action's menu item and the line of the shortcut table.
inline constexpr const char* MenuItemNameFormat = "%sMenuItem";
inline constexpr const char* ShortCutLineFormat = "%s=%d";
inline constexpr Cardinal ShortCutInterval = 10000;

// The one experts manager while it lives, null before and after.
extern TQMExperts* GlobalExperts;
}  // namespace QMExperts
