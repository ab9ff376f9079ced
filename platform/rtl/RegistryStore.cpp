/*
 * Keeps the registry as trees of keys in memory, one tree per root key, and turns them into a
 * readable text and back. The store's methods walk a path name by name from a root node to the key
 * it names, so they expect paths already in the form NormalizeKeyPath gives. Edits that alter
 * something call Changed(), and the file store's Flush writes the whole text out only when the
 * store is marked modified. Loading parses the text into fresh trees, which replace the current
 * ones only once the whole text has been read. Names are found through lower-cased indexes, while
 * listings and the file keep insertion order.
 */
#include "rtl/RegistryStore.h"

#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

QM_DEFINE_CLASS(TRegistryStore)
QM_DEFINE_CLASS(TMemRegistryStore)
QM_DEFINE_CLASS(TFileRegistryStore)

namespace {

// The position in RootKeys matters as well as the content: entry i belongs to FRoots[i] of a
// store, because MakeRoots builds the nodes in this order and RootIndex returns this position.
struct TRootKeyEntry {
  HKEY Key;
  const char* Name;
};
// The root keys every store holds, in the order the registry file lists them.
constexpr TRootKeyEntry RootKeys[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};
constexpr std::size_t RootKeyCount = sizeof RootKeys / sizeof RootKeys[0];

// The limits Windows puts on keys: a key name of at most 255 bytes, at most 512 levels.
constexpr std::size_t MaxKeyNameLength = 255;
constexpr std::size_t MaxKeyDepth = 512;

// The position of a root key in RootKeys, and so in a store's FRoots; -1 for any other handle.
// Callers test for -1 before they use it as an index.
int RootIndex(HKEY root) {
  for (std::size_t i = 0; i < RootKeyCount; ++i)
    if (RootKeys[i].Key == root) return static_cast<int>(i);
  return -1;
}

// The names of a normalized path ("" has none).
std::vector<String> SplitPath(const String& path) {
  std::vector<String> names;
  std::size_t i = 0;
  // The test is <= so that a path ending in '\' would give a last, empty name; normalized paths
  // have none. "A\B" gives "A" (i becomes 2), then "B" (i becomes 4, past the size 3), and the
  // loop ends.
  while (i <= path.size() && !path.empty()) {
    std::size_t e = path.find('\\', i);
    if (e == String::npos) e = path.size();
    names.push_back(path.substr(i, e - i));
    i = e + 1;
  }
  return names;
}

// Refuses empty names, names over the length limit and names with control characters. The last
// rule also keeps a key's header on one line of the registry file, since headers are written
// without escapes. A '\' is not looked for: callers have already split the path there.
bool IsValidKeyName(const String& name) noexcept {
  if (name.empty() || name.size() > MaxKeyNameLength) return false;
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
  // refused as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TRegValue TRegValue::FromInteger(Cardinal v) {
  TRegValue r;
  r.Type = rdInteger;
  // Stored lowest byte first whatever the machine's byte order: 0x12345678 becomes the bytes 78 56
  // 34 12. AsCardinal reads them back in the same order.
  for (int i = 0; i < 4; ++i) r.Data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return r;
}

TRegValue TRegValue::FromBinary(const void* bytes, std::size_t count) {
  TRegValue r;
  r.Type = rdBinary;
  // With a count of zero `bytes` is not touched, so it may be null then. The explicit count keeps
  // zero bytes inside the data.
  if (count > 0) r.Data.assign(static_cast<const char*>(bytes), count);
  return r;
}

Cardinal TRegValue::AsCardinal() const noexcept {
  // Yields 0 for a value that is no four-byte integer, so a caller that must tell this from a
  // stored 0 has to look at Type first.
  if (Type != rdInteger || Data.size() != 4) return 0;
  Cardinal v = 0;
  // Starts at the highest byte, so that each shift by 8 moves the earlier bytes up: 78 56 34 12
  // gives 0x12, 0x1234, 0x123456, 0x12345678.
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(Data[static_cast<std::size_t>(i)]);
  return v;
}

namespace RegistryStore {

// Skips a run of '\', then copies the name up to the next one, putting a single '\' between names.
// "\A\\B\" becomes "A\B", and a path of nothing but '\' becomes "".
String NormalizeKeyPath(const String& path) {
  String r;
  std::size_t i = 0, n = path.size();
  while (i < n) {
    while (i < n && path[i] == '\\') ++i;
    std::size_t e = i;
    while (e < n && path[e] != '\\') ++e;
    if (e > i) {
      if (!r.empty()) r += '\\';
      r.append(path, i, e - i);
    }
    i = e;
  }
  return r;
}

// Either part may be empty or carry extra '\': the added separator disappears in the normalizing,
// so "" and "A" give "A".
String JoinKeyPath(const String& base, const String& path) {
  return NormalizeKeyPath(base + "\\" + path);
}

// Checks each name and the number of levels. The empty path is valid, as it means the root key
// itself. A path that is not normalized fails, because a doubled or trailing '\' gives an empty
// name.
bool IsValidKeyPath(const String& normalizedPath) noexcept {
  if (normalizedPath.empty()) return true;
  std::size_t depth = 0, i = 0;
  for (;;) {
    std::size_t e = normalizedPath.find('\\', i);
    if (e == String::npos) e = normalizedPath.size();
    if (++depth > MaxKeyDepth || !IsValidKeyName(normalizedPath.substr(i, e - i))) return false;
    if (e == normalizedPath.size()) return true;
    i = e + 1;
  }
}

String RootKeyName(HKEY root) {
  int i = RootIndex(root);
  return i < 0 ? String() : String(RootKeys[i].Name);
}

// Compares ignoring case. `root` is left as it was when the name is unknown.
bool FindRootKey(const String& name, HKEY& root) {
  for (const TRootKeyEntry& e : RootKeys)
    if (SysUtils::SameText(name, e.Name)) {
      root = e.Key;
      return true;
    }
  return false;
}

}  // namespace RegistryStore

// ---------------------------------------------------------------------------------------------
// One key: its sub-keys and values in the order they were first written, each also indexed by
// its folded name. Invariant: the indexes hold exactly the folded names of the vectors' entries.
class TRegKeyNode {
 public:
  // The name keeps the spelling it was first created with; lookups fold case, so opening or adding
  // "FONT" later finds "Font" and does not rename it.
  explicit TRegKeyNode(String name) : Name(std::move(name)) {}

