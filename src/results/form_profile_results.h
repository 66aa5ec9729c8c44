#pragma once
// The results window (caption "Corvameter Profile Results:"): the results table with
// its information above it, the results log on the page "Text View", and the commands
// to choose columns, print, save, load and add results, view saved pages and keep the
// log. It is the view of the table, its log and its files; the sequence runner reaches
// them through TResultsPort, which the window implements, so that what it shows is
// always what the runner wrote.
//
// Window thread only.
#include <functional>
#include <memory>
#include <string>

#include "common/form.h"
#include "common/services.h"
#include "results/form_customize_result_grid.h"
#include "results/form_profile_results_print_setup.h"
#include "results/result_files.h"
#include "results/result_log.h"
#include "results/result_settings.h"
#include "results/result_table.h"
#include "results/results_port.h"
#include "results/settings_file_access.h"
#include "results/test_type_limits.h"

namespace corv {

// What the table view is to do after a change of the table.
enum class TResultsTableChange {
  Cells,        // cells, rows or shown columns changed: redraw
  SizeColumns,  // size the columns to their contents
  ScrollToEnd,  // bring the fifth row from the bottom into view
};

class TFormProfileResults final : public Form, public TResultsPort {
 public:
  static constexpr const char* kCaption = "Corvameter Profile Results:";

  // Everything given must outlive the window. settings is the program's copy of the
  // configuration window's results settings; the window keeps the log length in it.
  TFormProfileResults(const Services& services, TTestTypeLimits& limits, TResultSettings& settings, TMainStatus& status,
                      TSettingsFileAccess& store, std::string productLine);
  ~TFormProfileResults() override;

  TResultTable Table;
  TResultLog Log;
  TResultFiles Files;
  TFormCustomizeResultGrid CustomizeForm;
  TFormProfileResultsPrintSetup PrintSetupForm;

  Label LblProfilename;
  Edit EditCustomername;
  Label LblTestTimeRange;
  Label LblTestResult;
  // "Table of test results is empty.", shown in the table's place while it is empty.
  Label LblEmptyTable;
  // The results log on the page "Text View".
  Memo MemoResults;
  SpinEdit SpinEditMemoResultsMaxLineCount;
  Button BtnCustomize;
  Button BtnPrint;
  Button BtnSaveGrid;
  Button BtnLoadResults;
  Button BtnAddResults;
  Button BtnViewHTMLResults;
  Button BtnCalculateAverageValuesForAllTests;
  Button BtnAutoSize;
  Button BtnGenerateHTMLReport;
  Button BtnClearLog;
  Button BtnSaveLog;
  Button BtnOpenLog;
  Button BtnHelp;
  Button BtnClose;

  void BtnCustomizeClick();
  void BtnPrintClick();
  void BtnSaveGridClick();
  void BtnLoadResultsClick();
  void BtnAddResultsClick();
  void BtnViewHTMLResultsClick();
  // Opens the report window modally; while a sequence runs, after asking.
  void BtnGenerateHTMLReportClick();
  void BtnCalculateAverageValuesForAllTestsClick();
  void BtnAutoSizeClick();
  void BtnClearLogClick();
  void BtnSaveLogClick();
  void BtnOpenLogClick();
  void BtnCloseClick() { Hide(); }

  // A click on a column title: sorts the test rows, unless a sequence runs.
  void TitleClick(int column);
  // Whether a cell may be edited (only column 11 of a test row).
  bool CellEditable(int column, int row) const;
  // The user's text for a cell; refused (false) where editing is not allowed.
  bool EditCell(int column, int row, const std::string& text);
  // A click on an anchor in a cell: its target, relative to the folder of the run's
  // results page, opened by the desktop's handler. Only a relative link that stays in
  // that folder is opened; any other is ignored.
  void AnchorClick(const std::string& href);
  // The folder the save and open dialogs start in.
  const std::string& DialogFolder() const { return dialogFolder_; }

  // The runner's state; without one no sequence runs and none has judged a test.
  void SetSequenceState(TResultsSequenceState* state);
  // The drawing of printouts (a ui class); without one printing is not available.
  void SetPrinter(TResultPrinter* printer) { PrintSetupForm.SetPrinter(printer); }
  // What opens the report window modally (the program's); without it there is no report.
  void SetReportWindow(std::function<void()> show);
  // The view listens to the table.
  std::function<void(TResultsTableChange change)> OnTableChanged;
  // Shows the table's information and log again after changes made to them directly.
  void Refresh();

  // TResultsPort
  void ResetResults(const std::string& sequenceName, const std::string& deviceName,
                    const LocalDateTime& start) override;
  bool AppendResultRow() override;
  void SetResultCell(int column, const std::string& text) override;
  std::string GetResultCell(int column) const override;
  bool IsResultTableEmpty() const override { return Table.IsResultTableEmpty(); }
  void AddResultLogLine(const std::string& text) override;
  void SetTestQuality(const TTestQuality& quality) override { Table.Quality[quality.TestNumber] = quality; }
  TRowJudgement JudgeCurrentRow() override;
  LocalDateTime UpdateTestTimeRange() override;
  void SetResultSummary(const std::string& text) override;
  void CalculateAverages() override;
  std::string GetResultsFileName() const override { return Files.GetResultsFileName(); }
  std::string CurrentRowTableHtml() override { return Table.BuildSingleResultTableHtml(Table.SummaryRow() - 1); }
  bool SaveResults() override;
  bool SaveTempResults() override;
  bool SaveResultsLog() override { return Files.SaveResultsLog(); }

 protected:
  void OnShow() override;

 private:
  void TableChanged(TResultsTableChange change = TResultsTableChange::Cells);
  void ShowInfo();
  void ShowLog();
  void UpdateCommands();
  std::function<void()> showReportWindow_;
  FileDialogOptions DialogOptions(const std::string& filter) const;

  Services services_;
  TResultSettings& settings_;
  TNoResultsSequence noSequence_;
  TResultsSequenceState* sequence_;
  std::string dialogFolder_;
};

}  // namespace corv
