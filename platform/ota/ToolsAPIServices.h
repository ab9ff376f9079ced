// The Open Tools API's services beyond the first ones of ToolsAPI.h: action, message, module
// (the whole interface), editor, package and debugger services with processes, threads and
// breakpoints; file systems and module creators; the environment options. Including this header
// gives the whole API.
//
// Three interfaces of ToolsAPI.h carry only the members the add-in needs first; their other
// members come in extensions that the same services object answers: IOTAModuleServices70 (the
// rest of the module services), IOTAServices70 (the environment options) and INTAServices70
// (masked images).
//
// Like every part of the API, this header brings in ToolsAPI.h and is brought in by it; the
// inclusion guard stands after the include of ToolsAPI.h (see ToolsAPIModules.h).
#include "ota/ToolsAPI.h"

#ifndef QM_OTA_TOOLSAPISERVICES_H
#define QM_OTA_TOOLSAPISERVICES_H

#include "ota/ToolsAPIModules.h"
#include "ota/ToolsAPIProjects.h"
#include "rtl/System.h"
#include "win/Windows.h"

class TBitmap;
class TStream;

// ---------------------------------------------------------------------------------------------
// Per-version identifiers.
namespace ToolsAPI {
inline constexpr TGUID IID_IOTAMessageServices60 =
    TGUID::Parse("{58A40C76-7EC6-41DA-A2EF-4B3AF31D3977}");
inline constexpr TGUID IID_IOTAMessageServices50 =
    TGUID::Parse("{3263774B-E959-11D2-AC7B-00C04FB173DC}");
}  // namespace ToolsAPI

// ---------------------------------------------------------------------------------------------
// Action services: the IDE's file commands.
class IOTAActionServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{F17A7BC9-E07D-11D1-AB0B-00C04FB16FB3}")
  // Each answers true when the IDE did it. OpenFile opens a source, form, project or project
  // group file (a file already open comes to the front).
  virtual bool OpenFile(const String& fileName) = 0;
  virtual bool CloseFile(const String& fileName) = 0;
  virtual bool SaveFile(const String& fileName) = 0;
  // Reads the file from disk again, replacing its editor's text.
  virtual bool ReloadFile(const String& fileName) = 0;
  // Opens a project, into a new project group when newProjGroup, else into the current one.
  virtual bool OpenProject(const String& projName, bool newProjGroup) = 0;
};

// ---------------------------------------------------------------------------------------------
// Message services: the IDE's message view.

// A message the add-in makes itself and the message view shows.
class IOTACustomMessage : public virtual IInterface {
  QM_INTERFACE(IInterface, "{F09E6780-7AB4-4198-BF38-41053133AC1E}")
  virtual int GetColumnNumber() = 0;
  virtual String GetFileName() = 0;
  virtual int GetLineNumber() = 0;
  // The text shown.
  virtual String GetLineText() = 0;
  virtual void ShowHelp() = 0;
};

// Its identifier differs in IDE 5.
class IOTAMessageServices : public virtual IInterface {
#if QM_IDE_VERSION == 5
  QM_INTERFACE(IInterface, "{3263774B-E959-11D2-AC7B-00C04FB173DC}")
#else
  QM_INTERFACE(IInterface, "{58A40C76-7EC6-41DA-A2EF-4B3AF31D3977}")
#endif
  virtual void AddCustomMessage(const IntfPtr<IOTACustomMessage>& customMsg) = 0;
  // A line of text of its own.
  virtual void AddTitleMessage(const String& messageStr) = 0;
  // A tool's message about a place in a file, shown as "[prefix] file(line): message".
  virtual void AddToolMessage(const String& fileName, const String& messageStr,
                              const String& prefixStr, int lineNumber, int columnNumber) = 0;
  virtual void ClearAllMessages() = 0;
  virtual void ClearCompilerMessages() = 0;
  virtual void ClearSearchMessages() = 0;
  virtual void ClearToolMessages() = 0;
};

