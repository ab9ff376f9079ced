// The registry store: where the keys and values that TRegistry reads and writes live. The host
// provides one to the platform (Registry::SetStore, Registry.h); this unit gives the store's
// contract and two stores: one in memory (tests) and one kept in a text file (the IDE model).
//
// Rules every store follows:
// - A key is named by its root key and a normalized path: names joined by '\', no empty name,
//   no '\' at either end ("" is the root key itself). Key and value names compare ignoring the
//   case of ASCII letters and keep the case they were first written with. A key name holds no
//   control character (bytes below 0x20); a value name may hold any byte.
// - Sub-keys and values are listed in the order they were first written.
// - The root keys below always exist and cannot be deleted; other HKEY values name no key.
#pragma once

#include "rtl/System.h"

#include <memory>
#include <vector>

// A root key or open key handle, as Windows passes it.
using HKEY = std::uintptr_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One value: its type and its bytes. Texts hold their bytes without a terminating zero; an
// integer holds four bytes, least significant first (a DWORD); binary data holds its bytes.
struct TRegValue {
  TRegDataType Type = rdUnknown;
  String Data;

  static TRegValue FromText(const String& s, TRegDataType type = rdString) { return {type, s}; }
  static TRegValue FromInteger(Cardinal v);
  static TRegValue FromBinary(const void* bytes, std::size_t count);
  Cardinal AsCardinal() const noexcept;  // the DWORD of an integer value (0 for other values)
  friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

namespace RegistryStore {
// "A\\B\" -> "A\B": the names of a path joined by single '\', without '\' at either end.
String NormalizeKeyPath(const String& path);
// `base` followed by `path`, normalized: "A\" + "B\C" is "A\B\C"; either may be empty.
String JoinKeyPath(const String& base, const String& path);
// True when every name of the normalized path is free of control characters.
bool IsValidKeyPath(const String& normalizedPath) noexcept;
// "HKEY_CURRENT_USER" and so on; "" for a value that names no root key.
String RootKeyName(HKEY root);
bool FindRootKey(const String& name, HKEY& root);  // ignoring case
// A text as the registry file writes it: in double quotes, with \\ \" \r \n \t and \xhh escapes.
String QuoteText(const String& text);
// A value as the registry file writes it after "name=": a quoted text, expand:"...",
// dword:xxxxxxxx or hex:aa,bb.
String FormatValue(const TRegValue& value);
}  // namespace RegistryStore

// The contract between TRegistry and whatever holds the keys. Paths are normalized (see
// above); a call naming a key that does not exist fails (false, or nothing listed).
class TRegistryStore : public TObject {
  QM_CLASS(TRegistryStore, TObject)
 public:
  ~TRegistryStore() override = default;

  virtual bool KeyExists(HKEY root, const String& path) const = 0;
  // Creates the key and every missing key above it; true when the key exists afterwards.
  virtual bool CreateKey(HKEY root, const String& path) = 0;
  // Deletes the key with all its sub-keys; false when it is absent or is a root key.
  virtual bool DeleteKey(HKEY root, const String& path) = 0;
  virtual bool GetKeyNames(HKEY root, const String& path, std::vector<String>& names) const = 0;
  virtual bool GetValueNames(HKEY root, const String& path, std::vector<String>& names) const = 0;
  virtual bool GetValue(HKEY root, const String& path, const String& name,
                        TRegValue& value) const = 0;
  // Sets (or replaces, type and all) the value of an existing key; false when the key is
  // absent or the value is not well formed (rdUnknown, or an integer not of four bytes).
  virtual bool SetValue(HKEY root, const String& path, const String& name,
                        const TRegValue& value) = 0;
  virtual bool DeleteValue(HKEY root, const String& path, const String& name) = 0;
  // Makes every change so far lasting; raises ERegistryException when it cannot.
  virtual void Flush() = 0;
};

class TRegKeyNode;

// The store held in memory: nothing lasts beyond the object. Lookups by name are hashed, so a
// key with thousands of values costs no more per value than one with a few.
class TMemRegistryStore : public TRegistryStore {
  QM_CLASS(TMemRegistryStore, TRegistryStore)
 public:
  TMemRegistryStore();
  ~TMemRegistryStore() override;

