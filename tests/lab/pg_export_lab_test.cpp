// Several stations, one PostgreSQL server, on a lab of three namespaces on one bridge:
// the server runs in C (listening on C's address), the stations S and B run unattended
// sequences ("corv --headless --adapter IF PROFILE:<file>") with the export on, each
// against the other's kernel (ICMP).
//
// - Both at the same time: every record arrives once, with its station's name.
// - The server stopped in the middle of a sequence and started after it ended: the run
//   ends by itself with its records in the outbox, a later run of the station
//   ("--db-status") delivers them, and the server holds each exactly once.
// - kill -9 of a station while it delivers a backlog of 20,000 records: after a restart
//   every record is on the server exactly once and the outbox is empty.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/pg_outbox.h"
#include "lab_bridge.h"
#include "lab_process.h"
#include "sequences/sequence_file.h"
#include "support/pg/pg_test_server.h"
#include "support/services_fixture.h"

namespace corv::lab {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

struct TRunResult {
  int Status = -1;
  std::string Out;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PgExportLab : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    if (const std::string why = corv::testing::PgTestServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    lab_ = TLabBridge::Create(error);
    ASSERT_TRUE(lab_) << error;
    for (const TLabStation* st : {&lab_->S(), &lab_->B()}) {
      ASSERT_EQ(RunProgram({"ip", "netns", "exec", st->Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"}),
                0);
    }
    corv::testing::PgServerOptions options;
    options.Netns = lab_->C().Namespace;
    options.ListenAddress = IpToText(lab_->C().Ip);
    options.Password = "lab password";
    ASSERT_TRUE(server_.Start(options)) << server_.Error();
  }
  void TearDown() override {
    for (TLabProcess* p : {&runS_, &runB_}) p->Stop();
    server_.Stop();
    lab_.reset();
    ServicesTest::TearDown();
  }

  // A station's folder with the export on, its name and the server's password given.
  std::string PrepareStation(const std::string& name) {
    const std::string dir = TempPath(name);
    fs::create_directories(dir + "/ConfigFiles");
    fs::create_directories(dir + "/Profiles");
    WriteFile(dir + "/ConfigFiles/CORV.INI",
              "[PostgreSQL]\r\nExportToPostgreSQL=1\r\nConnectionString=" + server_.ConnectionString() +
                  " password='lab password'\r\nStationName=" + name + "\r\n");
    return dir;
  }

  // A sequence of n ICMP tests of two seconds each against target.
  std::string WriteSequence(const std::string& dir, const TIpAddress& target, int n) {
    std::vector<TSequenceRow> rows{SequenceHeaderRow()};
    for (int i = 0; i < n; ++i) {
      TSequenceRow row;
      const std::vector<std::string> cells = {
          IpToText(target), "ICMP", "G.711 (20ms)", "249", "20", "2", "3", "1", "0", " "};
      row[0] = std::to_string(i + 1);
      for (std::size_t c = 0; c < cells.size(); ++c) row[c + 1] = cells[c];
      rows.push_back(row);
    }
    const std::string path = dir + "/Profiles/Lab.nts";
    WriteFile(path, SequenceFileText(rows));
    return path;
  }

  bool StartCorv(TLabProcess& process, const TLabStation& station, const std::string& dir,
                 const std::vector<std::string>& more) {
    std::vector<std::string> args{"--headless", "--program-dir", dir, "--adapter", station.Interface};
    args.insert(args.end(), more.begin(), more.end());
    std::string error;
    const bool started = process.Start(station.Namespace, ProgramBinDir() + "/corv", args, dir + ".out", error);
    EXPECT_TRUE(started) << error;
    return started;
  }

  TRunResult Finish(TLabProcess& process, const std::string& dir, int timeoutMs) {
    if (!WaitUntil([&] { return !process.Running(); }, timeoutMs)) process.Signal(SIGKILL);
    TRunResult r;
    r.Status = process.Stop();
    r.Out = ReadWholeFile(dir + ".out");
    return r;
  }

  // The server's answer, asked from C's namespace; empty rows when it cannot be asked.
  Rows Query(const std::string& sql) {
    Rows rows;
    std::string error;
    TNetnsScope in(lab_->C().Namespace);
    if (!in.Ok() || !server_.Query(sql, rows, error)) ADD_FAILURE() << "query failed: " << error;
    return rows;
  }
  // Whether the server holds a record (at most 30 s).
  bool WaitForFirstRecord() {
    return WaitUntil(
        [&] {
          Rows rows;
          std::string error;
          TNetnsScope in(lab_->C().Namespace);
          return server_.Query("SELECT count(*) FROM corv_test_records", rows, error) && rows[0][0] != "0";
        },
        30000);
  }
  int64_t OutboxLength(const std::string& dir) {
    TPgOutbox outbox(dir + "/" + TPgOutbox::kFileName);
    std::string error;
    return outbox.Count(error).value_or(-1);
  }

  std::unique_ptr<TLabBridge> lab_;
  corv::testing::PgTestServer server_;
  TLabProcess runS_;
  TLabProcess runB_;
};

TEST_F(PgExportLab, TwoStationsExportIntoOneServerAtTheSameTime) {
  const std::string s = PrepareStation("S");
  const std::string b = PrepareStation("B");
  const std::string seqS = WriteSequence(s, lab_->B().Ip, 3);
  const std::string seqB = WriteSequence(b, lab_->S().Ip, 3);
  ASSERT_TRUE(StartCorv(runS_, lab_->S(), s, {"PROFILE:" + seqS}));
  ASSERT_TRUE(StartCorv(runB_, lab_->B(), b, {"PROFILE:" + seqB}));
  const TRunResult rs = Finish(runS_, s, 90000);
  const TRunResult rb = Finish(runB_, b, 90000);
  ASSERT_EQ(rs.Status, 0) << rs.Out;
  ASSERT_EQ(rb.Status, 0) << rb.Out;
  EXPECT_EQ(Query("SELECT station, count(*), count(DISTINCT id), min(grund) FROM corv_test_records GROUP BY station "
                  "ORDER BY station"),
            (Rows{{"B", "3", "3", IpToText(lab_->S().Ip)}, {"S", "3", "3", IpToText(lab_->B().Ip)}}));
  EXPECT_EQ(OutboxLength(s), 0);
  EXPECT_EQ(OutboxLength(b), 0);
}

TEST_F(PgExportLab, TheOutboxFillsWhileTheServerIsAwayAndEmptiesWhenItReturns) {
  const std::string s = PrepareStation("S");
  const std::string seq = WriteSequence(s, lab_->B().Ip, 4);
  ASSERT_TRUE(StartCorv(runS_, lab_->S(), s, {"PROFILE:" + seq}));
  // The first record arrives, then the server goes away for the rest of the sequence.
  ASSERT_TRUE(WaitForFirstRecord());
  ASSERT_TRUE(server_.Stop()) << server_.Error();
  const TRunResult run = Finish(runS_, s, 90000);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const int64_t waiting = OutboxLength(s);
  EXPECT_GE(waiting, 1);
  EXPECT_LE(waiting, 3);

  // The server returns; the station's next run delivers what waited.
  ASSERT_TRUE(server_.Restart()) << server_.Error();
  ASSERT_TRUE(StartCorv(runS_, lab_->S(), s, {"--db-status"}));
  const TRunResult status = Finish(runS_, s, 60000);
  EXPECT_EQ(status.Status, 0) << status.Out;
  EXPECT_NE(status.Out.find("Connection: connected"), std::string::npos) << status.Out;
  EXPECT_EQ(OutboxLength(s), 0);
  EXPECT_EQ(Query("SELECT count(*), count(DISTINCT id) FROM corv_test_records WHERE station = 'S'"),
            (Rows{{"4", "4"}}));
}

TEST_F(PgExportLab, KillingAStationWhileItDeliversLosesAndDuplicatesNothing) {
  const std::string s = PrepareStation("S");
  constexpr int kRecords = 20000;
  {
    std::vector<std::pair<std::string, TTestRecord>> backlog;
    for (int i = 0; i < kRecords; ++i) {
      TTestRecord r;
      for (int v = 0; v < TTestRecord::kValues; ++v) r.Values[v] = kTestRecordColumns[v].Integer ? "1" : "x";
      r.Values[0] = "id" + std::to_string(i);
      backlog.emplace_back("S", r);
    }
    TPgOutbox outbox(s + "/" + TPgOutbox::kFileName);
    std::string error;
    ASSERT_TRUE(outbox.Add(backlog, error)) << error;
  }
  // A station run that delivers the backlog, killed once part of it has arrived.
  ASSERT_TRUE(StartCorv(runS_, lab_->S(), s, {"--db-status"}));
  ASSERT_TRUE(WaitForFirstRecord());
  runS_.Signal(SIGKILL);
  runS_.Stop();
  const std::string arrived = Query("SELECT count(*) FROM corv_test_records")[0][0];
  EXPECT_NE(arrived, std::to_string(kRecords)) << "killed after the whole backlog: nothing was shown";

  // Restarted until the outbox is empty (each run waits up to its own bounds).
  for (int run = 0; run < 5 && OutboxLength(s) != 0; ++run) {
    ASSERT_TRUE(StartCorv(runS_, lab_->S(), s, {"--db-status"}));
    Finish(runS_, s, 60000);
  }
  EXPECT_EQ(OutboxLength(s), 0);
  EXPECT_EQ(Query("SELECT count(*), count(DISTINCT id) FROM corv_test_records"),
            (Rows{{std::to_string(kRecords), std::to_string(kRecords)}}));
}

}  // namespace
}  // namespace corv::lab
