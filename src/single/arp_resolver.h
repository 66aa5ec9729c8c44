#pragma once
// The sender's ARP resolver: finds the MAC address of a station in the own subnet.
//
// It installs itself as the dispatch's ARP reply handler and sets WaitingForArp, so that
// the capture thread hands it every ARP reply meanwhile; the reply whose sender address
// is the target gives the answer and clears WaitingForArp. The window thread broadcasts
// up to five requests and, after each, waits up to five times 100 ms (main-loop work goes
// on meanwhile), looking at WaitingForArp every 2 ms so that the answer ends the wait.
//
// Threads: Resolve on the window thread; ArpReplyReceived on the capture thread (only
// atomics are touched there).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "common/services.h"
#include "frames/eth_addr.h"
#include "packet/capture_switches.h"
#include "single/capture_access.h"

namespace corv {

class TArpResolver final : public TArpReplyHandler {
 public:
  static constexpr int Requests = 5;
  static constexpr int WaitsPerRequest = 5;
  static constexpr uint32_t WaitMs = 100;
  static constexpr uint32_t PollMs = 2;

  TArpResolver(const Services& services, TCaptureAccess& access);
  ~TArpResolver() override;
  TArpResolver(const TArpResolver&) = delete;
  TArpResolver& operator=(const TArpResolver&) = delete;

  // Waits ms milliseconds with main-loop work going on. Unset: WaitMilliseconds on the
  // clock and scheduler of the services given at construction.
  std::function<void(uint32_t ms)> Wait;

  // The MAC address of target, or nothing after five unanswered requests.
  std::optional<TMacAddress> Resolve(const TMacAddress& ownMac, const TIpAddress& ownIp, const TIpAddress& target);

  void ArpReplyReceived(std::span<const uint8_t> frame) noexcept override;

 private:
  void DoWait(uint32_t ms);

  Services services_;
  TCaptureAccess& access_;
  std::atomic<uint32_t> target_{0};
  std::atomic<bool> answered_{false};
  std::atomic<uint64_t> answer_{0};
};

}  // namespace corv
