#include "responder/echo_engine.h"

#include <algorithm>
#include <cstring>

namespace corv {

namespace {

uint64_t Field(int value, int maxValue) {
  return static_cast<uint64_t>(std::clamp(value, 0, maxValue));
}

int Unpack(uint64_t word, int shift) {
  return static_cast<int>((word >> shift) & 0xFFFF);
}

}  // namespace

void EchoEngine::SetSettings(const EchoSettings& s) {
  const uint64_t word = Field(s.DropPacketsPercentage, 100) | Field(s.PercentageOfDelayedPackets, 100) << 8 |
                        Field(s.MinEchoDelay, 0xFFFF) << 16 | Field(s.MaxEchoDelay, 0xFFFF) << 32;
  settings_.store(word, std::memory_order_relaxed);
}

EchoSettings EchoEngine::Settings() const {
  const uint64_t word = settings_.load(std::memory_order_relaxed);
  return EchoSettings{Unpack(word, 0) & 0xFF, Unpack(word, 8) & 0xFF, Unpack(word, 16), Unpack(word, 32)};
}

EchoedPacket EchoEngine::LastPacket() const {
  const uint64_t word = lastPacket_.load(std::memory_order_relaxed);
  return EchoedPacket{(word >> 63) != 0, static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32) & 0x7FFFFFFF};
}

EchoNote EchoEngine::LastNote() const {
  const uint32_t word = lastNote_.load(std::memory_order_relaxed);
  return EchoNote{static_cast<EchoNoteKind>(word >> 16), static_cast<uint16_t>(word)};
}

void EchoEngine::ResetCounters() {
  echoedCount_.store(0, std::memory_order_relaxed);
  ignoredCount_.store(0, std::memory_order_relaxed);
  intervalEchoedCount_.store(0, std::memory_order_relaxed);
  intervalEchoedBytes_.store(0, std::memory_order_relaxed);
}

void EchoEngine::Ignored() {
  ignoredCount_.fetch_add(1, std::memory_order_relaxed);
  busy_.store(false, std::memory_order_release);
}

void EchoEngine::IdUDPServerUDPRead(const ReceivedDatagram& datagram, UdpBinding& binding) {
  // 1. One datagram at a time; one that comes while another is handled is not counted.
  if (busy_.exchange(true, std::memory_order_acquire)) return;
  // 2. The status light flips with every datagram.
  led_.store(led_.load(std::memory_order_relaxed) == 1 ? 2 : 1, std::memory_order_relaxed);
  // 3. The server reads each datagram whole into its one echo buffer, and the reply is
  //    sent from there: nothing to copy. Datagrams longer than an Ethernet frame are
  //    echoed whole too: an echo returns what it gets.
  const uint32_t length = static_cast<uint32_t>(std::min<std::size_t>(datagram.Length, 0x7FFFFFFF));
  // 4. Only what arrived on the port the window names counts.
  if (datagram.LocalPort != udpPort_.load(std::memory_order_relaxed)) {
    lastNote_.store(static_cast<uint32_t>(EchoNoteKind::WrongPort) << 16 | datagram.LocalPort,
                    std::memory_order_relaxed);
    Ignored();
    return;
  }
  // 5. Only the tester's datagrams are echoed.
  if (length < sizeof kCorvTag || std::memcmp(datagram.Data, kCorvTag, sizeof kCorvTag) != 0) {
    lastNote_.store(static_cast<uint32_t>(EchoNoteKind::NotCorvameter) << 16, std::memory_order_relaxed);
    Ignored();
    return;
  }
  // 6. The sender and size, for the display.
  lastPacket_.store(uint64_t{1} << 63 | static_cast<uint64_t>(length) << 32 | datagram.PeerIp,
                    std::memory_order_relaxed);
  const EchoSettings s = Settings();
  // 7. Drop.
  if (s.DropPacketsPercentage > 0 && random_.Random(100) < static_cast<uint32_t>(s.DropPacketsPercentage)) {
    Ignored();
    return;
  }
  // 8.1 Delay: the maximum switches it on, the percentage picks the datagrams, and the
  //     length lies in min .. max-1 (exactly min when both are equal).
  if (s.MaxEchoDelay > 0 && random_.Random(100) < static_cast<uint32_t>(s.PercentageOfDelayedPackets)) {
    const uint32_t span = s.MaxEchoDelay > s.MinEchoDelay ? static_cast<uint32_t>(s.MaxEchoDelay - s.MinEchoDelay) : 0;
    const uint32_t delay = random_.Random(span) + static_cast<uint32_t>(s.MinEchoDelay);
    wait_.Wait(delay, cancelWaits_);
    lastDelay_.store(static_cast<int>(delay), std::memory_order_relaxed);
  }
  // 8.2 Back to the sender's address and port, unchanged. A reply the system refuses
  //     was not echoed and is counted as ignored.
  if (!binding.SendTo(datagram.PeerIp, datagram.PeerPort, datagram.Data, datagram.Length)) {
    Ignored();
    return;
  }
  // 8.3 Counters wrap at 2^32.
  echoedCount_.fetch_add(1, std::memory_order_relaxed);
  intervalEchoedCount_.fetch_add(1, std::memory_order_relaxed);
  intervalEchoedBytes_.fetch_add(length, std::memory_order_relaxed);
  busy_.store(false, std::memory_order_release);
}

}  // namespace corv
