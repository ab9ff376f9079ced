/*
 * Assembles one running IDE out of class library objects and gives its commands something to do.
 * Constant tables describe the actions, menus, editor action lists and palettes; the constructor
 * first puts its own hooks, registry store and services in place, then turns the tables into named
 * components. Most commands arrive in IDECommand, which prints the sender's name and passes it to
 * RunCommand, where the name alone selects the work on the module list, the front view or the
 * active project. Actions must exist before the menu and tool bar that look them up by name. The
 * process-wide pointers replaced at the start are put back by TearDown, so two models cannot
 * overlap.
 */
#include "IDEModel.h"

#include "IDEDebugger.h"
#include "IDEEditors.h"
#include "IDEEnvDialog.h"
#include "IDEForms.h"
#include "IDEModules.h"
#include "IDEProjects.h"
#include "IDEServices.h"

#include "rtl/Registry.h"
#include "rtl/RegistryStore.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/ShellApi.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

using namespace SysUtils;

// The forms and the data module that have a constructor and nothing else; TEditWindow and
// TEditControl, which have behaviour of their own, are not in this group.
QM_DEFINE_CLASS(TAppBuilder)
QM_DEFINE_CLASS(TSplashScreen)
QM_DEFINE_CLASS(TPropertyInspector)
QM_DEFINE_CLASS(TAlignPalette)
QM_DEFINE_CLASS(TMsgWindow)
QM_DEFINE_CLASS(TEditorActionLists)

