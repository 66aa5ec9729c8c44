/*
 * Runs the PostgreSQL export for the configuration window. Records go into a TPgOutbox first, and
 * a TPgSender, which exists only while the export is enabled, delivers them. Apply compares the
 * page's settings with running_ and rebuilds the sender only when they differ. A one-second timer
 * calls ShowStatus, which updates the page labels and logs state changes once each, using
 * loggedState_ and loggedError_ to notice them.
 */
#include "config/pg_export.h"

#include <utility>

#include "config/form_conf.h"
#include "results/program_log.h"

namespace corv {

namespace {

// A negative length is the -1 that Status sets when the outbox cannot be counted. Example: 1 gives
// "1 record", 3 gives "3 records".
std::string OutboxText(int64_t length) {
  if (length < 0) return "cannot be read";
  return std::to_string(length) + (length == 1 ? " record" : " records");
}

}  // namespace

TPgExport::TPgExport(const Services& services, TFormConf& conf, std::string outboxPath,
                     TPgSender::Options senderOptions)
    : services_(services),
      conf_(conf),
      outboxPath_(std::move(outboxPath)),
      senderOptions_(std::move(senderOptions)),
      outbox_(std::make_unique<TPgOutbox>(outboxPath_)) {
  // The timer is created here but only started by Apply when the export is enabled.
  timer_ = services_.scheduler.CreateTimer(1000, [this] { ShowStatus(); });
}

TPgExport::~TPgExport() = default;

TPgSettings TPgExport::Settings() const {
  TPgSettings s;
  s.Enabled = conf_.CheckBoxExportToPostgreSQL.Checked();
  s.ConnectionString = conf_.EditPostgreSQLConnectionString.Text();
  s.Password = conf_.EditPostgreSQLPassword.Text();
  s.Station = conf_.EditPostgreSQLStationName.Text();
  return s;
}

std::string TPgExport::Station() const {
  return EffectiveStationName(conf_.EditPostgreSQLStationName.Text());
}

void TPgExport::Apply() {
  TPgSettings wanted = Settings();
  wanted.Station = Station();
  // Disabled settings are reduced to the defaults, so edits to a disabled page compare equal to
  // running_ and cause no restart.
  if (!wanted.Enabled) wanted = TPgSettings{};
  if (wanted == running_ && (sender_ != nullptr) == wanted.Enabled) {
    ShowStatus();
    return;
  }
  // The old sender is destroyed before running_ changes and before a new one is built.
  sender_.reset();
  running_ = wanted;
  if (wanted.Enabled) {
    TPgSender::Options options = senderOptions_;
    options.OutboxPath = outboxPath_;
    options.Settings = wanted;
    sender_ = std::make_unique<TPgSender>(std::move(options));
    sender_->Start();
    LogMessage(TLogEntryType::Prg_Status, "",
               "PostgreSQL export to " + ConnectionTarget(wanted.ConnectionString) + " as station \"" + wanted.Station +
                   "\" started.");
    timer_->Start();
  } else {
    timer_->Stop();
  }
  // Clearing the logged state makes the next ShowStatus log the new sender's first real state.
  loggedState_ = TPgState::Off;
  loggedError_.clear();
  ShowStatus();
}

bool TPgExport::Export(const TTestRecord& record) {
  std::string error;
  if (Export(std::vector<TTestRecord>{record}, error)) return true;
  // The record's first value is the one that identifies it in the log.
  LogMessage(TLogEntryType::Prg_SQLError, "", "Record " + record.Values[0] + " not queued for PostgreSQL: " + error);
  return false;
}

bool TPgExport::Export(const std::vector<TTestRecord>& records, std::string& error) {
  std::vector<std::pair<std::string, TTestRecord>> rows;
  // While the export runs, records carry the station the sender was started with, not edits made
  // on the page since.
  const std::string station = running_.Enabled ? running_.Station : Station();
  rows.reserve(records.size());
  for (const TTestRecord& r : records) rows.emplace_back(station, r);
  if (!outbox_->Add(rows, error)) return false;
  // Without a sender the records stay in the outbox for a later Apply or run.
  if (sender_) sender_->Wake();
  return true;
}

bool TPgExport::Flush(uint32_t timeoutMs) {
  // With no sender there is nothing to drain, so true is returned even if records are waiting.
  if (!sender_) return true;
  const bool empty = sender_->Drain(timeoutMs);
  ShowStatus();
  if (!empty) {
    const TPgStatus s = sender_->Status();
    LogMessage(TLogEntryType::Prg_Warning, "",
               "PostgreSQL export: " + OutboxText(s.OutboxLength) + " left in the outbox for a later run" +
                   (s.LastError.empty() ? std::string(".") : " (" + s.LastError + ")."));
  }
  return empty;
}

TPgStatus TPgExport::Status() const {
  if (sender_) return sender_->Status();
  TPgStatus s;
  std::string error;
  // An unreadable outbox gives -1, shown as "cannot be read", with the open or read error as the
  // last error.
  s.OutboxLength = outbox_->Count(error).value_or(-1);
  s.LastError = error;
  return s;
}

std::vector<std::string> TPgExport::StatusLines() const {
  const TPgStatus s = Status();
  const TPgSettings settings = Settings();
  std::vector<std::string> lines;
  lines.push_back(std::string("PostgreSQL export: ") + (settings.Enabled ? "on" : "off"));
  lines.push_back("Server: " + ConnectionTarget(settings.ConnectionString));
  lines.push_back("Station: " + Station());
  lines.push_back(std::string("Connection: ") + PgStateText(s.State));
  lines.push_back("Outbox: " + OutboxText(s.OutboxLength) + " (" + outboxPath_ + ")");
  lines.push_back("Delivered: " + std::to_string(s.Delivered));
  lines.push_back("Last error: " + (s.LastError.empty() ? std::string("none") : s.LastError));
  return lines;
}

void TPgExport::ShowStatus() {
  const TPgStatus s = Status();
  std::string state = PgStateText(s.State);
  if (s.State == TPgState::Unreachable && s.RetryInMs > 0) {
    // Rounds up to whole seconds: 1500 ms gives "2 s", and 1 ms gives "1 s" rather than "0 s".
    state += " (next try in " + std::to_string((s.RetryInMs + 999) / 1000) + " s)";
  }
  conf_.LblPostgreSQLState.SetCaption("Connection: " + state);
  conf_.LblPostgreSQLOutbox.SetCaption("Outbox: " + OutboxText(s.OutboxLength));
  conf_.LblPostgreSQLError.SetCaption("Last error: " + (s.LastError.empty() ? std::string("none") : s.LastError));
  // With no sender only the labels are updated; nothing is logged.
  if (!sender_) return;
  // The log hears of changes, not of every try.
  if (s.State == loggedState_ && s.LastError == loggedError_) return;
  if (s.State == TPgState::Connected && loggedState_ != TPgState::Connected) {
    LogMessage(TLogEntryType::Prg_Status, "",
               "PostgreSQL export: connected to " + ConnectionTarget(running_.ConnectionString) + ", outbox " +
                   OutboxText(s.OutboxLength) + ".");
  } else if (s.State == TPgState::Unreachable && s.LastError != loggedError_) {
    LogMessage(
        TLogEntryType::Prg_Warning, "",
        "PostgreSQL export: " + s.LastError + " (outbox " + OutboxText(s.OutboxLength) + "; the records wait there).");
  }
  // Starting is not remembered, so a pass through Starting does not hide a repeat of the state
  // logged before it.
  if (s.State != TPgState::Starting) {
    loggedState_ = s.State;
    loggedError_ = s.LastError;
  }
}

}  // namespace corv