  bool KeyExists(HKEY root, const String& path) const override;
  bool CreateKey(HKEY root, const String& path) override;
  bool DeleteKey(HKEY root, const String& path) override;
  bool GetKeyNames(HKEY root, const String& path, std::vector<String>& names) const override;
  bool GetValueNames(HKEY root, const String& path, std::vector<String>& names) const override;
  bool GetValue(HKEY root, const String& path, const String& name, TRegValue& value) const override;
  bool SetValue(HKEY root, const String& path, const String& name, const TRegValue& value) override;
  bool DeleteValue(HKEY root, const String& path, const String& name) override;
  void Flush() override {}

  // Removes every key and value.
  void Clear();

  // The store as text, in the registry file's form (see TFileRegistryStore), and back. Loading
  // replaces the whole content; malformed text raises ERegistryException
  // "Registry file <source>, line <n>: <reason>" and leaves the store as it was. A line that is
  // neither a key nor a value is skipped instead (with the values below it when it starts with
  // '[', as a key that cannot be named), and told of in GetSkippedLines.
  String SaveToText() const;
  void LoadFromText(const String& text, const String& source);
  // One message per line the last LoadFromText skipped: "Registry file <source>, line <n>:
  // neither a key nor a value; the line is skipped" (or "... the line and the values below it
  // are skipped").
  const std::vector<String>& GetSkippedLines() const noexcept { return FSkippedLines; }

 protected:
  // Called after every change of content (not for calls that change nothing).
  virtual void Changed() {}

 private:
  TRegKeyNode* Find(HKEY root, const String& path) const;
  std::vector<std::unique_ptr<TRegKeyNode>> FRoots;  // one per root key, in RootKeys order
  std::vector<String> FSkippedLines;
};

// The store kept in one text file, loaded when the object is made (a missing file is an empty
// registry; one that cannot be read or is malformed raises ERegistryException; the temporaries
// that killed processes left beside it are removed first) and written by Flush, atomically
// (SettingsIO::WriteFileAtomically), only when something changed.
// TRegistry flushes when a key it changed is closed, and the host flushes when the IDE exits;
// so a key with a thousand new values costs one write, and no setting is ever half written.
// The destructor flushes too, silently: call Flush to learn of a failure.
//
// The file, line by line (lines end with LF; CR LF and CR are read too; blanks at either end of
// a line and lines that are empty or start with ';' are ignored):
//   [HKEY_CURRENT_USER\Software\Quillmate]      a key: root name, then the path
//   "Caption"="Tools \"and\" more\r\n"          a text: \\ \" \r \n \t and \xHH escapes
//   "Path"=expand:"%HOME%\\bin"                 an expandable text
//   "Count"=dword:0000000c                      an integer, 1 to 8 hex digits
//   "Template0"=hex:41,42,0d,0a                 binary data (none after the colon: empty)
// Every key is written, parents before children, in the order of their creation; a key section
// names the whole path, so the keys above it need no section of their own. A value belongs to
// the key of the section above it; a later line for the same value replaces the earlier one,
// and a key named twice gathers the values of both sections.
class TFileRegistryStore : public TMemRegistryStore {
  QM_CLASS(TFileRegistryStore, TMemRegistryStore)
 public:
  explicit TFileRegistryStore(const String& fileName);
  ~TFileRegistryStore() override;

  const String& GetFileName() const noexcept { return FFileName; }
  // Writes the file when something changed since the last write; raises ERegistryException
  // "Cannot write registry file <name>: <reason>" on failure (and stays changed, to retry).
  void Flush() override;
  bool IsModified() const noexcept { return FModified; }
  // How many times the file was written (a test hook).
  int GetWriteCount() const noexcept { return FWriteCount; }

 protected:
  void Changed() override { FModified = true; }

 private:
  String FFileName;
  bool FModified = false;
  int FWriteCount = 0;
};
