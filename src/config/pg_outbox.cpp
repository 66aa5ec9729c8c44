/*
 * Keeps pending export records in an SQLite table, one row per record under a growing seq, with
 * the station and each record column as text. Each call opens the database on first use; a failed
 * open closes it again, so the next call retries. Add writes a batch in one IMMEDIATE transaction
 * after passing each value through SafeRecordValue. Peek reads the oldest rows in seq order, and
 * RemoveThrough deletes up to a confirmed seq. The column order from ColumnList is shared by the
 * insert's bind positions and the reads' column indices.
 */
#include "config/pg_outbox.h"

#include <sqlite3.h>

#include <utility>

#include "common/text.h"

namespace corv {

namespace {

// The outbox's columns: its own number, the station, then the record's columns under
// their lower-case names.
std::string ColumnList() {
  // The order here fixes the placeholders: station is parameter 1, and record value i is parameter
  // i + 2, as in Add and Peek.
  std::string list = "station";
  for (const TTestRecordColumn& c : kTestRecordColumns) list += "," + LowerAscii(c.Name);
  return list;
}

std::string CreateTableSql() {
  std::string sql = "CREATE TABLE IF NOT EXISTS outbox(seq INTEGER PRIMARY KEY AUTOINCREMENT,station TEXT NOT NULL";
  for (const TTestRecordColumn& c : kTestRecordColumns) sql += "," + LowerAscii(c.Name) + " TEXT NOT NULL";
  return sql + ")";
}

// Finalises a prepared statement at the end of a scope.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

bool IsWholeNumber(const std::string& value) {
  // Accepts an optional leading '-' followed by 1 to 18 digits. "-" and "" fail, as does a
  // 19-digit value, so every value accepted fits in a 64-bit integer.
  std::size_t i = value.size() > 0 && value[0] == '-' ? 1 : 0;
  if (i == value.size() || value.size() - i > 18) return false;
  for (; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string SafeRecordValue(const std::string& value, bool integer) {
  // A number column that fails the check becomes empty instead of keeping the text.
  if (integer) return IsWholeNumber(value) ? value : std::string();
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // A zero return is treated as "no valid UTF-8 sequence starts at i".
    const std::size_t n = Utf8SequenceAt(value, i);
    if (n == 0) {
      // The single byte is re-encoded as a two-byte UTF-8 sequence. Example: 0xE9 becomes 0xC3
      // (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    out.append(value, i, n);
    i += n;
  }
  return out;
}

TPgOutbox::TPgOutbox(std::string path) : path_(std::move(path)) {}

TPgOutbox::~TPgOutbox() {
  sqlite3_close(db_);
}

std::string TPgOutbox::Failure(const std::string& what) const {
  // The SQLite message is appended only while a handle exists.
  return "The outbox \"" + path_ + "\": " + what + (db_ != nullptr ? std::string(": ") + sqlite3_errmsg(db_) : "");
}

bool TPgOutbox::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = "The outbox \"" + path_ + "\": " + (message != nullptr ? message : "unknown error");
  sqlite3_free(message);
  return false;
}

bool TPgOutbox::Open(std::string& error) {
  if (db_ != nullptr) return true;
  const int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = Failure("cannot be opened");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Waits up to 10 s for another writer's lock before a statement reports busy.
  sqlite3_busy_timeout(db_, 10000);
  // WAL: the sender reads while the window thread writes; FULL: a record is on the disk
  // when Add returns, even across a power cut.
  const std::string create = CreateTableSql();
  if (!Exec("PRAGMA journal_mode=WAL", error) || !Exec("PRAGMA synchronous=FULL", error) ||
      !Exec(create.c_str(), error)) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // A table of that name that is not ours (another program's file) is not written to.
  Statement check;
  // LIMIT 0 returns no rows; preparing the statement alone shows whether every expected column
  // exists.
  const std::string probe = "SELECT seq," + ColumnList() + " FROM outbox LIMIT 0";
  if (sqlite3_prepare_v2(db_, probe.c_str(), -1, &check.s, nullptr) != SQLITE_OK) {
    error = Failure("is not an outbox of this program");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool TPgOutbox::Add(const std::vector<std::pair<std::string, TTestRecord>>& records, std::string& error) {
  if (!Open(error)) return false;
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here under
  // the busy timeout, not midway through the inserts.
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  std::string sql = "INSERT INTO outbox(" + ColumnList() + ") VALUES(?";
  for (int i = 0; i < TTestRecord::kValues; ++i) sql += ",?";
  sql += ")";
  Statement insert;
  bool ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert.s, nullptr) == SQLITE_OK;
  for (std::size_t r = 0; ok && r < records.size(); ++r) {
    const std::string station = SafeRecordValue(records[r].first, false);
    // SQLITE_TRANSIENT makes SQLite copy the text, because station and value are destroyed at the
    // end of each pass.
    ok = sqlite3_bind_text(insert.s, 1, station.c_str(), static_cast<int>(station.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
    for (int i = 0; ok && i < TTestRecord::kValues; ++i) {
      const std::string value = SafeRecordValue(records[r].second.Values[i], kTestRecordColumns[i].Integer);
      ok = sqlite3_bind_text(insert.s, i + 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
    }
    ok = ok && sqlite3_step(insert.s) == SQLITE_DONE;
    // Reset lets the same prepared insert take the next row's bindings.
    sqlite3_reset(insert.s);
  }
  if (!ok) {
    error = Failure("records not added");
    std::string ignored;
    // Rolling back means a failed batch adds no record at all. Its own error is ignored so that
    // the first error is the one reported.
    Exec("ROLLBACK", ignored);
    return false;
  }
  return Exec("COMMIT", error);
}

bool TPgOutbox::Peek(std::size_t max, std::vector<TOutboxRecord>& records, std::string& error) {
  records.clear();
  if (!Open(error)) return false;
  Statement select;
  const std::string sql = "SELECT seq," + ColumnList() + " FROM outbox ORDER BY seq LIMIT ?";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &select.s, nullptr) != SQLITE_OK ||
      sqlite3_bind_int64(select.s, 1, static_cast<sqlite3_int64>(max)) != SQLITE_OK) {
    error = Failure("cannot be read");
    return false;
  }
  const auto text = [&](int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(select.s, column));
    // The byte count gives the length, and a NULL column reads as an empty string.
    return p != nullptr ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(select.s, column)))
                        : std::string();
  };
  int rc;
  while ((rc = sqlite3_step(select.s)) == SQLITE_ROW) {
    TOutboxRecord r;
    r.Seq = sqlite3_column_int64(select.s, 0);
    r.Station = text(1);
    for (int i = 0; i < TTestRecord::kValues; ++i) r.Record.Values[i] = text(i + 2);
    records.push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) {
    error = Failure("cannot be read");
    // A read that fails midway returns no rows rather than a partial batch.
    records.clear();
    return false;
  }
  return true;
}

bool TPgOutbox::RemoveThrough(int64_t seq, std::string& error) {
  if (!Open(error)) return false;
  Statement remove;
  // Deletes every row with seq up to and including the given one, so a single call clears a whole
  // confirmed batch.
  if (sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE seq <= ?", -1, &remove.s, nullptr) != SQLITE_OK ||
      sqlite3_bind_int64(remove.s, 1, seq) != SQLITE_OK || sqlite3_step(remove.s) != SQLITE_DONE) {
    error = Failure("delivered records not removed");
    return false;
  }
  return true;
}

std::optional<int64_t> TPgOutbox::Count(std::string& error) {
  if (!Open(error)) return std::nullopt;
  Statement count;
  if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM outbox", -1, &count.s, nullptr) != SQLITE_OK ||
      sqlite3_step(count.s) != SQLITE_ROW) {
    error = Failure("cannot be read");
    return std::nullopt;
  }
  // Counts every row in the table, including any added by another connection before this call.
  return sqlite3_column_int64(count.s, 0);
}

}  // namespace corv