  struct Value {
    String Name;
    TRegValue Data;
  };

  String Name;
  std::vector<std::unique_ptr<TRegKeyNode>> Keys;
  std::vector<Value> Values;

  // Looks among the direct sub-keys only; `name` is a single name, not a path.
  TRegKeyNode* Child(const String& name) const {
    auto it = FKeyIndex.find(SysUtils::LowerCase(name));
    return it == FKeyIndex.end() ? nullptr : it->second;
  }
  // The sub-key of that name; made when absent (`created` tells).
  TRegKeyNode* AddChild(const String& name, bool& created) {
    created = false;
    if (TRegKeyNode* c = Child(name)) return c;
    Keys.push_back(std::make_unique<TRegKeyNode>(name));
    FKeyIndex.emplace(SysUtils::LowerCase(name), Keys.back().get());
    created = true;
    return Keys.back().get();
  }
  bool RemoveChild(const String& name) {
    auto it = FKeyIndex.find(SysUtils::LowerCase(name));
    if (it == FKeyIndex.end()) return false;
    // The pointer is taken before the index entry goes, since erasing ends the iterator. Removing
    // the owning entry from Keys then frees the node with everything below it.
    TRegKeyNode* node = it->second;
    FKeyIndex.erase(it);
    std::erase_if(Keys, [node](const std::unique_ptr<TRegKeyNode>& k) { return k.get() == node; });
    return true;
  }

