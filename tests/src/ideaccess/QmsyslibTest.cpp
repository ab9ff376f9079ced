/*
 * Exercises two helpers against modelled services: ending the process that owns a window, and
 * waiting while the clock moves on. The window test swaps in a model shell for its duration and
 * puts the earlier one back afterwards. The delay test works on a shared clock, so it measures
 * from the current reading and not from zero.
 */
#include "ideaccess/Qmsyslib.h"

#include "vcl/ExtCtrls.h"
#include "win/ShellService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class QmsyslibTest : public testing::Test {
 protected:
  void SetUp() override {
    // Ownership moves to the service holder, so the raw pointer has to be taken before the move.
    auto shell = std::make_unique<TModelShellService>();
    Shell = shell.get();
    FPrevious = ShellService::SetShellService(std::move(shell));
  }
  void TearDown() override { ShellService::SetShellService(std::move(FPrevious)); }

  TModelShellService* Shell = nullptr;

 private:
  std::unique_ptr<TShellService> FPrevious;
};

// The model's Explorer windows belong to one process; ending it closes them all.
TEST_F(QmsyslibTest, KillProcessByWindowEndsTheWindowsProcess) {
  const String folder = std::filesystem::temp_directory_path().string();
  auto window = Shell->OpenExplorer(folder);
  ASSERT_TRUE(window);
  Shell->OpenExplorer(folder);
  Qmsyslib::KillProcessByWindow(nullptr);  // no process owns it: nothing happens
  int unknown = 0;
  Qmsyslib::KillProcessByWindow(&unknown);
  EXPECT_EQ(Shell->GetExplorerWindows().size(), 2u);
  Qmsyslib::KillProcessByWindow(const_cast<TExplorerWindow*>(window.get()));
  EXPECT_TRUE(Shell->GetExplorerWindows().empty());
  EXPECT_FALSE(window->Open);
}

TEST(Qmsyslib, DelayLetsTheClockAndItsTimersRun) {
  const Int64 start = Windows::ClockNow();
  Qmsyslib::Delay(0);
  EXPECT_EQ(Windows::ClockNow(), start);

  int ticks = 0;
  TTimer timer(nullptr);
  timer.SetInterval(30);
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  Qmsyslib::Delay(100);
  EXPECT_EQ(Windows::ClockNow(), start + 100);
  // The 30 ms timer comes due at 30, 60 and 90 within the 100 waited.
  EXPECT_EQ(ticks, 3);
  timer.SetEnabled(false);

  // Across the wrap of the 32-bit tick count.
  const Int64 nearWrap = (Int64{1} << 32) * ((Windows::ClockNow() >> 32) + 1) - 40;
  // With the clock at 130, nearWrap is 4294967256; 100 later the clock is 60 past the 32-bit
  // limit.
  Windows::SetClock(nearWrap);
  Qmsyslib::Delay(100);
  EXPECT_EQ(Windows::ClockNow(), nearWrap + 100);
}

}  // namespace
