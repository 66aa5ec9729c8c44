/*
 * Runs the echo test from the command line as a station job, headless or with windows. Start
 * builds a run from the command options and starts it. After its duration, a timer finishes the
 * run, reports the result and shuts the station down. A run that cannot start, or an adapter that
 * is refused, is reported as a failed result with exit code 3.
 */
#include "app/main/echo_test_run.h"

#include <cstdio>

#include "app/main/desktop_run.h"
#include "app/main/headless_run.h"

namespace corv {

void EchoTestJob::Prepare(CorvProgram& program) {
  program.SetSaveSettingsAtClose(false);
}

int EchoTestJob::AdapterRefused(const std::string& text) {
  // Only Destination and Error are set, and the result goes through Report like any finished one,
  // so the output keeps the same form.
  TEchoTestResult failed;
  failed.Destination = options_.EchoTest;
  failed.Error = text;
  Report(failed);
  return 3;
}

void EchoTestJob::Start(CorvStation& station, CorvProgram& program) {
  const TEchoTestRequest request = Request();
  // The run is kept in a member so the timer's lambda can still reach it after Start has returned.
  run_ = std::make_unique<TEchoTestRun>(program.SingleTestForms(), &program.GraphForms(), request);
  if (!run_->Start()) {
    Report(run_->Result());
    station.End(3);
    return;
  }
  // The duration is in seconds; the default of 10 gives a 10000 ms timer. The lambda holds this
  // job and the station, so both must outlive the timer.
  QTimer::singleShot(request.DurationS * 1000, [this, &station] {
    run_->Finish();
    Report(run_->Result());
    station.ShutDown();
  });
}

TEchoTestRequest EchoTestJob::Request() const {
  // A duration of zero or less falls back to 10 s, and a codec name CodecFromName does not know
  // falls back to G711.
  return TEchoTestRequest{options_.EchoTest,         options_.EchoTestType,
                          options_.EchoTestPort,     options_.EchoTestLength,
                          options_.EchoTestInterval, options_.EchoTestDuration > 0 ? options_.EchoTestDuration : 10,
                          options_.EchoTestGraphs,   CodecFromName(options_.EchoTestCodec).value_or(TCodec::G711)};
}

// The figures on standard output; a test that did not run says why on standard error,
// unless the JSON object carries the reason.
void EchoTestJob::Report(const TEchoTestResult& result) const {
  const std::string text = options_.Json ? TEchoTestRun::JsonText(result) : TEchoTestRun::SummaryText(result);
  // JSON always goes to standard output because the object carries any error; a summary of a test
  // that did not run goes to standard error.
  std::fputs(text.c_str(), result.Ran || options_.Json ? stdout : stderr);
  std::fflush(stdout);
}

int RunEchoTestCommand(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  EchoTestJob echoTest(options);
  if (options.Headless) {
    HeadlessRun noWindows(station);
    return station.Run(noWindows, &echoTest);
  }
  DesktopRun windows(station, options.Screenshot);
  return station.Run(windows, &echoTest);
}

}  // namespace corv
