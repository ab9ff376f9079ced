// printf-style formatting of the class library model's message texts (a C format string with
// C arguments, as the texts are written). Internal to platform/vcl.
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

}  // namespace QMVclUtils
