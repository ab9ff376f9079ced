#include "ideaccess/VersionInfo.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>

QM_DEFINE_CLASS(TVersionStringValue)
QM_DEFINE_CLASS(TVersionInfo)

namespace {
constexpr const char* SUnableToLoad = "Unable to load version info resource";
constexpr const char* SInvalidResource = "Invalid version resource";
constexpr const char* SKeyNotFound = "Key not found";
constexpr const char* STooLarge = "Version info block too large";
constexpr const char* SZeroInText = "A version key or value cannot hold a zero character";

constexpr DWORD FixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t FixedInfoSize = sizeof(VS_FIXEDFILEINFO);
// GetFixedFileInfo fills the struct as 13 consecutive DWORDs, which works only while it has no
// padding or further fields.
static_assert(FixedInfoSize == 52);
constexpr std::size_t MaxBlockSize = 0xFFFF;

constexpr std::u16string_view RootKey = u"VS_VERSION_INFO";
constexpr std::u16string_view StringFileInfoKey = u"StringFileInfo";
constexpr std::u16string_view VarFileInfoKey = u"VarFileInfo";

// Raised inside the parse only; GetInfo turns every failure into false.
struct TInvalidBlock {};
[[noreturn]] void Invalid() {
  throw TInvalidBlock{};
}

// Adds 3 and clears the low two bits: 5 becomes 8, while 8 stays 8.
constexpr std::size_t Align4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

// Assembled low byte first, so neither alignment nor the machine's byte order matters. No bounds
// are checked here or in Read32; callers first make sure that enough bytes remain.
Word Read16(const Byte* p) {
  return static_cast<Word>(p[0] | (p[1] << 8));
}
DWORD Read32(const Byte* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// One node's header as read: [Start, End) is the node, Content where its value begins (after
// the key and its padding, never beyond End).
struct TNodeHeader {
  std::size_t Start = 0, End = 0, Content = 0;
  Word ValueLength = 0, Type = 0;
  std::u16string Key;
};

// Reads the header of the node at `at`, which must lie inside [at, parentEnd).
TNodeHeader ReadHeader(const Byte* data, std::size_t at, std::size_t parentEnd) {
  // The first comparison keeps the unsigned subtraction after it from wrapping.
  if (at > parentEnd || parentEnd - at < 6) Invalid();
  TNodeHeader h;
  h.Start = at;
  const Word length = Read16(data + at);
  h.ValueLength = Read16(data + at + 2);
  h.Type = Read16(data + at + 4);
  if (length < 8 || length > parentEnd - at) Invalid();  // 6 bytes and at least the key's zero
  h.End = at + length;
  std::size_t k = at + 6;
  // k moves by 2 only after 2 bytes were found to remain, so it never passes h.End and the
  // subtraction cannot wrap.
  for (;;) {
    if (h.End - k < 2) Invalid();  // the key has no zero code unit inside the node
    const auto unit = static_cast<char16_t>(Read16(data + k));
    k += 2;
    if (unit == 0) break;
    h.Key.push_back(unit);
  }
  // A node without a value may end right after its key, unpadded: with a one-character key at
  // offset 0, k is 10 and aligns to 12, but End is 10. The clamp keeps callers' End - Content from
  // wrapping.
  h.Content = std::min(Align4(k), h.End);
  return h;
}

String ToUtf8(std::u16string_view text) {
  String out;
  if (!Windows::TryUtf16ToUtf8(text, out)) Invalid();
  return out;
}

// The text of a binary value: its code units as UTF-16, an unpaired surrogate as U+FFFD.
String LenientUtf8(std::u16string units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      ++i;  // a pair
    else if (high || low)
      units[i] = 0xFFFD;
  }
  return Windows::Utf16ToUtf8(units);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A string table's key: eight hexadecimal digits, the language then the code page.
void ParseTableKey(const std::u16string& key, Integer& language, Integer& codePage) {
  if (key.size() != 8) Invalid();
  Integer value[2] = {0, 0};
  for (std::size_t i = 0; i < 8; ++i) {
    int d = HexDigit(key[i]);
    if (d < 0) Invalid();
    // i / 4 sends the first four digits to value[0] and the last four to value[1]: "040904E4"
    // gives 0x0409 (1033) and 0x04E4 (1252).
    value[i / 4] = value[i / 4] * 16 + d;
  }
  language = value[0];
  codePage = value[1];
}

// The writer of a block: a byte buffer whose offset 0 is the block's start.
class TBlockWriter {
 public:
  std::vector<Byte> Bytes;

  std::size_t Size() const { return Bytes.size(); }
  // Alignment counts from the buffer's start, which is the block's start, so it agrees with the
  // offsets Parse computes.
  void Pad() {
    while (Bytes.size() % 4) Bytes.push_back(0);
  }
  void Put16(Word v) {
    Bytes.push_back(static_cast<Byte>(v));
    Bytes.push_back(static_cast<Byte>(v >> 8));
  }
  void Put32(DWORD v) {
    Put16(static_cast<Word>(v));
    Put16(static_cast<Word>(v >> 16));
  }
  void PutText(std::u16string_view text) {
    for (char16_t c : text) Put16(static_cast<Word>(c));
    Put16(0);
  }
  void PutBytes(const Byte* p, std::size_t n) { Bytes.insert(Bytes.end(), p, p + n); }
  // A node's header with a length to be patched; answers the node's start.
  std::size_t Header(Word valueLength, Word type, std::u16string_view key) {
    // Padding comes before the start is taken, so it belongs to the parent's length and not to
    // this node or to the sibling already closed.
    Pad();
    std::size_t start = Bytes.size();
    Put16(0);
    Put16(valueLength);
    Put16(type);
    PutText(key);
    Pad();
    return start;
  }
  // Sets the node's wLength to the bytes from its start to here. Lengths beyond 16 bits are
  // caught by the block's size check before anything is written out.
  void Close(std::size_t start) {
    // Everything in the buffer after the start counts, so Close must come after the node's last
    // child and before the next sibling's Header.
    const std::size_t length = Bytes.size() - start;
    Bytes[start] = static_cast<Byte>(length);
    Bytes[start + 1] = static_cast<Byte>(length >> 8);
  }
};

// The reverse of ParseTableKey: 1033 and 1252 give "040904E4". The masks hold each half to four
// digits.
String TableKeyText(Integer language, Integer codePage) {
  return SysUtils::IntToHex(language & 0xFFFF, 4) + SysUtils::IntToHex(codePage & 0xFFFF, 4);
}
}  // namespace

// A string table inside a "StringFileInfo": the exposed one (the last of the block) is rebuilt
// from the keys, the others are bytes of the block.
struct TVersionInfo::TStringTable {
  // Start and Length locate the table in FBuffer; its bytes are not copied until the block is
  // saved.
  std::size_t Start = 0, Length = 0;
  bool Exposed = false;
};

// A child of the root: a "StringFileInfo" is rebuilt around its tables, any other child is
// written back as the bytes it was.
struct TVersionInfo::TRootChild {
  std::size_t Start = 0, Length = 0;
  bool IsStringFileInfo = false;
  Word Type = 0;
  std::vector<TStringTable> Tables;
};

TVersionInfo::TVersionInfo(HINSTANCE module)
    : FModule(module), FKeys(std::make_unique<TStringList>()) {
  HRSRC resource = Windows::FindResource(module, MAKEINTRESOURCE(1), RT_VERSION);
  if (resource) FResource = Windows::LoadResource(module, resource);
  const void* data = FResource ? Windows::LockResource(FResource) : nullptr;
  if (!data) throw Exception(SUnableToLoad);
  // The resource is read in place, so FResource stays loaded until the destructor.
  FBuffer = static_cast<const Byte*>(data);
  FSize = Windows::SizeofResource(module, resource);
}

// A null block gets size 0 whatever was passed, so the first ReadHeader fails before touching the
// pointer.
TVersionInfo::TVersionInfo(const void* block, std::size_t size)
    : FBuffer(static_cast<const Byte*>(block)),
      FSize(block ? size : 0),
      FKeys(std::make_unique<TStringList>()) {}

TVersionInfo::~TVersionInfo() {
  Reset();
  if (FResource) Windows::FreeResource(FResource);
}

void TVersionInfo::Reset() {
  // The list holds plain pointers, so the value objects are deleted here before Clear drops them.
  for (int i = 0; i < FKeys->GetCount(); ++i) delete FKeys->GetObject(i);
  FKeys->Clear();
  FTranslations.clear();
  FFixedInfo.clear();
  FChildren.clear();
  FTableKey.clear();
  FTableType = 0;
  FHasTable = false;
}

bool TVersionInfo::GetInfo() {
  // Parsing again would start with Reset and lose the keys set since, so a completed parse is
  // never repeated.
  if (FParsed) return true;
  try {
    Parse();
    FParsed = true;
  } catch (...) {
    // A parse can fail halfway, with some keys and children already stored; they are dropped so
    // that no caller sees part of a block.
    Reset();
  }
  return FParsed;
}

void TVersionInfo::Parse() {
  Reset();
  const Byte* data = FBuffer;
  const TNodeHeader root = ReadHeader(data, 0, FSize);
  std::size_t pos = root.Content;
  if (root.ValueLength != 0) {
    if (root.ValueLength < FixedInfoSize || root.ValueLength > root.End - pos) Invalid();
    if (Read32(data + pos) != FixedInfoSignature) Invalid();
    FFixedInfo.assign(data + pos, data + pos + root.ValueLength);
    pos = Align4(pos + root.ValueLength);
  }

  while (pos < root.End) {
    const TNodeHeader child = ReadHeader(data, pos, root.End);
    TRootChild entry;
    entry.Start = child.Start;
    entry.Length = child.End - child.Start;
    entry.Type = child.Type;
    if (child.Key == StringFileInfoKey) {
      entry.IsStringFileInfo = true;
      for (std::size_t t = child.Content; t < child.End;) {
        const TNodeHeader table = ReadHeader(data, t, child.End);
        Integer language = 0, codePage = 0;
        ParseTableKey(table.Key, language, codePage);
        // Only the last table's keys remain.
        for (int i = 0; i < FKeys->GetCount(); ++i) delete FKeys->GetObject(i);
        FKeys->Clear();
        for (std::size_t s = table.Content; s < table.End;) {
          const TNodeHeader str = ReadHeader(data, s, table.End);
          const bool binary = str.Type != 1;
          std::u16string value;
          if (str.ValueLength != 0) {
            std::size_t v = str.Content;
            for (;;) {
              if (str.End - v < 2) {
                if (binary) break;  // a binary value ends with its node
                Invalid();          // a text has its zero code unit inside the string's node
              }
              const auto unit = static_cast<char16_t>(Read16(data + v));
              v += 2;
              if (unit == 0) break;
              value.push_back(unit);
            }
          }
          auto valueObject = std::make_unique<TVersionStringValue>(
              binary ? LenientUtf8(value) : ToUtf8(value), language, codePage);
          if (binary)
            valueObject->SetRawValue(str.Type, str.ValueLength,
                                     std::vector<Byte>(data + str.Content, data + str.End));
          FKeys->AddObject(ToUtf8(str.Key), valueObject.get());
          valueObject.release();
          s = Align4(str.End);
        }
        entry.Tables.push_back({table.Start, table.End - table.Start, false});
        FTableKey = table.Key;
        FTableType = table.Type;
        FHasTable = true;
        t = Align4(table.End);
      }
    } else if (child.Key == VarFileInfoKey) {
      for (std::size_t v = child.Content; v < child.End;) {
        const TNodeHeader var = ReadHeader(data, v, child.End);
        FTranslations.clear();  // only the last Var's values remain
        for (std::size_t at = var.Content; var.End - at >= 4; at += 4)
          FTranslations.push_back(Read32(data + at));
        v = Align4(var.End);
      }
    }
    FChildren.push_back(std::move(entry));
    pos = Align4(child.End);
  }

  // The exposed table is the last one read.
  TStringTable* exposed = nullptr;
  for (auto it = FChildren.rbegin(); it != FChildren.rend() && !exposed; ++it)
    if (it->IsStringFileInfo && !it->Tables.empty()) exposed = &it->Tables.back();
  if (exposed) exposed->Exposed = true;
}

void TVersionInfo::CheckIndex(int i, int count) {
  if (i < 0 || i >= count) throw ERangeError(RtlConsts::SRangeError);
}

int TVersionInfo::GetKeyCount() {
  return GetInfo() ? FKeys->GetCount() : 0;
}

String TVersionInfo::GetKeyName(int i) {
  // GetKeyCount parses if needed and gives 0 for an invalid block, so every index is then out of
  // range.
  CheckIndex(i, GetKeyCount());
  return FKeys->Get(i);
}

// The object stays the list's property; the pointer is good until SetKeyValue removes the key or
// this TVersionInfo is destroyed.
const TVersionStringValue* TVersionInfo::GetKeyData(int i) {
  CheckIndex(i, GetKeyCount());
  return static_cast<const TVersionStringValue*>(FKeys->GetObject(i));
}

String TVersionInfo::GetKeyValue(const String& name) {
  if (!GetInfo()) throw Exception(SKeyNotFound);
  int i = FKeys->IndexOf(name);
  if (i < 0) throw Exception(SKeyNotFound);
  return static_cast<TVersionStringValue*>(FKeys->GetObject(i))->GetValue();
}

void TVersionInfo::SetKeyValue(const String& name, const String& value) {
  if (!GetInfo()) throw Exception(SInvalidResource);
  // Both texts are checked before the list is touched, so a refused call leaves the keys as they
  // were.
  for (const String* text : {&name, &value}) {
    (void)Windows::Utf8ToUtf16(*text);  // raises EConvertError for ill-formed UTF-8
    if (text->find('\0') != String::npos) throw EConvertError(SZeroInText);
  }
  int i = FKeys->IndexOf(name);
  if (i < 0) {
    // A missing key is first added with an empty value so that both cases continue alike; a blank
    // value for a new name therefore adds the key and removes it again.
    auto valueObject = std::make_unique<TVersionStringValue>(String(), 0, 0);
    i = FKeys->AddObject(name, valueObject.get());
    valueObject.release();
  }
  auto* valueObject = static_cast<TVersionStringValue*>(FKeys->GetObject(i));
  // Trim serves the test only: " 1.0 " is stored with its blanks.
  if (SysUtils::Trim(value).empty()) {
    FKeys->Delete(i);
    delete valueObject;
  } else {
    valueObject->SetValue(value);
  }
}

bool TVersionInfo::GetFixedFileInfo(VS_FIXEDFILEINFO& info) {
  if (!GetInfo() || FFixedInfo.size() < FixedInfoSize) return false;
  DWORD fields[FixedInfoSize / 4];
  // Decodes the stored little-endian bytes into native DWORDs; bytes beyond the first 52 are not
  // handed out.
  for (std::size_t k = 0; k < FixedInfoSize / 4; ++k) fields[k] = Read32(FFixedInfo.data() + 4 * k);
  std::memcpy(&info, fields, FixedInfoSize);
  return true;
}

int TVersionInfo::GetTranslationCount() {
  return GetInfo() ? static_cast<int>(FTranslations.size()) : 0;
}

DWORD TVersionInfo::GetTranslation(int i) {
  CheckIndex(i, GetTranslationCount());
  return FTranslations[static_cast<std::size_t>(i)];
}

void TVersionInfo::SaveToStream(TStream* stream) {
  if (!GetInfo()) throw Exception(SInvalidResource);
  TBlockWriter w;
  const std::size_t root = w.Header(static_cast<Word>(FFixedInfo.size()), 0, RootKey);
  w.PutBytes(FFixedInfo.data(), FFixedInfo.size());

  auto writeTable = [&](std::u16string_view key, Word type) {
    const std::size_t table = w.Header(0, type, key);
    for (int i = 0; i < FKeys->GetCount(); ++i) {
      const auto* key = static_cast<const TVersionStringValue*>(FKeys->GetObject(i));
      const std::u16string name = Windows::Utf8ToUtf16(FKeys->Get(i));
      if (key->HasRawValue()) {
        const std::size_t str = w.Header(key->GetRawValueLength(), key->GetRawType(), name);
        w.PutBytes(key->GetRawBytes().data(), key->GetRawBytes().size());
        w.Close(str);
        continue;
      }
      std::u16string value = Windows::Utf8ToUtf16(key->GetValue());
      const std::size_t units = value.size() + 1;
      const std::size_t str =
          w.Header(static_cast<Word>(std::min<std::size_t>(units, 0xFFFF)), 1, name);
      w.PutText(value);
      w.Close(str);
    }
    w.Close(table);
  };
  auto writeStringFileInfo = [&](const TRootChild* child) {
    const std::size_t sfi = w.Header(0, child ? child->Type : 0, StringFileInfoKey);
    if (child) {
      for (const TStringTable& table : child->Tables) {
        if (table.Exposed) {
          writeTable(FTableKey, FTableType);
        } else {
          w.Pad();
          w.PutBytes(FBuffer + table.Start, table.Length);
        }
      }
    } else {
      // No table was read: the keys go under the first translation, or under language and code
      // page 0 without one.
      const DWORD translation = FTranslations.empty() ? 0 : FTranslations.front();
      writeTable(Windows::Utf8ToUtf16(TableKeyText(static_cast<Integer>(translation & 0xFFFF),
                                                   static_cast<Integer>(translation >> 16))),
                 0);
    }
    w.Close(sfi);
  };

  if (!FHasTable && FKeys->GetCount() > 0) writeStringFileInfo(nullptr);
  for (const TRootChild& child : FChildren) {
    if (child.IsStringFileInfo) {
      writeStringFileInfo(&child);
    } else {
      w.Pad();
      w.PutBytes(FBuffer + child.Start, child.Length);
    }
  }
  w.Close(root);
  if (w.Size() > MaxBlockSize) throw Exception(STooLarge);
  stream->WriteBuffer(w.Bytes.data(), static_cast<Longint>(w.Size()));
}
