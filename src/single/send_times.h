#pragma once
// When the sender handed each of its frames to the adapter, in microseconds of the
// system's real-time clock (CLOCK_REALTIME, the clock the kernel stamps captured frames
// with), kept by frame number so that the receiver can measure an echoed frame's round
// trip from the capture's time stamp of its return.
//
// A fixed ring of Slots entries, indexed by frame number & (Slots - 1), allocated once
// when it is made. An entry is one 64-bit word, written and read whole (an atomic with
// release and acquire), so a reader never sees half of an entry:
//   bit 63      the entry holds a frame;
//   bits 32-62  a check of the frame's number and of the millisecond counter it carries;
//   bits 0-31   the low 32 bits of the send time in microseconds.
// The check tells an entry overwritten by a later frame (the same low 16 bits of the
// number), or left by an earlier test whose numbers started at 0 too (the same number,
// another counter), from the frame asked about: two different frames agree in it only
// by a chance of one in 2^31. The receiver asks with the number and the counter it read
// from the frame. The 32 bits of the time span 71 minutes: the full time is the latest
// one with those low bits at or before the capture's time stamp (a round trip above a
// minute is no measurement anyway, and none lasts 71). One word per frame keeps the
// ring small (512 KB): the receiver reads an entry for every own frame that comes back.
//
// At 100000 frames/s the ring covers 0.65 s; a frame that comes back later finds its
// entry reused and gives no microsecond figure (its millisecond figure is unaffected).
//
// Threads: Record on the one thread that sends (the sender's pacing thread, or the
// window thread while it paces); Find on any thread (the receiver's window thread).
// Neither allocates, locks or waits.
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

  // Frame frameNumber, carrying the millisecond counter sendTimeMs, goes out at sentUs.
  void Record(uint32_t frameNumber, uint32_t sendTimeMs, uint64_t sentUs) noexcept {
    slots_[frameNumber & kMask].store(
        kHolds | uint64_t{CheckOf(frameNumber, sendTimeMs)} << 32 | static_cast<uint32_t>(sentUs),
        std::memory_order_release);
  }

  // The time frame frameNumber with the counter sendTimeMs went out, taken as the
  // latest time at or before capturedUs that has the kept low bits; nothing when the
  // frame was not recorded or its entry was reused since.
  std::optional<uint64_t> Find(uint32_t frameNumber, uint32_t sendTimeMs, uint64_t capturedUs) const noexcept {
    const uint64_t entry = slots_[frameNumber & kMask].load(std::memory_order_acquire);
    if (entry >> 32 != (kHolds >> 32 | CheckOf(frameNumber, sendTimeMs))) return std::nullopt;
    const uint32_t back = static_cast<uint32_t>(capturedUs) - static_cast<uint32_t>(entry);
    if (back > capturedUs) return std::nullopt;  // before 1970: no real capture time
    return capturedUs - back;
  }

 private:
  static constexpr uint32_t kMask = static_cast<uint32_t>(Slots - 1);
  static_assert((Slots & (Slots - 1)) == 0, "the ring is indexed by a mask");
  static constexpr uint64_t kHolds = uint64_t{1} << 63;

  // 31 bits of the number above the ring's index and the counter, mixed by an odd
  // multiplier: for one number, counters less than 24 days apart never give the same
  // check.
  static constexpr uint32_t CheckOf(uint32_t frameNumber, uint32_t sendTimeMs) {
    return ((frameNumber >> 16) + sendTimeMs * 0x9E3779B1u) & 0x7FFFFFFFu;
  }

  std::unique_ptr<std::atomic<uint64_t>[]> slots_;
};

// Now on the system's real-time clock, in microseconds since 1970-01-01 00:00 UTC (the
// scale of the capture's time stamps). Any thread.
uint64_t RealTimeMicroseconds() noexcept;

}  // namespace corv
