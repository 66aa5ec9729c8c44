/*
 * Allocates the ring of send-time entries cleared to zero, so no entry holds a frame, and reads
 * the real-time clock in microseconds.
 */
#include "single/send_times.h"

#include <time.h>

namespace corv {

TSendTimes::TSendTimes() : slots_(new std::atomic<uint64_t>[Slots]) {
  for (std::size_t i = 0; i < Slots; ++i) slots_[i].store(0, std::memory_order_relaxed);
}

uint64_t RealTimeMicroseconds() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace corv
