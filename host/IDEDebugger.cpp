/*
 * Keeps the debugger's books in memory and tells registered notifiers about changes; no debuggee
 * is ever run. CreateProcess and AttachProcess lead to StartProcess, and a process's Terminate
 * leads back to EndProcess, so the process list, the current process and the notifications change
 * together. The debugger owns processes and breakpoints by counted reference, while a process
 * points back with a plain pointer that Detach must clear once it leaves the list. Lists are
 * changed before notifiers are called, so a notifier that queries the debugger sees the new state.
 */
#include "IDEDebugger.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

QM_DEFINE_CLASS(THostBreakpoint)
QM_DEFINE_CLASS(THostThread)
QM_DEFINE_CLASS(THostProcess)
QM_DEFINE_CLASS(THostDebugger)

namespace {
// The returned index is the item's position in the vector. It stays valid because RemoveFrom
// empties a slot and does not erase it.
template <class T>
int AddTo(std::vector<IntfPtr<T>>& slots, const IntfPtr<T>& item) {
  if (!item) return -1;
  slots.push_back(item);
  return static_cast<int>(slots.size()) - 1;
}

template <class T>
void RemoveFrom(std::vector<IntfPtr<T>>& slots, int index) {
  if (index < 0 || index >= static_cast<int>(slots.size())) return;
  // Moving out empties the slot but leaves it in place: after removing 1 of 0, 1 and 2, index 2
  // still means the same notifier. The reference is dropped at the end of the function, when the
  // slot is already empty.
  IntfPtr<T> gone = std::move(slots[static_cast<std::size_t>(index)]);
}

template <class T, class F>
void Visit(const std::vector<IntfPtr<T>>& slots, F&& visit) {
  // The count is taken once, so a notifier added during a call waits for the next round. The
  // second test in the loop covers a list that shrinks during a call, as ReleaseAll makes it do.
  const std::size_t count = slots.size();
  for (std::size_t i = 0; i < count && i < slots.size(); ++i) {
    // This copy holds a reference, so a notifier that removes itself stays alive until its call
    // returns, even if the vector is reallocated meanwhile.
    IntfPtr<T> n = slots[i];
    if (n) visit(*n);
  }
}
}  // namespace

// ---- Breakpoints ----------------------------------------------------------------------------

THostBreakpoint::THostBreakpoint(bool isSource, const String& fileName, int line,
                                 LongWord address, LongWord length, TOTAAccessType access)
    : FIsSource(isSource),
      FFileName(fileName),
      FLine(line),
      FAddress(address),
      FLength(length),
      FAccess(access) {}

HRESULT THostBreakpoint::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // The object derives from both breakpoint interfaces but admits only to the kind it was created
  // as, so a caller can tell the two apart by querying.
  if (FIsSource && QMTryInterface<IOTASourceBreakpoint>(this, iid, obj)) return S_OK;
  if (!FIsSource && QMTryInterface<IOTAAddressBreakpoint>(this, iid, obj)) return S_OK;
  return inherited::QueryInterface(iid, obj);
}

// ---- Threads --------------------------------------------------------------------------------

int THostThread::AddNotifier(const IntfPtr<IOTAThreadNotifier>& notifier) {
  return AddTo(FNotifiers, notifier);
}

void THostThread::RemoveNotifier(int index) {
  RemoveFrom(FNotifiers, index);
}

TOTAEvaluateResult THostThread::Evaluate(const String& exprStr, char* resultStr,
                                         LongWord resultStrSize, bool& canModify,
                                         bool allowSideEffects, const char* formatSpecifiers,
                                         LongWord& resultAddr, LongWord& resultSize,
                                         LongWord& resultVal) {
  (void)exprStr;
  (void)allowSideEffects;
  (void)formatSpecifiers;
  // The terminator is written only if the buffer has room for it. The output parameters below are
  // set as well, so a caller that ignores the result reads zeros.
  if (resultStr && resultStrSize > 0) resultStr[0] = 0;
  canModify = false;
  resultAddr = 0;
  resultSize = 0;
  resultVal = 0;
  return erError;
}

TOTAEvaluateResult THostThread::Modify(const String& valueStr, char* resultStr,
                                       LongWord resultSize, int& resultVal) {
  (void)valueStr;
  if (resultStr && resultSize > 0) resultStr[0] = 0;
  resultVal = 0;
  return erError;
}

void THostThread::GetCallPos(int index, String& fileName, int& lineNum) {
  (void)index;
  fileName.clear();
  lineNum = 0;
}

