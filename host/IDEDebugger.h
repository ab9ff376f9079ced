// The IDE model's debugger: its breakpoints, the processes it runs and their threads.
//
// The model's choices:
// - Source breakpoints carry a file name and a line; address breakpoints an address. A module
//   breakpoint (stopping when a module loads) has no model behaviour: none is made (null).
// - A process exists only while a run goes on: from the IDE's run (or CreateProcess,
//   AttachProcess) until it is terminated (or the IDE's program reset). It has one thread. What
//   needs a real debuggee answers "nothing done": memory reads and writes copy 0 bytes,
//   evaluations and modifications answer erError with an empty result, the call stack is empty,
//   the context is all zeros, the thread stands at no source ("" and line 0).
// - Notifiers (debugger, process, thread) are called in registration order; indexes as the IDE
//   notifiers' (never reused, -1 for a null notifier).
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <vector>

class TIDEModel;
class THostProcess;

class THostBreakpoint : public TInterfacedObject,
                        public virtual IOTASourceBreakpoint,
                        public virtual IOTAAddressBreakpoint {
  QM_CLASS(THostBreakpoint, TInterfacedObject)
 public:
  THostBreakpoint(bool isSource, const String& fileName, int line, LongWord address,
                  LongWord length, TOTAAccessType access);
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  bool GetEnabled() override { return FEnabled; }
  void SetEnabled(bool value) override { FEnabled = value; }
  String GetExpression() override { return FExpression; }
  void SetExpression(const String& value) override { FExpression = value; }
  String GetFileName() override { return FFileName; }
  void SetFileName(const String& value) override { FFileName = value; }
  int GetLineNumber() override { return FLine; }
  void SetLineNumber(int value) override { FLine = value; }
  int GetPassCount() override { return FPassCount; }
  void SetPassCount(int value) override { FPassCount = value; }
  String GetGroupName() override { return FGroupName; }
  void SetGroupName(const String& value) override { FGroupName = value; }
  LongWord GetAddress() override { return FAddress; }
  LongWord GetDataLength() override { return FLength; }
  TOTAAccessType GetAccessType() override { return FAccess; }

  bool IsSource() const noexcept { return FIsSource; }

 private:
  bool FIsSource;
  bool FEnabled = true;
  String FExpression;
  String FFileName;
  int FLine;
  int FPassCount = 0;
  String FGroupName;
  LongWord FAddress;
  LongWord FLength;
  TOTAAccessType FAccess;
};

