#include "ideaccess/Qmstrlib.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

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
// A folder part that is the marker alone, after the root.
constexpr std::string_view RootFolderMarker = "/.../";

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

bool SameString(const String& a, const String& b) {
  return SysUtils::SameText(a, b);
}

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

bool BoolToStr(const String& text) {
  return SysUtils::UpperCase(text) == "TRUE";
}

int LineCount(const String& text) {
  return static_cast<int>(SplitLines(text).size());
}

int LeftSpaceCount(const String& text) {
  return LeadingBlanks(text);
}

int MostLeftSpaceCount(const String& text) {
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return 0;
  int least = LeadingBlanks(lines[0]);
  for (std::string_view line : lines) least = std::min(least, LeadingBlanks(line));
  return least;
}

String BlankStr(int count) {
  return count > 0 ? String(static_cast<std::size_t>(count), ' ') : String();
}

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
  return part(1, p1) + part(p3, p4) + part(p2, p3) + part(p1, p2) +
         s.substr(static_cast<std::size_t>(p4 - 1));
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

// The result's lines are worked on in a vector with removed lines marked. An index from each
// name's key leads to the first live line of the name (the line TStrings::IndexOfName would
// find), and each line to the next line of its name, so removing a name's first line moves the
// index on to its second. Every line of `b` costs a hash look-up, not a scan of the result, and
// the list is filled once at the end.
TStringList* MergeStringList(TStrings* a, TStrings* b) {
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  struct Line {
    String Text;
    TObject* Object = nullptr;
    bool Live = true;
    std::size_t Next = None;  // the next line of the same name
  };
  struct Chain {
    std::size_t First, Last;  // First is None once every line of the name is removed
  };

  std::vector<Line> lines;
  std::unordered_map<String, Chain> byName;
  const int countA = a ? a->GetCount() : 0;
  lines.reserve(static_cast<std::size_t>(countA));
  byName.reserve(static_cast<std::size_t>(countA));
  for (int i = 0; i < countA; ++i) {
    lines.push_back({a->Get(i), a->GetObject(i)});
    bool hasName = false;
    std::string_view name = NameOf(lines.back().Text, hasName);
    if (!hasName) continue;
    const std::size_t at = lines.size() - 1;
    auto [chain, added] = byName.try_emplace(NameKey(name, false), Chain{at, at});
    if (!added) {
      lines[chain->second.Last].Next = at;
      chain->second.Last = at;
    }
  }

  // b's value for each of its names: that of b's first line with the name.
  const int countB = b ? b->GetCount() : 0;
  const bool caseB = b && ComparesCaseSensitively(b);
  std::vector<String> linesB;
  linesB.reserve(static_cast<std::size_t>(countB));
  std::unordered_map<String, std::string_view> valueInB;
  valueInB.reserve(static_cast<std::size_t>(countB));
  for (int i = 0; i < countB; ++i) linesB.push_back(b->Get(i));
  for (const String& line : linesB) {
    bool hasName = false;
    std::string_view name = NameOf(line, hasName);
    if (hasName)
      valueInB.try_emplace(NameKey(name, caseB), std::string_view(line).substr(name.size() + 1));
  }

  std::vector<const String*> kept;
  for (const String& line : linesB) {
    bool hasName = false;
    const std::string_view name = NameOf(line, hasName);
    auto found = byName.find(NameKey(name, false));
    if (found == byName.end() || found->second.First == None) {
      kept.push_back(&line);
      continue;
    }
    auto value = valueInB.find(NameKey(name, caseB));
    const std::string_view newValue = value == valueInB.end() ? std::string_view() : value->second;
    Chain& chain = found->second;
    Line& target = lines[chain.First];
    if (newValue.empty()) {
      target.Live = false;
      chain.First = target.Next;
    } else {
      target.Text.assign(name);
      target.Text += '=';
      target.Text += newValue;
    }
  }

  auto result = std::make_unique<TStringList>();
  result->BeginUpdate();
  for (Line& line : lines)
    if (line.Live) result->AddObject(line.Text, line.Object);
  for (const String* line : kept) result->Add(*line);
  result->EndUpdate();
  return result.release();
}

void CutFirstDirectory(String& path) {
  if (path == "/") {
    path.clear();
    return;
  }
  std::string_view rest = path;
  const bool rooted = rest.starts_with('/');
  if (rooted) rest.remove_prefix(1);
  if (rest.starts_with(FolderMarker)) rest.remove_prefix(FolderMarker.size());
  const std::size_t slash = rest.find('/');
  String result = rooted ? "/" : "";
  if (slash != std::string_view::npos) {
    result += FolderMarker;
    result += rest.substr(slash + 1);
  }
  path = std::move(result);
}

String MinimizeName(const String& fileName, TCanvas* canvas, int maxWidth) {
  if (!canvas) return fileName;
  String drive;
  String folder = SysUtils::ExtractFilePath(fileName);
  const String name = SysUtils::ExtractFileName(fileName);
  if (folder.size() >= 2 && folder[1] == ':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  // Each cut after the first takes a folder away, so the loop ends.
  String result = fileName;
  while (!drive.empty() || !folder.empty()) {
    if (canvas->TextWidth(result) <= maxWidth) break;
    if (folder == RootFolderMarker) {
      drive.clear();
      folder = FolderMarker;
    } else if (folder.empty()) {
      drive.clear();
    } else {
      CutFirstDirectory(folder);
    }
    result = drive + folder + name;
  }
  return result;
}

}  // namespace Qmstrlib
