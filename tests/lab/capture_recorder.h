#pragma once
// A capture callback for lab tests: keeps a copy of every frame it is handed, with the
// thread it ran on. Thread-safe. And a capture of a station's interface that keeps them.
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "lab_net.h"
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

// A capture of every frame an interface of a namespace sees, from construction to Stop.
class TStationCapture {
 public:
  TStationCapture(const Services& services, const TLabStation& station) {
    TNetnsScope in(station.Namespace);
    snoop_ = std::make_unique<TSnoop>(services);
    snoop_->SetThreadSafe(false);
    snoop_->SetAdapterName(station.Interface);
    snoop_->SetOnCapture(&recorder_);
    snoop_->Open();
  }
  ~TStationCapture() { Stop(); }
  TStationCapture(const TStationCapture&) = delete;
  TStationCapture& operator=(const TStationCapture&) = delete;
  bool Active() const { return snoop_->Active(); }
  std::string LastError() const { return snoop_->LastError(); }
  void Stop() {
    if (snoop_->Active()) snoop_->Close();
  }
  std::vector<TCaptureRecorder::Frame> Frames() const { return recorder_.Frames(); }

 private:
  TCaptureRecorder recorder_;
  std::unique_ptr<TSnoop> snoop_;
};

}  // namespace corv::lab
