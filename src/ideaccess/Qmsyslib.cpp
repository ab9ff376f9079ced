/*
 * Ends a window's owning process through the Windows API, and waits by alternating message
 * processing with clock advances.
 */
#include "ideaccess/Qmsyslib.h"

#include "vcl/Forms.h"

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

void Delay(DWORD milliseconds) {
  const DWORD start = Windows::GetTickCount();
  for (;;) {
    const DWORD elapsed = Windows::GetTickCount() - start;  // right across the tick count's wrap
    if (elapsed >= milliseconds) return;
    Application->ProcessMessages();
    const DWORD after = Windows::GetTickCount() - start;
    // The messages may have used up the wait; without this test the unsigned subtraction would
    // wrap to a huge advance.
    if (after < milliseconds) Application->AdvanceClock(milliseconds - after);
  }
}

}  // namespace Qmsyslib
