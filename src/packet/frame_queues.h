#pragma once
// The three queues between the capture thread and the rest of the program: frame
// records for the receiver, frames to echo, and pieces of transferred files.
//
// Each queue is a ring of N slots with exactly one producer (the capture thread) and
// one consumer, and holds at most N - 1 entries: it is empty when both indices are
// equal and full when the write index's successor is the read index. A full queue
// refuses the newest entry and counts it as dropped; older entries are never lost.
// Storage is fixed (the slots live inside the queue object, allocated once at start);
// putting and taking copy one entry and never allocate, lock or wait.
//
// Publication: the producer writes the whole entry before it publishes the new write
// index (release); the consumer reads the write index with acquire, copies the entry
// out and then publishes the new read index (release), which the producer reads with
// acquire before it reuses a slot. Waiting is the distance between the two indices, so
// it can never disagree with what the queue holds.
//
// Sizes: the receiver drains the frame-number queue every 25 ms, the echo sender the
// echo queue every echo period (50 ms by default), the file reception the file queue
// every 100 ms. The queues hold what arrives meanwhile at 100000 frames/s (frame
// records: 2500 per drain) and at 10000 frames/s (echo: 500, file pieces: 1000), with
// room for late drains.
//
// The frame records have a second ring beside the capture thread's: the sender's
// loopback test ("*Loopback*") hands its frames to the dispatch without the network, on
// the sender's own thread, and a ring keeps exactly one producer. The receiver takes
// from both as from one queue (the capture ring first).
//
// Threads: Put* on the producer's thread (PutLoopbackFrameRecord on the sender's), Take*,
// IsEmpty and Reset* on the consumer's thread (Reset only while no Take runs); the
// counters may be read from any thread.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "frames/eth_addr.h"

namespace corv {

template <typename T, std::size_t N>
class TSpscQueue {
  static_assert(N >= 2 && N <= 0x7FFFFFFF, "a ring needs at least two slots");

 public:
  static constexpr std::size_t Slots = N;
  static constexpr std::size_t Capacity = N - 1;

