// Unit QMSettings: reading stored settings without letting them stop the add-in.
//
// Every setting the add-in reads from the registry, its own sections and the IDE keys it
// consults alike, is read through TQMSettingsReader. What is stored never raises there:
// - an absent value reads as its default;
// - a value of the wrong type (a binary value where a text or number is read, a text where
//   binary is read, ...) reads as its default and is reported in the IDE's message view, once
//   per value while the add-in is loaded: "Quillmate: <key>\<name> is not of the expected
//   type; the default is used";
// - a number that does not fit its setting reads as its default, without a report (a text that
//   is no number, as the class library reads it, is treated the same way).
// Counts stored beside numbered values are held to the numbers present (ReadNumbers).
//
// The reader only reads: it opens no key for writing and never creates one.
#pragma once

#include "rtl/Registry.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"

#include <initializer_list>
#include <vector>

class TStrings;

class TQMSettingsReader : public TRegistry {
  QM_CLASS(TQMSettingsReader, TRegistry)
 public:
  // Reads below `keyPath` (below HKEY_CURRENT_USER; GetQMRegPath for the add-in's own settings).
  explicit TQMSettingsReader(const String& keyPath);

  // A text or expandable text.
  String ReadString(const String& section, const String& ident, const String& defaultValue);
  // The same for a value that is left out when it is not a text: true with `value` set when a
  // text is stored, false when the value is absent or (reported) of another type.
  bool TryReadString(const String& section, const String& ident, String& value);
  // A text holding a decimal number, or an integer value.
  Longint ReadInteger(const String& section, const String& ident, Longint defaultValue);
  // The same, held to low .. high: a number outside reads as the default.
  Longint ReadInteger(const String& section, const String& ident, Longint defaultValue, Longint low,
                      Longint high);
  // As ReadInteger; any number but 0 is true.
  bool ReadBool(const String& section, const String& ident, bool defaultValue);
  // A shortcut, the class library's 16-bit key code (default 0). A stored number that does not
  // fit 16 bits, as unsigned (0 .. 65535) or as signed (-32768 .. -1, the same code), reads 0.
  TShortCut ReadShortCut(const String& section, const String& ident);
  // A binary value as a text: its bytes up to the first zero byte (all when there is none).
  String ReadBinaryString(const String& section, const String& ident, const String& defaultValue);

  // The numbers of a section's numbered entries, ascending: every n below the stored count
  // `countIdent` (read as ReadInteger, default 0; a negative count is 0) for which a value named
  // after one of `formats` ("Title%d", ...) exists. An entry counts when any of its values
  // exists; its absent values take their defaults. A number holding no value at all makes no
  // entry, so the entries never outnumber the values stored: a huge count beside a huge number
  // ("Count"=2000000000 beside "Title1999999999") gives one entry, not two thousand million.
  std::vector<int> ReadNumbers(const String& section, const String& countIdent,
                               std::initializer_list<const char*> formats);

  // The section's value names, in the order they were stored (`strings` is cleared first).
  void ReadSection(const String& section, TStrings* strings);

 private:
  String SectionPath(const String& section) const;
  // The value, or false when it is absent.
  bool Get(const String& section, const String& ident, TRegValue& value) const;
  // Reports a value of the wrong type (once) and hands back the default.
  template <class T>
  T WrongType(const String& section, const String& ident, T defaultValue) const;

  String FKeyPath;
};

namespace QMSettings {
// The number n of a value named `prefix` followed by n in decimal as "%d" writes it (no sign, no
// leading zero, below INT_MAX), or -1 when the name is not of that form; the prefix compares
// ignoring case, as value and key names do. What every reader of numbered entries goes by.
int NumberAfter(const String& name, const String& prefix);
// The line that reports a value of the wrong type: the key's path below the current user, the
// value's name.
String WrongTypeMessage(const String& keyPath, const String& name);
// Adds that line to the IDE's message view, unless it was added already since the last
// ForgetReports; without the IDE's message services nothing is shown.
void ReportWrongType(const String& keyPath, const String& name);
// Starts a new load of the add-in: every value is reported again.
void ForgetReports();
}  // namespace QMSettings
