// Arbitrary bytes as UTF-8 and as UTF-16: a conversion either succeeds and round-trips exactly, or
// is refused with the offset of the first ill-formed unit.
#include "win/Windows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  std::size_t at = 0;
  if (Windows::TryUtf8ToUtf16(bytes, wide, &at)) {
    if (Windows::Utf16ToUtf8(wide) != bytes) std::abort();
  } else if (at > size) {
    std::abort();
  }
  std::u16string units(size / 2, u'\0');
  if (size >= 2) std::memcpy(units.data(), data, units.size() * 2);
  String narrow;
  if (Windows::TryUtf16ToUtf8(units, narrow, &at)) {
    if (Windows::Utf8ToUtf16(narrow) != units) std::abort();
  } else if (at > units.size()) {
    std::abort();
  }
  return 0;
}
