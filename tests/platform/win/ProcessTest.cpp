/*
 * Starts a small test child through Process::Run and through the Windows-style process handles,
 * and checks the bytes, exit codes, signals and start errors that come back; it also checks how a
 * command line is split. The arguments given to the child are commands such as out=, err= and
 * exit=, so a row of a table is a script for one run. Where a child has to stay alive, it waits on
 * a fifo in the test's own temporary folder. The check for leftover children looks at the whole
 * test process, so a child leaked by one test can also fail a later one.
 */
#include "win/Process.h"

#include "win/ShellApi.h"

#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {
// LargestChunk is the longest single delivery over both streams, to be held against
// Process::ReadChunkSize.
struct TOutput {
  String Out, Err;
  std::size_t LargestChunk = 0;
};

// Program is preset to the test child; tests that need another program overwrite it on the result.
TLaunch Child(std::vector<String> args, TStdErrMode err = TStdErrMode::Inherit) {
  TLaunch l;
  l.Program = QM_TEST_CHILD;
  l.Arguments = std::move(args);
  l.StdErr = err;
  return l;
}

// The handler holds output by reference, so output has to outlive the run. Chunks are appended
// with their length, so NUL bytes survive.
TRunResult RunCollecting(const TLaunch& launch, TOutput& output) {
  return Process::Run(launch, [&](TOutputStream stream, std::string_view chunk) {
    (stream == TOutputStream::StdOut ? output.Out : output.Err).append(chunk);
    output.LargestChunk = std::max(output.LargestChunk, chunk.size());
  });
}

// The same digits that the child's fill=n command writes: Pattern(12) is "012345678901". A lost
// block shows because it shifts the digits; 4096 missing bytes shift them by six.
String Pattern(std::size_t n) {
  String s(n, '0');
  for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>('0' + k % 10);
  return s;
}

// True when this process has no child left, running or unreaped.
bool NoChildLeft() {
  // WNOWAIT leaves an ended child unreaped, so asking changes nothing, and WNOHANG keeps a running
  // child from blocking the call. With either kind of child waitid returns 0; only -1 with ECHILD
  // means there is none.
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}
}  // namespace

