#pragma once
// The services of a benchmark without a main loop: the machine's clock, a scheduler
// whose timers never fire and whose posted work is dropped (so that what is measured
// is the work itself, not the window side), and message boxes written to standard
// error. Made by the benchmark and handed to the constructors it measures.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/scheduler.h"
#include "common/services.h"

namespace corv::bench {

class IdleScheduler final : public Scheduler {
  class IdleTimer final : public Timer {
   public:
    explicit IdleTimer(uint32_t ms) : interval_(ms) {}
    void Start() override { active_ = true; }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }
    void SetInterval(uint32_t ms) override { interval_ = ms; }
    uint32_t Interval() const override { return interval_; }
    void SetSingleShot(bool s) override { single_ = s; }
    bool SingleShot() const override { return single_; }

   private:
    uint32_t interval_;
    bool active_ = false;
    bool single_ = false;
  };

 public:
  void Post(std::function<void()>) override {}
  std::unique_ptr<Timer> CreateTimer(uint32_t ms, std::function<void()>) override {
    return std::make_unique<IdleTimer>(ms);
  }
  void ProcessPending() override {}
  void Sleep(uint32_t) override {}
};

inline void BoxToStandardError(MsgIcon, const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

struct BenchServices {
  SystemClock clock;
  IdleScheduler scheduler;
  HeadlessDialogs dialogs{BoxToStandardError};
  HeadlessBrowser browser{BoxToStandardError};
  Services services{clock, scheduler, dialogs, browser};
};

}  // namespace corv::bench
