// The IDE, modelled: its main form "AppBuilder" with the main menu, the main action list and the
// main image list; the forms, data modules and actions an add-in finds by name; the services
// object behind BorlandIDEServices and the older ToolServices; the registry the IDE keeps; and
// the IDE's shortcut dispatch.
//
// One model exists at a time (it fills the platform's globals: BorlandIDEServices, ToolServices,
// the registry store, the host hooks that show exceptions and reports). It runs as IDE 6 or
// IDE 5: the version decides the services' interface identifiers, the base registry key, the
// File menu and the IDE actions (IDEModel.cpp holds both versions' tables).
//
// Every object named here is owned as in the IDE: "AppBuilder", "SplashScreen", "MessageView",
// "EditorActionLists" and the edit windows by the application; "PropertyInspector",
// "AlignPalette", the menu items, the IDE actions and "StandardToolBar" by the main form. The
// model frees them when it goes, the main form last. The open modules, the edit windows and
// their pages are the module list's (IDEModules.h).
//
// Some of the IDE's commands act on the model besides being shown ("ide: <name>"): saving,
// closing, undo and redo, select all, compiling and running, the bookmarks of the editor, the
// switch between form and unit, opening the file at the cursor.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/QMHostHooks.h"

#include <memory>
#include <vector>

class TAction;
class TActionList;
class TAlignPalette;
class TAppBuilder;
class TCustomActionList;
class TEditControl;
class TEditWindow;
class TEditorActionLists;
class THostProcess;
class THostProject;
class TIDEModules;
class TForm;
class TIDEServices;
class TImageList;
class TMainMenu;
class TMenuItem;
class TMsgWindow;
class TPopupMenu;
class TPropertyInspector;
class TRegistryStore;
class TSplashScreen;
class TToolBar;
class THostToolServices;

struct TIDEOptions {
  // 6 or 5; anything else raises EInvalidOperation.
  int Version = 6;
  // The registry file (see TFileRegistryStore); "" keeps the registry in memory.
  String RegistryFile;
  // Application->ExeName; "" gives "bcb.exe" in this program's folder (the IDE's folder, where
  // its tools such as the resource compiler live).
  String ExeName;
};

class TIDEModel {
 public:
  explicit TIDEModel(const TIDEOptions& options = {});
  // Frees the IDE's objects (after the registries have released every wizard and notifier),
  // flushes the registry silently and gives the platform's globals back.
  ~TIDEModel();
  TIDEModel(const TIDEModel&) = delete;
  TIDEModel& operator=(const TIDEModel&) = delete;

  // The model that exists, or null.
  static TIDEModel* Current() noexcept;

  int GetVersion() const noexcept { return FVersion; }
  // The base registry key of this IDE version, below HKEY_CURRENT_USER.
  String GetBaseRegistryKey() const;

  IntfPtr<IBorlandIDEServices> GetServices() const;
  TIDEServices& GetServicesObject() const noexcept { return *FServices; }

  // Where the IDE writes what it shows: exceptions that reach it ("error: <message>"), the
  // reports of the class library's default decisions, and the commands of its own menus and
  // actions ("ide: <name>"). Empty: standard output.
  void SetOutput(TClosure<void(const String& line)> output) { FOutput = output; }
  void Print(const String& line);
  // Shows the exception being handled (call inside a catch block) as the IDE does: through the
  // application (its OnException or "error: <message>"); EAbort stays silent; an exception of
  // no class of the library shows its text.
  void ShowCurrentException();

  // The IDE's objects.
  TAppBuilder* GetMainForm() const noexcept { return FMainForm; }
  TMainMenu* GetMainMenu() const noexcept { return FMainMenu; }
  TActionList* GetActionList() const noexcept { return FActionList; }
  TImageList* GetImageList() const noexcept { return FImageList; }
  TSplashScreen* GetSplashScreen() const noexcept { return FSplash; }
  TEditorActionLists* GetEditorActionLists() const noexcept { return FEditorActionLists; }
  TEditWindow* GetEditWindow() const noexcept { return FEditWindow; }
  TEditControl* GetEditor() const noexcept { return FEditor; }
  TPropertyInspector* GetPropertyInspector() const noexcept { return FInspector; }
  TAlignPalette* GetAlignPalette() const noexcept { return FAlignPalette; }
  TMsgWindow* GetMessageView() const noexcept { return FMessageView; }
  TToolBar* GetStandardToolBar() const noexcept { return FStandardToolBar; }
  // An IDE action of the main action list by exact name, or null.
  TAction* FindAction(const String& name) const;

