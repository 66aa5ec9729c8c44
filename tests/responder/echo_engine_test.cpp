/*
 * Checks EchoEngine, which sends tagged UDP datagrams back to their sender when they arrive on the
 * expected local port, and counts, drops or delays them according to its settings.
 * RecordingBinding takes the replies in place of a socket, VirtualWait advances a virtual clock
 * instead of sleeping, and Deliver hands datagrams to IdUDPServerUDPRead as the receiving thread
 * would. ReferenceDecisions replays the draws a fresh ReferenceRandom should give, so drops and
 * delays can be compared datagram by datagram.
 */
#include "responder/echo_engine.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "responder/reference_random.h"
#include "support/virtual_time.h"

namespace corv::testing {
namespace {

struct Sent {
  uint32_t Ip;
  uint16_t Port;
  std::vector<uint8_t> Bytes;
};

class RecordingBinding final : public UdpBinding {
 public:
  // DuringSend runs before the refusal check, so a test can look at the engine while a reply is
  // going out. With Refuse set, nothing is recorded and false is returned.
  bool SendTo(uint32_t ip, uint16_t port, const uint8_t* data, std::size_t length) override {
    if (DuringSend) DuringSend();
    if (Refuse) return false;
    Replies.push_back({ip, port, std::vector<uint8_t>(data, data + length)});
    return true;
  }
  std::vector<Sent> Replies;
  bool Refuse = false;
  std::function<void()> DuringSend;
};

// Waits in virtual time and records what it was asked.
class VirtualWait final : public DelayWait {
 public:
  explicit VirtualWait(VirtualTime& time) : time_(time) {}
  // The request is recorded before During runs, so a delivery made from During is logged after it.
  // A set cancel flag returns 0 without moving the clock; otherwise the clock advances by exactly
  // ms.
  uint64_t Wait(uint32_t ms, const std::atomic<bool>& cancel) override {
    Requests.push_back(ms);
    if (During) During();
    if (cancel.load()) return 0;
    time_.Advance(ms);
    return ms;
  }
  std::vector<uint32_t> Requests;
  std::function<void()> During;

 private:
  VirtualTime& time_;
};

// Bytes are seed + 7·i truncated to 8 bits, then the first six are overwritten by the tag. A
// length-6 datagram is therefore only the tag, and shorter ones hold part of it.
std::vector<uint8_t> Tagged(std::size_t length, uint8_t seed = 0) {
  std::vector<uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  std::memcpy(bytes.data(), "*Corv*", std::min<std::size_t>(6, length));
  return bytes;
}

uint32_t Ip(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  // s_addr stays in network byte order, the form the tests expect in replies and in LastPacket.
  return a.s_addr;
}

class EchoEngineTest : public ::testing::Test {
 protected:
  // Hands one datagram to the engine as the receiving thread would.
  void Deliver(const std::vector<uint8_t>& bytes, uint16_t localPort = 1720, const char* from = "192.0.2.10",
               uint16_t peerPort = 40000) {
    ReceivedDatagram d;
    d.Data = bytes.data();
    d.Length = bytes.size();
    d.PeerIp = Ip(from);
    d.PeerPort = peerPort;
    d.LocalPort = localPort;
    // 1720 is the local port the engine echoes on; other ports get a wrong-port note.
    engine_.IdUDPServerUDPRead(d, binding_);
  }

