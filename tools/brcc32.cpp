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

bool HasPrefix(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::printf("%s\n", Banner);
  std::fflush(stdout);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string script, output;
  std::vector<std::string> rcOptions;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Paths of the host begin with '/': only '-' starts an option here.
    if (arg.size() < 2 || arg[0] != '-') {
      if (!script.empty()) return Usage("more than one script: " + arg);
      script = arg;
      continue;
    }
    // The value of an option: attached to it, or the next argument.
    auto value = [&](std::size_t length, std::string& out) {
      out = arg.substr(length);
      if (out.empty() && i + 1 < args.size()) out = args[++i];
      return !out.empty();
    };
    const std::string option = arg.substr(1);
    std::string v;
    if (option == "r") {
      continue;
    } else if (option == "v") {
      rcOptions.push_back("-v");
    } else if (HasPrefix(option, "fo")) {
      if (!value(3, output)) return Usage("-fo needs a file name");
    } else if (HasPrefix(option, "i") || HasPrefix(option, "I")) {
      if (!value(2, v)) return Usage("-i needs a folder");
      for (std::size_t from = 0; from <= v.size();) {
        std::size_t end = v.find(';', from);
        if (end == std::string::npos) end = v.size();
        if (end > from) {
          rcOptions.push_back("-I");
          rcOptions.push_back(v.substr(from, end - from));
        }
        from = end + 1;
      }
    } else if (HasPrefix(option, "d") || HasPrefix(option, "D")) {
      if (!value(2, v)) return Usage("-d needs a symbol");
      rcOptions.push_back("-D");
      rcOptions.push_back(v);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (script.empty()) return Usage("no script given");
  if (output.empty()) {
    const std::size_t slash = script.find_last_of('/');
    const std::size_t dot = script.find_last_of('.');
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                  ? script.substr(0, dot)
                  : script) +
             ".res";
  }

  TLaunch launch;
  launch.Program = QM_LLVM_RC;
  launch.Arguments = rcOptions;
  launch.Arguments.insert(launch.Arguments.end(), {"-fo", output, "--", script});
  launch.StdOut = TStdOutMode::Inherit;
  launch.StdErr = TStdErrMode::Merge;
  const TRunResult result = Process::Run(launch, nullptr);
  if (!result.Started()) {
    std::printf("brcc32: cannot start %s: %s\n", QM_LLVM_RC, std::strerror(result.StartError));
    return 127;
  }
  return result.ExitCode;
}
