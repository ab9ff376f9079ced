// Small text helpers shared by the class library model's units (formatting of message texts,
// comparison ignoring ASCII case). Internal to platform/vcl.
#pragma once

#include "rtl/System.h"

#include <cstdarg>
#include <cstdio>

namespace QMVclUtils {
// printf-style formatting of a message text.
inline String Fmt(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  String out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

inline char FoldAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Equal ignoring the case of ASCII letters (other bytes compare exactly).
inline bool SameText(const String& a, const String& b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

inline String UpperAscii(String s) {
  for (char& c : s) c = FoldAscii(c);
  return s;
}
}  // namespace QMVclUtils
