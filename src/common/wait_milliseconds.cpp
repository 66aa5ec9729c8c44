#include "common/wait_milliseconds.h"

#include <algorithm>

namespace corv {

uint64_t WaitMilliseconds(const Clock& clock, Scheduler& scheduler, uint32_t ms) {
  const uint64_t start = clock.TickCount();
  for (;;) {
    scheduler.ProcessPending();
    const uint64_t elapsed = clock.TickCount() - start;
    if (elapsed >= ms) return elapsed;
    // Sleep in 25 ms steps, but not past the end of the wait.
    scheduler.Sleep(static_cast<uint32_t>(std::min<uint64_t>(25, ms - elapsed)));
  }
}

}  // namespace corv
