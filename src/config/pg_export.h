#pragma once
// The export of test records to a shared PostgreSQL server, as the program holds it:
// beside the station's own SQLite database, each record the sequence runner exports is
// put into the outbox (config/pg_outbox.h) and delivered by the sender thread
// (config/pg_sender.h). The settings are those of the configuration window's page
// "Zentrova Export" (section "PostgreSQL"); the page and the program log show the
// connection state, the outbox length and the last error.
//
// Window thread only.
#include <memory>
#include <string>
#include <vector>

#include "common/scheduler.h"
#include "common/services.h"
#include "config/pg_sender.h"

namespace corv {

class TFormConf;

class TPgExport {
 public:
  // conf holds the settings and the status labels; outboxPath is the outbox's file.
  TPgExport(const Services& services, TFormConf& conf, std::string outboxPath, TPgSender::Options senderOptions = {});
  ~TPgExport();

  // The settings as the configuration window holds them.
  TPgSettings Settings() const;
  // Starts, restarts or stops the sender for the settings as they are now; the status is
  // shown once a second while the program runs.
  void Apply();
  bool Enabled() const { return sender_ != nullptr; }

  // Queues a record (durable when true) and has the sender deliver it; a record that
  // cannot be queued is reported in the program log.
  bool Export(const TTestRecord& record);
  bool Export(const std::vector<TTestRecord>& records, std::string& error);

  // Delivers what the outbox holds, waiting at most timeoutMs; true when it is empty.
  // Logs what is left for a later run.
  bool Flush(uint32_t timeoutMs);

  // The state now: the sender's, or Off with the outbox's length when it does not run.
  TPgStatus Status() const;
  // The lines "--db-status" prints and the page shows.
  std::vector<std::string> StatusLines() const;
  const std::string& OutboxPath() const { return outboxPath_; }
  std::string Station() const;

  // Shows the state on the page and logs its changes (the timer's tick).
  void ShowStatus();

 private:
  Services services_;
  TFormConf& conf_;
  std::string outboxPath_;
  TPgSender::Options senderOptions_;
  std::unique_ptr<TPgOutbox> outbox_;
  TPgSettings running_;
  std::unique_ptr<TPgSender> sender_;
  std::unique_ptr<Timer> timer_;
  TPgState loggedState_ = TPgState::Off;
  std::string loggedError_;
};

}  // namespace corv
