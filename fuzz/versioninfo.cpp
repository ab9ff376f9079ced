// Arbitrary bytes as a version-information block, with their size: the parse must either fail
// cleanly (every operation then failing with its message) or succeed, and a block that parses
// must write back into one that parses to the same keys, values, fixed part and translations,
// also after a key is added and one removed.
#include "ideaccess/VersionInfo.h"

#include "rtl/Classes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

template <class F>
String MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return String();
}

struct TState {
  std::vector<std::pair<String, String>> Keys;
  std::vector<DWORD> Translations;
  bool HasFixed = false;
  VS_FIXEDFILEINFO Fixed{};
};

TState StateOf(TVersionInfo& info) {
  TState s;
  for (int i = 0; i < info.GetKeyCount(); ++i)
    s.Keys.emplace_back(info.GetKeyName(i), info.GetKeyData(i)->GetValue());
  for (int i = 0; i < info.GetTranslationCount(); ++i)
    s.Translations.push_back(info.GetTranslation(i));
  s.HasFixed = info.GetFixedFileInfo(s.Fixed);
  return s;
}

bool Same(const TState& a, const TState& b) {
  return a.Keys == b.Keys && a.Translations == b.Translations && a.HasFixed == b.HasFixed &&
         (!a.HasFixed || std::memcmp(&a.Fixed, &b.Fixed, sizeof a.Fixed) == 0);
}

// Saves the block and reads it back; false when the block grew past its 16-bit length.
bool SaveAndReread(TVersionInfo& info, std::vector<Byte>& saved, TState& reread) {
  TMemoryStream stream;
  String error = MessageOf([&] { info.SaveToStream(&stream); });
  if (!error.empty()) {
    Check(error == "Version info block too large", "a parsed block saves or is too large");
    Check(stream.GetSize() == 0, "nothing is written for a block too large");
    return false;
  }
  saved.assign(stream.GetMemory(), stream.GetMemory() + stream.GetSize());
  Check(saved.size() < 65536, "a saved block fits its length");
  TVersionInfo again(saved.data(), saved.size());
  Check(again.GetInfo(), "a saved block parses");
  reread = StateOf(again);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is caught by the sanitizer.
  std::vector<Byte> block(data, data + size);
  TVersionInfo info(block.data(), block.size());
  if (!info.GetInfo()) {
    Check(info.GetKeyCount() == 0, "an invalid block has no keys");
    Check(MessageOf([&] { info.GetKeyValue("FileVersion"); }) == "Key not found", "Key not found");
    Check(MessageOf([&] { info.SetKeyValue("A", "b"); }) == "Invalid version resource",
          "SetKeyValue refuses an invalid block");
    Check(!info.GetInfo(), "an invalid block stays invalid");
    return 0;
  }

  const TState before = StateOf(info);
  for (const auto& key : before.Keys)
    Check(MessageOf([&] { info.GetKeyValue(key.first); }).empty(),
          "every key is found by its name");

  std::vector<Byte> saved;
  TState reread;
  if (!SaveAndReread(info, saved, reread)) return 0;
  Check(Same(before, reread), "a saved block reads back the same");

  info.SetKeyValue("LastCompiledTime", "2024-06-01 12:00");
  if (!before.Keys.empty()) info.SetKeyValue(before.Keys.front().first, " ");
  const TState changed = StateOf(info);
  if (!SaveAndReread(info, saved, reread)) return 0;
  Check(Same(changed, reread), "a changed block reads back the same");
  return 0;
}