namespace {
// The one live model, or null. The constructor refuses to run while it is set, and TearDown clears
// it as its last step.
TIDEModel* TheModel = nullptr;

// The IDE versions a table row belongs to.
enum TVersions : int { V6 = 1, V5 = 2, VAll = V6 | V5 };

// Tests one bit of the row's mask. For IDE 5 a VAll row gives 3 & 2 = 2 and is taken, while a V6
// row gives 1 & 2 = 0 and is left out. Any version other than 6 counts as 5 here, which holds
// because the constructor admits no others.
bool InVersion(int versions, int version) {
  return (versions & (version == 6 ? V6 : V5)) != 0;
}

constexpr const char* BaseRegistryKey6 = "Software\\Borland\\C++Builder\\6.0";
constexpr const char* BaseRegistryKey5 = "Software\\Borland\\C++Builder\\5.0";

// ---- The IDE's actions (main action list, owned by the main form) --------------------------
struct TActionSpec {
  // Becomes the component name and is also the key by which FindAction and RunCommand recognise
  // the command, so renaming a row means renaming it in the menu, tool bar and command tables too.
  const char* Name;
  const char* Caption;
  const char* Category;
  const char* ShortCut;  // in ShortCutToText's form; "" for none
  int Versions;
};

// A row that has no counterpart in CommandActions still makes a working action: running it prints
// its name and does no more, unless BuildActions gives it a handler of its own.
constexpr TActionSpec IDEActions[] = {
    {"FileNewDataModuleCommand", "New Data Module", "File", "", V5},
    {"FileOpenCommand", "&Open...", "File", "", VAll},
    {"FileOpenProjectCommand", "Open Pro&ject...", "File", "Ctrl+F11", VAll},
    {"FileSaveCommand", "&Save", "File", "Ctrl+S", VAll},
    {"FileSaveAsCommand", "Save &As...", "File", "", VAll},
    {"FileSaveAllCommand", "Sav&e All", "File", "Shift+Ctrl+S", VAll},
    {"FileCloseCommand", "&Close", "File", "", VAll},
    {"FileCloseAllCommand", "C&lose All", "File", "", VAll},
    {"FilePrintCommand", "&Print...", "File", "", VAll},
    {"FileExitCommand", "E&xit", "File", "", VAll},
    {"EditUndoCommand", "&Undo", "Edit", "Ctrl+Z", VAll},
    {"EditRedoCommand", "&Redo", "Edit", "Shift+Ctrl+Z", VAll},
    {"EditCutCommand", "Cu&t", "Edit", "Ctrl+X", VAll},
    {"EditCopyCommand", "&Copy", "Edit", "Ctrl+C", VAll},
    {"EditPasteCommand", "&Paste", "Edit", "Ctrl+V", VAll},
    {"EditDeleteCommand", "&Delete", "Edit", "Ctrl+Del", VAll},
    {"EditSelectAllCommand", "Se&lect All", "Edit", "Ctrl+A", VAll},
    {"SearchFindCommand", "&Find...", "Search", "Ctrl+F", VAll},
    {"SearchReplaceCommand", "&Replace...", "Search", "Ctrl+R", VAll},
    {"SearchAgainCommand", "Search &Again", "Search", "F3", VAll},
    {"ViewPrjMgrCommand", "Project &Manager", "View", "Ctrl+Alt+F11", VAll},
    {"ViewObjInspCommand", "&Object Inspector", "View", "F11", VAll},
    {"ViewAlignCommand", "A&lignment Palette", "View", "", VAll},
    {"ViewStandardCommand", "&Standard", "View", "", VAll},
    {"ProjectCompileCommand", "&Compile Unit", "Project", "Alt+F9", VAll},
    {"ProjectMakeCommand", "&Make Project", "Project", "Ctrl+F9", VAll},
    {"ProjectBuildCommand", "&Build Project", "Project", "", VAll},
    {"ProjectOptionsCommand", "&Options...", "Project", "Shift+Ctrl+F11", VAll},
    {"RunRunCommand", "&Run", "Run", "F9", VAll},
    {"RunRunNoDebugCommand", "Run &Without Debugging", "Run", "Shift+Ctrl+F9", V6},
    {"RunParametersCommand", "&Parameters...", "Run", "", VAll},
    {"ComponentNewCommand", "&New Component...", "Component", "", VAll},
    {"ComponentInstallCommand", "Install &Packages...", "Component", "", VAll},
    {"DatabaseExploreCommand", "&Explore", "Database", "", VAll},
    {"ToolsOptionsCommand", "&Environment Options...", "Tools", "", VAll},
    {"ToolsEditorOptionsCommand", "Editor &Options...", "Tools", "", VAll},
    {"ToolsToolsCommand", "Configure &Tools...", "Tools", "", VAll},
    {"WindowListCommand", "&Window List...", "Window", "Alt+0", VAll},
    {"HelpContentsCommand", "&Contents", "Help", "", VAll},
    {"HelpAboutCommand", "&About...", "Help", "", VAll},
};

// ---- The main menu (items owned by the main form) -----------------------------------------
// Rows in order; each goes at the end of its parent ("" for the top level). An item bound to an
// action shows the action's caption and shortcut; a leaf item without action runs the IDE's
// command of its own name. Separators have the caption "-".
struct TMenuSpec {
  // The name of a row further up that exists in the same version. BuildMainMenu finds the parent
  // among the components made so far, so a child placed before its parent stops the build with an
  // assertion.
  const char* Parent;
  const char* Name;
  const char* Caption;
  // A name from IDEActions, or "" for none. The action must exist in each version the row covers:
  // "RunRunNoDebugItem" is a V6 row because its action is one. With an action given, Caption is
  // not read.
  const char* Action;
  int Versions;
  bool Visible = true;
};

// A name may stand in two rows if their versions do not overlap, as "FileNewItem" does (under
// "New1" in IDE 6, under "FileMenu" in IDE 5), since one form owns all these items and finds them
// by name.
constexpr TMenuSpec MainMenuItems[] = {
    // The top level: the add-in inserts its menu at index 8, between "Database" and "Tools".
    {"", "FileMenu", "&File", "", VAll},
    {"", "EditMenu", "&Edit", "", VAll},
    {"", "SearchMenu", "&Search", "", VAll},
    {"", "ViewsMenu", "&View", "", VAll},
    {"", "ProjectMenu", "&Project", "", VAll},
    {"", "RunMenu", "&Run", "", VAll},
    {"", "ComponentMenu", "&Component", "", VAll},
    {"", "DatabaseMenu", "&Database", "", VAll},
    {"", "ToolsMenu", "&Tools", "", VAll},
    {"", "WindowsMenu", "&Window", "", VAll},
    {"", "HelpMenu", "&Help", "", VAll},

    // IDE 6: File|New holds the new items, "Other..." (the object gallery) last behind "N3".
    {"FileMenu", "New1", "&New", "", V6},
    {"New1", "FileNewApplicationItem", "Application", "", V6},
    {"New1", "FileNewCLXApplicationItem", "CLX Application", "", V6},
    {"New1", "DataModu1", "DataModule", "", V6},
    {"New1", "FileNewFormItem", "Form", "", V6},
    {"New1", "FileNewFrameItem", "Frame", "", V6},
    {"New1", "FileNewUnitItem", "Unit", "", V6},
    {"New1", "N3", "-", "", V6},
    {"New1", "FileNewItem", "Other...", "", V6},
    // IDE 5: the new items stand in the File menu itself; "New Unit" is there but hidden.
    {"FileMenu", "FileNewItem", "&New...", "", V5},
    {"FileMenu", "FileNewApplicationItem", "New Application", "", V5},
    {"FileMenu", "FileNewFormItem", "New &Form", "", V5},
    {"FileMenu", "FileNewFrameItem", "New Fra&me", "", V5},
    {"FileMenu", "FileNewUnitItem", "New &Unit", "", V5, false},
    {"FileMenu", "FileOpenItem", "", "FileOpenCommand", VAll},
    {"FileMenu", "FileOpenProjectItem", "", "FileOpenProjectCommand", VAll},
    {"FileMenu", "FileReopenItem", "&Reopen", "", VAll},
    {"FileMenu", "N1", "-", "", VAll},
    {"FileMenu", "FileSaveItem", "", "FileSaveCommand", VAll},
    {"FileMenu", "FileSaveAsItem", "", "FileSaveAsCommand", VAll},
    {"FileMenu", "FileSaveAllItem", "", "FileSaveAllCommand", VAll},
    {"FileMenu", "FileCloseItem", "", "FileCloseCommand", VAll},
    {"FileMenu", "FileCloseAllItem", "", "FileCloseAllCommand", VAll},
    {"FileMenu", "N2", "-", "", VAll},
    {"FileMenu", "FilePrintItem", "", "FilePrintCommand", VAll},
    {"FileMenu", "N4", "-", "", VAll},
    {"FileMenu", "FileExitItem", "", "FileExitCommand", VAll},

    {"EditMenu", "EditUndoItem", "", "EditUndoCommand", VAll},
    {"EditMenu", "EditRedoItem", "", "EditRedoCommand", VAll},
    {"EditMenu", "N5", "-", "", VAll},
    {"EditMenu", "EditCutItem", "", "EditCutCommand", VAll},
    {"EditMenu", "EditCopyItem", "", "EditCopyCommand", VAll},
    {"EditMenu", "EditPasteItem", "", "EditPasteCommand", VAll},
    {"EditMenu", "EditDeleteItem", "", "EditDeleteCommand", VAll},
    {"EditMenu", "EditSelectAllItem", "", "EditSelectAllCommand", VAll},

    {"SearchMenu", "SearchFindItem", "", "SearchFindCommand", VAll},
    {"SearchMenu", "SearchReplaceItem", "", "SearchReplaceCommand", VAll},
    {"SearchMenu", "SearchAgainItem", "", "SearchAgainCommand", VAll},

    {"ViewsMenu", "ViewPrjMgrItem", "", "ViewPrjMgrCommand", VAll},
    {"ViewsMenu", "ViewObjInspItem", "", "ViewObjInspCommand", VAll},
    {"ViewsMenu", "ViewAlignItem", "", "ViewAlignCommand", VAll},
    {"ViewsMenu", "ViewToolbarsItem", "Tool&bars", "", VAll},
    {"ViewToolbarsItem", "ViewStandardItem", "", "ViewStandardCommand", VAll},

    {"ProjectMenu", "ProjectCompileItem", "", "ProjectCompileCommand", VAll},
    {"ProjectMenu", "ProjectMakeItem", "", "ProjectMakeCommand", VAll},
    {"ProjectMenu", "ProjectBuildItem", "", "ProjectBuildCommand", VAll},
    {"ProjectMenu", "N6", "-", "", VAll},
    {"ProjectMenu", "ProjectOptionsItem", "", "ProjectOptionsCommand", VAll},

    // IDE 5 has no command to run without the debugger.
    {"RunMenu", "RunRunItem", "", "RunRunCommand", VAll},
    {"RunMenu", "RunRunNoDebugItem", "", "RunRunNoDebugCommand", V6},
    {"RunMenu", "RunParametersItem", "", "RunParametersCommand", VAll},

    {"ComponentMenu", "ComponentNewItem", "", "ComponentNewCommand", VAll},
    {"ComponentMenu", "ComponentInstallItem", "", "ComponentInstallCommand", VAll},

    {"DatabaseMenu", "DatabaseExploreItem", "", "DatabaseExploreCommand", VAll},

    {"ToolsMenu", "ToolsOptionsItem", "", "ToolsOptionsCommand", VAll},
    {"ToolsMenu", "ToolsEditorOptionsItem", "", "ToolsEditorOptionsCommand", VAll},
    {"ToolsMenu", "N7", "-", "", VAll},
    {"ToolsMenu", "ToolsToolsItem", "", "ToolsToolsCommand", VAll},

    {"WindowsMenu", "WindowListItem", "", "WindowListCommand", VAll},

    {"HelpMenu", "HelpContentsItem", "", "HelpContentsCommand", VAll},
    {"HelpMenu", "N8", "-", "", VAll},
    {"HelpMenu", "HelpAboutItem", "", "HelpAboutCommand", VAll},
};

// ---- The code editor's action lists ("EditorActionLists") --------------------------------
// The add-in places its editor commands behind "EditPasteItem", "Goto9" and
// "ecOpenFileAtCursor"; each list holds actions on both sides of its anchor but the bookmark
// list, where "Goto9" comes last.
struct TEditorActionSpec {
  // Must be one of EditorListNames: the list is looked up by this name and used without a test for
  // null.
  const char* List;
  const char* Name;
  const char* Caption;
  const char* ShortCut;
};

// The lists are created in this order, and BuildEditorMenu walks them as the data module holds
// them, so the order here is also the order of the sections in the editor's popup menu.
constexpr const char* EditorListNames[] = {"ClipboardActionList", "BookmarkActionList",
                                           "BaseActionList"};

// "EditCutItem", "EditCopyItem" and "EditPasteItem" are names of main menu items as well. They do
// not clash, because these actions belong to the data module and the menu items to the main form.
constexpr TEditorActionSpec EditorActions[] = {
    {"ClipboardActionList", "EditCutItem", "Cu&t", ""},
    {"ClipboardActionList", "EditCopyItem", "&Copy", ""},
    {"ClipboardActionList", "EditPasteItem", "&Paste", ""},
    {"ClipboardActionList", "EditReadOnlyItem", "Read Only", ""},
    {"BaseActionList", "ecToggleFormUnit", "Toggle Form/Unit", "F12"},
    {"BaseActionList", "ecOpenFileAtCursor", "Open File at Cursor", "Ctrl+Enter"},
    {"BaseActionList", "ecTopicSearch", "Topic Search", "F1"},
};
// The bookmark list: "Toggle0".."Toggle9" (Shift+Ctrl+digit), then "Goto0".."Goto9"
// (Ctrl+digit).
constexpr int BookmarkCount = 10;

// ---- The object inspector's popup menu ------------------------------------------------------
struct TItemSpec {
  const char* Name;
  // The text of a menu item; for the alignment buttons it is used as the hint, as they show no
  // caption.
  const char* Caption;
};
constexpr TItemSpec InspectorPopupItems[] = {
    {"StayOnTopItem", "Stay on &Top"}, {"HideItem", "&Hide"}, {"HelpItem", "&Help"}};

// ---- The alignment palette's buttons (children of its "Panel1") ----------------------------
constexpr TItemSpec AlignButtons[] = {
    {"bnLeft", "Align left edges"},
    {"bnHCenter", "Align horizontal centers"},
    {"bnHWinCenter", "Center horizontally in window"},
    {"bnHSpace", "Space equally, horizontally"},
    {"bnRight", "Align right edges"},
    {"bnTop", "Align tops"},
    {"bnVCenter", "Align vertical centers"},
    {"bnVWinCenter", "Center vertically in window"},
    {"bnVSpace", "Space equally, vertically"},
    {"bnBottom", "Align bottoms"},
};

// The buttons of the standard tool bar ("ToolButton1", ...), bound to these IDE actions.
constexpr const char* StandardToolBarCommands[] = {"FileOpenCommand", "FileSaveCommand",
                                                   "FileSaveAllCommand", "FileOpenProjectCommand"};

// Gives 0 for an empty text. PressShortCut turns 0 away at once, so an action without keys can
// never be started by a key press.
TShortCut ShortCutOf(const char* text) {
  return *text ? Menus::TextToShortCut(text) : 0;
}

// Places "bcb.exe" in the folder of the running program: a program at /opt/ide/host gives
// /opt/ide/bcb.exe. The error code form of read_symlink does not throw for a failed read; the bare
// file name is returned then. Nothing here checks that such a file exists.
String DefaultExeName() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "bcb.exe";
  return (self.parent_path() / "bcb.exe").string();
}
}  // namespace

