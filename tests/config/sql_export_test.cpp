// The results database export, read back with the real sqlite3 shell: the 24 values of a
// record for the kinds of clients, modes, test types and adapter addresses; texts that
// would break or extend a statement stored as text and never run; exports in quick
// succession that all arrive; the command file, the script, the logs and the record
// counter; and what happens without a command file, without a shell, with too many
// statements and with a slow export.
#include "config/sql_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ini_file.h"
#include "common/text.h"
#include "config/form_conf.h"
#include "config/local_network.h"
#include "results/program_log.h"
#include "results/results_window_fixture.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"
#include "support/run_program.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

using Values = std::array<std::string, TTestRecord::kValues>;

std::string FromHex(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return text;
}

// The database as sqlite3 reads it: an SQL query's rows, every value as hex so that no
// separator or line break in a value can confuse the reading. Nothing when the shell
// fails (the database is missing, or locked past the wait).
std::optional<std::vector<std::vector<std::string>>> Query(const std::string& database, const std::string& columns,
                                                           const std::string& rest) {
  std::string select;
  for (std::size_t start = 0; start <= columns.size();) {
    const std::size_t comma = columns.find(',', start);
    const std::string c = columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    select += (select.empty() ? "hex(" : ",hex(") + c + ")";
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string out;
  if (!RunForOutput({"/usr/bin/sqlite3", "-readonly", "-cmd", ".timeout 3000", "-separator", "|", database,
                     "SELECT " + select + " " + rest},
                    out)) {
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> rows;
  for (std::string_view line : SplitLines(out)) {
    if (line.empty()) continue;
    std::vector<std::string> row;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = line.find('|', start);
      row.push_back(
          FromHex(std::string(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start))));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

constexpr const char* kColumns =
    "ID,Direction,Nebenstelle,Grund,TelAvgDelay,TelMaxDelay,TelAvGJitter,TelMaxJitter,TelLoss,PbxAvgDelay,"
    "PbxMaxDelay,PbxAvGJitter,PbxMaxJitter,PbxLoss,Atime,Dauer,Btime,Dialed,Takte,Alert,Source,Dest,GwId,Transfer";

constexpr TMacAddress kMac{{0x00, 0x1B, 0x21, 0xA0, 0x0F, 0x5C}};
constexpr TIpAddress kIp{{192, 168, 1, 7}};

TDatabaseTestRecord ATest(const std::string& client = "10.1.2.3") {
  TDatabaseTestRecord t;
  t.Client = client;
  t.Mode = "UDP:7";
  t.TestType = "G.711 (20ms)";
  t.TestStart = {2026, 12, 15, 10, 0, 0, 0, 2};
  t.TestEnd = {2026, 12, 15, 10, 0, 30, 0, 2};
  t.TestElapsed = 31;
  t.Lost = 12;
  t.PseudoLoss = 3;
  t.AvgDelay = 41;
  t.MaxDelay = 90;
  t.AvgJitter = 7;
  t.MaxJitter = 20;
  return t;
}

// --- the record's values, without a shell ---

TEST(SqlRecordTest, TheTwentyFourValues) {
  // 10:00:00 local is 09:00:00 UTC with a bias of -3600 s: 1797325200.
  const Values base = {"001B21A00F5C1797325200",
                       "C2P",
                       "010001002003",
                       "10.1.2.3",
                       "20",
                       "45",
                       "3",
                       "10",
                       "12",
                       "20",
                       "45",
                       "3",
                       "10",
                       "3",
                       "1797325200",
                       "31",
                       "1797325230",
                       "192168001007",
                       "",
                       "",
                       "UDP:7",
                       "G.711 (20ms)",
                       "00-1b-21-a0-0f-5c",
                       "1"};
  struct Case {
    std::string What;
    TDatabaseTestRecord Test;
    TMacAddress Mac;
    TIpAddress Ip;
    std::vector<std::pair<int, std::string>> Differences;  // from base
  };
  std::vector<Case> cases;
  cases.push_back({"a bare address", ATest(), kMac, kIp, {}});
  cases.push_back(
      {"a name with its address", ATest("PC-LAB3(192.168.10.17)"), kMac, kIp, {{2, "192168010017"}, {3, "PC-LAB3"}}});
  cases.push_back({"the blank before the bracket stays",
                   ATest("office (10.1.2.3)"),
                   kMac,
                   kIp,
                   {{2, "010001002003"}, {3, "office "}}});
  cases.push_back({"a name alone", ATest("printer-hall"), kMac, kIp, {{2, "printer-hall"}, {3, "printer-hall"}}});
  cases.push_back(
      {"brackets without an address", ATest("lab (west)"), kMac, kIp, {{2, "lab (west)"}, {3, "lab (west)"}}});
  cases.push_back(
      {"an address with a blank is a name", ATest(" 10.1.2.3"), kMac, kIp, {{2, " 10.1.2.3"}, {3, " 10.1.2.3"}}});
  {
    TDatabaseTestRecord t = ATest();
    t.Mode = "ICMP";
    t.TestType = "G.729 (30ms)(X4)";
    cases.push_back({"ICMP and four connections", t, kMac, kIp, {{20, "ICMP"}, {21, "G.729 (30ms)(X4)"}}});
  }
  {
    // Odd figures lose their half; counts stay whole.
    TDatabaseTestRecord t = ATest();
    t.AvgDelay = 1;
    t.MaxDelay = 4294967295u;
    t.AvgJitter = 0;
    t.MaxJitter = 3;
    t.Lost = 4294967295u;
    t.PseudoLoss = 0;
    cases.push_back({"halves and extremes",
                     t,
                     kMac,
                     kIp,
                     {{4, "0"},
                      {5, "2147483647"},
                      {6, "0"},
                      {7, "1"},
                      {8, "4294967295"},
                      {9, "0"},
                      {10, "2147483647"},
                      {11, "0"},
                      {12, "1"},
                      {13, "0"}}});
  }
  cases.push_back(
      {"broadcast MAC", ATest(), AllMulticastMac, kIp, {{0, "All multic. 1797325200"}, {22, "al-l -mu-lt-ic-. "}}});
  cases.push_back({"no MAC and no address",
                   ATest(),
                   NoMac,
                   NoIp,
                   {{0, "<No Address>1797325200"}, {17, "000000000000"}, {22, "<n-o -ad-dr-es-s>"}}});
  {
    // Every value is cut to 50 characters (counted as characters, not bytes).
    TDatabaseTestRecord t = ATest(std::string(60, 'n'));
    t.TestType = std::string(45, 'x') + "äöüßé€";
    cases.push_back({"long texts",
                     t,
                     kMac,
                     kIp,
                     {{2, std::string(50, 'n')}, {3, std::string(50, 'n')}, {21, std::string(45, 'x') + "äöüßé"}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Values expected = base;
    for (const auto& [i, v] : c.Differences) expected[i] = v;
    EXPECT_EQ(FillTestRecord(c.Test, c.Mac, c.Ip, -3600).Values, expected);
  }
}

TEST(SqlRecordTest, TheBiasOfTheTimeZoneAtTheMomentOfExport) {
  const char* saved = ::getenv("TZ");
  const std::string old = saved ? saved : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  EXPECT_EQ(UtcBiasSeconds({2026, 12, 15, 10, 0, 0}), -3600);
  EXPECT_EQ(UtcBiasSeconds({2026, 7, 1, 12, 0, 0}), -7200);
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  EXPECT_EQ(UtcBiasSeconds({2026, 12, 15, 10, 0, 0}), 5 * 3600);
  if (saved) {
    ::setenv("TZ", old.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(SqlRecordTest, QuotingReducesPairsThenDoubles) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "''"},
      {"abc", "'abc'"},
      {"O'Brien", "'O''Brien'"},
      {"it''s", "'it''s'"},      // an already doubled quote is not doubled again
      {"'quoted'", "'quoted'"},  // one quote at each end is dropped
      {"''", "''''"},            // the pair becomes one quote, which is then doubled
      {"'", "''''"},             // one character: nothing is dropped
      {"'a", "'a'"},
      {"a'", "'a'"},
      {"''''", "''"},  // two pairs, two quotes, then both ends go
      {"'); DROP TABLE x; --", "'); DROP TABLE x; --'"},
      {"a;b\n--c", "'a;b\n--c'"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(QuoteSqlValue(text), quoted) << text;
}

TEST(SqlRecordTest, InsertStatementAndValuesLine) {
  TTestRecord r;
  for (int i = 0; i < TTestRecord::kValues; ++i) r.Values[i] = "v" + std::to_string(i);
  r.Values[3] = "it's";
  r.Values[18] = "";
  const TInsertCommand c = BuildInsertCommand("INNOVAPHONE", r, 17);
  EXPECT_EQ(c.Statement,
            "INSERT INTO INNOVAPHONE VALUES('v0','v1','v2','it''s','v4','v5','v6','v7','v8','v9','v10','v11','v12',"
            "'v13','v14','v15','v16','v17','','v19','v20','v21','v22','v23');");
  EXPECT_EQ(c.ValuesLogLine,
            "17,INNOVAPHONE,v0,v1,v2,it's,v4,v5,v6,v7,v8,v9,v10,v11,v12,v13,v14,v15,v16,v17,,v19,v20,v21,v22,v23");
}

// --- exports through the real shell ---

// A clock that moves on by step every time the export asks its tick count, as a slow
// disk would make it.
class SteppingClock final : public Clock {
 public:
  SteppingClock(VirtualTime& time, uint64_t step) : time_(time), step_(step) {}
  uint32_t Milliseconds() const override { return time_.Milliseconds(); }
  uint64_t TickCount() const override {
    const uint64_t now = time_.TickCount();
    time_.Advance(step_);
    return now;
  }
  LocalDateTime Now() const override { return time_.Now(); }

 private:
  VirtualTime& time_;
  uint64_t step_;
};

class SqlExportTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    const char* tz = ::getenv("TZ");
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    OpenConf();
    fs::create_directories(folders_.ReportDir);
    network_.OwnMac = kMac;
    network_.OwnIp = kIp;
    conf_->LogCommandsToSDFFirstDataID = 7;
    settingsFile_ = std::make_unique<FileSettingsAccess>(settings_.SettingsFile());
    Make(services_);
  }
  void TearDown() override {
    export_.reset();
    conf_.reset();
    InstallProgramLog(nullptr);
    if (pathChanged_) ::setenv("PATH", savedPath_.c_str(), 1);
    if (savedTz_) {
      ::setenv("TZ", savedTz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    ConfiguredWindowTest::TearDown();
  }
  void Make(const Services& services) {
    export_ = std::make_unique<TSqlExport>(services, *conf_, network_, folders_.ReportDir, *settingsFile_);
  }
  std::string Database() const { return folders_.ReportDir + "CorvameterTests.db"; }
  // A test that started `second` seconds after the first one: a record of its own.
  static TDatabaseTestRecord TestAt(int second, const std::string& client = "10.1.2.3") {
    TDatabaseTestRecord t = ATest(client);
    t.TestStart.Second = second % 60;
    t.TestStart.Minute = second / 60;
    return t;
  }
  // The table's records once it holds count of them (the detached shells have written
  // them); what it holds after 30 s otherwise.
  std::vector<std::vector<std::string>> WaitForRecords(const std::string& database, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::vector<std::string>> rows;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto r = Query(database, kColumns, "FROM innovaphone ORDER BY Atime")) {
        rows = *r;
        if (rows.size() >= count) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return rows;
  }
  void SetPath(const std::string& path) {
    if (!pathChanged_) savedPath_ = ::getenv("PATH") ? ::getenv("PATH") : "";
    pathChanged_ = true;
    ::setenv("PATH", path.c_str(), 1);
  }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }

  TAdapterState link_;
  TLocalNetwork network_{link_};
  std::unique_ptr<FileSettingsAccess> settingsFile_;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TSqlExport> export_;
  std::optional<std::string> savedTz_;
  std::string savedPath_;
  bool pathChanged_ = false;
};

TEST_F(SqlExportTest, ARecordAsTheShellStoresIt) {
  export_->ExportTestToDatabase(ATest("office (10.1.2.3)"));
  const auto rows = WaitForRecords(Database(), 1);
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<std::string> expected = {"001B21A00F5C1797325200",
                                             "C2P",
                                             "010001002003",
                                             "office ",
                                             "20",
                                             "45",
                                             "3",
                                             "10",
                                             "12",
                                             "20",
                                             "45",
                                             "3",
                                             "10",
                                             "3",
                                             "1797325200",
                                             "31",
                                             "1797325230",
                                             "192168001007",
                                             "",
                                             "",
                                             "UDP:7",
                                             "G.711 (20ms)",
                                             "00-1b-21-a0-0f-5c",
                                             "1"};
  EXPECT_EQ(rows[0], expected);
  // The integer columns hold numbers, the text columns text, as the table declares.
  const auto types = Query(Database(), "typeof(ID),typeof(TelAvgDelay),typeof(Atime),typeof(Takte),typeof(Source)",
                           "FROM innovaphone");
  ASSERT_TRUE(types);
  EXPECT_EQ(*types, (std::vector<std::vector<std::string>>{{"text", "integer", "integer", "text", "text"}}));
}

TEST_F(SqlExportTest, HostileTextsAreStoredAsTextAndNeverRun) {
  // Each test its own second, so each its own ID; the texts go into client, mode and
  // test type. After the pair reduction of QuoteSqlValue a value holding "''" keeps one
  // quote for the pair, and a quote at either end of a value is dropped: what arrives
  // is the text with that reduction, nothing else.
  const struct {
    std::string Client, Mode, TestType;
    std::string StoredClient, StoredMode, StoredTestType;
  } cases[] = {
      {"O'Brien", "it''s", "'quoted'", "O'Brien", "it's", "quoted"},
      {"'); DROP TABLE innovaphone; --", "a;b", "\"double\" \"\"quotes\"\"", "); DROP TABLE innovaphone; --", "a;b",
       "\"double\" \"\"quotes\"\""},
      {"x\n.shell touch pwned\n", "-- comment", "two\nlines;\n--", "x\n.shell touch pwned\n", "-- comment",
       "two\nlines;\n--"},
      {"''", "a''''b", "end;'", "'", "a''b", "end;"},
  };
  int second = 0;
  for (const auto& c : cases) {
    TDatabaseTestRecord t = TestAt(second++, c.Client);
    t.Mode = c.Mode;
    t.TestType = c.TestType;
    export_->ExportTestToDatabase(t);
  }
  const auto rows = WaitForRecords(Database(), std::size(cases));
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][2], cases[i].StoredClient);
    EXPECT_EQ(rows[i][3], cases[i].StoredClient);
    EXPECT_EQ(rows[i][20], cases[i].StoredMode);
    EXPECT_EQ(rows[i][21], cases[i].StoredTestType);
  }
  const auto tables = Query(Database(), "name", "FROM sqlite_master WHERE type = 'table'");
  ASSERT_TRUE(tables);
  EXPECT_EQ(*tables, (std::vector<std::vector<std::string>>{{"innovaphone"}}));
  EXPECT_FALSE(fs::exists(folders_.ReportDir + "pwned"));
}

TEST_F(SqlExportTest, DatabaseNamesWithBlanksQuotesOrALeadingDash) {
  const struct {
    std::string Setting;
    std::string File;
  } cases[] = {
      {TempPath("my results/it's a \"db\" file.db"), TempPath("my results/it's a \"db\" file.db")},
      // A relative name is the Zentrova folder's; a leading "-" is no option of the shell.
      {"-results.db", folders_.ReportDir + "-results.db"},
      {"-init", folders_.ReportDir + "-init"},
  };
  fs::create_directories(TempPath("my results"));
  int second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting);
    conf_->LMDFileOpenEditSQLiteDatabaseName.SetText(c.Setting);
    export_->ExportTestToDatabase(TestAt(second++));
    const auto rows = WaitForRecords(c.File, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][14], std::to_string(1797325200 + second - 1));
  }
}

TEST_F(SqlExportTest, ExportsInQuickSuccessionAllArrive) {
  // Fifty shells started close together on one database: each waits for the one
  // before instead of giving up on a locked database.
  for (int i = 0; i < 50; ++i) export_->ExportTestToDatabase(TestAt(i));
  const auto rows = WaitForRecords(Database(), 50);
  ASSERT_EQ(rows.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(rows[i][14], std::to_string(1797325200 + i));
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 57);
}

TEST_F(SqlExportTest, CommandFileScriptLogsAndTheCounter) {
  conf_->CheckBoxLogSQLCommands.SetChecked(true);
  conf_->CheckBoxLogCommandsToSDF.SetChecked(true);
  WriteFile(conf_->LMDFileOpenLogSQLCommands.Text(), "earlier line\r\n");
  export_->ExportTestToDatabase(ATest());
  ASSERT_EQ(WaitForRecords(Database(), 1).size(), 1u);

  const std::string create(kCreateInnovaphoneTable);
  const std::string insert =
      "INSERT INTO INNOVAPHONE VALUES('001B21A00F5C1797325200','C2P','010001002003','10.1.2.3','20','45','3','10',"
      "'12','20','45','3','10','3','1797325200','31','1797325230','192168001007','','','UDP:7','G.711 (20ms)',"
      "'00-1b-21-a0-0f-5c','1');";
  EXPECT_EQ(ReadFile(export_->CommandFilePath()), ".timeout 5000\r\n" + create + "\r\n" + insert + "\r\n");
  // The statement log is appended to; the shell's directive is no statement.
  EXPECT_EQ(ReadFile(conf_->LMDFileOpenLogSQLCommands.Text()), "earlier line\r\n" + create + "\r\n" + insert + "\r\n");
  EXPECT_EQ(ReadFile(conf_->LMDFileOpenLogCommandsToSDF.Text()),
            "7,INNOVAPHONE,001B21A00F5C1797325200,C2P,010001002003,10.1.2.3,20,45,3,10,12,20,45,3,10,3,1797325200,31,"
            "1797325230,192168001007,,,UDP:7,G.711 (20ms),00-1b-21-a0-0f-5c,1\r\n");
  // The script holds nothing of the record or the settings, and runs.
  const std::string script = ReadFile(export_->ScriptPath());
  EXPECT_EQ(script.find("10.1.2.3"), std::string::npos);
  EXPECT_EQ(script.find("CorvameterTests"), std::string::npos);
  EXPECT_EQ(script.find('\r'), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(export_->ScriptPath().c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);

  // The counter moved on, is shown and is in the settings file at once.
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 8);
  EXPECT_EQ(conf_->EditFirstID.Text(), "8");
  IniFile ini(settingsFile_->Path());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("SQLite", "LogCommandsToSDFFirstDataID", -1), 8);
  EXPECT_TRUE(Entries().empty());

  // The second record carries the next number; a new window reads it from the file.
  export_->ExportTestToDatabase(TestAt(5));
  EXPECT_NE(ReadFile(conf_->LMDFileOpenLogCommandsToSDF.Text()).find("\r\n8,INNOVAPHONE,001B21A00F5C1797325205,"),
            std::string::npos);
  export_.reset();
  OpenConf();
  ASSERT_EQ(settings_.SettingsFile(), settingsFile_->Path());
  settings_.LoadSettings();
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 9);
  EXPECT_EQ(conf_->EditFirstID.Text(), "9");
  // The two shells' records arrived (the second shell ran on the second command file).
  EXPECT_EQ(WaitForRecords(Database(), 2).size(), 2u);
}

