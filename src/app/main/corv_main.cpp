// corv: the tester's entry point. Parses the command line, answers --help, --version
// and malformed options, and hands over to the run kind asked for: the desktop
// windows, the headless station, the test with echo or the address scan from the
// command line, the report of saved results, the web server without windows, the shared
// database's state and export. Each run kind builds the station
// (corv_station.h) that makes and wires everything else.
#include <cstdio>

#include "app/command_options.h"
#include "app/main/database_run.h"
#include "app/main/desktop_run.h"
#include "app/main/echo_test_run.h"
#include "app/main/headless_run.h"
#include "app/main/report_run.h"
#include "app/main/scan_run.h"
#include "app/main/web_server_run.h"
#include "app/product_info.h"

int main(int argc, char** argv) {
  const corv::CommandOptions options = corv::ParseCommandOptions(argc, argv, corv::DisplayAvailable());
  if (!options.Error.empty()) {
    std::fprintf(stderr, "corv: %s\n%s", options.Error.c_str(), corv::UsageText().c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(corv::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("corv %s (%s)\n", corv::kProgramVersion, corv::kProgramDate);
    return 0;
  }
  if (!options.EchoTest.empty()) return corv::RunEchoTestCommand(argc, argv, options);
  if (options.Scan) return corv::RunScanCommand(argc, argv, options);
  if (!options.ReportCsv.empty()) return corv::RunReportCommand(argc, argv, options);
  if (options.WebServer) return corv::RunWebServerCommand(argc, argv, options);
  if (options.DbStatus || !options.DbExportCsv.empty()) return corv::RunDatabaseCommand(argc, argv, options);
  if (options.Headless) return corv::RunHeadlessStation(argc, argv, options);
  return corv::RunDesktop(argc, argv, options);
}
