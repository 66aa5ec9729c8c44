/*
 * Checks the bounded single-producer single-consumer ring TSpscQueue and the TFrameQueues set
 * built on it. A ring of N slots holds N - 1 entries. A refused Put loses the new entry and counts
 * it in Dropped, Accepted counts successful puts, and MostWaiting keeps the highest Waiting seen,
 * even after takes. The tests cover fill, empty, index wrap, Reset and a two-thread run, then the
 * set's capacity at its drain periods, its MAC exchange for echoes and its per-slot length limit.
 */
#include "packet/frame_queues.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace corv {
namespace {

// A queue of the classic size: 100 slots, 99 entries at most.
using SmallQueue = TSpscQueue<uint32_t, 100>;

// Bundles the four figures so one EXPECT_EQ compares them all through the defaulted memberwise ==.
struct Counters {
  uint32_t accepted, dropped, waiting, mostWaiting;
  bool operator==(const Counters&) const = default;
};

template <typename Q>
Counters CountersOf(const Q& q) {
  return {q.Accepted(), q.Dropped(), q.Waiting(), q.MostWaiting()};
}

// 99 puts reach the capacity of 100 slots, and the 100th is refused, giving Accepted 99 and
// Dropped 1.
TEST(SpscQueue, TheHundredthPutIntoAnEmptyQueueIsRefusedAndTheOldestEntriesStay) {
  auto q = std::make_unique<SmallQueue>();
  for (uint32_t i = 0; i < 99; ++i) ASSERT_TRUE(q->Put(i)) << i;
  EXPECT_FALSE(q->Put(99));
  EXPECT_EQ(CountersOf(*q), (Counters{99, 1, 99, 99}));
  // A full queue loses the newest entry, never an older one.
  uint32_t value = 0;
  for (uint32_t i = 0; i < 99; ++i) {
    ASSERT_TRUE(q->Take(value));
    EXPECT_EQ(value, i);
  }
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_EQ(CountersOf(*q), (Counters{99, 1, 0, 99}));
}

// A failed Take leaves its output untouched, which the preset 77 shows.
TEST(SpscQueue, TakingFromAnEmptyQueueChangesNothing) {
  SmallQueue q;
  uint32_t value = 77;
  EXPECT_FALSE(q.Take(value));
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(CountersOf(q), (Counters{0, 0, 0, 0}));
  ASSERT_TRUE(q.Put(5));
  ASSERT_TRUE(q.Take(value));
  EXPECT_FALSE(q.Take(value));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(CountersOf(q), (Counters{1, 0, 0, 1}));
}

// Five rounds of 30 puts and 30 takes move both counts to 150, past the 100-slot ring once. At
// most 30 wait at a time, so MostWaiting ends at 30.
TEST(SpscQueue, IndicesWrapAfter150PutsAnd150Takes) {
  SmallQueue q;
  uint32_t next = 0;
  uint32_t expected = 0;
  uint32_t value = 0;
  // In bursts of 30 so that the indices pass the end of the ring in both states.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(q.Put(next++));
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(q.Take(value));
      ASSERT_EQ(value, expected++);
    }
  }
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(CountersOf(q), (Counters{150, 0, 0, 30}));
}

TEST(SpscQueue, WaitingFollowsPutsAndTakesAcrossTheWrap) {
  SmallQueue q;
  uint32_t value = 0;
  // After 90 puts and 80 takes, 10 wait; 50 more puts give 10 + 50 = 60, while MostWaiting keeps
  // the earlier peak of 90.
  for (uint32_t i = 0; i < 90; ++i) q.Put(i);
  for (uint32_t i = 0; i < 80; ++i) q.Take(value);
  for (uint32_t i = 0; i < 50; ++i) q.Put(i);  // the write index wraps
  EXPECT_EQ(q.Waiting(), 60u);
  EXPECT_EQ(q.MostWaiting(), 90u);
  EXPECT_FALSE(q.IsEmpty());
}

TEST(SpscQueue, ResetEmptiesTheQueueAndClearsTheCounters) {
  SmallQueue q;
  // 120 puts into a queue holding 99 leave Accepted 99 and Dropped 21, all of which Reset must
  // zero.
  for (uint32_t i = 0; i < 120; ++i) q.Put(i);
  q.Reset();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(CountersOf(q), (Counters{0, 0, 0, 0}));
  ASSERT_TRUE(q.Put(42));
  uint32_t value = 0;
  ASSERT_TRUE(q.Take(value));
  EXPECT_EQ(value, 42u);
}

