#pragma once
// The results database of the reporting application Zentrova: after each test of a
// sequence that got frames back, one record in the table "innovaphone" of an SQLite
// database, shaped as a call record of a telephone system (the test is a call from the
// echo client to this station, the measured delays, jitters and losses are the call's
// quality figures).
//
// Nothing of SQLite is linked: an export writes the statements into the command file
// "SQLITE3_COMMANDS.TXT" of the Zentrova folder and starts the sqlite3 shell on it,
// detached, with the database as its argument and the command file on its standard
// input (see ExportTestToDatabase for the details). The shell's own errors (a locked
// database, the CREATE TABLE that fails once the table exists) are not seen here.
// Optional text logs keep every statement and the values of every record.
//
// Window thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "common/services.h"
#include "frames/eth_addr.h"
#include "results/settings_file_access.h"

namespace corv {

class TFormConf;
struct TLocalNetwork;

// One test as the results database keeps it, as the sequence runner hands it over.
struct TDatabaseTestRecord {
  std::string Client;    // cell 2, before it becomes a link
  std::string Mode;      // cell 3
  std::string TestType;  // cell 4, with "(X" + connections + ")" for more than one
  LocalDateTime TestStart;
  LocalDateTime TestEnd;  // the planned end: start plus the test's length
  uint32_t TestElapsed = 0;
  uint32_t Lost = 0;
  uint32_t PseudoLoss = 0;
  uint32_t AvgDelay = 0;
  uint32_t MaxDelay = 0;
  uint32_t AvgJitter = 0;
  uint32_t MaxJitter = 0;
};

// The 24 values of one record, in the table's column order; each at most 50 characters.
struct TTestRecord {
  static constexpr int kValues = 24;
  static constexpr std::size_t kCapacity = 50;
  std::array<std::string, kValues> Values;
};

// The record's columns in order, as the SQLite table names them, and whether each holds
// a whole number (else text).
struct TTestRecordColumn {
  const char* Name;
  bool Integer;
};
inline constexpr std::array<TTestRecordColumn, TTestRecord::kValues> kTestRecordColumns = {{
    {"ID", false},         {"Direction", false},   {"Nebenstelle", false}, {"Grund", false},    {"TelAvgDelay", true},
    {"TelMaxDelay", true}, {"TelAvGJitter", true}, {"TelMaxJitter", true}, {"TelLoss", true},   {"PbxAvgDelay", true},
    {"PbxMaxDelay", true}, {"PbxAvGJitter", true}, {"PbxMaxJitter", true}, {"PbxLoss", true},   {"Atime", true},
    {"Dauer", true},       {"Btime", true},        {"Dialed", false},      {"Takte", true},     {"Alert", true},
    {"Source", false},     {"Dest", false},        {"GwId", false},        {"Transfer", false},
}};

// The table's statement, sent before every record (it fails harmlessly in the shell once
// the table exists).
inline constexpr std::string_view kCreateInnovaphoneTable =
    "CREATE TABLE innovaphone(ID TEXT PRIMARY KEY,Direction TEXT,Nebenstelle TEXT,Grund TEXT,TelAvgDelay "
    "INTEGER,TelMaxDelay INTEGER,TelAvGJitter INTEGER,TelMaxJitter INTEGER,TelLoss INTEGER,PbxAvgDelay "
    "INTEGER,PbxMaxDelay INTEGER,PbxAvGJitter INTEGER,PbxMaxJitter INTEGER,PbxLoss INTEGER,Atime INTEGER,Dauer "
    "INTEGER,Btime INTEGER,Dialed TEXT,Takte INTEGER,Alert INTEGER,Source TEXT,Dest TEXT,GwId TEXT,Transfer TEXT);";

// Seconds to add to a local date-time, read as if it were UTC, to get UTC: the time
// zone's bias in effect at the local date-time now (daylight saving included).
int64_t UtcBiasSeconds(const LocalDateTime& now);

// The record of a test. ownMac and ownIp are the station's adapter addresses; utcBias is
// UtcBiasSeconds at the moment of the export, which turns the test's start and planned
// end into seconds since 1970 (UTC).
TTestRecord FillTestRecord(const TDatabaseTestRecord& test, const TMacAddress& ownMac, const TIpAddress& ownIp,
                           int64_t utcBias);

// A value as an SQL text literal. A doubled single quote in the value stands for one
// (so a value quoted once already is not quoted twice): every pair of single quotes is
// first reduced to one, and then, when the value is at least two characters long, one
// single quote at its start and one at its end are dropped. Every single quote left is
// then doubled and the whole enclosed in single quotes. The empty value gives ''.
std::string QuoteSqlValue(std::string_view text);

struct TInsertCommand {
  std::string Statement;      // "INSERT INTO " table " VALUES(" quoted values ");"
  std::string ValuesLogLine;  // id "," table "," the values as they are, "," separated
};
TInsertCommand BuildInsertCommand(const std::string& table, const TTestRecord& values, int id);

class TSqlExport {
 public:
  static constexpr std::size_t kMaxSqlCommands = 100;
  static constexpr const char* kCommandFileName = "SQLITE3_COMMANDS.TXT";
  // The script that does what an export starts, for whoever wants to run a command
  // file again by hand: "./insert.sh <database>" in the Zentrova folder.
  static constexpr const char* kScriptFileName = "insert.sh";
  // The messages of the last shell started.
  static constexpr const char* kShellOutputFileName = "SQLITE3_OUTPUT.TXT";

  // conf holds the settings of the page "Zentrova Export" and the record counter;
  // network the station's addresses; reportDir the Zentrova folder (ending with "/");
  // settingsFile takes the record counter right after each export, so that a program
  // that ends without saving its settings does not hand out a record number twice.
  TSqlExport(const Services& services, TFormConf& conf, const TLocalNetwork& network, std::string reportDir,
             TSettingsFileAccess& settingsFile);

  // One export: the statements into the command file (and the statement log), the
  // values into the values log, the shell started on the command file, the record
  // counter advanced and stored.
  void ExportTestToDatabase(const TDatabaseTestRecord& test);

  // Appends a statement to the export's list; beyond kMaxSqlCommands it is dropped with
  // a Prg_SQLError entry.
  void AddSqlCommand(const std::string& statement);
  const std::vector<std::string>& SqlCommands() const { return commands_; }

  std::string CommandFilePath() const { return reportDir_ + kCommandFileName; }
  std::string ScriptPath() const { return reportDir_ + kScriptFileName; }
  std::string ShellOutputPath() const { return reportDir_ + kShellOutputFileName; }

 private:
  void WriteScript();
  bool StartShell(const std::string& database);
  void StoreRecordCounter(int next);

  Services services_;
  TFormConf& conf_;
  const TLocalNetwork& network_;
  std::string reportDir_;
  TSettingsFileAccess& settingsFile_;
  std::vector<std::string> commands_;
  bool shellFailureLogged_ = false;
};

}  // namespace corv
