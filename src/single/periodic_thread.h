#pragma once
// A high-resolution periodic thread for the jobs that must keep a steady beat (the echo
// sender, the sender's pacing).
//
// The thread sleeps with clock_nanosleep(TIMER_ABSTIME) on CLOCK_MONOTONIC to absolute
// deadlines, so the beat does not drift with the time the tick takes. It asks for
// SCHED_FIFO and, when that is refused (no CAP_SYS_NICE), sets its timer slack to 1 ns so
// that the kernel does not batch its wake-ups. A deadline that has already passed when the
// previous tick returns is skipped and counted, never caught up in a burst of ticks. An
// exception thrown by the tick is caught and the beat goes on.
//
// Threads: Start, Stop and the destructor from the owning thread; SetPeriod, RequestStop,
// Running, Ticks and MissedTicks from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace corv {

class TPeriodicThread {
 public:
  TPeriodicThread();
  ~TPeriodicThread();  // Stop()

  TPeriodicThread(const TPeriodicThread&) = delete;
  TPeriodicThread& operator=(const TPeriodicThread&) = delete;

  // Starts a thread that calls tick() every periodUs microseconds, the first call one
  // period after Start. False when a thread could not be started, when periodUs is 0 or
  // tick is empty, and while a thread is running.
  bool Start(uint32_t periodUs, std::function<void()> tick);
  // Any thread: the next deadline is computed with the new period. 0 is ignored.
  void SetPeriod(uint32_t periodUs);
  // Any thread, also from inside tick(): no further tick is started.
  void RequestStop();
  // Not from inside tick() (there it only requests the stop): RequestStop and join;
  // returns within one period (at most 50 ms for longer periods) plus the running tick.
  void Stop();

  // True from Start until the thread has left its loop.
  bool Running() const { return running_.load(std::memory_order_acquire); }
  uint64_t Ticks() const { return ticks_.load(std::memory_order_relaxed); }         // ticks run since Start
  uint64_t MissedTicks() const { return missed_.load(std::memory_order_relaxed); }  // deadlines skipped since Start
  uint32_t PeriodUs() const { return periodUs_.load(std::memory_order_relaxed); }
  // True when the running thread got SCHED_FIFO (else it runs with 1 ns timer slack).
  bool RealTime() const { return realTime_.load(std::memory_order_relaxed); }

 private:
  void Run();
  // Sleeps to the absolute deadline (CLOCK_MONOTONIC, ns); false when a stop was requested.
  bool SleepUntil(int64_t deadline);

  std::mutex control_;  // Start/Stop against each other
  std::thread thread_;
  std::function<void()> tick_;
  std::atomic<uint32_t> periodUs_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> realTime_{false};
  std::atomic<uint64_t> ticks_{0};
  std::atomic<uint64_t> missed_{0};
};

}  // namespace corv
