// Arbitrary bytes as the arguments of the IDE model's resource compiler, brcc32.exe (NUL
// bytes separate them, as they end the strings of argv): either a malformed command line with
// its reason, or llvm-rc's arguments: options whose values are never empty, an include folder
// per "-I" without ';', then "-fo", a resource file and, after "--", the one script given.
#include "FuzzCheck.h"

#include "../tools/Brcc32Args.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) args.push_back(arg);

  const Brcc32::TCommand command = Brcc32::ParseArguments(args);
  if (!command.Problem.empty()) {
    Check(command.Arguments.empty(), "a malformed command line gives no arguments");
    return 0;
  }
  const std::vector<std::string>& out = command.Arguments;
  Check(out.size() >= 4, "the resource file and the script are always given");
  const std::size_t n = out.size();
  Check(out[n - 4] == "-fo" && out[n - 2] == "--", "\"-fo\" <file> \"--\" <script> end the line");
  Check(!out[n - 3].empty(), "the resource file has a name");
  const std::string& script = out[n - 1];
  Check(!script.empty() && (script.size() < 2 || script[0] != '-'), "the script is no option");
  int scripts = 0;
  for (const std::string& a : args) scripts += a == script;
  Check(scripts >= 1, "the script is one of the arguments");
  for (std::size_t i = 0; i + 4 < n; ++i) {
    if (out[i] == "-v") continue;
    Check(out[i] == "-I" || out[i] == "-D", "only -v, -I and -D come before the resource file");
    Check(i + 1 < n - 4 && !out[i + 1].empty(), "an option's value is never empty");
    if (out[i] == "-I") Check(out[i + 1].find(';') == std::string::npos, "one folder per -I");
    ++i;
  }
  return 0;
}
