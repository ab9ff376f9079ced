// The IDE model's projects and project groups, their options and builder, the project's
// resource file with its version information, and the IDE's environment options.
//
// Project files are of the model's own making, INI files:
//
//   [Project]                  the project's units, from Unit0 on (paths relative to the
//   Unit0=Unit1.cpp            project's folder, or absolute)
//   Unit1=Unit2.cpp
//   [Options]                  its options (see THostProjectOptions), by name
//   OutputDir=out
//   IncludeVersionInfo=-1
//   Build=3
//   [VersionInfoKeys]          the version information's string keys, in order
//   FileVersion=1.0.0.3
//
// A project group file lists its projects the same way (section "ProjectGroup", keys
// "Project0", ...; "Active" holds the index of the active project, 0 when absent). A project
// opened without its group joins a new group "ProjectGroup1.bpg" in the project's folder, which
// is not written until it is saved. A file that is not of this kind is refused when it is
// opened (IDEProjects::CheckProjectFile), before anything open is closed.
//
// The model's choices:
// - Boolean options hold the integer variants -1 (on) and 0 (off), so their text is "-1" or
//   "0"; integer options hold integer variants; the others texts. Setting an option converts the
//   value to the option's kind; an option of another name is kept as given. The option "Keys"
//   is a pointer-sized integer that refers to the project's list of version keys (a TStrings
//   whose lines are "name=value"), valid as long as the project is open.
// - The project's module file editor is its resource file "X.res" (IOTAProjectResource); while
//   version information is included it holds the version entry (type 16, name 1): a version
//   information block made from the options "MajorVersion", "MinorVersion", "Release", "Build"
//   and "Locale" and the version keys when the project opened (it is not made again later).
// - Compiling a project (its builder, or the IDE's compile command) tells the IDE notifiers
//   before and after (the extended notifiers' events to those that answer IOTAIDENotifier50, the
//   plain ones to the others); a notifier that cancels stops it (then it fails). It fails when a
//   unit's file is missing or holds a line that starts with "#error" (the open editor's text
//   counts, not the file's); each failure is a compiler message in the message view. A compile
//   that succeeds writes the program "<OutputDir or the project's folder>/<project name>.exe"
//   (an OutputDir relative to the project's folder). ShouldBuild is true until a compile
//   succeeds and again after a unit's editor or the options changed.
#pragma once

#include "IDEModules.h"

#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/Variants.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class THostProject;
class THostProjectResource;

// ---------------------------------------------------------------------------------------------
// Named options with kinds: tkInteger (integer variants), tkEnumeration (booleans as -1 / 0),
// tkString (texts), tkInt64 (pointer-sized integers).
class THostOptions : public TInterfacedObject, public virtual IOTAOptions {
  QM_CLASS(THostOptions, TInterfacedObject)
  QM_INTERFACES(IOTAOptions)
 public:
  struct TSpec {
    const char* Name;
    TTypeKind Kind;
    const char* Default;
  };
  // The options of the table with their defaults (converted to their kinds).
  THostOptions(const TSpec* specs, std::size_t count);

  // The model shows no options dialog: nothing is done, false.
  bool EditOptions() override { return false; }
  Variant GetOptionValue(const String& valueName) override;
  // Raises EVariantError when the value does not convert to the option's kind.
  void SetOptionValue(const String& valueName, const Variant& value) override;
  TOTAOptionNameArray GetOptionNames() override;

  // The model's side: an option's text ("" for none), and a value set without notice.
  String GetText(const String& name);
  void Put(const String& name, const Variant& value);
  // Called after each SetOptionValue.
  std::function<void(const String& name)> OnChange;

 protected:
  struct TOption {
    String Name;
    TTypeKind Kind;
    Variant Value;
  };
  TOption* Find(const String& name);
  static Variant Convert(TTypeKind kind, const Variant& value);
  std::vector<TOption> FOptions;
};

class THostEnvironmentOptions : public THostOptions, public virtual IOTAEnvironmentOptions {
  QM_CLASS(THostEnvironmentOptions, THostOptions)
  QM_INTERFACES(IOTAEnvironmentOptions)
 public:
  // The IDE's environment options with their defaults ("AutoSaveDesktop" off). With a registry
  // key (below HKEY_CURRENT_USER), as the IDE keeps them from one run to the next: an option
  // stored there (a text, or an integer) replaces its default, a value absent or of no use for
  // its option leaves the default; every SetOptionValue writes the option's text there, so a
  // fresh registry starts with the defaults and holds only what was set.
  explicit THostEnvironmentOptions(const String& registryKey = String());
  void SetOptionValue(const String& valueName, const Variant& value) override;
  const String& GetRegistryKey() const noexcept { return FRegistryKey; }

 private:
  String FRegistryKey;
};

