// The run-time's Registry unit: TRegistry, the registry wrapper of the class library, and
// TRegIniFile, its INI-file view (sections are sub-keys, identifiers are value names).
//
// Both work on the store the host provided (Registry::SetStore), taken when the object is made.
// Key paths are joined cleanly: "A\" + "B\C" is "A\B\C", and repeated or trailing '\' mean
// nothing. A path starting with '\' starts at the root key; any other path starts at the
// current key (at the root key when none is open). Key and value names compare ignoring case.
//
// Changes reach a lasting store when the key they were made through is closed (CloseKey,
// opening another key, SetRootKey, or freeing the object), with one Flush of the store: a key
// that received a thousand values costs one write.
#pragma once

#include "rtl/RegistryStore.h"
#include "rtl/System.h"

class TStrings;

// Access rights, as Windows defines them. A key opened without KEY_SET_VALUE (OpenKeyReadOnly,
// or an object made with KEY_READ) refuses value writes and deletes; the rest is not checked.
inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_NOTIFY = 0x0010;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

namespace Registry {
// The store every TRegistry made from now on works on. The caller keeps ownership and keeps the
// store alive while objects use it; null returns to the platform's own in-memory store (the
// one in use until a store is set).
void SetStore(TRegistryStore* store);
TRegistryStore* GetStore();
// The handler shown a failure that no caller can be told of: the store's write that fails when
// a TRegistry object with a changed key is freed (a destructor cannot raise). The host shows it
// as the IDE shows an error, at that moment; while the handler is empty such a failure is only
// kept in the store, which reports it at its next flush.
void SetWriteErrorHandler(TClosure<void(const String& message)> handler);
}  // namespace Registry

class TRegistry : public TObject {
  QM_CLASS(TRegistry, TObject)
 public:
  TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
  explicit TRegistry(LongWord access);
  // Closes the current key; a failure to write goes to the write error handler (above), and the
  // store stays changed, to be written at its next flush.
  ~TRegistry() override;

  HKEY GetRootKey() const noexcept { return FRootKey; }
  void SetRootKey(HKEY root);  // closes the current key first
  LongWord GetAccess() const noexcept { return FAccess; }
  void SetAccess(LongWord access) noexcept { FAccess = access; }
  // The current key's path below the root key, without '\' at either end; "" when no key is
  // open (or the root key itself is).
  const String& GetCurrentPath() const noexcept { return FCurrentPath; }
  bool HasCurrentKey() const noexcept { return FOpen; }
  TRegistryStore* GetStore() const noexcept { return FStore; }

  // Makes the key current; with canCreate a missing key is made (and the keys above it). False,
  // with the current key unchanged, when the key is absent or its name is invalid.
  bool OpenKey(const String& key, bool canCreate);
  // Makes an existing key current for reading only.
  bool OpenKeyReadOnly(const String& key);
  // Closes the current key; writes the store when this object changed it. Raises
  // ERegistryException when that write fails.
  void CloseKey();
  // Makes the key (and the keys above it); true when it exists afterwards. Raises
  // ERegistryException "Failed to create key <key>" when the name is invalid.
  bool CreateKey(const String& key);
  // Deletes the key with all its sub-keys; false when absent (or the root key).
  bool DeleteKey(const String& key);
  bool KeyExists(const String& key);
  bool HasSubKeys();

