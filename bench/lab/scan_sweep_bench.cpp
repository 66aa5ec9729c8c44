// End to end on the network-namespace lab: the address scan from the command line over a
// whole /24 at the smallest local interval, beside fping on the same range.
//
// Station A runs `corv --headless --adapter IF --scan FIRST-LAST --json` over the 254
// addresses .1-.254 of the lab's /24 with the scanner's local interval at 5 ms (its
// settings file says so; the scanner's own address .1 is not probed). Namespace B holds
// 40 addresses of that /24, spread over .2-.254, and its kernel answers ARP and ICMP echo
// for each of them (net.ipv4.icmp_ratelimit=0, so that no reply is held back); the other
// addresses are silent. A capture in B stamps the scanner's ARP requests on the wire.
//
// Reported: the stations found of the 40 expected; the scan's phases on the wire: the
// sweep (first to last ARP request of the sweep, plus one interval for the last), the
// name and echo phase (from the sweep's last request to A's last probe that is not ARP,
// plus the phase's own waits after it) and the closing delay (from there to the table on
// corv's standard output); the range caption's estimate (the scanner's
// ScanEstimateSeconds, whole seconds as the caption shows them, and the same formula
// unrounded) beside what it stands for, the sweep and the closing delay: the name and
// echo phase depends on the stations found, and the estimate leaves it out; the time
// corv ran from start to exit; and `fping -a -q -i 5 -r 0 -g FIRST LAST` in A on the same
// range in the same run: its wall time and the addresses it found ("fping not installed"
// when it is missing). Target: every responder found, and sweep plus closing delay within
// 10 % of the unrounded estimate.
//
// Needs root (namespaces, veth, captures); no display:
//   sudo build/bench/corv_lab_scan_sweep_bench [path/to/corv]
// Exit status: 0 when the target was met, 1 when it was missed or the lab or a run
// failed, 77 when skipped (not root).
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_services.h"
#include "frames/eth_addr.h"
#include "lab_bench.h"
#include "lab_net.h"
#include "lab_process.h"
#include "packet/snoop.h"
#include "sequences/form_address_scan.h"

namespace {

using namespace corv;
using namespace corv::lab;

constexpr int kIntervalMs = 5;
constexpr int kResponders = 40;
constexpr double kTolerance = 0.10;
// What the name and echo phase waits after its last probe: the probe's 20 ms and 500 ms
// for late answers when no subnet lines are scanned.
constexpr int64_t kNamePhaseTailUs = 520000;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return out.good();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ARP requests A puts on the wire, and the time stamps of the frames from A that are
// not ARP (the probes of the name and echo phase), with the capture's time stamps (B's
// capture thread).
class TArpRecorder final : public TCaptureHandler {
 public:
  explicit TArpRecorder(const TMacAddress& a) : a_(a) {}
  void OnCapture(TSnoop*, const TCapturedFrame& captured) noexcept override {
    const std::span<const uint8_t> f = captured.Bytes;
    if (f.size() < 14 || !std::equal(a_.b.begin(), a_.b.end(), f.begin() + 6)) return;
    std::lock_guard lock(mutex_);
    const bool arp = f[12] == 0x08 && f[13] == 0x06;
    if (!arp) {
      // The name and echo phase's probes; A's kernel sends nothing but ARP here.
      others_.push_back(captured.TimeStamp.InMicroseconds());
      return;
    }
    if (f.size() < 42 || f[21] != 1) return;
    stamps_.push_back(captured.TimeStamp.InMicroseconds());
    targets_.insert(IpToText(IpFromBytes(&f[38])));
  }
  std::vector<int64_t> Stamps() const {
    std::lock_guard lock(mutex_);
    return stamps_;
  }
  std::vector<int64_t> Others() const {
    std::lock_guard lock(mutex_);
    return others_;
  }
  std::size_t Targets() const {
    std::lock_guard lock(mutex_);
    return targets_.size();
  }

 private:
  const TMacAddress a_;
  mutable std::mutex mutex_;
  std::vector<int64_t> stamps_;
  std::vector<int64_t> others_;
  std::set<std::string> targets_;
};

// The addresses a JSON array of stations names.
std::set<std::string> JsonAddresses(const std::string& json, bool& ok) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  ok = error.error == QJsonParseError::NoError && document.isArray();
  std::set<std::string> out;
  for (const QJsonValue& row : document.array()) out.insert(row.toObject()["Address"].toString().toStdString());
  return out;
}

