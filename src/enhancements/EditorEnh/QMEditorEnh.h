// Unit QMEditorEnh: the code editor enhancement and its persistent bookmarks.
//
// The enhancement adds three commands to the code editor's popup menu (select all, go to one of
// the first ten source breakpoints, explore the current file's folder), closes an editor page on
// a double click on its tab, keeps desktop auto-save on while bookmarks persist, and keeps the
// editor's bookmarks in the "Bookmarks" section of the project's desktop file: a file's
// bookmarks are collected when it closes (and, for the files still open, when the desktop is
// saved), written when the IDE saves the project desktop, read back when it loads it, and
// recorded again in a file's editor when the file opens.
//
// Its settings live in the registry section "EditorEnh" below the add-in's key: five booleans,
// each false when absent. The commands are installed when their settings are loaded or saved;
// the tab hook and the bookmarks act through the IDE's file notifications and two 100 ms timers.
//
// Everything runs on the IDE's main thread.
#pragma once

#include "core/QMComponentRef.h"
#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Controls.h"

#include <memory>
#include <vector>

class TAction;
class TComponent;
class TControl;
class TCustomAction;
class TCustomIniFile;
class TForm;
class TFormEditorCfg;
class TObjectList;
class TStringList;
class TTimer;
class TWinControl;

// One remembered bookmark: a file, the editor's bookmark number and its position.
class TBookmarkObj : public TPersistent {
  QM_CLASS(TBookmarkObj, TPersistent)
 public:
  TBookmarkObj() = default;

  // The file's name as the IDE's module reports it (with its folder).
  String GetFileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  // The editor's bookmark number, 0 to 19 (a number read from a file is kept as it stands).
  int GetBookID() const noexcept { return FBookID; }
  void SetBookID(int value) noexcept { FBookID = value; }
  int GetCharIndex() const noexcept { return FCharIndex; }
  void SetCharIndex(int value) noexcept { FCharIndex = value; }
  int GetLine() const noexcept { return FLine; }
  void SetLine(int value) noexcept { FLine = value; }

  // The text form: the file name in double quotes, then the number, the character index and the
  // line, each after a comma and a blank ("\"C:\\Src\\Unit1.cpp\", 3, 0, 120"). A double quote
  // inside the name is doubled, so that every name reads back as it was written.
  String GetText() const;
  // Reads the text form with the class library's comma-text rules: item 0 is the file name,
  // items 1 to 3 the number, the character index and the line. Fewer than four items raise the
  // string list's index error, an item that is no integer the integer conversion error; the
  // entry is left unchanged then.
  void SetText(const String& value);

 private:
  int FLine = 0;
  int FCharIndex = 0;
  String FFileName;
  int FBookID = 0;
};

// Scoped: the class library's border styles already use the name bsNone.
enum class TBookmarkState { bsLoading, bsLoaded, bsSaving, bsSaved, bsNone };

// The IDE notifier the unit registers: hands every file notification to the IDE notifiers
// entered into it, first to last. Compile events are not handed on.
class TIDENotify : public TNotifierObject, public virtual IOTAIDENotifier {
  QM_CLASS(TIDENotify, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier)
 public:
  TIDENotify();
  void AddIDENotify(const IntfPtr<IOTAIDENotifier>& notifier);
  void FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                        bool& cancel) override;
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}

 protected:
  // Clears and frees the list (releasing the notifiers it holds).
  ~TIDENotify() override;

 private:
  TInterfaceList* FList = nullptr;
};

// The module notifier of one opened file: follows the file's renames in the notifier lists.
// (The class name is spelled as the add-in has always spelled it.)
class TModuleNotfier : public TNotifierObject, public virtual IOTAModuleNotifier {
  QM_CLASS(TModuleNotfier, TNotifierObject)
  QM_INTERFACES(IOTAModuleNotifier)
 public:
  explicit TModuleNotfier(const String& fileName) : FFileName(fileName) {}
  bool CheckOverwrite() override { return true; }
  // Renames the lines of the stored name in both notifier lists, then stores the new name.
  void ModuleRenamed(const String& newName) override;
  const String& GetWatchedFile() const noexcept { return FFileName; }

 protected:
  ~TModuleNotfier() override = default;

 private:
  String FFileName;
};