class THostThread : public TInterfacedObject, public virtual IOTAThread {
  QM_CLASS(THostThread, TInterfacedObject)
  QM_INTERFACES(IOTAThread)
 public:
  explicit THostThread(LongWord id) : FId(id) {}
  int AddNotifier(const IntfPtr<IOTAThreadNotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  TOTAEvaluateResult Evaluate(const String& exprStr, char* resultStr, LongWord resultStrSize,
                              bool& canModify, bool allowSideEffects,
                              const char* formatSpecifiers, LongWord& resultAddr,
                              LongWord& resultSize, LongWord& resultVal) override;
  TOTAEvaluateResult Modify(const String& valueStr, char* resultStr, LongWord resultSize,
                            int& resultVal) override;
  int GetCallCount() override { return 0; }
  String GetCallHeader(int index) override {
    (void)index;
    return String();
  }
  void GetCallPos(int index, String& fileName, int& lineNum) override;
  TContext GetContext() override { return TContext{}; }
  String GetCurrentFile() override { return String(); }
  LongWord GetCurrentLine() override { return 0; }
  HANDLE GetHandle() override { return nullptr; }
  LongWord GetOSThreadID() override { return FId; }
  TOTAThreadState GetState() override { return FState; }
  void SetState(TOTAThreadState state) noexcept { FState = state; }

 private:
  LongWord FId;
  TOTAThreadState FState = tsRunnable;
  std::vector<IntfPtr<IOTAThreadNotifier>> FNotifiers;
};

class THostProcess : public TInterfacedObject, public virtual IOTAProcess {
  QM_CLASS(THostProcess, TInterfacedObject)
  QM_INTERFACES(IOTAProcess)
 public:
  THostProcess(class THostDebugger* debugger, LongWord id, const String& exeName);
  int AddNotifier(const IntfPtr<IOTAProcessNotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  LongWord GetProcessId() override { return FId; }
  int GetThreadCount() override { return 1; }
  IntfPtr<IOTAThread> GetThread(int index) override;
  IntfPtr<IOTAThread> GetCurrentThread() override;
  // The process's only thread stays the current one.
  void SetCurrentThread(const IntfPtr<IOTAThread>& thread) override { (void)thread; }
  void Run(TOTARunMode runMode) override;
  void Pause() override;
  // Ends the process: the debugger's notifiers hear ProcessDestroyed.
  void Terminate() override;
  int ReadProcessMemory(LongWord address, int count, void* buffer) override;
  int WriteProcessMemory(LongWord address, int count, const void* buffer) override;

  const String& GetExeName() const noexcept { return FExeName; }
  void Detach() noexcept { FDebugger = nullptr; }

 private:
  class THostDebugger* FDebugger;
  LongWord FId;
  String FExeName;
  IntfPtr<THostThread> FThread;
  std::vector<IntfPtr<IOTAProcessNotifier>> FNotifiers;
};

class THostDebugger : public TInterfacedObject, public virtual IOTADebuggerServices {
  QM_CLASS(THostDebugger, TInterfacedObject)
  QM_INTERFACES(IOTADebuggerServices)
 public:
  THostDebugger() = default;
  int AddNotifier(const IntfPtr<IOTADebuggerNotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  // A process of that program under the debugger (its arguments and host are kept by no one).
  void CreateProcess(const String& exeName, const String& args, const String& hostName) override;
  void AttachProcess(int pid, const String& remoteHost) override;
  // Calls back for each process under the debugger.
  void EnumerateRunningProcesses(TEnumerateProcessesCallback callback, void* param,
                                 const String& hostName) override;
  int GetProcessCount() override { return static_cast<int>(FProcesses.size()); }
  IntfPtr<IOTAProcess> GetProcess(int index) override;
  IntfPtr<IOTAProcess> GetCurrentProcess() override;
  void SetCurrentProcess(const IntfPtr<IOTAProcess>& process) override;
  int GetSourceBkptCount() override { return static_cast<int>(FSource.size()); }
  IntfPtr<IOTASourceBreakpoint> GetSourceBkpt(int index) override;
  int GetAddressBkptCount() override { return static_cast<int>(FAddress.size()); }
  IntfPtr<IOTAAddressBreakpoint> GetAddressBkpt(int index) override;
  IntfPtr<IOTABreakpoint> NewSourceBreakpoint(const String& fileName, int lineNumber,
                                              const IntfPtr<IOTAProcess>& process) override;
  IntfPtr<IOTABreakpoint> NewAddressBreakpoint(LongWord address, LongWord length,
                                               TOTAAccessType accessType,
                                               const IntfPtr<IOTAProcess>& process) override;
  IntfPtr<IOTABreakpoint> NewModuleBreakpoint(const String& moduleName,
                                              const IntfPtr<IOTAProcess>& process) override;
  void LogString(const String& logStr) override { FLog.push_back(logStr); }

  // --- The model's side ---------------------------------------------------------------------
  // Starts a process (the current one); ProcessCreated to the notifiers.
  THostProcess* StartProcess(const String& exeName);
  // Ends a process: it leaves the list (ProcessDestroyed to the notifiers).
  void EndProcess(THostProcess* process);
  // Removes a breakpoint (BreakpointDeleted to the notifiers).
  void DeleteBreakpoint(THostBreakpoint* breakpoint);
  const std::vector<String>& GetLog() const noexcept { return FLog; }
  const std::vector<IntfPtr<IOTADebuggerNotifier>>& GetNotifiers() const noexcept {
    return FNotifiers;
  }
  // Ends every process and drops every registration (the IDE closing), silently.
  void ReleaseAll();

 private:
  void ForEachNotifier(const std::function<void(IOTADebuggerNotifier&)>& visit);
  std::vector<IntfPtr<IOTADebuggerNotifier>> FNotifiers;
  std::vector<IntfPtr<THostProcess>> FProcesses;
  THostProcess* FCurrent = nullptr;
  std::vector<IntfPtr<THostBreakpoint>> FSource;
  std::vector<IntfPtr<THostBreakpoint>> FAddress;
  std::vector<String> FLog;
  LongWord FNextId = 1000;
};
