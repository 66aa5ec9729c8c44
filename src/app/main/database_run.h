#pragma once
// "--db-status" and "--db-export RESULTS.CSV": the export to the shared PostgreSQL
// server as jobs of the headless station (see app/database_console.h). The settings
// file stays as it was.
//
// --db-status prints the export's state once the sender has tried the server (at most
// 15 s): exit code 0 when the server answered or the export is off, 3 when it did not.
// --db-export prints how many records were queued and whether the outbox was delivered:
// exit code 0 when all were delivered, 3 when nothing could be queued (the reason on
// standard error), 4 when records wait in the outbox for a later run.
//
// Window thread only.
#include <string>

#include "app/command_options.h"
#include "app/main/corv_station.h"

namespace corv {

class DatabaseJob final : public StationJob {
 public:
  // options outlive the job.
  explicit DatabaseJob(const CommandOptions& options) : options_(options) {}

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;

 private:
  const CommandOptions& options_;
};

int RunDatabaseCommand(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
