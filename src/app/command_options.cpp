/*
 * Turns the program's arguments into one CommandOptions record. ReadCommandLine splits them by the
 * option table into given options and positional start parameters. ParseCommandOptions copies each
 * option into its field and checks numbers against their ranges, then checks which options may go
 * together, and ReadReportOptions finishes the --report run. Only the first error is kept: each
 * later check looks at o.Error.empty() before writing its own. Several runs (echo test, scan,
 * report, web server, database jobs, no display) switch Headless on, even when an error was found.
 */
#include "app/command_options.h"

#include <cctype>
#include <cstdlib>

#include "common/command_line.h"
#include "config/start_parameters.h"
#include "results/call_quality.h"

namespace corv {

namespace {

// The table handed to ReadCommandLine. A second field of true marks the options that take a value,
// whose text arrives in GivenOption::Value; the others are plain switches.
constexpr CommandLineOption kOptions[] = {
    {"--headless"},
    {"--help"},
    {"-h"},
    {"--version"},
    {"--json"},
    {"--program-dir", true},
    {"--screenshot", true},
    {"--adapter", true},
    {"--echo-test", true},
    {"--type", true},
    {"--graphs", true},
    {"--port", true},
    {"--length", true},
    {"--interval", true},
    {"--duration", true},
    {"--codec", true},
    {"--scan", true, true},
    {"--subnet", true},
    {"--report"},
    {"--include-graphics", true},
    {"--web-server"},
    {"--db-status"},
    {"--db-export", true},
};

// One of the system's start parameters ("ECHO", "PROFILE:...", "/INI:..."); any other
// argument of a --report run is the results file.
bool IsStartParameter(const std::string& param) {
  // Compares an upper-case copy, so "profile:a.nts" and "echo" count too. The cast to unsigned
  // char keeps std::toupper defined for bytes above 127.
  std::string upper = param;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // rfind(prefix, 0) == 0 is a starts-with test: it only looks for the prefix at position 0.
  return upper == "ECHO" || upper.rfind("PROFILE:", 0) == 0 || upper.rfind("/INI:", 0) == 0;
}

// The results file of --report, taken out of the start parameters; the error of a
// malformed --report run.
void ReadReportOptions(CommandOptions& o) {
  // An earlier error stands, and none of the checks below replace it.
  if (!o.Error.empty()) return;
  // Without --report, the only check is whether --include-graphics was given. It counts as given
  // when ReportIncludeGraphics is 0 or more.
  if (!o.Report) {
    if (o.ReportIncludeGraphics >= 0) o.Error = "--include-graphics belongs to --report";
    return;
  }
  if (!o.EchoTest.empty() || o.Scan) {
    o.Error = "--report belongs to a PROFILE: run or a results file, not to --echo-test or --scan";
    return;
  }
  std::vector<std::string> params;
  std::vector<std::string> files;
  // Splits the positional arguments. For {"PROFILE:a.nts", "x.csv", "/ini:c.ini"}, params gets the
  // PROFILE and /INI entries and files gets "x.csv".
  for (const std::string& param : o.Params) (IsStartParameter(param) ? params : files).push_back(param);
  const bool profile = ProfileParameter(o.Params).has_value();
  // Exactly one source is allowed: a single results file or a PROFILE: parameter, never both and
  // never neither.
  if (files.size() > 1) {
    o.Error = "--report takes one results file, not " + std::to_string(files.size());
  } else if (files.size() == 1 && profile) {
    o.Error = "--report with a results file and PROFILE: are separate runs";
  } else if (files.empty() && !profile) {
    o.Error = "--report needs PROFILE:<sequence file> or a saved results file (RESULTS.CSV)";
  } else if (files.size() == 1) {
    // Only in the results-file case does the file leave Params. This means the code after this
    // step sees only start parameters there.
    o.ReportCsv = files[0];
    o.Params = params;
  }
  // The report is a job of the headless station, as the unattended sequence is.
  o.Headless = true;
}

}  // namespace

CommandOptions ParseCommandOptions(int argc, const char* const* argv, bool displayAvailable) {
  CommandOptions o;
  const CommandLine line = ReadCommandLine(kOptions, argc, argv);
  o.Error = line.Error;
  o.Params = line.Positional;
  for (const GivenOption& given : line.Options) {
    const std::string& name = given.Name;
    const std::string& text = given.Value;
    // A whole number within [low, high]; anything else is an error that names the option.
    const auto number = [&](const char* option, int low, int high, int& into) {
      if (name != option) return false;
      char* end = nullptr;
      // Empty text becomes -1, which is below every low bound here. *end != 0 rejects trailing
      // text. Example: "--length 50" gives n = 50 < 64 and the error "--length needs a whole
      // number from 64 to 1514, not "50"". "--length 12x" fails because end points at 'x'.
      const long n = text.empty() ? -1 : std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != 0 || n < low || n > high) {
        if (o.Error.empty()) {
          o.Error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    (text.empty() ? std::string() : ", not \"" + text + "\"");
        }
      } else {
        into = static_cast<int>(n);
      }
      return true;
    };
    if (name == "--headless") {
      o.Headless = true;
    } else if (name == "--help" || name == "-h") {
      o.Help = true;
    } else if (name == "--version") {
      o.Version = true;
    } else if (name == "--json") {
      o.Json = true;
    } else if (name == "--program-dir") {
      // --program-dir may be given several times, and each folder is kept in the order given.
      o.ProgramDirs.push_back(text);
    } else if (name == "--screenshot") {
      o.Screenshot = text;
    } else if (name == "--adapter") {
      o.Adapter = text;
    } else if (name == "--echo-test") {
      o.EchoTest = text;
    } else if (name == "--type") {
      o.EchoTestType = text;
    } else if (name == "--codec") {
      o.EchoTestCodec = text;
    } else if (name == "--graphs") {
      o.EchoTestGraphs = text;
    } else if (name == "--scan") {
      o.Scan = true;
      o.ScanRange = text;
    } else if (name == "--subnet") {
      o.ScanSubnets.push_back(text);
    } else if (name == "--report") {
      o.Report = true;
    } else if (name == "--web-server") {
      o.WebServer = true;
    } else if (name == "--db-status") {
      o.DbStatus = true;
    } else if (name == "--db-export") {
      o.DbExportCsv = text;
      // The empty check covers a value given as an empty string, which would otherwise pass
      // silently.
      if (text.empty() && o.Error.empty()) o.Error = "--db-export needs a results file (RESULTS.CSV)";
    } else if (number("--include-graphics", 0, 2, o.ReportIncludeGraphics) ||
               number("--port", 1, 65535, o.EchoTestPort) || number("--length", 64, 1514, o.EchoTestLength) ||
               number("--interval", 1, 10000, o.EchoTestInterval) ||
               number("--duration", 1, 86400, o.EchoTestDuration)) {
    }
  }
  // Headless is forced after the loop, so the --screenshot check below also catches a run without
  // a display.
  if (!displayAvailable) o.Headless = true;
  if (o.Headless && !o.Screenshot.empty() && o.Error.empty()) {
    o.Error = "--screenshot needs a display (none found, or --headless given)";
  }
  if (o.Error.empty() && !o.EchoTestType.empty() && o.EchoTestType != "mac" && o.EchoTestType != "ping" &&
      o.EchoTestType != "udp") {
    o.Error = "--type is mac, ping or udp, not \"" + o.EchoTestType + "\"";
  }
  // CodecFromName decides which names are accepted; the message names the two codecs it expects.
  if (o.Error.empty() && !o.EchoTestCodec.empty() && !CodecFromName(o.EchoTestCodec)) {
    o.Error = "--codec is G.711 or G.729, not \"" + o.EchoTestCodec + "\"";
  }
  // --port is the web server's with --web-server.
  if (o.WebServer && o.Error.empty()) {
    if (!o.EchoTest.empty() || o.Scan || o.Report) {
      o.Error = "--web-server is a run of its own, not with --echo-test, --scan or --report";
    } else {
      // --port is moved from EchoTestPort to WebServerPort and EchoTestPort is reset to 0.
      // Otherwise the echo-test-option check below would take it for an echo-test option and
      // reject the web-server run.
      o.WebServerPort = o.EchoTestPort;
      o.EchoTestPort = 0;
      // The server runs without windows; with a display the window's menu starts it.
      o.Headless = true;
    }
  }
  // An echo-test option counts as given when its field is non-zero or non-empty. --codec is
  // checked separately, so its error names it alone.
  const bool echoTestOption = !o.EchoTestType.empty() || o.EchoTestPort != 0 || o.EchoTestLength != 0 ||
                              o.EchoTestInterval != 0 || o.EchoTestDuration != 0 || !o.EchoTestGraphs.empty();
  if (o.Error.empty() && !o.EchoTest.empty() && o.Scan) o.Error = "--echo-test and --scan are separate runs";
  if (o.Error.empty() && o.EchoTest.empty() && echoTestOption) {
    o.Error = "--type, --port, --length, --interval, --duration and --graphs belong to --echo-test";
  }
  if (o.Error.empty() && o.EchoTest.empty() && !o.EchoTestCodec.empty()) o.Error = "--codec belongs to --echo-test";
  const bool profile = ProfileParameter(o.Params).has_value();
  if (o.Error.empty() && o.EchoTest.empty() && !o.Scan && !profile && o.Json) {
    o.Error = "--json belongs to --echo-test, --scan or PROFILE:<sequence file>";
  }
  // The JSON lines of a sequence come from the headless station's sequence job.
  if (o.Json && profile && o.EchoTest.empty() && !o.Scan) o.Headless = true;
  if (o.Error.empty() && !o.Scan && !o.ScanSubnets.empty()) o.Error = "--subnet belongs to --scan";
  if (o.Error.empty() && !o.EchoTest.empty()) {
    // A test from the command line runs without windows, on a chosen interface.
    o.Headless = true;
    // The echo test takes no stored adapter: it needs --adapter given.
    if (o.Adapter.empty()) o.Error = "--echo-test needs --adapter IFNAME";
  }
  // A scan from the command line runs without windows too; without --adapter it takes the
  // stored adapter, as the window would.
  if (o.Scan) o.Headless = true;
  // Runs after the echo-test and scan checks. It returns at once if any of them set an error, but
  // it can still set Headless for --report.
  ReadReportOptions(o);
  // The message names --db-status when both options are given and the separate-runs error wins.
  // Otherwise it names whichever was given. Headless is set for both options, whether an error was
  // found or not.
  if (o.Error.empty() && (o.DbStatus || !o.DbExportCsv.empty())) {
    const char* name = o.DbStatus ? "--db-status" : "--db-export";
    if (o.DbStatus && !o.DbExportCsv.empty()) {
      o.Error = "--db-status and --db-export are separate runs";
    } else if (!o.EchoTest.empty() || o.Scan || o.Report || o.WebServer || profile || o.Json) {
      o.Error = std::string(name) + " is a run of its own, not with --echo-test, --scan, --report, --web-server, " +
                "--json or PROFILE:";
    }
    o.Headless = true;
  }
  return o;
}