  VirtualTime time_;
  VirtualWait wait_{time_};
  EchoEngine engine_{wait_};
  RecordingBinding binding_;
};

TEST_F(EchoEngineTest, TaggedDatagramsComeBackUnchangedToTheirSender) {
  // From the bare tag up to 65507, the largest UDP payload over IPv4.
  const std::vector<std::size_t> lengths = {6, 7, 64, 1514, 1515, 9000, 65507};
  uint16_t port = 1;
  for (std::size_t length : lengths) {
    const auto bytes = Tagged(length, static_cast<uint8_t>(length));
    Deliver(bytes, 1720, "198.51.100.77", port);
    ASSERT_FALSE(binding_.Replies.empty());
    EXPECT_EQ(binding_.Replies.back().Bytes, bytes) << length;
    EXPECT_EQ(binding_.Replies.back().Ip, Ip("198.51.100.77"));
    EXPECT_EQ(binding_.Replies.back().Port, port);
    const EchoedPacket last = engine_.LastPacket();
    EXPECT_TRUE(last.Valid);
    EXPECT_EQ(last.PeerIp, Ip("198.51.100.77"));
    EXPECT_EQ(last.Length, length);
    // The peer port changes each round (1, 1003, 4009, ...) to show the reply goes back to the
    // sender's port.
    port = static_cast<uint16_t>(port * 3 + 1000);
  }
  EXPECT_EQ(engine_.EchoedCount(), lengths.size());
  EXPECT_EQ(engine_.IgnoredCount(), 0u);
  EXPECT_EQ(engine_.IntervalEchoedCount(), lengths.size());
  uint32_t bytes = 0;
  // The interval byte counter is 32-bit, and this sum fits in it.
  for (std::size_t length : lengths) bytes += static_cast<uint32_t>(length);
  EXPECT_EQ(engine_.IntervalEchoedBytes(), bytes);
  // Take returns the interval value and zeroes it, leaving the totals.
  EXPECT_EQ(engine_.TakeIntervalEchoedCount(), lengths.size());
  EXPECT_EQ(engine_.TakeIntervalEchoedBytes(), bytes);
  EXPECT_EQ(engine_.IntervalEchoedCount(), 0u);
  EXPECT_EQ(engine_.IntervalEchoedBytes(), 0u);
  EXPECT_EQ(engine_.EchoedCount(), lengths.size());  // the totals stay
  EXPECT_EQ(engine_.RandomState(), 0u);              // dropping and delaying are off: no draws
}

TEST_F(EchoEngineTest, OtherDatagramsAreIgnoredWithTheirNote) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t localPort;
    EchoNote note;
  };
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Too short, a lowercase letter, a leading space and a wrong sixth byte all fail the tag check.
  // When both the port and the tag are wrong, the note is the wrong-port one and carries that
  // port.
  const std::vector<Case> cases = {
      {text(""), 1720, {EchoNoteKind::NotCorvameter, 0}},
      {text("*Corv"), 1720, {EchoNoteKind::NotCorvameter, 0}},  // 5 bytes
      {text("*corv*"), 1720, {EchoNoteKind::NotCorvameter, 0}},
      {text(" *Corv*"), 1720, {EchoNoteKind::NotCorvameter, 0}},
      {text("*Corv-frame"), 1720, {EchoNoteKind::NotCorvameter, 0}},
      {text("*Corv* on the wrong port"), 7, {EchoNoteKind::WrongPort, 7}},
      {text("no tag, wrong port"), 65535, {EchoNoteKind::WrongPort, 65535}},
  };
  uint32_t ignored = 0;
  for (const Case& c : cases) {
    Deliver(c.bytes, c.localPort);
    EXPECT_EQ(engine_.LastNote(), c.note) << std::string(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(engine_.IgnoredCount(), ++ignored);
  }
  EXPECT_TRUE(binding_.Replies.empty());
  EXPECT_EQ(engine_.EchoedCount(), 0u);
  EXPECT_FALSE(engine_.LastPacket().Valid);
  EXPECT_EQ(engine_.RandomState(), 0u);  // nothing was drawn for them
  EXPECT_FALSE(engine_.Busy());
}

TEST_F(EchoEngineTest, TheStatusLightFlipsWithEveryDatagram) {
  engine_.SetLedState(1);
  // The untagged {1, 2} flips the light as well, so every delivery toggles it between 1 and 2.
  const std::vector<std::vector<uint8_t>> datagrams = {Tagged(64), {1, 2}, Tagged(6), Tagged(8)};
  int expected = 1;
  for (const auto& d : datagrams) {
    Deliver(d);
    expected = expected == 1 ? 2 : 1;
    EXPECT_EQ(engine_.LedState(), expected);
  }
}

// What the reference generator says should happen to n tagged datagrams.
struct Decision {
  bool Dropped = false;
  int Delay = -1;  // -1: echoed at once
};
// Follows the order of draws the engine is expected to make. The first draw decides dropping, and
// happens only when the drop share is above 0. The second decides delaying, and happens only when
// MaxEchoDelay is above 0. A third picks the delay as Random(max - min) + min, so min 10 and max
// 990 give 10 to 989.
std::vector<Decision> ReferenceDecisions(const EchoSettings& s, int n) {
  ReferenceRandom random;
  std::vector<Decision> decisions;
  for (int i = 0; i < n; ++i) {
    Decision d;
    if (s.DropPacketsPercentage > 0 && random.Random(100) < static_cast<uint32_t>(s.DropPacketsPercentage)) {
      d.Dropped = true;
    } else if (s.MaxEchoDelay > 0 && random.Random(100) < static_cast<uint32_t>(s.PercentageOfDelayedPackets)) {
      d.Delay =
          static_cast<int>(random.Random(static_cast<uint32_t>(s.MaxEchoDelay - s.MinEchoDelay))) + s.MinEchoDelay;
    }
    decisions.push_back(d);
  }
  return decisions;
}

TEST_F(EchoEngineTest, DropAndDelayFollowTheGeneratorsSequence) {
  // Covers shares of 0, 1, 99 and 100, min equal to max, a zero max, and max 1 with min 0, which
  // makes every delay 0.
  const std::vector<EchoSettings> settings = {
      {0, 50, 0, 0},   {1, 50, 0, 0},     {30, 50, 0, 0},   {100, 50, 0, 0}, {0, 50, 100, 200},     {0, 100, 200, 200},
      {0, 0, 0, 1000}, {25, 30, 10, 990}, {99, 100, 0, 10}, {0, 100, 0, 1},  {50, 100, 1000, 1000},
  };
  constexpr int kDatagrams = 600;
  for (const EchoSettings& s : settings) {
    SCOPED_TRACE("drop " + std::to_string(s.DropPacketsPercentage) + " delayed " +
                 std::to_string(s.PercentageOfDelayedPackets) + " min " + std::to_string(s.MinEchoDelay) + " max " +
                 std::to_string(s.MaxEchoDelay));
    VirtualTime time;
    VirtualWait wait(time);
    EchoEngine engine(wait);  // a fresh generator, as at program start
    engine.SetSettings(s);
    RecordingBinding binding;
    const auto expected = ReferenceDecisions(s, kDatagrams);
    uint32_t echoed = 0, ignored = 0;
    for (int i = 0; i < kDatagrams; ++i) {
      const auto bytes = Tagged(64, static_cast<uint8_t>(i));
      // Fields in order: data, length, peer address, peer port, local port.
      ReceivedDatagram d{bytes.data(), bytes.size(), Ip("192.0.2.10"), 5000, 1720};
      const std::size_t waitsBefore = wait.Requests.size();
      const uint64_t before = time.TickCount();
      engine.IdUDPServerUDPRead(d, binding);
      if (expected[i].Dropped) {
        ++ignored;
        ASSERT_EQ(binding.Replies.size(), echoed) << "datagram " << i << " should have been dropped";
        // A dropped datagram neither replies nor waits.
        ASSERT_EQ(wait.Requests.size(), waitsBefore);
        continue;
      }
      ++echoed;
      ASSERT_EQ(binding.Replies.size(), echoed) << "datagram " << i << " should have been echoed";
      if (expected[i].Delay >= 0) {
        ASSERT_EQ(wait.Requests.size(), waitsBefore + 1) << "datagram " << i;
        ASSERT_EQ(wait.Requests.back(), static_cast<uint32_t>(expected[i].Delay)) << "datagram " << i;
        // At least rather than equal: the clock must have moved by no less than the delay.
        ASSERT_GE(time.TickCount() - before, static_cast<uint64_t>(expected[i].Delay));
        ASSERT_EQ(engine.LastDelay(), expected[i].Delay);
      } else {
        ASSERT_EQ(wait.Requests.size(), waitsBefore) << "datagram " << i << " should not wait";
      }
    }
    EXPECT_EQ(engine.EchoedCount(), echoed);
    EXPECT_EQ(engine.IgnoredCount(), ignored);
  }
}

TEST_F(EchoEngineTest, DelayBoundsAndSwitches) {
  struct Case {
    EchoSettings settings;
    uint32_t lowest, highest;  // of the delays drawn
    std::size_t waits;         // of 400 datagrams
  };
  const std::vector<Case> cases = {
      // The maximum switches delaying off, whatever the share.
      {{0, 100, 0, 0}, 0, 0, 0},
      // min < max: min .. max-1, both ends reached in 400 draws.
      {{0, 100, 100, 200}, 100, 199, 400},
      // min = max: exactly min.
      {{0, 100, 200, 200}, 200, 200, 400},
      // A share of 0 delays nothing, but still draws.
      {{0, 0, 100, 200}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    VirtualTime time;
    VirtualWait wait(time);
    EchoEngine engine(wait);
    engine.SetSettings(c.settings);
    RecordingBinding binding;
    for (int i = 0; i < 400; ++i) {
      const auto bytes = Tagged(32);
      engine.IdUDPServerUDPRead({bytes.data(), bytes.size(), Ip("192.0.2.1"), 9, 1720}, binding);
    }
    EXPECT_EQ(binding.Replies.size(), 400u);
    ASSERT_EQ(wait.Requests.size(), c.waits);
    if (c.waits > 0) {
      EXPECT_EQ(*std::min_element(wait.Requests.begin(), wait.Requests.end()), c.lowest);
      EXPECT_EQ(*std::max_element(wait.Requests.begin(), wait.Requests.end()), c.highest);
    }
  }
}

TEST_F(EchoEngineTest, TwoRunsFedTheSameDatagramsDecideAlike) {
  const EchoSettings s{20, 40, 10, 300};
  auto run = [&s] {
    VirtualTime time;
    VirtualWait wait(time);
    EchoEngine engine(wait);
    engine.SetSettings(s);
    RecordingBinding binding;
    std::vector<int> outcome;  // -2 dropped or ignored, -1 at once, else the delay
    for (int i = 0; i < 500; ++i) {
      // Untagged datagrams in between take no draws.
      auto bytes = i % 7 == 3 ? std::vector<uint8_t>{1, 2, 3} : Tagged(40, static_cast<uint8_t>(i));
      const std::size_t replies = binding.Replies.size(), waits = wait.Requests.size();
      engine.IdUDPServerUDPRead({bytes.data(), bytes.size(), Ip("192.0.2.1"), 9, 1720}, binding);
      outcome.push_back(binding.Replies.size() == replies ? -2
                        : wait.Requests.size() == waits   ? -1
                                                          : static_cast<int>(wait.Requests.back()));
    }
    return outcome;
  };
  const auto first = run();
  // A fresh engine starts its generator in the same state, so equal input gives equal outcomes.
  EXPECT_EQ(first, run());
  // Each outcome kind occurs at least once, so the equality is not just a run of one kind.
  EXPECT_NE(std::count(first.begin(), first.end(), -2), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), -1), 0);
  EXPECT_NE(std::count_if(first.begin(), first.end(), [](int o) { return o >= 0; }), 0);
}

