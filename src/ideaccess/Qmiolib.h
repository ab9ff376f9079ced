// Unit Qmiolib: the add-in library's own file name and folder, the base of every file the add-in
// keeps beside itself ("Quillmate.ini", "Quillmate.log", "Help/QMHelp.chm", "Favorites.dat").
// (The unit's file-kind tests come with the other helpers of the access layer.)
#pragma once

#include "rtl/System.h"

namespace Qmiolib {
// The full file name of the module that holds the add-in's code (the library, not the IDE): the
// path it was loaded under, links not resolved. No length limit applies, so a library in a deep
// folder still finds the files beside it.
String GetDllName();
// The folder part of GetDllName, ending with the path separator.
String GetDllPath();
}  // namespace Qmiolib
