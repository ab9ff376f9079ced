/*
 * Reads and writes registry keys and typed values through a TRegistryStore, either one set by the
 * host or a shared default. A TRegistry takes its store when it is made and tracks a root key, an
 * open path and whether it has changed anything. Changes that succeed call MarkModified, and
 * CloseKey flushes the store once for all of them; changing the root, opening another key and
 * destruction all pass through CloseKey. TRegIniFile opens one key in its constructor and treats
 * the keys below it as INI sections, reaching their values by path without opening them.
 */
#include "rtl/Registry.h"

#include "rtl/Classes.h"
#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

#include <cstring>
#include <vector>

QM_DEFINE_CLASS(TRegistry)
QM_DEFINE_CLASS(TRegIniFile)

namespace {

// Null means that no host store is set, and GetStore then falls back to PlatformStore.
TRegistryStore*& HostStore() {
  static TRegistryStore* store = nullptr;
  return store;
}

TRegistryStore& PlatformStore() {
  static TMemRegistryStore store;
  return store;
}

// Called only from the TRegistry destructor, where a failed flush cannot reach the caller as an
// exception.
TClosure<void(const String&)>& WriteErrorHandler() {
  static TClosure<void(const String&)> handler;
  return handler;
}

bool IsText(TRegDataType t) {
  return t == rdString || t == rdExpandString;
}

String Fmt(const char* fmt, const String& arg) {
  return SysUtils::Format(fmt, {arg});
}

// Callers collect the items first, so an exception from the store leaves their list as it was.
void FillStrings(TStrings* strings, const std::vector<String>& items) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const String& s : items) strings->Add(s);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

}  // namespace

// Only the pointer is kept, so the host's store must outlive its use. Objects already made stay
// with the store they took in their constructor.
void Registry::SetStore(TRegistryStore* store) {
  HostStore() = store;
}

TRegistryStore* Registry::GetStore() {
  TRegistryStore* s = HostStore();
  return s ? s : &PlatformStore();
}

void Registry::SetWriteErrorHandler(TClosure<void(const String& message)> handler) {
  WriteErrorHandler() = handler;
}

// ---------------------------------------------------------------------------------------------
TRegistry::TRegistry(LongWord access) : FStore(Registry::GetStore()), FAccess(access) {}

TRegistry::~TRegistry() {
  try {
    CloseKey();
  } catch (const Exception& e) {
    // No exception leaves a destructor: the failure is shown through the handler now, and the
    // store keeps the change for its next flush.
    try {
      // The handler may throw too, and an exception from inside a catch block is not caught by the
      // catch (...) beside it, hence the inner try.
      if (WriteErrorHandler()) WriteErrorHandler()(e.Message());
    } catch (...) {
    }
  } catch (...) {
  }
}

// Callers count on this not returning: ReadBinaryData would otherwise go on to copy into a buffer
// that is too small.
void TRegistry::RaiseInvalidType(const String& name) {
  throw ERegistryException(Fmt(RtlConsts::SInvalidRegType, name));
}

void TRegistry::RaiseSetDataFailed(const String& name) {
  throw ERegistryException(Fmt(RtlConsts::SRegSetDataFailed, name));
}

// The open path belongs to the old root, so it is closed first. If the flush throws, the old root
// stays set but no key is open.
void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  FRootKey = root;
}

// A leading backslash makes the name count from the root key. With A\B open, "C" leads to A\B\C
// and "\C" to C.
String TRegistry::ResolvePath(const String& key) const {
  if (!key.empty() && key[0] == '\\') return RegistryStore::NormalizeKeyPath(key);
  return RegistryStore::JoinKeyPath(BasePath(), key);
}

// The new key is resolved, checked and if need be created before the old one closes. A false
// result therefore leaves the old key open, and a relative name is still taken from it.
bool TRegistry::ChangeKey(const String& key, bool canCreate, bool readOnly) {
  const String path = ResolvePath(key);
  if (!RegistryStore::IsValidKeyPath(path)) return false;
  bool created = false;
  if (!FStore->KeyExists(FRootKey, path)) {
    if (!canCreate || !FStore->CreateKey(FRootKey, path)) return false;
    created = true;
  }
  // Closing the old key flushes only what was changed through it; the new key's creation is
  // written when the new key closes, with the values written into it.
  CloseKey();
  if (created) MarkModified();
  FCurrentPath = path;
  FOpen = true;
  FCurrentReadOnly = readOnly;
  return true;
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  return ChangeKey(key, canCreate, false);
}

