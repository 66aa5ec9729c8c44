// The periodic thread ticks, survives a throwing tick, stops from outside and from inside
// its tick, and can be started again. No timing is asserted here (see bench/echo_bench.cpp).
#include "single/periodic_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace corv::testing {
namespace {

// Waits (in real time, generously) until pred() holds; false on giving up.
template <typename Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

TEST(PeriodicThreadTest, TicksUntilStoppedEvenWhenTheTickThrows) {
  TPeriodicThread thread;
  std::atomic<int> calls{0};
  ASSERT_TRUE(thread.Start(1000, [&] {
    if (++calls % 2 == 0) throw std::runtime_error("tick failed");
  }));
  EXPECT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start(1000, [] {})) << "a second start while running";
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 5; }));
  thread.SetPeriod(2000);
  const int before = calls.load();
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= before + 2; })) << "ticks go on after a throwing tick";
  thread.Stop();
  EXPECT_FALSE(thread.Running());
  const int atStop = calls.load();
  EXPECT_EQ(thread.Ticks(), static_cast<uint64_t>(atStop));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls.load(), atStop) << "no tick after Stop returned";
}

TEST(PeriodicThreadTest, StopsFromInsideItsTickAndStartsAgain) {
  TPeriodicThread thread;
  std::atomic<int> calls{0};
  ASSERT_TRUE(thread.Start(500, [&] {
    if (++calls == 3) thread.RequestStop();
  }));
  ASSERT_TRUE(WaitFor([&] { return !thread.Running(); }));
  EXPECT_EQ(calls.load(), 3);

  std::atomic<int> second{0};
  ASSERT_TRUE(thread.Start(500, [&] { ++second; })) << "restart after a stop from inside";
  ASSERT_TRUE(WaitFor([&] { return second.load() >= 2; }));
  EXPECT_EQ(calls.load(), 3) << "the old tick is not called any more";
  thread.Stop();
  thread.Stop();  // a second Stop is harmless
  EXPECT_FALSE(thread.Running());
}

TEST(PeriodicThreadTest, RefusesAZeroPeriodAndAnEmptyTick) {
  TPeriodicThread thread;
  EXPECT_FALSE(thread.Start(0, [] {}));
  EXPECT_FALSE(thread.Start(1000, nullptr));
  EXPECT_FALSE(thread.Running());
}

}  // namespace
}  // namespace corv::testing
