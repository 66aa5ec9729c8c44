// The export to a shared PostgreSQL server as the program holds it, against a real
// server on loopback: a sequence's answered test arrives with the station's name, the
// settings' password is kept protected in the file, and the saved results of the same
// run exported again from the command line ("--db-export") add nothing, while a fresh
// server gets the same record from them. An export that is off, and a results file that
// cannot be read, are refused with their reasons.
#include "app/database_console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sequence_pages_fixture.h"
#include "common/ini_file.h"
#include "config/pg_export.h"
#include "support/pg/pg_test_server.h"

namespace corv::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class DatabaseConsoleTest : public SequencePagesTest {
 protected:
  void SetUp() override {
    SequencePagesTest::SetUp();
    if (const std::string why = PgTestServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    PgServerOptions options;
    options.Password = "station's secret";
    ASSERT_TRUE(server_.Start(options)) << server_.Error();
  }

  // The settings file the program starts with: the export on, the password written into
  // the connection string by hand.
  void WriteSettings(bool enabled) {
    WriteFile(folders_.ConfigDir + "CORV.INI",
              std::string("[PostgreSQL]\r\nExportToPostgreSQL=") + (enabled ? "1" : "0") + "\r\nConnectionString=" +
                  server_.ConnectionString() + " password='station\\'s secret'\r\nStationName=Site 'B'; --\r\n");
  }

  Rows Query(const std::string& sql) {
    Rows rows;
    std::string error;
    EXPECT_TRUE(server_.Query(sql, rows, error)) << error;
    return rows;
  }

  PgTestServer server_;
};

TEST_F(DatabaseConsoleTest, ASequenceExportsItsAnsweredTestAndItsSavedResultsAddNothing) {
  WriteSettings(true);
  const std::string resultsPage = RunSequence(Sequence());
  TPgExport& database = program_->DatabaseExport();
  ASSERT_TRUE(database.Enabled());
  ASSERT_TRUE(database.Flush(20000)) << database.Status().LastError;
  const Rows live = Query("SELECT station, id, grund, direction, source, dest FROM corv_test_records");
  ASSERT_EQ(live.size(), 1u) << "only the answered test has a record";
  EXPECT_EQ(live[0][0], "Site 'B'; --");
  EXPECT_EQ(live[0][1].rfind(kOwnMac, 0), 0u) << live[0][1];
  EXPECT_EQ(live[0][2], "02AB00000099");
  EXPECT_EQ(live[0][3], "C2P");
  EXPECT_EQ(live[0][4], "MAC");
  EXPECT_EQ(live[0][5], "G.711 (20ms)");

  // The saved results of the same run: the same record, stored once.
  const std::string csv = resultsPage.substr(0, resultsPage.rfind('.')) + ".CSV";
  TDatabaseExportOutcome again = ExportResultsFileToDatabase(*program_, csv, 20000);
  EXPECT_EQ(again.Error, "");
  EXPECT_EQ(again.Queued, 1);
  EXPECT_EQ(again.Skipped, 1);
  EXPECT_TRUE(again.Delivered);
  EXPECT_EQ(Query("SELECT station, id, grund FROM corv_test_records"), (Rows{{live[0][0], live[0][1], live[0][2]}}));

  // A server that never saw the live export gets the same record from the file.
  Rows deleted;
  ASSERT_TRUE(server_.Query("DELETE FROM corv_test_records", deleted, again.Error)) << again.Error;
  again = ExportResultsFileToDatabase(*program_, csv, 20000);
  EXPECT_TRUE(again.Delivered);
  EXPECT_EQ(Query("SELECT station, id, grund FROM corv_test_records"), (Rows{{live[0][0], live[0][1], live[0][2]}}));

  // A file that is no results file, and one that is missing: nothing queued, the reason given.
  WriteFile(TempPath("Damaged.CSV"), "not|a results file\r\n");
  for (const std::string& bad : {TempPath("Damaged.CSV"), TempPath("Missing.CSV")}) {
    const TDatabaseExportOutcome refused = ExportResultsFileToDatabase(*program_, bad, 1000);
    EXPECT_NE(refused.Error.find(bad), std::string::npos) << refused.Error;
    EXPECT_EQ(refused.Queued, 0);
  }

  // Saved with OK: the password left the connection string and is kept protected.
  Settings().Passwords = PasswordStore(TempPath("keys/"));
  program_->ConfForm().BtnOkClick();
  IniFile ini(folders_.ConfigDir + "CORV.INI");
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("PostgreSQL", "ConnectionString", "").find("secret"), std::string::npos);
  EXPECT_EQ(ini.ReadString("PostgreSQL", "Password", "").rfind(PasswordStore::kProtectedMark, 0), 0u);
  EXPECT_EQ(ReadFile(folders_.ConfigDir + "CORV.INI").find("secret"), std::string::npos);
  EXPECT_EQ(program_->ConfForm().EditPostgreSQLPassword.Text(), "station's secret");
}

TEST_F(DatabaseConsoleTest, AnExportThatIsOffIsRefused) {
  WriteSettings(false);
  const std::string resultsPage = RunSequence(Sequence());
  EXPECT_FALSE(program_->DatabaseExport().Enabled());
  const TDatabaseExportOutcome refused =
      ExportResultsFileToDatabase(*program_, resultsPage.substr(0, resultsPage.rfind('.')) + ".CSV", 1000);
  EXPECT_NE(refused.Error.find("off"), std::string::npos) << refused.Error;
  EXPECT_EQ(Query("SELECT count(*) FROM pg_tables WHERE tablename = 'corv_test_records'")[0][0], "0");
}

}  // namespace
}  // namespace corv::testing
