#pragma once
// What the lab benchmarks share: the program's services on real time with message boxes
// on standard error, the wall clock the capture stamps frames with, the machine's load,
// and a capture of the benchmark's own on a station. Window thread, except the capture's
// handler (capture thread).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "lab_net.h"
#include "packet/snoop.h"

namespace corv::lab {

// The services of a benchmark that runs the Qt main loop; made after the application.
struct TLabBenchServices {
  static void ToStandardError(MsgIcon, const std::string& line) { std::fprintf(stderr, "[dialog] %s\n", line.c_str()); }
  SystemClock clock;
  QtScheduler scheduler;
  HeadlessDialogs dialogs{ToStandardError};
  HeadlessBrowser browser{ToStandardError};
  const Services services{clock, scheduler, dialogs, browser};
};

// Wall-clock microseconds: the clock the capture stamps its frames with, so that the
// program's steps and the frames on the wire lie on one time line.
inline int64_t WallMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// A capture of the benchmark's own on the only adapter of a lab station's namespace, to
// stamp what goes over the wire.

class TWatch {
 public:
  TWatch(const Services& services, const TLabStation& station, TCaptureHandler& handler) {
    TNetnsScope in(station.Namespace);  // the snoop lists the adapters of the station
    snoop_ = std::make_unique<TSnoop>(services);
    snoop_->SetThreadSafe(false);
    snoop_->SetAdapterIndex(0);
    snoop_->SetOnCapture(&handler);
    snoop_->Open();
  }
  ~TWatch() { snoop_->Close(); }
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;
  bool Ok() const { return snoop_->Active(); }
  std::string Error() const { return snoop_->LastError(); }
  // Frames the kernel dropped because the capture buffer was full, since the open.
  uint32_t KernelDrops() const {
    uint32_t received = 0, dropped = 0;
    snoop_->CaptureStatistics(received, dropped);
    return dropped;
  }

 private:
  std::unique_ptr<TSnoop> snoop_;
};

}  // namespace corv::lab