class THostProjectOptions : public THostOptions, public virtual IOTAProjectOptions {
  QM_CLASS(THostProjectOptions, THostOptions)
  QM_INTERFACES(IOTAProjectOptions)
 public:
  // A project's options with their defaults: "OutputDir", "RunParams", "IncludeVersionInfo",
  // "AutoIncBuild", "MajorVersion", "MinorVersion", "Release", "Build", "Locale", "Keys" and the
  // compiler's and linker's few the model knows.
  THostProjectOptions();
  bool GetModifiedState() override { return FModifiedState; }
  void SetModifiedState(bool value) override { FModifiedState = value; }

 private:
  bool FModifiedState = false;
};

// ---------------------------------------------------------------------------------------------
class THostModuleInfo : public TInterfacedObject, public virtual IOTAModuleInfo {
  QM_CLASS(THostModuleInfo, TInterfacedObject)
  QM_INTERFACES(IOTAModuleInfo)
 public:
  THostModuleInfo(TIDEModules* ide, const String& fileName) : FIDE(ide), FFileName(fileName) {}
  // omtForm for a unit with a form file beside it, omtUnit for another unit, omtRc, omtRes,
  // omtObj, omtLib, omtDef, omtAsm, omtTypeLib by extension, omtNoForm otherwise.
  TOTAModuleType GetModuleType() override;
  // The file name without folder and extension.
  String GetName() override;
  String GetFileName() override { return FFileName; }
  // The name of the form in the form file beside the unit ("" without one).
  String GetFormName() override;
  String GetDesignClass() override { return String(); }
  void GetCoClasses(TStrings* coClasses) override { (void)coClasses; }
  IntfPtr<IOTAModule> OpenModule() override;

 private:
  TIDEModules* FIDE;
  String FFileName;
};

class THostProjectBuilder : public TInterfacedObject, public virtual IOTAProjectBuilder {
  QM_CLASS(THostProjectBuilder, TInterfacedObject)
  QM_INTERFACES(IOTAProjectBuilder)
 public:
  explicit THostProjectBuilder(THostProject* project);
  bool GetShouldBuild() override;
  bool BuildProject(TOTACompileMode compileMode, bool wait) override;

 private:
  IntfPtr<THostProject> FProject;
};

// ---------------------------------------------------------------------------------------------
class THostResourceEntry : public TInterfacedObject, public virtual IOTAResourceEntry {
  QM_CLASS(THostResourceEntry, TInterfacedObject)
  QM_INTERFACES(IOTAResourceEntry)
 public:
  THostResourceEntry(TResourceId type, TResourceId name);
  TResourceId GetResourceType() override;
  TResourceId GetResourceName() override;
  void SetResourceName(TResourceId name) override;
  void* GetData() override { return FData.data(); }
  int GetDataSize() override { return static_cast<int>(FData.size()); }
  void SetDataSize(int newSize) override;
  TOTAHandle GetEntryHandle() override { return this; }

  // Whether the entry has that type and name (names ignoring case).
  bool Is(TResourceId type, TResourceId name) const;
  std::vector<unsigned char>& Data() noexcept { return FData; }

 private:
  static void Keep(TResourceId id, String& name, WORD& number);
  String FTypeName;
  WORD FTypeId = 0;
  String FName;
  WORD FNameId = 0;
  std::vector<unsigned char> FData;
};

class THostProjectResource : public TInterfacedObject, public virtual IOTAProjectResource {
  QM_CLASS(THostProjectResource, TInterfacedObject)
  QM_INTERFACES(IOTAProjectResource)
 public:
  THostProjectResource(THostModule* module, const String& fileName);

  // IOTAEditor (notifiers are kept and hear nothing).
  int AddNotifier(const IntfPtr<IOTANotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetFileName() override { return FFileName; }
  bool GetModified() override { return FModified; }
  IntfPtr<IOTAModule> GetModule() override;
  bool MarkModified() override {
    FModified = true;
    return true;
  }
  // The model shows no resource editor: nothing is done.
  void Show() override {}

  int GetEntryCount() override { return static_cast<int>(FEntries.size()); }
  IntfPtr<IOTAResourceEntry> GetEntry(int index) override;
  IntfPtr<IOTAResourceEntry> GetEntryFromHandle(TOTAHandle entryHandle) override;
  IntfPtr<IOTAResourceEntry> FindEntry(TResourceId resType, TResourceId name) override;
  IntfPtr<IOTAResourceEntry> CreateEntry(TResourceId resType, TResourceId name, Word flags,
                                         Word languageId, int dataVersion, int version,
                                         int characteristics) override;
  void DeleteEntry(TOTAHandle entryHandle) override;

  void SetFileName(const String& fileName) { FFileName = fileName; }
  void Detach();

 private:
  THostModule* FModule;
  String FFileName;
  std::vector<IntfPtr<THostResourceEntry>> FEntries;
  std::vector<IntfPtr<IOTANotifier>> FNotifiers;
  bool FModified = false;
};

// ---------------------------------------------------------------------------------------------
class THostProject : public THostModule, public virtual IOTAProject {
  QM_CLASS(THostProject, THostModule)
  QM_INTERFACES(IOTAProject)
 public:
  // Reads the project file; raises EFOpenError when it cannot be read or is no project file.
  THostProject(TIDEModules* ide, const String& fileName);
  ~THostProject() override;

