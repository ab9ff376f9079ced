/*
 * Starts a child with posix_spawn, reads its output through pipes with poll and reaps it with
 * waitpid. The constructor does the whole start and leaves either a running child with its read
 * ends or a status and an error number; the other methods work on that pid and those descriptors.
 * FPid and FReaped together tell whether there is still a child to wait for or to kill. Captured
 * output has to be drained before Wait, as Run does, because a child blocked on a full pipe does
 * not end.
 */
#include "win/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <filesystem>

extern char** environ;

namespace {
// Setting the descriptor to -1 makes a second call harmless, so error paths and the destructor
// need not know what is still open.
void CloseFd(int& fd) noexcept {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The file actions and attributes of one spawn, released on every way out.
struct TSpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
  // Each flag is set only after its init succeeded, so the destructor does not touch an object
  // that was not initialised.
  bool HaveActions = false, HaveAttributes = false;

  ~TSpawnSetup() {
    if (HaveActions) posix_spawn_file_actions_destroy(&Actions);
    if (HaveAttributes) posix_spawnattr_destroy(&Attributes);
  }
  // Answers 0 or an error number: the posix_spawn family returns its errors instead of setting
  // errno.
  int Init() {
    if (int rc = posix_spawn_file_actions_init(&Actions)) return rc;
    HaveActions = true;
    if (int rc = posix_spawnattr_init(&Attributes)) return rc;
    HaveAttributes = true;
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The signal mask and ignored signals survive an exec, so without these two settings the child
    // would inherit this process's.
    posix_spawnattr_setsigmask(&Attributes, &none);
    posix_spawnattr_setsigdefault(&Attributes, &pipe);
    return posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
};

bool HasZeroByte(const String& s) { return s.find('\0') != String::npos; }
}  // namespace

TChildProcess::TChildProcess(const TLaunch& launch) {
  // An argument vector cannot carry a zero byte: such a launch is refused, not cut short.
  bool bad = launch.Program.empty() || HasZeroByte(launch.Program) ||
             HasZeroByte(launch.WorkingFolder);
  for (const String& a : launch.Arguments) bad = bad || HasZeroByte(a);
  if (bad) {
    FStatus = TStartStatus::NotStarted;
    FStartError = launch.Program.empty() ? ENOENT : EINVAL;
    return;
  }

  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if ((launch.StdOut == TStdOutMode::Capture && pipe2(out, O_CLOEXEC) != 0) ||
      (launch.StdErr == TStdErrMode::Separate && pipe2(err, O_CLOEXEC) != 0)) {
    // Saved first, because the closes that follow may overwrite errno. When the second pipe fails
    // the first is already open, hence all four ends are closed.
    FStartError = errno;
    for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) CloseFd(*fd);
    FStatus = TStartStatus::PipeFailed;
    return;
  }

  TSpawnSetup setup;
  int rc = setup.Init();
  posix_spawn_file_actions_t* fa = &setup.Actions;
  // The child carries the file actions out in the order they are added. Each step runs only while
  // rc is 0, so the first error is the one reported.
  if (!rc) rc = posix_spawn_file_actions_addopen(fa, 0, "/dev/null", O_RDONLY, 0);
  if (!rc) {
    switch (launch.StdOut) {
      case TStdOutMode::Capture: rc = posix_spawn_file_actions_adddup2(fa, out[1], 1); break;
      case TStdOutMode::Discard:
        rc = posix_spawn_file_actions_addopen(fa, 1, "/dev/null", O_WRONLY, 0);
        break;
      case TStdOutMode::Inherit: break;
    }
  }
  if (!rc) {
    switch (launch.StdErr) {
      // Descriptor 1 has its final target by now, so 2 follows it. Added before the standard
      // output action, this would copy the parent's output instead.
      case TStdErrMode::Merge: rc = posix_spawn_file_actions_adddup2(fa, 1, 2); break;
      case TStdErrMode::Separate: rc = posix_spawn_file_actions_adddup2(fa, err[1], 2); break;
      case TStdErrMode::Discard:
        rc = posix_spawn_file_actions_addopen(fa, 2, "/dev/null", O_WRONLY, 0);
        break;
      case TStdErrMode::Inherit: break;
    }
  }
  if (!rc && !launch.WorkingFolder.empty())
    rc = posix_spawn_file_actions_addchdir_np(fa, launch.WorkingFolder.c_str());

