// Unit QMInspEnh: the object inspector enhancement, which puts editing commands into the popup
// menu of the IDE's object inspector: Undo and Redo, and Cut, Copy, Paste and Delete. Each item
// is bound to the IDE's own action of that command, so its caption, shortcut, enabled state and
// execution are the IDE's.
//
// The two groups are switched on and off on the settings page "Object Inspector"; the choice is
// kept in the registry (section "ObjInspectorEnh": "InstallEditMenu", "InstallUndoMenu", false by
// default) and applied when the add-in loads its enhancements and whenever the configuration
// dialog is confirmed. With both groups installed the popup begins: Undo, Redo, separator, Cut,
// Copy, Paste, Delete, separator, then the inspector's own items. A group counts as present
// while its marker item exists ("ecUndoItem", "ecCopyItem"), so installing twice adds nothing.
// The separators carry no name; each belongs to its group, follows the group's last item
// (Redo, Delete) and goes with it, so switching a group off and on again any number of times
// leaves one separator per installed group.
//
// Every inserted item bound to an IDE action has a line "<action>=<shortcut>" in the add-in's
// shortcut table while it exists.
#pragma once

#include "core/QMComponentRef.h"
#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <cstddef>
#include <memory>

class TComponent;
class TForm;
class TFormInspCfg;
class TMenuItem;
class TPopupMenu;
namespace QMInspEnh {
struct TInspItem;
}

class TQMInspEnhExpert : public TNotifierObject,
                         public virtual IQMEIDEEnhConfigIntf,
                         public virtual IQMEWizard {
  QM_CLASS(TQMInspEnhExpert, TNotifierObject)
  QM_INTERFACES(IQMEIDEEnhConfigIntf, IQMEWizard)
 public:
  // Inactive, both groups off; nothing is installed before the settings load.
  TQMInspEnhExpert();

  // IQMEWizard. The active flag is only kept: nothing depends on it.
  bool GetActive() override { return FActive; }
  void SetActive(bool value) override { FActive = value; }
  String GetIDString() override;
  String GetName() override;
  TWizardState GetState() override;
  // Reads both switches (default false) and installs the edit group, then the undo group, for
  // each switch that is on. Nothing is removed.
  void LoadSettings() override;
  // Takes both switches from the settings page while one lives (else keeps the current ones),
  // installs or removes the edit group, then the undo group, and writes both values.
  void SaveSettings() override;
  void Execute() override {}

  // IQMEIDEEnhConfigIntf: a new settings page owned by `owner`, its boxes set from the
  // switches; the enhancement keeps a reference that the page's freeing clears.
  TForm* GetConfigPage(TComponent* owner) override;
  String GetPageCaption() override;

  // The add-in's registry key followed by the section name.
  String GetRegPath();

  // The inspector's popup menu: "LocalPopupMenu" of the main form's "PropertyInspector"; null
  // when either is missing (or is not of the kind expected). Raises "Can not Find AppBuilder
  // Class" without the IDE's main form.
  TPopupMenu* GetInspMenu();
  // A new item owned by the inspector's popup menu, with that caption and component name,
  // inserted at `position` of its top level. With an action name, it is bound to the IDE action
  // of that name in the IDE's main action list (left unbound when there is none) and the
  // shortcut table gets the line of that name with the item's shortcut (0 unbound). Does
  // nothing without the popup menu.
  TMenuItem* InsertMenuItem(int position, const String& caption, const String& itemName,
                            const String& actionName);
  // Frees the popup's item of that name, deleting the shortcut-table line of the action it is
  // bound to when there is one. Nothing for a missing item.
  void FreeMenuItem(const String& itemName);
  // Cut, Copy, Paste, Delete and a separator, just behind the separator that follows Redo, or at
  // the top without Redo; nothing while "ecCopyItem" is present or without the popup menu.
  void InstallEditMenu();
  // Frees the edit items and the unnamed separator that follows Delete.
  void UnInstallEditMenu();
  // Undo, Redo and a separator at the top; nothing while "ecUndoItem" is present or without the
  // popup menu.
  void InstallUndoMenu();
  // Frees the undo items and the unnamed separator that follows Redo.
  void UnIntallUndoMenu();

  bool GetInstallEditMenu() const noexcept { return FInstallEditMenu; }
  bool GetInstallUndoMenu() const noexcept { return FInstallUndoMenu; }
  // The settings page while it lives, else null.
  TFormInspCfg* GetPage() const noexcept { return FPage; }

 protected:
  ~TQMInspEnhExpert() override;

 private:
  // Frees the items of a group and the unnamed separator that follows its last item.
  void FreeGroup(const QMInspEnh::TInspItem* items, std::size_t count);

  bool FActive = false;
  bool FInstallEditMenu = false;
  bool FInstallUndoMenu = false;
  TComponentRef<TFormInspCfg> FPage;  // the settings page while it lives
};

namespace QMInspEnh {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallInspEnh";
inline constexpr const char* RegSection = "ObjInspectorEnh";
inline constexpr const char* IDString = "Quillmate.InspectorEnh";
inline constexpr const char* DisplayName = "InspectorEnhExpert";
inline constexpr const char* PageCaption = "Object Inspector";
inline constexpr const char* EditMenuValue = "InstallEditMenu";
inline constexpr const char* UndoMenuValue = "InstallUndoMenu";

// The IDE objects the popup menu is found by.
inline constexpr const char* InspectorName = "PropertyInspector";
inline constexpr const char* PopupMenuName = "LocalPopupMenu";

// The inserted items: component name and the IDE action each is bound to, in the order they
// stand in the popup. The first of each group's names marks the group as present.
struct TInspItem {
  const char* Name;
  const char* Action;
};
inline constexpr TInspItem UndoItems[] = {
    {"ecUndoItem", "EditUndoCommand"},
    {"ecRedoItem", "EditRedoCommand"},
};
inline constexpr TInspItem EditItems[] = {
    {"ecCutItem", "EditCutCommand"},
    {"ecCopyItem", "EditCopyCommand"},
    {"ecPasteItem", "EditPasteCommand"},
    {"ecDeleteItem", "EditDeleteCommand"},
};
inline constexpr const char* UndoMarker = "ecUndoItem";
inline constexpr const char* EditMarker = "ecCopyItem";
inline constexpr const char* RedoItemName = "ecRedoItem";

// The unit's initialization: when the install switch reads true, the enhancement is made and
// registered. It registers no IDE notifier, so the finalization has nothing to remove.
void Initialize();
void Finalize();
}  // namespace QMInspEnh