  // Each clears `strings`, then lists the current key's sub-keys / values in insertion order.
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);

  bool ValueExists(const String& name);
  bool DeleteValue(const String& name);
  bool GetDataInfo(const String& name, TRegDataInfo& info);
  TRegDataType GetDataType(const String& name);  // rdUnknown when absent
  // The value's size in bytes, as Windows gives it: a text counts its terminating zero, an
  // integer 4; -1 when the value is absent.
  int GetDataSize(const String& name);

  // Reading a value of another type raises ERegistryException "Invalid data type for '<name>'".
  String ReadString(const String& name);  // "" when absent; reads expandable texts too
  void WriteString(const String& name, const String& value);
  void WriteExpandString(const String& name, const String& value);
  // Absent: ERegistryException "Failed to get data for '<name>'".
  Integer ReadInteger(const String& name);
  void WriteInteger(const String& name, Integer value);
  bool ReadBool(const String& name);  // an integer value, true when nonzero
  void WriteBool(const String& name, bool value);
  // Copies a binary value into `buffer` and returns its size; 0 when absent. Raises
  // ERegistryException "Invalid data type for '<name>'" when the value is not binary or is
  // larger than `bufSize`, copying nothing.
  int ReadBinaryData(const String& name, void* buffer, int bufSize);
  void WriteBinaryData(const String& name, const void* buffer, int bufSize);

 protected:
  // The normalized path of `key`: from the root when it starts with '\', else from the current
  // key (the root when none is open).
  String ResolvePath(const String& key) const;
  // The path relative keys start from: the current key's, or the root's.
  String BasePath() const { return FOpen ? FCurrentPath : String(); }
  // Reads a value of the key at `path`; false when key or value is absent.
  bool GetValueAt(const String& path, const String& name, TRegValue& value) const;
  // Writes a value of the key at `path`; raises "Failed to set data for '<name>'" when the key
  // is absent or this object may not write values (see CanWriteValues).
  void SetValueAt(const String& path, const String& name, const TRegValue& value);
  // False when the object's access lacks KEY_SET_VALUE or the current key was opened read-only.
  bool CanWriteValues() const noexcept;
  void MarkModified() noexcept { FModified = true; }
  [[noreturn]] static void RaiseInvalidType(const String& name);
  [[noreturn]] static void RaiseSetDataFailed(const String& name);

 private:
  bool ChangeKey(const String& key, bool canCreate, bool readOnly);
  bool GetCurrentValue(const String& name, TRegValue& value) const;

  TRegistryStore* FStore;
  HKEY FRootKey = HKEY_CURRENT_USER;
  LongWord FAccess;
  String FCurrentPath;
  bool FOpen = false;
  bool FCurrentReadOnly = false;  // the current key was opened without the right to set values
  bool FModified = false;         // this object changed the store since its last flush
};

// The registry seen as an INI file: made on a key path (created when missing, under
// HKEY_CURRENT_USER), a section is the sub-key of that name below the current key ("" is the
// key itself; a section may itself be a path, "CodeFormat\Templates"), an identifier is a
// value name. Integers and booleans are written as texts holding the decimal number ("1"/"0");
// they are read from a text (the default when it is no number) or from an integer value.
class TRegIniFile : public TRegistry {
  QM_CLASS(TRegIniFile, TRegistry)
 public:
  explicit TRegIniFile(const String& fileName) : TRegIniFile(fileName, KEY_ALL_ACCESS) {}
  TRegIniFile(const String& fileName, LongWord access);

  const String& GetFileName() const noexcept { return FFileName; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  // The section's text value; `defaultValue` when the section or the value is absent. A value
  // of another type raises ERegistryException "Invalid data type for '<ident>'".
  String ReadString(const String& section, const String& ident, const String& defaultValue);
  // Creates the section's key when missing. Raises ERegistryException "Failed to set data for
  // '<ident>'" when the key cannot be made or this object may not write.
  void WriteString(const String& section, const String& ident, const String& value);
  // A text read as StrToIntDef reads it, or an integer value; `defaultValue` when absent
  // or no number. Binary data raises "Invalid data type for '<ident>'".
  Longint ReadInteger(const String& section, const String& ident, Longint defaultValue);
  void WriteInteger(const String& section, const String& ident, Longint value);
  bool ReadBool(const String& section, const String& ident, bool defaultValue);
  void WriteBool(const String& section, const String& ident, bool value);

  // Each clears `strings` first. ReadSection: the section's value names; ReadSections: the
  // current key's sub-key names; ReadSectionValues: "name=value" for each text and integer value
  // (integers in decimal; binary values have no text and are left out). All in insertion order.
  void ReadSection(const String& section, TStrings* strings);
  void ReadSections(TStrings* strings);
  void ReadSectionValues(const String& section, TStrings* strings);
  // Deletes the section's key with everything below it; for the key itself ("") its values and
  // sub-keys are deleted and the key stays.
  void EraseSection(const String& section);
  // Deletes the value `ident` of the section.
  void DeleteKey(const String& section, const String& ident);

 private:
  String SectionPath(const String& section) const;
  String FFileName;
};
