#pragma once
// The capture side for unit tests of the single tests: a real dispatch and real queues,
// an adapter that opens when told to and records every frame sent.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/services.h"
#include "single/capture_access.h"

namespace corv::testing {

class FakeCaptureAccess final : public TCaptureAccess {
 public:
  // The dispatch runs on services' clock and posts to its scheduler.
  explicit FakeCaptureAccess(const Services& services)
      : queues_(std::make_unique<TFrameQueues>()),
        dispatch_(std::make_unique<TCaptureDispatch>(*queues_, links_, services.clock, services.scheduler)) {}

  // Whether the adapter can be opened.
  bool CanOpen = true;
  int Opens = 0;
  int CloseChecks = 0;
  double LinkSpeed = 100;
  // The adapter refuses echo sends (the echo thread reads it).
  std::atomic<bool> FailEchoSends{false};

  bool CheckIfOpenVantorAdapter() override {
    if (!links_.Adapter.AdapterOpen.load() && CanOpen) {
      ++Opens;
      links_.Adapter.AdapterOpen.store(true);
    }
    return links_.Adapter.AdapterOpen.load();
  }
  void CheckIfCloseVantorAdapter() override {
    ++CloseChecks;
    if (!links_.Sending.load() && !links_.Counting.load() && !links_.Adapter.Held)
      links_.Adapter.AdapterOpen.store(false);
  }
  bool AdapterOpen() const override { return links_.Adapter.AdapterOpen.load(); }
  void SendPacket(const uint8_t* bytes, std::size_t length) override {
    if (!AdapterOpen() && !CheckIfOpenVantorAdapter()) return;
    Record(bytes, length, false);
  }
  bool SendEchoFrame(const uint8_t* bytes, std::size_t length) override {
    if (!AdapterOpen() || FailEchoSends.load()) return false;
    Record(bytes, length, true);
    return true;
  }
  double LinkSpeedMbit() const override { return LinkSpeed; }
  TCaptureDispatch& Dispatch() override { return *dispatch_; }
  TFrameQueues& Queues() override { return *queues_; }
  TCaptureSwitches& Switches() override { return links_; }

  struct SentFrame {
    std::vector<uint8_t> Bytes;
    bool Echo = false;
  };
  // The frames sent so far (any thread may have sent them).
  std::vector<SentFrame> Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::size_t SentCount() const {
    std::lock_guard lock(mutex_);
    return sent_.size();
  }
  void ClearSent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

 private:
  void Record(const uint8_t* bytes, std::size_t length, bool echo) {
    std::lock_guard lock(mutex_);
    sent_.push_back({std::vector<uint8_t>(bytes, bytes + length), echo});
  }

  TCaptureSwitches links_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TCaptureDispatch> dispatch_;
  mutable std::mutex mutex_;
  std::vector<SentFrame> sent_;
};

}  // namespace corv::testing
