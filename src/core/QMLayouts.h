// The add-in's dialog layouts (text form files beside the dialogs in each feature's folder) are
// compiled into the module that defines the dialogs and registered there as RT_RCDATA resources
// under the form class names in capitals, where a form class looks for its layout.
//
// QM_EMBED_LAYOUT(Symbol, "path") puts the bytes of a file into the module's read-only data
// between the symbols Symbol and Symbol_end (hidden: each module has its own copy). The path is
// found along the include path ("experts/CodeFormat/QMFormFormat.dfm"), as an #include would
// find it. The build does not see this use of the file: after changing a layout, touch the
// dialog's .cpp so that it is compiled again.
#pragma once

#include <cstddef>

// clang-format off
#define QM_EMBED_LAYOUT(Symbol, Path)                                                          \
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

namespace QMLayouts {
// The size of an embedded file from its two symbols.
inline std::size_t SizeOf(const char* begin, const char* end) noexcept {
  return static_cast<std::size_t>(end - begin);
}
}  // namespace QMLayouts
