#pragma once
// The main loop of the programs: Qt's event loop. Posted work and timer handlers run
// on the thread of the QCoreApplication (the window thread).
#include "common/scheduler.h"

namespace corv {

class QtScheduler final : public Scheduler {
 public:
  // Needs a QCoreApplication (or QApplication) to exist.
  QtScheduler();
  ~QtScheduler() override;

  void Post(std::function<void()> fn) override;  // any thread
  std::unique_ptr<Timer> CreateTimer(uint32_t intervalMs, std::function<void()> onTick) override;
  void ProcessPending() override;
  void Sleep(uint32_t milliseconds) override;
};

}  // namespace corv
