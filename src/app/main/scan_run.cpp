#include "app/main/scan_run.h"

#include <cstdio>

#include "app/main/desktop_run.h"
#include "app/main/headless_run.h"
#include "app/scan_console.h"
#include "config/form_network_config.h"

namespace corv {

void ScanJob::Prepare(CorvProgram& program) {
  program_ = &program;
  // The range of the command line sits in the scanner's fields for this run only.
  program.SetSaveSettingsAtClose(false);
}

int ScanJob::AdapterRefused(const std::string& text) {
  return CannotStart(text);
}

void ScanJob::Start(CorvStation& station, CorvProgram& program) {
  station_ = &station;
  TScanRequest request;
  std::string error;
  if (!ReadScanRequest(options_.ScanRange, options_.ScanSubnets, request, error)) {
    station.End(CannotStart(error));
    return;
  }
  if (!program.HasCaptureAdapter()) {
    station.End(CannotStart(NoAdapterText));
    return;
  }
  TFormAddressScan& scanner = program.AddressScanForm();
  scanner.OnScanEnded = [this] { ScanEnded(); };
  scanning_ = true;
  const std::string refused = StartCommandLineScan(scanner, request);
  if (!refused.empty()) {
    scanning_ = false;
    scanner.OnScanEnded = nullptr;
    station.End(CannotStart(refused));
  }
}

// The automatic scan closed the window (its files are written): the table, and the end
// once the scanner has returned to the main loop.
void ScanJob::ScanEnded() {
  if (!scanning_) return;
  scanning_ = false;
  program_->AddressScanForm().OnScanEnded = nullptr;
  PrintTable();
  CorvStation* station = station_;
  QTimer::singleShot(0, [station] { station->ShutDown(); });
}

std::optional<int> ScanJob::Interrupted(int signal) {
  if (!scanning_) return std::nullopt;
  scanning_ = false;
  TFormAddressScan& scanner = program_->AddressScanForm();
  scanner.OnScanEnded = nullptr;
  // As "Stop" does; the automatic scan then leaves the window open, and closing it
  // writes the files.
  scanner.StopScan();
  if (scanner.Visible()) scanner.Hide();
  PrintTable();
  return 128 + signal;
}

void ScanJob::PrintTable() const {
  const TFormAddressScan& scanner = program_->AddressScanForm();
  const TScanState& state = scanner.State();
  const std::string text = options_.Json ? ScanTableJson(scanner.Table(), state.Port1, state.Port2)
                                         : ScanTableLines(scanner.Table(), state.Port1, state.Port2);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

int ScanJob::CannotStart(const std::string& reason) const {
  std::fprintf(stderr, "corv: the scan could not start: %s\n", reason.c_str());
  return 3;
}

int RunScanCommand(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  ScanJob scan(options);
  if (options.Headless) {
    HeadlessRun noWindows(station);
    return station.Run(noWindows, &scan);
  }
  DesktopRun windows(station, options.Screenshot);
  return station.Run(windows, &scan);
}

}  // namespace corv
