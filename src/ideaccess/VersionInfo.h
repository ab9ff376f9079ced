// Unit VersionInfo: TVersionInfo reads and writes a version-information block, the data of a
// resource of type RT_VERSION, in the published VS_VERSIONINFO format: a tree of nodes, each
//
//   wLength       16 bits   bytes of the node: header, key, padding, value and children
//   wValueLength  16 bits   bytes of a binary value, UTF-16 code units of a text value, or 0
//   wType         16 bits   0 binary, 1 text
//   key           UTF-16 text with its zero code unit, then zero bytes up to a multiple of 4
//   value, then the children, each at an offset that is a multiple of 4
//
// all little-endian, offsets counted from the start of the block. The root "VS_VERSION_INFO"
// holds the fixed part (VS_FIXEDFILEINFO) and the children "StringFileInfo" (string tables keyed
// by eight hexadecimal digits, language then code page, holding the strings) and "VarFileInfo"
// (Var nodes such as "Translation", arrays of 32-bit language and code page pairs).
//
// The keys that the class reads and changes are those of the block's last string table, as the
// class library's version-information reader has it. Everything else the block holds (the other
// string tables, the Var nodes, children of the root of other names) is kept and written back as
// it was, so that changing one key never loses another language's strings.
#pragma once

#include "rtl/System.h"
#include "win/Windows.h"

#include <cstddef>
#include <memory>
#include <vector>

class TStream;
class TStringList;

// The fixed part of a version block (52 bytes); dwSignature is 0xFEEF04BD.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// One key's value, with the language and code page of the string table it was read from (0 and 0
// for a key added by SetKeyValue).
//
// A key whose node holds a binary value (wType 0, as a resource compiler writes a number:
// VALUE "Build", 42 gives the bytes 2A 00) keeps that value as it was read, and is written back
// byte for byte until its value is set; its text is the value read as UTF-16 up to its first
// zero code unit or the node's end (2A 00 reads "*"), an unpaired surrogate read as U+FFFD.
class TVersionStringValue : public TObject {
  QM_CLASS(TVersionStringValue, TObject)
 public:
  TVersionStringValue(String value, Integer language, Integer codePage)
      : FValue(std::move(value)), FLanguage(language), FCodePage(codePage) {}
  const String& GetValue() const noexcept { return FValue; }
  // The value becomes text; a binary value read is dropped.
  void SetValue(const String& value) {
    FValue = value;
    FRaw = false;
    FRawBytes.clear();
  }
  Integer GetLanguage() const noexcept { return FLanguage; }
  Integer GetCodePage() const noexcept { return FCodePage; }

  // The binary value as read: its node's wType and wValueLength, and the node's bytes behind
  // the key and its padding.
  bool HasRawValue() const noexcept { return FRaw; }
  Word GetRawType() const noexcept { return FRawType; }
  Word GetRawValueLength() const noexcept { return FRawValueLength; }
  const std::vector<Byte>& GetRawBytes() const noexcept { return FRawBytes; }
  void SetRawValue(Word type, Word valueLength, std::vector<Byte> bytes) {
    FRaw = true;
    FRawType = type;
    FRawValueLength = valueLength;
    FRawBytes = std::move(bytes);
  }

 private:
  String FValue;  // UTF-8, converted from and to the block's UTF-16 without loss
  Integer FLanguage;
  Integer FCodePage;
  bool FRaw = false;
  Word FRawType = 0;
  Word FRawValueLength = 0;
  std::vector<Byte> FRawBytes;
};

class TVersionInfo : public TObject {
  QM_CLASS(TVersionInfo, TObject)
 public:
  // The module's RT_VERSION resource with identifier 1. Raises Exception "Unable to load version
  // info resource" when the module has none or it cannot be loaded.
  explicit TVersionInfo(HINSTANCE module);
  // A block in memory of `size` bytes, which the caller keeps alive and unchanged for the
  // object's lifetime; nothing is read yet. Every read stays inside these bytes.
  TVersionInfo(const void* block, std::size_t size);
  ~TVersionInfo() override;

  // Parses the block on first need; false when it is invalid: a fixed part shorter than 52 bytes
  // or without the signature, a string table whose key is not eight hexadecimal digits, a node
  // shorter than its header or reaching past its parent (or past the root's wLength or the
  // data), a key or text value (wType 1) without its zero code unit inside its node, or text
  // that is not well-formed UTF-16. A binary string value is read as TVersionStringValue says. A failed parse is tried again by the next call; a complete one is kept,
  // with the keys set since, until the object goes.
  bool GetInfo();

  // The number of keys; 0 when the block is invalid.
  int GetKeyCount();
  // The name of key i (from 0). ERangeError "Index out of range" outside 0..GetKeyCount() - 1.
  String GetKeyName(int i);
  // The value of the first key of that name (ignoring case). Raises Exception "Key not found"
  // when there is none, and for every name when the block is invalid.
  String GetKeyValue(const String& name);
  // Appends a key of that name (language and code page 0) when there is none; then removes the
  // first key of the name when the value is empty or blanks only, else gives it the value as it
  // stands. Raises Exception "Invalid version resource" when the block is invalid, and
  // EConvertError for a name or value that is not well-formed UTF-8 or holds a zero byte (the
  // block's texts end at their zero code unit).
  void SetKeyValue(const String& name, const String& value);
  // Writes the whole block, rebuilt from the object's state, at the stream's position: the root
  // "VS_VERSION_INFO" with the fixed part as read, then the root's children in the order read,
  // the exposed string table rebuilt from the keys under its own key (language and code page as
  // read; a table that was not there goes first in the root under the first translation, or
  // "00000000" without one, and only when there are keys), the rest byte for byte; the exposed
  // table is written also when its keys are all gone, so that it stays the block's last table.
  // Offsets count from the block's own start; the stream is left after the block. Raises
  // Exception "Invalid version resource" when the block is invalid and Exception "Version info
  // block too large" (before writing anything) when the block would not fit its 16-bit length.
  void SaveToStream(TStream* stream);

  // The key's value object (its value, language and code page); the range error as GetKeyName.
  const TVersionStringValue* GetKeyData(int i);
  // The fixed part; false when the block is invalid or has none.
  bool GetFixedFileInfo(VS_FIXEDFILEINFO& info);
  // The 32-bit values of the block's last Var node (language in the low, code page in the high 16
  // bits); none when the block is invalid.
  int GetTranslationCount();
  DWORD GetTranslation(int i);  // the range error outside 0..GetTranslationCount() - 1
  // The module whose resource was loaded; null for a block in memory.
  HINSTANCE GetModule() const noexcept { return FModule; }

 private:
  struct TStringTable;
  struct TRootChild;

  void Parse();
  void Reset();
  void CheckIndex(int i, int count);

  HINSTANCE FModule = nullptr;  // null for a block in memory
  const Byte* FBuffer = nullptr;
  std::size_t FSize = 0;
  HGLOBAL FResource = nullptr;
  std::unique_ptr<TStringList> FKeys;  // owns its TVersionStringValue objects
  std::vector<DWORD> FTranslations;
  std::vector<Byte> FFixedInfo;  // the root's value as read (at least 52 bytes), or empty
  bool FParsed = false;
  // The block's layout as read, for writing it back.
  std::vector<TRootChild> FChildren;
  std::u16string FTableKey;  // the exposed table's key, as read
  Word FTableType = 0;       // and its wType
  bool FHasTable = false;    // whether the block had a string table at all
};
