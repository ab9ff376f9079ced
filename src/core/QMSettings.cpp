/*
 * Turns registry values into typed settings, putting a default in place of whatever is absent or
 * of the wrong type. A typed read joins the reader's key path with the section, fetches the value
 * through Get and checks its type before using the data; a mismatch goes to WrongType, which
 * reports it and hands the default back. ReadBool, ReadShortCut and the count in ReadNumbers go
 * through ReadInteger and so share its handling. The set of names already reported belongs to the
 * whole module, not to one reader, and lasts until ForgetReports empties it.
 */
#include "core/QMSettings.h"

#include "ideaccess/dvOTA.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/RegistryStore.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

QM_DEFINE_CLASS(TQMSettingsReader)

namespace {
bool IsText(TRegDataType type) {
  return type == rdString || type == rdExpandString;
}

// The values reported since the last ForgetReports, by upper-case "<key>\<name>" (key and value
// names compare ignoring case).
std::set<String>& Reported() {
  // Made on first use and then shared by all readers, so two readers of the same key report a
  // value once between them.
  static std::set<String> reported;
  return reported;
}

// "Title%d" -> "Title": the formats name their number last.
String PrefixOf(const char* format) {
  // Whatever follows "%d" is dropped, and a format without "%d" is its own prefix.
  const String text(format);
  const std::size_t cut = text.find("%d");
  return cut == String::npos ? text : text.substr(0, cut);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TQMSettingsReader::TQMSettingsReader(const String& keyPath)
    : TRegistry(KEY_READ), FKeyPath(RegistryStore::NormalizeKeyPath(keyPath)) {
  SetRootKey(HKEY_CURRENT_USER);
}

String TQMSettingsReader::SectionPath(const String& section) const {
  return RegistryStore::JoinKeyPath(FKeyPath, section);
}

bool TQMSettingsReader::Get(const String& section, const String& ident, TRegValue& value) const {
  return GetValueAt(SectionPath(section), ident, value);
}

// The default's type selects T, so one return statement both reports and answers. TryReadString
// passes false, which there means "no text" rather than a stored default.
template <class T>
T TQMSettingsReader::WrongType(const String& section, const String& ident, T defaultValue) const {
  QMSettings::ReportWrongType(SectionPath(section), ident);
  return defaultValue;
}

String TQMSettingsReader::ReadString(const String& section, const String& ident,
                                     const String& defaultValue) {
  String text;
  // A stored empty text counts as present and is returned as such; the default stands in only when
  // TryReadString fails.
  return TryReadString(section, ident, text) ? text : defaultValue;
}

bool TQMSettingsReader::TryReadString(const String& section, const String& ident, String& text) {
  TRegValue value;
  if (!Get(section, ident, value)) return false;
  if (!IsText(value.Type)) return WrongType(section, ident, false);
  text = value.Data;
  return true;
}

Longint TQMSettingsReader::ReadInteger(const String& section, const String& ident,
                                       Longint defaultValue) {
  TRegValue value;
  if (!Get(section, ident, value)) return defaultValue;
  if (IsText(value.Type)) {
    Integer n = 0;
    // A text that is no number falls back without a report, because its registry type is an
    // accepted one.
    return SysUtils::TryStrToInt(value.Data, n) ? n : defaultValue;
  }
  if (value.Type != rdInteger) return WrongType(section, ident, defaultValue);
  // The unsigned 32 bits are taken as signed, so a stored 0xFFFFFFFF reads as -1.
  return static_cast<Integer>(value.AsCardinal());
}

Longint TQMSettingsReader::ReadInteger(const String& section, const String& ident,
                                       Longint defaultValue, Longint low, Longint high) {
  const Longint n = ReadInteger(section, ident, defaultValue);
  // The default is not held to the range itself: with 1 .. 10 and default 0, a stored 50 reads as
  // 0.
  return n >= low && n <= high ? n : defaultValue;
}

bool TQMSettingsReader::ReadBool(const String& section, const String& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

TShortCut TQMSettingsReader::ReadShortCut(const String& section, const String& ident) {
  // Signed and unsigned spellings of a code meet in the cast: -32768 and 32768 both give 0x8000. A
  // stored 70000 is outside the range and gives 0.
  return static_cast<TShortCut>(ReadInteger(section, ident, 0, -0x8000, 0xFFFF));
}

String TQMSettingsReader::ReadBinaryString(const String& section, const String& ident,
                                           const String& defaultValue) {
  TRegValue value;
  if (!Get(section, ident, value)) return defaultValue;
  if (value.Type != rdBinary) return WrongType(section, ident, defaultValue);
  // The data may hold zero bytes, so it is cut by hand: the bytes 41 42 00 43 give "AB".
  const std::size_t zero = value.Data.find('\0');
  if (zero != String::npos) value.Data.resize(zero);
  return value.Data;
}

// Walks the names that exist instead of counting up to the stored number, so the work depends on
// the section's size. With count 3, the formats "Title%d" and "Text%d", and the values Title0,
// Title2, Text2 and Title3, the result is 0, 2: Title3 is not below the count, and the two values
// numbered 2 make one entry.
std::vector<int> TQMSettingsReader::ReadNumbers(const String& section, const String& countIdent,
                                                std::initializer_list<const char*> formats) {
  std::vector<int> numbers;
  const Longint stored = ReadInteger(section, countIdent, 0);
  if (stored <= 0) return numbers;
  std::vector<String> prefixes;
  for (const char* format : formats) prefixes.push_back(PrefixOf(format));
  TStringList names;
  ReadSection(section, &names);
  for (int i = 0; i < names.GetCount(); ++i)
    for (const String& prefix : prefixes)
      if (const int n = QMSettings::NumberAfter(names.Get(i), prefix); n >= 0 && n < stored)
        numbers.push_back(n);
  // `unique` removes only neighbouring duplicates, so the sort has to come first.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void TQMSettingsReader::ReadSection(const String& section, TStrings* strings) {
  // Emptied before the key is opened, so an absent section leaves an empty list and no names from
  // an earlier call.
  strings->Clear();
  // Read-only: an absent section is not made, and the key is left again at once.
  if (!OpenKeyReadOnly("\\" + SectionPath(section))) return;
  GetValueNames(strings);
  CloseKey();
}

// ---------------------------------------------------------------------------------------------
namespace QMSettings {
int NumberAfter(const String& name, const String& prefix) {
  // A name no longer than the prefix has no digits left to read, so "Title" alone is no entry.
  if (name.size() <= prefix.size() || !SysUtils::SameText(name.substr(0, prefix.size()), prefix))
    return -1;
  const String digits = name.substr(prefix.size());
  // "Title0" gives 0, but "Title07" is refused; otherwise it would pass for entry 7, whose values
  // are looked up as "Title7".
  if (digits.size() > 1 && digits[0] == '0') return -1;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // Tested after each digit, so n is below INT_MAX before the next multiplication and cannot
    // overflow a long long, however many digits follow. 2147483646 is the largest number accepted.
    if (n >= INT_MAX) return -1;
  }
  return static_cast<int>(n);
}

String WrongTypeMessage(const String& keyPath, const String& name) {
  return "Quillmate: " + keyPath + "\\" + name +
         " is not of the expected type; the default is used";
}

void ReportWrongType(const String& keyPath, const String& name) {
  // `insert` tests and records in one step: its `second` is false when the name was already there.
  if (!Reported().insert(SysUtils::UpperCase(keyPath + "\\" + name)).second) return;
  // Settings are also read where no IDE runs (a feature driven on its own): nothing to show.
  if (!Supports<IOTAMessageServices>(static_cast<IInterface*>(BorlandIDEServices.get()))) return;
  TOTA::AddTitleMessage(WrongTypeMessage(keyPath, name));
}

void ForgetReports() {
  Reported().clear();
}
}  // namespace QMSettings
