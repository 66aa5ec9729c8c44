#include "config/sql_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/spawn_detached.h"
#include "common/text.h"
#include "common/text_file.h"
#include "config/form_conf.h"
#include "config/local_network.h"
#include "frames/display_name.h"
#include "results/program_log.h"

namespace corv {

namespace {

// The date-time's fields as the C library's broken-down time (daylight saving unknown).
std::tm BrokenDown(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.Year - 1900;
  tm.tm_mon = t.Month - 1;
  tm.tm_mday = t.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second;
  tm.tm_isdst = -1;
  return tm;
}

// The date-time's fields read as a UTC date-time, in seconds since 1970.
int64_t SecondsAsIfUtc(const LocalDateTime& t) {
  std::tm tm = BrokenDown(t);
  return static_cast<int64_t>(::timegm(&tm));
}

// "010001002003": the four numbers of the address, three digits each, no dots.
std::string TwelveDigits(const TIpAddress& ip) {
  return RemoveChar(IpToPaddedText(ip), '.');
}

std::string HmsText(uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
  return text;
}

// The command file's first line: a directive of the shell, not a statement. A shell
// that finds the database locked by the shell of the export before waits up to five
// seconds for it instead of giving up on the record at once.
constexpr const char* kShellTimeout = ".timeout 5000";

// The script's text is fixed: the database comes as its argument, so no text of a
// setting or a record ever stands in it. Its lines end with LF alone, or the shell
// would not run it.
constexpr const char* kScript =
    "#!/bin/sh\n"
    "# The SQLite shell on the statements of the last export: ./insert.sh DATABASE\n"
    "case \"$1\" in\n"
    "  /*) db=\"$1\" ;;\n"
    "  *) db=\"./$1\" ;;\n"
    "esac\n"
    "exec sqlite3 \"$db\" < SQLITE3_COMMANDS.TXT\n";

}  // namespace

int64_t UtcBiasSeconds(const LocalDateTime& now) {
  // mktime with tm_isdst = -1 lets the time zone decide whether daylight saving is in
  // effect at that local time, and converts through the bias that applies then.
  std::tm tm = BrokenDown(now);
  const std::time_t utc = std::mktime(&tm);
  if (utc == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int64_t>(utc) - SecondsAsIfUtc(now);
}

TTestRecord FillTestRecord(const TDatabaseTestRecord& test, const TMacAddress& ownMac, const TIpAddress& ownIp,
                           int64_t utcBias) {
  const int64_t atime = SecondsAsIfUtc(test.TestStart) + utcBias;
  const int64_t btime = SecondsAsIfUtc(test.TestEnd) + utcBias;
  // The client is an address, a name with its address in brackets ("PC1(10.0.0.5)", as
  // the scanner's client lists write it), or a name alone.
  TIpAddress clientIp = NoIp;
  const bool bareAddress = TextToIp(test.Client, clientIp);
  const bool namedAddress = !bareAddress && DisplayNameAddress(test.Client, clientIp);

  TTestRecord r;
  auto& v = r.Values;
  v[0] = MacToText(ownMac) + std::to_string(atime);                           // ID
  v[1] = "C2P";                                                               // Direction
  v[2] = bareAddress || namedAddress ? TwelveDigits(clientIp) : test.Client;  // Nebenstelle
  v[3] = namedAddress ? DisplayNameHost(test.Client) : test.Client;           // Grund
  v[4] = std::to_string(test.AvgDelay / 2);                                   // TelAvgDelay
  v[5] = std::to_string(test.MaxDelay / 2);                                   // TelMaxDelay
  v[6] = std::to_string(test.AvgJitter / 2);                                  // TelAvGJitter
  v[7] = std::to_string(test.MaxJitter / 2);                                  // TelMaxJitter
  v[8] = std::to_string(test.Lost);                                           // TelLoss
  v[9] = v[4];                                                                // PbxAvgDelay
  v[10] = v[5];                                                               // PbxMaxDelay
  v[11] = v[6];                                                               // PbxAvGJitter
  v[12] = v[7];                                                               // PbxMaxJitter
  v[13] = std::to_string(test.PseudoLoss);                                    // PbxLoss
  v[14] = std::to_string(atime);                                              // Atime
  v[15] = std::to_string(test.TestElapsed);                                   // Dauer
  v[16] = std::to_string(btime);                                              // Btime
  v[17] = TwelveDigits(ownIp);                                                // Dialed
  v[18] = "";                                                                 // Takte
  v[19] = "";                                                                 // Alert
  v[20] = test.Mode;                                                          // Source
  v[21] = test.TestType;                                                      // Dest
  v[22] = MacToDashText(ownMac);                                              // GwId
  v[23] = "1";                                                                // Transfer
  for (std::string& value : v) value = Utf8Left(value, TTestRecord::kCapacity);
  return r;
}

std::string QuoteSqlValue(std::string_view text) {
  std::string value = ReplaceAll(text, "''", "'");
  if (value.size() >= 2) {
    if (value.front() == '\'') value.erase(0, 1);
    if (!value.empty() && value.back() == '\'') value.pop_back();
  }
  return "'" + ReplaceAll(value, "'", "''") + "'";
}

TInsertCommand BuildInsertCommand(const std::string& table, const TTestRecord& values, int id) {
  TInsertCommand c;
  c.Statement = "INSERT INTO " + table + " VALUES(";
  c.ValuesLogLine = std::to_string(id) + "," + table;
  for (int i = 0; i < TTestRecord::kValues; ++i) {
    c.Statement += (i == 0 ? "" : ",") + QuoteSqlValue(values.Values[i]);
    c.ValuesLogLine += "," + values.Values[i];
  }
  c.Statement += ");";
  return c;
}

TSqlExport::TSqlExport(const Services& services, TFormConf& conf, const TLocalNetwork& network, std::string reportDir,
                       TSettingsFileAccess& settingsFile)
    : services_(services),
      conf_(conf),
      network_(network),
      reportDir_(std::move(reportDir)),
      settingsFile_(settingsFile) {}

void TSqlExport::AddSqlCommand(const std::string& statement) {
  if (commands_.size() >= kMaxSqlCommands) {
    LogMessage(TLogEntryType::Prg_SQLError, "",
               "Max Number of SQL Commands reached. Command \"" + statement + "\" not processed.");
    return;
  }
  commands_.push_back(statement);
}

void TSqlExport::ExportTestToDatabase(const TDatabaseTestRecord& test) {
  const uint64_t started = services_.clock.TickCount();

  // The logs: a log that cannot be opened is skipped this time (the file routines said why).
  TextFile valuesLog;
  const std::string valuesLogName = NativePath(conf_.LMDFileOpenLogCommandsToSDF.Text());
  const bool valuesOpen = conf_.CheckBoxLogCommandsToSDF.Checked() && !valuesLogName.empty() &&
                          AppendTextFile(services_, valuesLog, valuesLogName);
  TextFile statementLog;
  const std::string statementLogName = NativePath(conf_.LMDFileOpenLogSQLCommands.Text());
  const bool statementsOpen = conf_.CheckBoxLogSQLCommands.Checked() && !statementLogName.empty() &&
                              AppendTextFile(services_, statementLog, statementLogName);

  // The shell started by the export before may still be reading its command file: the
  // new one is a new file, and that shell keeps reading the old one.
  const std::string commandPath = CommandFilePath();
  ::unlink(commandPath.c_str());
  TextFile commandFile;
  std::string quietError;
  const bool commandOpen = RewriteTextFileQuiet(commandFile, commandPath, quietError);
  if (commandOpen) {
    commandFile.WriteLine(kShellTimeout);
  } else {
    LogMessage(TLogEntryType::Prg_SQLError, "",
               "Unable to open file \"" + commandPath + "\" for writing commands for sqlite3.exe.");
  }

  commands_.clear();
  AddSqlCommand(std::string(kCreateInnovaphoneTable));
  const int id = conf_.LogCommandsToSDFFirstDataID;
  const TTestRecord record =
      FillTestRecord(test, network_.OwnMac, network_.OwnIp, UtcBiasSeconds(services_.clock.Now()));
  const TInsertCommand insert = BuildInsertCommand("INNOVAPHONE", record, id);
  AddSqlCommand(insert.Statement);
  if (valuesOpen) valuesLog.WriteLine(insert.ValuesLogLine);

  for (const std::string& statement : commands_) {
    if (statementsOpen) statementLog.WriteLine(statement);
    if (commandOpen) commandFile.WriteLine(statement);
  }
  commands_.clear();
  valuesLog.Close();
  statementLog.Close();

  if (commandOpen) {
    commandFile.Close();
    if (commandFile.Error() != 0) {
      // A shell on half a command file would store half a record, or none.
      LogMessage(TLogEntryType::Prg_SQLError, "",
                 "Unable to write file \"" + commandPath + "\" for commands for sqlite3.exe (" +
                     ErrorCodeName(commandFile.Error()) + ").");
    } else {
      WriteScript();
      StartShell(NativePath(conf_.LMDFileOpenEditSQLiteDatabaseName.Text()));
    }
  }

  StoreRecordCounter(id + 1);

  const uint64_t seconds = (services_.clock.TickCount() - started) / 1000;
  if (seconds > 1) {
    LogMessage(TLogEntryType::Prg_Warning, "", "Time needed for insert in Zentrova database: " + HmsText(seconds));
  }
}

void TSqlExport::WriteScript() {
  TextFile script;
  std::string error;
  if (!RewriteTextFileQuiet(script, ScriptPath(), error)) {
    LogMessage(TLogEntryType::Prg_SQLError, "", error);
    return;
  }
  script.Write(kScript);
  script.Close();
  if (script.Error() != 0) {
    LogMessage(TLogEntryType::Prg_SQLError, "",
               "Unable to write file \"" + ScriptPath() + "\" (" + ErrorCodeName(script.Error()) + ").");
    return;
  }
  ::chmod(ScriptPath().c_str(), 0755);
}

bool TSqlExport::StartShell(const std::string& database) {
  if (database.empty()) {
    LogMessage(TLogEntryType::Prg_SQLError, "", "No SQLite database file is set: the record was not stored.");
    return false;
  }
  SpawnRequest shell;
  // A database name that begins with "-" must not be read as one of the shell's options,
  // nor one that begins with "file:" as an address: the name always starts with "/" or
  // "./". A relative name is taken from the Zentrova folder, where the shell runs.
  shell.Argv = {"sqlite3", database.front() == '/' ? database : "./" + database};
  shell.WorkingDir = reportDir_;
  shell.StdinPath = CommandFilePath();
  // The shell's messages (the CREATE TABLE of a table that exists, a database that
  // stayed locked) go to a file of the Zentrova folder, which holds those of the last
  // shell started: the program never reads them, but whoever looks for a missing
  // record finds them there.
  shell.OutputPath = ShellOutputPath();
  std::string error;
  if (SpawnDetached(shell, error)) return true;
  // Said once: without a shell every export of the run meets the same.
  if (!shellFailureLogged_) {
    shellFailureLogged_ = true;
    LogMessage(TLogEntryType::Prg_SQLError, "", "The SQLite shell was not started: " + error + ".");
  }
  return false;
}

void TSqlExport::StoreRecordCounter(int next) {
  conf_.LogCommandsToSDFFirstDataID = next;
  conf_.EditFirstID.SetText(std::to_string(next));
  std::string error;
  if (!settingsFile_.WriteSettings(
          [next](IniFile& ini) { ini.WriteInteger("SQLite", "LogCommandsToSDFFirstDataID", next); }, error)) {
    LogMessage(TLogEntryType::Prg_Error, "", error);
  }
}

}  // namespace corv