// ---------------------------------------------------------------------------------------------
// File systems: another place than the disk that module files are kept in, registered under
// an identifier with the module services.
class IOTAFileSystem : public virtual IInterface {
  QM_INTERFACE(IInterface, "{DC89052B-8BB9-4773-8820-1648CD0DF257}")
  // A stream on the file (mode: the class library's fmXxx flags); the caller frees it.
  virtual TStream* GetFileStream(const String& fileName, int mode) = 0;
  // The file's time stamp, or -1 when it does not exist.
  virtual int FileAge(const String& fileName) = 0;
  virtual bool RenameFile(const String& oldName, const String& newName) = 0;
  virtual bool IsReadonly(const String& fileName) = 0;
  // True when the file system keeps ordinary files on disk.
  virtual bool IsFileBased() = 0;
  virtual bool DeleteFile(const String& fileName) = 0;
  virtual bool FileExists(const String& fileName) = 0;
  virtual String GetTempFileName(const String& fileName) = 0;
  virtual String GetBackupFileName(const String& fileName) = 0;
  // The identifier the file system is registered and found under.
  virtual String GetIDString() = 0;
};

// ---------------------------------------------------------------------------------------------
// Creators: what the module services build a new module from.

// The text of a new file.
class IOTAFile : public virtual IInterface {
  QM_INTERFACE(IInterface, "{DA43FE7A-975C-4E5E-BFC8-07B162BF8DA2}")
  virtual String GetSource() = 0;
  // The file's date; -1 for "now".
  virtual TDateTime GetAge() = 0;
};

class IOTACreator : public virtual IInterface {
  QM_INTERFACE(IInterface, "{5BC3F9BB-86A7-42B8-884E-CF01BF7E749D}")
  // "Unit", "Form", "Text", ...
  virtual String GetCreatorType() = 0;
  // True when the module's files exist already.
  virtual bool GetExisting() = 0;
  virtual String GetFileSystem() = 0;
  // The project the new module joins, or null.
  virtual IntfPtr<IOTAModule> GetOwner() = 0;
  // True when the module gets a new name of the IDE's making and is saved under a chosen one.
  virtual bool GetUnnamed() = 0;
};

class IOTAModuleCreator : public virtual IOTACreator {
  QM_INTERFACE(IOTACreator, "{D4CEFC29-935C-4792-B0DF-882278A9AF76}")
  virtual String GetAncestorName() = 0;
  virtual String GetImplFileName() = 0;
  virtual String GetIntfFileName() = 0;
  virtual String GetFormName() = 0;
  virtual bool GetMainForm() = 0;
  virtual bool GetShowForm() = 0;
  virtual bool GetShowSource() = 0;
  // The new files' texts; null for the IDE's default text.
  virtual IntfPtr<IOTAFile> NewFormFile(const String& formIdent, const String& ancestorIdent) = 0;
  virtual IntfPtr<IOTAFile> NewImplSource(const String& moduleIdent, const String& formIdent,
                                          const String& ancestorIdent) = 0;
  virtual IntfPtr<IOTAFile> NewIntfSource(const String& moduleIdent, const String& formIdent,
                                          const String& ancestorIdent) = 0;
  // The new module's form exists.
  virtual void FormCreated(const IntfPtr<IOTAFormEditor>& formEditor) = 0;
};

