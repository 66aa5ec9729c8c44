#include "config/pg_sender.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "common/text.h"

namespace corv {

namespace {

constexpr const char* kInsertStatement = "corv_insert";

std::string TableSql() {
  std::string sql = "CREATE TABLE IF NOT EXISTS corv_test_records (";
  for (const TTestRecordColumn& c : kTestRecordColumns) {
    sql += LowerAscii(c.Name) + (c.Integer ? " bigint, " : " text, ");
  }
  return sql + "station text NOT NULL, UNIQUE (station, id))";
}

std::string InsertSql() {
  std::string columns;
  std::string values;
  int n = 0;
  for (const TTestRecordColumn& c : kTestRecordColumns) {
    columns += LowerAscii(c.Name) + ",";
    values += "$" + std::to_string(++n) + ",";
  }
  return "INSERT INTO corv_test_records (" + columns + "station) VALUES (" + values + "$" + std::to_string(n + 1) +
         ") ON CONFLICT (station, id) DO NOTHING";
}

// libpq's messages end with a line break, some span lines: one line for logs and status.
std::string OneLine(const char* message) {
  std::string text = message != nullptr ? message : "";
  std::replace(text.begin(), text.end(), '\n', ' ');
  return Trim(text);
}

// The options a connection string sets, as libpq reads it; empty with error when it
// cannot be read.
struct ParsedOptions {
  PQconninfoOption* options = nullptr;
  ~ParsedOptions() { PQconninfoFree(options); }
};

bool Parse(const std::string& text, ParsedOptions& parsed, std::string& error) {
  char* message = nullptr;
  parsed.options = PQconninfoParse(text.c_str(), &message);
  if (parsed.options != nullptr) return true;
  error = message != nullptr ? OneLine(message) : std::string("out of memory");
  PQfreemem(message);
  return false;
}

std::string QuotedOptionValue(const std::string& value) {
  std::string out = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string EffectiveStationName(const std::string& setting) {
  const std::string trimmed = Trim(setting);
  if (!trimmed.empty()) return trimmed;
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "corv";
  return host;
}

bool CheckConnectionString(const std::string& text, std::string& error) {
  ParsedOptions parsed;
  return Parse(text, parsed, error);
}

bool SplitConnectionPassword(const std::string& text, std::string& withoutPassword, std::string& password,
                             std::string& error) {
  withoutPassword = text;
  password.clear();
  ParsedOptions parsed;
  if (!Parse(text, parsed, error)) return false;
  std::string rebuilt;
  bool found = false;
  for (const PQconninfoOption* o = parsed.options; o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    if (std::string(o->keyword) == "password") {
      found = true;
      password = o->val;
      continue;
    }
    rebuilt += (rebuilt.empty() ? "" : " ") + std::string(o->keyword) + "=" + QuotedOptionValue(o->val);
  }
  if (found) withoutPassword = rebuilt;
  return found;
}

std::string ConnectionTarget(const std::string& text) {
  ParsedOptions parsed;
  std::string error;
  if (!Parse(text, parsed, error)) return "(unreadable connection string)";
  std::string host = "(default host)", port, dbname;
  for (const PQconninfoOption* o = parsed.options; o->keyword != nullptr; ++o) {
    if (o->val == nullptr || o->val[0] == '\0') continue;
    const std::string key = o->keyword;
    if (key == "host" || (key == "hostaddr" && host == "(default host)")) host = o->val;
    if (key == "port") port = o->val;
    if (key == "dbname") dbname = o->val;
  }
  return host + (port.empty() ? "" : ":" + port) + (dbname.empty() ? "" : "/" + dbname);
}

const char* PgStateText(TPgState state) {
  switch (state) {
    case TPgState::Off: return "off";
    case TPgState::Starting: return "connecting";
    case TPgState::Connected: return "connected";
    case TPgState::Unreachable: return "not connected";
  }
  return "";
}

TPgConnection::~TPgConnection() {
  Close();
}

bool TPgConnection::Connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void TPgConnection::Close() {
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    socket_ = -1;
  }
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  tableReady_ = false;
}

void TPgConnection::Interrupt() {
  interrupted_ = true;
  std::lock_guard<std::mutex> lock(socketMutex_);
  // A call waiting for the server returns at once with the connection lost.
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

bool TPgConnection::Poll(int timeLimitSeconds, std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  for (;;) {
    if (state == PGRES_POLLING_OK) return true;
    if (state == PGRES_POLLING_FAILED) {
      error = OneLine(PQerrorMessage(conn_));
      return false;
    }
    // Checked in slices, so that the program's end need not wait for a server that
    // does not answer.
    for (;;) {
      if (interrupted_) {
        error = "The connection was broken off.";
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        error = "The server did not answer within " + std::to_string(timeLimitSeconds) + " s.";
        return false;
      }
      pollfd p{PQsocket(conn_), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
      const int n = ::poll(&p, 1, 100);
      if (n > 0 || (n < 0 && errno != EINTR)) break;
    }
    state = PQconnectPoll(conn_);
  }
}

bool TPgConnection::Run(const char* sql, std::string& error) {
  PGresult* r = PQexec(conn_, sql);
  const ExecStatusType status = PQresultStatus(r);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) error = OneLine(PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

bool TPgConnection::Connect(std::string& error) {
  if (conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK) Close();
  if (conn_ == nullptr) {
    ParsedOptions parsed;
    if (!Parse(settings_.ConnectionString, parsed, error)) {
      error = "The connection string is not valid: " + error;
      return false;
    }
    // The connection's time limit: the string's own (0, libpq's "no limit", is an hour
    // here), else 10 s.
    int timeLimit = 10;
    bool userTimeout = false;
    for (const PQconninfoOption* o = parsed.options; o->keyword != nullptr; ++o) {
      if (o->val == nullptr) continue;
      const std::string key = o->keyword;
      if (key == "connect_timeout") {
        const int seconds = std::atoi(o->val);
        timeLimit = seconds <= 0 ? 3600 : std::clamp(seconds, 2, 3600);
      }
      if (key == "tcp_user_timeout") userTimeout = true;
    }
    // The string comes first ("dbname" is read as a whole connection string); what
    // follows adds to it: the password kept apart, and a bound on how long data sent
    // may stay unacknowledged (a server cut off mid-transaction) when it sets none.
    std::vector<const char*> keys = {"dbname", "application_name"};
    std::vector<const char*> values = {settings_.ConnectionString.c_str(), "corv"};
    if (!settings_.Password.empty()) {
      keys.push_back("password");
      values.push_back(settings_.Password.c_str());
    }
    if (!userTimeout) {
      keys.push_back("tcp_user_timeout");
      values.push_back("30000");
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectStartParams(keys.data(), values.data(), 1);
    if (conn_ == nullptr || PQstatus(conn_) == CONNECTION_BAD || !Poll(timeLimit, error)) {
      if (conn_ == nullptr) {
        error = "out of memory";
      } else if (PQstatus(conn_) == CONNECTION_BAD && error.empty()) {
        error = OneLine(PQerrorMessage(conn_));
      }
      Close();
      return false;
    }
    // The server's notices ("relation ... already exists, skipping") are no news to anyone:
    // libpq would print them on standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    std::lock_guard<std::mutex> lock(socketMutex_);
    socket_ = PQsocket(conn_);
    // Interrupted while it connected: the first wait for the server ends at once.
    if (interrupted_) ::shutdown(socket_, SHUT_RDWR);
  }
  if (tableReady_) return true;
  // A table made by the server's keeper is taken as it is: a station that may only insert
  // would not get through a CREATE, not even one that finds the table there.
  PGresult* found = PQexec(conn_, "SELECT to_regclass('corv_test_records') IS NOT NULL");
  const bool exists =
      PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1 && std::string(PQgetvalue(found, 0, 0)) == "t";
  PQclear(found);
  // Two stations that meet a server without the table create it one after the other.
  const std::string create = TableSql();
  if (!exists && (!Run("BEGIN", error) || !Run("SELECT pg_advisory_xact_lock(hashtext('corv_test_records'))", error) ||
                  !Run(create.c_str(), error) || !Run("COMMIT", error))) {
    error = "The table corv_test_records cannot be made: " + error;
    Close();
    return false;
  }
  const std::string insert = InsertSql();
  PGresult* r = PQprepare(conn_, kInsertStatement, insert.c_str(), TTestRecord::kValues + 1, nullptr);
  const bool prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!prepared) error = "The table corv_test_records does not fit: " + OneLine(PQresultErrorMessage(r));
  PQclear(r);
  if (!prepared) {
    Close();
    return false;
  }
  tableReady_ = true;
  return true;
}

bool TPgConnection::Deliver(const std::vector<TOutboxRecord>& records, std::string& error) {
  if (!Connect(error)) return false;
  if (!Run("BEGIN", error)) {
    Close();
    return false;
  }
  const char* values[TTestRecord::kValues + 1];
  for (const TOutboxRecord& record : records) {
    for (int i = 0; i < TTestRecord::kValues; ++i) {
      const std::string& v = record.Record.Values[i];
      // An empty number is no number: NULL.
      values[i] = kTestRecordColumns[i].Integer && v.empty() ? nullptr : v.c_str();
    }
    values[TTestRecord::kValues] = record.Station.c_str();
    PGresult* r = PQexecPrepared(conn_, kInsertStatement, TTestRecord::kValues + 1, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = OneLine(PQresultErrorMessage(r));
    PQclear(r);
    if (!ok) {
      // The transaction is lost with the connection; the records stay in the outbox.
      Close();
      return false;
    }
  }
  if (!Run("COMMIT", error)) {
    Close();
    return false;
  }
  return true;
}

TPgSender::TPgSender(Options options) : options_(std::move(options)) {
  status_.State = TPgState::Starting;
}

TPgSender::~TPgSender() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (active_ != nullptr) active_->Interrupt();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TPgSender::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void TPgSender::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

bool TPgSender::Drain(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  retryNow_ = true;
  woken_ = true;
  wake_.notify_all();
  // Only a round that began after this call can tell that the outbox is empty.
  const uint64_t need = roundsStarted_ + 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto empty = [&] { return roundsDone_ >= need && status_.OutboxLength == 0; };
  progress_.wait_until(lock, deadline, [&] { return stop_ || empty(); });
  return empty();
}

TPgStatus TPgSender::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

void TPgSender::SetFailure(TPgState state, const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_.State = state;
  status_.LastError = error;
}

bool TPgSender::Round(TPgOutbox& outbox, TPgConnection& connection) {
  std::string error;
  std::vector<TOutboxRecord> batch;
  if (!outbox.Peek(options_.BatchSize, batch, error)) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_.OutboxLength = -1;
    status_.LastError = error;
    return false;
  }
  if (batch.empty()) {
    // Nothing to send: the state says whether the server is there, without asking it.
    std::lock_guard<std::mutex> lock(mutex_);
    status_.OutboxLength = 0;
    if (status_.State == TPgState::Starting && connection.Connected()) status_.State = TPgState::Connected;
    return true;
  }
  if (!connection.Deliver(batch, error)) {
    SetFailure(TPgState::Unreachable, error);
    const std::optional<int64_t> left = outbox.Count(error);
    std::lock_guard<std::mutex> lock(mutex_);
    status_.OutboxLength = left.value_or(-1);
    return false;
  }
  // Committed: a crash from here until the removal only means a second, harmless
  // delivery of these records.
  if (!outbox.RemoveThrough(batch.back().Seq, error)) {
    SetFailure(TPgState::Connected, error);
    return false;
  }
  const std::optional<int64_t> left = outbox.Count(error);
  std::lock_guard<std::mutex> lock(mutex_);
  status_.State = TPgState::Connected;
  status_.Delivered += batch.size();
  status_.OutboxLength = left.value_or(-1);
  return true;
}

void TPgSender::Work() {
  TPgOutbox outbox(options_.OutboxPath);
  TPgConnection connection(options_.Settings);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    active_ = &connection;
  }
  // The connection ends with this function; the destructor must not reach it after.
  struct Leave {
    TPgSender& sender;
    ~Leave() {
      std::lock_guard<std::mutex> lock(sender.mutex_);
      sender.active_ = nullptr;
    }
  } leave{*this};
  uint32_t backoffMs = 0;  // 0 while the last try succeeded
  // What waits, and whether the server is there, are shown from the start.
  std::string error;
  const std::optional<int64_t> waiting = outbox.Count(error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status_.OutboxLength = waiting.value_or(-1);
    if (!waiting) status_.LastError = error;
  }
  bool ok = connection.Connect(error);
  if (!ok) SetFailure(TPgState::Unreachable, error);
  bool more = ok;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return;
    backoffMs = ok ? 0 : backoffMs == 0 ? options_.FirstRetryMs : std::min(backoffMs * 2, options_.MaxRetryMs);
    if (!more) {
      status_.RetryInMs = backoffMs;
      const uint32_t waitMs = backoffMs > 0 ? backoffMs : options_.IdlePollMs;
      // A pause for the server ends early only for Drain (and the end); new records wait.
      wake_.wait_for(lock, std::chrono::milliseconds(waitMs),
                     [&] { return stop_ || retryNow_ || (backoffMs == 0 && woken_); });
      if (stop_) return;
      woken_ = false;
      retryNow_ = false;
      status_.RetryInMs = 0;
    }
    ++roundsStarted_;
    lock.unlock();
    ok = Round(outbox, connection);
    lock.lock();
    more = ok && status_.OutboxLength > 0;
    ++roundsDone_;
    progress_.notify_all();
  }
}

}  // namespace corv
