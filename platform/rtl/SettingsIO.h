// What the settings files of the run-time (INI files and the registry file) share: reading a
// whole file, replacing a file atomically, and the name and number rules both follow.
#pragma once

#include "rtl/System.h"

namespace SettingsIO {

enum class TReadResult { Read, Missing, Failed };

// Reads the whole file into `bytes`. Missing: the file does not exist (bytes is empty).
// Failed: it exists (or may) but could not be read; `error` then holds the reason.
TReadResult ReadWholeFile(const String& fileName, String& bytes, String& error);

// Replaces the file with `bytes` so that a reader sees either the old or the new content, never
// a part: the bytes go to a new temporary file beside the target, are synced, and the temporary
// file is renamed over the target. A symbolic link is followed: the file it names is replaced
// and the link stays. The target keeps its permissions. Returns "" on success, else the reason;
// no temporary file is left behind either way.
String WriteFileAtomically(const String& fileName, const String& bytes);

// Names compare ignoring the case of ASCII letters; other bytes compare exactly.
bool SameName(const String& a, const String& b) noexcept;
// The form of a name under which SameName-equal names are equal (ASCII letters lowered).
String FoldName(const String& s);

// The class library's integer text: optional blanks, an optional sign, then decimal digits or
// '$' followed by hex digits (at most 32 bits, read as the two's complement); with
// `allowHexPrefix` also "0x"/"0X" followed by hex digits. Decimal values must fit in 32 signed
// bits. Nothing may follow the digits. False when the text is no such number.
bool TryStrToInt(const String& s, Integer& value, bool allowHexPrefix = false) noexcept;
String IntToStr(Int64 value);

// A message text with each "%s" (or "%d") of `fmt` replaced by the next of `args`, in order.
String FormatText(const char* fmt, std::initializer_list<String> args);

}  // namespace SettingsIO