TEST_F(SqlExportTest, WithoutACommandFileTheStatementsAreStillLoggedAndNothingStarts) {
  conf_->CheckBoxLogSQLCommands.SetChecked(true);
  // A folder where the command file should be: it cannot be written, even by root.
  fs::create_directories(export_->CommandFilePath());
  export_->ExportTestToDatabase(ATest());
  const std::string logged = ReadFile(conf_->LMDFileOpenLogSQLCommands.Text());
  EXPECT_EQ(logged.find(std::string(kCreateInnovaphoneTable) + "\r\nINSERT INTO INNOVAPHONE VALUES('001B21A00F5C"), 0u);
  EXPECT_EQ(Entries(), (std::vector<LogEntry>{{"Prg_SQLError", "",
                                               "Unable to open file \"" + export_->CommandFilePath() +
                                                   "\" for writing commands for sqlite3.exe."}}));
  EXPECT_FALSE(fs::exists(export_->ScriptPath()));
  EXPECT_FALSE(fs::exists(export_->ShellOutputPath()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(Database()));
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 8);
}

TEST_F(SqlExportTest, AMissingShellIsLoggedOnceWithTheReason) {
  fs::create_directories(TempPath("empty bin"));
  SetPath(TempPath("empty bin"));
  export_->ExportTestToDatabase(TestAt(0));
  export_->ExportTestToDatabase(TestAt(1));
  EXPECT_EQ(Entries(), (std::vector<LogEntry>{{"Prg_SQLError", "",
                                               "The SQLite shell was not started: sqlite3: No such file or "
                                               "directory."}}));
  // The command file is there for a later run by hand, and the counter moved on.
  EXPECT_EQ(ReadFile(export_->CommandFilePath()).find(".timeout 5000\r\nCREATE TABLE innovaphone("), 0u);
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 9);
}

