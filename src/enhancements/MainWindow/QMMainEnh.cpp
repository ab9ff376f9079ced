#include "enhancements/MainWindow/QMMainEnh.h"

#include "core/QMBuild.h"
#include "core/QMSettings.h"
#include "core/QMUILib.h"
#include "enhancements/MainWindow/QMFormMainEnh.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/ShellApi.h"
#include "win/Windows.h"

#include <algorithm>

QM_DEFINE_CLASS(TToolParam, QM_PUBLISHED(TToolParam, Params, GetParams, SetParams),
                QM_PUBLISHED(TToolParam, Path, GetPath, SetPath),
                QM_PUBLISHED(TToolParam, Title, GetTitle, SetTitle),
                QM_PUBLISHED(TToolParam, WorkingDir, GetWorkingDir, SetWorkingDir),
                QM_PUBLISHED_READONLY(TToolParam, Valid, GetValid),
                QM_PUBLISHED_READONLY(TToolParam, Icon, GetIcon))
QM_DEFINE_CLASS(TQMMainEnhExpert)

namespace {
using namespace QMMainEnh;

String Numbered(const char* format, int number) {
  return SysUtils::Format(format, {number});
}

// The log line of an update handler's failure. Writing the log may fail in its turn; the
// handler still lets nothing out.
void LogQuietly(const char* text) noexcept {
  try {
    QMExpert::WriteStringToLog(text);
  } catch (...) {
  }
}

bool StartsWith(const String& text, const String& prefix) {
  // A text shorter than the prefix compares as different, so it gives false without a length test.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// An action leaves its list and goes, without any handler that could still call into the
// library.
void FreeAction(TCustomAction* action) {
  action->SetOnExecute(TNotifyEvent());
  action->SetOnUpdate(TNotifyEvent());
  action->SetActionList(nullptr);
  delete action;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TToolParam::TToolParam() : FIcon(new TIcon) {}

TToolParam::~TToolParam() {
  delete FIcon;
}

void TToolParam::SetPath(const String& value) {
  FPath = value;
  // The icon is taken only from an existing file; otherwise FIcon stays as it was. GetValid tests
  // the disk again at every call, so a tool can become valid or invalid after loading.
  if (SysUtils::FileExists(FPath)) FIcon->SetHandle(ShellApi::ExtractIcon(HInstance, FPath, 0));
}

void TToolParam::SetTitle(const String& value) {
  // The title serves as caption and hint, where an accelerator mark is unwanted: "&Calc" is kept
  // as "Calc".
  FTitle = Qmstrlib::RemoveStr(value, "&");
}

bool TToolParam::GetValid() const {
  return SysUtils::FileExists(FPath);
}

// ---------------------------------------------------------------------------------------------
TQMMainEnhExpert::TQMMainEnhExpert() : FToolList(std::make_unique<TObjectList>(true)) {}

TQMMainEnhExpert::~TQMMainEnhExpert() {
  if (FToolbar) {
    try {
      UnInstallToolsbar();
    } catch (...) {
      // Nothing leaves a destructor; the unit's finalization has normally taken the toolbar
      // back already, where a failure is reported.
    }
  }
}

String TQMMainEnhExpert::GetRegPath() {
  return RegSection;
}

String TQMMainEnhExpert::GetIDString() {
  return IDString;
}

String TQMMainEnhExpert::GetName() {
  return DisplayName;
}

String TQMMainEnhExpert::GetPageCaption() {
  return PageCaption;
}

int TQMMainEnhExpert::GetToolCount() const {
  return FToolList->GetCount();
}

TToolParam* TQMMainEnhExpert::GetTool(int index) const {
  return static_cast<TToolParam*>(FToolList->GetItem(index));
}

void TQMMainEnhExpert::ClearTools() {
  FToolList->Clear();
}

// ---- Settings -------------------------------------------------------------------------------

void TQMMainEnhExpert::LoadSettings() {
  {
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    FInstallToolsbar = ini.ReadBool(RegSection, InstallToolsbarValue, false);
    FInstallNewMenu = ini.ReadBool(RegSection, InstallNewMenuValue, false);
    FMoveNewMenu = ini.ReadBool(RegSection, MoveNewMenuValue, false);
  }
  if (FInstallToolsbar && !TOTA::GetToolBar(ToolbarName)) {
    InstallToolsbar();
    LoadTools();
  }
  if constexpr (QMBuild::IsIDE5) {
    if (FInstallNewMenu) InstallNewMenu();
  } else {
    if (FMoveNewMenu) MoveNewMenu();
  }
}

void TQMMainEnhExpert::SaveSettings() {
  // The dialog calls this while the page it got exists; without one the settings stand.
  if (TFormMainEnh* page = FConfigPage) {
    FInstallToolsbar = page->GetInstallToolbar();
    FInstallNewMenu = page->GetInstallNewMenu();
    FMoveNewMenu = page->GetMoveNewMenu();
  }
  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteBool(RegSection, InstallToolsbarValue, FInstallToolsbar);
    ini.WriteBool(RegSection, InstallNewMenuValue, FInstallNewMenu);
    ini.WriteBool(RegSection, MoveNewMenuValue, FMoveNewMenu);
  }
  // The IDE is asked what is there, since the stored switch says only what is wanted. Tools are
  // reread only when the toolbar is newly made.
  const bool exists = TOTA::GetToolBar(ToolbarName) != nullptr;
  if (FInstallToolsbar && !exists) {
    InstallToolsbar();
    LoadTools();
  } else if (!FInstallToolsbar && exists) {
    UnInstallToolsbar();
  }
  if constexpr (QMBuild::IsIDE5) {
    // These calls run at every save; each operation looks for its own marker item first and
    // returns when there is nothing left to do.
    if (FInstallNewMenu)
      InstallNewMenu();
    else
      UnInstallNewMenu();
  } else {
    if (FMoveNewMenu)
      MoveNewMenu();
    else
      UnMoveNewMenu();
  }
}

TForm* TQMMainEnhExpert::GetConfigPage(TComponent* owner) {
  auto* page = new TFormMainEnh(owner);
  FConfigPage = page;
  page->SetInstallToolbar(FInstallToolsbar);
  page->SetInstallNewMenu(FInstallNewMenu);
  page->SetMoveNewMenu(FMoveNewMenu);
  return page;
}

// ---- The tools toolbar ------------------------------------------------------------------------

void TQMMainEnhExpert::InstallToolsbar() {
  TToolBar* standard = TOTA::GetToolBar(StandardToolBarName);
  if (!standard) return;
  QMExpert::WriteStringToLog(LogFindSysToolbar);

  // The new toolbar is made from the runtime class of the standard one, so it is of the same
  // descendant type the IDE uses. An instance that proves not to be a TToolBar is deleted, and
  // FToolbar stays null, which makes LoadTools do nothing.
  const TToolbarClass toolbarClass = standard->ClassType();
  TObject* made = toolbarClass->NewInstance(standard->GetOwner());
  FToolbar = dynamic_cast<TToolBar*>(made);
  if (!FToolbar) {
    delete made;
    return;
  }
  QMExpert::WriteStringToLog(LogCreateToolbar);

  FToolbar->SetName(ToolbarName);
  FToolbar->SetCaption(ToolbarCaption);
  FToolbar->SetOnGetSiteInfo(standard->GetOnGetSiteInfo());
  FToolbar->GetConstraints()->SetMinHeight(standard->GetConstraints()->GetMinHeight());
  FToolbar->GetConstraints()->SetMinWidth(standard->GetConstraints()->GetMinWidth());
  FToolbar->SetDockSite(standard->GetDockSite());
  FToolbar->SetDragKind(standard->GetDragKind());
  FToolbar->SetDragMode(standard->GetDragMode());
  FToolbar->SetPopupMenu(standard->GetPopupMenu());
  FToolbar->SetOnStartDock(standard->GetOnStartDock());
  FToolbar->SetOnEndDock(standard->GetOnEndDock());
  FToolbar->SetShowHint(standard->GetShowHint());
  FToolbar->SetShowCaptions(standard->GetShowCaptions());
  FToolbar->SetParent(standard->GetParent());
  QMExpert::WriteStringToLog(LogSetParent);

  FToolbar->SetImages(standard->GetImages());
  FToolbar->SetVisible(true);
  QMExpert::WriteStringToLog(LogToolbarVisible);

  TForm* mainForm = Application->GetMainForm();
  auto* viewStandard =
      mainForm ? dynamic_cast<TContainedAction*>(mainForm->FindComponent(ViewStandardCommandName))
               : nullptr;
  // The command for showing the toolbar is made only when the IDE's own one is found, since it
  // joins that one's action list. The main form owns it, hence the token that UnInstallToolsbar
  // checks.
  if (viewStandard) {
    FViewAction = new TAction(mainForm);
    FViewActionAlive = FViewAction->AliveToken();
    FViewAction->SetActionList(viewStandard->GetActionList());
    FViewAction->SetName(ViewCommandName);
    FViewAction->SetCaption(ViewCommandCaption);
    FViewAction->SetCategory(ViewCommandCategory);
    FViewAction->SetOnExecute(TNotifyEvent(this, &TQMMainEnhExpert::ViewCmdExecute));
    FViewAction->SetOnUpdate(TNotifyEvent(this, &TQMMainEnhExpert::ViewCmdUpdate));
  }
  QMExpert::WriteStringToLog(LogViewCommand);
}

void TQMMainEnhExpert::LoadTools() {
  if (!FToolbar) return;
  // The IDE's key is only read: an absent key yields no tools and is not made. The values lie in
  // the key itself (section ""). "Count" is a text or an integer; of any other type it yields no
  // tools. The tools read are those below it that have any value stored: a tool number that
  // holds no value at all makes no entry. An action's tag is its tool's place in FToolList (the
  // tool number while no number is left out); its name keeps the tool number.
  TQMSettingsReader ini(QMOTALib::GetIDERegPath() + "\\" + TransferKey);
  ClearTools();
  const std::vector<int> numbers =
      ini.ReadNumbers("", CountValue, {ParamsFormat, PathFormat, TitleFormat, WorkingDirFormat});

  for (const int i : numbers) {
    auto* tool = new TToolParam;
    const int place = FToolList->Add(tool);
    tool->SetParams(ini.ReadString("", Numbered(ParamsFormat, i), ""));
    tool->SetPath(ini.ReadString("", Numbered(PathFormat, i), ""));
    tool->SetTitle(ini.ReadString("", Numbered(TitleFormat, i), ""));
    tool->SetWorkingDir(ini.ReadString("", Numbered(WorkingDirFormat, i), ""));
    if (!tool->GetValid()) continue;

    auto* action = new TAction(QMOTALib::GetIDEMainForm());
    action->SetName(Numbered(ToolActionFormat, i));
    action->SetCaption(tool->GetTitle());
    action->SetHint(tool->GetTitle());
    action->SetImageIndex(TOTA::GetImageList()->AddIcon(tool->GetIcon()));
    action->SetCategory(ToolCategory);
    action->SetOnExecute(TNotifyEvent(this, &TQMMainEnhExpert::ExecuteTool));
    action->SetOnUpdate(TNotifyEvent(this, &TQMMainEnhExpert::UpdateTool));
    action->SetActionList(TOTA::GetActionList());
    action->SetTag(place);
    action->SetVisible(true);

    auto* button = new TToolButton(FToolbar);
    button->SetParent(FToolbar);
    button->SetStyle(tbsButton);
    button->SetAction(action);
    button->SetVisible(true);
    QMExpert::WriteStringToLog(LogToolButton);
  }
}

void TQMMainEnhExpert::UnInstallToolsbar() {
  if (!FToolbar) return;
  if (FViewAction) {
    // The main form owns the command: it may have gone with it.
    if (FViewActionAlive && *FViewActionAlive) FreeAction(FViewAction);
    FViewAction = nullptr;
    FViewActionAlive.reset();
  }

  // The toolbar is asked of the IDE again: the one made may have gone with its owner.
  FToolbar = TOTA::GetToolBar(ToolbarName);
  if (FToolbar) {
    // The toolbar is taken out of its parent and its owner before it is freed, so neither can
    // reach or free it a second time.
    FToolbar->SetVisible(false);
    FToolbar->SetParent(nullptr);
    if (TComponent* owner = FToolbar->GetOwner()) owner->RemoveComponent(FToolbar);
  }

  TCustomActionList* list = TOTA::GetActionList();
  // Counting down keeps the remaining indexes right while FreeAction removes entries: taking out
  // number 5 shifts only those already visited. Category and name prefix together pick the tool
  // actions from the rest of the IDE's list.
  for (int i = list->GetActionCount() - 1; i >= 0; --i) {
    auto* action = dynamic_cast<TCustomAction*>(list->GetAction(i));
    if (action && action->GetCategory() == ToolCategory &&
        StartsWith(action->GetName(), ToolActionPrefix))
      FreeAction(action);
  }
  // Cleared only now, when no action is left whose handler would look up a tool by its Tag.
  ClearTools();

  // The buttons belong to the toolbar and go with it; when the IDE no longer had the toolbar, the
  // pointer is null and the delete does nothing.
  delete FToolbar;
  FToolbar = nullptr;
}

void TQMMainEnhExpert::ExecuteTool(TObject* sender) {
  auto* action = dynamic_cast<TComponent*>(sender);
  if (!action) throw EInvalidCast(RtlConsts::SInvalidCast);
  TToolParam* tool = GetTool(static_cast<int>(action->GetTag()));
  ShellApi::ShellExecute(nullptr, "open", tool->GetPath(), "", "", SW_SHOWNORMAL);
}

void TQMMainEnhExpert::UpdateTool(TObject* sender) {
  try {
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (!action) throw EInvalidCast(RtlConsts::SInvalidCast);
    // The tool's file is looked up on disk at each update, so the button disappears when the file
    // does.
    action->SetVisible(GetTool(static_cast<int>(action->GetTag()))->GetValid());
  } catch (...) {
    LogQuietly(LogUpdateToolFailed);
  }
}

void TQMMainEnhExpert::ViewCmdExecute(TObject*) {
  if (TToolBar* toolbar = TOTA::GetToolBar(ToolbarName))
    toolbar->SetVisible(!toolbar->GetVisible());
}

void TQMMainEnhExpert::ViewCmdUpdate(TObject* sender) {
  try {
    TToolBar* toolbar = TOTA::GetToolBar(ToolbarName);
    auto* action = dynamic_cast<TCustomAction*>(sender);
    // Without the toolbar the check mark keeps its last state.
    if (toolbar && action) action->SetChecked(toolbar->GetVisible());
  } catch (...) {
    LogQuietly(LogViewCmdUpdateFailed);
  }
}

// ---- The File menu ----------------------------------------------------------------------------
// Both builds have every operation (the tests drive each against either IDE model); only
// LoadSettings and SaveSettings choose the one of their build. Each does nothing where the
// IDE's menus lack the items it works on.

TMenuItem* TQMMainEnhExpert::GetFileMenu() {
  return QMUILib::GetMenuItemByName(TOTA::GetMainMenu(), FileMenuName);
}

TMenuItem* TQMMainEnhExpert::GetNewMenu() {
  return QMUILib::GetMenuItemByName(GetFileMenu(), NewMenuName);
}

void TQMMainEnhExpert::MoveMenuByName(TMenuItem* source, TMenuItem* destination, const String& name,
                                      const String& caption) {
  TMenuItem* item = QMUILib::GetMenuItemByName(source, name);
  if (!item || !destination) return;
  item->SetCaption(caption);
  source->Remove(item);
  // Each call puts its item on top, so a series ends up in reverse: moving A, B, C gives C, B, A.
  destination->Insert(0, item);
}

void TQMMainEnhExpert::MoveNewMenu() {
  TMenuItem* fileMenu = GetFileMenu();
  // The named separator marks a finished move, and UnMoveNewMenu looks for the same one.
  if (!fileMenu || QMUILib::GetMenuItemByName(fileMenu, SeparatorName)) return;
  TMenuItem* newMenu = GetNewMenu();
  if (newMenu) newMenu->SetVisible(false);
  for (const TMovedItem& moved : MovedItems)
    MoveMenuByName(newMenu, fileMenu, moved.Name, moved.FileMenuCaption);

  TMenuItem* unitItem = QMUILib::GetMenuItemByName(fileMenu, FileNewUnitItemName);
  if (!unitItem) return;
  auto* separator = new TMenuItem(fileMenu);
  separator->SetName(SeparatorName);
  separator->SetCaption(Menus::cLineCaption);
  // The separator lands directly below the unit item: with that at index 3, it goes in at 4.
  fileMenu->Insert(fileMenu->IndexOf(unitItem) + 1, separator);

  if (TMenuItem* newItem = QMUILib::GetMenuItemByName(newMenu, FileNewItemName)) {
    newMenu->Remove(newItem);
    // This item goes in last, so it heads the File menu above the others.
    fileMenu->Insert(0, newItem);
    newItem->SetCaption(FileNewItemCaption);
  }
}

void TQMMainEnhExpert::UnMoveNewMenu() {
  TMenuItem* fileMenu = GetFileMenu();
  TMenuItem* separator = QMUILib::GetMenuItemByName(fileMenu, SeparatorName);
  if (!separator) return;
  TMenuItem* newMenu = GetNewMenu();
  // Since these items are again inserted at the top one by one, the last entry of MovedItems ends
  // first here too.
  for (const TMovedItem& moved : MovedItems)
    MoveMenuByName(fileMenu, newMenu, moved.Name, moved.NewMenuCaption);
  fileMenu->Remove(separator);
  delete separator;

  // "FileNewItem" goes back behind "N3", or to the end of File|New when that has no "N3".
  TMenuItem* newItem = QMUILib::GetMenuItemByName(fileMenu, FileNewItemName);
  if (newItem && newMenu) {
    fileMenu->Remove(newItem);
    TMenuItem* n3 = QMUILib::GetMenuItemByName(newMenu, NewSeparatorName);
    // With "N3" at index 4 the item goes in at 5; without it, the menu's count is the index just
    // past the last item.
    newMenu->Insert(n3 ? newMenu->IndexOf(n3) + 1 : newMenu->GetCount(), newItem);
    newItem->SetCaption(FileNewItemBackCaption);
    if (n3) n3->SetVisible(true);
  }
  // The submenu was hidden when its items moved out; with them back it shows again, also when
  // the IDE had no "FileNewItem" to move.
  if (newMenu) newMenu->SetVisible(true);
}

void TQMMainEnhExpert::InstallNewMenu() {
  TMenuItem* fileMenu = GetFileMenu();
  if (!fileMenu || QMUILib::GetMenuItemByName(fileMenu, DataModuleItemName)) return;
  auto* item = new TMenuItem(TOTA::GetMainMenu());
  item->SetName(DataModuleItemName);
  // Without the IDE action the item is bound to nothing and shows no caption.
  item->SetAction(QMUILib::GetActionByName(TOTA::GetActionList(), DataModuleCommandName));
  if (TMenuItem* unitItem = QMUILib::GetMenuItemByName(fileMenu, FileNewUnitItemName))
    unitItem->SetVisible(true);
  // In a menu with fewer items than DataModuleItemIndex the item is appended at the end.
  fileMenu->Insert(std::min(DataModuleItemIndex, fileMenu->GetCount()), item);
}

void TQMMainEnhExpert::UnInstallNewMenu() {
  TMenuItem* fileMenu = GetFileMenu();
  TMenuItem* item = QMUILib::GetMenuItemByName(fileMenu, DataModuleItemName);
  TMenuItem* unitItem = QMUILib::GetMenuItemByName(fileMenu, FileNewUnitItemName);
  // Both items are needed, so when either is absent the menu stays as it is.
  if (!item || !unitItem) return;
  unitItem->SetVisible(false);
  fileMenu->Remove(item);
  delete item;
}

// ---------------------------------------------------------------------------------------------
namespace QMMainEnh {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMMainEnhExpert)));
}

void Finalize() {
  if (!QMExpert::QMEIDEEnhList) return;
  // Only the toolbar is taken back here; the enhancement itself stays registered. A later
  // destructor finds FToolbar null and skips the work.
  for (int i = 0; i < QMExpert::QMEIDEEnhList->GetCount(); ++i) {
    IntfPtr<IInterface> item = QMExpert::QMEIDEEnhList->Get(i);
    if (auto* enhancement = dynamic_cast<TQMMainEnhExpert*>(item.get()))
      enhancement->UnInstallToolsbar();
  }
}
}  // namespace QMMainEnh
