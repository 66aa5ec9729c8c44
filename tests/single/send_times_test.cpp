// The sender's send times by frame number: what the receiver finds for a frame, entries
// reused by later frames, frames of an earlier test with the same numbers, the full time
// from its kept low bits, and the hand-over between a sending and a reading thread
// without a lock.
#include "single/send_times.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace corv::testing {
namespace {

// Send times of today, and a capture a little later.
constexpr uint64_t kT = 1'765'000'000'000'000ull;
constexpr uint64_t kCaptured = kT + 1'000'000;

struct Sent {
  uint32_t Number;
  uint32_t Ms;
  uint64_t Us;
};
struct Asked {
  uint32_t Number;
  uint32_t Ms;
  std::optional<uint64_t> Found;
  uint64_t CapturedUs = kCaptured;
};
struct RingCase {
  const char* Name;
  std::vector<Sent> Recorded;
  std::vector<Asked> Questions;
};

constexpr uint32_t kRing = static_cast<uint32_t>(TSendTimes::Slots);

TEST(SendTimesTest, WhatTheReceiverFindsForAFrame) {
  const std::vector<RingCase> cases = {
      {"recorded frames are found", {{0, 100, kT}, {1, 101, kT + 900}}, {{0, 100, kT}, {1, 101, kT + 900}}},
      {"a frame never recorded", {{0, 100, kT}}, {{1, 100, std::nullopt}, {kRing, 100, std::nullopt}}},
      {"the ring wrapped: the later frame owns the entry",
       {{7, 100, kT}, {7 + kRing, 800, kT + 700}},
       {{7, 100, std::nullopt}, {7 + kRing, 800, kT + 700}}},
      {"the ring wrapped with the same counter", {{7, 100, kT}, {7 + kRing, 100, kT + 5}}, {{7, 100, std::nullopt}}},
      {"a stale entry: same number, another counter", {{3, 100, kT}}, {{3, 101, std::nullopt}}},
      {"numbers reused by the next test: an old echo finds nothing, the new frame its time",
       {{5, 1000, kT}, {5, 61000, kT + 60000}},
       {{5, 1000, std::nullopt}, {5, 61000, kT + 60000}}},
      {"the 32-bit frame number wraps to 0",
       {{0xFFFFFFFFu, 100, kT}, {0, 101, kT + 100}},
       {{0xFFFFFFFFu, 100, kT}, {0, 101, kT + 100}}},
      // The entry keeps the low 32 bits of the time: the full time is the latest one
      // at or before the capture, across a carry into bit 32 too.
      {"the send time just below a carry, the capture just above",
       {{9, 100, 0x18FFFFFFF0ull}},
       {{9, 100, 0x18FFFFFFF0ull, 0x1900000010ull}}},
      {"a capture a minute later", {{9, 100, kT}}, {{9, 100, kT, kT + 60'000'000}}},
      // The receiver then sees a round trip of 71 minutes and counts none.
      {"a capture before the send time (the clock stepped back) gives a time 71 minutes earlier",
       {{9, 100, kT}},
       {{9, 100, kT - (uint64_t{1} << 32), kT - 1}}},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSendTimes times;
    for (const Sent& s : c.Recorded) times.Record(s.Number, s.Ms, s.Us);
    for (const Asked& a : c.Questions) {
      EXPECT_EQ(times.Find(a.Number, a.Ms, a.CapturedUs), a.Found) << a.Number << "/" << a.Ms;
    }
  }
}

// The time of frame n with counter ms as the writer records it: a reader that ever sees
// another time for (n, ms) has read a torn or a foreign entry.
uint64_t TimeOf(uint32_t n, uint32_t ms) {
  return kT + uint64_t{n} * 3 + ms;
}

TEST(SendTimesTest, AReaderNeverSeesATornOrForeignEntry) {
  TSendTimes times;
  constexpr uint32_t kFrames = 2'000'000;
  std::atomic<uint32_t> written{0};
  std::thread writer([&] {
    for (uint32_t n = 0; n < kFrames; ++n) {
      const uint32_t ms = n / 7;
      times.Record(n, ms, TimeOf(n, ms));
      written.store(n + 1, std::memory_order_release);
    }
  });
  uint64_t found = 0;
  uint64_t wrong = 0;
  // Ask for frames just behind the writer, whose entries are being rewritten all the
  // time, until it is done.
  for (uint32_t w = 0; w < kFrames; w = written.load(std::memory_order_acquire)) {
    for (uint32_t back = 1; back <= 64 && back <= w; ++back) {
      // The frame just written, and the one whose entry it took.
      for (const uint32_t n : {w - back, w - back - kRing}) {
        const uint32_t ms = n / 7;
        if (const std::optional<uint64_t> t = times.Find(n, ms, kT + 10'000'000)) {
          ++found;
          if (*t != TimeOf(n, ms)) ++wrong;
        }
      }
    }
  }
  writer.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(found, 0u);
  // Afterwards the ring holds exactly the last Slots frames.
  const auto find = [&](uint32_t n) { return times.Find(n, n / 7, kT + 10'000'000); };
  EXPECT_EQ(find(kFrames - 1), TimeOf(kFrames - 1, (kFrames - 1) / 7));
  EXPECT_EQ(find(kFrames - kRing), TimeOf(kFrames - kRing, (kFrames - kRing) / 7));
  EXPECT_EQ(find(kFrames - kRing - 1), std::nullopt);
}

TEST(SendTimesTest, RealTimeIsOnTheCaptureScale) {
  // Microseconds since 1970: after 2020-01-01 and close to the system's own seconds.
  const uint64_t us = RealTimeMicroseconds();
  EXPECT_GT(us, 1'577'836'800'000'000ull);
  const auto seconds = static_cast<uint64_t>(std::time(nullptr));
  EXPECT_LE(us / 1000000 > seconds ? us / 1000000 - seconds : seconds - us / 1000000, 2u);
}

}  // namespace
}  // namespace corv::testing
