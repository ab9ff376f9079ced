// The Windows services model: basic Windows types and the clock of the model.
//
// The model runs on one thread and has no wall clock of its own: time moves only when the host
// or a test advances it (Application's message loop fires the timers that fall due). Tick
// counts are 32-bit and wrap around; a test can set the clock near 2^32 to show the wrap.
#pragma once

#include "rtl/System.h"

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;
using HWND = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HINSTANCE;
using HRSRC = HANDLE;
using HGLOBAL = HANDLE;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

namespace Windows {
// Milliseconds since the model started, modulo 2^32.
DWORD GetTickCount() noexcept;
// The time of the message being processed: the clock's reading when it was posted or sent.
DWORD GetMessageTime() noexcept;
void SetMessageTime(DWORD time) noexcept;
// The model's double-click interval, fixed at 500 ms.
inline constexpr UINT DoubleClickTime = 500;
inline UINT GetDoubleClickTime() noexcept { return DoubleClickTime; }

// The model's clock, in milliseconds, never wrapping. Only the host's message loop and tests
// move it; GetTickCount is its low 32 bits.
Int64 ClockNow() noexcept;
void SetClock(Int64 ms) noexcept;
}  // namespace Windows
