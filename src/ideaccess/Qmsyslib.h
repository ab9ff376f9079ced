// Unit Qmsyslib: ending another program's process, and waiting while the application's messages
// are processed.
#pragma once

#include "rtl/System.h"
#include "win/Windows.h"

namespace Qmsyslib {

// Ends the process that owns the window, with exit code 0xFFFFFFFF; nothing happens for a window
// that no process owns or a process that cannot be opened for termination.
void KillProcessByWindow(HWND window);

}  // namespace Qmsyslib
