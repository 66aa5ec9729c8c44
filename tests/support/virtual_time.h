#pragma once
// Virtual time for tests: a clock that only moves when the test advances it, and a
// scheduler whose timers fire in deadline order (ties in the order they were armed),
// so that hours of program time run in microseconds and always the same way.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "common/clock.h"
#include "common/scheduler.h"

namespace corv::testing {

class VirtualTime final : public Clock, public Scheduler {
 public:
  // start: the local date-time at tick 0; millisecondsAtStart: the 32-bit counter then.
  explicit VirtualTime(LocalDateTime start = {2026, 12, 15, 10, 0, 0, 0, 2}, uint32_t millisecondsAtStart = 0);
  ~VirtualTime() override;

  // Clock
  uint32_t Milliseconds() const override;
  uint64_t TickCount() const override;
  LocalDateTime Now() const override;

  // Scheduler
  void Post(std::function<void()> fn) override;
  std::unique_ptr<Timer> CreateTimer(uint32_t intervalMs, std::function<void()> onTick) override;
  void ProcessPending() override;
  void Sleep(uint32_t milliseconds) override;  // advances virtual time

  // Moves time forward by ms, running posted work and every timer that falls due on
  // the way, each at its own deadline.
  void Advance(uint64_t ms);
  // Runs posted work without moving time.
  void RunPosted();
  // Moves the local date-time by ms (negative: back) and nothing else: the counters stay
  // and no timer fires, as when the wall clock is corrected (NTP, daylight saving).
  void StepDateTime(int64_t ms);
  // Number of armed timers.
  std::size_t ActiveTimers() const;

 private:
  class VirtualTimer;
  struct Key {
    uint64_t Due;
    uint64_t Sequence;
    bool operator<(const Key& o) const { return Due != o.Due ? Due < o.Due : Sequence < o.Sequence; }
  };

  void Arm(VirtualTimer* timer);
  void Disarm(VirtualTimer* timer);
  bool FireNextDue(uint64_t until);

  uint64_t now_ = 0;
  int64_t dateTimeStep_ = 0;  // the sum of StepDateTime
  uint32_t counterAtStart_;
  LocalDateTime start_;
  uint64_t nextSequence_ = 0;
  std::map<Key, VirtualTimer*> armed_;
  mutable std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace corv::testing
