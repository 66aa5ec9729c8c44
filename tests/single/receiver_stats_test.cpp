// The receiver's counting without a window: gaps in the frame numbers with the
// reordering window, restarts and wrapping, delay samples and their classes, jitter,
// broadcast load and the small helpers.
#include "single/receiver_stats.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "config/distribution_classes.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Keeps the counter's events in the order they fire.
struct Recorder final : TReceiverCounterEvents {
  void SequenceGap(uint32_t gap) override { Gaps.push_back(gap); }
  void MissingFrames(uint32_t gap, uint32_t okRun) override { Missing.emplace_back(gap, okRun); }
  std::vector<uint32_t> Gaps;
  std::vector<std::pair<uint32_t, uint32_t>> Missing;
};

class ReceiverStatsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The counter runs on the fixture's fake clock, so the tests set the time themselves with
    // Advance and StepDateTime.
    counter_ = std::make_unique<TReceiverCounter>(time_);
    const TDistributionClasses defaults;
    counter_->SetBorders(defaults.DelayBorders, defaults.JitterBorders);
    counter_->SetEvents(&events_);
    // Reset comes after the borders and events are set, so each test starts from a cleared counter
    // that already has them.
    counter_->Reset();
  }

  Recorder events_;
  std::unique_ptr<TReceiverCounter> counter_;
};

struct WindowCase {
  const char* name;
  int windowSize;
  std::vector<uint32_t> numbers;
  uint32_t received;
  uint32_t lost;
  uint32_t maxLost;
  std::vector<std::pair<uint32_t, uint32_t>> missing;  // (gap, ok run before it)
};

