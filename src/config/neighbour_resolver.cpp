/*
 * Catches the ARP reply to a MAC look-up. Arm clears the state and sets the target, then OnCapture
 * on the capture thread counts frames and stores the first matching sender MAC. The window thread
 * then reads Answered and AnswerMac.
 */
#include "config/neighbour_resolver.h"

#include <span>

#include "frames/probe_checks.h"

namespace corv {

void TArpReplyCatcher::Arm(const TIpAddress& target) {
  answered_.store(false, std::memory_order_relaxed);
  answer_.store(0, std::memory_order_relaxed);
  framesSeen_.store(0, std::memory_order_relaxed);
  repliesSeen_.store(0, std::memory_order_relaxed);
  target_.store(IpToNumber(target), std::memory_order_relaxed);
  // armed_ is stored last with release, so a capture thread that sees the catcher armed also sees
  // the cleared answer and the new target.
  armed_.store(true, std::memory_order_release);
}

void TArpReplyCatcher::ResetCounters() {
  framesSeen_.store(0, std::memory_order_relaxed);
  repliesSeen_.store(0, std::memory_order_relaxed);
}

void TArpReplyCatcher::Disarm() {
  armed_.store(false, std::memory_order_release);
}

void TArpReplyCatcher::OnCapture(TSnoop*, const TCapturedFrame& Frame) noexcept {
  framesSeen_.fetch_add(1, std::memory_order_relaxed);
  const std::span<const uint8_t> frame = Frame.Bytes;
  if (!IsArpReply(frame)) return;
  repliesSeen_.fetch_add(1, std::memory_order_relaxed);
  // The readers give nothing for a frame too short to hold the sender's addresses.
  const auto ip = ReadArpSenderIp(frame);
  const auto mac = ReadArpSenderMac(frame);
  if (!ip || !mac || !armed_.load(std::memory_order_acquire)) return;
  if (IpToNumber(*ip) != target_.load(std::memory_order_relaxed)) return;
  // Only the first reply is kept; later ones from the target are ignored until the next Arm.
  if (answered_.load(std::memory_order_relaxed)) return;
  uint64_t packed = 0;
  // The six bytes are packed with the first byte highest (00-11-22-33-44-55 becomes
  // 0x001122334455), so one atomic store carries the whole MAC. answered_ is released after it.
  for (uint8_t byte : mac->b) packed = (packed << 8) | byte;
  answer_.store(packed, std::memory_order_relaxed);
  answered_.store(true, std::memory_order_release);
}

TMacAddress TArpReplyCatcher::AnswerMac() const {
  uint64_t packed = answer_.load(std::memory_order_relaxed);
  TMacAddress mac{};
  for (int i = 5; i >= 0; --i) {
    mac.b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(packed & 0xFF);
    packed >>= 8;
  }
  return mac;
}

}  // namespace corv
