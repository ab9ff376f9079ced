/*
 * Simulates windows, a posted-message queue, timers and key state in one process-wide
 * WindowSystem, reached through System(). Sent, posted and timer messages all end in Deliver,
 * which looks the handle up and runs its procedure on the caller's stack. Posted messages wait in
 * the queue until DispatchPostedMessages drains it, and timers fire only inside AdvanceClock,
 * which also drains the queue after each firing. Procedures may call back into these functions, so
 * the loops take copies and look things up again after each delivery.
 */
#include "vcl/Messages.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>

namespace {

struct ModelWindow {
  TWndMethod Proc;
  DWORD Style = 0;
  DWORD ExStyle = 0;
};

struct Posted {
  HWND Window;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  DWORD Time;
};

struct Timer {
  HWND Window;
  UINT_PTR Id;
  UINT Elapse;
  // Absolute clock reading in milliseconds at which the timer next fires, not a remaining time.
  Int64 Due;
  std::uint64_t Order;  // when it was set: the tie-break between timers due together
};

// Every table of the model's windows lives here, made on first use (so no order of static
// construction between files matters).
struct WindowSystem {
  std::unordered_map<std::uintptr_t, ModelWindow> Windows;
  // Handles count up from here and are never reused, so a stale handle names no window.
  std::uintptr_t NextHandle = 0x10000;
  std::deque<Posted> Queue;
  std::vector<Timer> Timers;
  std::uint64_t NextTimerOrder = 0;
  std::array<bool, 256> KeysDown{};
};

WindowSystem& System() {
  static WindowSystem* system = new WindowSystem;  // lives as long as the process
  return *system;
}

std::uintptr_t Key(HWND h) noexcept { return reinterpret_cast<std::uintptr_t>(h); }

ModelWindow* Find(HWND h) {
  auto& windows = System().Windows;
  auto it = windows.find(Key(h));
  return it == windows.end() ? nullptr : &it->second;
}

// Calls the window's procedure with a copy of it: the procedure may replace itself or destroy
// its window while it runs.
LRESULT Deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The pointer is good only until the procedure runs, since that may erase the map entry; nothing
  // reads it after the call.
  ModelWindow* w = Find(window);
  if (!w) return 0;
  TWndMethod proc = w->Proc;
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  if (proc) proc(m);
  return m.Result;
}

// Keeps the low 32 bits of the clock, so message times wrap to 0 after 2^32 ms, about 49.7 days.
DWORD Now32() noexcept { return static_cast<DWORD>(static_cast<std::uint64_t>(Windows::ClockNow())); }

constexpr UINT MinimumTimerInterval = 10;

}  // namespace

namespace Windows {

HWND CreateModelWindow(const TWndMethod& proc, DWORD style, DWORD exStyle) {
  WindowSystem& s = System();
  std::uintptr_t key = s.NextHandle++;
  s.Windows[key] = ModelWindow{proc, style, exStyle};
  return reinterpret_cast<HWND>(key);
}

BOOL DestroyWindow(HWND window) {
  WindowSystem& s = System();
  // The procedure gets no message about the destruction. Timers go at once, while messages already
  // queued stay until DispatchPostedMessages finds the handle dead and skips them.
  if (s.Windows.erase(Key(window)) == 0) return FALSE;
  s.Timers.erase(std::remove_if(s.Timers.begin(), s.Timers.end(),
                                [&](const Timer& t) { return t.Window == window; }),
                 s.Timers.end());
  return TRUE;
}

BOOL IsWindow(HWND window) noexcept { return Find(window) ? TRUE : FALSE; }

TWndMethod GetWindowProc(HWND window) {
  ModelWindow* w = Find(window);
  return w ? w->Proc : TWndMethod();
}

TWndMethod SetWindowProc(HWND window, const TWndMethod& proc) {
  ModelWindow* w = Find(window);
  if (!w) return TWndMethod();
  TWndMethod old = w->Proc;
  w->Proc = proc;
  return old;
}

// The handle is ignored, so a saved procedure runs even if its window is gone, and the message
// time is left as it was.
LRESULT CallWindowProc(const TWndMethod& proc, HWND /*window*/, UINT msg, WPARAM wParam,
                       LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  if (proc) proc(m);
  return m.Result;
}

LONG_PTR GetWindowLong(HWND window, int index) {
  ModelWindow* w = Find(window);
  if (!w) return 0;
  if (index == GWL_STYLE) return static_cast<LONG_PTR>(w->Style);
  if (index == GWL_EXSTYLE) return static_cast<LONG_PTR>(w->ExStyle);
  return 0;
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(window)) return 0;
  SetMessageTime(Now32());
  return Deliver(window, msg, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(window)) return FALSE;
  System().Queue.push_back(Posted{window, msg, wParam, lParam, Now32()});
  return TRUE;
}

