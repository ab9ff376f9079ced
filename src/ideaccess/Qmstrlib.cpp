#include "ideaccess/Qmstrlib.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Qmstrlib {

namespace {
// The lines of a text split at CR LF, CR or LF; a break at the very end starts no further line.
std::vector<std::string_view> SplitLines(const String& text) {
  std::vector<std::string_view> lines;
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.data() + start, i - start);
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.emplace_back(text.data() + start, n - start);
  return lines;
}

int LeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return static_cast<int>(i);
}

// The folder marker that a cut puts in place of the folders it removed.
constexpr std::string_view FolderMarker = ".../";

// A name as a key: folded to lower case (A to Z) unless the list compares case-sensitively.
String NameKey(std::string_view name, bool caseSensitive) {
  String key(name);
  if (!caseSensitive)
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return key;
}

// The part of a line before its first "=", and whether it has one.
std::string_view NameOf(const String& line, bool& hasName) {
  std::size_t p = line.find('=');
  hasName = p != String::npos;
  return hasName ? std::string_view(line).substr(0, p) : std::string_view();
}

bool ComparesCaseSensitively(TStrings* list) {
  auto* sl = dynamic_cast<TStringList*>(list);
  return sl && sl->GetCaseSensitive();
}
}  // namespace

bool SameString(const String& a, const String& b) { return SysUtils::SameText(a, b); }

bool HasPrefix(const String& prefix, const String& text) {
  if (prefix.empty() || prefix.size() > text.size()) return false;
  return SysUtils::LowerCase(text.substr(0, prefix.size())) == SysUtils::LowerCase(prefix);
}

bool IsInt(const String& text) {
  Integer value = 0;
  return text.find('.') == String::npos && SysUtils::TryStrToInt(text, value);
}

bool IsFloat(const String& text) {
  double value = 0;
  return SysUtils::TextToFloat(text, value) && text.find('.') != String::npos;
}

bool BoolToStr(const String& text) { return SysUtils::UpperCase(text) == "TRUE"; }

int LineCount(const String& text) { return static_cast<int>(SplitLines(text).size()); }

int LeftSpaceCount(const String& text) { return LeadingBlanks(text); }

int MostLeftSpaceCount(const String& text) {
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return 0;
  int least = LeadingBlanks(lines[0]);
  for (std::string_view line : lines) least = std::min(least, LeadingBlanks(line));
  return least;
}

String BlankStr(int count) { return count > 0 ? String(static_cast<std::size_t>(count), ' ') : String(); }

String RemoveStr(const String& text, const String& part) {
  return SysUtils::StringReplace(text, part, String(), {rfReplaceAll, rfIgnoreCase});
}

String RemoveAfterNum(const String& text) {
  std::size_t last = text.find_last_not_of("0123456789");
  return last == String::npos ? String() : text.substr(0, last + 1);
}

String AppendStrAtPos(const String& s, const String& a, const String& b, int pa, int pb) {
  String result = s;
  SysUtils::Insert(b, result, pb);
  SysUtils::Insert(a, result, pa);
  return result;
}

String SwapString(const String& s, int p1, int p2, int p3, int p4) {
  const Int64 end = static_cast<Int64>(s.size()) + 1;
  if (!(1 <= p1 && p1 <= p2 && p2 <= p3 && p3 <= p4 && p4 <= end)) return s;
  auto part = [&](int from, int to) {  // characters from .. to - 1
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
  };
  return part(1, p1) + part(p3, p4) + part(p2, p3) + part(p1, p2) + s.substr(static_cast<std::size_t>(p4 - 1));
}

String GetLineOfText(const String& text, int first, int last) {
  std::vector<std::string_view> lines = SplitLines(text);
  const int count = static_cast<int>(lines.size());
  if (first < 1 || first > count) throw Exception("BeginLine out of range");
  if (last < 1 || last > count) throw Exception("EndLine out of range");
  String result;
  for (int i = first; i <= last; ++i) result += lines[static_cast<std::size_t>(i - 1)];
  return result;
}

// The result's lines are worked on in a vector with removed lines marked, and found by an index
// from each name's key to the positions of its lines in order; the first live position is the
// line that TStrings::IndexOfName would find. So every line of `b` costs a hash look-up, not a
// scan of the result, and the list is filled once at the end.
TStringList* MergeStringList(TStrings* a, TStrings* b) {
  struct Line {
    String Text;
    TObject* Object = nullptr;
    bool Live = true;
  };
  struct Positions {
    std::vector<std::size_t> At;
    std::size_t Head = 0;  // At[Head] is the first live line of the name
  };

  std::vector<Line> lines;
  std::unordered_map<String, Positions> byName;
  const int countA = a ? a->GetCount() : 0;
  lines.reserve(static_cast<std::size_t>(countA));
  for (int i = 0; i < countA; ++i) {
    lines.push_back({a->Get(i), a->GetObject(i)});
    bool hasName = false;
    std::string_view name = NameOf(lines.back().Text, hasName);
    if (hasName) byName[NameKey(name, false)].At.push_back(lines.size() - 1);
  }

  // b's value for each of its names: that of b's first line with the name.
  const int countB = b ? b->GetCount() : 0;
  const bool caseB = b && ComparesCaseSensitively(b);
  std::unordered_map<String, String> valueInB;
  for (int i = 0; i < countB; ++i) {
    String line = b->Get(i);
    bool hasName = false;
    std::string_view name = NameOf(line, hasName);
    if (hasName) valueInB.try_emplace(NameKey(name, caseB), line.substr(name.size() + 1));
  }

  std::vector<String> kept;
  for (int i = 0; i < countB; ++i) {
    String line = b->Get(i);
    bool hasName = false;
    String name(NameOf(line, hasName));
    auto found = byName.find(NameKey(name, false));
    if (found == byName.end() || found->second.Head == found->second.At.size()) {
      kept.push_back(std::move(line));
      continue;
    }
    auto value = valueInB.find(NameKey(name, caseB));
    const String newValue = value == valueInB.end() ? String() : value->second;
    Positions& at = found->second;
    Line& target = lines[at.At[at.Head]];
    if (newValue.empty()) {
      target.Live = false;
      ++at.Head;
    } else {
      target.Text = name + "=" + newValue;
    }
  }

  auto result = std::make_unique<TStringList>();
  result->BeginUpdate();
  for (Line& line : lines)
    if (line.Live) result->AddObject(line.Text, line.Object);
  for (const String& line : kept) result->Add(line);
  result->EndUpdate();
  return result.release();
}

void CutFirstDirectory(String& path) {
  if (path == "/") {
    path.clear();
    return;
  }
  const bool rooted = !path.empty() && path[0] == '/';
  if (rooted) path.erase(0, 1);
  if (std::string_view(path).starts_with(FolderMarker)) path.erase(0, FolderMarker.size());
  std::size_t slash = path.find('/');
  path = slash == String::npos ? String() : String(FolderMarker) + path.substr(slash + 1);
  if (rooted) path.insert(0, "/");
}

}  // namespace Qmstrlib
