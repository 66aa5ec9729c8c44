#pragma once
// The address scan from the command line (--scan) as a job of the station: once start-up
// is through and the adapter chosen, the scanner runs its automatic scan (the window's
// own, without a view) over the given or the stored range and subnet lines, writes the
// files the window writes when it closes, and the table of the stations found goes to
// standard output (aligned lines, or one JSON array with --json; scan_console.h).
// Exit codes: 0 when the scan ran to its end, 3 with the reason on standard error when it
// could not start (a bad range or subnet line, no adapter, an adapter that cannot be
// opened, a network configuration the scanner refuses), 128 + the signal on SIGINT or
// SIGTERM, after the scan was stopped as "Stop" does it, its files written and the table
// found so far printed. The settings file and "AddSubnetsToScan.txt" keep their stored
// range and subnet lines.
//
// Window thread only.
#include <optional>
#include <string>

#include "app/command_options.h"
#include "app/main/corv_station.h"

namespace corv {

class ScanJob final : public StationJob {
 public:
  // options outlive the job.
  explicit ScanJob(const CommandOptions& options) : options_(options) {}

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;
  std::optional<int> Interrupted(int signal) override;

 private:
  void ScanEnded();
  void PrintTable() const;
  int CannotStart(const std::string& reason) const;

  const CommandOptions& options_;
  CorvStation* station_ = nullptr;
  CorvProgram* program_ = nullptr;
  bool scanning_ = false;
};

// The scan from the command line, headless or with windows; its exit code.
int RunScanCommand(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