TEST_F(EchoEngineTest, ADatagramDeliveredWhileAnotherIsHandledIsDiscardedUncounted) {
  engine_.SetSettings({0, 100, 50, 50});
  const auto inner = Tagged(10, 99);
  // The inner delivery happens while the outer datagram is waiting and the engine is busy.
  wait_.During = [&] { Deliver(inner); };  // a second delivery during the delay
  Deliver(Tagged(20));
  ASSERT_EQ(binding_.Replies.size(), 1u);
  EXPECT_EQ(binding_.Replies[0].Bytes.size(), 20u);
  EXPECT_EQ(engine_.EchoedCount(), 1u);
  EXPECT_EQ(engine_.IgnoredCount(), 0u);
  // Busy is cleared once the outer datagram has been sent.
  EXPECT_FALSE(engine_.Busy());
  // The closing window clears a flag left set.
  wait_.During = nullptr;
  // Busy must read true while the reply is being sent.
  binding_.DuringSend = [&] { EXPECT_TRUE(engine_.Busy()); };
  Deliver(Tagged(6));
  EXPECT_EQ(engine_.EchoedCount(), 2u);
}

TEST_F(EchoEngineTest, AReplyTheSystemRefusesCountsAsIgnored) {
  // A refused send counts as ignored and adds no bytes.
  binding_.Refuse = true;
  Deliver(Tagged(64));
  EXPECT_EQ(engine_.EchoedCount(), 0u);
  EXPECT_EQ(engine_.IgnoredCount(), 1u);
  EXPECT_EQ(engine_.IntervalEchoedBytes(), 0u);
  EXPECT_FALSE(engine_.Busy());
}

