#pragma once
// The program-wide services: one clock, one scheduler (the main loop), one way to ask
// the user and one browser. The entry point installs the real ones; tests install
// virtual time and scripted fakes. Until then a system clock and a silent headless
// answerer stand in, so that a call never meets a null service.
//
// Install on the window thread before any other thread starts; read from any thread.
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/scheduler.h"

namespace corv {

struct Services {
  Clock* clock = nullptr;
  Scheduler* scheduler = nullptr;  // null until a main loop exists
  Dialogs* dialogs = nullptr;
  Browser* browser = nullptr;
};

Services& AppServices();

// Puts the stand-ins back (for tests that installed their own and are done).
void ResetAppServices();

}  // namespace corv
