#include "ideaccess/Qmiolib.h"

#include "rtl/SysUtils.h"
#include "win/Windows.h"

namespace Qmiolib {
String GetDllName() {
  return Windows::GetModuleFileName(HInstance);
}

String GetDllPath() {
  return SysUtils::ExtractFilePath(GetDllName());
}
}  // namespace Qmiolib
