/*
 * Reads the monotonic clock for both millisecond counters and the real-time clock for the local
 * date and time.
 */
#include "common/clock.h"

#include <sys/time.h>
#include <time.h>

namespace corv {

namespace {

uint64_t MonotonicMilliseconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Sub-millisecond parts are dropped: 5 s and 250000000 ns give 5250.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

uint32_t SystemClock::Milliseconds() const {
  // Keeps only the low 32 bits of the 64-bit count.
  return static_cast<uint32_t>(MonotonicMilliseconds());
}

uint64_t SystemClock::TickCount() const {
  return MonotonicMilliseconds();
}

LocalDateTime SystemClock::Now() const {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return LocalDateTimeFromEpoch(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace corv