TEST(Launcher, CapturesTheOutputStreamsAndTheExitCode) {
  struct Row {
    const char* Name;
    std::vector<String> Args;
    TStdErrMode Err;
    String Out, ErrText;
    int ExitCode, Signal;
  };
  // Backslashes are doubled so that the child receives the escape as text and decodes it itself;
  // an argument could not carry a NUL byte. 200000 bytes exceed a Linux pipe's usual 65536, so
  // that child can finish only if the launcher reads while it runs. An end by signal 15 is
  // reported both as Signal 15 and as exit code 128 + 15 = 143.
  const Row rows[] = {
      {"nothing", {}, TStdErrMode::Inherit, "", "", 0, 0},
      {"exit code", {"out=line\\r\\n", "exit=3"}, TStdErrMode::Inherit, "line\r\n", "", 3, 0},
      {"bytes as they are", {"out=\\x00\\xff\\r\\x01"}, TStdErrMode::Inherit,
       String("\0\xff\r\x01", 4), "", 0, 0},
      {"merged", {"out=a", "err=b", "out=c"}, TStdErrMode::Merge, "abc", "", 0, 0},
      {"separate", {"out=a", "err=b", "out=c"}, TStdErrMode::Separate, "ac", "b", 0, 0},
      {"discarded", {"out=a", "err=b"}, TStdErrMode::Discard, "a", "", 0, 0},
      {"one chunk's size", {"fill=4096"}, TStdErrMode::Inherit, Pattern(4096), "", 0, 0},
      {"more than the pipe holds", {"fill=200000", "exit=1"}, TStdErrMode::Inherit,
       Pattern(200000), "", 1, 0},
      {"input reads nothing", {"stdin"}, TStdErrMode::Inherit, "stdin:0", "", 0, 0},
      {"ended by a signal", {"out=x", "signal=15"}, TStdErrMode::Inherit, "x", "", 128 + 15, 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TOutput output;
    TRunResult result = RunCollecting(Child(r.Args, r.Err), output);
    ASSERT_TRUE(result.Started()) << result.StartError;
    EXPECT_EQ(output.Out, r.Out);
    EXPECT_EQ(output.Err, r.ErrText);
    // Only an upper bound: a pipe may deliver less than was asked for, so the number of chunks is
    // not fixed.
    EXPECT_LE(output.LargestChunk, Process::ReadChunkSize);
    EXPECT_EQ(result.ExitCode, r.ExitCode);
    EXPECT_EQ(result.Signal, r.Signal);
  }
  EXPECT_TRUE(NoChildLeft());
}

TEST(Launcher, ArgumentsReachTheChildAsGivenWithoutAShell) {
  // Text that a shell would split, expand or run, plus an empty argument that careless joining
  // would lose.
  const std::vector<String> args = {"two words", "", "\"quoted\"", "$(echo no) `id` ; exit 9",
                                    "back\\slash", "*", "设置"};
  std::vector<String> all = {"args"};
  all.insert(all.end(), args.begin(), args.end());
  TOutput output;
  ASSERT_TRUE(RunCollecting(Child(all), output).Started());
  String expected;
  // The child ends each argument with a NUL, so borders stay visible: the empty second argument
  // appears as two NULs in a row.
  for (const String& a : args) expected += a + '\0';
  EXPECT_EQ(output.Out, expected);
}

TEST(Launcher, AProgramPathWithABlankRunsAsItIs) {
  TTempFolder temp;
  const String program = temp / "my tools/test child";
  // copy_file creates no folders, so this one has to exist first.
  temp.Folder("my tools");
  std::filesystem::copy_file(QM_TEST_CHILD, program);
  TLaunch launch = Child({"out=ok", "exit=5"});
  launch.Program = program;
  TOutput output;
  TRunResult result = RunCollecting(launch, output);
  ASSERT_TRUE(result.Started()) << result.StartError;
  EXPECT_EQ(output.Out, "ok");
  EXPECT_EQ(result.ExitCode, 5);
}

// The program is named relative to the caller's folder while the child runs in another.
// "bin/child" exists under temp but not under temp/work, so looking it up after the change of
// folder would fail with ENOENT.
TEST(Launcher, ARelativeProgramIsTheCallersWhateverFolderTheChildRunsIn) {
  TTempFolder temp;
  temp.Folder("bin");
  const String work = temp.Folder("work");
  std::filesystem::copy_file(QM_TEST_CHILD, temp / "bin/child");
  const String start = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(temp.Path().c_str()), 0);
  // The file name is relative too, so where the file turns up shows the folder the child really
  // ran in.
  TLaunch launch = Child({"argsfile=written-here", "x"});
  launch.Program = "bin/child";
  launch.WorkingFolder = work;
  TOutput output;
  TRunResult result = RunCollecting(launch, output);
  // The current folder belongs to the whole process, so it is restored before the ASSERT below can
  // leave the test.
  ASSERT_EQ(chdir(start.c_str()), 0);
  ASSERT_TRUE(result.Started()) << result.StartError;
  EXPECT_EQ(ReadWholeFile(work + "/written-here"), String("x\0", 2));
}

TEST(Launcher, AProgramThatCannotStartIsReportedAsNotStarted) {
  TTempFolder temp;
  const String plainFile = temp.File("not-a-program", "data");
  // Without an execute bit the system refuses to run the file with EACCES, whatever the umask was
  // at its creation.
  chmod(plainFile.c_str(), 0644);
  struct Row {
    String Program;
    int Error;
  };
  // The last name has eight characters with a NUL in the middle. Passed on as a C string it would
  // end early and name "prog", so it has to be refused as EINVAL before that.
  const Row rows[] = {
      {temp / "missing/program", ENOENT},
      {"qm-no-such-program-on-the-path", ENOENT},  // looked up in PATH, not found
      {temp.Path(), EACCES},                       // a folder
      {plainFile, EACCES},                         // not executable
      {"", ENOENT},
      {String("prog\0ram", 8), EINVAL},            // cannot be passed to the system
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Program);
    TLaunch launch = Child({"out=never"});
    launch.Program = r.Program;
    bool called = false;
    TRunResult result =
        Process::Run(launch, [&](TOutputStream, std::string_view) { called = true; });
    EXPECT_EQ(result.Status, TStartStatus::NotStarted);
    EXPECT_EQ(result.StartError, r.Error);
    EXPECT_FALSE(called);
  }
  // A child made only to attempt the start must have been reaped as well.
  EXPECT_TRUE(NoChildLeft());
}