// ---------------------------------------------------------------------------------------------
// Module services: the rest of the interface whose first member (FindModule) ToolsAPI.h
// declares. The IDE's services object answers both.
class IOTAModuleServices70 : public virtual IOTAModuleServices {
  QM_INTERFACE(IOTAModuleServices, "{2643D8C9-930D-4F95-8588-CA08F0C94050}")
  // The open modules, in the order they were opened, from 0 (project groups and projects
  // included). An index out of range gives null.
  virtual int GetModuleCount() = 0;
  virtual IntfPtr<IOTAModule> GetModule(int index) = 0;
  // The module of the page in front, or null.
  virtual IntfPtr<IOTAModule> GetCurrentModule() = 0;
  // The open module whose form has that name, or null.
  virtual IntfPtr<IOTAModule> FindFormModule(const String& formName) = 0;
  // A new module made from the creator (see IOTAModuleCreator), or null.
  virtual IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>& creator) = 0;
  // A new unit with the IDE's default text, made the current module.
  virtual void NewModule() = 0;
  // Names for a new unit: the first "<prefix>N" no open module or file uses.
  virtual void GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                        String& fileName) = 0;
  // Closes / saves every open module; false when one stays open / could not be saved.
  virtual bool CloseAll() = 0;
  virtual bool SaveAll() = 0;
  // File systems: the index under which it is registered, or -1 when one of its identifier is
  // registered already; the one registered under that identifier, or null.
  virtual int AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) = 0;
  virtual void RemoveFileSystem(int index) = 0;
  virtual IntfPtr<IOTAFileSystem> FindFileSystem(const String& name) = 0;
};

// ---------------------------------------------------------------------------------------------
// General IDE services: the rest of the interface of ToolsAPI.h (whose identifier differs in
// IDE 5; this extension has one identifier in both).

// The IDE's environment options (Tools|Environment Options). "AutoSaveDesktop" reads "-1"
// while the IDE saves and loads project desktops.
class IOTAEnvironmentOptions : public virtual IOTAOptions {
  QM_INTERFACE(IOTAOptions, "{65EB09F5-7A4D-41B6-AF2F-E5DDC9563881}")
};

class IOTAServices70 : public virtual IOTAServices {
  QM_INTERFACE(IOTAServices, "{1AB4C6C4-0113-4F57-9818-03D67F576196}")
  // Null when the IDE gives none.
  virtual IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

// Native services: the rest of the interface of ToolsAPI.h.
class INTAServices70 : public virtual INTAServices {
  QM_INTERFACE(INTAServices, "{6E957CD8-DC56-41E5-802A-C610E7E87CFC}")
  // Adds the bitmap to the IDE's image list, pixels of maskColor (a TColor) transparent; the
  // index of the new image. `ident` names it so that a later add of the same name reuses it.
  virtual int AddMasked(TBitmap* image, Integer maskColor, const String& ident) = 0;
};

// ---------------------------------------------------------------------------------------------
// Editor services: the edit windows' views.
class IOTAEditorServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{43EF39FA-DC37-48A6-8C53-470F7908AE2F}")
  // The view of the edit window in front and its buffer; null without one.
  virtual IntfPtr<IOTAEditView> GetTopView() = 0;
  virtual IntfPtr<IOTAEditBuffer> GetTopBuffer() = 0;
};

// ---------------------------------------------------------------------------------------------
// Package services: the installed design-time packages and the component classes each
// registers, in registration order (one class name may occur in several packages).
class IOTAPackageServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{26EB0E4D-F97B-11D1-AB27-00C04FB16FB3}")
  virtual int GetPackageCount() = 0;
  // "" for an index out of range.
  virtual String GetPackageName(int index) = 0;
  virtual int GetComponentCount(int pkgIndex) = 0;
  // The component's class name; "" for an index out of range.
  virtual String GetComponentName(int pkgIndex, int compIndex) = 0;
};

// ---------------------------------------------------------------------------------------------
// The debugger: processes, their threads, breakpoints.
class IOTAProcess;
class IOTAThread;

enum TOTAAccessType { atRead, atWrite, atExecute };
enum TOTARunMode {
  ormRun,
  ormRunToEntry,
  ormRunToMain,
  ormRunToCursor,
  ormStmtStepInto,
  ormStmtStepOver,
  ormInstStepInto,
  ormInstStepOver,
  ormStmtStepToSource,
  ormRunToTerminate
};
enum TOTAThreadState { tsStopped, tsRunnable, tsBlocked, tsNone };
enum TOTAEvaluateResult { erOK, erError, erDeferred };
enum TOTANotifyReason { nrOther, nrRunning, nrStopped, nrException, nrFault };