// ---- Processes ------------------------------------------------------------------------------

THostProcess::THostProcess(THostDebugger* debugger, LongWord id, const String& exeName)
    : FDebugger(debugger), FId(id), FExeName(exeName), FThread(new THostThread(id + 1)) {}

int THostProcess::AddNotifier(const IntfPtr<IOTAProcessNotifier>& notifier) {
  return AddTo(FNotifiers, notifier);
}

void THostProcess::RemoveNotifier(int index) {
  RemoveFrom(FNotifiers, index);
}

IntfPtr<IOTAThread> THostProcess::GetThread(int index) {
  // Index 0 is the one valid index, in step with GetThreadCount; any other gives null.
  return index == 0 ? IntfPtr<IOTAThread>(FThread.get()) : IntfPtr<IOTAThread>();
}

IntfPtr<IOTAThread> THostProcess::GetCurrentThread() {
  return IntfPtr<IOTAThread>(FThread.get());
}

void THostProcess::Run(TOTARunMode runMode) {
  (void)runMode;
  // Running just sets the thread's state, whatever the mode, and Pause sets it back; no notifier
  // is called.
  FThread->SetState(tsRunnable);
}

void THostProcess::Pause() {
  FThread->SetState(tsStopped);
}

void THostProcess::Terminate() {
  // Once the process has ended or the debugger has let go of it, the pointer is null and a further
  // Terminate does nothing.
  if (FDebugger) FDebugger->EndProcess(this);
}

int THostProcess::ReadProcessMemory(LongWord address, int count, void* buffer) {
  (void)address;
  (void)count;
  (void)buffer;
  return 0;
}

int THostProcess::WriteProcessMemory(LongWord address, int count, const void* buffer) {
  (void)address;
  (void)count;
  (void)buffer;
  return 0;
}

// ---- The debugger services ------------------------------------------------------------------

int THostDebugger::AddNotifier(const IntfPtr<IOTADebuggerNotifier>& notifier) {
  return AddTo(FNotifiers, notifier);
}

void THostDebugger::RemoveNotifier(int index) {
  RemoveFrom(FNotifiers, index);
}

void THostDebugger::ForEachNotifier(const std::function<void(IOTADebuggerNotifier&)>& visit) {
  Visit(FNotifiers, visit);
}

void THostDebugger::CreateProcess(const String& exeName, const String& args,
                                  const String& hostName) {
  (void)args;
  (void)hostName;
  StartProcess(exeName);
}

void THostDebugger::AttachProcess(int pid, const String& remoteHost) {
  (void)remoteHost;
  // The pid goes into the name only; the id still comes from FNextId. Attaching to 42 as the first
  // process gives "process 42" with id 1000.
  THostProcess* process = StartProcess("process " + SysUtils::IntToStr(pid));
  (void)process;
}

void THostDebugger::EnumerateRunningProcesses(TEnumerateProcessesCallback callback, void* param,
                                              const String& hostName) {
  (void)hostName;
  if (!callback) return;
  // The loop runs over a copy, so the callback may start or end processes. The copy's references
  // keep an ended process alive until the loop is done.
  const std::vector<IntfPtr<THostProcess>> processes = FProcesses;
  for (const auto& process : processes) callback(process->GetProcessId(), process->GetExeName(), param);
}

IntfPtr<IOTAProcess> THostDebugger::GetProcess(int index) {
  if (index < 0 || index >= GetProcessCount()) return nullptr;
  return IntfPtr<IOTAProcess>(FProcesses[static_cast<std::size_t>(index)].get());
}

IntfPtr<IOTAProcess> THostDebugger::GetCurrentProcess() {
  return FCurrent ? IntfPtr<IOTAProcess>(FCurrent) : IntfPtr<IOTAProcess>();
}

void THostDebugger::SetCurrentProcess(const IntfPtr<IOTAProcess>& process) {
  // Only a process in the list can become current; null or an unknown one leaves the current
  // process as it was.
  for (const auto& p : FProcesses)
    if (static_cast<IOTAProcess*>(p.get()) == process.get()) FCurrent = p.get();
}

IntfPtr<IOTASourceBreakpoint> THostDebugger::GetSourceBkpt(int index) {
  if (index < 0 || index >= GetSourceBkptCount()) return nullptr;
  return IntfPtr<IOTASourceBreakpoint>(FSource[static_cast<std::size_t>(index)].get());
}

