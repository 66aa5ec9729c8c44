#pragma once
#include <cstdint>

#include "common/clock.h"
#include "common/scheduler.h"

namespace corv {

// Waits on the calling thread (the window thread) until at least ms milliseconds have
// passed on the tick counter, running pending main-loop work and sleeping 25 ms
// between checks. Returns the elapsed time in milliseconds.
uint64_t WaitMilliseconds(const Clock& clock, Scheduler& scheduler, uint32_t ms);

}  // namespace corv