TEST(Launcher, OnlyThePipesWriteEndReachesTheChild) {
  // The child may hold what this process holds without close-on-exec, and nothing more: not
  // the read end, nor the write end under another number.
  std::set<int> inherited;
  // Descriptors 0 to 2 are the standard streams and are left out. fcntl gives -1 for a number that
  // is not open, which the test on flags skips.
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) inherited.insert(fd);
  }
  // Separate needs a pipe of its own for the error stream, so there are more ends that could leak
  // than with Inherit.
  for (TStdErrMode err : {TStdErrMode::Inherit, TStdErrMode::Separate}) {
    TOutput output;
    ASSERT_TRUE(RunCollecting(Child({"fds"}, err), output).Started());
    std::set<int> seen;
    std::istringstream in(output.Out);
    for (int fd; in >> fd;) seen.insert(fd);
    // The sets must be equal, so a descriptor that the child should have inherited but did not is
    // a failure too.
    EXPECT_EQ(seen, inherited) << output.Out;
  }
}

TEST(Launcher, ChunksArriveWhileTheChildRuns) {
  // The child writes "A", then waits until the handler has seen it, then writes "B": a launcher
  // that read only after the child ended could not answer it.
  TTempFolder temp;
  const String fifo = temp / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  String seen;
  bool answered = false;
  // The child opens the fifo before it writes "A", so a reader is there by the time the handler
  // sees that letter.
  TRunResult result = Process::Run(
      Child({"openfifo=" + fifo, "out=A", "waitfifo", "out=B"}),
      [&](TOutputStream, std::string_view chunk) {
        seen.append(chunk);
        if (seen == "A") {
          // O_NONBLOCK makes open fail at once when nobody has the fifo open for reading; a plain
          // open would wait and hang the test.
          int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails if the child is gone
          answered = fd >= 0 && write(fd, "!", 1) == 1;
          if (fd >= 0) close(fd);
        }
      });
  ASSERT_TRUE(result.Started());
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, "AB");
  EXPECT_EQ(result.ExitCode, 0);
}

TEST(Launcher, AHandlerThatRaisesLeavesNoChildBehind) {
  TTempFolder temp;
  const String fifo = temp / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<String> rows[] = {
      {"out=first", "fill=200000"},                     // still writing
      {"openfifo=" + fifo, "out=first", "waitfifo"},   // waiting for an answer that never comes
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.back());
    // Nothing ever writes to the fifo, so a launcher that merely waited for the child while the
    // exception passes would hang on the second row. The child has to be ended and reaped before
    // the exception reaches the caller.
    EXPECT_THROW(Process::Run(Child(args),
                              [](TOutputStream, std::string_view) {
                                throw std::runtime_error("handler failed");
                              }),
                 std::runtime_error);
    EXPECT_TRUE(NoChildLeft());
  }
}