  if (!rc) {
    std::vector<char*> argv;
    argv.reserve(launch.Arguments.size() + 2);
    argv.push_back(const_cast<char*>(launch.Program.c_str()));
    for (const String& a : launch.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A relative path is the caller's: it must not be resolved against the child's folder.
    String absolute;
    // With the current folder /home/u, "bin/x" becomes /home/u/bin/x before the child changes
    // folder; a name without '/' is left to the PATH search.
    if (!launch.WorkingFolder.empty() && launch.Program[0] != '/' &&
        launch.Program.find('/') != String::npos) {
      std::error_code ec;
      absolute = (std::filesystem::current_path(ec) / launch.Program).string();
    }
    const char* program = absolute.empty() ? launch.Program.c_str() : absolute.c_str();
    rc = launch.Program.find('/') != String::npos
             ? posix_spawn(&FPid, program, fa, &setup.Attributes, argv.data(), environ)
             : posix_spawnp(&FPid, program, fa, &setup.Attributes, argv.data(), environ);
  }

  // This side never writes: only the child holds the write ends from here on.
  CloseFd(out[1]);
  // While this process held a write end, the read end would not report the end of the stream, even
  // after the child is gone.
  CloseFd(err[1]);
  if (rc != 0) {
    CloseFd(out[0]);
    CloseFd(err[0]);
    // A failed spawn leaves the pid unspecified, so it is put back to the value that means no
    // child.
    FPid = -1;
    FStatus = TStartStatus::NotStarted;
    FStartError = rc;
    return;
  }
  FOut = out[0];
  FErr = err[0];
  FStatus = TStartStatus::Started;
}

TChildProcess::~TChildProcess() {
  CloseOutput();
  if (FPid > 0 && !FReaped) {
    kill(FPid, SIGKILL);
    int status = 0;
    // SIGKILL alone would leave a zombie. EINTR only means that a signal interrupted the wait, so
    // it is repeated.
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void TChildProcess::ReadOutput(const TChunkHandler& handler) {
  char buffer[Process::ReadChunkSize];
  // A stream that is not captured has -1 from the start and one that ended gets -1 below, so the
  // loop stops once both are gone.
  while (FOut >= 0 || FErr >= 0) {
    pollfd fds[2];
    int* owner[2];
    TOutputStream stream[2];
    nfds_t n = 0;
    for (auto [fd, s] :
         {std::pair{&FOut, TOutputStream::StdOut}, std::pair{&FErr, TOutputStream::StdErr}})
      if (*fd >= 0) {
        fds[n] = pollfd{*fd, POLLIN, 0};
        owner[n] = fd;
        stream[n++] = s;
      }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      CloseOutput();
      return;
    }
    for (nfds_t i = 0; i < n; ++i) {
      // A handler may call CloseOutput between two reads; the member then differs from the polled
      // number and the closed descriptor is not read. A hang-up without data also counts as an
      // event: the read then answers 0 and ends the stream.
      if (!fds[i].revents || *owner[i] != fds[i].fd) continue;  // none, or closed meanwhile
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        CloseFd(*owner[i]);  // end of this stream (or an error that ends it)
        continue;
      }
      if (handler) handler(stream[i], std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
}

void TChildProcess::CloseOutput() noexcept {
  CloseFd(FOut);
  CloseFd(FErr);
}

void TChildProcess::Reap(int status) noexcept {
  FReaped = true;
  if (WIFEXITED(status)) {
    FExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    FSignal = WTERMSIG(status);
    // Signal 9 gives 137, the way shells report it.
    FExitCode = 128 + FSignal;
  }
}

int TChildProcess::Wait() {
  // After reaping, the system may reuse the pid, so waitpid must not run again. An object without
  // a child answers the initial 0.
  if (FPid <= 0 || FReaped) return FExitCode;
  int status = 0;
  pid_t r;
  while ((r = waitpid(FPid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (r == FPid) {
    Reap(status);
  } else {
    FReaped = true;  // not our child any more (ECHILD): nothing left to reap
  }
  return FExitCode;
}

bool TChildProcess::TryWait() {
  if (FPid <= 0 || FReaped) return true;
  int status = 0;
  pid_t r = waitpid(FPid, &status, WNOHANG);
  if (r == 0) return false;
  if (r == FPid)
    Reap(status);
  else if (errno != EINTR)
    FReaped = true;
  // Still false after EINTR, so the caller simply asks again.
  return FReaped;
}

bool TChildProcess::Terminate() noexcept {
  if (FPid <= 0 || FReaped) return false;
  return kill(FPid, SIGKILL) == 0;
}

pid_t TChildProcess::Release() noexcept {
  CloseOutput();
  pid_t pid = FPid;
  // With FPid at -1 the destructor neither kills nor waits.
  FPid = -1;
  return pid;
}

namespace Process {
TRunResult Run(const TLaunch& launch, const TChunkHandler& handler) {
  TChildProcess child(launch);
  TRunResult result;
  result.Status = child.GetStatus();
  result.StartError = child.GetStartError();
  if (!child.Started()) return result;
  child.ReadOutput(handler);
  result.ExitCode = child.Wait();
  result.Signal = child.GetSignal();
  return result;
}
}  // namespace Process
