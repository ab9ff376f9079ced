// The IDE model's modules and the list that keeps them: opening and closing files, projects and
// project groups, the edit windows with their pages, the current module and file, and the IDE
// notifications that go with all of it.
//
// A module is what the IDE opens for a file. A C++ unit "X.cpp" is one module together with its
// form "X.dfm" and its header "X.h" when these exist beside it; its file editors are, in this
// order, the unit's source editor, the form editor and the header's source editor. As IDE 5, a
// ".cpp" module of exactly two module files (a unit and its header, no form) answers the header
// at index 2 and nothing at index 1 (the form's place); the model does no remapping of its own.
// A Pascal unit "X.pas" goes with its form "X.dfm". A header or a form opened on its own opens
// its unit when the unit exists (the header shown, or the designer in front); a form file
// without a unit opens as text. Any other file is a module of one source editor.
//
// The model's choices:
// - File names are kept as full paths (ExpandFileName) and compared ignoring case, as on the
//   IDE's file system.
// - A file opens in the edit window in front: it gets a page there, and each of its source
//   editors a view in that window. A second edit window shows the current module too. A module
//   closes with its last page (or by Close); closing never asks to save, unsaved changes are
//   dropped.
// - The current module is the module of the page in front of the edit window in front (the
//   first edit window in the screen's front-to-back order); with no page there, none.
//   GetCurrentFile is that page's file: the header when the header is shown, the form file when
//   the form designer is in front.
// - Notifications (TIDEServices' IDE notifiers, in registration order): "file opening" before
//   anything is made (cancel stops the opening), "file opened" once the module, its file editors,
//   its page and views exist; "file closing" before any of them goes (cancel keeps the module
//   open). Each is sent once per module, with the module's file name. Views coming to the front
//   are reported to the source editor's notifiers (ViewActivated), the designer coming to the
//   front to the form editor's notifiers (FormActivated).
// - Project desktops (see TIDEModules::SaveDesktop): only while the environment option
//   "AutoSaveDesktop" reads "-1".
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <vector>

class TEditWindow;
class THostEditView;
class THostFormEditor;
class THostProject;
class THostProjectGroup;
class THostSourceEditor;
class TIDEModel;
class TIDEModules;

// ---------------------------------------------------------------------------------------------
class THostModule : public TInterfacedObject, public virtual IOTAModule {
  QM_CLASS(THostModule, TInterfacedObject)
  QM_INTERFACES(IOTAModule)
 public:
  THostModule(TIDEModules* ide, const String& fileName);
  ~THostModule() override;

  // IOTAModule. Notifier indexes as the source editor's (IDEEditors.h).
  int AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  // The model's modules have no type library: nothing is done.
  bool AddToInterface() override { return false; }
  bool Close() override;
  // Writes the file editors' files (modified ones only unless forceSave); the module notifiers
  // hear BeforeSave and AfterSave. A module whose file system is registered writes through it.
  // False when nothing was written.
  bool Save(bool childrenOnly, bool forceSave) override;
  String GetFileName() override { return FFileName; }
  // Renames the module: its unit's file editors follow (X.dfm, X.h beside the new name); the
  // module notifiers hear ModuleRenamed. Nothing is written.
  void SetFileName(const String& fileName) override;
  String GetFileSystem() override { return FFileSystem; }
  void SetFileSystem(const String& fileSystem) override { FFileSystem = fileSystem; }
  int GetModuleFileCount() override;
  IntfPtr<IOTAEditor> GetModuleFileEditor(int index) override;
  // The open projects that list the module's file.
  int GetOwnerCount() override;
  IntfPtr<IOTAProject> GetOwner(int index) override;
  bool HasCoClasses() override { return false; }

