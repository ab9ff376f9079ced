// Arbitrary bytes as the version entry of a project of the IDE model, read for qmide's print
// version: the walk stays inside the bytes and ends, and the strings it finds, made into a block
// of the model's own, read back as the same strings.
#include "IDEProjects.h"

#include "rtl/Classes.h"
#include "rtl/System.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto keys = IDEProjects::ReadVersionKeys(data, size);
  if (size > 4096) return 0;
  TStringList lines;
  for (const auto& [name, value] : keys) {
    // A name holding '=' has no "name=value" line of its own.
    if (name.find('=') != String::npos) return 0;
    lines.Add(name + "=" + value);
  }
  if (keys.empty()) return 0;
  const auto block = IDEProjects::MakeVersionBlock(1, 0, 0, 0, 1033, lines);
  if (IDEProjects::ReadVersionKeys(block.data(), block.size()) != keys) __builtin_trap();
  return 0;
}