// The restriction is held in FCurrentReadOnly, which CanWriteValues tests and CloseKey resets.
bool TRegistry::OpenKeyReadOnly(const String& key) {
  return ChangeKey(key, false, true);
}

// The key counts as closed even if Flush throws, while FModified stays set so that the next
// CloseKey tries again. With no key open, this still flushes changes made by CreateKey or
// DeleteKey.
void TRegistry::CloseKey() {
  FOpen = false;
  FCurrentReadOnly = false;
  FCurrentPath.clear();
  if (FModified) {
    FStore->Flush();
    FModified = false;
  }
}

// Never returns false: an existing key gives true without marking a change, and a failure raises.
// The current key stays open.
bool TRegistry::CreateKey(const String& key) {
  const String path = ResolvePath(key);
  if (FStore->KeyExists(FRootKey, path)) return true;
  if (!RegistryStore::IsValidKeyPath(path) || !FStore->CreateKey(FRootKey, path))
    throw ERegistryException(Fmt(RtlConsts::SRegCreateFailed, key));
  MarkModified();
  return true;
}

bool TRegistry::DeleteKey(const String& key) {
  // An empty relative name would name the current key itself; it deletes nothing.
  if (RegistryStore::NormalizeKeyPath(key).empty()) return false;
  if (!FStore->DeleteKey(FRootKey, ResolvePath(key))) return false;
  MarkModified();
  return true;
}

bool TRegistry::KeyExists(const String& key) {
  const String path = ResolvePath(key);
  return RegistryStore::IsValidKeyPath(path) && FStore->KeyExists(FRootKey, path);
}

bool TRegistry::HasSubKeys() {
  std::vector<String> names;
  return FOpen && FStore->GetKeyNames(FRootKey, FCurrentPath, names) && !names.empty();
}

// With no key open the caller's list is still cleared and stays empty; GetValueNames does the
// same.
void TRegistry::GetKeyNames(TStrings* strings) {
  std::vector<String> names;
  if (FOpen) FStore->GetKeyNames(FRootKey, FCurrentPath, names);
  FillStrings(strings, names);
}

void TRegistry::GetValueNames(TStrings* strings) {
  std::vector<String> names;
  if (FOpen) FStore->GetValueNames(FRootKey, FCurrentPath, names);
  FillStrings(strings, names);
}

// Without the FOpen test, the empty path of a closed key would send the lookup to the root key.
bool TRegistry::GetCurrentValue(const String& name, TRegValue& value) const {
  return FOpen && FStore->GetValue(FRootKey, FCurrentPath, name, value);
}

// Needs no open key, and an invalid path reads as an absent value.
bool TRegistry::GetValueAt(const String& path, const String& name, TRegValue& value) const {
  return RegistryStore::IsValidKeyPath(path) && FStore->GetValue(FRootKey, path, name, value);
}

// With no key open only the access mask counts, so a TRegIniFile whose key could not be opened can
// still write below the root.
bool TRegistry::CanWriteValues() const noexcept {
  return (FAccess & KEY_SET_VALUE) != 0 && !(FOpen && FCurrentReadOnly);
}

// The write methods of both classes end here. A refused write never reaches the store, and since
// RaiseSetDataFailed throws, only a change that succeeded is marked.
void TRegistry::SetValueAt(const String& path, const String& name, const TRegValue& value) {
  if (!CanWriteValues() || !FStore->SetValue(FRootKey, path, name, value)) RaiseSetDataFailed(name);
  MarkModified();
}

bool TRegistry::ValueExists(const String& name) {
  TRegValue v;
  return GetCurrentValue(name, v);
}

bool TRegistry::DeleteValue(const String& name) {
  if (!FOpen || !CanWriteValues() || !FStore->DeleteValue(FRootKey, FCurrentPath, name))
    return false;
  MarkModified();
  return true;
}