// A debuggee thread's registers (the 32-bit processor's).
struct TContext {
  DWORD ContextFlags = 0;
  DWORD Edi = 0, Esi = 0, Ebx = 0, Edx = 0, Ecx = 0, Eax = 0;
  DWORD Ebp = 0, Eip = 0, SegCs = 0, EFlags = 0, Esp = 0, SegSs = 0;
};

class IOTABreakpoint : public virtual IInterface {
  QM_INTERFACE(IInterface, "{EAC0C6CC-763B-4D30-80D7-8645F89DBF2D}")
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool value) = 0;
  // The condition under which it stops ("" always).
  virtual String GetExpression() = 0;
  virtual void SetExpression(const String& value) = 0;
  // The source file and line (from 1) it stands at ("" and 0 for other breakpoints).
  virtual String GetFileName() = 0;
  virtual void SetFileName(const String& value) = 0;
  virtual int GetLineNumber() = 0;
  virtual void SetLineNumber(int value) = 0;
  virtual int GetPassCount() = 0;
  virtual void SetPassCount(int value) = 0;
  virtual String GetGroupName() = 0;
  virtual void SetGroupName(const String& value) = 0;
};

class IOTASourceBreakpoint : public virtual IOTABreakpoint {
  QM_INTERFACE(IOTABreakpoint, "{8DF93EE4-D3BF-40B5-8E85-7F5E443F5083}")
};

class IOTAAddressBreakpoint : public virtual IOTABreakpoint {
  QM_INTERFACE(IOTABreakpoint, "{D866ACA3-7AE7-4BB0-A40F-D3D18944AF3C}")
  virtual LongWord GetAddress() = 0;
  virtual LongWord GetDataLength() = 0;
  virtual TOTAAccessType GetAccessType() = 0;
};

class IOTAThreadNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{525D58B0-5FD8-4513-B4D4-B67F0935EDD6}")
  virtual void ThreadNotify(TOTANotifyReason reason) = 0;
  virtual void EvaluateComplete(const String& exprStr, const String& resultStr, bool canModify,
                                LongWord resultAddress, LongWord resultSize, int returnCode) = 0;
  virtual void ModifyComplete(const String& exprStr, const String& resultStr, int returnCode) = 0;
};

class IOTAThread : public virtual IInterface {
  QM_INTERFACE(IInterface, "{B3CD9A2F-D415-4DC4-9C6A-FEF409035C68}")
  virtual int AddNotifier(const IntfPtr<IOTAThreadNotifier>& notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  // Evaluates the expression in the thread's current frame: the result text goes into
  // resultStr (at most resultStrSize bytes with its terminating zero).
  virtual TOTAEvaluateResult Evaluate(const String& exprStr, char* resultStr,
                                      LongWord resultStrSize, bool& canModify,
                                      bool allowSideEffects, const char* formatSpecifiers,
                                      LongWord& resultAddr, LongWord& resultSize,
                                      LongWord& resultVal) = 0;
  // Gives the last evaluated expression that value.
  virtual TOTAEvaluateResult Modify(const String& valueStr, char* resultStr, LongWord resultSize,
                                    int& resultVal) = 0;
  // The call stack: frames from 0 (the innermost), each with a header text and a place.
  virtual int GetCallCount() = 0;
  virtual String GetCallHeader(int index) = 0;
  virtual void GetCallPos(int index, String& fileName, int& lineNum) = 0;
  virtual TContext GetContext() = 0;
  // The source file and line the thread stopped at ("" and 0 when it has no source).
  virtual String GetCurrentFile() = 0;
  virtual LongWord GetCurrentLine() = 0;
  virtual HANDLE GetHandle() = 0;
  virtual LongWord GetOSThreadID() = 0;
  virtual TOTAThreadState GetState() = 0;
};

class IOTAProcessNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{DAC21289-6BDE-4044-8BF3-2F2B0A4E196F}")
  virtual void ThreadCreated(const IntfPtr<IOTAThread>& thread) = 0;
  virtual void ThreadDestroyed(const IntfPtr<IOTAThread>& thread) = 0;
};

