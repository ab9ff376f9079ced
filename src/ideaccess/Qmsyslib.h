// Unit Qmsyslib: ending another program's process, and waiting while the application's messages
// are processed.
#pragma once

#include "rtl/System.h"
#include "win/Windows.h"

namespace Qmsyslib {

// Ends the process that owns the window, with exit code 0xFFFFFFFF; nothing happens for a window
// that no process owns or a process that cannot be opened for termination.
void KillProcessByWindow(HWND window);

// Returns once at least `milliseconds` of the system tick count have passed (at once for 0),
// processing the application's posted messages between checks. The model's clock moves only when
// it is moved, so waiting is moving it on: by the time still to go, the timers that fall due on
// the way firing in order, as they would while the IDE waited.
void Delay(DWORD milliseconds);

}  // namespace Qmsyslib
