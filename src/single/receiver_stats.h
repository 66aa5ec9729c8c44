#pragma once
// The receiver's counters and statistics (TReceiverStats), and the counting that needs
// no window: the reordering window with its gap counting, the delay samples with their
// distribution classes, the jitter of a sample store and the broadcast load.
//
// TReceiverCounter runs once per frame record: its per-record work uses fixed storage
// only (the window is a fixed array, the two sample stores are allocated once when the
// counter is made), so a record never allocates. The round trips in microseconds have a
// test store of their own beside the millisecond one, made at the same time.
//
// Window thread only (the receiver's timers run there).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/date_time.h"
#include "frames/eth_addr.h"

namespace corv {

class Clock;

// MinDelay before the first sample.
inline constexpr uint32_t NoMinDelay = 100000;
// A minimum jitter without any sample.
inline constexpr uint32_t NoJitter = 0xFFFFFFFF;
// Samples kept for the jitter of the whole test and of one interval.
inline constexpr std::size_t TestDelayStoreSize = 100000;
inline constexpr std::size_t IntervalDelayStoreSize = 10000;
// The reordering window holds up to this many numbers behind its reference.
inline constexpr int MaxReceiveWindowSize = 50;
// Numbers further apart than this are taken for a restarted sender or a wrapped counter.
inline constexpr uint32_t SequenceRestartDistance = 50000;
// A round trip in microseconds above this (60 s) comes from a step of the real-time
// clock between sending and capturing, not from the network: it is not counted.
inline constexpr uint64_t MaxRoundTripUs = 60000000;

// Distribution classes 1..20 (index 0 unused).
inline constexpr int ClassCount = 20;
using TClassCounts = std::array<uint32_t, ClassCount + 1>;
// Upper borders (ms) of classes 1..19; a border of 0 never takes a value.
using TClassBorders = std::array<uint16_t, ClassCount + 1>;

struct TReceiverStats {
  uint32_t FramesReceived = 0;
  uint32_t FramesLost = 0;
  uint32_t MaxLostInARow = 0;
  uint32_t LastLostInARow = 0;
  uint32_t IntervalReceived = 0;
  uint32_t IntervalLost = 0;
  uint32_t IntervalMaxLostInARow = 0;
  uint32_t IntervalLastLostInARow = 0;
  // Frames that came later than the test's pseudo-loss threshold (test sequences only).
  uint32_t PseudoLossCount = 0;
  // Round-trip delay (ms) of the own frames an echo sent back.
  uint32_t LastDelay = 0;
  uint32_t MinDelay = NoMinDelay;
  uint32_t MaxDelay = 0;
  uint32_t AvgDelay = 0;
  uint32_t DelayCount = 0;
  // 64 bits: a long test at a high rate passes 2^32 ms of summed delay.
  uint64_t DelaySum = 0;
  // The same round trips measured in microseconds, from the time the sender handed the
  // frame to the adapter to the capture's time stamp of the frame that came back; beside
  // the millisecond figures, which stay as they are. DelayUsCount 0: no sample (a frame
  // sent by another station, or by a sender that kept no send time). AvgDelayUs is
  // DelayUsSum / DelayUsCount rounded as AvgDelay is, brought up to date at every
  // display tick, interval close and the stop rather than for every frame: the division
  // would be a measurable part of the receiver's work per frame.
  uint64_t MinDelayUs = 0;
  uint64_t MaxDelayUs = 0;
  uint64_t AvgDelayUs = 0;
  uint64_t DelayUsCount = 0;
  uint64_t DelayUsSum = 0;
  // The mean deviation of the round trips from their average, in microseconds, as the
  // millisecond jitter is computed (at stop).
  uint64_t AvgJitterUs = 0;
  // Jitter of the whole test (computed at stop) and of the last interval.
  uint32_t MinJitter = NoJitter;
  uint32_t MaxJitter = 0;
  uint32_t AvgJitter = 0;
  uint32_t IntervalMinJitter = NoJitter;
  uint32_t IntervalMaxJitter = 0;
  uint32_t IntervalAvgJitter = 0;
  // Delay classes count frames, jitter classes count intervals.
  TClassCounts DelayClasses{};
  TClassCounts JitterClasses{};
  // Broadcasts per second: the highest seen, and the average (the sequence runner's).
  uint32_t MaxBroadcastRate = 0;
  uint32_t AvgBroadcastRate = 0;
  // Frames the device under test is expected to have lost to broadcast load.
  double BroadcastLoss = 0;
  // Reset notices of remote echo devices and frames sent back by the echo (copied from
  // the counters the capture and echo threads keep).
  uint32_t BoxResets = 0;
  uint32_t EchoedFrames = 0;
  // Of EchoedFrames, those the adapter refused to send.
  uint32_t EchoSendFailures = 0;
  // When frames were last counted: the local date-time in days since 30.12.1899 (0:
  // never), and the clock's tick count then. How long ago that was is measured on the
  // tick count (TReceiverCounter::SecondsSinceLastReceipt), never from the date-time.
  double LastReceiptTime = 0;
  uint64_t LastReceiptTick = 0;
  // Receive time (ms counter) of the last own frame that came back; 0 at start.
  uint32_t LastRxTime = 0;
  uint32_t LastFrameNumber = 0;
  // Frame records since the last display tick.
  uint32_t FramesThisTick = 0;
  // Frames without gap since the last gap.
  uint32_t OkRun = 0;
  // Where the last frame record came from; kept across starts.
  TMacAddress LastSourceMac = NoMac;
  TIpAddress LastSourceIp = NoIp;
  // The source's address text (MAC text for raw frames, else the IPv4 text), at most
  // 100 characters: the source of the receiver's log entries.
  std::string SourceText;
  TMacAddress LastOriginatorMac = NoMac;
  bool Running = false;
  // A frame record arrived since the activity animation last looked.
  bool SomethingReceived = false;

