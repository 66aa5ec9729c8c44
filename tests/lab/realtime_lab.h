#pragma once
// A lab test in real time: the program's real clock and the Qt main loop (a
// QCoreApplication made once per test program), offered as realTime_ for the
// constructors, for tests whose figures come from the wire (delays, pacing) and would
// mean nothing in virtual time. Pump(ms) runs the main loop as the window thread would.
#include <QCoreApplication>

#include <memory>
#include <optional>

#include "common/clock.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "common/wait_milliseconds.h"
#include "lab_fixture.h"

namespace corv::lab {

// The Qt application that QtScheduler's timers and the main loop need, made once per
// test process.
inline void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "corv_tests_lab";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

class RealTimeLabTest : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EnsureCoreApplication();
    scheduler_ = std::make_unique<QtScheduler>();
    realTime_.emplace(Services{clock_, *scheduler_, dialogs_, browser_});
  }
  void TearDown() override {
    if (scheduler_) scheduler_->ProcessPending();
    LabTest::TearDown();
    realTime_.reset();
    scheduler_.reset();
  }

  // Runs the main loop for ms milliseconds of real time.
  void Pump(uint32_t ms) { WaitMilliseconds(clock_, *scheduler_, ms); }
  // Runs the main loop until condition holds or timeoutMs passed; true when it held.
  template <typename Condition>
  bool PumpUntil(Condition condition, uint32_t timeoutMs) {
    const uint64_t end = clock_.TickCount() + timeoutMs;
    while (!condition()) {
      if (clock_.TickCount() >= end) return false;
      Pump(20);
    }
    return true;
  }

  SystemClock clock_;
  std::unique_ptr<QtScheduler> scheduler_;
  // The real clock and main loop with the fixture's scripted dialogs.
  std::optional<Services> realTime_;
};

}  // namespace corv::lab