class IOTAProcess : public virtual IInterface {
  QM_INTERFACE(IInterface, "{8274A618-F167-4296-BD80-D3C25C7B97C4}")
  virtual int AddNotifier(const IntfPtr<IOTAProcessNotifier>& notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  virtual LongWord GetProcessId() = 0;
  // The threads, from 0; the current one (null when it has none).
  virtual int GetThreadCount() = 0;
  virtual IntfPtr<IOTAThread> GetThread(int index) = 0;
  virtual IntfPtr<IOTAThread> GetCurrentThread() = 0;
  virtual void SetCurrentThread(const IntfPtr<IOTAThread>& thread) = 0;
  virtual void Run(TOTARunMode runMode) = 0;
  virtual void Pause() = 0;
  virtual void Terminate() = 0;
  // Copies count bytes of the debuggee's memory at address into / out of buffer; the number of
  // bytes copied.
  virtual int ReadProcessMemory(LongWord address, int count, void* buffer) = 0;
  virtual int WriteProcessMemory(LongWord address, int count, const void* buffer) = 0;
};

class IOTADebuggerNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{3C5732D7-5433-443C-844E-64B409450FAB}")
  virtual void ProcessCreated(const IntfPtr<IOTAProcess>& process) = 0;
  virtual void ProcessDestroyed(const IntfPtr<IOTAProcess>& process) = 0;
  virtual void BreakpointAdded(const IntfPtr<IOTABreakpoint>& breakpoint) = 0;
  virtual void BreakpointDeleted(const IntfPtr<IOTABreakpoint>& breakpoint) = 0;
};

// Receives each process that runs on the machine (EnumerateRunningProcesses).
using TEnumerateProcessesCallback = void (*)(LongWord pid, const String& processName, void* param);

class IOTADebuggerServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{0E3B9D7A-E119-11D1-AB0C-00C04FB16FB3}")
  // The index under which the notifier is registered.
  virtual int AddNotifier(const IntfPtr<IOTADebuggerNotifier>& notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  // Starts a program under the debugger / attaches the debugger to a running process.
  virtual void CreateProcess(const String& exeName, const String& args, const String& hostName) = 0;
  virtual void AttachProcess(int pid, const String& remoteHost) = 0;
  virtual void EnumerateRunningProcesses(TEnumerateProcessesCallback callback, void* param,
                                         const String& hostName) = 0;
  // The processes under the debugger, from 0; the current one (null when none runs).
  virtual int GetProcessCount() = 0;
  virtual IntfPtr<IOTAProcess> GetProcess(int index) = 0;
  virtual IntfPtr<IOTAProcess> GetCurrentProcess() = 0;
  virtual void SetCurrentProcess(const IntfPtr<IOTAProcess>& process) = 0;
  // The breakpoints, from 0. An index out of range gives null.
  virtual int GetSourceBkptCount() = 0;
  virtual IntfPtr<IOTASourceBreakpoint> GetSourceBkpt(int index) = 0;
  virtual int GetAddressBkptCount() = 0;
  virtual IntfPtr<IOTAAddressBreakpoint> GetAddressBkpt(int index) = 0;
  // New breakpoints (for `process`, or for every process when it is null).
  virtual IntfPtr<IOTABreakpoint> NewSourceBreakpoint(const String& fileName, int lineNumber,
                                                      const IntfPtr<IOTAProcess>& process) = 0;
  virtual IntfPtr<IOTABreakpoint> NewAddressBreakpoint(LongWord address, LongWord length,
                                                       TOTAAccessType accessType,
                                                       const IntfPtr<IOTAProcess>& process) = 0;
  virtual IntfPtr<IOTABreakpoint> NewModuleBreakpoint(const String& moduleName,
                                                      const IntfPtr<IOTAProcess>& process) = 0;
  // Writes a line into the debugger's event log.
  virtual void LogString(const String& logStr) = 0;
};

#endif  // QM_OTA_TOOLSAPISERVICES_H
