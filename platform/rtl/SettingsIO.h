// What every writer of a whole file shares (the settings files, the class library's SaveToFile,
// the IDE's saves of sources, forms and copies): reading a whole file and replacing a file
// atomically.
#pragma once

#include "rtl/System.h"

namespace SettingsIO {

enum class TReadResult { Read, Missing, Failed };

// Reads the whole file into `bytes`. Missing: the file does not exist (bytes is empty).
// Failed: it exists (or may) but could not be read; `error` then holds the reason.
TReadResult ReadWholeFile(const String& fileName, String& bytes, String& error);

// Replaces the file with `bytes` so that a reader sees either the old or the new content, never
// a part, also when the process is killed or the disk fills up halfway: the bytes go to a new
// temporary file "<target>.tmp<pid>-<n>" beside the target, are synced, the temporary file is
// renamed over the target and the folder is synced. A symbolic link is followed: the file it
// names is replaced and the link stays. The target keeps its permissions. A target that exists
// but may not be written (or is a folder) is refused before anything is made. Before writing,
// the temporaries that killed processes left beside the target are removed
// (RemoveStaleTemporaries). Returns "" on success, else the system's reason; no temporary file
// of this call is left behind either way.
String WriteFileAtomically(const String& fileName, const String& bytes);

// The same, raising EFCreateError "Cannot create file <name>: <reason>" on failure.
void WriteFileOrRaise(const String& fileName, const String& bytes);

// Removes the files "<target>.tmp<pid>-<n>" beside `fileName` (a link followed, as above) whose
// process is no longer running; a running process's temporary is kept, as it may be writing.
// Failures are ignored: a temporary that cannot be removed stays and does no harm.
void RemoveStaleTemporaries(const String& fileName);

}  // namespace SettingsIO
