/*
 * Runs the two database commands as a job of the headless station, with settings saving turned
 * off. The status command polls until the sender's first try at the server is over, prints the
 * export's status lines and ends with 0 or 3. The export command queues the results file's
 * records, waits for delivery, prints the counts and status lines and ends with 0, 3 or 4.
 */
#include "app/main/database_run.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/database_console.h"
#include "app/main/headless_run.h"
#include "config/pg_export.h"

namespace corv {

namespace {

constexpr uint32_t kDeliveryWaitMs = 60000;
// The loop counts its 50 ms sleeps rather than real time, so it makes at most 300 polls.
constexpr int kFirstTryWaitMs = 15000;

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
}

}  // namespace

void DatabaseJob::Prepare(CorvProgram& program) {
  program.SetSaveSettingsAtClose(false);
}

// The adapter could not be used, so the text goes to standard error and 3 is the exit code.
int DatabaseJob::AdapterRefused(const std::string& text) {
  std::fprintf(stderr, "corv: %s\n", text.c_str());
  return 3;
}

void DatabaseJob::Start(CorvStation& station, CorvProgram& program) {
  TPgExport& database = program.DatabaseExport();
  if (options_.DbStatus) {
    // The sender's first try tells whether the server is there.
    for (int waited = 0;
         database.Enabled() && database.Status().State == TPgState::Starting && waited < kFirstTryWaitMs;
         waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const std::string& line : database.StatusLines()) Print(line);
    std::fflush(stdout);
    const TPgState state = database.Status().State;
    // An export that is off counts as success; otherwise only Connected gives 0, so a server still
    // Starting after the wait also gives 3.
    station.End(!database.Enabled() || state == TPgState::Connected ? 0 : 3);
    return;
  }
  const TDatabaseExportOutcome outcome = ExportResultsFileToDatabase(program, options_.DbExportCsv, kDeliveryWaitMs);
  // A non-empty Error means nothing was queued; the counts are not printed then.
  if (!outcome.Error.empty()) {
    std::fprintf(stderr, "corv: no export: %s\n", outcome.Error.c_str());
    station.End(3);
    return;
  }
  Print("Queued: " + std::to_string(outcome.Queued) + " records (" + std::to_string(outcome.Skipped) +
        " tests without frames left out)");
  for (const std::string& line : database.StatusLines()) Print(line);
  std::fflush(stdout);
  // 4 means records are still in the outbox after the wait, left for a later run.
  station.End(outcome.Delivered ? 0 : 4);
}

int RunDatabaseCommand(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  DatabaseJob job(options);
  HeadlessRun noWindows(station);
  return station.Run(noWindows, &job);
}

}  // namespace corv
