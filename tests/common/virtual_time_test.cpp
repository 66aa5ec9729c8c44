/*
 * Tests a hand-driven clock. Timers made by VirtualTime fire as Advance moves the tick count past
 * their deadlines: earliest deadline first, and ties in the order the timers were armed. Beside
 * the ticks, the clock keeps a millisecond counter that wraps at 2^32 and a calendar date, and
 * StepDateTime shifts the date without touching either counter or any timer. WaitMilliseconds is
 * checked with one VirtualTime passed as both of its first two arguments.
 */
#include "support/virtual_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wait_milliseconds.h"

namespace corv::testing {
namespace {

TEST(VirtualTime, TimersFireInDeadlineOrderWithArmingOrderOnTies) {
  VirtualTime vt;
  std::vector<std::string> fired;
  // Timers repeat unless set single-shot: b, with a 20 ms period, shows up at 20, 40 and 60.
  auto a = vt.CreateTimer(30, [&] { fired.push_back("a@" + std::to_string(vt.TickCount())); });
  auto b = vt.CreateTimer(20, [&] { fired.push_back("b@" + std::to_string(vt.TickCount())); });
  auto c = vt.CreateTimer(60, [&] { fired.push_back("c@" + std::to_string(vt.TickCount())); });
  a->Start();
  b->Start();
  c->Start();
  vt.Advance(60);
  // At 60 three are due; ties go in arming order: c (armed at 0), a (at 30), b (at 40).
  EXPECT_EQ(fired, (std::vector<std::string>{"b@20", "a@30", "b@40", "c@60", "a@60", "b@60"}));
  // The tick count ends at exactly the amount advanced, even though six handlers ran on the way.
  EXPECT_EQ(vt.TickCount(), 60u);
}

TEST(VirtualTime, SingleShotStopIntervalChangeAndDestroy) {
  VirtualTime vt;
  int ticks = 0;
  auto t = vt.CreateTimer(100, [&] { ++ticks; });
  t->SetSingleShot(true);
  t->Start();
  // A single-shot timer fires once in the whole 1000 ms and then reports itself inactive.
  vt.Advance(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(t->Active());

  t->SetSingleShot(false);
  t->Start();
  vt.Advance(250);  // fires at +100, +200
  EXPECT_EQ(ticks, 3);
  t->SetInterval(10);  // restarts the period from now (1250)
  vt.Advance(35);      // 1260, 1270, 1280
  EXPECT_EQ(ticks, 6);
  t->Stop();
  vt.Advance(1000);
  EXPECT_EQ(ticks, 6);

  t->Start();
  t.reset();  // destroying an armed timer disarms it
  EXPECT_EQ(vt.ActiveTimers(), 0u);
  vt.Advance(1000);
  EXPECT_EQ(ticks, 6);
}

TEST(VirtualTime, HandlerMayStopItselfAndCounterWraps) {
  // The counter starts 16 below 2^32, so 600 ms later it reads 600 - 16 = 584. The date starts at
  // 23:59:59.500, so after 600 ms it shows 00:00:00 of the next year, and the day of week goes
  // from 4 to 5.
  VirtualTime vt({2026, 12, 31, 23, 59, 59, 500, 4}, 0xFFFFFFF0u);
  int ticks = 0;
  std::unique_ptr<Timer> t;
  t = vt.CreateTimer(10, [&] {
    // The stop comes from inside the third call, at tick 30, and no further call follows in the
    // remaining 570 ms.
    if (++ticks == 3) t->Stop();
  });
  t->Start();
  vt.Advance(600);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(vt.Milliseconds(), 600u - 16u);  // wrapped past 2^32
  EXPECT_EQ(vt.Now().DateTimeText(), "01.01.2027 00:00:00");
  EXPECT_EQ(vt.Now().DayOfWeek, 5);  // a Friday
}

TEST(VirtualTime, AStepOfTheDateTimeLeavesCountersAndTimersAlone) {
  // The counter starts at 1000 while the tick count starts at 0, so after 30 s they read 31000 and
  // 30000.
  VirtualTime vt({2026, 3, 29, 1, 59, 0, 0, 0}, 1000);
  int ticks = 0;
  auto t = vt.CreateTimer(1000, [&] { ++ticks; });
  t->Start();
  vt.Advance(30000);
  vt.StepDateTime(3600000);  // an hour forward
  EXPECT_EQ(vt.Now().DateTimeText(), "29.03.2026 02:59:30");
  EXPECT_EQ(vt.Milliseconds(), 31000u);
  EXPECT_EQ(vt.TickCount(), 30000u);
  EXPECT_EQ(ticks, 30);
  vt.Advance(1000);
  EXPECT_EQ(ticks, 31);
  EXPECT_EQ(vt.Now().DateTimeText(), "29.03.2026 02:59:31");
  // From 02:59:31, going back 3 h 31 s gives 23:59:00 of the day before, and the day of week drops
  // from the 0 given at construction to 6.
  vt.StepDateTime(-3 * 3600000 - 31000);  // back past the start and past midnight
  EXPECT_EQ(vt.Now().DateTimeText(), "28.03.2026 23:59:00");
  EXPECT_EQ(vt.Now().DayOfWeek, 6);  // a Saturday
  EXPECT_EQ(vt.TickCount(), 31000u);
}

TEST(WaitMilliseconds, RunsPostedWorkAndDueTimersWhileWaiting) {
  VirtualTime vt;
  int posted = 0, ticks = 0;
  vt.Post([&] { ++posted; });
  auto t = vt.CreateTimer(40, [&] { ++ticks; });
  t->Start();
  // A 40 ms timer fires at 40, 80 and 120 within the 130 ms wait, and the posted work runs once. A
  // wait of 0 returns 0.
  EXPECT_EQ(WaitMilliseconds(vt, vt, 130), 130u);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(WaitMilliseconds(vt, vt, 0), 0u);
}

}  // namespace
}  // namespace corv::testing
