/*
 * Adds an undo group and an edit group of action-driven items to the popup menu of the IDE's
 * object inspector, each group followed by a separator line, and takes them out again. One stored
 * switch per group decides whether it is present: loading installs what is switched on, while
 * saving takes the switches from a living settings page, brings the menu in line and then writes
 * them. No item pointers are kept; the menu is searched by item names each time. Items made for an
 * action also enter a line in the shared shortcut table.
 */
#include "enhancements/ObjInsp/QMInspEnh.h"

#include "core/QMExperts.h"
#include "core/QMSettings.h"
#include "core/QMUILib.h"
#include "enhancements/ObjInsp/QMInspEnhCfg.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <iterator>

QM_DEFINE_CLASS(TQMInspEnhExpert)

namespace {
// The shortcut table of the experts manager, or null while there is none (the enhancement
// driven on its own, without the add-in's menu): the items are then inserted without lines.
TStringList* ShortCutTable() {
  TQMExperts* experts = QMExperts::GlobalExperts;
  if (!experts || !experts->GetActionManager()) return nullptr;
  return experts->GetActionManager()->GetShortCuts();
}
}  // namespace

TQMInspEnhExpert::TQMInspEnhExpert() = default;

TQMInspEnhExpert::~TQMInspEnhExpert() = default;

String TQMInspEnhExpert::GetIDString() {
  return QMInspEnh::IDString;
}

String TQMInspEnhExpert::GetName() {
  return QMInspEnh::DisplayName;
}

TWizardState TQMInspEnhExpert::GetState() {
  return TWizardState{wsEnabled};
}

String TQMInspEnhExpert::GetRegPath() {
  return QMExpert::GetQMRegPath() + QMInspEnh::RegSection;
}

String TQMInspEnhExpert::GetPageCaption() {
  return QMInspEnh::PageCaption;
}

void TQMInspEnhExpert::LoadSettings() {
  {
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    FInstallEditMenu = ini.ReadBool(QMInspEnh::RegSection, QMInspEnh::EditMenuValue, false);
    FInstallUndoMenu = ini.ReadBool(QMInspEnh::RegSection, QMInspEnh::UndoMenuValue, false);
  }
  // Loading only adds: a switch that reads false leaves a group already in the menu where it is.
  if (FInstallEditMenu) InstallEditMenu();
  if (FInstallUndoMenu) InstallUndoMenu();
}

void TQMInspEnhExpert::SaveSettings() {
  // Without a living page (SaveSettings called outside the configuration dialog) the switches
  // stay as they are; the page of an earlier dialog is never read after it went.
  if (FPage) {
    FInstallEditMenu = FPage->GetAddEditMenu();
    FInstallUndoMenu = FPage->GetAddUndoMenu();
  }
  // This runs whether or not a switch changed. Installing stops when the group's marker item is
  // found, and removing passes over items that are absent, so repeated saves do not double a
  // group.
  if (FInstallEditMenu)
    InstallEditMenu();
  else
    UnInstallEditMenu();
  if (FInstallUndoMenu)
    InstallUndoMenu();
  else
    UnIntallUndoMenu();
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(QMInspEnh::RegSection, QMInspEnh::EditMenuValue, FInstallEditMenu);
  ini.WriteBool(QMInspEnh::RegSection, QMInspEnh::UndoMenuValue, FInstallUndoMenu);
}

TForm* TQMInspEnhExpert::GetConfigPage(TComponent* owner) {
  auto* page = new TFormInspCfg(owner);
  FPage = page;
  page->SetAddEditMenu(FInstallEditMenu);
  page->SetAddUndoMenu(FInstallUndoMenu);
  return page;
}

// Looked up afresh on each call. The result is null when the inspector is absent or its component
// of that name is no popup menu, and the install and uninstall methods then do nothing.
TPopupMenu* TQMInspEnhExpert::GetInspMenu() {
  TForm* mainForm = QMOTALib::GetIDEMainForm();
  TComponent* inspector = mainForm->FindComponent(QMInspEnh::InspectorName);
  if (!inspector) return nullptr;
  return dynamic_cast<TPopupMenu*>(inspector->FindComponent(QMInspEnh::PopupMenuName));
}

