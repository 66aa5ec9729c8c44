#pragma once
// A capture of the benchmark's own on the only adapter of a lab station's namespace, to
// stamp what goes over the wire. Made and ended on one thread; the handler runs on the
// capture thread.
#include <cstdint>
#include <memory>
#include <string>

#include "common/services.h"
#include "lab_net.h"
#include "packet/snoop.h"

namespace corv::lab {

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
