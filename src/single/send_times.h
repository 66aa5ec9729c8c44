#pragma once
// When the sender handed each of its frames to the adapter, in microseconds of the system's
// real-time clock (CLOCK_REALTIME, the clock the kernel stamps captured frames with),
// kept by frame number so that the receiver can measure an echoed frame's round trip
// from the capture's time stamp of its return.
//
// A fixed ring of Slots entries, indexed by frame number & (Slots - 1), allocated once
// when it is made. Each entry holds the frame number and the millisecond counter the
// frame carries beside the time, so that an entry overwritten by a later frame, or left
// by an earlier test whose numbers started at 0 too, is never taken for the frame asked
// about: the receiver asks with both the number and the counter it read from the frame.
// At 100000 frames/s the ring covers 0.65 s; a frame that comes back later finds its
// entry reused and gives no microsecond figure (its millisecond figure is unaffected).
//
// Hand-over without a lock: every entry is a pair of atomics written by one thread and
// read by another. The writer first marks the entry as changing (time 0), then writes
// the key and publishes the time (release); the reader takes the time (acquire), the
// key, and the time once more, and trusts the pair only when both readings of the time
// agree and are not 0. A real time is never 0.
//
// Threads: Record on the one thread that sends (the sender's pacing thread, or the
// window thread while it paces); Find on any other one thread (the receiver's window
// thread). Neither allocates or waits.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace corv {

class TSendTimes {
 public:
  static constexpr std::size_t Slots = 65536;

  TSendTimes();
  TSendTimes(const TSendTimes&) = delete;
  TSendTimes& operator=(const TSendTimes&) = delete;

  // Frame frameNumber, carrying the millisecond counter sendTimeMs, went out at sentUs
  // (0: unknown, nothing is kept).
  void Record(uint32_t frameNumber, uint32_t sendTimeMs, uint64_t sentUs) noexcept {
    Slot& slot = slots_[frameNumber & kMask];
    slot.SentUs.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.Key.store(KeyOf(frameNumber, sendTimeMs), std::memory_order_relaxed);
    slot.SentUs.store(sentUs, std::memory_order_release);
  }

  // The time frame frameNumber with the counter sendTimeMs went out; nothing when it
  // was not recorded, its entry was reused since, or is being written right now.
  std::optional<uint64_t> Find(uint32_t frameNumber, uint32_t sendTimeMs) const noexcept {
    const Slot& slot = slots_[frameNumber & kMask];
    const uint64_t sent = slot.SentUs.load(std::memory_order_acquire);
    if (sent == 0) return std::nullopt;
    const uint64_t key = slot.Key.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.SentUs.load(std::memory_order_relaxed) != sent) return std::nullopt;
    if (key != KeyOf(frameNumber, sendTimeMs)) return std::nullopt;
    return sent;
  }

 private:
  static constexpr uint32_t kMask = static_cast<uint32_t>(Slots - 1);
  static_assert((Slots & (Slots - 1)) == 0, "the ring is indexed by a mask");

  struct Slot {
    std::atomic<uint64_t> Key{0};
    std::atomic<uint64_t> SentUs{0};
  };
  static constexpr uint64_t KeyOf(uint32_t frameNumber, uint32_t sendTimeMs) {
    return uint64_t{sendTimeMs} << 32 | frameNumber;
  }

  std::unique_ptr<Slot[]> slots_;
};

// Now on the system's real-time clock, in microseconds since 1970-01-01 00:00 UTC (the
// scale of the capture's time stamps). Any thread.
uint64_t RealTimeMicroseconds() noexcept;

}  // namespace corv