IntfPtr<IOTAAddressBreakpoint> THostDebugger::GetAddressBkpt(int index) {
  if (index < 0 || index >= GetAddressBkptCount()) return nullptr;
  return IntfPtr<IOTAAddressBreakpoint>(FAddress[static_cast<std::size_t>(index)].get());
}

IntfPtr<IOTABreakpoint> THostDebugger::NewSourceBreakpoint(const String& fileName, int lineNumber,
                                                           const IntfPtr<IOTAProcess>& process) {
  (void)process;
  // Nothing looks for an existing breakpoint, so the same file and line given twice makes two
  // entries. The process is ignored: breakpoints belong to the debugger as a whole.
  IntfPtr<THostBreakpoint> b(new THostBreakpoint(true, fileName, lineNumber, 0, 0, atExecute));
  FSource.push_back(b);
  IntfPtr<IOTABreakpoint> intf(b.get());
  ForEachNotifier([&](IOTADebuggerNotifier& n) { n.BreakpointAdded(intf); });
  return intf;
}

IntfPtr<IOTABreakpoint> THostDebugger::NewAddressBreakpoint(LongWord address, LongWord length,
                                                            TOTAAccessType accessType,
                                                            const IntfPtr<IOTAProcess>& process) {
  (void)process;
  IntfPtr<THostBreakpoint> b(new THostBreakpoint(false, String(), 0, address, length, accessType));
  FAddress.push_back(b);
  IntfPtr<IOTABreakpoint> intf(b.get());
  ForEachNotifier([&](IOTADebuggerNotifier& n) { n.BreakpointAdded(intf); });
  return intf;
}

IntfPtr<IOTABreakpoint> THostDebugger::NewModuleBreakpoint(const String& moduleName,
                                                           const IntfPtr<IOTAProcess>& process) {
  (void)moduleName;
  (void)process;
  return nullptr;
}

THostProcess* THostDebugger::StartProcess(const String& exeName) {
  IntfPtr<THostProcess> process(new THostProcess(this, FNextId, exeName));
  // A process's thread takes the process id plus 1, so the step of 4 keeps the ids apart: 1000
  // with thread 1001, then 1004 with thread 1005.
  FNextId += 4;
  FProcesses.push_back(process);
  FCurrent = process.get();
  IntfPtr<IOTAProcess> intf(process.get());
  ForEachNotifier([&](IOTADebuggerNotifier& n) { n.ProcessCreated(intf); });
  // The pointer is borrowed: the list's reference owns the process, so use it only while the
  // process is listed.
  return process.get();
}

void THostDebugger::EndProcess(THostProcess* process) {
  auto it = std::find_if(FProcesses.begin(), FProcesses.end(),
                         [process](const auto& p) { return p.get() == process; });
  // An unknown or already ended process is ignored, so ProcessDestroyed is sent once per process.
  if (it == FProcesses.end()) return;
  // The list may hold the last reference, and the process is still used after the erase.
  IntfPtr<THostProcess> keep = *it;
  FProcesses.erase(it);
  // If the current process ends, the one started last among those left takes over, or none if the
  // list is empty.
  if (FCurrent == process) FCurrent = FProcesses.empty() ? nullptr : FProcesses.back().get();
  // Detached before the notifiers run, so a Terminate called from one of them does not come back
  // here.
  process->Detach();
  IntfPtr<IOTAProcess> intf(process);
  ForEachNotifier([&](IOTADebuggerNotifier& n) { n.ProcessDestroyed(intf); });
}

void THostDebugger::DeleteBreakpoint(THostBreakpoint* breakpoint) {
  // A breakpoint sits in one of the two lists, so the search ends at the first match; one found in
  // neither is ignored without a notification.
  for (auto* list : {&FSource, &FAddress}) {
    auto it = std::find_if(list->begin(), list->end(),
                           [breakpoint](const auto& b) { return b.get() == breakpoint; });
    if (it == list->end()) continue;
    IntfPtr<THostBreakpoint> keep = *it;
    list->erase(it);
    IntfPtr<IOTABreakpoint> intf(breakpoint);
    ForEachNotifier([&](IOTADebuggerNotifier& n) { n.BreakpointDeleted(intf); });
    return;
  }
}

void THostDebugger::ReleaseAll() {
  // Others may still hold references to these processes; cutting the link first makes their later
  // Terminate a no-op. FCurrent is cleared next, before the references it relies on are dropped.
  for (auto& process : FProcesses) process->Detach();
  FCurrent = nullptr;
  while (!FProcesses.empty()) FProcesses.pop_back();
  while (!FNotifiers.empty()) FNotifiers.pop_back();
}