class TQMEditorEnhExpert : public TNotifierObject,
                           public virtual IOTAEditorNotifier,
                           public virtual IOTAIDENotifier,
                           public virtual IQMEIDEEnhConfigIntf,
                           public virtual IQMEWizard {
  QM_CLASS(TQMEditorEnhExpert, TNotifierObject)
  QM_INTERFACES(IOTAEditorNotifier, IOTAIDENotifier, IQMEIDEEnhConfigIntf, IQMEWizard)
 public:
  // Makes both timers (100 ms, stopped) and chains the execute handler of the IDE action
  // "ToolsOptionsCommand" (HookEnvOptions).
  TQMEditorEnhExpert();

  // ---- IOTAEditorNotifier (bookmarks) ------------------------------------------------------
  // A file's first view being made records the file's remembered bookmarks (not while a
  // desktop is loading); a second view records nothing.
  void ViewNotification(const IntfPtr<IOTAEditView>& view, TOperation operation) override;
  void ViewActivated(const IntfPtr<IOTAEditView>&) override {}

  // ---- IOTAIDENotifier ---------------------------------------------------------------------
  // File opened: start the hook timer (double-click close on), record remembered bookmarks
  // (persistent bookmarks on, list not empty), attach the file's notifiers. File closing:
  // collect its bookmarks (persistent bookmarks on, not saving), detach its notifiers. Project
  // desktop load and save (persistent bookmarks on): read and write the "Bookmarks" section
  // through the states bsLoading/bsLoaded and bsSaving/bsSaved. The cancel flag is never set.
  void FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                        bool& cancel) override;
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}

  // ---- IQMEIDEEnhConfigIntf ----------------------------------------------------------------
  // A new settings page owned by `owner`, filled from the five settings (asking nothing).
  TForm* GetConfigPage(TComponent* owner) override;
  String GetPageCaption() override;

  // ---- IQMEWizard --------------------------------------------------------------------------
  bool GetActive() override { return FActive; }
  void SetActive(bool value) override { FActive = value; }
  String GetIDString() override;
  String GetName() override;
  TWizardState GetState() override;
  // Reads the five settings (each false when absent) and installs the commands switched on.
  void LoadSettings() override;
  // Takes the settings from the page last made, applies them (hook timer started or the tab
  // hooks taken off, commands shown or hidden) and writes them. Only the configuration
  // dialog's OK calls it, while the page exists.
  void SaveSettings() override;
  void Execute() override {}

  // GetQMRegPath followed by "EditorEnh".
  String GetRegPath();

  // ---- The commands ------------------------------------------------------------------------
  // Each install looks for its action in its editor action list first and shows it when it is
  // there; otherwise it creates it (without owner) and places it. Each uninstall hides it; an
  // absent action is no error.
  void InstallSelectMenu();
  void UnInstallSelectMenu();
  void InstallBreakpointMenu();
  void UnInstallBreakPointMenu();
  void InstallExploreFile();
  void UnInstallExploreFile();

  void OnBreakPoint(TObject* sender);
  // Goes to source breakpoint n (the sender action's help context) when n is below the
  // debugger's count and its file is open: its page in front, the caret at the start of the
  // breakpoint's line, nothing selected. Stops silently at the first thing missing.
  void GotoBreakpoint(TObject* sender);
  // Explores the current file's folder with the file selected, or shows "<file> not exists".
  void ExploreFileExec(TObject* sender);
  // The caption "Explore "<bare file name>"".
  void ExploreFileUpdate(TObject* sender);
  // Enabled, with the shortcut of the shortcut table's line "EditSelectAllItem".
  void SelectAllUpdate(TObject* sender);

  // ---- Closing a page by a double click on its tab -----------------------------------------
  // One hook pass over the views of the current source editor: each view's edit window's
  // "TabControl" not yet hooked gets OnMouseDown (its handler kept); one already hooked sets
  // FTabHooked. Views without such a control are skipped.
  void InstallDoubleClick();
  // Gives every hooked tab control its kept handler back.
  void UnInstallDoubleClick();
  // The hook timer's tick: a hook pass while double-click close is on; stops once a pass met
  // its own hook.
  void OnTimer(TObject* sender);
  // Calls the control's kept handler first; two left presses on one tab within the system's
  // double-click time (an unsigned difference of message times) close the page shown in that
  // tab control's edit window.
  void OnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // ---- Desktop auto-save -------------------------------------------------------------------
  // Chains "ToolsOptionsCommand" (when the IDE has it) to OnEnvOptions.
  void HookEnvOptions();
  // Starts the environment timer, then runs the action's kept handler.
  void OnEnvOptions(TObject* sender);
  // While persistent bookmarks are on: waits for the environment options dialog to be the
  // active form, then checks and disables its "cbASDesktop". Off: stops at once.
  void TimeCheckEnv(TObject* sender);
  // The control itself when its name is `name` (case included), else the first match among
  // its windowed children, depth first; null when none.
  static TWinControl* FindControlByName(TWinControl* control, const String& name);

  // ---- Bookmarks ---------------------------------------------------------------------------
  void AddFileNotifier(const String& fileName);
  void RemoveFileNotifier(const String& fileName);
  // Detaches the notifiers of every open module (at unload).
  void ClearNotifiers();
  // Records, in every source editor of the file's module that has a view (the unit, its
  // header, ...), the remembered bookmarks of that editor's own file (BookmarkFileMatches).
  void BookmarkFile(const String& fileName);
  // Records the entries of the file, last entry first, in the view; the view's edit position
  // comes back after each, so the entry nearest the start holds for one number.
  void RecordBookmarks(const String& fileName, const IntfPtr<IOTAEditView>& view);
  // Appends an entry for every bookmark (0 to 19) set in view 0 of each source editor of the
  // module, named after that editor's file.
  void GetBookmarkFromModule(const IntfPtr<IOTAModule>& module);
  // At the file's closing: the entries of each file of its module that has a view are replaced
  // by that file's current bookmarks (a file without a view keeps its entries). Without an open
  // module, the file's entries go.
  void UpdateBookmark(const String& fileName);
  // Replaces the list by the desktop's good entries and records them in the open files; each
  // entry key skipped is one message-view line "No Bookmark record exists: <file> <key>".
  void LoadProjectDesktop(const String& desktopFile);
  // Collects the open files' bookmarks, then writes the list. An empty list is written (as
  // "Count" 0) only into a desktop whose section this run has read or written; any other
  // desktop keeps what it holds. Into a desktop this run has not read, its own entries of files
  // that have no entry in the list are written again after the list's.
  void SaveProjectDesktop(const String& desktopFile);

  // ---- State, for the unit and its tests -----------------------------------------------------
  bool GetBreakpointMenu() const noexcept { return FBreakpointMenu; }
  bool GetSelectAllMenu() const noexcept { return FSelectAllMenu; }
  bool GetDblClickClose() const noexcept { return FDblClickClose; }
  bool GetExploreFile() const noexcept { return FExploreFile; }
  bool GetPersistBookmark() const noexcept { return FPersistBookmark; }
  TTimer* GetHookTimer() const noexcept { return FHookTimer; }
  TTimer* GetEnvTimer() const noexcept { return FEnvTimer; }
  // The number of tab controls hooked now.
  int GetHookedCount() const noexcept { return static_cast<int>(FSavedMouseDown.size()); }
  // The unit's finalization: gives "ToolsOptionsCommand" its handler back, stops both timers
  // and frees the actions this enhancement made.
  void ReleaseIDE();

 protected:
  // Stops and frees both timers and the watcher of the hooked controls.
  ~TQMEditorEnhExpert() override;

 private:
  struct THookedTab {
    TControl* Control;
    TMouseEvent Saved;
  };
  // The actions made, with the tokens that tell whether the IDE freed one first.
  struct TOwnedAction {
    TAction* Action;
    std::shared_ptr<const bool> Alive;
  };
  TAction* NewAction(const String& name, const String& caption, const String& category);
  void ForgetControl(TComponent* control);
  void CloseTabPage(TObject* sender);

  TTimer* FHookTimer = nullptr;
  TTimer* FEnvTimer = nullptr;
  bool FActive = true;
  int FLastTabIndex = -1;
  bool FTabHooked = false;
  bool FBreakpointMenu = false;
  bool FSelectAllMenu = false;
  bool FDblClickClose = false;
  bool FExploreFile = false;
  bool FPersistBookmark = false;
  TComponentRef<TFormEditorCfg> FConfigPage;  // the settings page while it lives
  std::vector<THookedTab> FSavedMouseDown;
  TNotifyEvent FSavedOptionsExecute;
  TCustomAction* FOptionsAction = nullptr;
  std::shared_ptr<const bool> FOptionsActionAlive;
  Cardinal FLastClickTime = 0;
  // Told when a hooked tab control goes.
  TComponent* FWatcher = nullptr;
  std::vector<TOwnedAction> FActions;
};