TEST_F(ReceiverStatsTest, GapsInTheFrameNumbers) {
  // Traced example, "two gaps": 10 is the reference and 11, 15, 16, 17, 19 are received (5). 12 to
  // 14 are lost after an ok run of 1, and 18 is lost after the run 15, 16, 17, so 4 are lost and
  // the longest loss is 3. A restart to 0 or a wrap past 4294967295 counts no loss, and a
  // duplicate counts as received.
  const std::vector<WindowCase> cases = {
      {"in order with one gap", 1, {0, 1, 2, 5, 6}, 4, 2, 2, {{2, 2}}},
      {"reordering absorbed by the window", 3, {0, 2, 1, 3}, 3, 0, 0, {}},
      {"reordering with loss", 3, {0, 3, 1, 5}, 3, 2, 1, {{1, 1}, {1, 1}}},
      {"two gaps: the longest counts", 1, {10, 11, 15, 16, 17, 19}, 5, 4, 3, {{3, 1}, {1, 3}}},
      {"sender restarted", 1, {69998, 69999, 70000, 0, 1, 2}, 5, 0, 0, {}},
      {"sender restarted inside the window", 3, {70000, 0, 1, 2, 3}, 3, 0, 0, {}},
      {"counter wrapped", 1, {4294967294u, 4294967295u, 0, 1}, 3, 0, 0, {}},
      {"counter wrapped inside the window", 3, {4294967294u, 4294967295u, 0, 1, 2}, 3, 0, 0, {}},
      {"duplicate", 1, {0, 1, 1, 2}, 3, 0, 0, {}},
      {"the first number is only the reference", 1, {7}, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter and the recorder are cleared for each case, so no case sees another's reference
    // or events.
    counter_->Reset();
    events_ = {};
    for (const uint32_t n : c.numbers) counter_->AddFrameNumber(n, c.windowSize);
    const TReceiverStats& s = counter_->Stats;
    EXPECT_EQ(s.FramesReceived, c.received);
    EXPECT_EQ(s.FramesLost, c.lost);
    EXPECT_EQ(s.MaxLostInARow, c.maxLost);
    // No interval is closed, so the interval counters must equal the test totals.
    EXPECT_EQ(s.IntervalReceived, c.received);
    EXPECT_EQ(s.IntervalLost, c.lost);
    EXPECT_EQ(events_.Missing, c.missing);
  }
}

TEST_F(ReceiverStatsTest, AfterARestartTheLowNumbersAreTheReference) {
  for (const uint32_t n : {70000u, 0u, 1u, 2u}) counter_->AddFrameNumber(n, 3);
  // With window 3, only the 2 is still waiting after 70000, 0 and 1.
  ASSERT_EQ(counter_->WindowCount(), 1);
  EXPECT_EQ(counter_->Window()[0], 2u);
  // The next frame of the restarted sender follows without a gap; one further on shows it.
  counter_->AddFrameNumber(3, 1);
  counter_->AddFrameNumber(6, 1);
  EXPECT_EQ(counter_->Stats.FramesLost, 2u);
  EXPECT_EQ(counter_->Stats.LastLostInARow, 2u);
  // One gap event of 0 for each frame without a jump, then 2 for the jump from 3 to 6.
  EXPECT_EQ(events_.Gaps, (std::vector<uint32_t>{0, 0, 0, 2}));
}

TEST_F(ReceiverStatsTest, FlushCountsWhatWaitsAndDatesTheReceipt) {
  counter_->AddFrameNumber(0, 5);
  counter_->AddFrameNumber(2, 5);
  counter_->AddFrameNumber(1, 5);
  // With window 5, the 2 and the 1 still wait after the reference 0: nothing is counted and no
  // receipt is dated yet.
  EXPECT_EQ(counter_->Stats.FramesReceived, 0u);
  EXPECT_EQ(counter_->Stats.LastReceiptTime, 0.0);
  time_.Advance(6 * 3600 * 1000);  // 16:00
  counter_->FlushSequenceWindow();
  EXPECT_EQ(counter_->Stats.FramesReceived, 2u);
  EXPECT_EQ(counter_->Stats.FramesLost, 0u);
  // The flush counts both waiting numbers without loss and dates the receipt by the clock at the
  // flush. 46371 is the serial day of the fake clock and 16/24 is 16:00 as a fraction of the day,
  // six hours after the start.
  EXPECT_DOUBLE_EQ(counter_->Stats.LastReceiptTime, 46371.0 + 16.0 / 24.0);  // 15.12.2026 16:00
  // Only the reference is left: a flush now counts nothing and keeps the date.
  time_.Advance(1000);
  counter_->FlushSequenceWindow();
  EXPECT_EQ(counter_->Stats.FramesReceived, 2u);
  EXPECT_DOUBLE_EQ(counter_->Stats.LastReceiptTime, 46371.0 + 16.0 / 24.0);
}

TEST_F(ReceiverStatsTest, TheAgeOfTheLastReceiptIgnoresStepsOfTheWallClock) {
  // The clock reads 15.12.2026 10:00:00 at Reset.
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), std::nullopt);
  counter_->AddFrameNumber(0, 1);
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), std::nullopt) << "the reference alone counts nothing";
  time_.Advance(2000);
  counter_->AddFrameNumber(1, 1);
  // The receipt two seconds after the start is dated 10:00:02.
  EXPECT_DOUBLE_EQ(counter_->Stats.LastReceiptTime, 46371.0 + (10 * 3600 + 2) / 86400.0);
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), 0.0);

  // The wall clock jumps an hour ahead right after the receipt: still just received.
  time_.StepDateTime(3600 * 1000);
  // The age is measured on the clock that Advance moves, not on the stepped wall clock, so it
  // stays 0 after the jump.
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), 0.0);
  time_.Advance(1500);
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), 1.5);

  // The next receipt carries the date-time as the clock now tells it.
  counter_->AddFrameNumber(2, 1);
  // 10:00:02, plus the one-hour step, plus the 1.5 s advance, gives 11:00:03.5.
  EXPECT_DOUBLE_EQ(counter_->Stats.LastReceiptTime, 46371.0 + (11 * 3600 + 3.5) / 86400.0);
  // Two hours back: the frame does not come from the future either.
  time_.StepDateTime(-2 * 3600 * 1000);
  // A step back does not make the age negative; it stays 0 until real time passes.
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), 0.0);
  time_.Advance(3000);
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), 3.0);

  counter_->Reset();
  EXPECT_EQ(counter_->SecondsSinceLastReceipt(), std::nullopt);
}

TEST_F(ReceiverStatsTest, AWindowMadeSmallerWhileNumbersWaitStaysInItsStorage) {
  // 0 is the reference; 1 to 49 wait in the window of 50.
  for (uint32_t n = 0; n < 50; ++n) counter_->AddFrameNumber(n, 50);
  EXPECT_EQ(counter_->WindowCount(), 50);
  counter_->AddFrameNumber(50, 1);
  // Shrinking the window to 1 counts all but one of the waiting numbers, with no loss.
  EXPECT_EQ(counter_->WindowCount(), 1);
  EXPECT_EQ(counter_->Stats.FramesReceived, 50u);
  EXPECT_EQ(counter_->Stats.FramesLost, 0u);
  // Sizes outside 1..50 are taken as the nearest one.
  for (uint32_t n = 51; n < 200; ++n) counter_->AddFrameNumber(n, 1000);
  EXPECT_LE(counter_->WindowCount(), 51);
}