// =============================================================================================

TIDEModel::TIDEModel(const TIDEOptions& options) : FVersion(options.Version) {
  // Both refusals come before any process-wide state is changed. The destructor does not run for a
  // constructor that throws, so a throw further down needs its own clean-up.
  if (FVersion != 6 && FVersion != 5)
    throw EInvalidOperation("The IDE model runs as IDE 6 or IDE 5, not " + IntToStr(FVersion));
  if (TheModel) throw EInvalidOperation("An IDE model exists already");

  // The hooks that show what reaches the IDE; those that answer the user's part are the
  // script's (or a test's) to set.
  FHooks = std::make_unique<QMHostHooks::TScope>();
  // This handler and the one below hold a bare pointer to the model and must not be called after
  // it is gone. Print chooses its target at each call, so a change of FOutput applies to them as
  // well.
  QMHostHooks::Hooks().ShowException = [this](const String& message) {
    Print("error: " + message);
  };
  QMHostHooks::Hooks().Report = [this](const String& line) { Print(line); };

  // Without a file name the settings live in memory and end with the model.
  if (options.RegistryFile.empty())
    FRegistry = std::make_unique<TMemRegistryStore>();
  else
    FRegistry = std::make_unique<TFileRegistryStore>(options.RegistryFile);
  // Remembered before it is replaced, so that TearDown can put it back. The store is installed as
  // a plain pointer, so FRegistry has to live until the old store is in place again.
  FSavedStore = Registry::GetStore();
  Registry::SetStore(FRegistry.get());
  Registry::SetWriteErrorHandler(
      [this](const String& message) { ShowRegistryWriteError(message); });
  // What the store reports as skipped lines becomes warnings; the start goes on without them.
  if (auto* loaded = dynamic_cast<TMemRegistryStore*>(FRegistry.get()))
    for (const String& line : loaded->GetSkippedLines()) Print("warning: " + line);
  // Has to follow SetStore, or the class keys would be written to the store that was in use
  // before.
  RegisterSystemClasses();

  Application->SetTitle("C++Builder");
  Application->SetExeName(options.ExeName.empty() ? DefaultExeName() : options.ExeName);

  // Set before the services and the forms are made, so code that runs while they are built can
  // already reach the model through Current().
  TheModel = this;
  FServices = new TIDEServices(*this);
  // FServices is the plain pointer used throughout; this counted reference is what keeps the
  // object alive on the model's behalf.
  FServicesRef = FServices;
  FToolServices = std::make_unique<THostToolServices>(this);
  // Saved before the build starts, because TearDown writes both values back even when the build
  // fails.
  FSavedServices = BorlandIDEServices;
  FSavedToolServices = ToolServices;
  try {
    // A failure in here leaves the destructor uncalled, so the catch block takes everything down
    // by hand and then lets the same exception go on. TearDown therefore has to cope with forms
    // that were not made yet.
    BuildForms();
  } catch (...) {
    TearDown();
    throw;
  }
  // Published last, when the forms, the menus and the module list exist, so the global pointers
  // never lead to a half-built IDE.
  BorlandIDEServices = IntfPtr<IBorlandIDEServices>(static_cast<IBorlandIDEServices*>(FServices));
  ToolServices = FToolServices.get();
}

