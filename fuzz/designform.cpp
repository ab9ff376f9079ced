// Arbitrary text as a form file of the IDE model's designer: the text is read (event bindings
// kept aside) or refused with an exception of the class library; a form it reads is written
// back as text that reads again to the same text.
#include "IDEDesigner.h"

#include "rtl/System.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text(reinterpret_cast<const char*>(data), size);
  String written;
  try {
    IntfPtr<THostFormEditor> form(new THostFormEditor(nullptr, nullptr, "fuzz.dfm", text));
    written = form->GetFormText();
  } catch (Exception&) {
    return 0;
  }
  IntfPtr<THostFormEditor> again(new THostFormEditor(nullptr, nullptr, "fuzz.dfm", written));
  if (again->GetFormText() != written) __builtin_trap();
  return 0;
}
