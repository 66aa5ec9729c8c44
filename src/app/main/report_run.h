#pragma once
// "--report RESULTS.CSV": the HTML report of saved results as a job of the headless
// station. The results are loaded as "Load Results" loads them and the report is written
// into their folder; its path goes to standard output. Exit codes: 0 when it was
// written, 3 with the reason on standard error when the file cannot be loaded or the
// report cannot be written (nothing is written then). The settings file stays as it was.
//
// Window thread only.
#include <string>

#include "app/command_options.h"
#include "app/main/corv_station.h"

namespace corv {

class ReportJob final : public StationJob {
 public:
  // options outlive the job.
  explicit ReportJob(const CommandOptions& options) : options_(options) {}

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;

 private:
  const CommandOptions& options_;
};

int RunReportCommand(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
