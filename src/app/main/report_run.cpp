/*
 * Writes the HTML report of a saved results file as a job of the headless station. Start asks
 * WriteReportOfResultsFile for the report. On success it prints the report line and ends with 0;
 * otherwise the reason goes to standard error and the exit code is 3.
 */
#include "app/main/report_run.h"

#include <cstdio>

#include "app/main/headless_run.h"
#include "app/report_console.h"

namespace corv {

namespace {

// Both the adapter refusal and a failed report use this, so both give the same prefix and exit
// code 3.
int CannotWrite(const std::string& reason) {
  std::fprintf(stderr, "corv: no report: %s\n", reason.c_str());
  return 3;
}

}  // namespace

void ReportJob::Prepare(CorvProgram& program) {
  // The graphics choice of the command line is for this run only.
  program.SetSaveSettingsAtClose(false);
}

int ReportJob::AdapterRefused(const std::string& text) {
  return CannotWrite(text);
}

void ReportJob::Start(CorvStation& station, CorvProgram& program) {
  const TReportOutcome outcome = WriteReportOfResultsFile(program, options_.ReportCsv, options_.ReportIncludeGraphics);
  // An empty path marks the failure, and Error holds the reason.
  if (outcome.Path.empty()) {
    station.End(CannotWrite(outcome.Error));
    return;
  }
  std::fputs((ReportLine(outcome.Path) + "\n").c_str(), stdout);
  std::fflush(stdout);
  station.End(0);
}

int RunReportCommand(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  ReportJob report(options);
  HeadlessRun noWindows(station);
  return station.Run(noWindows, &report);
}

}  // namespace corv