// ---- The command line -----------------------------------------------------------------------
TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Row {
    String Line;
    std::vector<String> Args;
  };
  // The first word and the later ones treat backslashes differently. In "C:\dir\\" as the program
  // both trailing backslashes stay; as a later argument the pair before the closing quote becomes
  // one. Without a quote after them, backslashes stay as written. A group left open runs to the
  // end of the line.
  const Row rows[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb  ", {"prog", "a", "b"}},
      // The program: quotes group, nothing is guessed where they are missing.
      {"\"C:\\Program Files\\App\\brcc32.exe\" main.rc",
       {"C:\\Program Files\\App\\brcc32.exe", "main.rc"}},
      {"C:\\Program Files\\App\\brcc32.exe main.rc",
       {"C:\\Program", "Files\\App\\brcc32.exe", "main.rc"}},
      {"\"/opt/my tools/rc\" \"/home/u/My Project/main.rc\"",
       {"/opt/my tools/rc", "/home/u/My Project/main.rc"}},
      {"\"C:\\dir\\\\\" x", {"C:\\dir\\\\", "x"}},  // backslashes in the program are literal
      {"pro\"g a\"m x", {"prog am", "x"}},
      // Later arguments.
      {"p \"abc\" d e", {"p", "abc", "d", "e"}},
      {"p a\\\\b d\"e f\"g h", {"p", "a\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},  // 3 backslashes, quote: \ and "
      // 4 backslashes, quote: \\ and a group
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},  // "" inside a group: one quote
      {"p \"C:\\dir\\\\\" x", {"p", "C:\\dir\\", "x"}},
      {"p C:\\dir\\ x", {"p", "C:\\dir\\", "x"}},
      {"p \"\" x \"\"", {"p", "", "x", ""}},
      {"p \"open group", {"p", "open group"}},
      {"p \\\"", {"p", "\""}},
  };
  for (const Row& r : rows) EXPECT_EQ(ShellApi::CommandLineToArgv(r.Line), r.Args) << r.Line;
}

// ---- The Windows shape ----------------------------------------------------------------------
TEST(ProcessHandles, CreateWaitAndReadTheExitCode) {
  PROCESS_INFORMATION info;
  // With an empty application name the program is the first word of the command line, quoted here
  // in case its path holds a blank.
  ASSERT_TRUE(Windows::CreateProcess("", "\"" + String(QM_TEST_CHILD) + "\" exit=7", info));
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_EQ(Windows::WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(Windows::GetExitCodeProcess(info.hProcess, code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(Windows::CloseHandle(info.hProcess));
  EXPECT_FALSE(Windows::CloseHandle(info.hProcess));
  EXPECT_EQ(Windows::GetLastError(), ERROR_INVALID_HANDLE);
  // A closed handle gives an error at once instead of a wait.
  EXPECT_EQ(Windows::WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);
}

TEST(ProcessHandles, TerminateEndsAChildWithTheCodeAskedFor) {
  TTempFolder temp;
  const String fifo = temp / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PROCESS_INFORMATION info;
  // The program is named separately here, so the first word "child" only fills the place of the
  // program's name and the commands start after it. The fifo's path is unquoted and so must hold
  // no blank.
  ASSERT_TRUE(Windows::CreateProcess(QM_TEST_CHILD, "child openfifo=" + fifo + " waitfifo", info));
  // A timeout of zero only asks. The child is held by the fifo, so the answer does not depend on
  // timing.
  EXPECT_EQ(Windows::WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(Windows::GetExitCodeProcess(info.hProcess, code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(Windows::TerminateProcess(info.hProcess, 0xFFFFFFFF));
  // Again no waiting: the process must already count as ended when TerminateProcess returns.
  EXPECT_EQ(Windows::WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(Windows::GetExitCodeProcess(info.hProcess, code));
  // A POSIX exit status keeps only eight bits, which would give 255, so the full code has to be
  // kept with the handle.
  EXPECT_EQ(code, 0xFFFFFFFFu);
  EXPECT_FALSE(Windows::TerminateProcess(info.hProcess, 1));  // already ended
  EXPECT_TRUE(Windows::CloseHandle(info.hProcess));
  EXPECT_TRUE(NoChildLeft());
}

TEST(ProcessHandles, AnUnquotedPathWithABlankIsNotGuessed) {
  TTempFolder temp;
  const String program = temp / "my tools/child";
  temp.Folder("my tools");
  std::filesystem::copy_file(QM_TEST_CHILD, program);
  PROCESS_INFORMATION info;
  // The line splits at the blank, so the program looked for is the path ending in "/my", which
  // does not exist. Longer prefixes are not tried.
  EXPECT_FALSE(Windows::CreateProcess("", program + " exit=0", info));
  EXPECT_EQ(Windows::GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(info.hProcess, nullptr);
  ASSERT_TRUE(Windows::CreateProcess("", "\"" + program + "\" exit=0", info));
  EXPECT_EQ(Windows::WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(Windows::CloseHandle(info.hProcess));
}
