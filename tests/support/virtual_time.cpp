/*
 * Keeps a millisecond count that moves only through Advance, Sleep or a firing timer, plus a map
 * of armed timers ordered by due time and then by arming sequence. Advance and ProcessPending
 * alternate between running posted functions and firing the earliest due timer, setting the clock
 * to that timer's deadline first. Timers enter and leave the map through Arm and Disarm.
 */
#include "support/virtual_time.h"

#include <utility>

namespace corv::testing {

class VirtualTime::VirtualTimer final : public Timer {
 public:
  VirtualTimer(VirtualTime& owner, uint32_t interval, std::function<void()> onTick)
      : owner_(owner), interval_(interval), onTick_(std::move(onTick)) {}
  ~VirtualTimer() override { owner_.Disarm(this); }

  // Restarting re-arms the timer from the current time with a new sequence, so its deadline moves
  // to now plus the interval.
  void Start() override {
    owner_.Disarm(this);
    owner_.Arm(this);
  }
  void Stop() override { owner_.Disarm(this); }
  bool Active() const override { return armed_; }
  void SetInterval(uint32_t ms) override {
    interval_ = ms;
    if (armed_) Start();
  }
  uint32_t Interval() const override { return interval_; }
  void SetSingleShot(bool singleShot) override { singleShot_ = singleShot; }
  bool SingleShot() const override { return singleShot_; }

  VirtualTime& owner_;
  uint32_t interval_;
  std::function<void()> onTick_;
  bool singleShot_ = false;
  bool armed_ = false;
  Key key_{};
};

VirtualTime::VirtualTime(LocalDateTime start, uint32_t millisecondsAtStart)
    : counterAtStart_(millisecondsAtStart), start_(NormalizeDateTime(start)) {}

VirtualTime::~VirtualTime() {
  for (auto& [key, timer] : armed_) timer->armed_ = false;
}

uint32_t VirtualTime::Milliseconds() const {
  // The 32-bit counter wraps like a real one: a start of 4294967000 plus 500 ms gives 204.
  return counterAtStart_ + static_cast<uint32_t>(now_);
}

uint64_t VirtualTime::TickCount() const {
  return now_;
}

LocalDateTime VirtualTime::Now() const {
  const int64_t since = static_cast<int64_t>(now_) + dateTimeStep_;
  int64_t days = since / 86400000;
  int64_t ms = since % 86400000;
  // Floor division makes a negative offset borrow a day: since = -1 gives days -1 and ms 86399999,
  // so 23:59:59.999 is added to the previous day before normalising.
  if (ms < 0) {
    ms += 86400000;
    --days;
  }
  LocalDateTime t = start_;
  t.Millisecond += static_cast<int>(ms % 1000);
  t.Second += static_cast<int>((ms / 1000) % 60);
  t.Minute += static_cast<int>((ms / 60000) % 60);
  t.Hour += static_cast<int>(ms / 3600000);
  t.Day += static_cast<int>(days);
  return NormalizeDateTime(t);
}

void VirtualTime::StepDateTime(int64_t ms) {
  dateTimeStep_ += ms;
}

void VirtualTime::Post(std::function<void()> fn) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

std::unique_ptr<Timer> VirtualTime::CreateTimer(uint32_t intervalMs, std::function<void()> onTick) {
  return std::make_unique<VirtualTimer>(*this, intervalMs, std::move(onTick));
}

void VirtualTime::RunPosted() {
  // The lock is held only while taking one function, so a function may post more work, which runs
  // in this same call.
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(postedMutex_);
      if (posted_.empty()) return;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    fn();
  }
}

void VirtualTime::ProcessPending() {
  RunPosted();
  while (FireNextDue(now_)) RunPosted();
}

void VirtualTime::Sleep(uint32_t milliseconds) {
  Advance(milliseconds);
}

void VirtualTime::Advance(uint64_t ms) {
  const uint64_t until = now_ + ms;
  RunPosted();
  while (FireNextDue(until)) RunPosted();
  // The clock ends exactly at until, whether or not any timer fired on the way.
  now_ = until;
}

std::size_t VirtualTime::ActiveTimers() const {
  return armed_.size();
}

void VirtualTime::Arm(VirtualTimer* timer) {
  // A zero interval fires at the next chance, as a window library timer would not spin.
  timer->key_ = Key{now_ + (timer->interval_ == 0 ? 1 : timer->interval_), nextSequence_++};
  timer->armed_ = true;
  armed_.emplace(timer->key_, timer);
}

void VirtualTime::Disarm(VirtualTimer* timer) {
  if (!timer->armed_) return;
  armed_.erase(timer->key_);
  timer->armed_ = false;
}

bool VirtualTime::FireNextDue(uint64_t until) {
  if (armed_.empty()) return false;
  auto it = armed_.begin();
  if (it->first.Due > until) return false;
  VirtualTimer* timer = it->second;
  // The clock jumps to the deadline before the callback runs. A repeating timer is re-armed first,
  // so its next deadline counts from this one and the callback can still stop it.
  now_ = it->first.Due;
  Disarm(timer);
  if (!timer->singleShot_) Arm(timer);
  timer->onTick_();  // may stop, restart or destroy the timer
  return true;
}

}  // namespace corv::testing
