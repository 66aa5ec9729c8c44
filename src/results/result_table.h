#pragma once
// The results table: one row per test of a sequence run, between a header row of
// titles and a summary row of averages, with the judgement of each row against the
// limits of its test type, the colours that show it, the averages over all tests,
// sorting and the choice of shown columns. The results window shows it; the sequence
// runner fills it; the result files and the reports read it.
//
// Rows: 0 is the header, 1..N the test rows, the last the summary row. An empty table
// holds one placeholder test row whose cell 0 is "---". All cells are text; numbers
// are written with the table's decimal separator.
//
// Window thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "results/result_settings.h"
#include "results/test_quality.h"
#include "results/test_type_limits.h"

namespace corv {

// The columns of a test row by their fixed numbers.
struct TResultRow {
  static constexpr int TestNumber = 0;
  static constexpr int StationAddress = 1;
  static constexpr int ClientAddress = 2;
  static constexpr int TestMode = 3;
  static constexpr int TestTypeName = 4;
  static constexpr int Dscp = 5;
  static constexpr int SimulConnections = 6;
  static constexpr int StartTime = 7;
  static constexpr int EndTime = 8;
  static constexpr int DurationSecs = 9;
  static constexpr int ResultText = 10;
  static constexpr int UserComment = 11;
  static constexpr int FramesOk = 12;
  static constexpr int FramesLost = 13;
  static constexpr int LossPercent = 14;
  static constexpr int PseudoLoss = 15;
  static constexpr int PseudoLossPercent = 16;
  static constexpr int MinDelay = 17;
  static constexpr int AvgDelay = 18;
  static constexpr int MaxDelay = 19;
  static constexpr int AvgJitter = 20;
  static constexpr int MaxJitter = 21;
  static constexpr int MaxGapPackets = 22;
  static constexpr int MaxGapMsecs = 23;
  static constexpr int BroadcastsAvgPerSec = 24;
  static constexpr int BroadcastsMaxPerSec = 25;
  static constexpr int BroadcastLoss = 26;
  static constexpr int BroadcastLossPercent = 27;
};

inline constexpr int kResultColumns = 28;
inline constexpr int kMaxResultTestRows = 1000;
inline constexpr std::string_view kResultPlaceholder = "---";
inline constexpr std::string_view kEmptyResultTableText = "Table of test results is empty.";

using TResultCells = std::array<std::string, kResultColumns>;
using TResultColumnSet = std::array<bool, kResultColumns>;

// The name of a column as the code names it ("TestNumber", "ClientAddress", ...): the keys of
// the JSON lines of a sequence run.
const char* ResultColumnName(int column);
// The title of a column; columns 26 and 27 name the simulated device for broadcast load.
std::string ResultColumnTitle(int column, std::string_view deviceName);
// The fixed hint of a column (column 10's hint depends on the row: ResultTextHint).
std::string ResultColumnHint(int column);
// The hint of column 10 for a result text.
std::string ResultTextHint(std::string_view resultText);
// The column choice a fresh installation starts with, and the one "Select Default" sets.
TResultColumnSet InitialResultColumnChoice();
TResultColumnSet DefaultResultColumnChoice();
// Whether a column sorts by number (else by text).
bool ResultColumnSortsAsNumber(int column);
// The outcome text as written into column 10 at the end of a test: a text with a
// double-quoted part inside it keeps only what comes before the first double quote.
std::string ResultOutcomeText(std::string_view text);

// The information that belongs to the table as a whole.
struct TResultInfo {
  std::string SequenceName;
  std::string CustomerName;
  std::string TestTimeRange;
  std::string ResultSummary = "Testresult: ---";
  friend bool operator==(const TResultInfo&, const TResultInfo&) = default;
};

struct TRowJudgement {
  bool Completed = false;
  bool HasFrames = false;
  bool DelayOk = true;
  bool JitterOk = true;
  bool LossOk = true;
  bool Passed() const { return DelayOk && JitterOk && LossOk; }
};

// What the results page puts behind a failed test's result text: " Delay!", " Jitter!"
// and " Loss!" for each limit it missed.
std::string FailureMarks(const TRowJudgement& j);

// A colour as 0xRRGGBB.
using TResultColour = std::optional<uint32_t>;

class TResultTable {
 public:
  // limits and settings must outlive the table. The table starts empty (reset without
  // re-applying the column choice, all columns shown).
  TResultTable(TTestTypeLimits& limits, const TResultSettings& settings);

