/*
 * Waits in short sleeps on the clock's tick counter until the delay has passed or cancel is set,
 * returning the time actually waited.
 */
#include "responder/delay_wait.h"

#include <time.h>

#include <algorithm>

namespace corv {

uint64_t SleepingDelayWait::Wait(uint32_t ms, const std::atomic<bool>& cancel) {
  const uint64_t start = clock_.TickCount();
  for (;;) {
    const uint64_t elapsed = clock_.TickCount() - start;
    if (elapsed >= ms || cancel.load(std::memory_order_relaxed)) return elapsed;
    // The last step is shortened: with ms 60 and 50 elapsed it sleeps 10.
    const uint64_t step = std::min<uint64_t>(25, ms - elapsed);
    timespec pause{0, static_cast<long>(step) * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace corv
