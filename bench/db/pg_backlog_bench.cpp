// The PostgreSQL export with a backlog: how fast a station's outbox of 10,000 records
// (by default) reaches a real server. Target: the whole backlog delivered in well under
// a minute.
//
// A PostgreSQL server is started on loopback as the tests start one (Debian's server
// programs from a temporary folder; as root the server runs as "nobody"). Records are
// made by FillTestRecord from tests that started one second apart, so every id is
// distinct, and go into a fresh outbox in one Add (the outbox's write rate, each record
// on the disk as the program keeps it). Two rounds:
//   1. online: the server is up; a sender starts on the full outbox and Drain waits until
//      it is empty (timed from the sender's start);
//   2. offline first: the server is stopped, a sender starts and finds it away, the
//      records are added while it retries, then the server is started again. Timed from
//      the moment the server accepts connections again until the outbox is empty; the
//      sender finds the server on its own (no Drain, which would retry at once), after a
//      pause of at most MaxRetryMs, so this round retries after 200 ms doubling to 1 s.
// After each round the server must hold exactly the records of that round, each once.
//
//   build-bench/bench/corv_pg_backlog_bench [--records N] [--batch N]
// Exit status: 0 when both rounds delivered everything within the target, 1 when a
// round failed, lost or doubled records or missed the target, 2 for a bad argument,
// 77 when no server can be run here.
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/date_time.h"
#include "config/pg_outbox.h"
#include "config/pg_sender.h"
#include "config/sql_export.h"
#include "frames/eth_addr.h"
#include "support/pg/pg_test_server.h"

namespace {

using namespace corv;
using corv::testing::PgTestServer;
using SteadyClock = std::chrono::steady_clock;

constexpr double kTargetSeconds = 60.0;
constexpr uint32_t kDrainTimeoutMs = 120000;

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-pg-backlog-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// count records of a station as a sequence makes them: tests of 60 s, one second apart
// from the first (so the ids, MAC and start time, are distinct), against a few clients.
std::vector<std::pair<std::string, TTestRecord>> MakeRecords(const std::string& station, int64_t first, int count) {
  constexpr TMacAddress kMac{{0x00, 0x90, 0x33, 0x12, 0xAB, 0x7F}};
  constexpr TIpAddress kIp{{192, 168, 10, 20}};
  const int64_t base = 1797325200;  // 15.12.2026
  const int64_t bias = UtcBiasSeconds(corv::LocalDateTimeFromEpoch(base));
  std::vector<std::pair<std::string, TTestRecord>> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int64_t start = base + first + i;
    const int client = static_cast<int>((first + i) % 40);
    TDatabaseTestRecord t;
    t.Client = "PC" + std::to_string(client + 1) + "(10.0.0." + std::to_string(client + 10) + ")";
    t.Mode = i % 2 == 0 ? "UDP:7" : "ICMP";
    t.TestType = "G.711 (20ms)";
    t.TestStart = corv::LocalDateTimeFromEpoch(start);
    t.TestEnd = corv::LocalDateTimeFromEpoch(start + 60);
    t.TestElapsed = 60;
    t.Lost = static_cast<uint32_t>(i % 7);
    t.PseudoLoss = static_cast<uint32_t>(i % 3);
    t.AvgDelay = 2400 + static_cast<uint32_t>(i % 500);
    t.MaxDelay = 9000 + static_cast<uint32_t>(i % 4000);
    t.AvgJitter = 300 + static_cast<uint32_t>(i % 90);
    t.MaxJitter = 1800 + static_cast<uint32_t>(i % 700);
    records.emplace_back(station, FillTestRecord(t, kMac, kIp, bias));
  }
  return records;
}

struct RoundResult {
  bool Ok = false;
  double FillSeconds = 0;
  double DeliverySeconds = 0;
};

// What the offline round saw around the server's return.
struct ServerReturn {
  double RestartSeconds = 0;     // Restart: from the stopped server to one accepting connections
  uint32_t RetryPauseMs = 0;     // the sender's pause just before the restart
  double FirstBatchSeconds = 0;  // from the server accepting connections to the first batch committed
};

