/*
 * Wires the results window to the table, log and files it owns, and serves the sequence runner
 * through TResultsPort. The constructor builds Table, Log, Files and the two sub-forms on the same
 * table, hooks each button and starts with an empty table. Each command or port call changes
 * Table, Log or Files first and then calls TableChanged. That toggles the empty-table label and
 * passes a TResultsTableChange to OnTableChanged for the view to redraw, resize or scroll.
 * sequence_ always points at the runner's state or at noSequence_, and UpdateCommands enables the
 * commands from it.
 */
#include "results/form_profile_results.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "results/html_pages.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

constexpr const char* kNotAvailable = "Not available in this version.";
constexpr const char* kResultFilesFilter = "Corvameter Result-Files|*.CSV";
constexpr const char* kLogFilesFilter = "Logfiles|*.LOG|Textfiles|*.TXT";

// False for an empty string; the error_code overload makes an unreadable or missing path false
// instead of throwing.
bool FolderExists(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

}  // namespace

// Files, the sub-forms and the print setup's file-name lambda take Table and Log by reference;
// Table and Log are declared before them in the class, so they are built first. The lambda asks
// Files for the name at each call, not once here.
TFormProfileResults::TFormProfileResults(const Services& services, TTestTypeLimits& limits, TResultSettings& settings,
                                         TMainStatus& status, TSettingsFileAccess& store, std::string productLine)
    : Form("FormProfileResults", kCaption),
      Table(limits, settings),
      Log(services, settings),
      Files(Table, Log, settings, status, productLine),
      CustomizeForm(services, Table, store),
      PrintSetupForm(services, Table, store, productLine, [this] { return Files.GetResultsFileName(); }),
      LblProfilename(*this, "LblProfilename"),
      EditCustomername(*this, "EditCustomername"),
      LblTestTimeRange(*this, "LblTestTimeRange"),
      LblTestResult(*this, "LblTestResult", "Testresult: ---"),
      LblEmptyTable(*this, "LblEmptyTable", std::string(kEmptyResultTableText)),
      MemoResults(*this, "MemoResults"),
      SpinEditMemoResultsMaxLineCount(*this, "SpinEditMemoResultsMaxLineCount", 2500, 100, 10000),
      BtnCustomize(*this, "BtnCustomize", "Customize"),
      BtnPrint(*this, "BtnPrint", "Print"),
      BtnSaveGrid(*this, "BtnSaveGrid", "Save Results"),
      BtnLoadResults(*this, "BtnLoadResults", "Load Results"),
      BtnAddResults(*this, "BtnAddResults", "Add Results"),
      BtnViewHTMLResults(*this, "BtnViewHTMLResults", "View"),
      BtnCalculateAverageValuesForAllTests(*this, "BtnCalculateAverageValuesForAllTests", "Calc. avg. for all tests"),
      BtnAutoSize(*this, "BtnAutoSize", "Autosize"),
      BtnGenerateHTMLReport(*this, "BtnGenerateHTMLReport", "Generate HTML Report"),
      BtnClearLog(*this, "BtnClearLog", "Delete Log"),
      BtnSaveLog(*this, "BtnSaveLog", "Save Log"),
      BtnOpenLog(*this, "BtnOpenLog", "Open"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      BtnClose(*this, "BtnClose", "Close"),
      services_(services),
      settings_(settings),
      sequence_(&noSequence_) {
  EditCustomername.SetHint("will be stored in test results");
  EditCustomername.SetStorage("FormProfileResults", "EditCustomername");
  SpinEditMemoResultsMaxLineCount.SetStorage("FormProfileResults", "SpinEditMemoResultsMaxLineCount");
  BtnCustomize.SetHint("Select columns to show");
  BtnViewHTMLResults.SetHint("View results stored in Webpages (Browser)");
  BtnViewHTMLResults.SetEnabled(false);
  BtnAutoSize.SetHint("Auto adjust column sizes");
  // Without a report window (ShowReportWindow) the button stays disabled.
  BtnGenerateHTMLReport.SetEnabled(false);

  // Every change goes straight into Table.Info; ShowInfo writes it back into the edit only when it
  // differs.
  EditCustomername.OnChange = [this] { Table.Info.CustomerName = EditCustomername.Text(); };
  // The line limit is stored in the shared settings object, not in this window.
  SpinEditMemoResultsMaxLineCount.OnChange = [this] {
    settings_.MemoResultsMaxLineCount = SpinEditMemoResultsMaxLineCount.Value();
  };
  BtnCustomize.OnClick = [this] { BtnCustomizeClick(); };
  BtnPrint.OnClick = [this] { BtnPrintClick(); };
  BtnSaveGrid.OnClick = [this] { BtnSaveGridClick(); };
  BtnLoadResults.OnClick = [this] { BtnLoadResultsClick(); };
  BtnAddResults.OnClick = [this] { BtnAddResultsClick(); };
  BtnViewHTMLResults.OnClick = [this] { BtnViewHTMLResultsClick(); };
  BtnGenerateHTMLReport.OnClick = [this] { BtnGenerateHTMLReportClick(); };
  BtnCalculateAverageValuesForAllTests.OnClick = [this] { BtnCalculateAverageValuesForAllTestsClick(); };
  BtnAutoSize.OnClick = [this] { BtnAutoSizeClick(); };
  BtnClearLog.OnClick = [this] { BtnClearLogClick(); };
  BtnSaveLog.OnClick = [this] { BtnSaveLogClick(); };
  BtnOpenLog.OnClick = [this] { BtnOpenLogClick(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };
  BtnClose.OnClick = [this] { BtnCloseClick(); };
  SetHelpAnchor("#TestResults");

  // The window opens on an empty table; ResetResults later resets it with true when a run starts.
  Table.ResetResultTable(false);
  ShowInfo();
  UpdateCommands();
}

TFormProfileResults::~TFormProfileResults() = default;

void TFormProfileResults::SetSequenceState(TResultsSequenceState* state) {
  // A null state falls back to noSequence_, so sequence_ is never null and no caller has to check
  // it.
  sequence_ = state ? state : &noSequence_;
  UpdateCommands();
}

void TFormProfileResults::TableChanged(TResultsTableChange change) {
  LblEmptyTable.SetVisible(!Table.Shown());
  if (OnTableChanged) OnTableChanged(change);
}

void TFormProfileResults::ShowInfo() {
  LblProfilename.SetCaption(Table.Info.SequenceName);
  if (EditCustomername.Text() != Table.Info.CustomerName) EditCustomername.SetText(Table.Info.CustomerName);
  LblTestTimeRange.SetCaption(Table.Info.TestTimeRange);
  LblTestResult.SetCaption(Table.Info.ResultSummary);
}

void TFormProfileResults::ShowLog() {
  MemoResults.SetLines(std::vector<std::string>(Log.Lines().begin(), Log.Lines().end()));
}

void TFormProfileResults::Refresh() {
  ShowInfo();
  ShowLog();
  UpdateCommands();
  TableChanged();
}

void TFormProfileResults::UpdateCommands() {
  const bool running = sequence_->SequenceRunning();
  BtnLoadResults.SetEnabled(!running);
  BtnAddResults.SetEnabled(!running);
  BtnSaveGrid.SetEnabled(sequence_->JudgedTestCount() != 0);
  BtnGenerateHTMLReport.SetEnabled(showReportWindow_ && sequence_->JudgedTestCount() != 0);
  // The view button is only ever switched on here: once enabled it stays so until OnShow
  // recomputes it.
  BtnViewHTMLResults.SetEnabled(BtnViewHTMLResults.Enabled() || Files.ViewEnabled());
}

void TFormProfileResults::OnShow() {
  const std::string runFolder = FolderPart(Files.GetResultsFileName());
  const std::string resultsDir = ResultsDirectory(settings_);
  // The run's own folder wins when it exists on disk; otherwise the dialogs start in the results
  // directory.
  dialogFolder_ = FolderExists(runFolder) ? runFolder : resultsDir;
  // A run's own folder holds pages to view; the bare results directory may hold none.
  BtnViewHTMLResults.SetEnabled(Files.ViewEnabled() || dialogFolder_ != resultsDir);
  const std::string sequenceName = sequence_->SequenceName();
  if (!sequenceName.empty()) Table.Info.SequenceName = sequenceName;
  // Averages are recomputed on showing only when no sequence runs and the table has more than two
  // rows.
  if (!sequence_->SequenceRunning() && Table.RowCount() > 2) Table.CalculateAverages();
  Refresh();
  TableChanged(TResultsTableChange::SizeColumns);
}

FileDialogOptions TFormProfileResults::DialogOptions(const std::string& filter) const {
  FileDialogOptions options;
  // Before the first showing dialogFolder_ is empty, so the results directory is used.
  options.InitialDir = dialogFolder_.empty() ? ResultsDirectory(settings_) : dialogFolder_;
  options.Filter = filter;
  return options;
}

// --- commands ---------------------------------------------------------------------

void TFormProfileResults::BtnCustomizeClick() {
  CustomizeForm.ShowModal();
  // When ShowModal runs modally, the chooser's hide has already applied the ticked columns, so the
  // new set is what gets sized.
  TableChanged(TResultsTableChange::SizeColumns);
}

void TFormProfileResults::BtnPrintClick() {
  PrintSetupForm.ShowModal();
  TableChanged();
}

void TFormProfileResults::BtnSaveGridClick() {
  FileDialogOptions options = DialogOptions("HTMLfiles|*.HTM|Textfiles|*.TXT");
  options.FileName = FileNamePart(Files.GetResultsFileName());
  options.OverwritePrompt = true;
  const std::optional<std::string> path = services_.dialogs.SaveFile(options);
  if (!path) return;
  std::string error;
  // UpdateCommands and TableChanged run whether or not the save succeeded.
  if (!Files.SaveResultsAs(*path, error)) services_.dialogs.Error(error);
  UpdateCommands();
  TableChanged();
}

void TFormProfileResults::BtnLoadResultsClick() {
  if (sequence_->SequenceRunning()) return;
  // A non-empty table is only replaced after the user confirms; No is the default answer.
  if (!Table.IsResultTableEmpty() &&
      !services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Overwrite current results?", MsgResult::No)) {
    return;
  }
  const std::optional<std::string> path = services_.dialogs.OpenFile(DialogOptions(kResultFilesFilter));
  if (!path) return;
  // On a false result the window is left as it was: no caption change and no refresh.
  if (!Files.LoadResults(*path, services_.dialogs)) return;
  SetCaption(std::string("Corvameter Profile Results - ") + FileNamePart(*path));
  Refresh();
  TableChanged(TResultsTableChange::SizeColumns);
}

void TFormProfileResults::BtnAddResultsClick() {
  if (sequence_->SequenceRunning()) return;
  // Adding to an empty table is the same as loading, and the overwrite question is skipped because
  // the table is empty.
  if (Table.IsResultTableEmpty()) {
    BtnLoadResultsClick();
    return;
  }
  const std::optional<std::string> path = services_.dialogs.OpenFile(DialogOptions(kResultFilesFilter));
  if (!path) return;
  if (!Files.AddResults(*path, services_.dialogs)) return;
  Refresh();
  // Scrolling is asked for only when the table has more than six rows, and before the columns are
  // sized.
  if (Table.RowCount() > 6) TableChanged(TResultsTableChange::ScrollToEnd);
  TableChanged(TResultsTableChange::SizeColumns);
}

void TFormProfileResults::BtnViewHTMLResultsClick() {
  const std::optional<std::string> path = services_.dialogs.OpenFile(DialogOptions("HTML-Files|*.HTM;*.HTML"));
  if (path) services_.browser.Open(*path);
}

void TFormProfileResults::BtnCalculateAverageValuesForAllTestsClick() {
  CalculateAverages();
}

void TFormProfileResults::BtnAutoSizeClick() {
  TableChanged(TResultsTableChange::SizeColumns);
}

void TFormProfileResults::BtnClearLogClick() {
  Log.Clear();
  ShowLog();
}

void TFormProfileResults::BtnSaveLogClick() {
  FileDialogOptions options = DialogOptions(kLogFilesFilter);
  // The log file name defaults to the results file's name with its extension changed to .LOG.
  options.FileName = ChangeFileExt(FileNamePart(Files.GetResultsFileName()), ".LOG");
  options.OverwritePrompt = true;
  const std::optional<std::string> path = services_.dialogs.SaveFile(options);
  if (!path) return;
  std::string error;
  if (!Log.SaveToFile(*path, error)) services_.dialogs.Error(error);
}

void TFormProfileResults::BtnOpenLogClick() {
  const std::optional<std::string> path = services_.dialogs.OpenFile(DialogOptions(kLogFilesFilter));
  if (!path) return;
  std::string error;
  // On a read error the memo is not refreshed.
  if (!Log.LoadFromFile(*path, error)) {
    services_.dialogs.Error(error);
    return;
  }
  ShowLog();
}

// --- table events -----------------------------------------------------------------

void TFormProfileResults::TitleClick(int column) {
  // Out-of-range columns are ignored, as is any click while a sequence runs, so rows never move
  // under the runner.
  if (sequence_->SequenceRunning() || column < 0 || column >= kResultColumns) return;
  Table.SortByColumn(column);
  TableChanged();
}

bool TFormProfileResults::CellEditable(int column, int row) const {
  // Row 0 is the header, and SummaryRow and the rows below it are not test rows. So only the
  // comment cells of rows 1 to SummaryRow - 1 are editable, and none while the table holds no
  // results.
  return column == TResultRow::UserComment && row >= 1 && row < Table.SummaryRow() && !Table.IsResultTableEmpty();
}

bool TFormProfileResults::EditCell(int column, int row, const std::string& text) {
  if (!CellEditable(column, row)) return false;
  Table.SetCell(column, row, text);
  TableChanged();
  return true;
}

void TFormProfileResults::AnchorClick(const std::string& href) {
  // Only a page of this run is opened: a cell of a loaded file may hold any anchor, and a
  // click must not send the user to another site, a mail program or elsewhere on the disk.
  if (href.empty() || !IsRelativeLink(href)) return;
  // The segment check runs on what DecodeRelativeLink returns, which is the same text that is
  // opened.
  const std::string path = DecodeRelativeLink(href);
  std::size_t start = 0;
  // Splits on '/' and rejects any segment that is exactly "..": "pages/../x.htm" returns at the
  // second segment, while "pages/..x.htm" is opened. start <= size lets the last, possibly empty,
  // segment be checked too.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0) return;
    start = end + 1;
  }
  services_.browser.Open(FolderPart(Files.GetResultsFileName()) + path);
}

void TFormProfileResults::BtnGenerateHTMLReportClick() {
  if (!showReportWindow_) return;
  // While a sequence runs the report covers only completed tests, so the user must confirm first.
  if (sequence_->SequenceRunning() &&
      !services_.dialogs.AskYesNo(
          MsgIcon::Confirmation, "Test sequence is still running!\rCreate report of tests which are completed now ?")) {
    return;
  }
  showReportWindow_();
}

void TFormProfileResults::SetReportWindow(std::function<void()> show) {
  showReportWindow_ = std::move(show);
  // Commands are refreshed so the report button follows whether a report window exists.
  UpdateCommands();
}

// --- TResultsPort -----------------------------------------------------------------

void TFormProfileResults::ResetResults(const std::string& sequenceName, const std::string& deviceName,
                                       const LocalDateTime& start) {
  // The run's name, device and start are stored before ResetResultTable(true) runs; then the log
  // is cleared and everything is shown again.
  Table.DeviceName = deviceName;
  Table.Info.SequenceName = sequenceName;
  Table.SequenceStartTime = start;
  Table.ResetResultTable(true);
  Log.Clear();
  Refresh();
}

bool TFormProfileResults::AppendResultRow() {
  const bool ok = Table.AppendResultRow();
  // The view is told of a change even when the append fails; the caller gets the table's result.
  TableChanged();
  return ok;
}

void TFormProfileResults::SetResultCell(int column, const std::string& text) {
  Table.SetResultCell(column, text);
  TableChanged();
}

std::string TFormProfileResults::GetResultCell(int column) const {
  return Table.GetResultCell(column);
}

void TFormProfileResults::AddResultLogLine(const std::string& text) {
  Log.AddResultLogLine(text);
  ShowLog();
}

TRowJudgement TFormProfileResults::JudgeCurrentRow() {
  // The test row just above the summary row is the current one.
  return Table.JudgeResultRow(Table.SummaryRow() - 1);
}

LocalDateTime TFormProfileResults::UpdateTestTimeRange() {
  // The time comes from the clock service, and the value the table returns is passed on to the
  // runner.
  const LocalDateTime now = Table.UpdateTestTimeRange(services_.clock.Now());
  ShowInfo();
  return now;
}

void TFormProfileResults::SetResultSummary(const std::string& text) {
  Table.Info.ResultSummary = text;
  ShowInfo();
}

void TFormProfileResults::CalculateAverages() {
  Table.CalculateAverages();
  TableChanged();
}

bool TFormProfileResults::SaveResults() {
  const bool ok = Files.SaveResults();
  // Commands are refreshed after a save; SaveTempResults below does not do this.
  UpdateCommands();
  return ok;
}

bool TFormProfileResults::SaveTempResults() {
  return Files.SaveTempResults();
}

}  // namespace corv
