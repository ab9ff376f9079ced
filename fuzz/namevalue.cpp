// Arbitrary bytes as the text of a file the user chooses (a prefix table, a rename list), read as
// comma text and as lines of name=value pairs: the comma text of what was read must read back
// the same; every line's name and value must agree with the list's look-ups; and merging two
// halves of the lines must give what the merge's rules give, step by step.
#include "ideaccess/Qmstrlib.h"

#include "rtl/Classes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

bool SameLines(const TStrings& a, const TStrings& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (a.Get(i) != b.Get(i)) return false;
  return true;
}

// The merge in the plain form of its rules, through the lists' own name and value operations.
std::unique_ptr<TStringList> MergeByTheRules(TStrings& a, TStrings& b) {
  auto result = std::make_unique<TStringList>();
  result->AddStrings(&a);
  TStringList later;
  for (int i = 0; i < b.GetCount(); ++i) {
    String name = b.GetName(i);
    if (result->IndexOfName(name) >= 0)
      result->SetValue(name, b.GetValue(name));
    else
      later.Add(b.Get(i));
  }
  result->AddStrings(&later);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text(reinterpret_cast<const char*>(data), size);

  TStringList comma;
  comma.SetCommaText(text);
  TStringList again;
  again.SetCommaText(comma.GetCommaText());
  Check(SameLines(comma, again), "comma text reads back the same");

  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.GetCount(); ++i) {
    const String line = lines.Get(i);
    const String name = lines.GetName(i);
    const bool hasName = line.find('=') != String::npos;
    if (hasName) Check(name + "=" + lines.GetValueFromIndex(i) == line, "a line is name=value");
    const int first = lines.IndexOfName(name);
    if (hasName) Check(first >= 0 && first <= i, "a name is found at or before its line");
    if (first >= 0)
      Check(lines.GetValue(name) == lines.GetValueFromIndex(first), "first value wins");
  }

  TStringList a, b;
  for (int i = 0; i < lines.GetCount(); ++i) (i % 2 ? b : a).Add(lines.Get(i));
  b.SetCaseSensitive(size % 2 == 1);
  std::unique_ptr<TStringList> merged(Qmstrlib::MergeStringList(&a, &b));
  Check(SameLines(*merged, *MergeByTheRules(a, b)), "the merge follows its rules");
  return 0;
}
