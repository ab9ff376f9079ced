// Unit Qmiolib: file-kind tests, and the add-in library's own file name and folder, the base of
// every file the add-in keeps beside itself ("Quillmate.ini", "Quillmate.log", "Help/QMHelp.chm",
// "Favorites.dat").
#pragma once

#include "rtl/System.h"

namespace Qmiolib {
// True when the path exists and is a folder; false when it does not exist or is a file.
bool IsDirectory(const String& path);
// True when the file name's extension, lower-cased, is ".cpp".
bool IsCpp(const String& fileName);
// True when the file name's extension, lower-cased, is ".rc".
bool IsRC(const String& fileName);

// The full file name of the module that holds the add-in's code (the library, not the IDE): the
// path it was loaded under, links not resolved. No length limit applies, so a library in a deep
// folder still finds the files beside it.
String GetDllName();
// The folder part of GetDllName, ending with the path separator.
String GetDllPath();
}  // namespace Qmiolib