TEST_F(EchoEngineTest, ACancelledDelayStillEchoes) {
  engine_.SetSettings({0, 100, 500, 500});
  // With waits cancelled, the delay returns at once without moving the clock, yet the reply is
  // still sent.
  engine_.CancelWaits();
  const uint64_t before = time_.TickCount();
  Deliver(Tagged(64));
  EXPECT_EQ(binding_.Replies.size(), 1u);
  EXPECT_EQ(time_.TickCount(), before);
  engine_.AllowWaits();
  Deliver(Tagged(64));
  // After AllowWaits, the full 500 ms pass on the clock.
  EXPECT_EQ(time_.TickCount() - before, 500u);
}

TEST_F(EchoEngineTest, SettingsAreKeptInRangeAndReadBackWhole) {
  engine_.SetSettings({100, 0, 1000, 1000});
  EXPECT_EQ(engine_.Settings().DropPacketsPercentage, 100);
  EXPECT_EQ(engine_.Settings().PercentageOfDelayedPackets, 0);
  EXPECT_EQ(engine_.Settings().MinEchoDelay, 1000);
  EXPECT_EQ(engine_.Settings().MaxEchoDelay, 1000);
  // Shares clamp to 0..100, and delays clamp to 0..65535.
  engine_.SetSettings({-5, 300, -1, 70000});
  EXPECT_EQ(engine_.Settings().DropPacketsPercentage, 0);
  EXPECT_EQ(engine_.Settings().PercentageOfDelayedPackets, 100);
  EXPECT_EQ(engine_.Settings().MinEchoDelay, 0);
  EXPECT_EQ(engine_.Settings().MaxEchoDelay, 65535);
  // The defaults are the window's.
  EchoEngine fresh(wait_);
  EXPECT_EQ(fresh.Settings().PercentageOfDelayedPackets, 50);
  EXPECT_EQ(fresh.Settings().MaxEchoDelay, 0);
}