  // Producer: writes an entry in place through fill(T&) and publishes it. False (and
  // Dropped + 1) when the queue is full; fill is then not called.
  template <typename Fill>
  bool PutWith(Fill&& fill) {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    const uint32_t next = Next(write);
    const uint32_t read = read_.load(std::memory_order_acquire);
    if (next == read) {
      Refuse();
      return false;
    }
    fill(slots_[write]);
    write_.store(next, std::memory_order_release);
    const uint32_t waiting = Distance(next, read);
    if (waiting > mostWaiting_.load(std::memory_order_relaxed)) mostWaiting_.store(waiting, std::memory_order_relaxed);
    accepted_.store(accepted_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
  }
  bool Put(const T& entry) {
    return PutWith([&entry](T& slot) { slot = entry; });
  }
  // Producer: counts an entry it could not put at all (Dropped + 1).
  void Refuse() { dropped_.store(dropped_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

  // Consumer: copies the oldest entry out through take(const T&). False, and nothing
  // changed, when the queue is empty.
  template <typename TakeFn>
  bool TakeWith(TakeFn&& take) {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire)) return false;
    take(static_cast<const T&>(slots_[read]));
    read_.store(Next(read), std::memory_order_release);
    return true;
  }
  bool Take(T& entry) {
    return TakeWith([&entry](const T& slot) { entry = slot; });
  }
  bool IsEmpty() const { return read_.load(std::memory_order_relaxed) == write_.load(std::memory_order_acquire); }

  // Consumer: discards every entry and clears the counters. An entry put at the same
  // moment is either discarded or kept whole.
  void Reset() {
    read_.store(write_.load(std::memory_order_acquire), std::memory_order_release);
    accepted_.store(0, std::memory_order_relaxed);
    dropped_.store(0, std::memory_order_relaxed);
    mostWaiting_.store(0, std::memory_order_relaxed);
  }

  uint32_t Accepted() const { return accepted_.load(std::memory_order_relaxed); }
  uint32_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
  uint32_t Waiting() const {
    return Distance(write_.load(std::memory_order_acquire), read_.load(std::memory_order_acquire));
  }
  uint32_t MostWaiting() const { return mostWaiting_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t Next(uint32_t index) { return index + 1 == N ? 0 : index + 1; }
  static constexpr uint32_t Distance(uint32_t write, uint32_t read) {
    return write >= read ? write - read : static_cast<uint32_t>(N) - read + write;
  }

  alignas(64) std::atomic<uint32_t> write_{0};
  alignas(64) std::atomic<uint32_t> read_{0};
  alignas(64) std::atomic<uint32_t> accepted_{0};
  std::atomic<uint32_t> dropped_{0};
  std::atomic<uint32_t> mostWaiting_{0};
  alignas(64) std::array<T, N> slots_{};
};

// What the dispatcher tells the receiver about one test frame.
struct TFrameRecord {
  TMacAddress SourceMac{};      // offset 6 of the received frame
  TIpAddress SourceIp{};        // IP-carried frames; 0.0.0.0 for raw frames
  uint32_t FrameNumber = 0;     // 0 for a start frame
  TMacAddress OriginatorMac{};  // NoMac when the frame is too short to carry it
  uint32_t SendTime = 0;        // ms counter of the sender; 0 when not carried
  uint32_t ReceiveTime = 0;     // ms counter here
  // The capture's time stamp in microseconds since 1970-01-01 00:00 UTC (the kernel's
  // real-time clock); 0 for a frame that was handed over without one (loopback test).
  uint64_t ReceiveTimeUs = 0;
  uint8_t StartFrame = 0;  // 1 for a start frame
  uint16_t WireLength = 0;
  uint16_t FrameLengthField = 0;  // 0 when not carried
};

// The longest frame the echo and file queues hold.
inline constexpr std::size_t QueuedFrameMaxLength = 1520;

struct TEchoFrame {
  uint16_t Length = 0;
  std::array<uint8_t, QueuedFrameMaxLength> Bytes;

  std::span<const uint8_t> Frame() const { return {Bytes.data(), Length}; }
};

struct TFileFrame {
  uint16_t Length = 0;
  uint16_t FrameNumber = 0;  // low 16 bits
  std::array<uint8_t, QueuedFrameMaxLength> Bytes;

  std::span<const uint8_t> Frame() const { return {Bytes.data(), Length}; }
};

inline constexpr std::size_t FrameQueueSlots = 8192;
inline constexpr std::size_t EchoQueueSlots = 2048;
inline constexpr std::size_t FileQueueSlots = 2048;

using TFrameQueue = TSpscQueue<TFrameRecord, FrameQueueSlots>;
using TEchoQueue = TSpscQueue<TEchoFrame, EchoQueueSlots>;
using TFileQueue = TSpscQueue<TFileFrame, FileQueueSlots>;

// The three queues under the names the program uses. About 7 MB: create it once (on
// the heap) at start.
class TFrameQueues {
 public:
  // Frame-number queue (consumer: the receiver's frame-record timer). Taking drains the
  // capture thread's ring first, then the loopback ring.
  void ResetFrameQueue() {
    frames_.Reset();
    loopbackFrames_.Reset();
  }
  bool PutFrameRecord(const TFrameRecord& record) { return frames_.Put(record); }
  // The loopback ring's producer: the sender during a "*Loopback*" test.
  bool PutLoopbackFrameRecord(const TFrameRecord& record) { return loopbackFrames_.Put(record); }
  bool IsFrameQueueEmpty() const { return frames_.IsEmpty() && loopbackFrames_.IsEmpty(); }
  bool TakeFrameRecord(TFrameRecord& record) { return frames_.Take(record) || loopbackFrames_.Take(record); }

  // Echo queue (consumer: the echo timer thread). A frame longer than
  // QueuedFrameMaxLength is refused and counted as dropped. With exchangeMacs the
  // destination and source MAC addresses are exchanged in the queued copy.
  void ResetEchoQueue() { echo_.Reset(); }
  bool PutEchoFrame(std::span<const uint8_t> frame, bool exchangeMacs = false);
  // Counts a frame that could not be queued at all (Dropped + 1).
  void RefuseEchoFrame() { echo_.Refuse(); }
  bool IsEchoQueueEmpty() const { return echo_.IsEmpty(); }
  bool TakeEchoFrame(TEchoFrame& frame) { return echo_.Take(frame); }
  // Hands the oldest frame to take(const TEchoFrame&) in its slot, so that the echo
  // sender copies only the bytes it sends.
  template <typename TakeFn>
  bool TakeEchoFrameWith(TakeFn&& take) {
    return echo_.TakeWith(take);
  }

  // File queue (consumer: the file-receive timer).
  void ResetFileQueue() { file_.Reset(); }
  bool PutFileFrame(std::span<const uint8_t> frame, uint16_t frameNumber);
  bool IsFileQueueEmpty() const { return file_.IsEmpty(); }
  bool TakeFileFrame(TFileFrame& frame) { return file_.Take(frame); }

  // The queues themselves, for their counters.
  const TFrameQueue& FrameQueue() const { return frames_; }
  const TFrameQueue& LoopbackFrameQueue() const { return loopbackFrames_; }
  const TEchoQueue& EchoQueue() const { return echo_; }
  const TFileQueue& FileQueue() const { return file_; }

 private:
  TFrameQueue frames_;
  TFrameQueue loopbackFrames_;
  TEchoQueue echo_;
  TFileQueue file_;
};

}  // namespace corv