  // The pointer leads into the Values vector, so it holds only until a value is added or removed.
  const Value* FindValue(const String& name) const {
    auto it = FValueIndex.find(SysUtils::LowerCase(name));
    return it == FValueIndex.end() ? nullptr : &Values[it->second];
  }
  // True when the value changed.
  bool SetValue(const String& name, const TRegValue& v) {
    String folded = SysUtils::LowerCase(name);
    auto it = FValueIndex.find(folded);
    if (it != FValueIndex.end()) {
      if (Values[it->second].Data == v) return false;
      Values[it->second].Data = v;
      return true;
    }
    // The index entry takes the size before the push, which is the position the new value is about
    // to get.
    FValueIndex.emplace(std::move(folded), Values.size());
    Values.push_back(Value{name, v});
    return true;
  }
  bool RemoveValue(const String& name) {
    auto it = FValueIndex.find(SysUtils::LowerCase(name));
    if (it == FValueIndex.end()) return false;
    std::size_t at = it->second;
    FValueIndex.erase(it);
    Values.erase(Values.begin() + static_cast<std::ptrdiff_t>(at));
    // The values behind the removed one have moved down by one, so their index entries must
    // follow. Removing position 1 of three leaves 0 alone and turns 2 into 1; without this,
    // lookups would return the wrong value or reach past the end.
    for (auto& entry : FValueIndex)
      if (entry.second > at) --entry.second;
    return true;
  }
  // Empties the node but leaves the node and its name in place, which is how the root nodes
  // outlive a clearing of the store.
  void Clear() {
    Keys.clear();
    Values.clear();
    FKeyIndex.clear();
    FValueIndex.clear();
  }

