// Version blocks made by a real resource compiler: llvm-rc compiles a fixture of
// tests/src/ideaccess/fixtures, and the block is read out of the .res file it writes.
#pragma once

#include "rtl/System.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace ResourceCompiler {

inline bool Installed() {
  return std::filesystem::exists(String(QM_LLVM_RC));
}

// The version resource's data out of a .res file: a list of entries, each a header (data size,
// header size, type, name, ...) and its data, both padded to 4 bytes. Empty without one.
inline std::vector<Byte> VersionResourceOf(const std::vector<Byte>& res) {
  auto at16 = [&](std::size_t at) { return static_cast<std::size_t>(res[at] | (res[at + 1] << 8)); };
  std::size_t at = 0;
  while (at + 12 <= res.size()) {
    const std::size_t dataSize = at16(at) | (at16(at + 2) << 16);
    const std::size_t headerSize = at16(at + 4) | (at16(at + 6) << 16);
    if (headerSize < 16 || at + headerSize + dataSize > res.size()) break;
    const bool versionType = at16(at + 8) == 0xFFFF && at16(at + 10) == 16;
    if (versionType && dataSize > 0)
      return std::vector<Byte>(res.begin() + static_cast<std::ptrdiff_t>(at + headerSize),
                               res.begin() + static_cast<std::ptrdiff_t>(at + headerSize + dataSize));
    at = (at + headerSize + dataSize + 3) & ~std::size_t{3};
  }
  return {};
}

// The version block that llvm-rc makes of a fixture; empty, with a test failure, when it cannot.
inline std::vector<Byte> CompileFixture(const char* rcName) {
  const String res = (std::filesystem::temp_directory_path() /
                      ("qm-version-" + std::to_string(getpid()) + ".res"))
                         .string();
  TLaunch launch;
  launch.Program = QM_LLVM_RC;
  // "--": llvm-rc takes a word starting with '/' for an option of the Windows form.
  launch.Arguments = {"-fo", res, "--", String(QM_IDEACCESS_FIXTURES) + "/" + rcName};
  launch.StdErr = TStdErrMode::Merge;
  String output;
  TRunResult run =
      Process::Run(launch, [&](TOutputStream, std::string_view chunk) { output += chunk; });
  if (!run.Started() || run.ExitCode != 0) {
    ADD_FAILURE() << rcName << ": " << output;
    return {};
  }
  std::ifstream in(res, std::ios::binary);
  std::vector<Byte> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(res);
  std::vector<Byte> block = VersionResourceOf(bytes);
  if (block.empty()) ADD_FAILURE() << rcName << ": no version resource in " << res;
  return block;
}

}  // namespace ResourceCompiler
