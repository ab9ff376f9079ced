/*
 * Runs TTimer and posted window messages against a simulated clock, so exact firing times can be
 * checked without waiting. The fixture notes the clock before each test, and timers built by its
 * helper append every firing to a shared log. The tests move time with Application->AdvanceClock,
 * which runs the handlers that fall due on the way, and then compare the log or the timer's state.
 * Times are held relative to the noted start, because the clock belongs to the whole process and
 * not to one test.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Fired {
  String Timer;
  Int64 At;  // clock, relative to the start of the test
  // Read inside the handler. It has 32 bits and wraps, while At is a 64-bit difference.
  DWORD MessageTime;
  friend bool operator==(const Fired&, const Fired&) = default;
};

// Used by gtest in failure output. MessageTime is left out, so two entries that differ only there
// print alike.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
  return os << f.Timer << "@" << f.At;
}

class Timers : public ::testing::Test {
 protected:
  void SetUp() override { start = Windows::ClockNow(); }
  std::unique_ptr<TTimer> Make(const char* name, Cardinal interval) {
    auto t = std::make_unique<TTimer>(nullptr);
    t->SetInterval(interval);
    // The handler keeps the fixture and the bare name pointer, so both must outlive the timer;
    // string literals do.
    t->SetOnTimer([this, name](TObject*) {
      Int64 now = Windows::ClockNow();
      log.push_back({name, now - start, Windows::GetMessageTime()});
    });
    return t;
  }
  Int64 start = 0;
  std::vector<Fired> log;
};

TEST_F(Timers, FireInDueOrderAsTheClockAdvances) {
  auto a = Make("A", 30);
  auto b = Make("B", 50);
  Application->AdvanceClock(100);
  Application->AdvanceClock(50);
  // Cutting to 32 bits matches the tick count, so the expected values hold whatever the clock read
  // at the start.
  auto t = [this](Int64 at) { return static_cast<DWORD>(static_cast<std::uint64_t>(start + at)); };
  // At 150 both fall due: A was set first and fires first.
  std::vector<Fired> expected = {{"A", 30, t(30)},   {"B", 50, t(50)},   {"A", 60, t(60)},
                                 {"A", 90, t(90)},   {"B", 100, t(100)}, {"A", 120, t(120)},
                                 {"A", 150, t(150)}, {"B", 150, t(150)}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Windows::ClockNow() - start, 150);
  EXPECT_EQ(Windows::GetTickCount(), t(150));
}

TEST_F(Timers, ChangesRestartTheCountAndStopTimers) {
  auto a = Make("A", 100);
  Application->AdvanceClock(60);
  a->SetInterval(50);  // counts again from 60
  Application->AdvanceClock(60);
  a->SetEnabled(false);
  Application->AdvanceClock(500);
  // Restarted at 60 with an interval of 50, A fires at 110. The next firing would be at 160, but A
  // is disabled at 120.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].At, 110);
  a->SetEnabled(true);
  a->SetInterval(0);  // an interval of 0 stops it
  EXPECT_FALSE(a->Running());
  a->SetInterval(20);
  a->SetOnTimer(nullptr);  // no handler: not running
  EXPECT_FALSE(a->Running());
}

TEST_F(Timers, AHandlerMayStopOrFreeItsTimer) {
  auto a = Make("A", 10);
  TTimer* self = new TTimer(nullptr);
  int selfTicks = 0;
  self->SetInterval(10);
  self->SetOnTimer([&](TObject* sender) {
    // Counts before the delete, since freeing the timer may take this handler and its captures
    // with it.
    ++selfTicks;
    delete static_cast<TTimer*>(sender);
  });
  a->SetOnTimer([&](TObject*) { a->SetEnabled(false); });
  Application->AdvanceClock(100);
  EXPECT_EQ(selfTicks, 1);
  EXPECT_FALSE(a->Running());
}

TEST_F(Timers, AnExceptionIsShownAndTheTimerGoesOn) {
  QMHostHooks::TScope hooks;
  std::vector<String> shown;
  QMHostHooks::Hooks().ShowException = [&](const String& m) { shown.push_back(m); };
  TTimer t(nullptr);
  t.SetInterval(10);
  t.SetOnTimer([](TObject*) { throw Exception("Exception occuring at UpdateTool"); });
  Application->AdvanceClock(30);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_TRUE(t.Running());
}

TEST_F(Timers, MessageTimesWrapAroundWithTheTickCount) {
  const Int64 nearWrap = (Int64{1} << 32) - 40;
  // The clock stands 40 before 2^32: A fires at 2^32 - 10 and at 2^32 + 20, which reads as 20.
  // Unsigned subtraction still gives 30.
  Windows::SetClock(nearWrap);
  start = nearWrap;
  auto a = Make("A", 30);
  Application->AdvanceClock(60);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].MessageTime, 0xFFFFFFFFu - 9);
  EXPECT_EQ(log[1].MessageTime, 20u);  // wrapped
  EXPECT_EQ(static_cast<DWORD>(log[1].MessageTime - log[0].MessageTime), 30u);
  EXPECT_LT(static_cast<DWORD>(log[1].MessageTime - log[0].MessageTime), Windows::GetDoubleClickTime());
}

TEST_F(Timers, PostedMessagesArriveWithTheTimeTheyWerePosted) {
  std::vector<std::pair<UINT, DWORD>> got;
  HWND w = Windows::CreateModelWindow([&](TMessage& m) { got.emplace_back(m.Msg, Windows::GetMessageTime()); });
  // Taken before posting; the message is delivered during the advance of 25 but must still carry
  // this time.
  DWORD posted = Windows::GetTickCount();
  EXPECT_TRUE(Windows::PostMessage(w, WM_USER + 1));
  Application->AdvanceClock(25);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, DWORD>>{{WM_USER + 1, posted}}));
  Windows::PostMessage(w, WM_USER + 2);
  Windows::DestroyWindow(w);
  Application->ProcessMessages();  // dropped: its window is gone
  EXPECT_EQ(got.size(), 1u);
  EXPECT_FALSE(Windows::PostMessage(w, WM_USER));
  EXPECT_EQ(Windows::SendMessage(w, WM_USER), 0);
}

}  // namespace
