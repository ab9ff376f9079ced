#include "ideaccess/ConsoleRedirect.h"

#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace {

// The Windows services model's helper program: it runs its arguments as commands, such as
// out=TEXT (written in one write, with \r \n escapes), err=TEXT, fill=N, exit=N, and
// openfifo=PATH / waitfifo to wait for a byte on a FIFO.
const String Child = QM_TEST_CHILD;

// Collects the lines a runner reports; a test can make the handler act on a line.
class TRecorder : public TObject {
 public:
  std::vector<String> Lines;
  TObject* LastSender = nullptr;
  std::function<void(const String&)> OnLine;

  void Output(TObject* sender, const String& text) {
    LastSender = sender;
    Lines.push_back(text);
    if (OnLine) OnLine(text);
  }
};

// Reaches the line cutting directly, to feed it chosen chunks.
class TChunkFeeder : public TConsoleRedirect {
 public:
  using TConsoleRedirect::Feed;
  using TConsoleRedirect::Flush;
  using TConsoleRedirect::TConsoleRedirect;
};

std::vector<String> RunLines(const String& commandLine, bool* started = nullptr) {
  TConsoleRedirect runner(nullptr);
  TRecorder recorder;
  runner.SetOnOutput(TConsoleOutputEvent(&recorder, &TRecorder::Output));
  runner.SetCommandLine(commandLine);
  const bool ok = runner.Execute();
  if (started) *started = ok;
  if (!recorder.Lines.empty()) {
    EXPECT_EQ(recorder.LastSender, &runner);
  }
  return recorder.Lines;
}

String Quoted(const String& path) {
  return "\"" + path + "\"";
}

// True when this process has no child left, running or unreaped.
bool NoChildLeft() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

