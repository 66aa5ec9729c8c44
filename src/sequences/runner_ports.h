#pragma once
// What the sequence runner reaches outside the single tests and the results table, one
// small port each: the single-test page with its graphs (TSingleTestPagePort, from the
// results), the export to the results
// database, the alarm mail, the address scanner and the sequence generator, the results
// window as a window, the program around it (main window, settings window, log window,
// the end of an unattended run), whoever follows the run test by test, and the free space
// of a drive.
//
// TNoRunnerPorts answers every port that has no window behind it yet with nothing: no
// page written, nothing exported, no mail sent, no scan, nobody following. TStatvfsDiskSpace asks the
// file system.
//
// Window thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "config/sql_export.h"
#include "results/result_table.h"
#include "results/single_test_page.h"
#include "results/test_quality.h"

namespace corv {

// The results database takes each test that got frames back (the record is
// TDatabaseTestRecord, config/sql_export.h).
class TDatabaseExportPort {
 public:
  virtual ~TDatabaseExportPort() = default;
  virtual void ExportTestToDatabase(const TDatabaseTestRecord& record) = 0;
};

class TAlarmMailPort {
 public:
  virtual ~TAlarmMailPort() = default;
  // Sends the mail; problems are reported by the mail module, the sequence goes on.
  virtual void SendAlarmMail(const std::string& subject, const std::vector<std::string>& body) = 0;
};

// The address scanner and the sequence generator as the runner's window opens them.
class TScannerWindowPort {
 public:
  virtual ~TScannerWindowPort() = default;
  virtual void ShowScanner() = 0;
  // Runs the scanner modally in its automatic mode; its table is cleared first when asked.
  virtual void RunAutomaticScan(bool clearTable) = 0;
  virtual void ShowSequenceGenerator() = 0;
};

// The results window as a window (its table and log are TResultsPort).
class TRunnerResultsWindowPort {
 public:
  virtual ~TRunnerResultsWindowPort() = default;
  virtual bool ResultsShown() const = 0;
  virtual void ShowResults() = 0;
  virtual void SetResultsCaption(const std::string& caption) = 0;
  virtual std::string CustomerName() const = 0;
  virtual void SetCustomerName(const std::string& name) = 0;
  // The name GetLastResultsFileName gives.
  virtual std::string LastResultsFileName() const = 0;
  virtual int ResultRowCount() const = 0;
  // "Generate HTML Report", "Save Results", "View Results", "Load Results" and "Add
  // Results" follow the runner's state.
  virtual void UpdateResultsCommands(bool testsCounted) = 0;
};

// The program around the runner's window.
class TRunnerProgramPort {
 public:
  virtual ~TRunnerProgramPort() = default;
  // The settings window, modal, on its page "Network Tests" (shown = true: just shown or
  // brought to the front).
  virtual void ShowSettings(bool modal) = 0;
  virtual void ToggleProgramLog() = 0;
  // The sender and receiver windows as "Test with Echo" opens them.
  virtual void OpenTestWithEchoWindows() = 0;
  // The main window is disabled while the runner's window is shown.
  virtual void SetMainWindowEnabled(bool enabled) = 0;
  // An unattended sequence ended: the program ends once the caller has returned to the
  // main loop (the runner is still inside its handler when it asks).
  virtual void EndProgram() = 0;
  // The station's names: the Windows domain or workgroup, the host name.
  virtual std::string DomainOrWorkgroup() const = 0;
  virtual std::string LocalHostName() const = 0;
};

// One finished test as the runner reports it to whoever follows an unattended run.
struct TFinishedTest {
  int Number = 0;  // in the sequence, from 1
  int Count = 0;   // tests in the sequence
  int Loop = 1;    // the pass of an endless run
  std::string Client;
  std::string Mode;        // as the results table's mode cell: "MAC", "ICMP", "UDP:<port>"
  std::string ResultText;  // as the results page shows it, with the failure marks of a failed test
  uint32_t Received = 0;
  uint32_t Lost = 0;
  // Delay and jitter exist only when something came back.
  bool Answered = false;
  uint32_t AvgDelay = 0;
  uint32_t AvgJitter = 0;
  // The test's row of the results table as the runner wrote it (the client cell may hold
  // the anchor to its page; the result cell is ResultText, with its marks), the test's
  // single-test page (empty: none) and its call-quality estimate with the round trips in
  // microseconds.
  TResultCells Cells;
  std::string Page;
  TTestQuality Quality;
};

// Follows a running sequence: each test once its results are written and judged, and the
// end of the run with its summary line.
class TSequenceReportPort {
 public:
  virtual ~TSequenceReportPort() = default;
  virtual void TestFinished(const TFinishedTest& test) = 0;
  // The sequence ended by itself (ranToEnd: its last test is done; otherwise the runner
  // stopped it, summary then begins with why).
  virtual void SequenceEnded(const std::string& summary, bool ranToEnd) = 0;
};

// Free space of the file system that holds path, in kilobytes; nothing when it cannot be
// found out.
class TDiskSpace {
 public:
  virtual ~TDiskSpace() = default;
  virtual std::optional<uint64_t> FreeKilobytes(const std::string& path) const = 0;
};

class TStatvfsDiskSpace final : public TDiskSpace {
 public:
  // path or, while it does not exist yet, the nearest folder above it that does.
  std::optional<uint64_t> FreeKilobytes(const std::string& path) const override;
};

// The ports whose windows do not exist yet, answered with nothing.
class TNoRunnerPorts final : public TSingleTestPagePort,
                             public TDatabaseExportPort,
                             public TAlarmMailPort,
                             public TScannerWindowPort,
                             public TSequenceReportPort {
 public:
  std::string WriteSingleTestPage(const std::string&, const std::string&, const std::string&,
                                  const TSingleTestPageOptions&, const std::string&) override {
    return {};
  }
  void ExportTestToDatabase(const TDatabaseTestRecord&) override {}
  void SendAlarmMail(const std::string&, const std::vector<std::string>&) override {}
  void ShowScanner() override {}
  void RunAutomaticScan(bool) override {}
  void ShowSequenceGenerator() override {}
  void TestFinished(const TFinishedTest&) override {}
  void SequenceEnded(const std::string&, bool) override {}

  static TNoRunnerPorts& Instance();
};

}  // namespace corv
