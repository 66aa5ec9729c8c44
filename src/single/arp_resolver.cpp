/*
 * Finds the MAC address of one IPv4 station by broadcasting ARP requests through the capture
 * access and waiting for a matching reply. Resolve runs on the calling thread: it stores the
 * target, registers the resolver as the dispatch's reply handler, raises WaitingForArp and polls
 * that flag. ArpReplyReceived, called through the dispatch, checks the sender address, stores the
 * packed MAC and clears the flag to end the polling early. The shared state is atomic.
 */
#include "single/arp_resolver.h"

#include "common/wait_milliseconds.h"
#include "frames/probe_frames.h"

namespace corv {

namespace {

// ARP in an Ethernet frame: sender MAC at 22, sender IPv4 address at 28.
constexpr std::size_t kArpSenderMacOffset = 22;
constexpr std::size_t kArpSenderIpOffset = 28;

// The six bytes go into the low 48 bits, first byte highest, so 01 02 03 04 05 06 becomes
// 0x010203040506 and fits in one atomic value.
uint64_t PackMac(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 6; ++i) v = (v << 8) | p[i];
  return v;
}

TMacAddress UnpackMac(uint64_t v) {
  TMacAddress mac{};
  for (int i = 5; i >= 0; --i) {
    mac.b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
  return mac;
}

}  // namespace

TArpResolver::TArpResolver(const Services& services, TCaptureAccess& access) : services_(services), access_(access) {}

TArpResolver::~TArpResolver() {
  TCaptureDispatch& dispatch = access_.Dispatch();
  dispatch.WaitingForArp.store(false, std::memory_order_release);
  // The flag is lowered and the handler removed so the dispatch no longer calls a destroyed
  // resolver.
  dispatch.SetArpReplyHandler(nullptr);
}

void TArpResolver::DoWait(uint32_t ms) {
  // A Wait hook, when set, replaces the clock-and-scheduler wait, for example to run without real
  // delays.
  if (Wait) {
    Wait(ms);
  } else {
    WaitMilliseconds(services_.clock, services_.scheduler, ms);
  }
}

std::optional<TMacAddress> TArpResolver::Resolve(const TMacAddress& ownMac, const TIpAddress& ownIp,
                                                 const TIpAddress& target) {
  TCaptureDispatch& dispatch = access_.Dispatch();
  // Target and answer flag are set before the handler is registered and the flag is raised with
  // release, so a reply handled right away sees them.
  target_.store(IpToNumber(target), std::memory_order_relaxed);
  answered_.store(false, std::memory_order_relaxed);
  dispatch.SetArpReplyHandler(this);
  dispatch.WaitingForArp.store(true, std::memory_order_release);

  TProbeFrame request;
  BuildArpFrame(request, ownMac, ownMac, ownIp, ArpOperationRequest, target, BroadcastMac);
  for (int r = 0; r < Requests; ++r) {
    access_.SendPacket(request.Bytes.data(), request.Length);
    // Each wait of WaitMs ends early once the reply has come: a station on the link
    // answers within a millisecond, and a test sequence resolves before every test.
    bool waiting = true;
    for (int w = 0; w < WaitsPerRequest && waiting; ++w) {
      // With WaitMs 100 and PollMs 10 this polls at most ten times per wait; Requests times
      // WaitsPerRequest times WaitMs bounds the whole search.
      for (uint32_t slept = 0; slept < WaitMs && waiting; slept += PollMs) {
        DoWait(PollMs);
        waiting = dispatch.WaitingForArp.load(std::memory_order_acquire);
      }
    }
    if (answered_.load(std::memory_order_acquire)) break;
  }
  dispatch.WaitingForArp.store(false, std::memory_order_release);
  // After every request has gone unanswered, no address is given.
  if (!answered_.load(std::memory_order_acquire)) return std::nullopt;
  return UnpackMac(answer_.load(std::memory_order_relaxed));
}

void TArpResolver::ArpReplyReceived(std::span<const uint8_t> frame) noexcept {
  // Frames too short to hold the sender address are dropped, as are replies that come after the
  // first answer.
  if (frame.size() < kArpSenderIpOffset + 4 || answered_.load(std::memory_order_relaxed)) return;
  if (IpToNumber(IpFromBytes(frame.data() + kArpSenderIpOffset)) != target_.load(std::memory_order_relaxed)) return;
  answer_.store(PackMac(frame.data() + kArpSenderMacOffset), std::memory_order_relaxed);
  // The MAC is stored before this release, so Resolve's acquire load of answered_ also sees it.
  answered_.store(true, std::memory_order_release);
  access_.Dispatch().WaitingForArp.store(false, std::memory_order_release);
}

}  // namespace corv