TIDEModel::~TIDEModel() {
  TearDown();
}

// Shared by the destructor and the failing constructor. The order goes from what depends on the
// model to what the model stands on: add-in registrations, modules, services, forms, registry,
// hooks.
void TIDEModel::TearDown() {
  // What add-ins left registered goes first, while everything it might touch still exists.
  FServices->ReleaseAll();
  BorlandIDEServices = FSavedServices;
  ToolServices = FSavedToolServices;
  // The modules go quietly (nobody is told any more), with the edit windows.
  FModules.reset();
  // Cleared and not deleted: the window and its editor control went with the module list.
  FEditWindow = nullptr;
  FEditor = nullptr;
  // Detached before the reference is dropped, because someone else holding a counted pointer can
  // keep the object alive longer than the model it refers to.
  FServices->Detach();
  FServicesRef.reset();
  if (FToolServices) FToolServices->Detach();

  // The application owns these and lives longer than the model, so they are deleted here by hand;
  // a component takes itself off its owner's list when it is destroyed. FSplash and FMessageView
  // follow for the same reason.
  delete FEditorActionLists;
  delete FMessageView;
  delete FSplash;
  // The application must let go of the form before it is freed. Deleting the form also frees what
  // it owns: the actions, the menu, the tool bar, the inspector and the alignment palette.
  Application->SetMainForm(nullptr);
  delete FMainForm;

  // Writes while the store and its error handler are still there. An exception must not leave,
  // since one that escapes a destructor ends the program.
  try {
    FRegistry->Flush();
  } catch (...) {
    // The destructor cannot report; FlushRegistry is the way to learn of a failure.
  }
  // The handler holds a pointer to this model, so it goes first; then the earlier store is put
  // back, and only after that is the model's own store freed.
  Registry::SetWriteErrorHandler(nullptr);
  Registry::SetStore(FSavedStore);
  FRegistry.reset();
  FHooks.reset();
  // From here on a new model may be made.
  TheModel = nullptr;
}

TIDEModel* TIDEModel::Current() noexcept {
  return TheModel;
}

// The path has no root key and no leading backslash; the caller chooses the root to open it under.
String TIDEModel::GetBaseRegistryKey() const {
  return FVersion == 6 ? BaseRegistryKey6 : BaseRegistryKey5;
}

IntfPtr<IBorlandIDEServices> TIDEModel::GetServices() const {
  return IntfPtr<IBorlandIDEServices>(static_cast<IBorlandIDEServices*>(FServices));
}

// A receiver in FOutput gets the line without a line break; one is added just for the standard
// output.
void TIDEModel::Print(const String& line) {
  if (FOutput)
    FOutput(line);
  else
    std::cout << line << '\n';
}

// Throws the exception being handled once more to sort it by type, so it may be called only from
// within a catch block; with no exception in flight, "throw;" ends the program. EAbort stands
// before its base class Exception because it is the library's silent exception and is dropped
// without a message.
void TIDEModel::ShowCurrentException() {
  try {
    throw;
  } catch (EAbort&) {
  } catch (Exception&) {
    Application->HandleException(Application);
  } catch (std::exception& e) {
    Print(String("error: ") + e.what());
  } catch (...) {
    Print("error: unknown exception");
  }
}

// Lets a failure out to the caller, unlike the same call in TearDown.
void TIDEModel::FlushRegistry() {
  FRegistry->Flush();
}

