// Unit Windows: process handles in the Windows shape, over the model's process launcher and, for
// the shell's own processes, the shell service.
#include "win/Windows.h"

#include "win/Process.h"
#include "win/ShellApi.h"
#include "win/ShellService.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {
// A process handle: either a child this process started or a process of the shell model.
struct TProcessHandle {
  // Set for a child process and null for a shell process; every function that takes a handle
  // branches on this to pick the real process or the model.
  std::unique_ptr<TChildProcess> Child;
  DWORD ModelProcessId = 0;
  bool Terminated = false;  // ended by TerminateProcess: its exit code is the one asked for
  DWORD TerminatedCode = 0;
};

// Registry of open handles, filled by CreateProcess and OpenProcess and emptied by CloseHandle.
// The set is allocated once and not destroyed, so it stays usable while other static objects are
// torn down.
std::set<const TProcessHandle*>& Handles() {
  static auto* handles = new std::set<const TProcessHandle*>;
  return *handles;
}

// Children whose handles were closed while they ran: reaped as soon as they are found ended.
std::vector<pid_t>& Orphans() {
  static auto* orphans = new std::vector<pid_t>;
  return *orphans;
}

// Polls without blocking: waitpid with WNOHANG gives 0 while a child still runs. After an erase
// the index stays put because the next pid moves into the slot: with three pids and the one at
// index 1 ended, the third is then examined at index 1.
void ReapOrphans() noexcept {
  auto& orphans = Orphans();
  for (std::size_t i = 0; i < orphans.size();) {
    int status = 0;
    if (waitpid(orphans[i], &status, WNOHANG) != 0)  // ended and reaped, or no longer ours
      orphans.erase(orphans.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// Looks the pointer up by value and does not dereference it, so a null, foreign or already closed
// handle gives null instead of a read of freed memory.
TProcessHandle* LiveHandle(HANDLE handle) noexcept {
  auto& handles = Handles();
  auto it = handles.find(static_cast<const TProcessHandle*>(handle));
  return it == handles.end() ? nullptr : const_cast<TProcessHandle*>(*it);
}

DWORD ErrorOfErrno(int error) noexcept {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_INVALID_PARAMETER;
  }
}

// TryWait runs only when Exited does not already report the end.
bool ChildEnded(TChildProcess& child) { return child.Exited() || child.TryWait(); }
}  // namespace

namespace Windows {
// The program is applicationName or, when that is empty, the first word of the command line. With
// no name and "tool -x a", the program is "tool" and the arguments are "-x" and "a".
BOOL CreateProcess(const String& applicationName, const String& commandLine,
                   PROCESS_INFORMATION& info) {
  ReapOrphans();
  info = PROCESS_INFORMATION{};
  std::vector<String> args = ShellApi::CommandLineToArgv(commandLine);
  TLaunch launch;
  if (!applicationName.empty()) {
    launch.Program = applicationName;
  } else if (!args.empty()) {
    launch.Program = args.front();
  } else {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The first word is the program's own name by Windows convention, so it is dropped even when
  // applicationName chose the program.
  if (!args.empty()) args.erase(args.begin());
  launch.Arguments = std::move(args);
  launch.StdOut = TStdOutMode::Inherit;
  launch.StdErr = TStdErrMode::Inherit;
  auto child = std::make_unique<TChildProcess>(launch);
  if (!child->Started()) {
    int error = child->GetStartError();
    SetLastError(ErrorOfErrno(error),
                 "Cannot start " + launch.Program + ": " + std::strerror(error));
    return FALSE;
  }
  auto handle = std::make_unique<TProcessHandle>();
  info.dwProcessId = static_cast<DWORD>(child->GetPid());
  handle->Child = std::move(child);
  // Registered while the unique_ptr still owns the handle, so an insert that throws leaks nothing;
  // release then passes ownership to the caller until CloseHandle.
  Handles().insert(handle.get());
  info.hProcess = handle.release();
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  if (!ShellService::GetShellService().IsProcess(processId)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto handle = std::make_unique<TProcessHandle>();
  handle->ModelProcessId = processId;
  Handles().insert(handle.get());
  return handle.release();
}

// A child is waited for after the request to end, so it is gone when this returns. The handle is
// marked only once the end has succeeded; a child that had already ended gives ERROR_ACCESS_DENIED
// and keeps its own exit code.
BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  TProcessHandle* h = LiveHandle(process);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (h->Child) {
    if (ChildEnded(*h->Child)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    h->Child->Terminate();
    h->Child->Wait();
  } else {
    TShellService& shell = ShellService::GetShellService();
    // Recorded before the attempt, so a termination the shell refuses is in the record too.
    shell.Record(TShellCall{"TerminateProcess",
                            {std::to_string(h->ModelProcessId), std::to_string(exitCode)}});
    if (!shell.TerminateProcess(h->ModelProcessId, exitCode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  h->Terminated = true;
  h->TerminatedCode = exitCode;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  TProcessHandle* h = LiveHandle(handle);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // A shell process ends only through TerminateProcess, which nothing can call while the one
  // thread waits: the answer is immediate, whatever the time given.
  if (!h->Child) return h->Terminated ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  if (milliseconds == INFINITE) {
    h->Child->Wait();
    return WAIT_OBJECT_0;
  }
  // The steady clock keeps the deadline independent of changes to the system time. The child is
  // tested before the deadline: with 0 milliseconds an ended child still gives WAIT_OBJECT_0, and
  // a running one gives WAIT_TIMEOUT without a sleep.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!ChildEnded(*h->Child)) {
    if (std::chrono::steady_clock::now() >= until) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WAIT_OBJECT_0;
}

// The code asked for in TerminateProcess comes first, since a killed child would report its own
// status. A shell process not ended through this handle reads as STILL_ACTIVE.
BOOL GetExitCodeProcess(HANDLE process, DWORD& exitCode) {
  TProcessHandle* h = LiveHandle(process);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (h->Terminated)
    exitCode = h->TerminatedCode;
  else if (!h->Child || !ChildEnded(*h->Child))
    exitCode = STILL_ACTIVE;
  else
    exitCode = static_cast<DWORD>(h->Child->GetExitCode());
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  TProcessHandle* h = LiveHandle(handle);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Closing a handle does not end its process. A running child's pid moves to the orphans, which
  // later CreateProcess and CloseHandle calls reap; otherwise it would stay a zombie after its
  // end.
  if (h->Child && !ChildEnded(*h->Child)) Orphans().push_back(h->Child->Release());
  Handles().erase(h);
  delete h;
  ReapOrphans();
  return TRUE;
}

// The model has no thread ids: 1 stands for the thread of any window with a process, and 0 reports
// failure. processId may be null.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  DWORD pid = ShellService::GetShellService().GetWindowProcessId(window);
  if (processId) *processId = pid;
  return pid ? 1 : 0;
}
}  // namespace Windows
