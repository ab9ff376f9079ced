// The Open Tools API of projects: options, projects with their module entries and builder,
// project groups, and a project's resource file with its entries.
//
// Like every part of the API, this header brings in ToolsAPI.h and is brought in by it; the
// inclusion guard stands after the include of ToolsAPI.h (see ToolsAPIModules.h).
#include "ota/ToolsAPI.h"

#ifndef QM_OTA_TOOLSAPIPROJECTS_H
#define QM_OTA_TOOLSAPIPROJECTS_H

#include "ota/ToolsAPIModules.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"
#include "win/Windows.h"

#include <vector>

class TStrings;

// ---------------------------------------------------------------------------------------------
// Options: named values read and written as variants.
struct TOTAOptionName {
  String Name;
  TTypeKind Kind = tkUnknown;
};
using TOTAOptionNameArray = std::vector<TOTAOptionName>;

class IOTAOptions : public virtual IInterface {
  QM_INTERFACE(IInterface, "{71B25318-8EC5-451F-948B-1D1B731BF727}")
  // Shows the IDE's dialog for these options; true when the user confirmed it.
  virtual bool EditOptions() = 0;
  // The option's value; an unassigned variant for a name the options do not hold.
  virtual Variant GetOptionValue(const String& valueName) = 0;
  virtual void SetOptionValue(const String& valueName, const Variant& value) = 0;
  virtual TOTAOptionNameArray GetOptionNames() = 0;

  // The indexed property Values[name].
  Variant GetValues(const String& valueName) { return GetOptionValue(valueName); }
  void SetValues(const String& valueName, const Variant& value) {
    SetOptionValue(valueName, value);
  }
};

// A project's options. Besides the compiler and linker options they hold "OutputDir",
// "RunParams", "IncludeVersionInfo" ("-1" when on), "Build" and "Keys" (the version
// information's key list, a pointer-sized integer that refers to a TStrings of the IDE).
class IOTAProjectOptions : public virtual IOTAOptions {
  QM_INTERFACE(IOTAOptions, "{6AF65289-BC3D-4F6A-AAE5-613C3B554EE5}")
  // True when an option changed since the project was last saved.
  virtual bool GetModifiedState() = 0;
  virtual void SetModifiedState(bool value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Projects.
enum TOTAModuleType {
  omtForm,
  omtDataModule,
  omtProjUnit,
  omtUnit,
  omtRc,
  omtAsm,
  omtDef,
  omtObj,
  omtRes,
  omtLib,
  omtTypeLib,
  omtPackageImport,
  omtFormResource,
  omtNoForm
};

enum TOTACompileMode { cmOTAMake, cmOTABuild, cmOTACheck, cmOTAMakeUnit };

// One module entry of a project, whether the module is open or not.
class IOTAModuleInfo : public virtual IInterface {
  QM_INTERFACE(IInterface, "{3FCD0D07-3050-4575-996C-B168CFB8A157}")
  virtual TOTAModuleType GetModuleType() = 0;
  virtual String GetName() = 0;
  virtual String GetFileName() = 0;
  virtual String GetFormName() = 0;
  virtual String GetDesignClass() = 0;
  // Adds the entry's co-classes to the list.
  virtual void GetCoClasses(TStrings* coClasses) = 0;
  // Opens the module in the IDE (or finds it open); null when its file cannot be opened.
  virtual IntfPtr<IOTAModule> OpenModule() = 0;
};

class IOTAProjectBuilder : public virtual IInterface {
  QM_INTERFACE(IInterface, "{A9F56842-AD31-4A11-92A6-A81FE55D68B4}")
  // True when a file of the project changed since its last successful build.
  virtual bool GetShouldBuild() = 0;
  // Compiles the project (the compile notifiers hear of it); true when it succeeded. `wait`
  // keeps the IDE's progress window open after the compile.
  virtual bool BuildProject(TOTACompileMode compileMode, bool wait) = 0;
};

class IOTAProject : public virtual IOTAModule {
  QM_INTERFACE(IOTAModule, "{5CC3B0EE-5E36-4B41-B35D-2B38F23C6ED1}")
  // The project's module entries, from 0. An index out of range gives null.
  virtual int GetModuleCount() = 0;
  virtual IntfPtr<IOTAModuleInfo> GetModule(int index) = 0;
  virtual IntfPtr<IOTAProjectOptions> GetProjectOptions() = 0;
  virtual IntfPtr<IOTAProjectBuilder> GetProjectBuilder() = 0;
  // Adds a file to the project (a unit with its form when isUnitOrForm) / removes it.
  virtual void AddFile(const String& fileName, bool isUnitOrForm) = 0;
  virtual void RemoveFile(const String& fileName) = 0;
};

class IOTAProjectGroup : public virtual IOTAModule {
  QM_INTERFACE(IOTAModule, "{F17A7BCB-E07D-11D1-AB0B-00C04FB16FB3}")
  // Ask the user for a new project / an existing project file and add it to the group.
  virtual void AddNewProject() = 0;
  virtual void AddExistingProject() = 0;
  // The active project; null when the group holds none.
  virtual IntfPtr<IOTAProject> GetActiveProject() = 0;
  virtual void SetActiveProject(const IntfPtr<IOTAProject>& project) = 0;
  // The group's projects, from 0. An index out of range gives null.
  virtual int GetProjectCount() = 0;
  virtual IntfPtr<IOTAProject> GetProject(int index) = 0;
  // Takes the project out of the group; a project not in the group is ignored.
  virtual void RemoveProject(const IntfPtr<IOTAProject>& project) = 0;
};

// ---------------------------------------------------------------------------------------------
// A project's resource file, one of the project module's file editors.

// One resource: its type and name (numbered or named), its data.
class IOTAResourceEntry : public virtual IInterface {
  QM_INTERFACE(IInterface, "{46144207-8A41-4098-8985-EA1CC587D4E7}")
  // The identifiers are views that stay valid as long as the entry lives and keeps its name.
  virtual TResourceId GetResourceType() = 0;
  virtual TResourceId GetResourceName() = 0;
  virtual void SetResourceName(TResourceId name) = 0;
  // The entry's data: GetDataSize bytes at GetData, which the entry owns. SetDataSize keeps the
  // leading bytes, fills new ones with 0, and may move the data.
  virtual void* GetData() = 0;
  virtual int GetDataSize() = 0;
  virtual void SetDataSize(int newSize) = 0;
  virtual TOTAHandle GetEntryHandle() = 0;
};

class IOTAProjectResource : public virtual IOTAEditor {
  QM_INTERFACE(IOTAEditor, "{4728484F-8743-40EC-91FE-0C182BF89F1D}")
  // The entries, from 0. An index out of range gives null.
  virtual int GetEntryCount() = 0;
  virtual IntfPtr<IOTAResourceEntry> GetEntry(int index) = 0;
  virtual IntfPtr<IOTAResourceEntry> GetEntryFromHandle(TOTAHandle entryHandle) = 0;
  // The entry of that type and name (names compare ignoring case), or null. The version
  // information is type RT_VERSION (16), name 1.
  virtual IntfPtr<IOTAResourceEntry> FindEntry(TResourceId resType, TResourceId name) = 0;
  // A new, empty entry; null when an entry of that type and name exists.
  virtual IntfPtr<IOTAResourceEntry> CreateEntry(TResourceId resType, TResourceId name, Word flags,
                                                 Word languageId, int dataVersion, int version,
                                                 int characteristics) = 0;
  virtual void DeleteEntry(TOTAHandle entryHandle) = 0;
};

#endif  // QM_OTA_TOOLSAPIPROJECTS_H