bool TRegistry::GetDataInfo(const String& name, TRegDataInfo& info) {
  // Reset first, so that after a failed lookup GetDataType can return the default type without
  // testing the result.
  info = TRegDataInfo{};
  TRegValue v;
  if (!GetCurrentValue(name, v)) return false;
  info.RegData = v.Type;
  // Text counts one byte more than Data holds, as Windows counts the closing null: "abc" gives 4,
  // three binary bytes give 3.
  info.DataSize = static_cast<int>(v.Data.size()) + (IsText(v.Type) ? 1 : 0);
  return true;
}

TRegDataType TRegistry::GetDataType(const String& name) {
  TRegDataInfo info;
  GetDataInfo(name, info);
  return info.RegData;
}

// -1 sets an absent value apart from an empty binary one, which has size 0.
int TRegistry::GetDataSize(const String& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

// An absent value reads as empty, whereas ReadInteger raises for it; a wrong type raises in both.
String TRegistry::ReadString(const String& name) {
  TRegValue v;
  if (!GetCurrentValue(name, v)) return String();
  if (!IsText(v.Type)) RaiseInvalidType(name);
  return v.Data;
}

void TRegistry::WriteString(const String& name, const String& value) {
  if (!FOpen) RaiseSetDataFailed(name);
  SetValueAt(FCurrentPath, name, TRegValue::FromText(value));
}

void TRegistry::WriteExpandString(const String& name, const String& value) {
  if (!FOpen) RaiseSetDataFailed(name);
  SetValueAt(FCurrentPath, name, TRegValue::FromText(value, rdExpandString));
}

Integer TRegistry::ReadInteger(const String& name) {
  TRegValue v;
  if (!GetCurrentValue(name, v)) throw ERegistryException(Fmt(RtlConsts::SRegGetDataFailed, name));
  if (v.Type != rdInteger) RaiseInvalidType(name);
  // The cast brings back the sign lost in storage: -1 is stored as 4294967295 and reads as -1
  // again.
  return static_cast<Integer>(v.AsCardinal());
}

void TRegistry::WriteInteger(const String& name, Integer value) {
  if (!FOpen) RaiseSetDataFailed(name);
  SetValueAt(FCurrentPath, name, TRegValue::FromInteger(static_cast<Cardinal>(value)));
}

bool TRegistry::ReadBool(const String& name) {
  return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const String& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

// Copies all or nothing. A 10-byte value raises with bufSize 8, as a wrong type does; with 16 it
// copies 10 bytes and returns 10.
int TRegistry::ReadBinaryData(const String& name, void* buffer, int bufSize) {
  TRegValue v;
  if (!GetCurrentValue(name, v)) return 0;
  const std::size_t size = v.Data.size();
  // A negative bufSize is caught before the cast, which would turn -1 into a huge size that any
  // value fits.
  if (v.Type != rdBinary || bufSize < 0 || size > static_cast<std::size_t>(bufSize))
    RaiseInvalidType(name);
  if (size > 0) std::memcpy(buffer, v.Data.data(), size);
  return static_cast<int>(size);
}

void TRegistry::WriteBinaryData(const String& name, const void* buffer, int bufSize) {
  // A null buffer is accepted only with bufSize 0, which writes an empty value.
  if (!FOpen || bufSize < 0 || (bufSize > 0 && !buffer)) RaiseSetDataFailed(name);
  SetValueAt(FCurrentPath, name, TRegValue::FromBinary(buffer, static_cast<std::size_t>(bufSize)));
}

// ---------------------------------------------------------------------------------------------
TRegIniFile::TRegIniFile(const String& fileName, LongWord access)
    : TRegistry(access), FFileName(fileName) {
  // An invalid key name leaves no key open: the sections then lie below the root key.
  OpenKey(fileName, true);
}

String TRegIniFile::SectionPath(const String& section) const {
  return RegistryStore::JoinKeyPath(BasePath(), section);
}

String TRegIniFile::ReadString(const String& section, const String& ident,
                               const String& defaultValue) {
  TRegValue v;
  if (!GetValueAt(SectionPath(section), ident, v)) return defaultValue;
  if (!IsText(v.Type)) RaiseInvalidType(ident);
  return v.Data;
}

void TRegIniFile::WriteString(const String& section, const String& ident, const String& value) {
  const String path = SectionPath(section);
  // Tested before the section's key is created, so that a refused write leaves no empty key
  // behind.
  if (!CanWriteValues()) RaiseSetDataFailed(ident);
  if (!GetStore()->KeyExists(GetRootKey(), path)) {
    if (!RegistryStore::IsValidKeyPath(path) || !GetStore()->CreateKey(GetRootKey(), path))
      throw ERegistryException(Fmt(RtlConsts::SRegCreateFailed, section));
    // Marked at once, so the new key is flushed even if setting the value then fails.
    MarkModified();
  }
  SetValueAt(path, ident, TRegValue::FromText(value));
}

// Takes both forms: WriteInteger below stores text, TRegistry::WriteInteger an rdInteger. Text
// that is no number gives the default; other types raise.
Longint TRegIniFile::ReadInteger(const String& section, const String& ident, Longint defaultValue) {
  TRegValue v;
  if (!GetValueAt(SectionPath(section), ident, v)) return defaultValue;
  if (IsText(v.Type)) {
    Integer n = 0;
    return SysUtils::TryStrToInt(v.Data, n) ? n : defaultValue;
  }
  if (v.Type != rdInteger) RaiseInvalidType(ident);
  return static_cast<Integer>(v.AsCardinal());
}

void TRegIniFile::WriteInteger(const String& section, const String& ident, Longint value) {
  WriteString(section, ident, SysUtils::IntToStr(value));
}

// Text must be a number: "1" reads as true, but the word "true" gives the default, unlike in
// TCustomIniFile::ReadBool.
bool TRegIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TRegIniFile::ReadSection(const String& section, TStrings* strings) {
  std::vector<String> names;
  const String path = SectionPath(section);
  if (RegistryStore::IsValidKeyPath(path)) GetStore()->GetValueNames(GetRootKey(), path, names);
  FillStrings(strings, names);
}

void TRegIniFile::ReadSections(TStrings* strings) {
  std::vector<String> names;
  GetStore()->GetKeyNames(GetRootKey(), BasePath(), names);
  FillStrings(strings, names);
}

// Values that are neither text nor rdInteger are left out, so the list can be shorter than that of
// ReadSection.
void TRegIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  std::vector<String> names, lines;
  const String path = SectionPath(section);
  if (RegistryStore::IsValidKeyPath(path)) GetStore()->GetValueNames(GetRootKey(), path, names);
  for (const String& name : names) {
    TRegValue v;
    if (!GetStore()->GetValue(GetRootKey(), path, name, v)) continue;
    if (IsText(v.Type))
      lines.push_back(name + "=" + v.Data);
    else if (v.Type == rdInteger)
      lines.push_back(name + "=" + SysUtils::IntToStr(static_cast<Integer>(v.AsCardinal())));
  }
  FillStrings(strings, lines);
}

void TRegIniFile::EraseSection(const String& section) {
  TRegistryStore* store = GetStore();
  const String path = SectionPath(section);
  // Paths are compared, not names, so any name that resolves to the base key itself takes the
  // emptying branch.
  if (path != BasePath()) {
    if (store->DeleteKey(GetRootKey(), path)) MarkModified();
    return;
  }
  // The key itself: everything in it goes, the key stays. A root key is never emptied so.
  if (path.empty()) return;
  // Names are collected before anything is deleted, so the loops do not walk a list that the
  // deletions change. One failed deletion does not stop the rest.
  std::vector<String> names;
  store->GetValueNames(GetRootKey(), path, names);
  for (const String& n : names)
    if (store->DeleteValue(GetRootKey(), path, n)) MarkModified();
  store->GetKeyNames(GetRootKey(), path, names);
  for (const String& n : names)
    if (store->DeleteKey(GetRootKey(), RegistryStore::JoinKeyPath(path, n))) MarkModified();
}

// Removes a single value, unlike the one-argument TRegistry::DeleteKey, which removes a whole key.
// An absent value or missing write access passes without an error.
void TRegIniFile::DeleteKey(const String& section, const String& ident) {
  if (CanWriteValues() && GetStore()->DeleteValue(GetRootKey(), SectionPath(section), ident))
    MarkModified();
}
