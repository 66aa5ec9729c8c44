// The loader of saved results on arbitrary files: a results CSV and, after a NUL, "INI"
// and a NUL, its INI side file. Whatever the files hold, loading either fills the table
// within its limits or leaves it exactly as it was; adding never overfills it; and a
// loaded table written as CSV reads back to the same cells.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "results/result_csv.h"
#include "results/result_files.h"

namespace {

using namespace corv;

// Traps, so the fuzzer records a broken rule as a crash.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every message returns its default answer and every file dialog returns nothing, so loading never
// waits for input.
class QuietDialogs final : public Dialogs {
 public:
  MsgResult Show(const MessageRequest& request) override { return request.Default; }
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return std::nullopt; }
  void ShowTimedInfo(const std::string&, int) override {}
  void ShowAnimatedStatus(const std::string&, const std::string&) override {}
  void HideAnimatedStatus() override {}
};

// These limits compare with a strict "<", unlike a check for "at or below".
class NoLimits final : public TTestTypeLimits {
 public:
  bool CheckAvgDelayLimit(const std::string&, double measured) override { return measured < 100; }
  bool CheckAvgJitterLimit(const std::string&, double measured) override { return measured < 20; }
  bool CheckLossLimit(const std::string&, double measured) override { return measured < 1; }
};

// The log's services: its last-results text file is switched off, so nothing of them runs.
class IdleScheduler final : public Scheduler {
  // This timer never starts and always reports itself inactive.
  class IdleTimer final : public Timer {
   public:
    void Start() override {}
    void Stop() override {}
    bool Active() const override { return false; }
    void SetInterval(uint32_t) override {}
    uint32_t Interval() const override { return 0; }
    void SetSingleShot(bool) override {}
    bool SingleShot() const override { return true; }
  };

 public:
  void Post(std::function<void()>) override {}
  std::unique_ptr<Timer> CreateTimer(uint32_t, std::function<void()>) override { return std::make_unique<IdleTimer>(); }
  void ProcessPending() override {}
  void Sleep(uint32_t) override {}
};

class NoBrowser final : public Browser {
 public:
  bool Open(const std::string&) override { return false; }
};

class NoStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string&) override {}
};

// The folder is made once per process on first use, and every input reuses it; a failed mkdtemp
// traps.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-fuzz-results-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  return folder;
}

// The file is truncated, so nothing from an earlier input is left in it.
void Write(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<TResultCells> Rows(const TResultTable& table) {
  std::vector<TResultCells> rows;
  for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.Row(r));
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The length is given explicitly because the marker contains NUL bytes, which a view built from
  // a plain char pointer would stop at.
  constexpr std::string_view kIniMark("\0INI\0", 5);
  const std::size_t mark = input.find(kIniMark);
  const std::string csvPath = Folder() + "/results.CSV";
  const std::string iniPath = Folder() + "/results.INI";
  // When there is no marker, find returns npos and substr takes the whole input as the CSV.
  Write(csvPath, input.substr(0, mark));
  std::error_code ec;
  // The INI left by the previous input is removed first, so an input without a marker is loaded
  // without a side file. The error code absorbs the case where the file does not exist.
  std::filesystem::remove(iniPath, ec);
  if (mark != std::string_view::npos) Write(iniPath, input.substr(mark + kIniMark.size()));

  QuietDialogs dialogs;
  NoLimits limits;
  NoStatus status;
  TResultSettings settings;
  settings.SaveResultsAfterEachTestToText = false;
  TResultTable table(limits, settings);
  // The separator is picked from the parity of the input size, so both ',' and '.' are exercised.
  table.SetDecimalSeparator(size % 2 ? ',' : '.');
  // These are static, so they outlive each input.
  static SystemClock clock;
  static IdleScheduler scheduler;
  static NoBrowser browser;
  TResultLog log({clock, scheduler, dialogs, browser}, settings);
  TResultFiles files(table, log, settings, status, "Corv");

  // One row with cell 0 set to "1" means a failed load is compared against a table that is not
  // empty.
  table.AppendResultRow();
  table.SetResultCell(0, "1");
  const std::vector<TResultCells> before = Rows(table);
  const TResultInfo infoBefore = table.Info;
  if (!files.LoadResults(csvPath, dialogs)) {
    Check(Rows(table) == before);
    Check(table.Info == infoBefore);
    return 0;
  }
  Check(table.RowCount() >= 3 && table.TestRowCount() <= kMaxResultTestRows);

  // The CSV round trip is checked only when no cell holds a carriage return; tables with one skip
  // that check.
  bool hasCarriageReturn = false;
  for (const TResultCells& row : Rows(table)) {
    for (const std::string& cell : row) hasCarriageReturn |= cell.find('\r') != std::string::npos;
  }
  if (!hasCarriageReturn) {
    std::vector<TResultCells> again;
    std::string error;
    Check(ParseResultsCsv(ResultsCsvText(table), again, error));
    Check(again == Rows(table));
  }

  // Colours and hints are queried for every test row only to run them on loaded data; their
  // results are not used.
  for (int r = 1; r < table.SummaryRow(); ++r) {
    for (int c = 0; c < kResultColumns; ++c) table.GetResultCellColour(r, c);
    table.GetResultCellHint(r, TResultRow::ResultText);
  }
  table.CalculateAverages();
  if (!table.IsResultTableEmpty()) {
    // The same file is added onto the table just loaded, so the test-row cap must hold even when
    // both copies would be over it together.
    files.AddResults(csvPath, dialogs);
    Check(table.TestRowCount() <= kMaxResultTestRows);
  }
  return 0;
}
