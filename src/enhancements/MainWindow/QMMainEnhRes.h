// The settings page's layout (its text form file, beside the page in this folder), compiled into
// the module that defines the page and registered there as an RT_RCDATA resource under the form
// class name in capitals, where a form class looks for its layout.
//
// QM_MAINENH_EMBED_LAYOUT(Symbol, "path") puts the bytes of a file into the module's read-only
// data between the symbols Symbol and Symbol_end (hidden: each module has its own copy). The
// path is found along the include path, as an #include would find it. The build does not see
// this use of the file: after changing the layout, touch the page's .cpp so that it is compiled
// again.
#pragma once

#include <cstddef>

// clang-format off
#define QM_MAINENH_EMBED_LAYOUT(Symbol, Path)                                                  \
  asm(".pushsection .rodata\n"                                                                 \
      ".balign 16\n"                                                                           \
      ".globl " #Symbol "\n"                                                                   \
      ".hidden " #Symbol "\n" #Symbol ":\n"                                                    \
      ".incbin \"" Path "\"\n"                                                                 \
      ".globl " #Symbol "_end\n"                                                               \
      ".hidden " #Symbol "_end\n" #Symbol "_end:\n"                                            \
      ".popsection\n");                                                                        \
  extern "C" const char Symbol[];                                                              \
  extern "C" const char Symbol##_end[]
// clang-format on

namespace QMMainEnhRes {
// The size of an embedded file from its two symbols.
inline std::size_t SizeOf(const char* begin, const char* end) noexcept {
  return static_cast<std::size_t>(end - begin);
}
}  // namespace QMMainEnhRes
