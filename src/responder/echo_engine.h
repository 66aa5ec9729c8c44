#pragma once
// The responder's datagram handling: tests each datagram for the tag, draws whether to
// drop or delay it, sends it back unchanged and counts what it did.
//
// Two threads meet here without a lock. The receiving thread runs IdUDPServerUDPRead;
// the window thread writes the settings and reads the counters and the notes for the
// labels. Everything shared is a single atomic word, and nothing on the receiving
// thread allocates or posts to the main loop: the window thread picks the state up on
// its own timers, so the display never slows the echo down.
//
// Window thread: the setters, the readers, ResetCounters, ClearBusy, CancelWaits.
// Receiving thread: IdUDPServerUDPRead (through OnUDPRead).
#include <atomic>
#include <cstdint>

#include "responder/delay_wait.h"
#include "responder/echo_random.h"
#include "responder/udp_server.h"

namespace corv {

// The frame tag that marks a datagram as one of the tester's.
inline constexpr char kCorvTag[6] = {'*', 'C', 'o', 'r', 'v', '*'};

// The settings the datagram handling reads, as the window's controls hold them.
struct EchoSettings {
  int DropPacketsPercentage = 0;        // 0..100; 0 switches dropping off
  int PercentageOfDelayedPackets = 50;  // 0..100
  int MinEchoDelay = 0;                 // ms, 0..1000
  int MaxEchoDelay = 0;                 // ms, 0..1000; 0 switches delaying off
};

// Why the last datagram that was not echoed for a reason of its own was refused.
enum class EchoNoteKind : uint8_t { None, WrongPort, NotCorvameter };
struct EchoNote {
  EchoNoteKind Kind = EchoNoteKind::None;
  uint16_t Port = 0;  // WrongPort: the local port it arrived on
  friend bool operator==(const EchoNote&, const EchoNote&) = default;
};

// The last echoed datagram: its sender and size.
struct EchoedPacket {
  bool Valid = false;
  uint32_t PeerIp = 0;  // network byte order
  uint32_t Length = 0;
};

class EchoEngine final : public UdpReadHandler {
 public:
  explicit EchoEngine(DelayWait& wait) : wait_(wait) {}

  // --- window thread ---
  void SetSettings(const EchoSettings& settings);
  EchoSettings Settings() const;
  void SetUDPPort(int port) { udpPort_.store(port, std::memory_order_relaxed); }

  uint32_t EchoedCount() const { return echoedCount_.load(std::memory_order_relaxed); }
  uint32_t IgnoredCount() const { return ignoredCount_.load(std::memory_order_relaxed); }
  uint32_t IntervalEchoedCount() const { return intervalEchoedCount_.load(std::memory_order_relaxed); }
  uint32_t IntervalEchoedBytes() const { return intervalEchoedBytes_.load(std::memory_order_relaxed); }
  // Reads and zeroes the interval counters in one step each, so that no datagram
  // counted between the read and the zeroing is lost.
  uint32_t TakeIntervalEchoedCount() { return intervalEchoedCount_.exchange(0, std::memory_order_relaxed); }
  uint32_t TakeIntervalEchoedBytes() { return intervalEchoedBytes_.exchange(0, std::memory_order_relaxed); }
  // 1 or 2, flipped at every datagram.
  int LedState() const { return led_.load(std::memory_order_relaxed); }
  void SetLedState(int state) { led_.store(static_cast<uint8_t>(state), std::memory_order_relaxed); }
  EchoedPacket LastPacket() const;
  void ClearLastPacket() { lastPacket_.store(0, std::memory_order_relaxed); }
  EchoNote LastNote() const;
  // The last delay waited, in ms; -1 when none yet.
  int LastDelay() const { return lastDelay_.load(std::memory_order_relaxed); }

  // Zeroes the four counters. Call while the server is closed.
  void ResetCounters();
  void ClearBusy() { busy_.store(false, std::memory_order_relaxed); }
  bool Busy() const { return busy_.load(std::memory_order_relaxed); }
  // Cuts a delay in progress short (the datagram is then echoed at once) and every
  // later one until AllowWaits: set before the server is closed.
  void CancelWaits() { cancelWaits_.store(true, std::memory_order_relaxed); }
  void AllowWaits() { cancelWaits_.store(false, std::memory_order_relaxed); }

  // --- receiving thread ---
  void IdUDPServerUDPRead(const ReceivedDatagram& datagram, UdpBinding& binding);
  void OnUDPRead(const ReceivedDatagram& datagram, UdpBinding& binding) override {
    IdUDPServerUDPRead(datagram, binding);
  }
  // The generator's state (receiving thread, or any thread while the server is closed).
  uint32_t RandomState() const { return random_.State(); }

 private:
  void Ignored();

  DelayWait& wait_;
  EchoRandom random_;  // receiving thread only

  // Drop and delay settings packed into one word, so that a datagram always sees a
  // consistent set (the window raises the maximum with the minimum in two steps).
  std::atomic<uint64_t> settings_{static_cast<uint64_t>(50) << 8};
  std::atomic<int> udpPort_{1720};

  std::atomic<uint32_t> echoedCount_{0};
  std::atomic<uint32_t> ignoredCount_{0};
  std::atomic<uint32_t> intervalEchoedCount_{0};
  std::atomic<uint32_t> intervalEchoedBytes_{0};
  std::atomic<uint8_t> led_{1};
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancelWaits_{false};
  // Bit 63: valid; bits 32..62: length; bits 0..31: the sender's address.
  std::atomic<uint64_t> lastPacket_{0};
  // Bits 16..23: EchoNoteKind; bits 0..15: port.
  std::atomic<uint32_t> lastNote_{0};
  std::atomic<int> lastDelay_{-1};
};

}  // namespace corv
