/*
 * Checks that QtScheduler runs work posted from another thread on the window thread, and that it
 * serves periodic and single-shot timers while WaitMilliseconds keeps the main loop turning. It
 * also checks that changing a running timer's interval keeps the timer active with the new period.
 */
#include "common/qt/qt_scheduler.h"

#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "common/clock.h"
#include "common/wait_milliseconds.h"

namespace corv {
namespace {

TEST(QtScheduler, PostedWorkAndTimersRunOnTheWindowThread) {
  QtScheduler scheduler;
  SystemClock clock;
  QThread* const windowThread = QThread::currentThread();

  bool ranOnWindowThread = false;
  // The work is posted from a second thread that is joined at once, so it cannot run until the
  // window thread's loop serves it during the wait below.
  std::thread other([&] { scheduler.Post([&] { ranOnWindowThread = QThread::currentThread() == windowThread; }); });
  other.join();

  int periodic = 0, single = 0;
  auto timer = scheduler.CreateTimer(10, [&] { ++periodic; });
  auto once = scheduler.CreateTimer(5, [&] { ++single; });
  once->SetSingleShot(true);
  timer->Start();
  once->Start();
  EXPECT_TRUE(timer->Active());

  // WaitMilliseconds keeps the main loop running: posted work and timers are served.
  const uint64_t elapsed = WaitMilliseconds(clock, scheduler, 120);
  EXPECT_GE(elapsed, 120u);
  EXPECT_TRUE(ranOnWindowThread);
  EXPECT_GE(periodic, 2);
  EXPECT_EQ(single, 1);
  EXPECT_FALSE(once->Active());

  timer->SetInterval(1000);  // a running timer keeps running with the new period
  EXPECT_TRUE(timer->Active());
  EXPECT_EQ(timer->Interval(), 1000u);
  const int before = periodic;
  WaitMilliseconds(clock, scheduler, 60);
  // The new 1000 ms period is longer than the 60 ms wait, so no further tick may arrive.
  EXPECT_EQ(periodic, before);
  timer->Stop();
  EXPECT_FALSE(timer->Active());
}

}  // namespace
}  // namespace corv