  // --- The model's side ---------------------------------------------------------------------
  TIDEModules* GetIDE() const noexcept { return FIDE; }
  bool IsOpen() const noexcept { return FIDE != nullptr; }
  // The file editors' slots (a slot may be empty) and the count the module reports.
  void AddFileEditor(const IntfPtr<IOTAEditor>& editor);
  void SetFileEditor(int index, const IntfPtr<IOTAEditor>& editor);
  void SetModuleFileCount(int count) noexcept { FFileCount = count; }
  int GetSlotCount() const noexcept { return static_cast<int>(FSlots.size()); }
  // The source editors in slot order, the one of that file (ignoring case), the form editor.
  std::vector<THostSourceEditor*> GetSourceEditors() const;
  THostSourceEditor* FindSourceEditor(const String& fileName) const;
  THostFormEditor* GetFormEditor() const noexcept { return FFormEditor; }
  void SetFormEditor(THostFormEditor* editor) noexcept { FFormEditor = editor; }
  // True when a file editor of the module has that file name (ignoring case).
  bool HasFile(const String& fileName) const;

  // Whether the form designer is in front of the module's page.
  bool GetDesignerFront() const noexcept { return FDesignerFront; }
  void SetDesignerFront(bool value) noexcept { FDesignerFront = value; }

  // The notifiers by index (removed ones are null).
  const std::vector<IntfPtr<IOTAModuleNotifier>>& GetNotifiers() const noexcept {
    return FNotifiers;
  }
  // Registered module notifiers in registration order (removed ones skipped).
  void ForEachNotifier(const std::function<void(IOTAModuleNotifier&)>& visit);
  // Tells the notifiers Modified (a file editor of the module changed).
  void NotifyModified();
  // The module list lets the module go: its editors are detached, its notifiers told Destroyed
  // and released.
  virtual void Detach();

 protected:
  TIDEModules* FIDE;
  String FFileName;

 private:
  String FFileSystem;
  std::vector<IntfPtr<IOTAEditor>> FSlots;
  int FFileCount = 0;
  THostFormEditor* FFormEditor = nullptr;
  std::vector<IntfPtr<IOTAModuleNotifier>> FNotifiers;
  bool FDesignerFront = false;
};

// ---------------------------------------------------------------------------------------------
// The IDE's open modules, edit windows and pages.
class TIDEModules {
 public:
  explicit TIDEModules(TIDEModel& ide);
  // Closes what is open (silently: no notifier is told) and frees the edit windows.
  ~TIDEModules();
  TIDEModules(const TIDEModules&) = delete;
  TIDEModules& operator=(const TIDEModules&) = delete;

  TIDEModel& GetIDE() const noexcept { return FIDE; }
  int GetVersion() const noexcept;
  // True while the IDE closes: modules going then tell no notifier.
  bool IsQuiet() const noexcept { return FQuiet; }

  // --- Edit windows -----------------------------------------------------------------------
  // A new edit window "EditWindow_<n>" (n the lowest number no window of the application
  // carries), shown in front; it shows the current module when there is one (its source
  // editors' notifiers hear of the new views).
  TEditWindow* NewEditWindow();
  int GetEditWindowCount() const noexcept { return static_cast<int>(FWindows.size()); }
  // In creation order; an index out of range gives null.
  TEditWindow* GetEditWindow(int index) const;
  // The edit window nearest the front of the screen, or null.
  TEditWindow* GetFrontWindow() const;
  void BringToFront(TEditWindow* window);
  // Brings a page of that window to the front (the window too).
  void ActivatePage(TEditWindow* window, int index);
  // Closes that page; the module closes when no other window shows it.
  void ClosePage(TEditWindow* window, int index);
  // Closes the edit window: each of its pages as ClosePage does (a module shown nowhere else
  // closes), then the window itself is freed. False, with the window kept, when a module's
  // closing was cancelled.
  bool CloseEditWindow(TEditWindow* window);
  // Moves the page in front of that window by one, wrapping around.
  void CyclePage(TEditWindow* window, int step);