// An empty variable counts as unset. Either an X11 DISPLAY or a Wayland WAYLAND_DISPLAY is enough.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The number ranges in this text match the checks in ParseCommandOptions (for example --length
// 64..1514, --interval 1..10000, --duration up to 86400 s), so a change to one needs the same
// change in the other.
std::string UsageText() {
  return "Usage: corv [options] [ECHO] [PROFILE:<sequence file>] [/INI:<settings file>]\n"
         "\n"
         "Measures whether a network is fit for voice over IP.\n"
         "\n"
         "Options:\n"
         "  --headless           run without windows (chosen by itself without a display);\n"
         "                       questions get their default answers and go to the program log\n"
         "  --program-dir DIR    the program's folder for settings, logs and results\n"
         "                       (also CORV_HOME); default: the executable's folder when\n"
         "                       writable, else $XDG_DATA_HOME/corv\n"
         "  --screenshot FILE    write a picture of the main window to FILE and end\n"
         "  --adapter IFNAME     capture on this network interface for this run\n"
         "  --echo-test DEST     one test with echo to DEST (a MAC address for --type mac, else\n"
         "                       an IPv4 address or host name), then the receiver's figures;\n"
         "                       runs headless and needs --adapter. With it:\n"
         "    --type mac|ping|udp   raw frames, pings or UDP datagrams (default: the sender's)\n"
         "    --port N              UDP port (1720 for mirrix; default: the sender's)\n"
         "    --length L            frame length 64..1514 (111..1514 for ping and udp)\n"
         "    --interval MS         interval between frames, 1..10000 ms\n"
         "    --duration S          how long to send, seconds (default 10)\n"
         "    --codec G.711|G.729   the codec of the call-quality estimate (default G.711)\n"
         "    --json                the figures as one JSON object\n"
         "    --graphs DIR          write the graphs' pictures (GIF, BMP) into DIR\n"
         "                       Exit code 0 when the test ran, 3 when it could not run.\n"
         "  --web-server         the web server for far stations without windows: serves\n"
         "                       MIRRIX/ (mirrix and how to start it), logs each request to\n"
         "                       the program log and makes each station that fetches\n"
         "                       /mirrix.exe a UDP echo destination (DEST-IP.TXT), until\n"
         "                       SIGINT/SIGTERM. With it:\n"
         "    --port N              the port for this run (default: the stored one, 80)\n"
         "                       Exit code 3 when the server cannot start.\n"
         "  --scan [FIRST-LAST]  one address scan (the window's automatic scan), then the table\n"
         "                       of the stations found on standard output; runs headless.\n"
         "                       FIRST-LAST: the range, two IPv4 addresses (default: the\n"
         "                       scanner's stored range). With it:\n"
         "    --subnet A.B.C.D/N    a further subnet (N 24..32) or one address, repeatable\n"
         "                          (default: the lines of AddSubnetsToScan.txt)\n"
         "    --json                the table as one JSON array\n"
         "                       The range and subnets given are for this run only: the\n"
         "                       settings file and AddSubnetsToScan.txt keep theirs. Writes\n"
         "                       the files the window writes (ADDRESSES.CSV, the client\n"
         "                       lists, ...). Exit code 0 when the scan ran, 3 when it could\n"
         "                       not start, 128 + the signal after SIGINT/SIGTERM.\n"
         "  --json               with PROFILE:<file>: JSON Lines instead of the text lines, one\n"
         "                       object per finished test (the results table's fields, the\n"
         "                       call-quality estimate, the round trips in microseconds), then\n"
         "                       one with the summary and the files; runs headless\n"
         "  --report             with PROFILE:<file>: at the sequence's end also the HTML\n"
         "                       report (\"Generate HTML Report\"), its path printed last\n"
         "  --report RESULTS.CSV the HTML report of saved results, written into the folder of\n"
         "                       RESULTS.CSV (where its single-test pages lie); runs headless.\n"
         "                       Exit code 0 when written, 3 when the file cannot be loaded\n"
         "                       or the report cannot be written. With either:\n"
         "    --include-graphics 0|1|2  the single-test pages in the report for this run:\n"
         "                          none, the tests not passed, all (default: the setting)\n"
         "  --db-status          the export to the shared PostgreSQL server: whether it is on,\n"
         "                       the server and station, the connection, the outbox's length\n"
         "                       and the last error. Exit code 0 when the server answers (or\n"
         "                       the export is off), 3 when it does not.\n"
         "  --db-export RESULTS.CSV  the records of saved results (loaded as \"Load Results\"\n"
         "                       loads them) into the outbox, then delivered to the shared\n"
         "                       server (waits up to 60 s). Exit code 0 when all were\n"
         "                       delivered, 3 when the file cannot be read or the export is\n"
         "                       off, 4 when records wait in the outbox for a later run.\n"
         "  --help               this text\n"
         "  --version            the program's version\n"
         "\n"
         "Start parameters:\n"
         "  ECHO                 start in echo-only mode\n"
         "  PROFILE:<file>       run a test sequence unattended (a name without folder is\n"
         "                       looked up in Profiles/)\n"
         "  /INI:<file>          use that settings file instead of ConfigFiles/CORV.INI\n"
         "\n"
         "corv needs the capabilities CAP_NET_RAW and CAP_NET_ADMIN:\n"
         "  sudo setcap cap_net_raw,cap_net_admin+ep /path/to/corv\n";
}

}  // namespace corv
