/*
 * Counts a receiver's frames and delays without any window. Frame numbers gather in a small window
 * that FlushSequenceWindow sorts and turns into gap counts and TReceiverCounterEvents calls. Each
 * returned frame's delay updates the running minimum, maximum and average, both sample stores and
 * its delay class. CloseInterval and ComputeTestJitter later measure jitter from those stores
 * against the test-wide AvgDelay. Reset must run before a test, because it empties the stores and
 * the window that these steps fill.
 */
#include "single/receiver_stats.h"

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "common/rounding.h"

namespace corv {

void TReceiverStats::ClearForStart() {
  // Fields not copied here go back to their default values; the source fields survive.
  TReceiverStats cleared;
  cleared.LastSourceMac = LastSourceMac;
  cleared.LastSourceIp = LastSourceIp;
  cleared.SourceText = std::move(SourceText);
  *this = std::move(cleared);
}

double Percentage(double total, double part) {
  if (total == 0) return 0;
  const double p = part / total * 100.0;
  // A NaN fails both comparisons and also gives 0. Example: total 200, part 50 gives 25.
  return p >= 0 && p <= 100 ? p : 0;
}

uint32_t RoundedQuotient(uint64_t sum, uint64_t count) {
  if (count == 0) return 0;
  uint64_t q = sum / count;
  const uint64_t r = sum % count;
  // Compare 2r with count without overflow: r < count, so r <= count - r decides.
  const uint64_t rest = count - r;
  // Example: 7 / 2 gives q 3, r 1, rest 1; the tie with odd q rounds up to 4, while 5 / 2 stays at
  // 2.
  if (r > rest || (r == rest && (q & 1) != 0)) ++q;
  return static_cast<uint32_t>(std::min<uint64_t>(q, UINT32_MAX));
}

int ClassOf(uint32_t value, const TClassBorders& borders) {
  for (int i = 1; i < ClassCount; ++i) {
    // Borders are read at indices 1..19 only. A border of 0 never matches, so the value falls
    // through to a later class or to class 20.
    if (value < borders[i]) return i;
  }
  return ClassCount;
}

double DateTimeToDays(const LocalDateTime& t) {
  return SerialDays(t);
}

TDelayStore::TDelayStore(std::size_t capacity) : samples_(new uint32_t[capacity]), capacity_(capacity) {}

TJitter JitterOf(std::span<const uint32_t> samples, uint32_t avgDelay) {
  TJitter j;
  uint64_t sum = 0;
  for (const uint32_t s : samples) {
    // Absolute difference, taken in unsigned arithmetic without wrapping below zero.
    const uint32_t dev = s >= avgDelay ? s - avgDelay : avgDelay - s;
    j.Min = std::min(j.Min, dev);
    j.Max = std::max(j.Max, dev);
    sum += dev;
  }
  j.Count = samples.size();
  // With no samples, Count is 0, so Avg is 0 and Min stays NoJitter.
  j.Avg = RoundedQuotient(sum, j.Count);
  return j;
}

TReceiverCounter::TReceiverCounter(const Clock& clock)
    : clock_(clock),
      testStore_(TestDelayStoreSize),
      intervalStore_(IntervalDelayStoreSize),
      testStoreUs_(TestDelayStoreSize) {}

void TReceiverCounter::SetBorders(const TClassBorders& delay, const TClassBorders& jitter) {
  delayBorders_ = delay;
  jitterBorders_ = jitter;
}

void TReceiverCounter::Reset() {
  Stats.ClearForStart();
  testStore_.Clear();
  intervalStore_.Clear();
  testStoreUs_.Clear();
  count_ = 0;
}

std::optional<double> TReceiverCounter::SecondsSinceLastReceipt() const {
  if (Stats.LastReceiptTime == 0) return std::nullopt;
  return static_cast<double>(clock_.TickCount() - Stats.LastReceiptTick) / 1000.0;
}

void TReceiverCounter::AddFrameNumber(uint32_t number, int windowSize) {
  // The window never holds more than MaxReceiveWindowSize numbers between records, so
  // one more always fits, whatever size the setting has now.
  windowSize = std::clamp(windowSize, 1, MaxReceiveWindowSize);
  // numbers_ has MaxReceiveWindowSize + 1 entries. count_ reaches at most windowSize + 1 before
  // the flush brings it back to 1.
  numbers_[count_++] = number;
  if (count_ > windowSize) FlushSequenceWindow();
}

void TReceiverCounter::FlushSequenceWindow() {
  if (count_ == 0) return;
  // Entry 0 is the reference: it was counted by the last flush or is the first number since Reset.
  // Only the numbers after it are new.
  const uint32_t added = static_cast<uint32_t>(count_ - 1);
  Stats.FramesReceived += added;
  Stats.IntervalReceived += added;
  if (added > 0) {
    // The date-time is read once per millisecond at most: a busy stream flushes for
    // every frame record.
    const uint64_t tick = clock_.TickCount();
    // A LastReceiptTime of 0 forces the first read, even when the tick matches.
    if (Stats.LastReceiptTime == 0 || tick != Stats.LastReceiptTick) {
      Stats.LastReceiptTime = DateTimeToDays(clock_.Now());
    }
    Stats.LastReceiptTick = tick;
  }

  // Insertion sort: the window is small and mostly in order already.
  for (int i = 1; i < count_; ++i) {
    const uint32_t v = numbers_[i];
    int j = i - 1;
    while (j >= 0 && numbers_[j] > v) {
      numbers_[j + 1] = numbers_[j];
      --j;
    }
    numbers_[j + 1] = v;
  }

  const int last = count_ - 1;
  uint32_t reference;
  // Example: 0, 1, 65534, 65535 after sorting. The scan stops at k 2, where 65534 lies more than
  // 50000 above 1. Each run is counted on its own, with no gap between the runs, and 1 becomes the
  // reference.
  if (uint64_t{numbers_[last]} > uint64_t{numbers_[0]} + SequenceRestartDistance) {
    // A restarted sender or a wrapped counter: the low run belongs after the high one.
    int k = 1;
    while (k < count_ && uint64_t{numbers_[k]} <= uint64_t{numbers_[k - 1]} + SequenceRestartDistance) ++k;
    CountGaps(k, last);
    CountGaps(0, k - 1);
    reference = numbers_[k - 1];
  } else {
    CountGaps(0, last);
    reference = numbers_[last];
  }
  numbers_[0] = reference;
  count_ = 1;
}

void TReceiverCounter::CountGaps(int from, int to) {
  for (int i = from + 1; i <= to; ++i) {
    // A duplicate number counts as no gap. Otherwise the subtraction wraps as uint32 on the sorted
    // neighbours.
    const uint32_t gap = numbers_[i] == numbers_[i - 1] ? 0 : numbers_[i] - numbers_[i - 1] - 1;
    CountGap(gap);
  }
}

void TReceiverCounter::CountGap(uint32_t gap) {
  if (events_ != nullptr) events_->SequenceGap(gap);
  TReceiverStats& s = Stats;
  if (gap == 0) {
    ++s.OkRun;
    return;
  }
  s.LastLostInARow = gap;
  s.IntervalLastLostInARow = gap;
  s.MaxLostInARow = std::max(s.MaxLostInARow, gap);
  s.IntervalMaxLostInARow = std::max(s.IntervalMaxLostInARow, gap);
  // The listener gets the run before the gap. The run then restarts at 1, since the frame after
  // the gap begins it.
  if (events_ != nullptr) events_->MissingFrames(gap, s.OkRun);
  s.OkRun = 1;
  s.FramesLost += gap;
  s.IntervalLost += gap;
}

uint32_t TReceiverCounter::AddDelaySample(uint32_t sendTime, uint32_t receiveTime) {
  const uint32_t d = DelayOf(sendTime, receiveTime);
  TReceiverStats& s = Stats;
  s.LastDelay = d;
  if (s.DelayCount == 0) {
    s.MinDelay = s.MaxDelay = s.AvgDelay = d;
    s.DelaySum = d;
    s.DelayCount = 1;
  } else {
    s.MinDelay = std::min(s.MinDelay, d);
    s.MaxDelay = std::max(s.MaxDelay, d);
    ++s.DelayCount;
    s.DelaySum += d;
    // The sum is 64 bits, so the rounded average stays exact over long tests.
    s.AvgDelay = RoundedQuotient(s.DelaySum, s.DelayCount);
  }
  testStore_.Add(d);
  intervalStore_.Add(d);
  // ClassOf returns 1..20, a valid index into the 21-entry array.
  ++s.DelayClasses[ClassOf(d, delayBorders_)];
  return d;
}

void TReceiverCounter::UpdateDelayUsAverage() {
  Stats.AvgDelayUs = RoundedQuotient(Stats.DelayUsSum, Stats.DelayUsCount);
}

void TReceiverCounter::CheckPseudoLoss(uint32_t receiveTime, bool counting, uint64_t limit) {
  // Unsigned subtraction keeps the difference correct across a wrap of the millisecond counter. A
  // LastRxTime of 0 means there is no previous frame.
  if (counting && Stats.LastRxTime > 0 && uint64_t{receiveTime - Stats.LastRxTime} > limit) ++Stats.PseudoLossCount;
  Stats.LastRxTime = receiveTime;
}

void TReceiverCounter::CloseInterval() {
  TReceiverStats& s = Stats;
  s.IntervalReceived = 0;
  s.IntervalLost = 0;
  s.IntervalLastLostInARow = 0;
  s.IntervalMaxLostInARow = 0;
  // Jitter is measured against the test-wide average, not the interval's own.
  const TJitter j = JitterOf(intervalStore_.Samples(), s.AvgDelay);
  s.IntervalMinJitter = j.Min;
  s.IntervalMaxJitter = j.Max;
  s.IntervalAvgJitter = j.Avg;
  // An interval without samples has no jitter: it would otherwise land in class 1.
  if (j.Count > 0) ++s.JitterClasses[ClassOf(j.Avg, jitterBorders_)];
  intervalStore_.Clear();
  UpdateDelayUsAverage();
}

void TReceiverCounter::ComputeTestJitter() {
  const TJitter j = JitterOf(testStore_.Samples(), Stats.AvgDelay);
  Stats.MinJitter = j.Min;
  Stats.MaxJitter = j.Max;
  Stats.AvgJitter = j.Avg;
  // AvgDelayUs must be current first, because the microsecond jitter is measured against it.
  UpdateDelayUsAverage();
  Stats.AvgJitterUs = JitterOf(testStoreUs_.Samples(), static_cast<uint32_t>(Stats.AvgDelayUs)).Avg;
}

void TReceiverCounter::BroadcastTick(uint32_t broadcasts, uint32_t periodMs, bool considerLoad, uint32_t deviceMaxLoad,
                                     uint32_t typeDelay) {
  if (periodMs == 0) return;
  TReceiverStats& s = Stats;
  // Example: 300 broadcasts in 500 ms give 600/s. With a device limit of 500 and typeDelay 10,
  // BroadcastLoss grows by 500 / 10 = 50.
  const double rate = broadcasts * 1000.0 / periodMs;
  const auto rounded = static_cast<uint32_t>(std::min<int64_t>(RoundHalfEven(rate), UINT32_MAX));
  s.MaxBroadcastRate = std::max(s.MaxBroadcastRate, rounded);
  if (considerLoad && deviceMaxLoad > 0 && typeDelay > 0 && rate > deviceMaxLoad) {
    s.BroadcastLoss += static_cast<double>(periodMs) / typeDelay;
    s.BroadcastLoss = std::min(s.BroadcastLoss, static_cast<double>(s.FramesReceived));
  }
}

}  // namespace corv
