/*
 * Runs a child process and cuts its captured output into lines. Execute clears the line state and
 * has SetHandles start the child; ReadOutput then passes each chunk to Feed, which gathers text in
 * FPending, and Emit hands each finished line to ParseLine. Flush has to follow the reading,
 * because it reports a last line that had no break.
 */
#include "ideaccess/ConsoleRedirect.h"

#include "win/Process.h"
#include "win/ShellApi.h"

#include <vector>

QM_DEFINE_CLASS(TConsoleRedirect,
                QM_PUBLISHED(TConsoleRedirect, CommandLine, GetCommandLine, SetCommandLine),
                QM_PUBLISHED(TConsoleRedirect, OnOutput, GetOnOutput, SetOnOutput))

namespace {
constexpr const char* SCannotCreatePipe = "Can not Create Pipe";
}  // namespace

TConsoleRedirect::TConsoleRedirect(TComponent* owner) : TComponent(owner) {}

TConsoleRedirect::~TConsoleRedirect() = default;

void TConsoleRedirect::SetHandles() {
  FChild.reset();
  std::vector<String> argv = ShellApi::CommandLineToArgv(FCommandLine);
  if (argv.empty()) return;
  TLaunch launch;
  launch.Program = argv.front();
  launch.Arguments.assign(argv.begin() + 1, argv.end());
  launch.StdOut = TStdOutMode::Capture;
  launch.StdErr = TStdErrMode::Discard;  // the process is given no standard error
  FChild = std::make_unique<TChildProcess>(launch);
  if (FChild->GetStatus() == TStartStatus::PipeFailed) {
    FChild.reset();
    throw Exception(SCannotCreatePipe);
  }
}

bool TConsoleRedirect::Execute() {
  // A run cut short by an exception can leave text or the flag behind, which would otherwise spoil
  // the first line of this run.
  FPending.clear();
  FSkipLineFeed = false;
  // Whatever way Execute is left, the child goes: a child not yet waited for is killed and
  // reaped by its object's destructor.
  struct TChildGuard {
    std::unique_ptr<TChildProcess>& Child;
    ~TChildGuard() { Child.reset(); }
  } guard{FChild};
  SetHandles();
  if (!FChild || !FChild->Started()) return false;
  FChild->ReadOutput([this](TOutputStream, std::string_view chunk) { Feed(chunk); });
  Flush();
  FChild->Wait();
  return true;
}

void TConsoleRedirect::ParseLine(const String& line) {
  if (FOnOutput) FOnOutput(this, line);
}

void TConsoleRedirect::Feed(std::string_view chunk) {
  std::size_t i = 0;
  // An empty chunk leaves the flag set, so the LF is still expected in the next one. With "ab\r"
  // and then "\ncd\n", the CR emits "ab" and sets the flag, and the second chunk is read from
  // index 1 and gives "cd".
  if (FSkipLineFeed && !chunk.empty()) {
    FSkipLineFeed = false;
    if (chunk[0] == '\n') i = 1;
  }
  while (i < chunk.size()) {
    std::size_t end = chunk.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      FPending.append(chunk.substr(i));
      return;
    }
    FPending.append(chunk.substr(i, end - i));
    i = end + 1;
    if (chunk[end] == '\r') {
      if (i < chunk.size()) {
        if (chunk[i] == '\n') ++i;
      } else {
        FSkipLineFeed = true;  // its LF may open the next chunk
      }
    }
    Emit();
  }
}

void TConsoleRedirect::Flush() {
  FSkipLineFeed = false;
  if (!FPending.empty()) Emit();
}

void TConsoleRedirect::Emit() {
  String line;
  // Swapping empties FPending before the handler runs, so a handler that throws does not leave the
  // line behind.
  line.swap(FPending);
  ParseLine(line);
}

namespace ConsoleRedirect {
void Register() {
  Classes::RegisterClass(TConsoleRedirect::StaticClass());
}
}  // namespace ConsoleRedirect
