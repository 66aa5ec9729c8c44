#pragma once
// The test with echo from the command line (--echo-test DEST), as a job of the station:
// once start-up is through and the adapter chosen, the test runs for its duration and
// its figures go to standard output (a summary, or one JSON object with --json); when
// it cannot run, the reason (standard error, or in the JSON object) and exit code 3.
// The settings file is left as it was: the test sets the sender for this run only.
//
// Window thread only.
#include <memory>
#include <string>

#include "app/command_options.h"
#include "app/echo_test.h"
#include "app/main/corv_station.h"

namespace corv {

class EchoTestJob final : public StationJob {
 public:
  // options outlive the job.
  explicit EchoTestJob(const CommandOptions& options) : options_(options) {}

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;

 private:
  TEchoTestRequest Request() const;
  void Report(const TEchoTestResult& result) const;

  const CommandOptions& options_;
  std::unique_ptr<TEchoTestRun> run_;
};

// The test with echo from the command line, headless or with windows; its exit code.
int RunEchoTestCommand(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
