#pragma once
// A capture callback for lab tests: keeps a copy of every frame it is handed, with the
// thread it ran on. Thread-safe.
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

  void OnCapture(TSnoop*, const TCapturedFrame& frame) noexcept override {
    std::lock_guard lock(mutex_);
    frames_.push_back({std::vector<uint8_t>(frame.Bytes.begin(), frame.Bytes.end()), frame.WireLength,
                       std::this_thread::get_id(), frame.TimeStamp.InMicroseconds()});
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
