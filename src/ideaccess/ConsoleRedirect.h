// Unit ConsoleRedirect: TConsoleRedirect runs a command line as a hidden console process and
// hands what the process writes to its standard output to its owner, one line at a time, while
// the calling (main) thread waits for the process to end.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

#include <memory>
#include <string_view>

class TChildProcess;

using TConsoleOutputEvent = TClosure<void(TObject* Sender, const String& Text)>;

class TConsoleRedirect : public TComponent {
  QM_CLASS(TConsoleRedirect, TComponent)
 public:
  explicit TConsoleRedirect(TComponent* owner);
  ~TConsoleRedirect() override;

  const String& GetCommandLine() const noexcept { return FCommandLine; }
  void SetCommandLine(const String& commandLine) { FCommandLine = commandLine; }
  TConsoleOutputEvent GetOnOutput() const { return FOnOutput; }
  void SetOnOutput(const TConsoleOutputEvent& handler) { FOnOutput = handler; }

  // Runs CommandLine and returns once the process has ended and all its output is reported; true
  // when the program could be started, false when it could not (also for an empty command line).
  // The command line is split into the program and its arguments by the Windows quoting rules
  // (ShellApi::CommandLineToArgv): the program is the first argument exactly as written, never
  // found by trying prefixes of an unquoted path with blanks and never run through a shell. The
  // child reads nothing on its standard input, writes its standard output into the pipe (the
  // only end of the pipe it holds is the write end) and has no standard error.
  //
  // Output is cut into lines as each chunk of up to 4096 bytes arrives, before the wait: a line
  // ends at LF (a CR just before it is dropped) or at a CR alone; a CR at the end of one chunk
  // and an LF at the start of the next make one line break; text after the last line break is
  // reported as a line once the pipe ends. Each line goes to ParseLine, in order.
  //
  // Raises Exception "Can not Create Pipe" when the pipe cannot be made (nothing is started). An
  // exception from ParseLine (an OnOutput handler) leaves Execute; the process is ended and
  // reaped on the way out, as it is on every way out.
  bool Execute();

 protected:
  // Called by Execute once for each output line; the base calls OnOutput with this component
  // as sender, when it is assigned.
  virtual void ParseLine(const String& line);
  // Makes the output pipe and starts the program with the pipe's write end as its standard
  // output: the model's launcher makes the pipe and starts the child in one step. Leaves no
  // child when the command line names no program. Raises "Can not Create Pipe".
  void SetHandles();
  // The line cutting of Execute: one chunk of output, and the end of the output.
  void Feed(std::string_view chunk);
  void Flush();

 private:
  void Emit();

  String FCommandLine;
  TConsoleOutputEvent FOnOutput;
  std::unique_ptr<TChildProcess> FChild;  // during Execute only
  String FPending;                        // text of the line not yet ended
  bool FSkipLineFeed = false;             // the last chunk ended in a CR
};

namespace ConsoleRedirect {
// The component palette page the component belongs on.
inline constexpr const char* PalettePage = "Brandholt";
// What installing the unit in a designer does. The model has no component palette, so this
// registers the class with the class registry, through which a designer creates it by name.
void Register();
}  // namespace ConsoleRedirect
