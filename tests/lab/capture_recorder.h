#pragma once
// A capture callback for lab tests: keeps a copy of every frame it is handed, with the
// thread it ran on. Thread-safe.
#include <pcap/pcap.h>

#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "packet/snoop.h"

namespace corv::lab {

class TCaptureRecorder final : public TCaptureHandler {
 public:
  struct Frame {
    std::vector<uint8_t> Bytes;
    uint32_t WireLength;
    std::thread::id Thread;
    int64_t TimeUs = 0;  // the capture's time stamp, microseconds
  };

  void OnCapture(TSnoop*, PPCAP_PKTHDR header, PETHERNET_HDR data) noexcept override {
    std::lock_guard lock(mutex_);
    frames_.push_back({std::vector<uint8_t>(data, data + header->caplen), header->len, std::this_thread::get_id(),
                       static_cast<int64_t>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec});
  }

  std::vector<Frame> Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // The frames for which keep(bytes) holds.
  template <typename Pred>
  std::vector<Frame> Matching(Pred keep) const {
    std::vector<Frame> result;
    for (Frame& f : Frames()) {
      if (keep(std::span<const uint8_t>(f.Bytes))) result.push_back(std::move(f));
    }
    return result;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Frame> frames_;
};

}  // namespace corv::lab
