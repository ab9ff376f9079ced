#include "win/Windows.h"

namespace {
Int64 gClock = 0;
DWORD gMessageTime = 0;
}  // namespace

namespace Windows {
DWORD GetTickCount() noexcept { return static_cast<DWORD>(static_cast<std::uint64_t>(gClock)); }
DWORD GetMessageTime() noexcept { return gMessageTime; }
void SetMessageTime(DWORD time) noexcept { gMessageTime = time; }
Int64 ClockNow() noexcept { return gClock; }
void SetClock(Int64 ms) noexcept { gClock = ms; }
}  // namespace Windows