// Every key closed after a failed write tries the write again; while the cause lasts (a full
// disk, a read-only folder) the user is told once, not once per key: the same message is shown
// again only after a write in between succeeded.
void TIDEModel::ShowRegistryWriteError(const String& message) {
  // A worked case: a failure with the write count at 3 is shown and noted; the same message with
  // the count still at 3 is dropped; once a write has raised the count to 4, the same message is
  // shown again. A different message is shown at once. A store without a file counts as 0 writes.
  const auto* file = dynamic_cast<const TFileRegistryStore*>(FRegistry.get());
  const int writes = file ? file->GetWriteCount() : 0;
  if (message == FRegistryError && writes == FRegistryErrorWrites) return;
  // Noted before the message is shown, so that the same failure coming in while it is on display
  // already counts as a repeat.
  FRegistryError = message;
  FRegistryErrorWrites = writes;
  Exception shown(message);
  Application->ShowException(&shown);
}

// Compares names exactly and returns the first match. Null is an ordinary answer for a command the
// running version lacks, for example "RunRunNoDebugCommand" in IDE 5.
TAction* TIDEModel::FindAction(const String& name) const {
  for (int i = 0; i < FActionList->GetActionCount(); ++i) {
    auto* action = dynamic_cast<TAction*>(FActionList->GetAction(i));
    if (action && action->GetName() == name) return action;
  }
  return nullptr;
}

namespace {
// Runs the first action of the list that holds the shortcut and is enabled once its update has
// run; a disabled one is passed over. The list's actions are taken first: an update or the
// command may free actions (or the list), and a freed one is not touched again.
bool RunShortCut(TCustomActionList* list, TShortCut shortCut) {
  // Each action is kept with its token, a shared flag that outlives the action. It can be read
  // after the action is freed, when the action pointer itself may no longer be followed.
  std::vector<std::pair<TCustomAction*, std::shared_ptr<const bool>>> holders;
  for (int i = 0; i < list->GetActionCount(); ++i)
    if (auto* a = dynamic_cast<TCustomAction*>(list->GetAction(i));
        a && a->GetShortCut() == shortCut)
      holders.emplace_back(a, a->AliveToken());
  for (auto& [action, alive] : holders) {
    if (!*alive) continue;
    action->Update();
    // The update may have freed the action, disabled it or given it other keys, so all three are
    // asked afresh. If two actions hold the same keys and the first turns itself off here, the
    // second still gets its turn.
    if (!*alive || !action->GetEnabled() || action->GetShortCut() != shortCut) continue;
    action->Execute();
    // The key press counts as used once an action has been executed, whatever Execute itself
    // returned.
    return true;
  }
  return false;
}
}  // namespace

// The main list goes first and so wins over the editor's lists for the same keys. The editor's
// lists are asked only while the editor has the focus: F12 reaches "ecToggleFormUnit" then, and
// otherwise gives false unless an action in the main list has taken F12.
bool TIDEModel::PressShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  if (RunShortCut(FActionList, shortCut)) return true;
  if (!FEditorFocused || !FEditorActionLists) return false;
  // Gathered before anything runs, because an action's update may add or remove components of the
  // data module and upset a loop over them.
  std::vector<TCustomActionList*> lists;
  for (int i = 0; i < FEditorActionLists->GetComponentCount(); ++i)
    if (auto* list = dynamic_cast<TCustomActionList*>(FEditorActionLists->GetComponent(i)))
      lists.push_back(list);
  for (TCustomActionList* list : lists) {
    const auto& all = ActnList::ActionLists();
    // The pointer is only compared as an address until it is found among the living lists; a freed
    // list is thus never touched.
    if (std::find(all.begin(), all.end(), list) == all.end()) continue;  // freed meanwhile
    if (RunShortCut(list, shortCut)) return true;
  }
  return false;
}

// Goes down one level per caption. If the first caption is found and the second is not, the result
// is null and failedAt receives 1; on success failedAt keeps its old value. An empty path gives
// the root of the menu.
TMenuItem* TIDEModel::FindMenuItem(const std::vector<String>& captions,
                                   std::size_t* failedAt) const {
  TMenuItem* item = FMainMenu->GetItems();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    item = item->Find(captions[i]);
    if (!item) {
      if (failedAt) *failedAt = i;
      return nullptr;
    }
  }
  return item;
}

// ---- Building -------------------------------------------------------------------------------

// The classes Windows registers for itself, as far as the add-in looks them up: the HTML Help
// control, whose in-process server is the help library (the platform's built-in "hhctrl.ocx").
void TIDEModel::RegisterSystemClasses() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (reg.OpenKey("\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", true)) {
    // Written only where no value exists yet, so an entry loaded from a registry file is kept.
    if (!reg.ValueExists("")) reg.WriteString("", "C:\\WINDOWS\\System32\\hhctrl.ocx");
    reg.CloseKey();
  }
}