  // Everything but the source fields back to its state before a test.
  void ClearForStart();
};

// part / total * 100; 0 when total is 0 or the result lies outside 0..100.
double Percentage(double total, double part);

// sum / count rounded to the nearest integer, halves to the even neighbour; 0 for count 0.
uint32_t RoundedQuotient(uint64_t sum, uint64_t count);

// The round-trip delay of a frame: the 32-bit counter difference, less the 1 ms the
// counter's granularity adds when it is above 1.
constexpr uint32_t DelayOf(uint32_t sendTime, uint32_t receiveTime) {
  const uint32_t d = receiveTime - sendTime;
  return d > 1 ? d - 1 : d;
}

// The first class 1..19 whose border lies above value; otherwise class 20.
int ClassOf(uint32_t value, const TClassBorders& borders);

// Days since 30.12.1899 00:00 (the serial date form the results keep).
double DateTimeToDays(const LocalDateTime& t);

// Delay samples: fixed capacity, allocated once; samples beyond it are not kept.
class TDelayStore {
 public:
  explicit TDelayStore(std::size_t capacity);
  void Add(uint32_t sample) {
    if (size_ < capacity_) samples_[size_++] = sample;
  }
  void Clear() { size_ = 0; }
  std::span<const uint32_t> Samples() const { return {samples_.get(), size_}; }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::unique_ptr<uint32_t[]> samples_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// Deviation of each sample from the average delay: minimum (NoJitter without samples),
// maximum and rounded average.
struct TJitter {
  uint32_t Min = NoJitter;
  uint32_t Max = 0;
  uint32_t Avg = 0;
  std::size_t Count = 0;
};
TJitter JitterOf(std::span<const uint32_t> samples, uint32_t avgDelay);

// What the counting tells its owner, as it happens.
class TReceiverCounterEvents {
 public:
  virtual ~TReceiverCounterEvents() = default;
  // For every counted frame number: the frames missing before it (0: none).
  virtual void SequenceGap(uint32_t gap) = 0;
  // A gap above 0 and the frames counted without gap before it.
  virtual void MissingFrames(uint32_t gap, uint32_t okRun) = 0;
};

class TReceiverCounter {
 public:
  // clock dates LastReceiptTime.
  explicit TReceiverCounter(const Clock& clock);

  TReceiverStats Stats;

  void SetEvents(TReceiverCounterEvents* events) { events_ = events; }
  // The borders of the distribution classes (taken from the settings at each start).
  void SetBorders(const TClassBorders& delay, const TClassBorders& jitter);
  const TClassBorders& DelayBorders() const { return delayBorders_; }
  const TClassBorders& JitterBorders() const { return jitterBorders_; }

