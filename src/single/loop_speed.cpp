#include "single/loop_speed.h"

#include <time.h>

#include <algorithm>

namespace corv {

namespace {

uint64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

// Out of line, and the counter passes through an empty asm statement that claims to
// read and change it: the optimiser can neither drop the loop nor compute its end.
__attribute__((noinline)) void CountingLoop(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    asm volatile("" : "+r"(i));
  }
}

uint32_t MeasureLoopSpeed(uint64_t loops) {
  loops = std::max<uint64_t>(loops, 1);
  const uint64_t start = MonotonicNanoseconds();
  CountingLoop(loops);
  const uint64_t elapsed = std::max<uint64_t>(MonotonicNanoseconds() - start, 1);
  // loops per microsecond = loops / (elapsed / 1000), rounded.
  const uint64_t perMicrosecond = (loops * 1000 + elapsed / 2) / elapsed;
  return static_cast<uint32_t>(std::clamp<uint64_t>(perMicrosecond, 1, UINT32_MAX));
}

void BusyWaitMicroseconds(uint32_t microseconds) {
  if (microseconds == 0) return;
  const uint64_t deadline = MonotonicNanoseconds() + static_cast<uint64_t>(microseconds) * 1000;
  while (MonotonicNanoseconds() < deadline) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();  // kinder to the other hardware thread of the core
#endif
  }
}

double MeasureGapMicroseconds(uint32_t gapMicroseconds, int repeats) {
  repeats = std::max(repeats, 1);
  const uint64_t start = MonotonicNanoseconds();
  for (int i = 0; i < repeats; ++i) BusyWaitMicroseconds(gapMicroseconds);
  const uint64_t elapsed = MonotonicNanoseconds() - start;
  return static_cast<double>(elapsed) / 1000.0 / repeats;
}

}  // namespace corv
