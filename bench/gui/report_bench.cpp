// The web pages of a sequence of 100 tests with graphics for every test: each test's
// single-test page as the runner writes it after the test (a 30-second G.711 test: 1500
// frames, intervals of 10 s, both distributions), then the HTML report over all of them
// with "for all completed tests". Real pictures, drawn by Qt Charts on the offscreen
// platform; the files go to a temporary folder, removed afterwards.
//
//   build-bench/bench/corv_report_bench [tests]
//
// Prints the time per page, the report's time and size, and how many pictures each page
// drew (every picture is drawn once per page).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "results/form_profile_results.h"
#include "results/form_report_config.h"
#include "results/graph_windows.h"
#include "results/html_pages.h"
#include "results/program_log.h"
#include "results/single_test_page.h"
#include "results/ui/graph_views.h"

namespace {

using namespace corv;
namespace fs = std::filesystem;

// Test-type limit checks that pass every average delay, jitter and loss value, so no test result
// is held against a limit.
class NoLimits final : public TTestTypeLimits {
 public:
  bool CheckAvgDelayLimit(const std::string&, double) override { return true; }
  bool CheckAvgJitterLimit(const std::string&, double) override { return true; }
  bool CheckLossLimit(const std::string&, double) override { return true; }
};

// Main status line that drops every message, since the benchmark has no main window to show it in.
class NoStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string&) override {}
};

// Settings store whose writes and reads report success without touching any file or calling the
// given functions.
class NoSettingsFile final : public TSettingsFileAccess {
 public:
  bool WriteSettings(const std::function<void(IniFile&)>&, std::string&) override { return true; }
  bool ReadSettings(const std::function<void(const IniFile&)>&, std::string&) override { return true; }
};

// Fixed delay and jitter figures for every single-test page, so the text of each page stays the
// same and only its pictures change from test to test.
class Figures final : public TSingleTestPageFigures {
 public:
  TDisplayedFigures TestDelays() const override { return {"12", "118", "47"}; }
  TDisplayedFigures TestJitter() const override { return {"0", "61", "9"}; }
};

// Counts the pictures drawn, and draws them with the real views.
class CountingPainter final : public TGraphPainter {
 public:
  // Forwards each draw to the views it wraps, so the pictures are real and every one of them
  // passes through the counter.
  explicit CountingPainter(TGraphPainter& real) : real_(real) {}
  bool SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                         std::string& error) override {
    ++Drawn;
    return real_.SaveChartAsBitmap(window, chart, fileName, error);
  }
  bool SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                       std::string& error) override {
    ++Drawn;
    return real_.SaveCanvasAsGif(window, chart, fileName, error);
  }
  // Pictures asked for since construction, counted before the draw whether or not it succeeds;
  // main reads it before and after each page to get that page's share.
  int Drawn = 0;

 private:
  TGraphPainter& real_;
};

