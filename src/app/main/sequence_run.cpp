/*
 * Runs a saved test sequence unattended as a station job and turns the runner's callbacks into
 * console output and an exit code. Prepare must come first: it stores the program, which
 * Interrupted, SequenceEnded and ResultFiles use, and registers the job as the runner's report
 * port. Start checks for a capture adapter and launches the sequence from the start parameters; if
 * that fails, it ends the station with exit code 3. After that the runner calls TestFinished once
 * per test and SequenceEnded at the end. Interrupted stops a running sequence manually and prints
 * its end itself. Each line is printed as text or as a JSON object, depending on the options.
 */
#include "app/main/sequence_run.h"

#include <cstdio>

#include "app/report_console.h"
#include "config/start_parameters.h"

namespace corv {

namespace {

// Each line is flushed at once, so a process reading the pipe sees every finished test as soon as
// it is printed.
void PrintLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A JSON object that ends with its own line feed.
void PrintJson(const std::string& object) {
  // No line feed is added, since the object already carries one; the flush makes each JSON Line
  // readable at once.
  std::fputs(object.c_str(), stdout);
  std::fflush(stdout);
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) PrintLine(line);
}

}  // namespace

SequenceJob::SequenceJob(const CommandOptions& options) : options_(options) {}

void SequenceJob::Prepare(CorvProgram& program) {
  program_ = &program;
  // Registering this job as the runner's report means TestFinished and SequenceEnded are called on
  // it instead of some other output.
  program.LeaveProfileToCaller();
  program.ProfileModeForm().Runner().SetReport(this);
}

int SequenceJob::AdapterRefused(const std::string& text) {
  return CannotStart(text);
}

void SequenceJob::Start(CorvStation& station, CorvProgram& program) {
  station_ = &station;
  // Without an adapter the station ends at once with exit code 3, and nothing is run.
  if (!program.HasCaptureAdapter()) {
    station.End(CannotStart(NoAdapterText));
    return;
  }
  // The path is built only for the messages below; when the parameters name no profile, an empty
  // name is passed to ProfileFilePath.
  const std::string file =
      ProfileFilePath(ProfileParameter(options_.Params).value_or(""), program.Folders().ProfilesDir);
  switch (program.ProfileModeForm().RunFromStartParameters(options_.Params)) {
    case TFormProfileMode::TUnattendedStart::NoFile:
      station.End(CannotStart("the sequence file \"" + file + "\" was not found."));
      return;
    case TFormProfileMode::TUnattendedStart::NoTest:
      station.End(CannotStart("no test of \"" + file + "\" can run (the program log says why)."));
      return;
    // A started sequence leaves the station running; the exit code is set later in SequenceEnded.
    case TFormProfileMode::TUnattendedStart::Started: return;
  }
}

std::optional<int> SequenceJob::Interrupted(int signal) {
  TSequenceRunner& runner = program_->ProfileModeForm().Runner();
  // When no sequence runs, nothing is printed, but the signal code is still returned.
  if (runner.Running) {
    runner.StopManually(TSequenceRunner::kManualStop);
    // The summary is prefixed with the manual-stop text, as the Stop command reports it; the JSON
    // end object says it did not run to its end and carries no report.
    const std::string summary = std::string(TSequenceRunner::kManualStop) + " " + runner.ResultSummary();
    if (options_.Json) {
      PrintJson(SequenceEndJson({summary, false, ResultFiles(), false, {}}));
    } else {
      PrintLines(SequenceEndLines(summary, ResultFiles()));
    }
  }
  // For example, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
  return 128 + signal;
}

void SequenceJob::TestFinished(const TFinishedTest& test) {
  if (options_.Json) {
    PrintJson(FinishedTestJson(test));
  } else {
    PrintLine(FinishedTestLine(test));
  }
}

void SequenceJob::SequenceEnded(const std::string& summary, bool ranToEnd) {
  if (!options_.Json) PrintLines(SequenceEndLines(summary, ResultFiles()));
  // A failed report overrides either value with 3.
  int exitCode = ranToEnd ? 0 : 1;
  TReportOutcome report;
  if (options_.Report) {
    report = WriteReportOfResults(*program_, options_.ReportIncludeGraphics);
    if (report.Path.empty()) {
      std::fprintf(stderr, "corv: no report: %s\n", report.Error.c_str());
      exitCode = 3;
    } else if (!options_.Json) {
      PrintLine(ReportLine(report.Path));
    }
  }
  // In JSON mode the single end object comes after the report, so it can carry the report's path;
  // the path is empty without --report.
  if (options_.Json) PrintJson(SequenceEndJson({summary, ranToEnd, ResultFiles(), options_.Report, report.Path}));
  // The runner ends the program itself once it has returned to the main loop.
  if (station_) station_->SetExitCode(exitCode);
}

// The 3 returned is the exit code that callers pass to the station.
int SequenceJob::CannotStart(const std::string& reason) const {
  std::fprintf(stderr, "corv: the sequence could not start: %s\n", reason.c_str());
  return 3;
}

TResultsFilePaths SequenceJob::ResultFiles() const {
  return ResultsFilePaths(program_->ResultsForm().GetResultsFileName());
}

}  // namespace corv