void TIDEModel::BuildForms() {
  FMainForm = new TAppBuilder(Application);
  FMainForm->SetName("AppBuilder");
  FMainForm->SetCaption(FVersion == 6 ? "C++Builder 6" : "C++Builder 5");
  FMainForm->SetBounds(0, 0, 1024, 120);
  Application->SetMainForm(FMainForm);

  FActionList = new TActionList(FMainForm);
  FActionList->SetName("ActionList1");
  FImageList = new TImageList(FMainForm);
  FImageList->SetName("ImageList1");
  FActionList->SetImages(FImageList);
  // Must come before the menu and the tool bar, which bind to actions by name.
  BuildActions();

  FMainMenu = new TMainMenu(FMainForm);
  FMainMenu->SetName("MainMenu1");
  FMainMenu->SetImages(FImageList);
  BuildMainMenu();
  FMainForm->SetMenu(FMainMenu);

  // The standard tool bar, with buttons of the IDE's file commands.
  FStandardToolBar = new TToolBar(FMainForm);
  FStandardToolBar->SetName("StandardToolBar");
  FStandardToolBar->SetCaption("Standard");
  FStandardToolBar->SetParent(FMainForm);
  FStandardToolBar->SetAlign(alTop);
  FStandardToolBar->SetImages(FImageList);
  FStandardToolBar->SetFlat(true);
  int number = 0;
  for (const char* command : StandardToolBarCommands) {
    auto* button = new TToolButton(FMainForm);
    button->SetName("ToolButton" + IntToStr(++number));
    button->SetParent(FStandardToolBar);
    // The four commands in the table are in both versions, so the lookup finds an action each
    // time.
    button->SetAction(FindAction(command));
  }
  // The tool bar starts visible, so its menu entry starts ticked; ViewStandardExecute keeps the
  // two in step from then on.
  if (TAction* view = FindAction("ViewStandardCommand")) view->SetChecked(true);

  BuildPalettes();

  // Made but not shown here, just like the message view below.
  FSplash = new TSplashScreen(Application);
  FSplash->SetName("SplashScreen");
  FSplash->SetBorderStyle(bsNone);
  FSplash->SetBounds(312, 234, 400, 300);

  FMessageView = new TMsgWindow(Application);
  FMessageView->SetName("MessageView");
  FMessageView->SetCaption("Message View");

  BuildEditorActionLists();
  BuildEditWindow();

  // Shown last, when its menu, tool bar and palettes are complete.
  FMainForm->Show();
}

void TIDEModel::BuildActions() {
  for (const TActionSpec& entry : IDEActions) {
    if (!InVersion(entry.Versions, FVersion)) continue;
    auto* action = new TAction(FMainForm);
    action->SetName(entry.Name);
    action->SetCaption(entry.Caption);
    action->SetCategory(entry.Category);
    action->SetShortCut(ShortCutOf(entry.ShortCut));
    // The common handler for each row; it learns which command to run from the action's name.
    action->SetOnExecute(TNotifyEvent(this, &TIDEModel::IDECommand));
    action->SetActionList(FActionList);
  }
  // These three commands do more than the common handler, and setting the event replaces it. Their
  // own handlers therefore have to print the command's name themselves or call IDECommand for it.
  if (TAction* view = FindAction("ViewStandardCommand"))
    view->SetOnExecute(TNotifyEvent(this, &TIDEModel::ViewStandardExecute));
  if (TAction* selectAll = FindAction("EditSelectAllCommand"))
    selectAll->SetOnExecute(TNotifyEvent(this, &TIDEModel::SelectAllExecute));
  if (TAction* options = FindAction("ToolsOptionsCommand"))
    options->SetOnExecute(TNotifyEvent(this, &TIDEModel::EnvironmentOptionsExecute));
}

void TIDEModel::BuildMainMenu() {
  for (const TMenuSpec& entry : MainMenuItems) {
    if (!InVersion(entry.Versions, FVersion)) continue;
    TMenuItem* parent = FMainMenu->GetItems();
    if (*entry.Parent) {
      // The items are owned by the main form whatever their depth in the menu, so one search by
      // name finds a parent at any level.
      parent = dynamic_cast<TMenuItem*>(FMainForm->FindComponent(entry.Parent));
      Assert(parent != nullptr, "menu table names an unknown parent", "IDEModel", __LINE__);
    }
    auto* item = new TMenuItem(FMainForm);
    item->SetName(entry.Name);
    if (*entry.Action) {
      TAction* action = FindAction(entry.Action);
      Assert(action != nullptr, "menu table names an unknown action", "IDEModel", __LINE__);
      // Binding to the action makes the item take its caption and keys from there and follow later
      // changes to it.
      item->SetAction(action);
    } else {
      item->SetCaption(entry.Caption);
    }
    item->SetVisible(entry.Visible);
    parent->Add(item);
  }
  // Leaf items without an action run the IDE's command of their own name.
  for (int i = 0; i < FMainForm->GetComponentCount(); ++i) {
    auto* item = dynamic_cast<TMenuItem*>(FMainForm->GetComponent(i));
    if (item && !item->GetAction() && item->GetCount() == 0 && !item->IsLine() &&
        item->GetParent() != FMainMenu->GetItems())
      item->SetOnClick(TNotifyEvent(this, &TIDEModel::IDECommand));
  }
}

void TIDEModel::BuildEditorActionLists() {
  FEditorActionLists = new TEditorActionLists(Application);
  FEditorActionLists->SetName("EditorActionLists");
  // All lists exist before the first action is added, which the unchecked lookup in the helper
  // below relies on.
  for (const char* name : EditorListNames) {
    auto* list = new TActionList(FEditorActionLists);
    list->SetName(name);
  }
  auto add = [this](const String& listName, const String& name, const String& caption,
                    TShortCut shortCut) {
    auto* list = static_cast<TActionList*>(FEditorActionLists->FindComponent(listName));
    auto* action = new TAction(FEditorActionLists);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetShortCut(shortCut);
    action->SetOnExecute(TNotifyEvent(this, &TIDEModel::IDECommand));
    action->SetActionList(list);
  };
  for (const TEditorActionSpec& entry : EditorActions)
    add(entry.List, entry.Name, entry.Caption, ShortCutOf(entry.ShortCut));
  // The key code of a digit key equals its character code, so i = 3 gives '0' + 3 = 51, the key
  // "3", and "Toggle3" answers to Shift+Ctrl+3. The second loop runs after this one is complete,
  // which puts "Goto9" at the end of the list.
  for (int i = 0; i < BookmarkCount; ++i)
    add("BookmarkActionList", "Toggle" + IntToStr(i), "Toggle Bookmark " + IntToStr(i),
        Menus::ShortCut(static_cast<Word>('0' + i), TShiftState{ssShift, ssCtrl}));
  for (int i = 0; i < BookmarkCount; ++i)
    add("BookmarkActionList", "Goto" + IntToStr(i), "Goto Bookmark " + IntToStr(i),
        Menus::ShortCut(static_cast<Word>('0' + i), TShiftState{ssCtrl}));
}