  // --- Modules ------------------------------------------------------------------------------
  int GetModuleCount() const noexcept { return static_cast<int>(FModules.size()); }
  // In opening order; an index out of range gives null.
  THostModule* GetModule(int index) const;
  // The open module that the file belongs to (its file or one of its file editors' files,
  // ignoring case), or null.
  THostModule* FindModule(const String& fileName) const;
  // The open module whose form has that name (ignoring case), or null.
  THostModule* FindFormModule(const String& formName) const;
  THostModule* GetCurrentModule() const;
  THostEditView* GetTopView() const;
  // The editor's view in the edit window nearest the front that shows it, or null.
  THostEditView* FrontmostView(const THostSourceEditor& editor) const;
  String GetCurrentFile() const;
  // The first open project group, or null.
  THostProjectGroup* GetProjectGroup() const;
  // The open projects, in module order.
  std::vector<THostProject*> GetProjects() const;

  // Opens the file (see above) or brings its module to the front; the module, or null when a
  // notifier cancelled the opening. Project and project group files open as projects
  // (OpenProject, OpenProjectGroup). Raises EFOpenError ("Cannot open file <name>") for a file
  // that does not exist, and what reading it raises (a form file that cannot be read).
  THostModule* OpenFile(const String& fileName);
  // Opens a project: into a new project group (the open group closes first) or into the open
  // group (a new one when none is open); the project, or null when cancelled.
  THostProject* OpenProject(const String& fileName, bool newProjectGroup);
  // Opens a project group file and its projects (the open group closes first).
  THostProjectGroup* OpenProjectGroup(const String& fileName);
  // Adds a module made elsewhere (a new unit, a project) to the list and, for a unit, gives it
  // a page in front; then "file opened".
  void AddModule(THostModule* module, bool withPage);
  // Closes the module (see above): false when it was not open or a notifier cancelled.
  bool CloseModule(THostModule* module);
  bool CloseAll();
  bool SaveAll();

  // Showing a module's file editors.
  void ShowSourceEditor(THostModule* module, THostSourceEditor* editor);
  void ShowDesigner(THostModule* module);
  void ToggleFormUnit(THostModule* module);

  // --- Notifications ------------------------------------------------------------------------
  // Sends a file notification to the IDE notifiers; true when one of them cancelled.
  bool NotifyFile(TOTAFileNotification code, const String& fileName);
  // Reports a change of the front view or of the designer in front (ViewActivated,
  // FormActivated) when there is one.
  void FrontChanged();
  // Releases every notifier still registered on a module or a file editor, each with a warning
  // (what an add-in left behind when it unloads).
  void TakeBackNotifiers(const std::function<void(const String& what)>& warn);

  // --- Project desktops ----------------------------------------------------------------------
  // Whether the environment option "AutoSaveDesktop" reads "-1".
  bool GetAutoSaveDesktop() const;
  // The desktop file of a project: its file name with the extension ".dsk".
  static String DesktopFileName(const String& projectFile);
  // While desktops are auto-saved: writes the IDE's own sections of the project's desktop file
  // ("Modules": the open modules; "Breakpoints": the source breakpoints), keeping every other
  // section, closes the file, then notifies "project desktop save". Nothing otherwise.
  void SaveDesktop(THostProject* project);
  // While desktops are auto-saved and the project's desktop file exists: notifies "project
  // desktop load". Nothing otherwise.
  void LoadDesktop(THostProject* project);

 private:
  THostModule* OpenUnit(const String& fileName);
  void OpenPage(TEditWindow* window, THostModule* module, THostSourceEditor* shown);
  void RemovePages(THostModule* module);
  void Remove(THostModule* module);

  TIDEModel& FIDE;
  std::vector<IntfPtr<THostModule>> FModules;
  std::vector<TEditWindow*> FWindows;
  // What FrontChanged last reported.
  IntfPtr<THostEditView> FLastFrontView;
  THostModule* FLastDesigner = nullptr;
  bool FQuiet = false;
};

// Names of the model's files, compared as the IDE's file system does.
namespace IDEModules {
bool SameFileName(const String& a, const String& b);
// The lower-cased extension of a file name (".cpp").
String LowerExt(const String& fileName);
}  // namespace IDEModules
