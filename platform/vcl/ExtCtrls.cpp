/*
 * Drives a timer through a hidden window: the clock sends WM_TIMER to WndProc, which calls Timer
 * and so OnTimer. The setters that change the state go through UpdateTimer, the one place that
 * starts or stops the count.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"

QM_DEFINE_CLASS(TTimer, QM_PUBLISHED_DEFAULT(TTimer, Enabled, GetEnabled, SetEnabled, true),
                QM_PUBLISHED_DEFAULT(TTimer, Interval, GetInterval, SetInterval, 1000),
                QM_PUBLISHED(TTimer, OnTimer, GetOnTimer, SetOnTimer))

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
const bool registeredClasses = (Classes::RegisterClasses({TTimer::StaticClass()}), true);
}  // namespace

namespace {
constexpr UINT_PTR TimerId = 1;
}  // namespace

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), FWindow(Forms::AllocateHWnd(TWndMethod(this, &TTimer::WndProc))) {}

TTimer::~TTimer() {
  // With FEnabled false, UpdateTimer only kills the timer; this must happen while the window still
  // exists.
  FEnabled = false;
  UpdateTimer();
  Forms::DeallocateHWnd(FWindow);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal interval) {
  if (interval == FInterval) return;
  FInterval = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = handler;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Killing first makes the count start afresh. FRunning becomes true again only if SetTimer
  // succeeds.
  Windows::KillTimer(FWindow, TimerId);
  FRunning = false;
  if (FInterval != 0 && FEnabled && FOnTimer) FRunning = Windows::SetTimer(FWindow, TimerId, FInterval) != 0;
}

void TTimer::WndProc(TMessage& message) {
  if (message.Msg != WM_TIMER) {
    message.Result = 0;
    return;
  }
  try {
    Timer();
  } catch (...) {
    Application->HandleException(this);
  }
}

void TTimer::Timer() {
  if (!FOnTimer) return;
  TNotifyEvent handler = FOnTimer;  // the handler may replace itself or free the timer
  handler(this);
}