TEST_F(SqlExportTest, AHundredStatementsAtMost) {
  for (int i = 1; i <= 101; ++i) export_->AddSqlCommand("SELECT " + std::to_string(i) + ";");
  ASSERT_EQ(export_->SqlCommands().size(), 100u);
  EXPECT_EQ(export_->SqlCommands().back(), "SELECT 100;");
  EXPECT_EQ(Entries(), (std::vector<LogEntry>{{"Prg_SQLError", "",
                                               "Max Number of SQL Commands reached. Command \"SELECT 101;\" not "
                                               "processed."}}));
  // An export starts from an empty list and leaves it empty.
  export_->ExportTestToDatabase(ATest());
  EXPECT_TRUE(export_->SqlCommands().empty());
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(WaitForRecords(Database(), 1).size(), 1u);
}

TEST_F(SqlExportTest, ASlowExportIsWarnedOf) {
  const struct {
    uint64_t Step;
    std::string Warning;
  } cases[] = {{1999, ""},
               {2000, "Time needed for insert in Zentrova database: 00:00:02"},
               {3725000, "Time needed for insert in Zentrova database: 01:02:05"}};
  int second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Step);
    SteppingClock clock(time_, c.Step);
    Make(Services{clock, time_, dialogs_, browser_});
    const std::size_t before = Entries().size();
    export_->ExportTestToDatabase(TestAt(second++));
    const auto entries = Entries();
    if (c.Warning.empty()) {
      EXPECT_EQ(entries.size(), before);
    } else {
      ASSERT_EQ(entries.size(), before + 1);
      EXPECT_EQ(entries.back(), (LogEntry{"Prg_Warning", "", c.Warning}));
    }
    export_.reset();
  }
  EXPECT_EQ(WaitForRecords(Database(), 3).size(), 3u);
}

}  // namespace
}  // namespace corv::testing