 private:
  // Plain pointers to nodes that Keys owns. They stay good when Keys grows, because the nodes live
  // on the heap and only the owning pointers move.
  std::unordered_map<String, TRegKeyNode*> FKeyIndex;
  std::unordered_map<String, std::size_t> FValueIndex;
};

// ---------------------------------------------------------------------------------------------
namespace {

// The registry file's reasons for refusing a line, as data.
namespace Reason {
constexpr const char* ValueOutsideKey = "a value before the first key";
constexpr const char* UnknownRoot = "unknown root key";
constexpr const char* BadKeyName = "empty, too long or invalid key name";
constexpr const char* KeyTooDeep = "key path too deep";
constexpr const char* BadValueName = "malformed value name";
constexpr const char* NoEquals = "'=' expected after the value name";
constexpr const char* UnknownType = "unknown value type";
constexpr const char* BadText = "malformed text";
constexpr const char* BadNumber = "malformed number";
constexpr const char* BadBinary = "malformed binary data";
constexpr const char* TrailingText = "unexpected text after the value";
constexpr const char* Unexpected = "neither a key nor a value; the line is skipped";
constexpr const char* UnexpectedKey =
    "neither a key nor a value; the line and the values below it are skipped";
}  // namespace Reason

constexpr const char* SRegFileError = "Registry file %s, line %d: %s";
constexpr const char* SRegFileReadError = "Cannot read registry file %s: %s";
constexpr const char* SRegFileWriteError = "Cannot write registry file %s: %s";

const char HexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit in either case, or -1, which the parser also uses to find where
// a number ends.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the text so that it stays on one line and ParseQuoted gives back the same bytes. Other
// control bytes become \x and two digits, a zero byte \x00; bytes from 0x80 up are written as they
// are.
void AppendQuoted(String& out, const String& s) {
  out += '"';
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += HexDigits[c >> 4];
          out += HexDigits[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendValue(String& out, const TRegKeyNode::Value& v) {
  AppendQuoted(out, v.Name);
  out += '=';
  out += RegistryStore::FormatValue(v.Data);
  out += '\n';
}

// Writes a key before its sub-keys, each header naming the full path. Reading the sections in this
// order recreates keys and values in the same insertion order.
void AppendKey(String& out, const String& path, const TRegKeyNode& node, bool writeIfEmpty) {
  if (writeIfEmpty || !node.Values.empty()) {
    out += "\n[" + path + "]\n";
    for (const TRegKeyNode::Value& v : node.Values) AppendValue(out, v);
  }
  // Sub-keys are written even without values, as an empty key would otherwise be lost on the next
  // load. Root keys need no such header, since MakeRoots makes them anyway.
  for (const auto& k : node.Keys) AppendKey(out, path + "\\" + k->Name, *k, true);
}

// Reads the registry file's text into fresh root nodes.
class TRegFileParser {
 public:
  TRegFileParser(const String& text, const String& source,
                 std::vector<std::unique_ptr<TRegKeyNode>>& roots, std::vector<String>& skipped)
      : FText(text), FSource(source), FRoots(roots), FSkipped(skipped) {}

  void Run() {
    std::size_t i = 0, n = FText.size();
    while (i < n) {
      std::size_t e = i;
      while (e < n && FText[e] != '\r' && FText[e] != '\n') ++e;
      // Counted before parsing, so messages number lines from 1; blank and comment lines count
      // too.
      ++FLine;
      ParseLine(FText.substr(i, e - i));
      if (e == n) break;
      // Takes "\r\n" as one line end, and a lone '\r' or '\n' as one too. For "a\r\nb" the first
      // line ends at 1 and the next starts at 3.
      i = e + ((FText[e] == '\r' && e + 1 < n && FText[e + 1] == '\n') ? 2 : 1);
    }
  }

 private:
  // Ends the whole load: the exception leaves Run, and LoadFromText has not yet replaced the
  // store's trees.
  [[noreturn]] void Fail(const char* reason) const {
    throw ERegistryException(SysUtils::Format(SRegFileError, {FSource, FLine, String(reason)}));
  }

  // A line that is neither a key nor a value holds nothing the registry could keep; it is
  // skipped (and told of) rather than keeping the IDE from starting. One that starts like a key
  // is a key that cannot be named: the values below it are skipped with it, so that none lands
  // in the key above.
  void Skip(const String& s) {
    const bool keyLike = s[0] == '[';
    FSkipped.push_back(SysUtils::Format(
        SRegFileError,
        {FSource, FLine, String(keyLike ? Reason::UnexpectedKey : Reason::Unexpected)}));
    if (keyLike) {
      FKey = nullptr;
      FLostKey = true;
    }
  }

  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  // Sorts a line by its first character after trimming blanks. Lines recognized as a key or value
  // must be well formed or the load fails; only lines of neither shape are skipped. A '[' line
  // without a closing ']' counts as neither.
  void ParseLine(const String& raw) {
    std::size_t b = 0, e = raw.size();
    while (b < e && IsBlank(raw[b])) ++b;
    while (e > b && IsBlank(raw[e - 1])) --e;
    const String s = raw.substr(b, e - b);
    if (s.empty() || s[0] == ';') return;
    // Only the outer brackets are removed, so a key name may itself contain ']' or begin and end
    // with blanks.
    if (s[0] == '[' && s.back() == ']' && s.size() >= 2)
      ParseHeader(s.substr(1, s.size() - 2));
    else if (s[0] == '"')
      ParseValue(s);
    else
      Skip(s);
  }

  // Finds or makes the key and the keys above it, and makes it the target of the value lines that
  // follow. A header seen twice simply continues the same key.
  void ParseHeader(const String& inner) {
    std::size_t slash = inner.find('\\');
    HKEY root = 0;
    // Without a '\' `slash` is npos, and substr then takes the whole text as the root's name.
    if (!RegistryStore::FindRootKey(inner.substr(0, slash), root)) Fail(Reason::UnknownRoot);
    TRegKeyNode* node = FRoots[static_cast<std::size_t>(RootIndex(root))].get();
    if (slash != String::npos) {
      std::size_t depth = 0, i = slash + 1;
      for (;;) {
        std::size_t e = inner.find('\\', i);
        if (e == String::npos) e = inner.size();
        String name = inner.substr(i, e - i);
        // The name must be checked here because AddChild takes any name. "HKEY_USERS\" fails at
        // this point, as the name after the '\' is empty.
        if (!IsValidKeyName(name)) Fail(Reason::BadKeyName);
        if (++depth > MaxKeyDepth) Fail(Reason::KeyTooDeep);
        bool created = false;
        node = node->AddChild(name, created);
        if (e == inner.size()) break;
        i = e + 1;
      }
    }
    FKey = node;
    FLostKey = false;
  }

  // A quoted text starting at s[pos]; pos ends after the closing quote.
  bool ParseQuoted(const String& s, std::size_t& pos, String& out) const {
    out.clear();
    if (pos >= s.size() || s[pos] != '"') return false;
    for (++pos; pos < s.size(); ++pos) {
      char c = s[pos];
      if (c == '"') {
        ++pos;
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++pos >= s.size()) return false;
      switch (s[pos]) {
        case '\\':
          out += '\\';
          break;
        case '"':
          out += '"';
          break;
        case 'r':
          out += '\r';
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'x': {
          // Both digits must lie inside the line; `pos` is still on the 'x' here, and the loop's
          // own step moves past the second digit.
          if (pos + 2 >= s.size()) return false;
          int h = HexValue(s[pos + 1]), l = HexValue(s[pos + 2]);
          if (h < 0 || l < 0) return false;
          out += static_cast<char>(h * 16 + l);
          pos += 2;
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // Ignores case. `pos` must not be beyond the end of `s`, or the unsigned subtraction would wrap
  // to a huge length.
  static bool StartsWithWord(const String& s, std::size_t pos, const char* word) {
    std::size_t n = std::strlen(word);
    return s.size() - pos >= n && SysUtils::SameText(s.substr(pos, n), word);
  }

  void ParseValue(const String& s) {
    // Values under a skipped header are dropped without being parsed, so even a malformed one
    // raises nothing. The test must come before the next one, which treats a missing key as an
    // error.
    if (!FKey && FLostKey) return;
    if (!FKey) Fail(Reason::ValueOutsideKey);
    std::size_t pos = 0;
    String name;
    if (!ParseQuoted(s, pos, name)) Fail(Reason::BadValueName);
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (pos >= s.size() || s[pos] != '=') Fail(Reason::NoEquals);
    ++pos;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;

    TRegValue value;
    if (pos < s.size() && s[pos] == '"') {
      value.Type = rdString;
      if (!ParseQuoted(s, pos, value.Data)) Fail(Reason::BadText);
    } else if (StartsWithWord(s, pos, "expand:")) {
      pos += 7;
      value.Type = rdExpandString;
      if (!ParseQuoted(s, pos, value.Data)) Fail(Reason::BadText);
    } else if (StartsWithWord(s, pos, "dword:")) {
      pos += 6;
      Cardinal v = 0;
      std::size_t digits = 0;
      // Stops at the first character that is no hexadecimal digit: "1F" gives 1, then 31. More
      // than eight digits would push the upper ones out of the 32 bits, so the digit count is
      // checked afterwards.
      for (; pos < s.size() && HexValue(s[pos]) >= 0; ++pos, ++digits)
        v = (v << 4) | static_cast<Cardinal>(HexValue(s[pos]));
      if (digits == 0 || digits > 8) Fail(Reason::BadNumber);
      value = TRegValue::FromInteger(v);
    } else if (StartsWithWord(s, pos, "hex:")) {
      pos += 4;
      value.Type = rdBinary;
      while (pos < s.size()) {
        // A comma is required before each byte but the first. "hex:" alone is a valid empty value,
        // while "hex:01," fails because two digits must follow the comma.
        if (!value.Data.empty()) {
          if (s[pos] != ',') Fail(Reason::BadBinary);
          ++pos;
        }
        if (pos + 2 > s.size()) Fail(Reason::BadBinary);
        int h = HexValue(s[pos]), l = HexValue(s[pos + 1]);
        if (h < 0 || l < 0) Fail(Reason::BadBinary);
        value.Data += static_cast<char>(h * 16 + l);
        pos += 2;
      }
    } else {
      Fail(Reason::UnknownType);
    }
    if (pos != s.size()) Fail(Reason::TrailingText);
    // A name repeated within a key replaces the earlier data, so the last line wins.
    FKey->SetValue(name, value);
  }

  // References, not copies: the text, the source name and both lists must outlive the parser.
  // LoadFromText keeps them for the length of the Run call.
  const String& FText;
  const String& FSource;
  std::vector<std::unique_ptr<TRegKeyNode>>& FRoots;
  std::vector<String>& FSkipped;
  // The key that value lines go to; null before the first header and after a skipped one, which
  // FLostKey tells apart.
  TRegKeyNode* FKey = nullptr;
  bool FLostKey = false;  // below a skipped line that started like a key
  int FLine = 0;
};

void MakeRoots(std::vector<std::unique_ptr<TRegKeyNode>>& roots) {
  roots.clear();
  for (const TRootKeyEntry& e : RootKeys) roots.push_back(std::make_unique<TRegKeyNode>(e.Name));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TMemRegistryStore::TMemRegistryStore() {
  MakeRoots(FRoots);
}
// Defined here, where TRegKeyNode is a complete type, as the owning pointers need that to delete
// the nodes.
TMemRegistryStore::~TMemRegistryStore() = default;

// The node at a normalized path, or null when the root key is unknown or a name on the way is
// absent. The empty path gives the root node. Nothing is created.
TRegKeyNode* TMemRegistryStore::Find(HKEY root, const String& path) const {
  int r = RootIndex(root);
  if (r < 0) return nullptr;
  TRegKeyNode* node = FRoots[static_cast<std::size_t>(r)].get();
  for (const String& name : SplitPath(path)) {
    node = node->Child(name);
    if (!node) return nullptr;
  }
  return node;
}

bool TMemRegistryStore::KeyExists(HKEY root, const String& path) const {
  return Find(root, path) != nullptr;
}

bool TMemRegistryStore::CreateKey(HKEY root, const String& path) {
  int r = RootIndex(root);
  // The whole path is checked before the first node is made, so an invalid name deep in the path
  // leaves no half-made keys above it.
  if (r < 0 || !RegistryStore::IsValidKeyPath(path)) return false;
  TRegKeyNode* node = FRoots[static_cast<std::size_t>(r)].get();
  bool changed = false;
  for (const String& name : SplitPath(path)) {
    bool created = false;
    node = node->AddChild(name, created);
    changed = changed || created;
  }
  if (changed) Changed();
  return true;
}

// The node is removed through its parent: "A\B\C" is split into the parent "A\B" and the name "C".
// For a single name the parent path is "", which Find resolves to the root node. The empty path is
// refused, so root keys cannot be deleted.
bool TMemRegistryStore::DeleteKey(HKEY root, const String& path) {
  std::vector<String> names = SplitPath(path);
  if (names.empty()) return false;
  String last = names.back();
  names.pop_back();
  String parentPath;
  for (const String& n : names) parentPath += (parentPath.empty() ? "" : "\\") + n;
  TRegKeyNode* parent = Find(root, parentPath);
  if (!parent || !parent->RemoveChild(last)) return false;
  Changed();
  return true;
}

bool TMemRegistryStore::GetKeyNames(HKEY root, const String& path,
                                    std::vector<String>& names) const {
  names.clear();
  const TRegKeyNode* node = Find(root, path);
  if (!node) return false;
  for (const auto& k : node->Keys) names.push_back(k->Name);
  return true;
}

bool TMemRegistryStore::GetValueNames(HKEY root, const String& path,
                                      std::vector<String>& names) const {
  names.clear();
  const TRegKeyNode* node = Find(root, path);
  if (!node) return false;
  for (const auto& v : node->Values) names.push_back(v.Name);
  return true;
}

// `value` is written only on success; key and value being absent are not told apart.
bool TMemRegistryStore::GetValue(HKEY root, const String& path, const String& name,
                                 TRegValue& value) const {
  const TRegKeyNode* node = Find(root, path);
  const TRegKeyNode::Value* v = node ? node->FindValue(name) : nullptr;
  if (!v) return false;
  value = v->Data;
  return true;
}

bool TMemRegistryStore::SetValue(HKEY root, const String& path, const String& name,
                                 const TRegValue& value) {
  // Keeps out what the file could not give back: FormatValue would write an unknown type as
  // binary, and an integer of another size as 0.
  if (value.Type == rdUnknown || (value.Type == rdInteger && value.Data.size() != 4)) return false;
  TRegKeyNode* node = Find(root, path);
  if (!node) return false;
  // Changed() is called only when the data differ, yet the result is true either way, since the
  // value is then as asked.
  if (node->SetValue(name, value)) Changed();
  return true;
}

bool TMemRegistryStore::DeleteValue(HKEY root, const String& path, const String& name) {
  TRegKeyNode* node = Find(root, path);
  if (!node || !node->RemoveValue(name)) return false;
  Changed();
  return true;
}

void TMemRegistryStore::Clear() {
  for (auto& r : FRoots) r->Clear();
  Changed();
}

// The first line begins with ';', which the parser ignores, so the result can be given to
// LoadFromText as it is.
String TMemRegistryStore::SaveToText() const {
  String out = "; Registry of the IDE model: one section per key, one line per value.\n";
  for (std::size_t i = 0; i < RootKeyCount; ++i)
    AppendKey(out, RootKeys[i].Name, *FRoots[i], false);
  return out;
}

void TMemRegistryStore::LoadFromText(const String& text, const String& source) {
  std::vector<std::unique_ptr<TRegKeyNode>> roots;
  std::vector<String> skipped;
  MakeRoots(roots);
  // Works on local trees and a local list. If the parser raises, these are freed and the store
  // keeps its old content and its old list of skipped lines.
  TRegFileParser(text, source, roots, skipped).Run();
  FRoots = std::move(roots);
  FSkippedLines = std::move(skipped);
  Changed();
}

// ---------------------------------------------------------------------------------------------
TFileRegistryStore::TFileRegistryStore(const String& fileName) : FFileName(fileName) {
  SettingsIO::RemoveStaleTemporaries(fileName);
  String bytes, error;
  switch (SettingsIO::ReadWholeFile(fileName, bytes, error)) {
    case SettingsIO::TReadResult::Missing:
      break;
    case SettingsIO::TReadResult::Failed:
      // Raising here, rather than starting empty, keeps a later Flush from replacing a file that
      // could not be read. The destructor does not run for an object whose constructor raised, so
      // nothing is written.
      throw ERegistryException(SysUtils::Format(SRegFileReadError, {fileName, error}));
    case SettingsIO::TReadResult::Read:
      LoadFromText(bytes, fileName);
      break;
  }
  // What was just loaded is what the file holds, so the store starts unmodified. It must come
  // after LoadFromText, which reports a change.
  FModified = false;
}

TFileRegistryStore::~TFileRegistryStore() {
  try {
    Flush();
  } catch (...) {
    // No exception leaves a destructor; Flush before freeing the store to learn of a failure.
  }
}

void TFileRegistryStore::Flush() {
  if (!FModified) return;
  String error = SettingsIO::WriteFileAtomically(FFileName, SaveToText());
  if (!error.empty())
    throw ERegistryException(SysUtils::Format(SRegFileWriteError, {FFileName, error}));
  // Reached only when the write succeeded. After a failure the store stays modified, and the next
  // Flush tries again.
  FModified = false;
  ++FWriteCount;
}

namespace RegistryStore {
String QuoteText(const String& text) {
  String out;
  AppendQuoted(out, text);
  return out;
}

String FormatValue(const TRegValue& value) {
  String out;
  switch (value.Type) {
    case rdString:
      AppendQuoted(out, value.Data);
      break;
    case rdExpandString:
      out += "expand:";
      AppendQuoted(out, value.Data);
      break;
    case rdInteger: {
      char buf[16];
      // Eight digits with leading zeros: 255 becomes dword:000000ff. That is 14 characters and the
      // terminating zero, which fits the buffer.
      std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(value.AsCardinal()));
      out += buf;
      break;
    }
    case rdBinary:
    case rdUnknown:  // never stored: SetValue refuses it
      out += "hex:";
      // Two digits per byte with commas between them, as the parser expects: the bytes 1 and 171
      // give hex:01,ab, and empty data gives just "hex:".
      for (std::size_t i = 0; i < value.Data.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value.Data[i]);
        if (i > 0) out += ',';
        out += HexDigits[c >> 4];
        out += HexDigits[c & 15];
      }
      break;
  }
  return out;
}
}  // namespace RegistryStore