// One producer and one consumer thread: every entry arrives once and in order, and
// what did not arrive was counted as dropped.
TEST(SpscQueue, ProducerAndConsumerThreadsLoseNothingUncounted) {
  auto q = std::make_unique<TSpscQueue<uint64_t, 64>>();
  constexpr uint64_t kEntries = 20000;
  std::atomic<bool> producing{true};
  std::thread producer([&] {
    // A refused Put is not retried, so each value either arrives or is counted as dropped, which
    // makes Accepted plus Dropped equal kEntries.
    for (uint64_t i = 1; i <= kEntries; ++i) {
      if (!q->Put(i)) std::this_thread::yield();
    }
    producing = false;
  });
  uint64_t taken = 0;
  uint64_t last = 0;
  bool ordered = true;
  uint64_t value = 0;
  // producing is cleared only after the last Put, so draining until it is false and the queue is
  // empty takes every accepted entry.
  while (producing || !q->IsEmpty()) {
    if (q->Take(value)) {
      ordered = ordered && value > last;
      last = value;
      ++taken;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(taken, q->Accepted());
  EXPECT_EQ(uint64_t{q->Accepted()} + q->Dropped(), kEntries);
  EXPECT_GT(taken, 0u);
}

// The drains of the program: 25 ms for frame records, 50 ms for echo frames, 100 ms for
// file pieces. Frames arriving at the highest rates the queues are made for must not be
// dropped between two drains, even when a drain comes one period late.
TEST(FrameQueues, HoldWhatArrivesBetweenTwoLateDrainsAtTheRatesTheyAreMadeFor) {
  auto queues = std::make_unique<TFrameQueues>();
  struct Case {
    const char* name;
    int perSecond;
    int drainMs;
  };
  const std::vector<uint8_t> frame(100, 0xAA);
  for (const Case c : {Case{"frame records", 100000, 25}, Case{"echo", 10000, 50}, Case{"file", 10000, 100}}) {
    SCOPED_TRACE(c.name);
    // Worked numbers per drain: 100000 * 25 / 1000 * 2 = 5000 records, 10000 * 50 / 1000 * 2 =
    // 1000 echo frames, and 10000 * 100 / 1000 * 2 = 2000 file pieces. Ten drains give the 50000,
    // 10000 and 20000 accepted below.
    const int perDrain = c.perSecond * c.drainMs / 1000 * 2;  // one drain missed
    for (int drain = 0; drain < 10; ++drain) {
      for (int i = 0; i < perDrain; ++i) {
        if (std::string(c.name) == "frame records") {
          queues->PutFrameRecord(TFrameRecord{});
        } else if (std::string(c.name) == "echo") {
          queues->PutEchoFrame(frame);
        } else {
          queues->PutFileFrame(frame, 1);
        }
      }
      TFrameRecord record;
      while (queues->TakeFrameRecord(record)) {
      }
      TEchoFrame echo;
      while (queues->TakeEchoFrame(echo)) {
      }
      TFileFrame file;
      while (queues->TakeFileFrame(file)) {
      }
    }
  }
  EXPECT_EQ(queues->FrameQueue().Dropped(), 0u);
  EXPECT_EQ(queues->EchoQueue().Dropped(), 0u);
  EXPECT_EQ(queues->FileQueue().Dropped(), 0u);
  EXPECT_EQ(queues->FrameQueue().Accepted(), 50000u);
  EXPECT_EQ(queues->EchoQueue().Accepted(), 10000u);
  EXPECT_EQ(queues->FileQueue().Accepted(), 20000u);
}

// Counting bytes up from 1 makes every byte distinct, so an exchange of bytes 0-5 with 6-11 shows;
// with false the frame is queued as it is.
TEST(FrameQueues, EchoFramesAreQueuedWithTheMacAddressesExchanged) {
  auto queues = std::make_unique<TFrameQueues>();
  std::vector<uint8_t> frame(64);
  std::iota(frame.begin(), frame.end(), uint8_t{1});
  ASSERT_TRUE(queues->PutEchoFrame(frame, true));
  ASSERT_TRUE(queues->PutEchoFrame(frame, false));
  TEchoFrame echo;
  ASSERT_TRUE(queues->TakeEchoFrame(echo));
  std::vector<uint8_t> expected = frame;
  std::copy(frame.begin() + 6, frame.begin() + 12, expected.begin());
  std::copy(frame.begin(), frame.begin() + 6, expected.begin() + 6);
  EXPECT_EQ(std::vector<uint8_t>(echo.Frame().begin(), echo.Frame().end()), expected);
  ASSERT_TRUE(queues->TakeEchoFrame(echo));
  EXPECT_EQ(std::vector<uint8_t>(echo.Frame().begin(), echo.Frame().end()), frame);
}

// QueuedFrameMaxLength bytes fit a slot, and one more is refused and counted as dropped, in the
// echo queue and the file queue alike. The accepted file piece keeps its number and length.
TEST(FrameQueues, FramesLongerThanASlotAreRefusedAndCountedAsDropped) {
  auto queues = std::make_unique<TFrameQueues>();
  const std::vector<uint8_t> longest(QueuedFrameMaxLength, 1);
  const std::vector<uint8_t> tooLong(QueuedFrameMaxLength + 1, 1);
  EXPECT_TRUE(queues->PutEchoFrame(longest));
  EXPECT_FALSE(queues->PutEchoFrame(tooLong));
  EXPECT_TRUE(queues->PutFileFrame(longest, 7));
  EXPECT_FALSE(queues->PutFileFrame(tooLong, 8));
  EXPECT_EQ(queues->EchoQueue().Accepted(), 1u);
  EXPECT_EQ(queues->EchoQueue().Dropped(), 1u);
  EXPECT_EQ(queues->FileQueue().Dropped(), 1u);
  TFileFrame file;
  ASSERT_TRUE(queues->TakeFileFrame(file));
  EXPECT_EQ(file.FrameNumber, 7);
  EXPECT_EQ(file.Length, QueuedFrameMaxLength);
  EXPECT_TRUE(queues->IsFileQueueEmpty());
}

}  // namespace
}  // namespace corv
