// The command line of brcc32.exe, the IDE model's resource compiler (see brcc32.cpp): its
// arguments turned into llvm-rc's. Kept apart from the program so that it can be fuzzed.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Brcc32 {
struct TCommand {
  // llvm-rc's arguments: the options, then "-fo" <resource file> "--" <script>.
  std::vector<std::string> Arguments;
  // Why the command line is malformed; empty when it is not (then Arguments are set).
  std::string Problem;
};

inline bool HasPrefix(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

inline TCommand ParseArguments(const std::vector<std::string>& args) {
  TCommand command;
  auto fail = [&](std::string problem) {
    command.Arguments.clear();
    command.Problem = std::move(problem);
    return command;
  };
  std::string script, output;
  std::vector<std::string> rcOptions;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Paths of the host begin with '/': only '-' starts an option here.
    if (arg.size() < 2 || arg[0] != '-') {
      if (!script.empty()) return fail("more than one script: " + arg);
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
      if (!value(3, output)) return fail("-fo needs a file name");
    } else if (HasPrefix(option, "i") || HasPrefix(option, "I")) {
      if (!value(2, v)) return fail("-i needs a folder");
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
      if (!value(2, v)) return fail("-d needs a symbol");
      rcOptions.push_back("-D");
      rcOptions.push_back(v);
    } else {
      return fail("unknown option " + arg);
    }
  }
  if (script.empty()) return fail("no script given");
  if (output.empty()) {
    const std::size_t slash = script.find_last_of('/');
    const std::size_t dot = script.find_last_of('.');
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                  ? script.substr(0, dot)
                  : script) +
             ".res";
  }
  command.Arguments = std::move(rcOptions);
  command.Arguments.insert(command.Arguments.end(), {"-fo", output, "--", script});
  return command;
}
}  // namespace Brcc32
