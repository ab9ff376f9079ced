#include "ideaccess/Qmsyslib.h"

namespace Qmsyslib {

void KillProcessByWindow(HWND window) {
  DWORD processId = 0;
  Windows::GetWindowThreadProcessId(window, &processId);
  if (processId == 0) return;
  HANDLE process = Windows::OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return;
  Windows::TerminateProcess(process, 0xFFFFFFFF);
  Windows::CloseHandle(process);
}

}  // namespace Qmsyslib