int DispatchPostedMessages() {
  int delivered = 0;
  auto& queue = System().Queue;
  while (!queue.empty()) {
    // Copied and popped before delivery because the procedure may post more or dispatch again. A
    // nested call takes the rest of the queue, and those messages count in its result, not in this
    // one.
    Posted p = queue.front();
    queue.pop_front();
    if (!Find(p.Window)) continue;
    SetMessageTime(p.Time);
    Deliver(p.Window, p.Msg, p.WParam, p.LParam);
    ++delivered;
  }
  return delivered;
}

bool HasPostedMessages() noexcept { return !System().Queue.empty(); }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse) {
  if (!Find(window)) return 0;
  WindowSystem& s = System();
  elapse = std::max(elapse, MinimumTimerInterval);
  Int64 due = ClockNow() + elapse;
  // Window and id together identify a timer. Updating in place keeps one entry per pair, which is
  // why KillTimer can stop at the first match.
  for (Timer& t : s.Timers)
    if (t.Window == window && t.Id == id) {
      t.Elapse = elapse;
      t.Due = due;
      // A restart takes a new order number, so the timer now fires after others already set for
      // the same moment.
      t.Order = s.NextTimerOrder++;
      return id;
    }
  s.Timers.push_back(Timer{window, id, elapse, due, s.NextTimerOrder++});
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = System().Timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.Window == window && t.Id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

// Timers A (20 ms, set first) and B (30 ms), both set at 0 and advanced by 60, fire A at 20, B at
// 30, A at 40, then A and B at 60: firing leaves Order unchanged, so A still wins the tie.
void AdvanceClock(Int64 ms) {
  const Int64 target = ClockNow() + std::max<Int64>(ms, 0);
  // Each pass searches afresh, as the last delivery may have set, killed or rescheduled timers.
  for (;;) {
    auto& timers = System().Timers;
    auto next = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it)
      if (it->Due <= target &&
          (next == timers.end() || it->Due < next->Due ||
           (it->Due == next->Due && it->Order < next->Order)))
        next = it;
    if (next == timers.end()) break;
    if (next->Due > ClockNow()) SetClock(next->Due);
    // The next firing counts from now (the clock may stand past the due time when a timer
    // procedure advanced it).
    next->Due = ClockNow() + next->Elapse;
    // Taken out before delivery, since a procedure that sets or kills a timer can invalidate the
    // iterator.
    HWND window = next->Window;
    UINT_PTR id = next->Id;
    SetMessageTime(Now32());
    Deliver(window, WM_TIMER, static_cast<WPARAM>(id), 0);
    DispatchPostedMessages();
  }
  // A nested AdvanceClock may already have moved the clock past this target.
  if (ClockNow() < target) SetClock(target);
  DispatchPostedMessages();
}

short GetKeyState(int virtualKey) noexcept {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // As a 16-bit value -128 is 0xFF80: the high bit marks the key as down and the low bit stays
  // clear.
  return System().KeysDown[static_cast<size_t>(virtualKey)] ? static_cast<short>(-128) : 0;
}

void SetKeyDown(int virtualKey, bool down) noexcept {
  if (virtualKey < 0 || virtualKey > 255) return;
  System().KeysDown[static_cast<size_t>(virtualKey)] = down;
}

TShiftState KeyboardShiftState() noexcept {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

}  // namespace Windows