bool HaveFping() {
  return RunProgram({"sh", "-c", "command -v fping >/dev/null"}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!IsRoot()) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: skipped, %s\n", SkipReason().c_str());
    return 77;
  }
  std::string corv = ProgramBinDir().empty() ? std::string() : ProgramBinDir() + "/corv";
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: corv_lab_scan_sweep_bench [path/to/corv]\n");
    return 1;
  }
  if (argc == 2) corv = argv[1];
  if (corv.empty()) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: no corv in this build; give its path\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  bench::BenchServices services;

  std::string error;
  auto lab = TLabNetwork::Create(error);
  if (!lab) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: no lab: %s\n", error.c_str());
    return 1;
  }
  const auto address = [&](int last) {
    TIpAddress ip = lab->B().Ip;
    ip.b[3] = static_cast<uint8_t>(last);
    return IpToText(ip);
  };
  // B's own .2 and 39 more, spread evenly up to .254.
  std::set<std::string> expected;
  for (int i = 0; i < kResponders; ++i) {
    const int last = 2 + static_cast<int>(std::lround(i * 252.0 / (kResponders - 1)));
    expected.insert(address(last));
    if (last != 2 && !lab->Ip(lab->B(), {"addr", "add", address(last) + "/24", "dev", lab->B().Interface})) {
      std::fprintf(stderr, "corv_lab_scan_sweep_bench: cannot give B %s\n", address(last).c_str());
      return 1;
    }
  }
  if (RunProgram({"ip", "netns", "exec", lab->B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_ratelimit=0"}) != 0) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: cannot turn off B's ICMP rate limit\n");
    return 1;
  }
  char pattern[] = "/tmp/corv-scan-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string dir = pattern;
  std::filesystem::create_directories(dir + "/ConfigFiles");
  WriteText(dir + "/ConfigFiles/CORV.INI",
            "[AddressScanner]\r\nLocalScanInterval=" + std::to_string(kIntervalMs) + "\r\n");

  const std::string first = address(1);
  const std::string last = address(254);
  const int count = 254;
  std::printf("lab %s (%s, %s) -> %s (%s), %d responders in B; range %s-%s (%d addresses) at %d ms\n",
              lab->A().Interface.c_str(), lab->A().Namespace.c_str(), IpToText(lab->A().Ip).c_str(),
              lab->B().Interface.c_str(), lab->B().Namespace.c_str(), kResponders, first.c_str(), last.c_str(), count,
              kIntervalMs);

  TArpRecorder recorder(lab->A().Mac);
  TWatch watch(services.services, lab->B(), recorder);
  if (!watch.Ok()) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: no capture in B: %s\n", watch.Error().c_str());
    return 1;
  }

  // corv.
  TLabProcess process;
  const auto started = std::chrono::steady_clock::now();
  if (!process.Start(lab->A().Namespace, corv,
                     {"--program-dir", dir, "--adapter", lab->A().Interface, "--scan", first + "-" + last, "--json"},
                     dir + "/scan.json", error, dir + "/scan.err")) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: corv did not start: %s\n", error.c_str());
    return 1;
  }
  // The table comes out at the scan's end, after its closing delay.
  int64_t tableAt = 0;
  while (process.Running() && SecondsSince(started) < 300) {
    std::error_code ec;
    if (tableAt == 0 && std::filesystem::file_size(dir + "/scan.json", ec) > 0 && !ec) tableAt = WallMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double corvSeconds = SecondsSince(started);
  const int status = process.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the capture's last frames
  if (status != 0) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: corv ended with %d: %s\n", status,
                 ReadText(dir + "/scan.err").c_str());
    return 1;
  }
  bool jsonOk = false;
  std::set<std::string> found = JsonAddresses(ReadText(dir + "/scan.json"), jsonOk);
  if (!jsonOk) {
    std::fprintf(stderr, "corv_lab_scan_sweep_bench: no JSON array on standard output\n");
    return 1;
  }
  std::size_t foundExpected = 0;
  for (const std::string& a : expected) foundExpected += found.count(a);
  const std::vector<int64_t> stamps = recorder.Stamps();
  // The sweep's requests come first; the name and echo phase asks again only for MACs the
  // kernel forgot, long after. The sweep ends at the last request of the first run of
  // requests closer than a second to each other.
  std::size_t end = 0;
  while (end + 1 < stamps.size() && stamps[end + 1] - stamps[end] < 1000000) ++end;
  const int probes = stamps.empty() ? 0 : static_cast<int>(end + 1);
  const double sweepSeconds = stamps.empty() ? 0 : (stamps[end] - stamps[0]) / 1e6 + kIntervalMs / 1000.0;
  const uint64_t estimate = ScanEstimateSeconds(count, kIntervalMs);
  const double unrounded = count * (kIntervalMs + 2) / 1000.0 + 2;
  // The name and echo phase: A's probes after the sweep, up to the closing delay.
  const int64_t sweepEnd = stamps.empty() ? 0 : stamps[end];
  int64_t namesLast = 0;
  for (const int64_t t : recorder.Others()) {
    if (t > sweepEnd && (tableAt == 0 || t < tableAt)) namesLast = t;
  }
  // The phase runs inside the sweep's last tick and ends, after its last probe, with the
  // probe's 20 ms and the phase's own 500 ms for late answers (no subnet lines here);
  // the closing delay follows.
  const int64_t namesEnd = namesLast == 0 ? 0 : namesLast + kNamePhaseTailUs;
  const double namesSeconds = namesLast == 0 ? 0 : (namesEnd - sweepEnd) / 1e6;
  const double closingSeconds = tableAt == 0 || namesLast == 0 ? 0 : (tableAt - namesEnd) / 1e6;
  const double scanSeconds = tableAt == 0 || stamps.empty() ? 0 : (tableAt - stamps[0]) / 1e6;
  const double estimatedPart = sweepSeconds + closingSeconds;

  // fping, on the same range from the same station.
  std::string fpingLine;
  if (HaveFping()) {
    std::string output;
    const auto fpingStarted = std::chrono::steady_clock::now();
    RunProgram({"ip", "netns", "exec", lab->A().Namespace, "fping", "-a", "-q", "-i", std::to_string(kIntervalMs), "-r",
                "0", "-g", first, last},
               &output);
    const double fpingSeconds = SecondsSince(fpingStarted);
    std::set<std::string> alive;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) alive.insert(line);
    }
    alive.erase(IpToText(lab->A().Ip));
    std::size_t aliveExpected = 0;
    for (const std::string& a : expected) aliveExpected += alive.count(a);
    char text[160];
    std::snprintf(text, sizeof text, "%zu/%d found, %.2f s wall time (fping -a -q -i %d -r 0 -g %s %s)", aliveExpected,
                  kResponders, fpingSeconds, kIntervalMs, first.c_str(), last.c_str());
    fpingLine = text;
  } else {
    fpingLine = "fping not installed";
  }

  const double ratio = estimatedPart / unrounded;
  std::printf("\n%-34s %s\n", "", "corv --scan");
  std::printf("%-34s %zu/%d (%zu stations in the table)\n", "found/expected", foundExpected, kResponders, found.size());
  std::printf("%-34s %d of %d addresses (%zu asked)\n", "ARP requests of the sweep", probes, count - 1,
              recorder.Targets());
  std::printf("%-34s %.3f s (%.2f ms per address)\n", "sweep wall time", sweepSeconds,
              probes > 1 ? (stamps[end] - stamps[0]) / 1e3 / (probes - 1) : 0.0);
  std::printf("%-34s %.3f s for %zu stations (its last probe + 0.52 s)\n", "name and echo phase", namesSeconds,
              found.size());
  std::printf("%-34s %.3f s\n", "closing delay, to the table", closingSeconds);
  std::printf("%-34s %.3f s\n", "scan, first request to table", scanSeconds);
  std::printf("%-34s %llu s (%s; %.3f s unrounded)\n", "range caption's estimate",
              static_cast<unsigned long long>(estimate), ScanDurationText(estimate).c_str(), unrounded);
  std::printf("%-34s %.3f s; / estimate unrounded %.3f, shown %.3f\n", "sweep + closing delay", estimatedPart, ratio,
              estimatedPart / static_cast<double>(estimate));
  std::printf("%-34s %.2f s (start-up, sweep, names and echoes of %zu stations, closing)\n", "corv start to exit",
              corvSeconds, found.size());
  std::printf("%-34s %s\n", "fping, same range, same run", fpingLine.c_str());

  const bool allFound = foundExpected == static_cast<std::size_t>(kResponders);
  const bool inTime = std::fabs(ratio - 1.0) <= kTolerance;
  std::printf("\ntarget: every responder found: %s; sweep + closing delay within %.0f %% of the estimate: %s\n",
              allFound ? "yes" : "NO", kTolerance * 100, inTime ? "yes" : "NO");
  std::filesystem::remove_all(dir);
  return allFound && inTime ? 0 : 1;
}
