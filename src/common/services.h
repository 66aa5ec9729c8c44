#pragma once
// The services through which a model reaches the world outside it: the clock, the
// scheduler (the main loop), the way to ask the user and the browser. The entry point
// makes the real ones first, before any model, and hands them down by constructor;
// tests hand in virtual time and scripted fakes. Nothing holds them globally, so one
// process can run two stations side by side, each on its own clock and with its own
// dialogs.
//
// A scheduler always exists: the programs make their main loop's scheduler before any
// model, and code that runs without a main loop (a benchmark, a fuzz target) is given
// one whose timers never fire.
//
// A model keeps the references (a copy of this struct); the services must outlive it.
// Which thread may call a service is said by the service itself.
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/scheduler.h"

namespace corv {

struct Services {
  Clock& clock;
  Scheduler& scheduler;
  Dialogs& dialogs;
  Browser& browser;
};

}  // namespace corv
