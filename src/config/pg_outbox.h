#pragma once
// The outbox of the PostgreSQL export: the records a station has made and the shared
// server has not yet confirmed, in order, in an SQLite database file of the station's
// folder. A record is in the outbox (written through to the disk) before its export
// counts as done, and leaves it only after the server has committed it; so a station
// that is offline, stopped or killed keeps every record for the next delivery.
//
// Each thread opens its own TPgOutbox on the file (the window thread adds, the sender
// delivers and removes, another corv process on the same folder may add too); SQLite
// keeps them apart, and a writer waits up to 10 s for another one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/sql_export.h"

struct sqlite3;

namespace corv {

struct TOutboxRecord {
  int64_t Seq = 0;  // the outbox's own number: the order of delivery
  std::string Station;
  TTestRecord Record;
};

class TPgOutbox {
 public:
  static constexpr const char* kFileName = "PostgreSQL-Outbox.db";

  explicit TPgOutbox(std::string path);
  ~TPgOutbox();
  TPgOutbox(const TPgOutbox&) = delete;
  TPgOutbox& operator=(const TPgOutbox&) = delete;

  const std::string& Path() const { return path_; }

  // Opens the file, creating it and its table when missing. A file that is not an outbox
  // (damaged, another database) is left as it is and gives an error.
  bool Open(std::string& error);
  bool IsOpen() const { return db_ != nullptr; }

  // Adds records in one transaction, durable when true. Values that the server could not
  // take as they are (invalid UTF-8, NUL bytes, a non-number in a number column) are
  // made safe first (see SafeRecordValue).
  bool Add(const std::vector<std::pair<std::string, TTestRecord>>& records, std::string& error);
  bool Add(const std::string& station, const TTestRecord& record, std::string& error) {
    return Add({{station, record}}, error);
  }

  // The oldest records, at most max of them.
  bool Peek(std::size_t max, std::vector<TOutboxRecord>& records, std::string& error);
  // Removes every record up to and including seq (those the server confirmed).
  bool RemoveThrough(int64_t seq, std::string& error);
  // The number of records waiting; nullopt with error when the file cannot be read.
  std::optional<int64_t> Count(std::string& error);

 private:
  bool Exec(const char* sql, std::string& error);
  std::string Failure(const std::string& what) const;

  std::string path_;
  sqlite3* db_ = nullptr;
};

// A value as the outbox keeps it. The server refuses text that is not UTF-8 and cannot
// take a NUL byte: a byte that is not part of a UTF-8 sequence is read as Latin-1 (as
// the program reads such names elsewhere), a NUL becomes U+FFFD. A number column keeps
// only a whole decimal number of at most 18 digits; anything else leaves it empty, which
// the server stores as NULL.
std::string SafeRecordValue(const std::string& value, bool integer);

}  // namespace corv
