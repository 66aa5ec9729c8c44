// The sender's send times by frame number: what the receiver finds for a frame, entries
// reused by later frames, frames of an earlier test with the same numbers, and the
// hand-over between a sending and a reading thread without a lock.
#include "single/send_times.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace corv::testing {
namespace {

struct Sent {
  uint32_t Number;
  uint32_t Ms;
  uint64_t Us;
};
struct Asked {
  uint32_t Number;
  uint32_t Ms;
  std::optional<uint64_t> Found;
};
struct RingCase {
  const char* Name;
  std::vector<Sent> Recorded;
  std::vector<Asked> Questions;
};

constexpr uint32_t kRing = static_cast<uint32_t>(TSendTimes::Slots);

TEST(SendTimesTest, WhatTheReceiverFindsForAFrame) {
  const std::vector<RingCase> cases = {
      {"recorded frames are found", {{0, 100, 5000}, {1, 101, 5900}}, {{0, 100, 5000}, {1, 101, 5900}}},
      {"a frame never recorded", {{0, 100, 5000}}, {{1, 100, std::nullopt}, {kRing, 100, std::nullopt}}},
      {"the ring wrapped: the later frame owns the entry",
       {{7, 100, 5000}, {7 + kRing, 800, 9000}},
       {{7, 100, std::nullopt}, {7 + kRing, 800, 9000}}},
      {"a stale entry: same number, another counter", {{3, 100, 5000}}, {{3, 101, std::nullopt}}},
      {"numbers reused by the next test: an old echo finds nothing, the new frame its time",
       {{5, 1000, 5000}, {5, 61000, 65000}},
       {{5, 1000, std::nullopt}, {5, 61000, 65000}}},
      {"the 32-bit frame number wraps to 0",
       {{0xFFFFFFFFu, 100, 5000}, {0, 101, 5100}},
       {{0xFFFFFFFFu, 100, 5000}, {0, 101, 5100}}},
      {"an unknown send time keeps nothing", {{9, 100, 5000}, {9, 100, 0}}, {{9, 100, std::nullopt}}},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSendTimes times;
    for (const Sent& s : c.Recorded) times.Record(s.Number, s.Ms, s.Us);
    for (const Asked& a : c.Questions) EXPECT_EQ(times.Find(a.Number, a.Ms), a.Found) << a.Number << "/" << a.Ms;
  }
}

// The time of frame n with counter ms as the writer records it: a reader that ever sees
// another time for (n, ms) has read a torn entry.
uint64_t TimeOf(uint32_t n, uint32_t ms) {
  return 1'700'000'000'000'000ull + uint64_t{n} * 3 + ms;
}

TEST(SendTimesTest, AReaderNeverSeesATornEntry) {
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
        if (const std::optional<uint64_t> t = times.Find(n, ms)) {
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
  EXPECT_EQ(times.Find(kFrames - 1, (kFrames - 1) / 7), TimeOf(kFrames - 1, (kFrames - 1) / 7));
  EXPECT_EQ(times.Find(kFrames - kRing, (kFrames - kRing) / 7), TimeOf(kFrames - kRing, (kFrames - kRing) / 7));
  EXPECT_EQ(times.Find(kFrames - kRing - 1, (kFrames - kRing - 1) / 7), std::nullopt);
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