  // A new test: statistics (but the source), both stores and the window emptied.
  void Reset();

  // Seconds from the last counting of frames until now, both taken from the clock's tick
  // count; nothing when no frame was counted since Reset. A running sequence cancels a
  // silent test by this: the local date-time may jump (NTP, daylight saving) between a
  // receipt and the check, the tick count does not, so a frame just received never
  // looks old nor from the future.
  std::optional<double> SecondsSinceLastReceipt() const;

  // Appends a frame number to the reordering window and counts the window when it
  // then holds more numbers than windowSize (1..50) behind its reference.
  void AddFrameNumber(uint32_t number, int windowSize);
  // Counts the numbers waiting in the window; the highest stays as the reference.
  void FlushSequenceWindow();
  // Numbers in the window, the reference included.
  int WindowCount() const { return count_; }
  std::span<const uint32_t> Window() const { return {numbers_.data(), static_cast<std::size_t>(count_)}; }

  // One own frame came back: the delay sample with its class. Returns the delay.
  uint32_t AddDelaySample(uint32_t sendTime, uint32_t receiveTime);
  // The same frame's round trip in microseconds, from when it went out (sentUs) to the
  // capture's time stamp of its return (receivedUs), both on the real-time clock. A
  // negative round trip or one above MaxRoundTripUs (the clock was set meanwhile) is
  // not counted: false then. The average follows with UpdateDelayUsAverage.
  // Inline: it runs for every own frame that comes back.
  bool AddDelaySampleUs(uint64_t sentUs, uint64_t receivedUs) {
    if (receivedUs < sentUs || receivedUs - sentUs > MaxRoundTripUs) return false;
    const uint64_t d = receivedUs - sentUs;
    TReceiverStats& s = Stats;
    if (s.DelayUsCount == 0) {
      s.MinDelayUs = s.MaxDelayUs = d;
    } else {
      s.MinDelayUs = std::min(s.MinDelayUs, d);
      s.MaxDelayUs = std::max(s.MaxDelayUs, d);
    }
    ++s.DelayUsCount;
    s.DelayUsSum += d;
    testStoreUs_.Add(static_cast<uint32_t>(d));
    return true;
  }
  // AvgDelayUs from the sum and count of the round trips in microseconds (also done by
  // CloseInterval and ComputeTestJitter).
  void UpdateDelayUsAverage();
  // Pseudo loss: a frame that came back more than limit ms after the previous one
  // counts, while counting is on and there was a previous one. Then remembers the time.
  void CheckPseudoLoss(uint32_t receiveTime, bool counting, uint64_t limit);

  // End of an interval: clears the interval counters, computes the interval's jitter
  // (counting its class when the interval had samples) and empties the interval store.
  void CloseInterval();
  // The jitter of the whole test, from the test store, in milliseconds and (from the
  // microsecond store) in microseconds.
  void ComputeTestJitter();

  // One broadcast-rate tick: broadcasts counted in periodMs. With a device limit
  // (broadcasts/s) and the test's send interval (ms) both above 0, a rate above the
  // limit adds the frames the device loses in the period, at most FramesReceived.
  void BroadcastTick(uint32_t broadcasts, uint32_t periodMs, bool considerLoad, uint32_t deviceMaxLoad,
                     uint32_t typeDelay);

  const TDelayStore& TestStore() const { return testStore_; }
  const TDelayStore& IntervalStore() const { return intervalStore_; }
  const TDelayStore& TestStoreUs() const { return testStoreUs_; }

 private:
  void CountGaps(int from, int to);  // indices into numbers_, inclusive
  void CountGap(uint32_t gap);

  const Clock& clock_;
  TReceiverCounterEvents* events_ = nullptr;
  TClassBorders delayBorders_{};
  TClassBorders jitterBorders_{};
  // Numbers 0..count_-1: entry 0 is the reference (the highest number of the last flush).
  std::array<uint32_t, MaxReceiveWindowSize + 1> numbers_{};
  int count_ = 0;
  TDelayStore testStore_;
  TDelayStore intervalStore_;
  // Round trips in microseconds: at most MaxRoundTripUs, so 32 bits hold them.
  TDelayStore testStoreUs_;
};

}  // namespace corv
