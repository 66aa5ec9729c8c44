// The export to the shared server as the configuration window holds it, against a real
// server on loopback: the settings start, restart and stop the sender; the page shows
// the connection, the outbox and the last error; the program log hears of each change
// once (not of every try); the end of a run says what is left for a later one.
#include "config/pg_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "config/form_conf.h"
#include "results/program_log.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"
#include "support/pg/pg_test_server.h"

namespace corv::testing {
namespace {

class PgExportTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    if (const std::string why = PgTestServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start()) << server_.Error();
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    OpenConf();
    TPgSender::Options fast;
    fast.FirstRetryMs = 100;
    fast.MaxRetryMs = 200;
    export_ = std::make_unique<TPgExport>(services_, *conf_, TempPath("outbox.db"), fast);
  }
  void TearDown() override {
    export_.reset();
    conf_.reset();
    InstallProgramLog(nullptr);
    ConfiguredWindowTest::TearDown();
  }

  void TurnOn() {
    conf_->CheckBoxExportToPostgreSQL.SetChecked(true);
    conf_->EditPostgreSQLConnectionString.SetText(server_.ConnectionString());
    conf_->EditPostgreSQLStationName.SetText("Site 7");
    export_->Apply();
  }
  // Lets the page's timer run (virtual time) until the label shows text, at most 20 s of
  // real time for the sender thread.
  bool WaitForLabel(const Label& label, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (label.Caption().find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      time_.Advance(1000);
    }
    return label.Caption().find(text) != std::string::npos;
  }
  int LogCount(const std::string& type, const std::string& part) {
    const auto entries = ProgramLogEntries(*log_);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
      return std::get<0>(e) == type && std::get<2>(e).find(part) != std::string::npos;
    }));
  }
  TTestRecord Record(const std::string& id) {
    TTestRecord r;
    for (int i = 0; i < TTestRecord::kValues; ++i) r.Values[i] = kTestRecordColumns[i].Integer ? "1" : "x";
    r.Values[0] = id;
    return r;
  }

  PgTestServer server_;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TPgExport> export_;
};

TEST_F(PgExportTest, ThePageAndTheLogFollowTheConnection) {
  export_->Apply();
  EXPECT_FALSE(export_->Enabled());
  EXPECT_EQ(conf_->LblPostgreSQLState.Caption(), "Connection: off");

  TurnOn();
  ASSERT_TRUE(export_->Enabled());
  ASSERT_TRUE(WaitForLabel(conf_->LblPostgreSQLState, "Connection: connected")) << conf_->LblPostgreSQLState.Caption();
  EXPECT_EQ(LogCount("Prg_Status", "as station \"Site 7\" started."), 1);
  EXPECT_EQ(LogCount("Prg_Status", "PostgreSQL export: connected to 127.0.0.1:"), 1);

  // The server goes away: records wait, the page and the log say why, once.
  ASSERT_TRUE(server_.Stop()) << server_.Error();
  EXPECT_TRUE(export_->Export(Record("id1")));
  EXPECT_TRUE(export_->Export(Record("id2")));
  ASSERT_TRUE(WaitForLabel(conf_->LblPostgreSQLState, "not connected")) << conf_->LblPostgreSQLState.Caption();
  ASSERT_TRUE(WaitForLabel(conf_->LblPostgreSQLOutbox, "Outbox: 2 records"));
  EXPECT_NE(conf_->LblPostgreSQLError.Caption(), "Last error: none");
  for (int i = 0; i < 10; ++i) time_.Advance(1000);  // retries go on meanwhile
  EXPECT_EQ(LogCount("Prg_Warning", "(outbox 2 records; the records wait there)."), 1);

  // The end of a run while it is away: what is left is said.
  EXPECT_FALSE(export_->Flush(300));
  EXPECT_EQ(LogCount("Prg_Warning", "PostgreSQL export: 2 records left in the outbox for a later run"), 1);

  // Back again: delivered, connected once more.
  ASSERT_TRUE(server_.Restart()) << server_.Error();
  ASSERT_TRUE(export_->Flush(20000));
  ASSERT_TRUE(WaitForLabel(conf_->LblPostgreSQLOutbox, "Outbox: 0 records"));
  EXPECT_EQ(conf_->LblPostgreSQLState.Caption(), "Connection: connected");
  EXPECT_EQ(LogCount("Prg_Status", "PostgreSQL export: connected to 127.0.0.1:"), 2);

  // Switched off: the sender stops, the outbox stays where it is.
  conf_->CheckBoxExportToPostgreSQL.SetChecked(false);
  export_->Apply();
  EXPECT_FALSE(export_->Enabled());
  EXPECT_EQ(export_->StatusLines()[0], "PostgreSQL export: off");
  EXPECT_EQ(export_->Status().OutboxLength, 0);
}

TEST_F(PgExportTest, ARecordThatCannotBeQueuedIsAnSqlErrorInTheLog) {
  // The outbox's file is a folder: nothing can be written.
  std::filesystem::create_directories(TempPath("outbox.db"));
  TurnOn();
  EXPECT_FALSE(export_->Export(Record("id1")));
  EXPECT_EQ(LogCount("Prg_SQLError", "Record id1 not queued for PostgreSQL: The outbox \"" + TempPath("outbox.db")), 1);
  EXPECT_NE(export_->StatusLines()[4].find("cannot be read"), std::string::npos) << export_->StatusLines()[4];
}

}  // namespace
}  // namespace corv::testing