class TTempDir {
 public:
  TTempDir() {
    String pattern = (std::filesystem::temp_directory_path() / "qm-console-XXXXXX").string();
    if (mkdtemp(pattern.data())) FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  const String& Path() const { return FPath; }

 private:
  String FPath;
};

TEST(ConsoleRedirect, CutsChunksIntoLines) {
  struct Row {
    const char* Name;
    std::vector<String> Chunks;
    std::vector<String> Lines;
  };
  const Row rows[] = {
      {"nothing", {}, {}},
      {"CR LF", {"a\r\nb\r\n"}, {"a", "b"}},
      {"LF alone", {"a\nb\n"}, {"a", "b"}},
      {"CR alone", {"a\rb\r"}, {"a", "b"}},
      {"empty lines", {"a\r\n\r\n\nb\r\n"}, {"a", "", "", "b"}},
      {"last line without its end", {"a\r\nlast"}, {"a", "last"}},
      {"a line across chunks", {"li", "n", "e\r\n"}, {"line"}},
      {"CR and LF in two chunks", {"a\r", "\nb\r\n"}, {"a", "b"}},
      {"CR, empty chunk, LF", {"a\r", "", "\nb"}, {"a", "b"}},
      {"CR then CR LF", {"a\r", "\r\n"}, {"a", ""}},
      {"LF then CR", {"a\n", "\r"}, {"a", ""}},
      {"only a break", {"\r\n"}, {""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TChunkFeeder feeder(nullptr);
    TRecorder recorder;
    feeder.SetOnOutput(TConsoleOutputEvent(&recorder, &TRecorder::Output));
    for (const String& chunk : r.Chunks) feeder.Feed(chunk);
    feeder.Flush();
    EXPECT_EQ(recorder.Lines, r.Lines);
  }
}

String ManyLines(int count, std::vector<String>& lines) {
  String arg = "out=";
  for (int k = 0; k < count; ++k) {
    lines.push_back("line-" + std::to_string(k));
    arg += lines.back() + "\\r\\n";
  }
  return arg;
}

TEST(ConsoleRedirect, ReportsTheOutputOfARealProgram) {
  std::vector<String> many;
  const String manyArg = ManyLines(1000, many);  // about 10 000 bytes: several chunks
  // Lines of exactly 4096 bytes in all: 64 lines of 62 characters and CR LF.
  std::vector<String> exact;
  String exactArg = "out=";
  for (int k = 0; k < 64; ++k) {
    exact.push_back(String(62, static_cast<char>('a' + k % 26)));
    exactArg += exact.back() + "\\r\\n";
  }
  String pattern(10000, '0');
  for (std::size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<char>('0' + k % 10);
  struct Row {
    const char* Name;
    String Arguments;
    std::vector<String> Lines;
  };
  const Row rows[] = {
      {"nothing", "", {}},
      {"lines", "out=a\\r\\nb\\r\\n", {"a", "b"}},
      {"a failing exit code", "out=x\\r\\n exit=3", {"x"}},
      {"standard error is not captured", "err=e\\r\\n out=o\\r\\n", {"o"}},
      {"one line longer than a chunk", "fill=10000 out=\\r\\n", {pattern}},
      {"a quoted argument with a blank", "\"out=a b\"", {"a b"}},
      {"exactly 4096 bytes", exactArg, exact},
      {"many chunks", manyArg, many},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    bool started = false;
    EXPECT_EQ(RunLines(Quoted(Child) + " " + r.Arguments, &started), r.Lines);
    EXPECT_TRUE(started);
  }
  EXPECT_TRUE(NoChildLeft());
}

TEST(ConsoleRedirect, AProgramThatCannotStartGivesFalse) {
  TTempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const String folder = dir.Path() + "/with blank";
  std::filesystem::create_directories(folder);
  const String copy = folder + "/child";
  std::filesystem::copy_file(Child, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);

  struct Row {
    const char* Name;
    String CommandLine;
    bool Started;
    std::vector<String> Lines;
  };
  const Row rows[] = {
      {"a quoted path with a blank", Quoted(copy) + " out=ok", true, {"ok"}},
      // Unquoted, the program is the text before the blank; no prefix of the path is tried.
      {"an unquoted path with a blank", copy + " out=ok", false, {}},
      {"a missing program", "/nonexistent/program out=x", false, {}},
      {"an empty command line", "", false, {}},
      {"a blank command line", "   ", false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    bool started = !r.Started;
    EXPECT_EQ(RunLines(r.CommandLine, &started), r.Lines);
    EXPECT_EQ(started, r.Started);
  }
  EXPECT_TRUE(NoChildLeft());
}

// The child writes "a" and a CR, then waits until the handler has seen the line "a" before it
// writes the LF and the next line: the CR and its LF arrive in two chunks for certain.
TEST(ConsoleRedirect, ACarriageReturnAndItsLineFeedInTwoChunksMakeOneBreak) {
  TTempDir dir;
  const String fifo = dir.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TConsoleRedirect runner(nullptr);
  TRecorder recorder;
  recorder.OnLine = [&](const String& line) {
    if (line != "a") return;
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
  };
  runner.SetOnOutput(TConsoleOutputEvent(&recorder, &TRecorder::Output));
  runner.SetCommandLine(Quoted(Child) + " openfifo=" + Quoted(fifo) +
                        " out=a\\r waitfifo out=\\nb\\r\\n");
  EXPECT_TRUE(runner.Execute());
  EXPECT_EQ(recorder.Lines, (std::vector<String>{"a", "b"}));
}

TEST(ConsoleRedirect, AHandlerThatRaisesEndsTheRunAndTheChild) {
  TConsoleRedirect runner(nullptr);
  TRecorder recorder;
  recorder.OnLine = [](const String&) { throw std::runtime_error("stop"); };
  runner.SetOnOutput(TConsoleOutputEvent(&recorder, &TRecorder::Output));
  // Without a FIFO opened, waitfifo would wait until its 30-second alarm.
  runner.SetCommandLine(Quoted(Child) + " out=first\\r\\n waitfifo");
  EXPECT_THROW(runner.Execute(), std::runtime_error);
  EXPECT_EQ(recorder.Lines, (std::vector<String>{"first"}));
  EXPECT_TRUE(NoChildLeft());
  // The runner can run again afterwards.
  recorder.OnLine = nullptr;
  runner.SetCommandLine(Quoted(Child) + " out=again");
  EXPECT_TRUE(runner.Execute());
  EXPECT_EQ(recorder.Lines.back(), "again");
}

TEST(ConsoleRedirect, PublishesItsPropertiesAndRunsWithoutAHandler) {
  TConsoleRedirect runner(nullptr);
  EXPECT_NE(TypInfo::GetPropInfo(&runner, "CommandLine"), nullptr);
  EXPECT_NE(TypInfo::GetPropInfo(&runner, "OnOutput"), nullptr);
  TypInfo::SetStrProp(&runner, "CommandLine", Quoted(Child) + " out=x\\r\\n");
  EXPECT_EQ(runner.GetCommandLine(), Quoted(Child) + " out=x\\r\\n");
  EXPECT_TRUE(runner.Execute());
  ConsoleRedirect::Register();
  EXPECT_EQ(Classes::GetClass("TConsoleRedirect"), TConsoleRedirect::StaticClass());
  Classes::UnRegisterClass(TConsoleRedirect::StaticClass());
}

}  // namespace
