// The class library's ExtCtrls unit, as far as the model's core needs it: the timer. (The
// panels, bevels and other extra controls of the unit are declared beside the standard
// controls.)
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Messages.h"

// A timer of the model's clock: while Enabled, with an Interval above 0 and an OnTimer handler,
// it fires OnTimer every Interval ms of the clock (Application->AdvanceClock), also inside
// modal loops. Changing Enabled, Interval or OnTimer restarts the count from the clock's
// current reading, as the class library does. An exception from OnTimer is shown
// (Application->HandleException) and the timer keeps running.
class TTimer : public TComponent {
  QM_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool enabled);
  Cardinal GetInterval() const noexcept { return FInterval; }
  void SetInterval(Cardinal interval);
  TNotifyEvent GetOnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);
  // True while the timer counts (enabled, interval above 0, a handler).
  bool Running() const noexcept { return FRunning; }

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& message);
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  HWND FWindow = nullptr;
  bool FRunning = false;
};

// The unit's panels and bevels.
#include "vcl/ExtPanels.h"