// Seconds from since until now on the steady clock, which system time changes do not move.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One test's graphs: 1500 frames of 20 ms, some lost, delays 5..120 ms, three intervals.
void FillTest(TGraphWindows& graphs, int test) {
  // The same windows serve every test, so each time graph is reset before this test's points are
  // added.
  for (TGraphWindow* window : graphs.TimeGraphs()) window->ResetGraph();
  TGraphClassCounts delays{};
  TGraphClassCounts jitter{};
  for (int i = 0; i < 1500; ++i) {
    // (i * 37 + test * 11) % 116 lies in 0..115, so delays run from 5 to 120 ms; for test 1 and
    // frame 0 the delay is 5 + 11 = 16 ms.
    const int delay = 5 + (i * 37 + test * 11) % 116;
    // A gap of 3 at every frame whose index equals test modulo 97; for test 1 that is frames 1,
    // 98, 195 and so on.
    graphs.ReceivedSequence.AddSequenceGap(i % 97 == test % 97 ? 3 : 0);
    graphs.PacketDelays.AddPacketDelay(delay);
    // Delay class 1 + delay / 10: 16 ms falls in class 2, 120 ms in class 13.
    ++delays[static_cast<size_t>(1 + delay / 10)];
  }
  // One point per interval on each interval graph; the jitter distribution gets one count in each
  // of classes 1 to 3.
  for (int interval = 0; interval < 3; ++interval) {
    graphs.ReceivedPercentage.AddReceivedPercentage(97 + interval);
    graphs.DelayPerInterval.AddIntervalDelay(45 + interval, 110 + interval);
    graphs.JitterPerInterval.AddIntervalJitter(8 + interval, 55 + interval);
    ++jitter[static_cast<size_t>(1 + interval)];
  }
  TGraphClasses classes;
  // Classes are numbered from 1, so slot 0 of the borders and colours is left unset; class c ends
  // at c * 10 ms.
  for (int c = 1; c <= kGraphClassCount; ++c) {
    classes.Borders[static_cast<size_t>(c)] = static_cast<uint16_t>(c * 10);
    classes.Colors[static_cast<size_t>(c)] = static_cast<Rgb>(0x00FF00 + c * 0x0C0000);
  }
  graphs.DelayAndJitterDistribution.ShowDelayDistribution(delays, classes);
  graphs.DelayAndJitterDistribution.ShowJitterDistribution(jitter, classes);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The first argument sets the test count, at least 1; text that is not a number gives atoi's 0,
  // which is raised to 1.
  const int tests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

  // The process id in the folder name keeps runs that overlap apart; the whole folder is removed
  // at the end.
  const fs::path dir = fs::temp_directory_path() / ("corv-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Config");
  const std::string programDir = dir.string() + "/";

  SystemClock clock;
  QtScheduler scheduler;
  // Dialogs and browser discard every message, so no box waits for an answer during the timing.
  HeadlessDialogs dialogs([](MsgIcon, const std::string&) {});
  HeadlessBrowser browser([](MsgIcon, const std::string&) {});
  const Services services{clock, scheduler, dialogs, browser};
  ProgramLog log(services, programDir);
  // Makes the log reachable globally for code that writes to it; main uninstalls it before log
  // goes out of scope.
  InstallProgramLog(&log);

  TGraphWindows graphs(clock);
  GraphViews views(graphs);
  CountingPainter painter(views);
  TGraphPorts ports;
  ports.Painter = &painter;
  graphs.SetPorts(ports);

  NoLimits limits;
  TResultSettings settings;
  settings.ProfileResultsDirectory = programDir + "Results/";
  NoStatus status;
  NoSettingsFile store;
  TFormProfileResults results(services, limits, settings, status, store, "Corv benchmark");
  results.ResetResults("Bench", "Cisco 7960", clock.Now());
  const std::string resultsPage = results.Files.GetResultsFileName();
  // The results page name without its extension names the folder for the single-test pages, e.g.
  // Results/x.html gives Results/x/.
  const std::string pageFolder = resultsPage.substr(0, resultsPage.rfind('.')) + "/";
  fs::create_directories(pageFolder);

  Figures figures;
  TSingleTestPageWriter writer(clock, graphs, log, figures, "Corv benchmark");
  TSingleTestPageOptions options;
  options.ReceivedPercentage = options.ReceivedSequence = options.PacketDelays = true;
  options.DelayPerInterval = options.JitterPerInterval = true;
  options.DelayDistribution = options.JitterDistribution = true;

  double pagesSeconds = 0;
  int pictures = 0;
  for (int t = 1; t <= tests; ++t) {
    FillTest(graphs, t);
    results.AppendResultRow();
    const std::string client = "10.0." + std::to_string(t / 250) + "." + std::to_string(t % 250 + 1);
    results.SetResultCell(TResultRow::TestNumber, std::to_string(t));
    results.SetResultCell(TResultRow::ClientAddress, client);
    results.SetResultCell(TResultRow::TestMode, "UDP:1720");
    results.SetResultCell(TResultRow::TestTypeName, "G.711 (20ms)");
    results.SetResultCell(TResultRow::ResultText, "Completed.");
    // The count before this page; only the last page's share ends up in pictures and is printed.
    const int before = painter.Drawn;
    const auto start = std::chrono::steady_clock::now();
    const std::string page =
        writer.WriteSingleTestPage(pageFolder, client + "-10_00_30-", "Graphics for Corvameter single Echo Test",
                                   options, "Client: " + HtmlText(client) + "<P>\r\n");
    pagesSeconds += Seconds(start);
    pictures = painter.Drawn - before;
    // An empty name means the page was not written; the run stops with exit status 1.
    if (page.empty()) {
      std::fprintf(stderr, "page %d was not written\n", t);
      return 1;
    }
    // The client cell becomes a link to the page just written, which is how the report later
    // reaches each test's page.
    results.SetResultCell(TResultRow::ClientAddress, MakeHtmlAnchor(resultsPage, page, client, dialogs));
  }

  TFormReportConfig report(services, results, programDir + "Config/");
  // kAllTests selects graphics for all completed tests, so the report takes in the pages of every
  // row.
  report.RadioGroupIncludeGraphics.SetItemIndex(TFormReportConfig::kAllTests);
  const auto start = std::chrono::steady_clock::now();
  const std::string written = report.GenerateHtmlReport();
  const double reportSeconds = Seconds(start);
  if (written.empty()) {
    std::fprintf(stderr, "the report was not written\n");
    return 1;
  }
  std::printf("tests                      %d\n", tests);
  std::printf("single-test page, each     %.1f ms (%d pictures drawn per page)\n", 1000 * pagesSeconds / tests,
              pictures);
  std::printf("all single-test pages      %.2f s\n", pagesSeconds);
  // The report's size comes from the file whose name GenerateHtmlReport returned.
  std::printf("report                     %.3f s, %.1f KiB\n", reportSeconds,
              static_cast<double>(fs::file_size(written)) / 1024);
  std::printf("pages and report together  %.2f s\n", pagesSeconds + reportSeconds);

  // Uninstalled before the local log is destroyed, so no global pointer to it outlives it.
  InstallProgramLog(nullptr);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}
