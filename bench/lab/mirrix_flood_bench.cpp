// mirrix under a flood for a minute: `mirrix --headless GO` in a throw-away namespace,
// dropping 10 % of the tagged datagrams and holding 20 % of the rest back for 10..39 ms,
// flooded on that namespace's loopback with tagged, untagged, empty and largest-size
// datagrams in bursts from 64 source ports (tests/lab/mirrix_flood.h: the flood keeps
// mirrix's queue full without overrunning it). Printed: the datagrams sent of each kind,
// mirrix's echoed and ignored counts beside what they must be (dropped on purpose
// included in ignored), the rate, the echoes, mirrix's resident size at the start, after
// the first second and at the end, and how long it took to end after SIGTERM.
//
//   sudo build-bench/bench/corv_lab_mirrix_flood_bench [--seconds S]
//
// CORV_BENCH_SECONDS sets the length too (default 60). Exit status 0 when every datagram
// was accounted for, no echo was wrong, the resident size grew by less than 2 MiB after
// the first second and mirrix ended within a second of SIGTERM with status 0; 1
// otherwise or when the lab failed; 77 when skipped (not root, or no mirrix in the build).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lab_net.h"
#include "lab_process.h"
#include "mirrix_flood.h"

namespace {

constexpr uint16_t kPort = 1720;
constexpr long kRssGrowthBoundKiB = 2048;
constexpr double kStopBoundMs = 1000;

// The machine's load averages over 1, 5 and 15 minutes.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corv::lab;
  uint32_t seconds = 60;
  if (const char* env = std::getenv("CORV_BENCH_SECONDS"); env && std::atoi(env) > 0) seconds = std::atoi(env);
  const std::string mirrixPath = ProgramBinDir() + "/mirrix";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds" && std::atoi(argv[i + 1]) > 0) seconds = std::atoi(argv[++i]);
  }
  if (!IsRoot()) {
    std::printf("skipped: %s\n", SkipReason().c_str());
    return 77;
  }
  if (ProgramBinDir().empty() || !std::filesystem::exists(mirrixPath)) {
    std::printf("skipped: no mirrix (%s)\n", mirrixPath.c_str());
    return 77;
  }
  std::string error;
  std::unique_ptr<TLabNetwork> lab = TLabNetwork::Create(error);
  if (!lab) {
    std::printf("lab failed: %s\n", error.c_str());
    return 1;
  }
  char folder[] = "/tmp/mirrix-flood-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::printf("cannot make a program folder in /tmp\n");
    return 1;
  }
  const std::string home = folder;

  TMirrixSettings settings;
  settings.DropPercentage = 10;
  settings.DelayedPercentage = 20;
  settings.MinDelayMs = 10;
  settings.MaxDelayMs = 40;
  std::printf("mirrix under a flood for %u s: %s, drop %d %%, %d %% delayed %d..%d ms; load %s\n", seconds,
              mirrixPath.c_str(), settings.DropPercentage, settings.DelayedPercentage, settings.MinDelayMs,
              settings.MaxDelayMs - 1, LoadAverage().c_str());
  std::fflush(stdout);

  TLabProcess mirrix;
  const bool started = StartMirrix(mirrix, lab->A().Namespace, home, kPort, settings, home + "/mirrix.out", error);
  if (!started) {
    std::printf("mirrix failed: %s (folder kept: %s)\n", error.c_str(), home.c_str());
    return 1;
  }

  TFloodOptions options;
  options.Namespace = lab->A().Namespace;
  options.MirrixPid = mirrix.Pid();
  options.Port = kPort;
  options.Settings = settings;
  options.Milliseconds = seconds * 1000;
  const TFloodResult r = FloodMirrix(options);

  const auto stopStart = std::chrono::steady_clock::now();
  const int status = mirrix.Stop(5000);
  const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopStart).count();
  uint64_t echoed = 0, ignored = 0;
  const bool stopLine = ReadMirrixStopLine(home + "/MIRRIX_LOG.TXT", echoed, ignored);

  std::printf("%s\n\n", FloodFigures(r).c_str());
  std::printf("datagrams sent          %llu in %.1f s: %.0f per second\n", static_cast<unsigned long long>(r.SentTotal),
              r.FloodSeconds, r.SentTotal / std::max(r.FloodSeconds, 1e-3));
  for (int k = 0; k < kFloodKinds; ++k) {
    std::printf("  %-22s %llu\n", FloodKindName(static_cast<TFloodKind>(k)),
                static_cast<unsigned long long>(r.Sent[k]));
  }
  std::printf("mirrix's counters       echoed %llu, ignored %llu (%s)\n", static_cast<unsigned long long>(echoed),
              static_cast<unsigned long long>(ignored), stopLine ? "its log's stop line" : "no stop line in its log");
  std::printf("what they must be       echoed %llu, ignored %llu = %llu dropped on purpose + %llu not tagged\n",
              static_cast<unsigned long long>(r.ExpectedEchoed), static_cast<unsigned long long>(r.ExpectedIgnored),
              static_cast<unsigned long long>(r.ExpectedDropped),
              static_cast<unsigned long long>(r.ExpectedIgnored - r.ExpectedDropped));
  std::printf(
      "echoes received         %llu (%.0f per second, %.1f MB/s), lost at the flood's sockets %llu, wrong %llu\n",
      static_cast<unsigned long long>(r.EchoesReceived), r.EchoesReceived / std::max(r.FloodSeconds, 1e-3),
      r.EchoBytesReceived / std::max(r.FloodSeconds, 1e-3) / 1e6, static_cast<unsigned long long>(r.EchoesLostHere),
      static_cast<unsigned long long>(r.BadEchoes));
  std::printf("kernel drops            %llu at mirrix's socket, %llu at the machine's input backlog\n",
              static_cast<unsigned long long>(r.MirrixQueueDrops), static_cast<unsigned long long>(r.BacklogDrops));
  long growth = -1;
  if (r.RssKiB.size() >= 2) {
    growth = *std::max_element(r.RssKiB.begin() + 1, r.RssKiB.end()) - r.RssKiB[1];
    std::printf(
        "mirrix's resident size  %ld KiB at the start, %ld after 1 s, %ld at the end; most growth after 1 s "
        "%ld KiB (bound %ld)\n",
        r.RssKiB.front(), r.RssKiB[1], r.RssKiB.back(), growth, kRssGrowthBoundKiB);
  }
  std::printf("SIGTERM to exit         %.0f ms, status %d (bound %.0f ms, status 0)\n", stopMs, status, kStopBoundMs);
  std::printf("load at the end         %s\n", LoadAverage().c_str());

  const bool counted = stopLine && r.Error.empty() && r.MirrixQueueDrops == 0 &&
                       echoed + ignored + r.BacklogDrops >= r.SentTotal && echoed + ignored <= r.SentTotal &&
                       (r.BacklogDrops > 0 || (echoed == r.ExpectedEchoed && ignored == r.ExpectedIgnored &&
                                               r.EchoesReceived + r.EchoesLostHere == echoed));
  const bool flat = growth >= 0 && growth < kRssGrowthBoundKiB;
  const bool stopped = status == 0 && stopMs < kStopBoundMs;
  std::printf("verdict                 counts %s, echoes %s, memory %s, stop %s\n", counted ? "exact" : "NOT exact",
              r.BadEchoes == 0 ? "right" : "WRONG", flat ? "flat" : "NOT flat", stopped ? "clean" : "NOT clean");
  std::error_code ec;
  if (counted && flat && stopped && r.BadEchoes == 0) {
    std::filesystem::remove_all(home, ec);
    return 0;
  }
  std::printf("folder kept: %s\n", home.c_str());
  return 1;
}