// A fresh outbox at path with the records, written in one Add; the time that took.
bool FillOutbox(const std::string& path, const std::vector<std::pair<std::string, TTestRecord>>& records,
                double& seconds) {
  TPgOutbox outbox(path);
  std::string error;
  if (!outbox.Open(error)) {
    std::fprintf(stderr, "outbox %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  const auto start = SteadyClock::now();
  const bool ok = outbox.Add(records, error);
  seconds = SecondsSince(start);
  if (!ok) std::fprintf(stderr, "outbox %s: %s\n", path.c_str(), error.c_str());
  return ok;
}

// Exactly count records of the station on the server, each id once.
bool CheckServer(const PgTestServer& server, const std::string& station, int count) {
  std::vector<std::vector<std::string>> rows;
  std::string error;
  // The station name is ours and plain: safe to write into the statement.
  const std::string sql =
      "SELECT count(*), count(DISTINCT id) FROM corv_test_records WHERE station = '" + station + "'";
  if (!server.Query(sql, rows, error)) {
    std::fprintf(stderr, "%s: the server's records cannot be counted: %s\n", station.c_str(), error.c_str());
    return false;
  }
  const std::string want = std::to_string(count);
  if (rows.size() != 1 || rows[0].size() != 2 || rows[0][0] != want || rows[0][1] != want) {
    std::fprintf(stderr, "%s: the server holds %s records with %s distinct ids, expected %d\n", station.c_str(),
                 rows.empty() ? "?" : rows[0][0].c_str(), rows.empty() || rows[0].size() < 2 ? "?" : rows[0][1].c_str(),
                 count);
    return false;
  }
  return true;
}

TPgSender::Options SenderOptions(const PgTestServer& server, const std::string& outboxPath, const std::string& station,
                                 std::size_t batch) {
  TPgSender::Options o;
  o.OutboxPath = outboxPath;
  o.Settings.Enabled = true;
  o.Settings.ConnectionString = server.ConnectionString();
  o.Settings.Station = station;
  o.BatchSize = batch;
  return o;
}

// A round's end: the outbox emptied, then every record on the server once.
bool Finished(PgTestServer& server, const char* round, const std::string& station, int count, bool empty,
              const TPgStatus& status) {
  if (!empty) {
    std::fprintf(stderr, "%s: the outbox was not empty after %u s (%lld left, %llu delivered): %s\n", round,
                 kDrainTimeoutMs / 1000, static_cast<long long>(status.OutboxLength),
                 static_cast<unsigned long long>(status.Delivered), status.LastError.c_str());
    return false;
  }
  return CheckServer(server, station, count);
}

RoundResult Online(PgTestServer& server, const std::string& folder, int count, std::size_t batch) {
  RoundResult result;
  const std::string station = "bench-online";
  const std::string outboxPath = folder + "/online-" + TPgOutbox::kFileName;
  if (!FillOutbox(outboxPath, MakeRecords(station, 0, count), result.FillSeconds)) return result;

  TPgSender sender(SenderOptions(server, outboxPath, station, batch));
  const auto start = SteadyClock::now();
  sender.Start();
  const bool drained = sender.Drain(kDrainTimeoutMs);
  result.DeliverySeconds = SecondsSince(start);
  const TPgStatus status = sender.Status();
  result.Ok = Finished(server, "online", station, count, drained, status);
  return result;
}

RoundResult OfflineFirst(PgTestServer& server, const std::string& folder, int count, std::size_t batch,
                         ServerReturn& back) {
  RoundResult result;
  const std::string station = "bench-offline";
  const std::string outboxPath = folder + "/offline-" + TPgOutbox::kFileName;
  // Ids after those of the first round (the server keeps them).
  const auto records = MakeRecords(station, count, count);

  if (!server.Stop()) {
    std::fprintf(stderr, "offline: the server did not stop: %s\n", server.Error().c_str());
    return result;
  }
  TPgSender::Options o = SenderOptions(server, outboxPath, station, batch);
  o.FirstRetryMs = 200;
  o.MaxRetryMs = 1000;
  TPgSender sender(o);
  sender.Start();
  const auto awaySince = SteadyClock::now();
  while (sender.Status().State != TPgState::Unreachable && SecondsSince(awaySince) < 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (sender.Status().State != TPgState::Unreachable) {
    std::fprintf(stderr, "offline: the sender did not notice that the server is away\n");
    return result;
  }
  if (!FillOutbox(outboxPath, records, result.FillSeconds)) return result;
  sender.Wake();
  // Let the sender back off to its longest pause, as after a longer outage.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  back.RetryPauseMs = sender.Status().RetryInMs;

  const auto restart = SteadyClock::now();
  if (!server.Restart()) {
    std::fprintf(stderr, "offline: the server did not start again: %s\n", server.Error().c_str());
    return result;
  }
  back.RestartSeconds = SecondsSince(restart);
  const auto start = SteadyClock::now();
  TPgStatus status;
  for (;;) {
    status = sender.Status();
    if (status.Delivered > 0 && back.FirstBatchSeconds == 0) back.FirstBatchSeconds = SecondsSince(start);
    if (status.Delivered >= static_cast<uint64_t>(count) && status.OutboxLength == 0) break;
    if (SecondsSince(start) >= kDrainTimeoutMs / 1000.0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.DeliverySeconds = SecondsSince(start);
  result.Ok = Finished(server, "offline", station, count, status.OutboxLength == 0, status);
  return result;
}

// The number after argv[i] (which is then skipped), within min..max; nullopt with a message.
std::optional<long> NumberArgument(int argc, char** argv, int& i, long min, long max) {
  const char* name = argv[i];
  const char* text = i + 1 < argc ? argv[++i] : nullptr;
  if (text != nullptr) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno == 0 && end != text && *end == '\0' && value >= min && value <= max) return value;
  }
  std::fprintf(stderr, "corv_pg_backlog_bench: %s needs a whole number from %ld to %ld%s%s%s\n", name, min, max,
               text != nullptr ? ", not \"" : "", text != nullptr ? text : "", text != nullptr ? "\"" : "");
  return std::nullopt;
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: corv_pg_backlog_bench [--records N] [--batch N]\n"
               "  --records N  records in the backlog (1..1000000, default 10000)\n"
               "  --batch N    records per transaction of the sender (1..100000, default %zu)\n",
               TPgSender::Options{}.BatchSize);
}

void PrintRow(const char* name, int count, const RoundResult& r) {
  std::printf("%-14s %8d %14.3f %15.3f %12.0f %6s\n", name, count, r.FillSeconds, r.DeliverySeconds,
              r.DeliverySeconds > 0 ? count / r.DeliverySeconds : 0.0, r.Ok ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10000;
  std::size_t batch = TPgSender::Options{}.BatchSize;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    std::optional<long> value;
    if (arg == "--records" || arg == "--batch") {
      value = NumberArgument(argc, argv, i, 1, arg == "--records" ? 1000000 : 100000);
      if (!value) {
        Usage(stderr);
        return 2;
      }
      if (arg == "--records") {
        count = static_cast<int>(*value);
      } else {
        batch = static_cast<std::size_t>(*value);
      }
    } else {
      std::fprintf(stderr, "corv_pg_backlog_bench: unknown argument \"%s\"\n", argv[i]);
      Usage(stderr);
      return 2;
    }
  }

  if (const std::string why = PgTestServer::Unavailable(); !why.empty()) {
    std::fprintf(stderr, "skipped: no PostgreSQL server can be run here: %s\n", why.c_str());
    return 77;
  }
  TempFolder folder;
  if (folder.Path().empty()) {
    std::fprintf(stderr, "no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  PgTestServer server;
  const auto serverStart = SteadyClock::now();
  if (!server.Start()) {
    std::fprintf(stderr, "the server did not start: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("PostgreSQL server on 127.0.0.1:%d, up after %.2f s\n", server.Port(), SecondsSince(serverStart));
  std::printf("records %d, batch size %zu\n", count, batch);
  std::fflush(stdout);

  const RoundResult online = Online(server, folder.Path(), count, batch);
  ServerReturn back;
  const RoundResult offline = online.Ok ? OfflineFirst(server, folder.Path(), count, batch, back) : RoundResult{};

  std::printf("\n%-14s %8s %14s %15s %12s %6s\n", "round", "records", "outbox fill s", "delivery s", "records/s",
              "check");
  PrintRow("online", count, online);
  if (online.Ok) PrintRow("offline first", count, offline);
  std::printf(
      "\nbatch size %zu; outbox fill: one Add of all records into a fresh outbox.\n"
      "online: from the sender's start to an empty outbox (Drain).\n",
      batch);
  if (online.Ok) {
    std::printf(
        "offline first: the sender's retry pause 200 ms doubling to 1000 ms (FirstRetryMs/MaxRetryMs),\n"
        "  %u ms when the server came back; timed from the server accepting connections again (its\n"
        "  restart took %.2f s) to an empty outbox, the sender finding the server on its own; the\n"
        "  first batch was committed %.3f s after the restart.\n",
        back.RetryPauseMs, back.RestartSeconds, back.FirstBatchSeconds);
  }
  std::printf("target: each round under %.0f s.\n", kTargetSeconds);

  if (!online.Ok || !offline.Ok) return 1;
  const bool met = online.DeliverySeconds < kTargetSeconds && offline.DeliverySeconds < kTargetSeconds;
  std::printf("target %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
