#pragma once
// The headless station's "PROFILE:" run as a job of the station: once start-up is through
// and the adapter chosen, the sequence runs unattended and tells each finished test on
// standard output, then the summary line and where the results lie (sequence_console.h).
// Exit codes: 0 when the sequence ran to its end (whatever the judgements), 1 when the
// runner stopped it itself (low disk space, a full results table), 3 with the reason on
// standard error when it could not start (no adapter, no such file, no test that can
// run), 128 + the signal on SIGINT or SIGTERM, after the running test was written and the
// results saved as "Stop" does it. With --report the HTML report follows the results
// files at the end ("Report: <path>"); when it cannot be written, exit code 3. With --json
// the lines are JSON Lines instead: one object per finished test, a last one with the
// summary, the files and the report (sequence_console.h).
//
// Window thread only.
#include <memory>
#include <string>

#include "app/command_options.h"
#include "app/main/corv_station.h"
#include "app/sequence_console.h"

namespace corv {

class SequenceJob final : public StationJob, private TSequenceReportPort {
 public:
  // options outlive the job.
  explicit SequenceJob(const CommandOptions& options);

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;
  std::optional<int> Interrupted(int signal) override;

 private:
  // TSequenceReportPort: the lines on standard output, and the exit code at the end.
  void TestFinished(const TFinishedTest& test) override;
  void SequenceEnded(const std::string& summary, bool ranToEnd) override;

  int CannotStart(const std::string& reason) const;
  TResultsFilePaths ResultFiles() const;

  const CommandOptions& options_;
  CorvStation* station_ = nullptr;
  CorvProgram* program_ = nullptr;
};

}  // namespace corv