namespace QMEditorEnh {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallEditorEnh";
inline constexpr const char* RegSection = "EditorEnh";
inline constexpr const char* IDString = "Quillmate.EditorEnhExpert";
inline constexpr const char* DisplayName = "EditorEnh Expert";
inline constexpr const char* PageCaption = "Editor";

// The settings, in the order SaveSettings writes them.
inline constexpr const char* RegBreakpointMenu = "BreakpointMenu";
inline constexpr const char* RegSelectAllMenu = "SelectAllMenu";
inline constexpr const char* RegDblClickClose = "DblClickClose";
inline constexpr const char* RegExploreFile = "ExploreFile";
inline constexpr const char* RegPersistBookmark = "PersistBookmark";

// The IDE's objects the enhancement works with.
inline constexpr const char* SelectAllCommand = "EditSelectAllCommand";
inline constexpr const char* OptionsCommand = "ToolsOptionsCommand";
inline constexpr const char* ClipboardListName = "ClipboardActionList";
inline constexpr const char* BookmarkListName = "BookmarkActionList";
inline constexpr const char* BaseListName = "BaseActionList";
inline constexpr const char* TabControlName = "TabControl";
inline constexpr const char* EnvDialogClass = "TCppEnvironmentDialog";
inline constexpr const char* DesktopCheckBox = "cbASDesktop";

// The commands: names, captions, categories and where they are placed.
inline constexpr const char* SelectAllAction = "EditSelectAllItem";
inline constexpr const char* SelectAllAfter = "EditPasteItem";
inline constexpr const char* BreakpointAction = "ecBreakpoint";
inline constexpr const char* BreakpointCaption = "Goto BreakPoints";
inline constexpr const char* BreakpointCategory = "BreakPoint";
inline constexpr const char* BreakpointAfter = "Goto9";
inline constexpr const char* BreakpointNameFormat = "BreakPoint%d";
inline constexpr const char* BreakpointItemCaption = "SourceBreakPoint &%d";
inline constexpr const char* BreakpointItemCategory = "BreakPoint.BreakPoint%d";
inline constexpr int BreakpointCount = 10;
inline constexpr const char* ExploreAction = "ecExplore";
inline constexpr const char* ExploreCaption = "Explore Current File";
inline constexpr const char* ExploreAfter = "ecOpenFileAtCursor";
inline constexpr const char* ExploreCaptionFormat = "Explore \"%s\"";
inline constexpr const char* SNotExists = "%s not exists";
inline constexpr const char* SErrorCaption = "Error";
inline constexpr Cardinal TimerInterval = 100;

// The bookmarks' desktop section.
inline constexpr const char* BookmarkSection = "Bookmarks";
inline constexpr const char* CountKey = "Count";
inline constexpr const char* EntryKeyPrefix = "Bookmark";
inline constexpr const char* BookmarkTextFormat = "\"%s\", %d, %d, %d";
inline constexpr const char* SNoBookmarkRecord = "No Bookmark record exists";
// The bookmark numbers of an editor view.
inline constexpr int BookmarkIDCount = 20;

// The unit's objects while it is initialized (null, and bsNone, otherwise): the enhancement,
// the bookmark list (owning its entries, in order), the load and save state, and the two lists
// of attached notifiers (a file name per line, the registration index as the line's object).
extern TQMEditorEnhExpert* EditorEnh;
extern TObjectList* BookmarkList;
extern TBookmarkState BookmarkState;
extern TStringList* EditorNotifierList;
extern TStringList* ModuleNotifierList;

// The registration index kept with a notifier line.
int NotifierIndex(TStringList* list, int line);
// Replaces, in both notifier lists, the text of every line equal to `oldName` (ignoring case)
// by `newName`; the indexes stay.
void RenNotifierFile(const String& oldName, const String& newName);

// Whether an entry stored under `stored` belongs to the file `fileName`: the same whole path,
// ignoring case; or, only when the stored file does not exist (its project folder moved), the
// same bare name.
bool BookmarkFileMatches(const String& stored, const String& fileName);

// The desktop section. ReadBookmarks appends the good entries of section "Bookmarks" in key
// order (none without the section, or with "Count" absent or 0) and raises nothing. "Count" is
// held to the highest key "Bookmark<i>" present + 1 (a "Count" that is no number bounds
// nothing). A key within it that is absent, blank or does not read as an entry is skipped; the
// result names the skipped keys in order ("Bookmark<i>", or "Bookmark<i> .. Bookmark<j>" for a
// run of absent ones). WriteBookmarks writes "Count" (0 for an empty list) and one key per
// entry, in list order; keys of a larger earlier count stay, beyond "Count".
std::vector<String> ReadBookmarks(TCustomIniFile* ini, TObjectList* list);
void WriteBookmarks(TCustomIniFile* ini, TObjectList* list);

// The unit's initialization: when the install switch reads true, the unit's lists, the
// enhancement (registered with the enhancements) and the IDE notifier (registered with the
// IDE, the enhancement entered into it). The finalization takes back everything through which
// the IDE could still call in and frees the lists.
void Initialize();
void Finalize();
}  // namespace QMEditorEnh
