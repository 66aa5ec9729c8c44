#include "single/periodic_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace corv {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// The longest single sleep: a stop request waits at most this long (plus the tick).
constexpr int64_t kStopCheckNs = 50'000'000;

int64_t ToNs(const timespec& t) {
  return int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

timespec FromNs(int64_t ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  t.tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return t;
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ToNs(now);
}

// SCHED_FIFO at a modest priority (above every normal thread, below the kernel's own
// real-time threads); when refused, a timer slack of 1 ns instead of the default 50 µs.
bool RaiseTimerPrecision() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 9;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return true;
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  return false;
}

}  // namespace

TPeriodicThread::TPeriodicThread() = default;

TPeriodicThread::~TPeriodicThread() {
  Stop();
}

bool TPeriodicThread::Start(uint32_t periodUs, std::function<void()> tick) {
  if (periodUs == 0 || !tick) return false;
  std::lock_guard lock(control_);
  if (running_.load(std::memory_order_acquire)) return false;
  // A thread that ended through RequestStop has not been joined yet.
  if (thread_.joinable()) thread_.join();
  tick_ = std::move(tick);
  periodUs_.store(periodUs, std::memory_order_relaxed);
  stop_.store(false, std::memory_order_relaxed);
  ticks_.store(0, std::memory_order_relaxed);
  missed_.store(0, std::memory_order_relaxed);
  realTime_.store(false, std::memory_order_relaxed);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    tick_ = nullptr;
    return false;
  }
  return true;
}

void TPeriodicThread::SetPeriod(uint32_t periodUs) {
  if (periodUs != 0) periodUs_.store(periodUs, std::memory_order_relaxed);
}

void TPeriodicThread::RequestStop() {
  stop_.store(true, std::memory_order_release);
}

void TPeriodicThread::Stop() {
  RequestStop();
  std::lock_guard lock(control_);
  if (!thread_.joinable()) return;
  // From inside the tick the thread cannot join itself; it ends after this tick.
  if (thread_.get_id() == std::this_thread::get_id()) return;
  thread_.join();
  tick_ = nullptr;
}

bool TPeriodicThread::SleepUntil(int64_t deadline) {
  // Long periods are slept in steps, so that a stop request is seen soon; the last step
  // still ends on the absolute deadline.
  for (;;) {
    if (stop_.load(std::memory_order_acquire)) return false;
    const int64_t now = MonotonicNs();
    if (now >= deadline) return true;
    const int64_t wake = std::min(deadline, now + kStopCheckNs);
    const timespec at = FromNs(wake);
    const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    if (rc == 0 && wake == deadline) return !stop_.load(std::memory_order_acquire);
  }
}

void TPeriodicThread::Run() {
  realTime_.store(RaiseTimerPrecision(), std::memory_order_relaxed);
  int64_t deadline = MonotonicNs() + int64_t{periodUs_.load(std::memory_order_relaxed)} * 1000;
  while (!stop_.load(std::memory_order_acquire)) {
    if (!SleepUntil(deadline)) break;
    try {
      tick_();
    } catch (...) {
      // The beat must go on; the tick reports its own failures.
    }
    ticks_.fetch_add(1, std::memory_order_relaxed);

    const int64_t period = int64_t{periodUs_.load(std::memory_order_relaxed)} * 1000;
    deadline += period;
    const int64_t now = MonotonicNs();
    if (deadline <= now) {
      // Skip every deadline already passed: the next tick comes on the beat after now.
      const int64_t skipped = (now - deadline) / period + 1;
      deadline += skipped * period;
      missed_.fetch_add(static_cast<uint64_t>(skipped), std::memory_order_relaxed);
    }
  }
  running_.store(false, std::memory_order_release);
}

}  // namespace corv
