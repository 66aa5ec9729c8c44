// mirrix under a flood: `mirrix --headless GO` in a lab namespace, dropping 10 % of the
// tagged datagrams and holding 20 % of the rest back for 10..39 ms, takes a flood of
// tagged, untagged, empty and largest-size datagrams in bursts from 64 source ports on
// that namespace's loopback for a few seconds. It keeps echoing, each echo is what was
// sent, its counters account for every datagram, its resident size stays flat, and
// SIGTERM ends it cleanly. The same flood runs for a minute in bench/lab.
#include <algorithm>
#include <chrono>
#include <string>

#include "lab_fixture.h"
#include "lab_process.h"
#include "mirrix_flood.h"

namespace corv::lab {
namespace {

constexpr uint16_t kPort = 1720;
constexpr uint32_t kFloodMs = 5000;
// mirrix's receive path allocates nothing per datagram; what allocates at all (the display
// tick's texts every second, the log's lines) frees it again. 2 MiB is far below what
// keeping the datagrams would take (thousands a second, some 64 KiB each) and far above
// the allocator's and the page cache's noise.
constexpr long kRssGrowthBoundKiB = 2048;

class MirrixFloodLab : public LabTest {
 protected:
  void TearDown() override {
    mirrix_.Stop(2000);
    LabTest::TearDown();
  }
  TLabProcess mirrix_;
};

TEST_F(MirrixFloodLab, KeepsEchoingAccountsForEveryDatagramAndStopsCleanly) {
  if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
  TMirrixSettings settings;
  settings.DropPercentage = 10;
  settings.DelayedPercentage = 20;
  settings.MinDelayMs = 10;
  settings.MaxDelayMs = 40;
  const std::string home = TempPath("mirrix");
  std::string error;
  ASSERT_TRUE(StartMirrix(mirrix_, A().Namespace, home, kPort, settings, TempPath("mirrix.out"), error)) << error;
  // `ip netns exec` became mirrix: the process measured is the responder itself.
  ASSERT_EQ(ReadFile("/proc/" + std::to_string(mirrix_.Pid()) + "/comm"), "mirrix\n");

  TFloodOptions options;
  options.Namespace = A().Namespace;
  options.MirrixPid = mirrix_.Pid();
  options.Port = kPort;
  options.Settings = settings;
  options.Milliseconds = kFloodMs;
  const TFloodResult r = FloodMirrix(options);
  const std::string figures = FloodFigures(r);
  RecordProperty("figures", figures);
  SCOPED_TRACE(figures);
  ASSERT_TRUE(r.Error.empty()) << r.Error;
  for (int k = 0; k < kFloodKinds; ++k) {
    EXPECT_GT(r.Sent[k], 0u) << FloodKindName(static_cast<TFloodKind>(k)) << " datagrams were all left out";
  }

  // It keeps answering: echoes came in every second of the flood, and each was one of the
  // tagged datagrams, whole, unchanged, at the port it came from, once.
  ASSERT_GE(r.EchoesPerSecond.size(), kFloodMs / 1000 - 1);
  for (std::size_t second = 0; second < r.EchoesPerSecond.size(); ++second) {
    EXPECT_GT(r.EchoesPerSecond[second], 0u) << "no echo in second " << second + 1;
  }
  EXPECT_EQ(r.BadEchoes, 0u) << r.FirstBadEcho;

  // Stopped by SIGTERM: ends by itself (no SIGKILL), with status 0, its stop line and its
  // closing line in the log.
  const auto stopStart = std::chrono::steady_clock::now();
  const int status = mirrix_.Stop(5000);
  const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopStart).count();
  RecordProperty("sigterm_ms", std::to_string(stopMs));
  EXPECT_EQ(status, 0) << "mirrix did not end by itself after SIGTERM (" << stopMs << " ms)";
  const std::string log = ReadFile(home + "/MIRRIX_LOG.TXT");
  uint64_t echoed = 0, ignored = 0;
  ASSERT_TRUE(ReadMirrixStopLine(home + "/MIRRIX_LOG.TXT", echoed, ignored)) << log;
  EXPECT_NE(log.find("Corvameter UDP Echo program closed."), std::string::npos) << log;

  // Its counters account for every datagram. The flood is paced to mirrix's queue, so the
  // kernel dropped none at its socket; which tagged ones mirrix drops follows from its
  // fixed random sequence. Only a drop at the machine's input backlog (counted across the
  // whole machine) could take a datagram before any socket: then up to that many are
  // allowed to be missing.
  EXPECT_EQ(r.MirrixQueueDrops, 0u) << "the flood overran mirrix's queue";
  if (r.BacklogDrops == 0) {
    EXPECT_EQ(echoed, r.ExpectedEchoed);
    EXPECT_EQ(ignored, r.ExpectedIgnored);
    EXPECT_EQ(echoed + ignored + r.MirrixQueueDrops, r.SentTotal);
    EXPECT_EQ(r.EchoesReceived + r.EchoesLostHere, echoed);
  } else {
    RecordProperty("backlog_drops", std::to_string(r.BacklogDrops));
    EXPECT_LE(echoed, r.ExpectedEchoed);
    EXPECT_LE(echoed + ignored + r.MirrixQueueDrops, r.SentTotal);
    EXPECT_GE(echoed + ignored + r.MirrixQueueDrops + r.BacklogDrops, r.SentTotal);
    EXPECT_LE(r.EchoesReceived + r.EchoesLostHere, echoed);
  }
  EXPECT_LE(r.EchoesReceived, echoed);

  // Its memory stays flat: after the first second the resident size grows by less than
  // the bound.
  ASSERT_GE(r.RssKiB.size(), 3u);
  ASSERT_GT(r.RssKiB[1], 0);
  const long most = *std::max_element(r.RssKiB.begin() + 1, r.RssKiB.end());
  EXPECT_LT(most - r.RssKiB[1], kRssGrowthBoundKiB);
}

}  // namespace
}  // namespace corv::lab