// FEditWindow and FEditor are shortcuts to the first window and are not owned here; resetting
// FModules makes both invalid.
void TIDEModel::BuildEditWindow() {
  FModules = std::make_unique<TIDEModules>(*this);
  FEditWindow = FModules->NewEditWindow();
  FEditor = FEditWindow->GetEditor();
}

void TIDEModel::BuildPalettes() {
  FInspector = new TPropertyInspector(FMainForm);
  FInspector->SetName("PropertyInspector");
  FInspector->SetCaption("Object Inspector");
  FInspector->SetBounds(0, 130, 200, 500);
  auto* popup = new TPopupMenu(FInspector);
  popup->SetName("LocalPopupMenu");
  FInspector->SetPopupMenu(popup);
  // The inspector owns these items, so their names are looked up on it and not on the main form.
  // They run through IDECommand, which prints them.
  for (const TItemSpec& entry : InspectorPopupItems) {
    auto* item = new TMenuItem(FInspector);
    item->SetName(entry.Name);
    item->SetCaption(entry.Caption);
    item->SetOnClick(TNotifyEvent(this, &TIDEModel::IDECommand));
    popup->GetItems()->Add(item);
  }
  FInspector->Show();

  FAlignPalette = new TAlignPalette(FMainForm);
  FAlignPalette->SetName("AlignPalette");
  FAlignPalette->SetCaption("Align");
  FAlignPalette->SetBorderStyle(bsToolWindow);
  auto* panel = new TPanel(FAlignPalette);
  panel->SetName("Panel1");
  // Cleared after SetName, since naming a control in this library also sets its caption while the
  // two are still equal.
  panel->SetCaption("");
  panel->SetParent(FAlignPalette);
  panel->SetAlign(alClient);
  int left = 0;
  for (const TItemSpec& entry : AlignButtons) {
    auto* button = new TSpeedButton(FAlignPalette);
    button->SetName(entry.Name);
    button->SetHint(entry.Caption);
    button->SetBounds(left, 0, 24, 24);
    button->SetParent(panel);
    button->SetOnClick(TNotifyEvent(this, &TIDEModel::IDECommand));
    // Sets the buttons side by side: the first starts at 0, the second at 24, and the tenth at
    // 216, ending at 240.
    left += 24;
  }
}

// ---- The IDE's commands ---------------------------------------------------------------------

void TIDEModel::IDECommand(TObject* sender) {
  // A sender that is no component, or null, is printed as "?", a name no command has. For an item
  // such as "FileReopenItem" the line is printed and RunCommand then finds nothing to do.
  auto* component = dynamic_cast<TComponent*>(sender);
  const String name = component ? component->GetName() : String("?");
  Print("ide: " + name);
  RunCommand(name);
}

namespace {
// The IDE commands that act on the model (besides being shown).
enum TCommandKind {
  ckSave, ckSaveAll, ckClose, ckCloseAll, ckUndo, ckRedo, ckSelectAll, ckCompile, ckRun,
  ckToggleFormUnit, ckOpenFileAtCursor, ckRunNoDebug
};
struct TCommandAction {
  const char* Name;
  TCommandKind Kind;
};
// Several names may share one kind: Compile, Make and Build all lead to the same make of the
// active project. A name must equal the action's component name exactly.
constexpr TCommandAction CommandActions[] = {
    {"FileSaveCommand", ckSave},
    {"FileSaveAllCommand", ckSaveAll},
    {"FileCloseCommand", ckClose},
    {"FileCloseAllCommand", ckCloseAll},
    {"EditUndoCommand", ckUndo},
    {"EditRedoCommand", ckRedo},
    {"EditSelectAllCommand", ckSelectAll},
    {"ProjectCompileCommand", ckCompile},
    {"ProjectMakeCommand", ckCompile},
    {"ProjectBuildCommand", ckCompile},
    {"RunRunCommand", ckRun},
    {"RunRunNoDebugCommand", ckRunNoDebug},
    {"ecToggleFormUnit", ckToggleFormUnit},
    {"ecOpenFileAtCursor", ckOpenFileAtCursor},
};
}  // namespace

void TIDEModel::RunCommand(const String& name) {
  TIDEModules& modules = *FModules;
  // Both are asked once, before the command runs, and are null when nothing is open; the commands
  // that need one test it and otherwise do nothing.
  THostModule* current = modules.GetCurrentModule();
  THostEditView* view = modules.GetTopView();
  // The bookmarks: "Toggle<n>" and "Goto<n>" of the editor's bookmark list.
  for (const char* prefix : {"Toggle", "Goto"}) {
    const String p = prefix;
    int number = 0;
    // Lets through the prefix plus exactly one digit: "Goto9" has 4 + 1 characters and gives 9.
    // "Toggle10" is one character too long, and "ToggleX" has the right length but no number; both
    // go on to the table below.
    if (name.size() == p.size() + 1 && name.compare(0, p.size(), p) == 0 &&
        TryStrToInt(name.substr(p.size()), number)) {
      // The name was recognised, so the search ends here even though there is no view to act on.
      if (!view) return;
      if (p == "Toggle")
        view->BookmarkToggle(number);
      else
        view->BookmarkGoto(number);
      return;
    }
  }
  for (const TCommandAction& action : CommandActions) {
    if (name != action.Name) continue;
    switch (action.Kind) {
      case ckSave:
        if (current) current->Save(false, false);
        break;
      case ckSaveAll:
        modules.SaveAll();
        break;
      case ckClose:
        if (current) modules.CloseModule(current);
        break;
      case ckCloseAll:
        modules.CloseAll();
        break;
      case ckUndo:
        if (view && view->GetEditor()) view->GetEditor()->Undo();
        break;
      case ckRedo:
        if (view && view->GetEditor()) view->GetEditor()->Redo();
        break;
      case ckSelectAll:
        if (view && view->GetEditor()) {
          IntfPtr<IOTAEditPosition> position = view->GetPosition();
          IntfPtr<IOTAEditBlock> block = view->GetBlock();
          // The order makes the selection: the block is opened with the cursor at the start of the
          // file and closed after it has moved to the end. The cursor stays at the end.
          position->MoveBOF();
          block->BeginBlock();
          position->MoveEOF();
          block->EndBlock();
        }
        break;
      case ckCompile:
        CompileActiveProject();
        break;
      case ckRun:
        RunActiveProject();
        break;
      case ckRunNoDebug:
        RunActiveProjectWithoutDebugger();
        break;
      case ckToggleFormUnit:
        if (current) modules.ToggleFormUnit(current);
        break;
      case ckOpenFileAtCursor:
        if (view) view->OpenFileAtCursor();
        break;
    }
    return;
  }
}

