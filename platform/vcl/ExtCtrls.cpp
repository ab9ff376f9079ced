#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"

QM_DEFINE_CLASS(TTimer, QM_PUBLISHED(TTimer, Enabled, GetEnabled, SetEnabled),
                QM_PUBLISHED(TTimer, Interval, GetInterval, SetInterval),
                QM_PUBLISHED(TTimer, OnTimer, GetOnTimer, SetOnTimer))

namespace {
constexpr UINT_PTR TimerId = 1;
}  // namespace

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), FWindow(Forms::AllocateHWnd(TWndMethod(this, &TTimer::WndProc))) {}

TTimer::~TTimer() {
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
