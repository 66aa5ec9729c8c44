#pragma once
// The capture handler of a neighbour's MAC look-up: while armed with a target address
// it watches every captured frame for an ARP reply whose sender is the target and keeps
// the sender's MAC. The window thread polls Answered() while it waits.
//
// Threads: Arm, Disarm and ResetCounters on the window thread, before the request goes
// out and after the wait ended; OnCapture on the capture thread (no allocation, no lock: only
// atomics are written); the readers from any thread.
#include <atomic>
#include <cstdint>

#include "frames/eth_addr.h"
#include "packet/snoop.h"

namespace corv {

class TArpReplyCatcher final : public TCaptureHandler {
 public:
  // Zeroes the counters and the answer; replies from target are kept from now on.
  void Arm(const TIpAddress& target);
  void Disarm();
  // Zeroes the two frame counters only.
  void ResetCounters();

  void OnCapture(TSnoop* Sender, const TCapturedFrame& Frame) noexcept override;

  bool Answered() const { return answered_.load(std::memory_order_acquire); }
  // The target's MAC; valid once Answered().
  TMacAddress AnswerMac() const;
  // The two ARP frame counters of the window: frames looked at and ARP replies among them.
  uint32_t FramesSeen() const { return framesSeen_.load(std::memory_order_relaxed); }
  uint32_t RepliesSeen() const { return repliesSeen_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> target_{0};
  std::atomic<bool> armed_{false};
  std::atomic<bool> answered_{false};
  std::atomic<uint64_t> answer_{0};
  std::atomic<uint32_t> framesSeen_{0};
  std::atomic<uint32_t> repliesSeen_{0};
};

}  // namespace corv
