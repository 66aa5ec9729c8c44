#pragma once
// Time as the program sees it. Everything time-dependent takes a Clock by injection,
// so that tests can run it in virtual time.
//
// Thread safety: every method may be called from any thread.
#include <cstdint>

#include "common/date_time.h"

namespace corv {

class Clock {
 public:
  virtual ~Clock() = default;
  // The millisecond counter: monotonic milliseconds truncated to 32 bits; it wraps
  // after about 49.7 days, so callers compare with unsigned differences.
  virtual uint32_t Milliseconds() const = 0;
  // Milliseconds since an arbitrary start, never wrapping in practice.
  virtual uint64_t TickCount() const = 0;
  // The local calendar date and time.
  virtual LocalDateTime Now() const = 0;
};

// The machine's clocks: CLOCK_MONOTONIC for the counters, the system time for Now.
class SystemClock final : public Clock {
 public:
  uint32_t Milliseconds() const override;
  uint64_t TickCount() const override;
  LocalDateTime Now() const override;
};

}  // namespace corv
