// What the settings files of the run-time (INI files and the registry file) share: reading a
// whole file and replacing a file atomically.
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

}  // namespace SettingsIO
