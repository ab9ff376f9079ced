// The run-time's IniFiles unit: INI files of sections holding "name=value" lines.
//
// Rules every INI class here follows (those of the Windows profile routines):
// - Section and key names compare ignoring the case of ASCII letters. Names given by a caller
//   are trimmed of blanks (spaces and tabs), as names in the file are.
// - A line "[name]" (blanks allowed around it) starts a section; a line whose first non-blank
//   character is ';' is a comment; a line "name=value" inside a section is a key, its name and
//   value trimmed of the blanks around '=' and at the ends; quotes are kept as they are. Every
//   other line (lines before the first section, lines without '=', comments) is foreign: it is
//   never read as a key and is written back as it was.
// - When a section name occurs twice, the first section is the one read and written; a key
//   occurring twice in a section likewise (the first one counts).
// - Writing keeps every line it does not change, with the line breaks the file had (those of its
//   first line break; CR LF for a new file). A new key goes after the last non-blank line of its
//   section; a new section goes at the end of the file, after a blank line.
// - Reading never creates the file. A file that exists but cannot be read reads as empty, and
//   is never overwritten: writing to it raises.
// - Names and values that the file could not give back (a line break anywhere, a key name with
//   '=' or starting with '[' or ';', a section name with ']') raise EIniFileException on
//   writing, so that no write can corrupt the file's structure.
#pragma once

#include "rtl/System.h"

#include <memory>

class TStrings;
class TIniDocument;

namespace IniFiles {
// The file's name and the system's reason.
inline constexpr const char* SIniFileWriteError = "Unable to write to %s: %s";
inline constexpr const char* SIniFileNotRead = "it exists but could not be read";
inline constexpr const char* SIniInvalidSection = "Invalid section name '%s'";
inline constexpr const char* SIniInvalidKey = "Invalid key name '%s'";
inline constexpr const char* SIniInvalidValue = "Invalid value for '%s': it holds a line break";
}  // namespace IniFiles

class TCustomIniFile : public TObject {
  QM_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const String& fileName) : FFileName(fileName) {}
  ~TCustomIniFile() override = default;

  const String& GetFileName() const noexcept { return FFileName; }

  // A key that is present reads its value, also when that is empty; an absent key reads
  // `defaultValue`.
  virtual String ReadString(const String& section, const String& ident,
                            const String& defaultValue) = 0;
  virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
  // The value as an integer: decimal, "$" hex or "0x" hex, 32 bits; `defaultValue` when the key
  // is absent, empty or holds no such number.
  virtual Longint ReadInteger(const String& section, const String& ident, Longint defaultValue);
  virtual void WriteInteger(const String& section, const String& ident, Longint value);
  // Nonzero integers read as true, zero as false; the words "true" and "false" (any case) are
  // also understood; anything else reads `defaultValue`. Writing gives "1" or "0".
  virtual bool ReadBool(const String& section, const String& ident, bool defaultValue);
  virtual void WriteBool(const String& section, const String& ident, bool value);

  // Each of these clears `strings` first, then fills it in file order.
  virtual void ReadSection(const String& section, TStrings* strings) = 0;        // key names
  virtual void ReadSections(TStrings* strings) = 0;                              // section names
  virtual void ReadSectionValues(const String& section, TStrings* strings) = 0;  // "name=value"
  virtual void EraseSection(const String& section) = 0;
  virtual void DeleteKey(const String& section, const String& ident) = 0;
  virtual void UpdateFile() = 0;

  // True when a section of that name is present, also when it holds no key.
  virtual bool SectionExists(const String& section);
  virtual bool ValueExists(const String& section, const String& ident);

 private:
  String FFileName;
};

// The INI file on disk, written through: every change reaches the file at once (as the Windows
// profile routines write), atomically, so a crash never leaves a half-written file and no change
// waits in memory to be lost. The file is read once, when the object is made; changes made to
// the file by others while the object lives are not seen and are overwritten by its next write.
// A write that fails raises EIniFileException "Unable to write to <file>: <reason>"; the change
// stays in memory and UpdateFile (or the destructor, silently) tries again.
class TIniFile : public TCustomIniFile {
  QM_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const String& fileName);
  ~TIniFile() override;

  String ReadString(const String& section, const String& ident,
                    const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  // Writes a change that a failed write left in memory; does nothing otherwise.
  void UpdateFile() override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;

 private:
  void Changed();
  std::unique_ptr<TIniDocument> FDoc;
  bool FLoaded = true;  // false: the file exists but could not be read, so it is never replaced
  bool FDirty = false;  // a change that a failed write left in memory only
};

// The INI file held in memory, as the class library's TMemIniFile: changes reach the file only
// through UpdateFile (atomically, raising EIniFileException on failure); freeing the object
// without UpdateFile discards them.
class TMemIniFile : public TCustomIniFile {
  QM_CLASS(TMemIniFile, TCustomIniFile)
 public:
  explicit TMemIniFile(const String& fileName);
  ~TMemIniFile() override;

  String ReadString(const String& section, const String& ident,
                    const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  void UpdateFile() override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;

  // The whole text, one line per line; SetStrings replaces it (nothing is written).
  void GetStrings(TStrings* strings);
  void SetStrings(TStrings* strings);
  void Clear();

 private:
  std::unique_ptr<TIniDocument> FDoc;
  bool FLoaded = true;  // false: the file exists but could not be read, so it is never replaced
};
