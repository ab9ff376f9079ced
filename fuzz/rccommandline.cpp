// Arbitrary bytes as the paths the resource compiler expert puts on its command line: the bytes
// up to the first line feed are the compiler's path, the rest the script's (a file name chosen by
// the user or found in the IDE). Split by the command-line rules the console runner uses, the
// line must give back exactly those two paths; a compiler path holding a quote, which no
// command line can carry, is refused with an exception.
#include "experts/RCCompile/QMRCCompile.h"

#include "rtl/SysUtils.h"
#include "win/ShellApi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = bytes.find('\n');
  const String compiler =
      newline == String::npos ? String("/ide/brcc32.exe") : bytes.substr(0, newline);
  const String script = newline == String::npos ? bytes : bytes.substr(newline + 1);
  if (compiler.empty()) return 0;
  String line;
  try {
    line = TQMRCCompileExpert::GetCommandLine(compiler, script);
  } catch (const Exception&) {
    Check(compiler.find('"') != String::npos, "only a compiler path with a quote is refused");
    return 0;
  }
  Check(compiler.find('"') == String::npos, "a compiler path with a quote is refused");
  Check(ShellApi::CommandLineToArgv(line) == std::vector<String>{compiler, script},
        "the command line gives back the compiler and the script");
  return 0;
}
