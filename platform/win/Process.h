// The model's process launcher: runs a program from an argument vector, never through a shell,
// captures what it writes through a pipe and reports it in chunks as they arrive.
//
// What reaches the child: its argument vector as given (argv[0] is the program as written); a
// standard input that reads nothing (/dev/null, so a child that reads input cannot stall the
// IDE); as standard output the write end of the capture pipe, or this process's own; as standard
// error what the launch asks for. The pipe is made close-on-exec at both ends and only its write
// end is placed on the child's descriptor 1 (and 2), so the read end never reaches the child and
// the pipe reports its end once the child (and whatever inherited descriptors 1 and 2) is done.
// The child starts with no blocked signals and SIGPIPE at its default action.
//
// A program that cannot be started (missing, not executable) is reported as not started, with
// the reason: posix_spawn reports the failed exec itself, so it is never mistaken for a child
// that exited at once.
#pragma once

#include "win/Windows.h"

#include <sys/types.h>

#include <functional>
#include <string_view>

// Where the child's standard output goes.
enum class TStdOutMode {
  Capture,  // the capture pipe, reported as TOutputStream::StdOut
  Inherit,  // this process's standard output
  Discard,  // /dev/null
};

// Where the child's standard error goes.
enum class TStdErrMode {
  Inherit,   // this process's standard error
  Merge,     // wherever standard output goes (into the same pipe when it is captured)
  Separate,  // a second pipe, reported as TOutputStream::StdErr
  Discard,   // /dev/null
};

enum class TOutputStream { StdOut, StdErr };

struct TLaunch {
  // A program path with '/' is run as it is (a relative one against this process's current
  // folder, whatever WorkingFolder says); a name without '/' is looked up in PATH. Nothing else
  // is tried: no extension is added and no prefix of a path with blanks is guessed.
  String Program;
  std::vector<String> Arguments;  // argv[1..]
  TStdOutMode StdOut = TStdOutMode::Capture;
  TStdErrMode StdErr = TStdErrMode::Inherit;
  String WorkingFolder;  // empty: this process's current folder
};

enum class TStartStatus {
  Started,
  PipeFailed,  // the capture pipe could not be made; nothing was started
  NotStarted,  // the program could not be started (see the error number)
};

// Called once per chunk read (at most ReadChunkSize bytes), in the order the bytes arrived on
// that stream. A handler may raise: the exception leaves the read and the child is still reaped.
using TChunkHandler = std::function<void(TOutputStream stream, std::string_view chunk)>;

namespace Process {
inline constexpr std::size_t ReadChunkSize = 4096;
}

// One started child. The object owns it: the destructor closes the pipes and, when the child has
// not been waited for, kills it (SIGKILL) and reaps it, so no path out of the code that started
// it (an exception from a chunk handler included) leaves a running child or a zombie behind.
class TChildProcess {
 public:
  explicit TChildProcess(const TLaunch& launch);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  TStartStatus GetStatus() const noexcept { return FStatus; }
  bool Started() const noexcept { return FStatus == TStartStatus::Started; }
  // The errno of a failed start (ENOENT for a missing program, EACCES, ...); 0 when started.
  int GetStartError() const noexcept { return FStartError; }
  pid_t GetPid() const noexcept { return FPid; }

  // Reads every captured stream until each reports its end, handing each chunk to the handler.
  // Returns at once when nothing is captured.
  void ReadOutput(const TChunkHandler& handler);
  // Closes this side of the pipes: a child that writes on gets EPIPE or SIGPIPE.
  void CloseOutput() noexcept;
  // Waits for the child's end (without limit) and reaps it; answers the exit code. Again after
  // that, answers the same.
  int Wait();
  // Reaps the child when it has ended; false while it runs.
  bool TryWait();
  bool Exited() const noexcept { return FReaped; }
  // The exit status: the code the child exited with, or 128 + the signal that ended it.
  int GetExitCode() const noexcept { return FExitCode; }
  // The signal that ended the child, 0 when it exited.
  int GetSignal() const noexcept { return FSignal; }
  // Kills the child (SIGKILL); true when it was running. Reap it with Wait afterwards.
  bool Terminate() noexcept;
  // Gives the child up: the object forgets it without killing or reaping it. For handles that
  // are closed while their process runs on (see Windows::CloseHandle).
  pid_t Release() noexcept;

 private:
  void Reap(int status) noexcept;

  TStartStatus FStatus = TStartStatus::NotStarted;
  int FStartError = 0;
  pid_t FPid = -1;
  int FOut = -1, FErr = -1;  // read ends
  bool FReaped = false;
  int FExitCode = 0, FSignal = 0;
};

struct TRunResult {
  TStartStatus Status = TStartStatus::NotStarted;
  int StartError = 0;
  int ExitCode = 0;
  int Signal = 0;
  bool Started() const noexcept { return Status == TStartStatus::Started; }
};

namespace Process {
// Starts the program, reports its output as it arrives, waits for its end and answers how it
// went. A handler's exception leaves Run after the child has been killed and reaped.
TRunResult Run(const TLaunch& launch, const TChunkHandler& handler);
}  // namespace Process