TEST_F(EchoEngineTest, ResetZeroesTheCountersOnly) {
  Deliver(Tagged(64));
  Deliver({1});
  // Reset leaves the last packet in place; ClearLastPacket is the separate step for it.
  engine_.ResetCounters();
  EXPECT_EQ(engine_.EchoedCount(), 0u);
  EXPECT_EQ(engine_.IgnoredCount(), 0u);
  EXPECT_EQ(engine_.IntervalEchoedCount(), 0u);
  EXPECT_EQ(engine_.IntervalEchoedBytes(), 0u);
  EXPECT_TRUE(engine_.LastPacket().Valid);
  engine_.ClearLastPacket();
  EXPECT_FALSE(engine_.LastPacket().Valid);
}

TEST(SleepingDelayWait, WaitsAtLeastTheRequestUnlessCancelled) {
  SystemClock clock;
  SleepingDelayWait wait(clock);
  std::atomic<bool> cancel{false};
  // A request of 0 returns at once with 0.
  EXPECT_EQ(wait.Wait(0, cancel), 0u);
  const uint64_t start = clock.TickCount();
  EXPECT_GE(wait.Wait(30, cancel), 30u);
  EXPECT_GE(clock.TickCount() - start, 30u);
  cancel = true;
  // With cancel set, a 60 s request returns early, and the figure it returns is below the request.
  EXPECT_LT(wait.Wait(60000, cancel), 60000u);
}

}  // namespace
}  // namespace corv::testing