TEST_F(ReceiverStatsTest, DelayOfOneFrame) {
  const struct {
    uint32_t send, receive, delay;
  } cases[] = {{100, 100, 0}, {100, 101, 1}, {100, 102, 1}, {100, 110, 9}, {4294967290u, 5, 10}};
  for (const auto& c : cases) EXPECT_EQ(DelayOf(c.send, c.receive), c.delay) << c.send << " -> " << c.receive;
}

TEST_F(ReceiverStatsTest, DelayClassesWithTheDefaultBorders) {
  const TDistributionClasses defaults;
  const struct {
    uint32_t value;
    int cls;
  } cases[] = {{0, 1}, {4, 1}, {5, 2}, {100, 10}, {124, 10}, {125, 12}, {130, 12}, {749, 19}, {750, 20}, {800, 20}};
  for (const auto& c : cases) EXPECT_EQ(ClassOf(c.value, defaults.DelayBorders), c.cls) << c.value;
  // Jitter borders 1, 2, 3, 4, 5, 7, 10, ...
  EXPECT_EQ(ClassOf(6, defaults.JitterBorders), 6);
  EXPECT_EQ(ClassOf(7, defaults.JitterBorders), 7);
}

TEST_F(ReceiverStatsTest, DelaySamplesGiveMinMaxRoundedAverageAndClasses) {
  // Delays 130, 800, 1, 2 ms (send 0, received d + 1 ms later).
  for (const uint32_t d : {130u, 800u, 1u, 2u}) EXPECT_EQ(counter_->AddDelaySample(1000, 1000 + d + 1), d);
  const TReceiverStats& s = counter_->Stats;
  EXPECT_EQ(s.DelayCount, 4u);
  // 130 + 800 + 1 + 2 = 933, and 933 / 4 = 233.25 rounds to 233.
  EXPECT_EQ(s.DelaySum, 933u);
  EXPECT_EQ(s.MinDelay, 1u);
  EXPECT_EQ(s.MaxDelay, 800u);
  EXPECT_EQ(s.LastDelay, 2u);
  EXPECT_EQ(s.AvgDelay, 233u);  // 233.25
  // 130 is class 12, 800 is class 20, and both 1 and 2 are class 1.
  EXPECT_EQ(s.DelayClasses[12], 1u);
  EXPECT_EQ(s.DelayClasses[20], 1u);
  EXPECT_EQ(s.DelayClasses[1], 2u);
  // Each sample goes into both the test store and the interval store.
  EXPECT_EQ(counter_->TestStore().Samples().size(), 4u);
  EXPECT_EQ(counter_->IntervalStore().Samples().size(), 4u);
}

TEST_F(ReceiverStatsTest, AFirstSampleAboveTheStartMinimumIsTheMinimum) {
  // 200001 less one is 200000, which becomes both the minimum and the average.
  counter_->AddDelaySample(0, 200001);
  EXPECT_EQ(counter_->Stats.MinDelay, 200000u);
  EXPECT_EQ(counter_->Stats.AvgDelay, 200000u);
}

