// Arbitrary bytes as the code format templates stored in the registry: the bytes are a series
// of values written to the expert's "Templates" sub-key (each: a type byte, a name and a value,
// the name and the value each ended by a NUL byte or the input's end), with names chosen among
// those the expert reads. Loading never raises (a value of the wrong type reads as its default)
// and gives templates sorted by name, no more than the highest template number a stored value
// names, plus 1; saving them and loading again gives the same templates.
#include "FuzzCheck.h"

#include "core/QMExpert.h"
#include "experts/CodeFormat/QMCodeFormat.h"

#include "IDEModel.h"

#include "rtl/Registry.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// One IDE model (in memory) for the whole run; the expert finds its registry path through it.
void StartIDE() {
  static TIDEModel* ide = [] {
    auto* model = new TIDEModel(TIDEOptions{});
    model->SetOutput([](const String&) {});
    BorlandIDEServices = model->GetServices();
    return model;
  }();
  (void)ide;
}

// The next part of the input, up to a NUL byte or the end.
std::string_view Part(std::string_view& in) {
  const std::size_t end = std::min(in.find('\0'), in.size());
  std::string_view part = in.substr(0, end);
  in.remove_prefix(std::min(end + 1, in.size()));
  return part;
}

const char* const Formats[] = {QMCodeFormat::DescriptionFormat, QMCodeFormat::TemplateFormat,
                               QMCodeFormat::TemplateNameFormat, QMCodeFormat::HotKeyFormat};

using TRow = std::tuple<String, String, String, int>;

// The template number a value name carries ("Template3", "hotkey12", ...: a format's text, any
// case, then decimal digits), or -1 for any other name.
long long NumberOf(const String& name) {
  for (const char* format : Formats) {
    const String prefix = String(format).substr(0, String(format).find("%d"));
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
        !SysUtils::SameText(name.substr(0, prefix.size()), prefix))
      continue;
    const String digits = name.substr(prefix.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::stoll(digits);
  }
  return -1;
}

std::vector<TRow> Rows(TQMCodeFormatExpert& expert) {
  std::vector<TRow> rows;
  for (int i = 0; i < expert.GetTemplateCount(); ++i) {
    const TFormatTemplate* t = expert.GetTemplate(i);
    rows.emplace_back(t->GetTemplateName(), t->GetDescription(), t->GetTemplate(), t->GetHotKey());
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartIDE();
  const String key =
      QMExpert::GetQMRegPath() + QMCodeFormat::RegSection + "\\" + QMCodeFormat::TemplatesKey;
  long long highest = -1;
  {
    TRegistry registry;
    registry.DeleteKey(key);
    if (!registry.OpenKey(key, true)) std::abort();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
      const unsigned char type = static_cast<unsigned char>(in[0]);
      in.remove_prefix(1);
      const std::string_view nameBytes = Part(in);
      const String value(Part(in));
      // A name the expert reads (the count, or a template's value of a small index), or the
      // bytes as they are.
      String name;
      const unsigned char pick = nameBytes.empty() ? 0 : static_cast<unsigned char>(nameBytes[0]);
      if (pick % 3 == 0)
        name = QMCodeFormat::CountValue;
      else if (pick % 3 == 1)
        name = SysUtils::Format(Formats[(pick / 3) % 4], {static_cast<int>(pick / 12) % 8});
      else
        name = String(nameBytes);
      switch (type % 3) {
        case 0:
          registry.WriteString(name, value);
          break;
        case 1:
          registry.WriteInteger(name, static_cast<int>(SysUtils::StrToIntDef(value, 0)));
          break;
        default:
          registry.WriteBinaryData(name, value.data(), static_cast<int>(value.size()));
      }
      highest = std::max(highest, NumberOf(name));
    }
  }

  // One expert at a time: each names its action in the IDE's action list.
  std::vector<TRow> loaded;
  {
    IntfPtr<IQMEWizard> holder(new TQMCodeFormatExpert);
    auto& expert = dynamic_cast<TQMCodeFormatExpert&>(*holder);
    expert.LoadSettings();
    loaded = Rows(expert);
    Check(static_cast<long long>(loaded.size()) <= highest + 1,
          "no more templates than the highest number stored, plus 1");
    for (std::size_t i = 1; i < loaded.size(); ++i)
      Check(SysUtils::AnsiCompareStr(std::get<0>(loaded[i - 1]), std::get<0>(loaded[i])) <= 0,
            "the templates are sorted by name");
    expert.SaveSettings();
  }
  IntfPtr<IQMEWizard> againHolder(new TQMCodeFormatExpert);
  auto& again = dynamic_cast<TQMCodeFormatExpert&>(*againHolder);
  again.LoadSettings();
  std::vector<TRow> a = loaded, b = Rows(again);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  Check(a == b, "saved templates load again as they were");
  return 0;
}
