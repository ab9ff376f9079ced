#include "ideaccess/Qmiolib.h"

#include "rtl/SysUtils.h"
#include "win/Windows.h"

namespace Qmiolib {
bool IsDirectory(const String& path) { return SysUtils::DirectoryExists(path); }

bool IsCpp(const String& fileName) {
  return SysUtils::LowerCase(SysUtils::ExtractFileExt(fileName)) == ".cpp";
}

bool IsRC(const String& fileName) {
  return SysUtils::LowerCase(SysUtils::ExtractFileExt(fileName)) == ".rc";
}

// HInstance names the module this code was linked into: the add-in's library, or the program
// that links the units directly.
String GetDllName() { return Windows::GetModuleFileName(HInstance); }

String GetDllPath() { return SysUtils::ExtractFilePath(GetDllName()); }
}  // namespace Qmiolib