  int GetModuleCount() override { return static_cast<int>(FUnits.size()); }
  IntfPtr<IOTAModuleInfo> GetModule(int index) override;
  IntfPtr<IOTAProjectOptions> GetProjectOptions() override;
  IntfPtr<IOTAProjectBuilder> GetProjectBuilder() override;
  void AddFile(const String& fileName, bool isUnitOrForm) override;
  void RemoveFile(const String& fileName) override;
  // Also writes the project file (its units, options and version keys).
  bool Save(bool childrenOnly, bool forceSave) override;

  // --- The model's side ---------------------------------------------------------------------
  const std::vector<String>& GetUnits() const noexcept { return FUnits; }
  bool HasUnit(const String& fileName) const;
  THostProjectOptions& GetOptions() noexcept { return *FOptions; }
  TStringList& GetVersionKeys() noexcept { return *FKeys; }
  THostProjectResource* GetResource() const noexcept { return FResource.get(); }
  // The program a successful compile writes.
  String GetOutputFileName();
  bool GetShouldBuild();
  // Compiles (see above); true when it succeeded.
  bool Compile(TOTACompileMode mode);
  void Detach() override;

  // Writes a project file of the model's format: the units, then the options as name=value
  // lines (texts as given).
  static void WriteProjectFile(const String& fileName, const std::vector<String>& units,
                               const std::vector<std::pair<String, String>>& options);

 private:
  void Load();
  void MakeVersionEntry();
  void WriteFile();
  // The change counts of the units' open editors, by file name.
  std::map<String, std::uint64_t> ChangeCounts() const;

  std::vector<String> FUnits;
  IntfPtr<THostProjectOptions> FOptions;
  std::unique_ptr<TStringList> FKeys;
  IntfPtr<THostProjectResource> FResource;
  bool FBuilt = false;
  std::map<String, std::uint64_t> FBuiltCounts;
  bool FOptionsChanged = false;
};

class THostProjectGroup : public THostModule, public virtual IOTAProjectGroup {
  QM_CLASS(THostProjectGroup, THostModule)
  QM_INTERFACES(IOTAProjectGroup)
 public:
  THostProjectGroup(TIDEModules* ide, const String& fileName);

  // The model asks no one for a project: nothing is done.
  void AddNewProject() override {}
  void AddExistingProject() override {}
  IntfPtr<IOTAProject> GetActiveProject() override;
  // The project becomes the active one when it is in the group ("active project changed").
  void SetActiveProject(const IntfPtr<IOTAProject>& project) override;
  int GetProjectCount() override { return static_cast<int>(FProjects.size()); }
  IntfPtr<IOTAProject> GetProject(int index) override;
  void RemoveProject(const IntfPtr<IOTAProject>& project) override;
  // Also writes the group file.
  bool Save(bool childrenOnly, bool forceSave) override;

  // --- The model's side ---------------------------------------------------------------------
  // The project files the group file lists and the active index it names (0 when absent);
  // EFOpenError when the file cannot be read or is no project group file.
  static std::vector<String> ReadGroupFile(const String& fileName, int& active);
  static void WriteGroupFile(const String& fileName, const std::vector<String>& projects,
                             int active);
  void AddProject(THostProject* project);
  void SetActiveIndex(int index) noexcept { FActive = index; }
  THostProject* GetHostProject(int index) const;
  THostProject* GetActiveHostProject() const;
  void Detach() override;

 private:
  std::vector<THostProject*> FProjects;  // open modules of the module list
  int FActive = -1;
};

namespace IDEProjects {
// Raises EFOpenError unless the file is a project file (`group`: a project group file) that can
// be read: the class library's "Cannot open file ..." when it does not exist, "Cannot open
// project <file>: <reason>" when it cannot be read, and "Cannot open project <file>: not a
// project file" when it holds a byte 0 or a line that is not blank, a comment, a section
// header or a name=value line (for a group: "project group" in both messages). Such a file is
// refused rather than read as a project of nothing.
void CheckProjectFile(const String& fileName, bool group);
// A version information block (the data of an RT_VERSION resource): the fixed part with the
// file and product version major.minor.release.build, one string table of the locale (code page
// 1252) holding the keys in order ("name=value" lines), and the translation.
std::vector<unsigned char> MakeVersionBlock(int major, int minor, int release, int build,
                                            int locale, const TStrings& keys);
// The strings of a version information block as (name, value) pairs, table after table in the
// block's order; none for a block that is not one. Every read stays inside the `size` bytes; a
// node that reaches past its parent ends the walk of that parent, and a text that is not
// well-formed UTF-16 is skipped.
std::vector<std::pair<String, String>> ReadVersionKeys(const void* block, std::size_t size);
}  // namespace IDEProjects
