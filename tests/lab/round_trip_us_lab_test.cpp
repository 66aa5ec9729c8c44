// Round trips in microseconds on the lab, in real time: the single tests of station A
// send and count, the far station answers. On an idle veth link the kernel's answer to
// a ping comes back well within a millisecond; mirrix, with its fixed random sequence,
// holds back a known share of the datagrams for a known time, and the average round trip
// in microseconds moves by exactly that much.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lab_process.h"
#include "realtime_lab.h"
#include "responder/echo_random.h"
#include "single_station.h"

namespace corv::lab {
namespace {

constexpr uint16_t kMirrixPort = 1720;

class RoundTripUsLab : public RealTimeLabTest {
 protected:
  void SetUp() override {
    RealTimeLabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    inA_ = std::make_unique<TNetnsScope>(A().Namespace);
    ASSERT_TRUE(inA_->Ok());
    std::filesystem::create_directories(TempPath("a"));
    a_ = std::make_unique<TSingleStation>(*realTime_, A(), TempPath("a") + "/");
  }
  void TearDown() override {
    a_.reset();
    StopMirrix();
    inA_.reset();
    RealTimeLabTest::TearDown();
  }

  // mirrix in B, echoing on kMirrixPort; delayedPercent % of the datagrams held back
  // for delayMs each (0: none held back).
  void StartMirrix(const std::string& home, int delayedPercent, int delayMs) {
    const std::string bin = ProgramBinDir();
    if (bin.empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    std::filesystem::create_directories(TempPath(home));
    {
      std::ofstream ini(TempPath(home) + "/MIRRIX.INI", std::ios::binary);
      ini << "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=" << kMirrixPort
          << "\r\nSpinEditDropPacketsPercentage=0\r\nSpinEditPercentageOfDelayedPackets=" << delayedPercent
          << "\r\nSpinEditMinEchoDelay=" << delayMs << "\r\nSpinEditMaxEchoDelay=" << delayMs << "\r\n";
    }
    // mirrix answers at a real-time priority: on a busy machine (a build beside the
    // test) the scheduler would otherwise hold its echoes back by milliseconds at
    // random, noise that would drown the delay it adds on purpose.
    std::string program = bin + "/mirrix";
    std::vector<std::string> args{"--headless", "--program-dir", TempPath(home), "GO"};
    if (std::filesystem::exists("/usr/bin/chrt")) {
      args.insert(args.begin(), {"--fifo", "10", program});
      program = "/usr/bin/chrt";
    }
    mirrix_ = std::make_unique<TLabProcess>();
    std::string error;
    ASSERT_TRUE(mirrix_->Start(B().Namespace, program, args, TempPath(home + ".out"), error)) << error;
    const std::string port = std::to_string(kMirrixPort);
    ASSERT_TRUE(PumpUntil(
        [&] {
          std::string out;
          RunProgram({"ip", "netns", "exec", B().Namespace, "ss", "-Hlun", "sport = :" + port}, &out);
          return out.find(port) != std::string::npos;
        },
        10000))
        << "mirrix does not listen";
  }
  void StopMirrix() {
    if (mirrix_) mirrix_->Stop();
    mirrix_.reset();
  }

  // A test with echo for ms, then the stop of sender and receiver; the figures stay.
  const TReceiverStats& RunFor(uint32_t ms) {
    a_->StartTestWithEcho();
    EXPECT_TRUE(a_->Sender().SenderRunning()) << a_->Sender().LastSenderError();
    Pump(ms);
    a_->Sender().BtnStopSENDClick();
    Pump(200);
    if (a_->Receiver().Running()) a_->Receiver().BtnStopReceiveClick();
    return a_->Stats();
  }

  std::unique_ptr<TNetnsScope> inA_;
  std::unique_ptr<TSingleStation> a_;
  std::unique_ptr<TLabProcess> mirrix_;
};

// The figures of one test, for the reader of a failure.
std::string Figures(const TReceiverStats& s) {
  return "ms: " + std::to_string(s.DelayCount) + " samples, avg " + std::to_string(s.AvgDelay) +
         "; us: " + std::to_string(s.DelayUsCount) + " samples, min " + std::to_string(s.MinDelayUs) + ", avg " +
         std::to_string(s.AvgDelayUs) + ", max " + std::to_string(s.MaxDelayUs) + ", jitter " +
         std::to_string(s.AvgJitterUs);
}

TEST_F(RoundTripUsLab, AnIdleLinkAnswersWithinAMillisecond) {
  a_->SetUpStream(1, IpToText(B().Ip), 20, 200);  // pings, answered by B's kernel
  const TReceiverStats& s = RunFor(2000);
  RecordProperty("figures", Figures(s));
  SCOPED_TRACE(Figures(s));
  ASSERT_GT(s.DelayCount, 50u);
  // Every frame that gave a delay in ms gave one in us.
  EXPECT_EQ(s.DelayUsCount, s.DelayCount);
  EXPECT_GT(s.MinDelayUs, 0u);
  EXPECT_LT(s.AvgDelayUs, 1000u);
  EXPECT_LE(s.MinDelayUs, s.AvgDelayUs);
  EXPECT_LE(s.AvgDelayUs, s.MaxDelayUs);
  EXPECT_LE(s.AvgJitterUs, s.MaxDelayUs - s.MinDelayUs);
  // The millisecond counter sees the same round trips as 0 or 1.
  EXPECT_LE(s.AvgDelay, 1u);
}

// Which of the first count datagrams mirrix holds back, with delaying on and dropping
// off: a draw below the percentage, then the draw of the length (a span of 0 when the
// minimum and maximum are equal).
std::vector<bool> MirrixDelays(std::size_t count, uint32_t delayedPercent) {
  EchoRandom random;
  std::vector<bool> delayed(count);
  for (std::size_t i = 0; i < count; ++i) {
    delayed[i] = random.Random(100) < delayedPercent;
    if (delayed[i]) random.Random(0);
  }
  return delayed;
}

TEST_F(RoundTripUsLab, MirrixDelayingAKnownShareMovesTheAverageByThatShare) {
  constexpr int kDelayedPercent = 50;
  constexpr int kDelayMs = 10;
  // One datagram every 25 ms: a held-back one is echoed before the next arrives, so
  // that no datagram waits behind another.
  a_->SetUpStream(2, IpToText(B().Ip), 25, 200);
  a_->Sender().EditUDPPort.SetText(std::to_string(kMirrixPort));

  StartMirrix("plain", 0, 0);
  if (IsSkipped() || HasFatalFailure()) return;
  const TReceiverStats plain = RunFor(4000);
  StopMirrix();
  SCOPED_TRACE("without delay: " + Figures(plain));
  ASSERT_GT(plain.DelayCount, 100u);
  EXPECT_EQ(plain.DelayUsCount, plain.DelayCount);

  StartMirrix("delaying", kDelayedPercent, kDelayMs);
  if (HasFatalFailure()) return;
  const TReceiverStats delayed = RunFor(4000);
  SCOPED_TRACE("with delay: " + Figures(delayed));
  ASSERT_GT(delayed.DelayCount, 100u);
  ASSERT_EQ(delayed.DelayUsCount, delayed.DelayCount);
  ASSERT_EQ(delayed.FramesLost, 0u);

  // Datagram 0 is the start frame, datagram k the data frame k - 1 (this run's numbers
  // start at 0 again). Every frame the receiver took gave a round trip.
  const std::vector<uint32_t>& numbers = a_->Numbers;
  ASSERT_EQ(numbers.size(), delayed.DelayCount);
  const std::vector<bool> fates = MirrixDelays(numbers.back() + 2, kDelayedPercent);
  std::size_t held = 0;
  for (const uint32_t n : numbers) held += fates[n + 1] ? 1 : 0;
  EXPECT_GT(held, numbers.size() / 4);
  EXPECT_LT(held, numbers.size() * 3 / 4);
  const double expectedShiftUs = kDelayMs * 1000.0 * static_cast<double>(held) / static_cast<double>(numbers.size());
  const double shiftUs = static_cast<double>(delayed.AvgDelayUs) - static_cast<double>(plain.AvgDelayUs);
  RecordProperty("plain", Figures(plain));
  RecordProperty("delaying", Figures(delayed));
  RecordProperty("shift", std::to_string(shiftUs) + " us, expected " + std::to_string(expectedShiftUs) + " us (" +
                              std::to_string(held) + " of " + std::to_string(numbers.size()) + " held back)");
  EXPECT_NEAR(shiftUs, expectedShiftUs, 1000.0) << held << " of " << numbers.size() << " held back";
  // The longest round trip is a held-back one.
  EXPECT_GE(delayed.MaxDelayUs, kDelayMs * 1000u);
  EXPECT_LT(delayed.MinDelayUs, kDelayMs * 1000u);
}

}  // namespace
}  // namespace corv::lab