// Null without a project group; the methods that compile or run treat null as nothing to do.
THostProject* TIDEModel::GetActiveProject() const {
  THostProjectGroup* group = FModules->GetProjectGroup();
  return group ? group->GetActiveHostProject() : nullptr;
}

// False means either that there is no active project or that the compile failed.
bool TIDEModel::CompileActiveProject() {
  THostProject* project = GetActiveProject();
  return project && project->Compile(cmOTAMake);
}

THostProcess* TIDEModel::RunActiveProject() {
  THostProject* project = GetActiveProject();
  if (!project) return nullptr;
  // Compiles only when the project asks for it, and a failed compile starts nothing, so an
  // outdated program is not run in its place. Null covers this case as well as a missing project.
  if (project->GetShouldBuild() && !project->Compile(cmOTAMake)) return nullptr;
  return FServices->GetDebugger().StartProcess(project->GetOutputFileName());
}

bool TIDEModel::RunActiveProjectWithoutDebugger() {
  THostProject* project = GetActiveProject();
  if (!project) return false;
  if (project->GetShouldBuild() && !project->Compile(cmOTAMake)) return false;
  IntfPtr<IOTAProjectOptions> options = project->GetProjectOptions();
  const String params = options->GetOptionValue("RunParams").AsString();
  const HINSTANCE result = ShellApi::ShellExecute(nullptr, "open", project->GetOutputFileName(),
                                                  params, "", SW_SHOWNORMAL);
  // ShellExecute reports success by a value above 32 in a handle type and failure by a small code,
  // such as 2 for a file not found. The cast is needed to compare the handle as a number.
  return reinterpret_cast<std::uintptr_t>(result) > 32;
}

void TIDEModel::ResetProgram() {
  THostDebugger& debugger = FServices->GetDebugger();
  // Works from the last process to the first and asks the count anew each round, so it depends on
  // Terminate taking the process off the debugger's list. The counted pointer keeps the process
  // object alive during the call.
  while (debugger.GetProcessCount() > 0) {
    IntfPtr<IOTAProcess> process = debugger.GetProcess(debugger.GetProcessCount() - 1);
    process->Terminate();
  }
}

void TIDEModel::BuildEditorMenu(TPopupMenu* menu) {
  if (!menu) return;
  // The menu is emptied first, including items that others put straight into it; to last, an entry
  // must come from an action in one of the lists. Deleting an item takes it out of its parent, so
  // the count falls with each step.
  TMenuItem* items = menu->GetItems();
  while (items->GetCount() > 0) delete items->GetItem(items->GetCount() - 1);
  if (!FEditorActionLists) return;
  bool first = true;
  for (int i = 0; i < FEditorActionLists->GetComponentCount(); ++i) {
    auto* list = dynamic_cast<TCustomActionList*>(FEditorActionLists->GetComponent(i));
    // Empty lists are passed over before the separator is made, so no line stands first and no two
    // lines follow each other on their account.
    if (!list || list->GetActionCount() == 0) continue;
    if (!first) {
      auto* separator = new TMenuItem(menu);
      separator->SetCaption("-");
      items->Add(separator);
    }
    first = false;
    // The items made for the list's actions, by category, for the dotted categories below.
    std::vector<std::pair<String, TMenuItem*>> byCategory;
    for (int k = 0; k < list->GetActionCount(); ++k) {
      TContainedAction* action = list->GetAction(k);
      auto* item = new TMenuItem(menu);
      item->SetAction(action);
      const String category = action->GetCategory();
      TMenuItem* parent = items;
      // A dotted category puts the item under an earlier one: "Tools.Sort.Up" is cut at its last
      // dot and looks for an item of category "Tools.Sort", ignoring case. The first match becomes
      // the parent; without one the item stays at the top level. The parent's action must come
      // earlier in the same list, as the record starts anew for each list.
      const std::size_t dot = category.rfind('.');
      if (dot != String::npos)
        for (const auto& [name, made] : byCategory)
          if (SameText(name, category.substr(0, dot))) {
            parent = made;
            break;
          }
      parent->Add(item);
      // Items without a category are not recorded and so cannot become parents. The IDE's own
      // editor actions get no category, so they form a flat menu.
      if (!category.empty()) byCategory.emplace_back(category, item);
    }
  }
}

void TIDEModel::ViewStandardExecute(TObject* sender) {
  // Only prints the name here, as RunCommand has no entry for this command; the work follows
  // below.
  IDECommand(sender);
  FStandardToolBar->SetVisible(!FStandardToolBar->GetVisible());
  if (TAction* view = FindAction("ViewStandardCommand"))
    view->SetChecked(FStandardToolBar->GetVisible());
}

void TIDEModel::SelectAllExecute(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  Print("ide: " + (component ? component->GetName() : String("?")));
  // Prints the sender's name but runs a fixed command, so the selection is made whichever object
  // the event came from.
  RunCommand("EditSelectAllCommand");
}

void TIDEModel::EnvironmentOptionsExecute(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  Print("ide: " + (component ? component->GetName() : String("?")));
  // The dialog gets the address of the environment options, which the services keep, and works on
  // them directly. The smart pointer frees the dialog on every way out, also when ShowModal
  // throws.
  std::unique_ptr<TCppEnvironmentDialog> dialog(
      new TCppEnvironmentDialog(Application, &FServices->GetEnvironment()));
  dialog->ShowModal();
}
