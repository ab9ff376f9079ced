// Unit Windows: the clock, the last error and the code pages.
#include "win/Windows.h"

#include <string>

namespace {
Int64 gClock = 0;
DWORD gMessageTime = 0;

DWORD gLastError = ERROR_SUCCESS;
// Empty means that no specific text was given, and GetLastErrorText falls back to the standard
// text.
String gLastErrorText;

struct TErrorText {
  DWORD Code;
  const char* Text;
};
constexpr TErrorText ErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_INVALID_HANDLE, "The handle is invalid"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found"},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid application"},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file"},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file"},
};

// A code missing from the table still gets a text: 1234 gives "System error 1234".
String StandardErrorText(DWORD code) {
  for (const TErrorText& e : ErrorTexts)
    if (e.Code == code) return e.Text;
  return "System error " + std::to_string(code);
}

// UTF-8 decoding of one code point at `i`; false for an ill-formed sequence.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
  // fail the range tests below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller guarantees i < s.size(); no check is made here.
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  std::size_t len;
  // The smallest code point that needs a sequence of this length; a smaller result is an overlong
  // form.
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return false;  // continuation byte, C0/C1 (always overlong) or F5..FF
  }
  // Tested before any continuation byte is read, so a sequence cut off at the end of the text is
  // not read past it.
  if (s.size() - i < len) return false;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Catches what the lead byte ranges let through: E0 80 80 decodes to 0, below 0x800; ED A0 80 to
  // the surrogate 0xD800; F4 90 80 80 to 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

[[noreturn]] void RaiseBadText(const char* encoding, const char* unit, std::size_t at) {
  throw EConvertError(String("Invalid ") + encoding + " sequence at " + unit + " " +
                      std::to_string(at));
}
}  // namespace

namespace Windows {
// Keeps the low 32 bits, so a clock of 2^32 + 5 reads as 5.
DWORD GetTickCount() noexcept { return static_cast<DWORD>(static_cast<std::uint64_t>(gClock)); }
DWORD GetMessageTime() noexcept { return gMessageTime; }
void SetMessageTime(DWORD time) noexcept { gMessageTime = time; }
Int64 ClockNow() noexcept { return gClock; }
void SetClock(Int64 ms) noexcept { gClock = ms; }

DWORD GetLastError() noexcept { return gLastError; }
// Clearing the text keeps an earlier failure's message from being reported with the new code.
void SetLastError(DWORD code) noexcept {
  gLastError = code;
  gLastErrorText.clear();
}
void SetLastError(DWORD code, const String& text) {
  gLastError = code;
  gLastErrorText = text;
}
String GetLastErrorText() {
  return gLastErrorText.empty() ? StandardErrorText(gLastError) : gLastErrorText;
}

bool TryUtf8ToUtf16(std::string_view text, std::u16string& out, std::size_t* errorAt) {
  out.clear();
  // Enough for any input, since no sequence yields more code units than it has bytes: four bytes
  // become at most two units.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // DecodeUtf8 moves i on success, so the offset to report is the start of the sequence, not the
    // offending byte inside it.
    std::size_t start = i;
    char32_t cp;
    if (!DecodeUtf8(text, i, cp)) {
      if (errorAt) *errorAt = start;
      // Drops the part already converted; a failed call leaves out empty.
      out.clear();
      return false;
    }
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Splits the remaining 20 bits into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
      // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return true;
}

bool TryUtf16ToUtf8(std::u16string_view text, String& out, std::size_t* errorAt) {
  out.clear();
  // Only a starting size: one code unit can need three bytes, so out may still grow.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The bound is tested before text[i + 1] is read; a high surrogate at the very end falls to
    // the next branch and is rejected as unpaired.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Consumes the low half as well; otherwise the next turn would reject it as unpaired.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (errorAt) *errorAt = i;
      out.clear();
      return false;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  std::size_t at = 0;
  // RaiseBadText does not return, so out is handed back only when the whole text was converted.
  if (!TryUtf8ToUtf16(text, out, &at)) RaiseBadText("UTF-8", "byte", at);
  return out;
}

String Utf16ToUtf8(std::u16string_view text) {
  String out;
  std::size_t at = 0;
  if (!TryUtf16ToUtf8(text, out, &at)) RaiseBadText("UTF-16", "code unit", at);
  return out;
}
}  // namespace Windows
