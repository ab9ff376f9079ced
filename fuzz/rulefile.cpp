// Arbitrary bytes into the property correction expert's rule file reader. A file that reads
// must write back and read again to the same rules; a file that does not read must raise one
// of the run-time's exceptions and add no rule. Anything else escapes and is reported.
#include "experts/PropCorrection/QMCorProp.h"
#include "rtl/Classes.h"

#include <cstddef>
#include <cstdint>

namespace {
String Describe(TObjectList& list) {
  String text;
  for (int i = 0; i < list.GetCount(); ++i) {
    const auto* r = static_cast<const TPropDef*>(list.GetItem(i));
    text += String(r->GetActive() ? "1" : "0") + "\x1f" + r->GetCompName() + "\x1f" +
            r->GetPropName() + "\x1f" + std::to_string(r->GetCompare()) + "\x1f" + r->GetValue() +
            "\x1f" + std::to_string(r->GetAction()) + "\x1f" + r->GetToValue() + "\x1e";
  }
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<Longint>(size));
  stream.SetPosition(0);
  TObjectList rules(true);
  try {
    QMCorProp::ReadRules(&stream, &rules);
  } catch (const Exception&) {
    if (rules.GetCount() != 0) __builtin_trap();
    return 0;
  }
  TMemoryStream written;
  QMCorProp::WriteRules(&written, &rules);
  written.SetPosition(0);
  TObjectList again(true);
  QMCorProp::ReadRules(&written, &again);
  if (Describe(again) != Describe(rules)) __builtin_trap();
  return 0;
}
