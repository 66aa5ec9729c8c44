#pragma once
// How the receiving thread waits out an echo delay. The datagrams behind a delayed one
// wait in the socket's queue meanwhile: the responder emulates a slow station, and a
// delay postpones everything queued behind it.
//
// Wait: the receiving thread. The cancel flag is set by the window thread when the
// server closes, so that closing never waits out a whole delay.
#include <atomic>
#include <cstdint>

#include "common/clock.h"

namespace corv {

class DelayWait {
 public:
  virtual ~DelayWait() = default;
  // Waits until at least ms milliseconds have passed or cancel is set; returns the
  // milliseconds that passed.
  virtual uint64_t Wait(uint32_t ms, const std::atomic<bool>& cancel) = 0;
};

// Sleeps on the calling thread in steps of at most 25 ms, measuring on the clock's tick
// counter, as the window thread's WaitMilliseconds does (a thread without a main loop
// has no messages to process in between).
class SleepingDelayWait final : public DelayWait {
 public:
  explicit SleepingDelayWait(const Clock& clock) : clock_(clock) {}
  uint64_t Wait(uint32_t ms, const std::atomic<bool>& cancel) override;

 private:
  const Clock& clock_;
};

}  // namespace corv
