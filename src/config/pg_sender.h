#pragma once
// Delivering the outbox to the shared PostgreSQL server: the connection (libpq), the
// table "corv_test_records" (the record's 24 columns under their lower-case names, then
// "station", unique over station and id), and a sender thread that delivers the outbox
// in order, in transactions of up to 500 records, and removes records from it only after
// the server committed them. Inserts are idempotent (a record delivered twice, after a
// crash between the commit and the removal, is stored once). While the server cannot be
// reached the sender retries with a growing pause (1 s doubling to 60 s).
//
// Statements are parameterised: no text of a record, a setting or a station name is
// ever part of an SQL text.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/pg_outbox.h"

struct pg_conn;

namespace corv {

struct TPgSettings {
  bool Enabled = false;
  std::string ConnectionString;  // libpq key=value or URL form, without the password
  std::string Password;          // empty: libpq's own (password file, PGPASSWORD)
  std::string Station;           // empty: the host name
  friend bool operator==(const TPgSettings&, const TPgSettings&) = default;
};

// The station name a record carries: the setting, else the host name.
std::string EffectiveStationName(const std::string& setting);

// Checks a connection string with libpq's own parser; false with its message.
bool CheckConnectionString(const std::string& text, std::string& error);
// Splits the password off a connection string (either form). True when the string held
// one: withoutPassword is then the string in key=value form without it. False when it
// held none (withoutPassword is the string as it was) or could not be read (error set).
bool SplitConnectionPassword(const std::string& text, std::string& withoutPassword, std::string& password,
                             std::string& error);
// The server named by a connection string, for status lines: "host:port/dbname" as far as
// given (never the password).
std::string ConnectionTarget(const std::string& text);

enum class TPgState { Off, Starting, Connected, Unreachable };
const char* PgStateText(TPgState state);

struct TPgStatus {
  TPgState State = TPgState::Off;
  int64_t OutboxLength = -1;  // -1: not known (the outbox cannot be read)
  uint64_t Delivered = 0;     // records the server confirmed since the sender started
  std::string LastError;      // the last failure; stays until the next success
  uint32_t RetryInMs = 0;     // while unreachable: the pause before the next try
};

// One connection to the server, used by one thread.
class TPgConnection {
 public:
  explicit TPgConnection(TPgSettings settings) : settings_(std::move(settings)) {}
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // Connects (when not connected) and makes the table when it is missing. The connection
  // gives up after the string's connect_timeout (default 10 s).
  bool Connect(std::string& error);
  // Any thread: breaks off what the connection waits for (a connection being made, an
  // answer of the server); the call returns with an error and later ones fail at once.
  void Interrupt();
  bool Connected() const;
  void Close();
  // Stores the records in one transaction; true once the server committed them.
  bool Deliver(const std::vector<TOutboxRecord>& records, std::string& error);

 private:
  bool Run(const char* sql, std::string& error);
  // Drives a connection being made until it is made, fails, the time limit passes or it
  // is interrupted.
  bool Poll(int timeLimitSeconds, std::string& error);

  TPgSettings settings_;
  ::pg_conn* conn_ = nullptr;
  bool tableReady_ = false;
  std::atomic<bool> interrupted_{false};
  std::mutex socketMutex_;
  int socket_ = -1;  // the connection's socket once made, for Interrupt
};

class TPgSender {
 public:
  struct Options {
    std::string OutboxPath;
    TPgSettings Settings;
    std::size_t BatchSize = 500;
    uint32_t FirstRetryMs = 1000;
    uint32_t MaxRetryMs = 60000;
    // The outbox is looked at this often while it is empty (another process may add).
    uint32_t IdlePollMs = 2000;
  };
  explicit TPgSender(Options options);
  // Stops the thread at once: a connection being made or a transaction under way is
  // broken off (its records stay queued).
  ~TPgSender();
  TPgSender(const TPgSender&) = delete;
  TPgSender& operator=(const TPgSender&) = delete;

  void Start();
  // Records were added: deliver them now (a pause for an unreachable server stays).
  void Wake();
  // Tries at once, then waits until the outbox is empty, at most timeoutMs. True when it
  // is empty.
  bool Drain(uint32_t timeoutMs);
  TPgStatus Status() const;

 private:
  void Work();
  // One delivery round; false when it failed (the pause follows).
  bool Round(TPgOutbox& outbox, TPgConnection& connection);
  void SetFailure(TPgState state, const std::string& error);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;
  TPgStatus status_;
  // Delivery rounds begun and finished, for Drain.
  uint64_t roundsStarted_ = 0;
  uint64_t roundsDone_ = 0;
  TPgConnection* active_ = nullptr;  // the worker's connection, for the destructor
  bool woken_ = false;
  bool retryNow_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace corv