TMenuItem* TQMInspEnhExpert::InsertMenuItem(int position, const String& caption,
                                            const String& itemName, const String& actionName) {
  TPopupMenu* popup = GetInspMenu();
  if (!popup) return nullptr;
  auto* item = new TMenuItem(popup);
  item->SetCaption(caption);
  item->SetName(itemName);
  if (!actionName.empty()) {
    // The action is attached before the shortcut is read below, because the item takes its
    // shortcut from the action.
    if (TCustomAction* action = QMUILib::GetActionByName(TOTA::GetActionList(), actionName))
      item->SetAction(action);
    if (TStringList* table = ShortCutTable())
      table->Add(SysUtils::Format(QMExperts::ShortCutLineFormat,
                                  {actionName, static_cast<int>(item->GetShortCut())}));
  }
  TMenuItem* items = popup->GetItems();
  // A position behind the last item appends (the popup may have lost items the IDE owns).
  items->Insert(std::clamp(position, 0, items->GetCount()), item);
  return item;
}

void TQMInspEnhExpert::FreeMenuItem(const String& itemName) {
  TMenuItem* item = QMUILib::GetMenuItemByName(GetInspMenu(), itemName);
  if (!item) return;
  // The table line is found through the action's name, so it has to go before the item is deleted.
  if (TBasicAction* action = item->GetAction())
    if (TStringList* table = ShortCutTable()) {
      const int line = table->IndexOfName(action->GetName());
      if (line >= 0) table->Delete(line);
    }
  delete item;
}

// The line goes in first at 0, then the items at 0, 1 and so on, each pushing it down: two items
// end up as item, item, line.
void TQMInspEnhExpert::InstallUndoMenu() {
  TPopupMenu* popup = GetInspMenu();
  if (!popup || QMUILib::GetMenuItemByName(popup, QMInspEnh::UndoMarker)) return;
  InsertMenuItem(0, Menus::cLineCaption, String(), String());
  int position = 0;
  for (const QMInspEnh::TInspItem& entry : QMInspEnh::UndoItems)
    InsertMenuItem(position++, String(), entry.Name, entry.Action);
}

void TQMInspEnhExpert::InstallEditMenu() {
  TPopupMenu* popup = GetInspMenu();
  if (!popup || QMUILib::GetMenuItemByName(popup, QMInspEnh::EditMarker)) return;
  int position = 0;
  // Skips the redo item and the separator behind it: with redo at index 1 and the line at 2, the
  // edit group starts at 3. Without a redo item it starts at the top.
  if (TMenuItem* redo = QMUILib::GetMenuItemByName(popup, QMInspEnh::RedoItemName))
    position = redo->GetMenuIndex() + 2;
  InsertMenuItem(position, Menus::cLineCaption, String(), String());
  for (const QMInspEnh::TInspItem& entry : QMInspEnh::EditItems)
    InsertMenuItem(position++, String(), entry.Name, entry.Action);
}

void TQMInspEnhExpert::UnInstallEditMenu() {
  if (!GetInspMenu()) return;
  FreeGroup(QMInspEnh::EditItems, std::size(QMInspEnh::EditItems));
}

void TQMInspEnhExpert::UnIntallUndoMenu() {
  if (!GetInspMenu()) return;
  FreeGroup(QMInspEnh::UndoItems, std::size(QMInspEnh::UndoItems));
}

// The count must be at least 1. The separator is located from the last item's index, so this has
// to happen before the items are freed.
void TQMInspEnhExpert::FreeGroup(const QMInspEnh::TInspItem* items, std::size_t count) {
  // The separator is found by its place, also when an earlier load of the add-in installed it.
  TMenuItem* separator = nullptr;
  if (TMenuItem* last = QMUILib::GetMenuItemByName(GetInspMenu(), items[count - 1].Name)) {
    TMenuItem* parent = last->GetParent();
    const int next = last->GetMenuIndex() + 1;
    if (parent && next < parent->GetCount()) {
      TMenuItem* item = parent->GetItem(next);
      // A named line, or one with an action, is not taken for the group's own and stays. With no
      // match the pointer remains null and the final delete does nothing.
      if (item->IsLine() && item->GetName().empty() && !item->GetAction()) separator = item;
    }
  }
  for (std::size_t i = 0; i < count; ++i) FreeMenuItem(items[i].Name);
  delete separator;
}

// ---------------------------------------------------------------------------------------------
namespace QMInspEnh {
void Initialize() {
  // With the install switch off no object is made, so the inspector's menu is not touched.
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMInspEnhExpert)));
}

void Finalize() {}
}  // namespace QMInspEnh