TEST_F(ReceiverStatsTest, RoundingHalvesToEven) {
  const struct {
    uint64_t sum, count;
    uint32_t q;
  } cases[] = {{3, 2, 2}, {5, 2, 2}, {7, 2, 4}, {1, 3, 0}, {2, 3, 1}, {0, 0, 0}, {0xFFFFFFFFull * 3, 3, 0xFFFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(RoundedQuotient(c.sum, c.count), c.q) << c.sum << "/" << c.count;
}

TEST_F(ReceiverStatsTest, IntervalAndTestJitter) {
  // First interval: 10, 20, 30 around an average of 20; deviations 10, 0, 10.
  for (const uint32_t d : {10u, 20u, 30u}) counter_->AddDelaySample(0, d + 1);
  counter_->AddFrameNumber(0, 1);
  counter_->AddFrameNumber(1, 1);
  counter_->CloseInterval();
  const TReceiverStats& s = counter_->Stats;
  EXPECT_EQ(s.IntervalMinJitter, 0u);
  EXPECT_EQ(s.IntervalMaxJitter, 10u);
  // The deviations 10, 0 and 10 average 20 / 3.
  EXPECT_EQ(s.IntervalAvgJitter, 7u);  // 6.67
  // 7 lies at border 7 and below border 10, so it is class 7.
  EXPECT_EQ(s.JitterClasses[7], 1u);   // below border 10
  EXPECT_EQ(s.IntervalReceived, 0u);
  // Closing the interval clears the interval counters and the interval store, but the test total
  // keeps the one received frame.
  EXPECT_EQ(s.FramesReceived, 1u);
  EXPECT_TRUE(counter_->IntervalStore().Samples().empty());

  // An interval without samples has no jitter and counts no class.
  counter_->CloseInterval();
  EXPECT_EQ(s.IntervalMinJitter, NoJitter);
  EXPECT_EQ(s.IntervalMaxJitter, 0u);
  EXPECT_EQ(s.IntervalAvgJitter, 0u);
  uint32_t intervals = 0;
  for (const uint32_t c : s.JitterClasses) intervals += c;
  // Only the first interval added to the jitter classes.
  EXPECT_EQ(intervals, 1u);

  // Second interval: 40 raises the average to 25; the test jitter covers all four.
  counter_->AddDelaySample(0, 41);
  counter_->ComputeTestJitter();
  // 10, 20, 30 and 40 average 25, with deviations 15, 5, 5 and 15: minimum 5, maximum 15, average
  // 10.
  EXPECT_EQ(s.AvgDelay, 25u);
  EXPECT_EQ(s.MinJitter, 5u);
  EXPECT_EQ(s.MaxJitter, 15u);
  EXPECT_EQ(s.AvgJitter, 10u);
}

struct UsCase {
  const char* name;
  std::vector<std::pair<uint64_t, uint64_t>> trips;  // (sent, received) in us
  uint64_t count, min, max, avg, jitter;
};

TEST_F(ReceiverStatsTest, RoundTripsInMicroseconds) {
  // A realistic microsecond timestamp checks that the large absolute values do not disturb the
  // differences.
  constexpr uint64_t t = 1'765'000'000'000'000ull;  // a real time in us
  const std::vector<UsCase> cases = {
      {"one sample", {{t, t + 250}}, 1, 250, 250, 250, 0},
      // 100, 300, 500 around 300: deviations 200, 0, 200.
      {"min, max, average and jitter", {{t, t + 300}, {t + 10, t + 110}, {t + 20, t + 520}}, 3, 100, 500, 300, 133},
      {"the average rounds halves to even", {{t, t + 1}, {t, t + 2}}, 2, 1, 2, 2, 0},
      {"equal times are a round trip of 0", {{t, t}, {t, t + 40}}, 2, 0, 40, 20, 20},
      {"a return before the send (the clock stepped back) is not counted",
       {{t, t + 200}, {t + 500, t + 499}},
       1,
       200,
       200,
       200,
       0},
      {"60 s count, a larger step of the clock does not",
       {{t, t + MaxRoundTripUs}, {t, t + MaxRoundTripUs + 1}, {t, t + 3'600'000'000ull}},
       1,
       MaxRoundTripUs,
       MaxRoundTripUs,
       MaxRoundTripUs,
       0},
  };
  for (const UsCase& c : cases) {
    SCOPED_TRACE(c.name);
    counter_->Reset();
    for (const auto& [sent, received] : c.trips) {
      // A sample is accepted only when the return is not before the send and the round trip is at
      // most MaxRoundTripUs.
      const bool ok = received >= sent && received - sent <= MaxRoundTripUs;
      EXPECT_EQ(counter_->AddDelaySampleUs(sent, received), ok);
    }
    const TReceiverStats& s = counter_->Stats;
    EXPECT_EQ(s.DelayUsCount, c.count);
    EXPECT_EQ(s.MinDelayUs, c.min);
    EXPECT_EQ(s.MaxDelayUs, c.max);
    // The average follows at the interval close, the jitter at the stop.
    counter_->CloseInterval();
    EXPECT_EQ(s.AvgDelayUs, c.avg);
    counter_->ComputeTestJitter();
    EXPECT_EQ(s.AvgDelayUs, c.avg);
    EXPECT_EQ(s.AvgJitterUs, c.jitter);
    EXPECT_EQ(counter_->TestStoreUs().Samples().size(), c.count);
    // The millisecond figures know nothing of them.
    EXPECT_EQ(s.DelayCount, 0u);
    EXPECT_EQ(s.MinDelay, NoMinDelay);
    EXPECT_EQ(s.MinJitter, NoJitter);
  }
}

TEST_F(ReceiverStatsTest, TheMicrosecondJitterIsTheMillisecondJittersMeasure) {
  // The same round trips in both units: 10, 20, 30, 40 ms.
  for (const uint32_t d : {10u, 20u, 30u, 40u}) {
    counter_->AddDelaySample(0, d + 1);
    // Each sample is d ms as d * 1000 us, so both units see the same round trips.
    counter_->AddDelaySampleUs(1000, 1000 + d * 1000ull);
  }
  counter_->ComputeTestJitter();
  const TReceiverStats& s = counter_->Stats;
  EXPECT_EQ(s.AvgDelay, 25u);
  EXPECT_EQ(s.AvgJitter, 10u);
  EXPECT_EQ(s.AvgDelayUs, 25000u);
  // Every microsecond figure is exactly 1000 times its millisecond figure.
  EXPECT_EQ(s.AvgJitterUs, 10000u);
}

TEST_F(ReceiverStatsTest, StoresKeepTheirCapacityAndNoMore) {
  for (std::size_t i = 0; i < TestDelayStoreSize + 5; ++i) counter_->AddDelaySample(0, 11);
  EXPECT_EQ(counter_->TestStore().Samples().size(), TestDelayStoreSize);
  EXPECT_EQ(counter_->IntervalStore().Samples().size(), IntervalDelayStoreSize);
  // The stores stop at their capacity, but DelayCount counts every sample.
  EXPECT_EQ(counter_->Stats.DelayCount, TestDelayStoreSize + 5);
  counter_->ComputeTestJitter();
  // All samples are 10 ms, so no deviation exists.
  EXPECT_EQ(counter_->Stats.MaxJitter, 0u);
  for (std::size_t i = 0; i < TestDelayStoreSize + 5; ++i) counter_->AddDelaySampleUs(0, 700);
  EXPECT_EQ(counter_->TestStoreUs().Samples().size(), TestDelayStoreSize);
  EXPECT_EQ(counter_->Stats.DelayUsCount, TestDelayStoreSize + 5);
}

TEST_F(ReceiverStatsTest, WithoutSamplesTheTestJitterIsNone) {
  counter_->ComputeTestJitter();
  // With no samples the minimum keeps NoJitter and the average is 0.
  EXPECT_EQ(counter_->Stats.MinJitter, NoJitter);
  EXPECT_EQ(counter_->Stats.AvgJitter, 0u);
}

TEST_F(ReceiverStatsTest, PseudoLossNeedsAPreviousFrameAndCountsOnlyWhenOn) {
  TReceiverStats& s = counter_->Stats;
  counter_->CheckPseudoLoss(1000, true, 60);  // no previous frame
  // The first call only records the time. 1060 is exactly 60 after 1000 and is not a loss; 1121 is
  // 61 after 1060 and counts.
  counter_->CheckPseudoLoss(1060, true, 60);  // exactly the limit
  counter_->CheckPseudoLoss(1121, true, 60);  // above
  // When switched off, the gap is not counted but LastRxTime still moves on.
  counter_->CheckPseudoLoss(1500, false, 60);
  EXPECT_EQ(s.PseudoLossCount, 1u);
  EXPECT_EQ(s.LastRxTime, 1500u);
  // Across the wrap of the counter.
  counter_->CheckPseudoLoss(4294967290u, false, 60);
  // The difference is taken across the wrap: 4294967290 to 20 is 26, below the limit.
  counter_->CheckPseudoLoss(20, true, 60);
  EXPECT_EQ(s.PseudoLossCount, 1u);
}

TEST_F(ReceiverStatsTest, BroadcastRateAndLoss) {
  TReceiverStats& s = counter_->Stats;
  counter_->BroadcastTick(5, 100, false, 0, 0);
  // 5 frames per 100 is a rate of 50 per second; the maximum then keeps 50 when 2 follow.
  EXPECT_EQ(s.MaxBroadcastRate, 50u);
  counter_->BroadcastTick(2, 100, false, 0, 0);
  EXPECT_EQ(s.MaxBroadcastRate, 50u);
  EXPECT_EQ(s.BroadcastLoss, 0.0);

  // 50/s above a device limit of 40/s at a send interval of 20 ms: 5 frames per tick,
  // but never more than were received.
  for (uint32_t n = 0; n < 4; ++n) counter_->AddFrameNumber(n, 1);
  counter_->BroadcastTick(5, 100, true, 40, 20);
  // The added loss is capped by the three frames received since the reference.
  EXPECT_DOUBLE_EQ(s.BroadcastLoss, 3.0);
  for (uint32_t n = 4; n < 20; ++n) counter_->AddFrameNumber(n, 1);
  counter_->BroadcastTick(5, 100, true, 40, 20);
  // 16 more frames have been received, so the full 5 is added: 3 + 5 = 8.
  EXPECT_DOUBLE_EQ(s.BroadcastLoss, 8.0);
  counter_->BroadcastTick(4, 100, true, 40, 20);  // at the limit: no loss
  counter_->BroadcastTick(9, 100, true, 0, 20);   // no limit
  counter_->BroadcastTick(9, 100, true, 40, 0);   // no send interval
  counter_->BroadcastTick(9, 100, false, 40, 20);
  EXPECT_DOUBLE_EQ(s.BroadcastLoss, 8.0);
  // The maximum rate rises to 90 from the ticks with 9 frames, even though they add no loss.
  EXPECT_EQ(s.MaxBroadcastRate, 90u);
}

TEST_F(ReceiverStatsTest, PercentageStaysWithin0To100) {
  const struct {
    double total, part, result;
  } cases[] = {{0, 0, 0}, {0, 5, 0}, {10, 5, 50}, {4, 1, 25}, {10, 11, 0}, {10, -1, 0}, {3, 3, 100}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Percentage(c.total, c.part), c.result) << c.total << "," << c.part;
}

TEST_F(ReceiverStatsTest, SerialDays) {
  EXPECT_DOUBLE_EQ(DateTimeToDays({1899, 12, 30, 0, 0, 0, 0, 6}), 0.0);
  EXPECT_DOUBLE_EQ(DateTimeToDays({1970, 1, 1, 0, 0, 0, 0, 4}), 25569.0);
  // 18:00 is three quarters of a day, hence the .75.
  EXPECT_DOUBLE_EQ(DateTimeToDays({2000, 2, 29, 18, 0, 0, 0, 2}), 36585.75);
}

TEST_F(ReceiverStatsTest, ResetKeepsOnlyTheSource) {
  TReceiverStats& s = counter_->Stats;
  for (uint32_t n : {0u, 1u, 5u}) counter_->AddFrameNumber(n, 1);
  counter_->AddDelaySample(0, 20);
  counter_->AddDelaySampleUs(100, 900);
  counter_->ComputeTestJitter();
  s.LastSourceMac = TMacAddress{{2, 0, 0, 0, 0, 1}};
  s.LastSourceIp = TIpAddress{{10, 0, 0, 1}};
  s.SourceText = "10.0.0.1";
  s.Running = true;
  // A number is left waiting in a window of 5, so Reset must also empty the window.
  counter_->AddFrameNumber(6, 5);
  counter_->Reset();
  EXPECT_EQ(s.FramesReceived, 0u);
  EXPECT_EQ(s.FramesLost, 0u);
  EXPECT_EQ(s.OkRun, 0u);
  EXPECT_EQ(s.DelayCount, 0u);
  EXPECT_EQ(s.MinDelay, NoMinDelay);
  EXPECT_EQ(s.MinJitter, NoJitter);
  EXPECT_EQ(s.DelayClasses, TClassCounts{});
  EXPECT_FALSE(s.Running);
  EXPECT_EQ(counter_->WindowCount(), 0);
  EXPECT_TRUE(counter_->TestStore().Samples().empty());
  EXPECT_EQ(s.DelayUsCount, 0u);
  EXPECT_EQ(s.DelayUsSum, 0u);
  EXPECT_EQ(s.MinDelayUs, 0u);
  EXPECT_EQ(s.MaxDelayUs, 0u);
  EXPECT_EQ(s.AvgDelayUs, 0u);
  EXPECT_EQ(s.AvgJitterUs, 0u);
  EXPECT_TRUE(counter_->TestStoreUs().Samples().empty());
  // Reset keeps the source address and text but clears Running together with all counts, stores
  // and the window.
  EXPECT_EQ(s.LastSourceIp, (TIpAddress{{10, 0, 0, 1}}));
  EXPECT_EQ(s.LastSourceMac, (TMacAddress{{2, 0, 0, 0, 0, 1}}));
  EXPECT_EQ(s.SourceText, "10.0.0.1");
}

}  // namespace
}  // namespace corv::testing