  // The open modules, edit windows and pages.
  TIDEModules& GetModules() const noexcept { return *FModules; }
  // The active project (of the project group), or null.
  THostProject* GetActiveProject() const;
  // Compiles the active project (compile notifications); false without one or when it failed.
  bool CompileActiveProject();
  // Runs the active project's program under the debugger, building it first when it should be
  // built: the new process, or null (no project, or the build failed). The process runs until
  // the program is reset (ResetProgram) or terminated.
  THostProcess* RunActiveProject();
  // IDE 6's run without debugging: builds the active project when it should be built, then
  // opens its program through the shell (verb "open", the option "RunParams" as parameters),
  // which records the call; the model starts no program of its own. False without a project,
  // when the build failed or the shell refused.
  bool RunActiveProjectWithoutDebugger();
  // Ends the processes under the debugger.
  void ResetProgram();
  // Fills the editor's popup menu from the editor action lists: one item per action, in the
  // lists' order, a separator between two lists; an action whose category is "A.B" goes below
  // the item of the list's action whose category is "A". The items are made anew each time.
  void BuildEditorMenu(TPopupMenu* menu);

  // The registry: the store the platform's TRegistry works on while the model exists. The lines
  // of the registry file that it skipped are shown at start ("warning: Registry file <file>,
  // line <n>: ..."); a write that fails when a changed key is closed by freeing its TRegistry is
  // shown at that moment as an error ("Cannot write registry file <file>: <reason>"), once for
  // as long as the store keeps failing.
  TRegistryStore& GetRegistryStore() const noexcept { return *FRegistry; }
  // Makes the registry's changes lasting; raises ERegistryException when the file cannot be
  // written.
  void FlushRegistry();

  // The shortcut dispatch: a pressed shortcut runs the first enabled action that holds it, in
  // the main action list first, then, while an editor has the focus, in the editor's action
  // lists (those of "EditorActionLists", in their order). True when an action ran.
  bool PressShortCut(TShortCut shortCut);
  // Whether an edit window's editor has the focus. No file is open at start, so it has not.
  bool GetEditorFocused() const noexcept { return FEditorFocused; }
  void SetEditorFocused(bool focused) noexcept { FEditorFocused = focused; }

  // The main-menu item reached by a path of captions from the top level (each caption compared
  // as TMenuItem::Find does: accelerator marks ignored, case ignored), or null; `failedAt`
  // receives the index of the first caption that matched nothing.
  TMenuItem* FindMenuItem(const std::vector<String>& captions,
                          std::size_t* failedAt = nullptr) const;

 private:
  void TearDown();
  void RegisterSystemClasses();
  void BuildForms();
  void BuildActions();
  void BuildMainMenu();
  void BuildEditorActionLists();
  void BuildEditWindow();
  void BuildPalettes();
  void IDECommand(TObject* sender);
  void ViewStandardExecute(TObject* sender);
  // Select all in the top view, whichever action runs the handler (an add-in may give the
  // IDE's handler to an action of its own).
  void SelectAllExecute(TObject* sender);
  // Shows the environment options dialog (IDEEnvDialog.h) modally.
  void EnvironmentOptionsExecute(TObject* sender);
  // What an IDE command does besides being shown.
  void RunCommand(const String& name);
  void ShowRegistryWriteError(const String& message);

  int FVersion;
  TClosure<void(const String&)> FOutput;
  std::unique_ptr<QMHostHooks::TScope> FHooks;
  std::unique_ptr<TRegistryStore> FRegistry;
  TRegistryStore* FSavedStore = nullptr;
  String FRegistryError;         // the write failure shown last
  int FRegistryErrorWrites = 0;  // the store's write count when it was shown
  IntfPtr<TIDEServices> FServicesRef;
  TIDEServices* FServices = nullptr;
  std::unique_ptr<THostToolServices> FToolServices;
  std::unique_ptr<TIDEModules> FModules;
  IntfPtr<IBorlandIDEServices> FSavedServices;
  TIToolServices* FSavedToolServices = nullptr;
  bool FEditorFocused = false;

  TAppBuilder* FMainForm = nullptr;
  TMainMenu* FMainMenu = nullptr;
  TActionList* FActionList = nullptr;
  TImageList* FImageList = nullptr;
  TToolBar* FStandardToolBar = nullptr;
  TSplashScreen* FSplash = nullptr;
  TMsgWindow* FMessageView = nullptr;
  TEditorActionLists* FEditorActionLists = nullptr;
  TEditWindow* FEditWindow = nullptr;
  TEditControl* FEditor = nullptr;
  TPropertyInspector* FInspector = nullptr;
  TAlignPalette* FAlignPalette = nullptr;
};
