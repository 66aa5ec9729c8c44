#pragma once
// corv's own command-line options, apart from the system's start parameters ("ECHO",
// "PROFILE:<file>", "/INI:<file>"), which are passed on unchanged.
//
// Any thread.
#include <string>
#include <vector>

namespace corv {

struct CommandOptions {
  bool Headless = false;
  bool Help = false;
  bool Version = false;
  // --program-dir DIR, every one given, in order: the program folder's rule chooses.
  std::vector<std::string> ProgramDirs;
  std::string Screenshot;  // --screenshot FILE: picture of the main window, then end
  std::string Adapter;     // --adapter IFNAME: the capture adapter of this run
  // --echo-test DEST and its settings: one test with echo from the command line. Empty
  // texts and 0 leave the sender's own setting.
  std::string EchoTest;
  std::string EchoTestType;    // --type mac|ping|udp
  int EchoTestPort = 0;        // --port N
  int EchoTestLength = 0;      // --length L
  int EchoTestInterval = 0;    // --interval MS
  int EchoTestDuration = 0;    // --duration S (0: 10 s)
  std::string EchoTestCodec;   // --codec G.711|G.729 (empty: G.711)
  bool Json = false;           // --json (--echo-test, --scan or a PROFILE: run)
  std::string EchoTestGraphs;  // --graphs DIR: the graphs' pictures at the end
  // --scan [FIRST-LAST] and --subnet LINE, repeatable: one address scan from the command
  // line. Empty: the scanner's stored range or subnet lines. Checked when the scan starts.
  bool Scan = false;
  std::string ScanRange;
  std::vector<std::string> ScanSubnets;
  // --report: the HTML report, at the end of the PROFILE: sequence or, with a results
  // file (RESULTS.CSV, given as an argument), from those saved results (headless).
  bool Report = false;
  std::string ReportCsv;
  int ReportIncludeGraphics = -1;  // --include-graphics 0|1|2 for this run; -1: the settings'
  // --web-server [--port N]: the echo-agent web server without windows, on the stored
  // port or on N for this run.
  bool WebServer = false;
  int WebServerPort = 0;
  // --db-status: the state of the export to the shared PostgreSQL server; --db-export
  // RESULTS.CSV: the records of saved results delivered to it. Runs of their own.
  bool DbStatus = false;
  std::string DbExportCsv;
  std::vector<std::string> Params;  // the system's start parameters, in order
  std::string Error;                // a malformed option
};

// argv as given; displayAvailable: whether windows can be shown (else headless).
CommandOptions ParseCommandOptions(int argc, const char* const* argv, bool displayAvailable);

// Whether an X or Wayland display is reachable from the environment.
bool DisplayAvailable();

std::string UsageText();

}  // namespace corv