  // Numbers are written and read with this separator (default: the locale's).
  char DecimalSeparator() const { return decimalSeparator_; }
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // The name of the device whose broadcast loss columns 26 and 27 show; the titles
  // take it at the next reset.
  std::string DeviceName;
  TResultInfo Info;
  // The start time of the sequence the table belongs to (set by the runner, or by
  // loading results): it names the results files.
  LocalDateTime SequenceStartTime;
  // The call-quality estimates of the tests by test number (the rows keep their numbers
  // when sorted); emptied with the table.
  TTestQualityRecords Quality;

  void ResetResultTable(bool reapplyColumns);
  bool IsResultTableEmpty() const;
  // Room for the next test: false when the table holds kMaxResultTestRows test rows.
  bool AppendResultRow();
  // The current row (the last test row).
  void SetResultCell(int column, const std::string& text);
  std::string GetResultCell(int column) const;
  // Sets TestTimeRange to the sequence start and now; returns now.
  LocalDateTime UpdateTestTimeRange(const LocalDateTime& now);

  TRowJudgement JudgeResultRow(int row);
  // The colour of a test row's cell; none for the header and summary rows. Working
  // out the colour of column 10 of a completed, failed row appends its failure marks.
  TResultColour GetResultCellColour(int row, int column);
  // The hint of a cell (column 10's is built from the row's result text).
  std::string GetResultCellHint(int row, int column) const;
  void CalculateAverages();
  // A cell's number: blanks, "%", double quotes and "msecs" are ignored; empty or
  // unparsable text reads as 0.
  double ParseResultNumber(std::string_view text) const;
  // Fixed-point with one decimal, in exponent form only when the value has more
  // integer digits than significantDigits.
  std::string FormatFixed1(double value, int significantDigits) const;
  // part / total * 100 written as column 14 is ("12.5%"); 0 outside 0..100.
  std::string FormatPercent(double part, double total) const;
  // One test row as the small HTML table of the single-test page.
  std::string BuildSingleResultTableHtml(int row);

  // Sorts the test rows by column: ascending at the first click on a column, then
  // toggling. Returns whether the order applied is ascending.
  bool SortByColumn(int column);
  void SortTestRows(int column, bool ascending);

  // The column choice (the chooser's check boxes) and the columns the view shows.
  TResultColumnSet ColumnChoice = InitialResultColumnChoice();
  const TResultColumnSet& ShownColumns() const { return shown_; }
  void ShowAllColumns() { shown_.fill(true); }
  void ApplyColumnChoice() { shown_ = ColumnChoice; }

  // Whether the view shows the table (else the empty-table text).
  bool Shown() const { return visible_; }
  void SetShown(bool shown) { visible_ = shown; }

  // Raw access for the files, the reports and the view.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int TestRowCount() const { return RowCount() - 2; }
  int SummaryRow() const { return RowCount() - 1; }
  const std::string& Cell(int column, int row) const { return rows_[row][column]; }
  void SetCell(int column, int row, std::string text) { rows_[row][column] = std::move(text); }
  const TResultCells& Row(int row) const { return rows_[row]; }
  // Replaces all rows (header, test rows, summary). rows must hold at least three.
  void SetRows(std::vector<TResultCells> rows);
  // Inserts a test row before the summary row; false when the table is full.
  bool InsertTestRow(TResultCells cells);

 private:
  // The number reading of the averages: "msecs", "secs", "%" and blanks are ignored.
  double ParseAverageNumber(std::string_view text) const;
  // Parses a whole decimal number with the table's separator.
  std::optional<double> ParseDecimal(std::string_view text) const;

  TTestTypeLimits& limits_;
  const TResultSettings& settings_;
  char decimalSeparator_;
  std::vector<TResultCells> rows_;
  TResultColumnSet shown_{};
  bool visible_ = false;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
};

}  // namespace corv
