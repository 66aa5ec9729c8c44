#pragma once
// The files of the results table: the results page, the results CSV with its INI side
// file, the plain text table, the results log file, the automatic saves of a sequence
// run (its own results page and the "LastResults" files), and loading and merging
// saved results.
//
// Every file is written whole and atomically: a save that fails leaves the old file as
// it was. A results file that cannot be read, or is damaged or foreign, is reported and
// changes nothing in the table. The questions and file dialogs of the results window
// are the window's; what is shown here is shown through the Dialogs given.
//
// Window thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "common/dialogs.h"
#include "results/result_log.h"
#include "results/result_settings.h"
#include "results/result_table.h"

namespace corv {

// Where the results saves tell the user what they do: the main window's status line.
class TMainStatus {
 public:
  virtual ~TMainStatus() = default;
  // An empty text clears the status.
  virtual void ShowMainStatus(const std::string& text) = 0;
};

// Reads a date-time written in the program's format ("dd.mm.yyyy hh:mm:ss", the time
// optional, hours and minutes without seconds allowed). Nothing when it does not parse.
std::optional<LocalDateTime> ParseDateTimeText(std::string_view text);

class TResultFiles {
 public:
  // Everything given must outlive this object. productLine heads every results page.
  TResultFiles(TResultTable& table, TResultLog& log, const TResultSettings& settings, TMainStatus& status,
               std::string productLine);

  // The results page of the table's run (its sequence name and start time).
  std::string GetResultsFileName() const;
  std::string GetLastResultsFileName() const;

  // The contents as they are written. The page works out the colours of the shown
  // columns, so a failed row's result text gets its failure marks. headerLines (the
  // report's header, the user's markup) go between the product line and the
  // information, closed by a rule; the information and the cells are written as text
  // (a cell's relative anchor stays a link).
  std::string ResultsPageHtml(const std::vector<std::string>& headerLines = {});
  std::string ResultsPlainText() const;

  // Each false with an error text naming the file (the old file untouched). The page's
  // folder is created first; when that fails a Prg_Error entry is logged.
  bool SaveResultsHtml(const std::string& path, std::string& error, const std::vector<std::string>& headerLines = {});
  // The CSV (extension ".CSV"), the INI side file (".INI") and the call-quality side file
  // (".quality.csv", quality_file.h) of a results file name.
  bool SaveResultsCsv(const std::string& path, std::string& error);
  bool SaveResultsText(const std::string& path, std::string& error);
  bool WriteResultInfo(const std::string& iniPath, std::string& error);
  // The side file's fields replace the table's where present; a time range that starts
  // with a date-time sets the sequence start time. False (nothing changed) when the
  // file exists but cannot be read.
  bool ReadResultInfo(const std::string& iniPath, std::string& error);

  // The automatic saves: results page, CSV and INI of the run (SaveResults) or the
  // "LastResults" files (SaveTempResults). Skipped quietly (false) when the folder
  // cannot be created; a file that cannot be written is logged as Prg_Error.
  bool SaveResults();
  bool SaveTempResults();
  // The results log beside the run's results page (extension ".LOG"), at the end of
  // a sequence; skipped quietly when the folder cannot be created.
  bool SaveResultsLog();
  // "Save Results" to a chosen name: the page for ".HTM" (in any case), the plain text
  // table for any other name; then the CSV and INI files.
  bool SaveResultsAs(const std::string& path, std::string& error);

  // Replaces the table by a results CSV file (and its INI side file). A damaged or
  // unreadable file is reported through dialogs and changes nothing; a file of more
  // than 1000 tests loads the first 1000, and says so. The call-quality side file comes
  // with it when there is one; a damaged one is logged and gives no estimates, it never
  // stops the loading. True when the table was loaded.
  bool LoadResults(const std::string& path, Dialogs& dialogs);
  // Appends the tests of a results CSV file (loads it when the table is empty), until
  // the table is full; then the averages. The added tests come without their estimates
  // (their numbers may repeat those of the table). True when the file was read.
  bool AddResults(const std::string& path, Dialogs& dialogs);

  // Whether the results window's "View" button is to be enabled (a page was written).
  bool ViewEnabled() const { return viewEnabled_; }
  void SetViewEnabled(bool enabled) { viewEnabled_ = enabled; }

 private:
  bool AutomaticSave(const std::string& name, const std::string& statusText, bool enablesView);
  // Reads and checks a results file; false after reporting it.
  bool ReadResultsFile(const std::string& path, Dialogs& dialogs, std::vector<TResultCells>& rows, bool adding);
  void ReportNotCompletelyLoaded(const std::string& path, Dialogs& dialogs);

  TResultTable& table_;
  TResultLog& log_;
  const TResultSettings& settings_;
  TMainStatus& status_;
  std::string productLine_;
  bool viewEnabled_ = false;
};

}  // namespace corv
