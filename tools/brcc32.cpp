// brcc32.exe, the IDE model's resource compiler: compiles a resource script into a binary
// resource file with llvm-rc, the way the IDE's own compiler of that name is called:
//
//   brcc32 [-r] [-fo<file>] [-i<folders>] [-d<name>[=<value>]] [-v] <script>
//
// -fo names the resource file (default: the script's name with the extension ".res"), -i adds
// include folders (';' between them), -d defines a preprocessor symbol, -v lets llvm-rc tell
// what it does, -r (compile only) is what the program always does. An option's value may also
// follow as the next argument. The program prints one line naming itself, then whatever llvm-rc
// prints on either stream, on its standard output in the order llvm-rc wrote it, so that a
// caller capturing only that stream (the add-in's console runner) sees every error. It exits
// with llvm-rc's exit status; 2 for a malformed command line, 127 when llvm-rc cannot start.
//
// llvm-rc reads an argument beginning with '/' as an option of the Windows form, so the script
// follows "--"; option values are separate arguments, which it takes as given.
#include "Brcc32Args.h"

#include "win/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef QM_LLVM_RC
#define QM_LLVM_RC "llvm-rc"
#endif

namespace {
constexpr const char* Banner = "Resource compiler of the IDE model (llvm-rc)";

int Usage(const std::string& problem) {
  std::printf("brcc32: %s\n", problem.c_str());
  std::printf("usage: brcc32 [-r] [-fo<file>] [-i<folders>] [-d<name>[=<value>]] [-v] <script>\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::printf("%s\n", Banner);
  std::fflush(stdout);

  const Brcc32::TCommand command = Brcc32::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.Problem.empty()) return Usage(command.Problem);

  TLaunch launch;
  launch.Program = QM_LLVM_RC;
  launch.Arguments = command.Arguments;
  launch.StdOut = TStdOutMode::Inherit;
  launch.StdErr = TStdErrMode::Merge;
  const TRunResult result = Process::Run(launch, nullptr);
  if (!result.Started()) {
    std::printf("brcc32: cannot start %s: %s\n", QM_LLVM_RC, std::strerror(result.StartError));
    return 127;
  }
  return result.ExitCode;
}
