/*
 * Saves and loads the results table through its files. Saving writes an HTML page or plain text,
 * then the CSV, the INI information file and the call-quality side file beside it, each through
 * WriteFileAtomic. Loading reads the CSV and the INI first and changes the table only when both
 * were read; the quality file comes last and can only cost its estimates. AddResults inserts the
 * test rows of another file into a table that is not empty. Failures are logged, returned as error
 * text or shown through the given dialogs.
 */
#include "results/result_files.h"

#include <cstring>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "results/html_pages.h"
#include "results/log_entry_type.h"
#include "results/program_log.h"
#include "results/quality_file.h"
#include "results/result_csv.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

constexpr std::string_view kInfoSection = "INFO";

// A header title or cell as plain text: line breaks and bold tags go.
std::string PlainCellText(std::string_view cell) {
  // "<BR>" becomes a space, the bold tags vanish, and line breaks and tabs become spaces, so each
  // cell stays on one line of the text table.
  std::string text = ReplaceAll(ReplaceAll(ReplaceAll(cell, "<BR>", " "), "<B>", ""), "</B>", "");
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

std::string HexColour(uint32_t colour) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(6, '0');
  // Only the low 24 bits are written, as six upper-case hex digits: 0xFF8000 gives "FF8000".
  for (int i = 5; i >= 0; --i, colour >>= 4) text[i] = kDigits[colour & 0xF];
  return text;
}

// Creates the folder of a file with its missing parents; quiet.
bool MakeFolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  // A bare file name needs no folder.
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // create_directories reports false for a folder that already exists, so the result is judged by
  // whether the folder is there afterwards.
  return std::filesystem::is_directory(folder, ec);
}

bool ParseNumber(std::string_view text, std::size_t& at, std::size_t minDigits, std::size_t maxDigits, int& value) {
  std::size_t digits = 0;
  value = 0;
  // At most maxDigits digits are taken and further digits stay for the next step; with no digit
  // the value is 0 and the check against minDigits decides.
  while (at < text.size() && digits < maxDigits && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    ++digits;
  }
  return digits >= minDigits;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

struct InfoRead {
  TResultInfo Info;
  LocalDateTime Start;
};

// Keys missing from the INI keep the values read already holds, which the callers fill from the
// table.
bool ReadInfoInto(const std::string& iniPath, InfoRead& read, std::string& error) {
  IniFile ini(iniPath);
  if (!ini.Load()) {
    error = ini.Error();
    return false;
  }
  read.Info.SequenceName = ini.ReadString(kInfoSection, "Profilename", read.Info.SequenceName);
  read.Info.CustomerName = ini.ReadString(kInfoSection, "Customername", read.Info.CustomerName);
  read.Info.TestTimeRange = ini.ReadString(kInfoSection, "TestTimeRange", read.Info.TestTimeRange);
  read.Info.ResultSummary = ini.ReadString(kInfoSection, "TestResult", read.Info.ResultSummary);
  // The range starts with the sequence's start time: a loaded run is saved again under
  // its own name.
  const std::string& range = read.Info.TestTimeRange;
  const std::size_t dash = range.find(" - ");
  if (dash != std::string::npos) {
    // The part up to and including " - " is capped at 30 characters, then trailing spaces and
    // dashes are cut off before parsing.
    std::string start = Utf8Left(range.substr(0, dash + 3), 30);
    while (!start.empty() && (start.back() == ' ' || start.back() == '-')) start.pop_back();
    // A start that does not parse leaves read.Start as it was.
    if (const auto parsed = ParseDateTimeText(start)) read.Start = *parsed;
  }
  error.clear();
  return true;
}

// The estimates saved beside a results file. Results of an older run have none, and a
// damaged side file only costs its estimates: the results themselves load all the same.
TTestQualityRecords ReadQualityFile(const std::string& resultsPath) {
  TTestQualityRecords records;
  const std::string name = QualityFileName(resultsPath);
  std::error_code ec;
  // A missing side file is normal and gives no records and no warning.
  if (!std::filesystem::exists(name, ec)) return records;
  const WholeFile file = ReadWholeFileChecked(name);
  std::string error;
  if (!file.Ok()) {
    error = file.NotRegular ? std::string("it is not a regular file") : std::strerror(file.Error);
  } else if (!IsValidUtf8(file.Content)) {
    error = "it is not UTF-8 text";
  } else {
    // On failure ParseQualityFile leaves the local map empty, so any error returns no records.
    ParseQualityFile(file.Content, records, error);
  }
  if (!error.empty()) {
    LogMessage(TLogEntryType::Prg_Warning, "",
               "The call-quality file \"" + name + "\" was not read (" + error + "): the results have no estimates.");
  }
  return records;
}

}  // namespace

std::optional<LocalDateTime> ParseDateTimeText(std::string_view text) {
  LocalDateTime value;
  std::size_t at = 0;
  // Accepts "D.M.YYYY" with one or two digits for day and month and exactly four for the year,
  // then optionally " H:MM" and optionally ":SS".
  if (!ParseNumber(text, at, 1, 2, value.Day) || !Expect(text, at, '.') || !ParseNumber(text, at, 1, 2, value.Month) ||
      !Expect(text, at, '.') || !ParseNumber(text, at, 4, 4, value.Year)) {
    return std::nullopt;
  }
  if (at < text.size()) {
    if (!Expect(text, at, ' ') || !ParseNumber(text, at, 1, 2, value.Hour) || !Expect(text, at, ':') ||
        !ParseNumber(text, at, 2, 2, value.Minute)) {
      return std::nullopt;
    }
    if (at < text.size() && (!Expect(text, at, ':') || !ParseNumber(text, at, 2, 2, value.Second))) {
      return std::nullopt;
    }
    // Anything left after the time makes the text invalid.
    if (at != text.size()) return std::nullopt;
  }
  if (value.Year < 1 || value.Month < 1 || value.Month > 12 || value.Day < 1 || value.Hour > 23 || value.Minute > 59 ||
      value.Second > 59) {
    return std::nullopt;
  }
  const LocalDateTime normal = NormalizeDateTime(value);
  // 31.02. would roll over into March: no such date.
  if (normal.Day != value.Day || normal.Month != value.Month) return std::nullopt;
  return normal;
}

TResultFiles::TResultFiles(TResultTable& table, TResultLog& log, const TResultSettings& settings, TMainStatus& status,
                           std::string productLine)
    : table_(table), log_(log), settings_(settings), status_(status), productLine_(std::move(productLine)) {}

std::string TResultFiles::GetResultsFileName() const {
  return corv::GetResultsFileName(settings_, table_.Info.SequenceName, table_.SequenceStartTime);
}

std::string TResultFiles::GetLastResultsFileName() const {
  return corv::GetLastResultsFileName(settings_);
}

std::string TResultFiles::ResultsPageHtml(const std::vector<std::string>& headerLines) {
  const TResultInfo& info = table_.Info;
  std::string page =
      "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n"
      "<TITLE>Corvameter Profile Results</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
  // The product line is inserted as it is, without HtmlText.
  page += "<CENTER><SMALL><I>" + productLine_ + "</I></SMALL></CENTER>\r<hr>";
  // The report's header is the user's own markup.
  if (!headerLines.empty()) {
    for (const std::string& line : headerLines) page += line + "\r";
    page += "<hr>\r";
  }
  page += "<B> Customername: " + HtmlText(info.CustomerName) + "</B> <BR>\r";
  page += "<B> Test Time: " + HtmlText(info.TestTimeRange) + "</B> <BR> \r";
  page += "<B> Name of Test-Sequence: " + HtmlText(info.SequenceName) + "</B> <P>\r\n";
  page += "<TABLE WIDTH=\"100%\" BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"2\">\r\n";
  // Hidden columns are left out of the page entirely.
  const TResultColumnSet& shown = table_.ShownColumns();
  for (int r = 0; r < table_.RowCount(); ++r) {
    page += "<TR>";
    for (int c = 0; c < kResultColumns; ++c) {
      if (!shown[c]) continue;
      const TResultColour colour = table_.GetResultCellColour(r, c);
      // A cell without a colour gets a plain "<TD>".
      page += colour ? "<TD BGCOLOR=\"#" + HexColour(*colour) + "\">" : std::string("<TD>");
      page += r == 0 ? ResultHeaderHtml(table_.Cell(c, r)) : ResultCellHtml(table_.Cell(c, r));
      page += "</TD>";
    }
    page += "</TR>\r\n";
  }
  page += "</TABLE>\r\n";
  // The details section is written only when it is switched on and the log holds at least two
  // lines.
  if (settings_.SaveDetailsInHTMLResults && log_.Lines().size() >= 2) {
    page += "<P> <H2>Details:</H2><P>\r<pre>\r";
    for (const std::string& line : log_.Lines()) page += HtmlText(line) + "\r";
    page += "</pre>\r\n";
  }
  page += "</BODY>\r\n</HTML>\r\n";
  return page;
}

std::string TResultFiles::ResultsPlainText() const {
  const TResultColumnSet& shown = table_.ShownColumns();
  // Widths are counted in UTF-8 characters over the shown columns, so every column lines up and
  // the padding at the end of a line is cut off.
  std::array<std::size_t, kResultColumns> widths{};
  std::vector<std::array<std::string, kResultColumns>> cells(table_.RowCount());
  for (int r = 0; r < table_.RowCount(); ++r) {
    for (int c = 0; c < kResultColumns; ++c) {
      if (!shown[c]) continue;
      cells[r][c] = PlainCellText(table_.Cell(c, r));
      widths[c] = std::max(widths[c], Utf8Length(cells[r][c]));
    }
  }
  std::string text;
  for (const auto& row : cells) {
    std::string line;
    bool first = true;
    for (int c = 0; c < kResultColumns; ++c) {
      if (!shown[c]) continue;
      if (!first) line += "  ";
      line += PadRight(row[c], widths[c]);
      first = false;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\r\n";
  }
  return text;
}

bool TResultFiles::SaveResultsHtml(const std::string& path, std::string& error,
                                   const std::vector<std::string>& headerLines) {
  if (!MakeFolderOf(path)) {
    error = "Cannot create directory for saving HTML results: \"" + FolderPart(path) + "\"";
    LogMessage(TLogEntryType::Prg_Error, "", error);
    return false;
  }
  return WriteFileAtomic(path, ResultsPageHtml(headerLines), error);
}

bool TResultFiles::SaveResultsCsv(const std::string& path, std::string& error) {
  // Every column goes into the file, whatever the view shows; the view then shows the
  // user's choice again.
  const bool written = WriteFileAtomic(ChangeFileExt(path, ".CSV"), ResultsCsvText(table_), error);
  // This runs whether or not the CSV was written.
  table_.ApplyColumnChoice();
  if (!written) return false;
  // CSV, INI and quality file are written in this order; the first failure stops the rest and
  // leaves its text in error.
  if (!WriteResultInfo(ChangeFileExt(path, ".INI"), error)) return false;
  return WriteFileAtomic(QualityFileName(path), QualityFileText(table_), error);
}

bool TResultFiles::SaveResultsText(const std::string& path, std::string& error) {
  return WriteFileAtomic(path, ResultsPlainText(), error);
}

bool TResultFiles::WriteResultInfo(const std::string& iniPath, std::string& error) {
  IniFile ini(iniPath);
  // A side file that cannot be read is not replaced: it may be something else.
  if (!ini.Load()) {
    error = ini.Error();
    return false;
  }
  const TResultInfo& info = table_.Info;
  ini.WriteString(kInfoSection, "Profilename", info.SequenceName);
  ini.WriteString(kInfoSection, "Customername", info.CustomerName);
  ini.WriteString(kInfoSection, "TestTimeRange", info.TestTimeRange);
  ini.WriteString(kInfoSection, "TestResult", info.ResultSummary);
  if (!ini.Save()) {
    error = ini.Error();
    return false;
  }
  error.clear();
  return true;
}

bool TResultFiles::ReadResultInfo(const std::string& iniPath, std::string& error) {
  // Reading starts from the table's current values, and the table is changed only when the read
  // succeeded.
  InfoRead read{table_.Info, table_.SequenceStartTime};
  if (!ReadInfoInto(iniPath, read, error)) return false;
  table_.Info = std::move(read.Info);
  table_.SequenceStartTime = read.Start;
  return true;
}

bool TResultFiles::AutomaticSave(const std::string& name, const std::string& statusText, bool enablesView) {
  // A folder that cannot be created ends the save without a log entry or a status text.
  if (!MakeFolderOf(name)) return false;
  status_.ShowMainStatus(statusText);
  std::string error;
  // A failed HTML page does not stop the CSV save; each failure is logged and either one makes the
  // result false.
  bool ok = SaveResultsHtml(name, error);
  if (!ok) LogMessage(TLogEntryType::Prg_Error, "", error);
  // The view is enabled even when the page failed.
  if (enablesView) viewEnabled_ = true;
  if (!SaveResultsCsv(name, error)) {
    LogMessage(TLogEntryType::Prg_Error, "", error);
    ok = false;
  }
  status_.ShowMainStatus("");
  return ok;
}

bool TResultFiles::SaveResults() {
  return AutomaticSave(GetResultsFileName(), "Saving test results...", true);
}

bool TResultFiles::SaveTempResults() {
  // Writes to "LastResults.htm" and its companions, and leaves the view state alone.
  return AutomaticSave(GetLastResultsFileName(), "Saving temp. test results...", false);
}

bool TResultFiles::SaveResultsLog() {
  const std::string name = ChangeFileExt(GetResultsFileName(), ".LOG");
  if (!MakeFolderOf(name)) return false;
  std::string error;
  if (!log_.SaveToFile(name, error)) {
    LogMessage(TLogEntryType::Prg_Error, "", error);
    return false;
  }
  return true;
}

bool TResultFiles::SaveResultsAs(const std::string& path, std::string& error) {
  const std::size_t dot = path.rfind('.');
  // Only a final ".HTM" in the file name, in any case, makes a page: "x.html" gives ".HTML" and is
  // saved as text.
  const bool page =
      dot != std::string::npos && path.find('/', dot) == std::string::npos && UpperAscii(path.substr(dot)) == ".HTM";
  if (page) {
    if (!SaveResultsHtml(path, error)) return false;
    viewEnabled_ = true;
  } else if (!SaveResultsText(path, error)) {
    return false;
  }
  // The CSV, INI and quality files follow either kind of save.
  return SaveResultsCsv(path, error);
}

bool TResultFiles::ReadResultsFile(const std::string& path, Dialogs& dialogs, std::vector<TResultCells>& rows,
                                   bool adding) {
  const WholeFile file = ReadWholeFileChecked(path);
  // When adding, any read failure gets the shorter message.
  if (!file.Ok() && adding) {
    dialogs.Error("Add Results: File \"" + path + "\" could not be opened!");
    return false;
  }
  if (!file.Ok()) {
    dialogs.Error("The results file \"" + path + "\" could not be read: " +
                  (file.NotRegular ? std::string("it is not a regular file") : std::strerror(file.Error)) + ".");
    return false;
  }
  std::string text = file.Content;
  // Text that is not valid UTF-8 is read as Latin-1.
  if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
  std::string error;
  if (!ParseResultsCsv(text, rows, error)) {
    dialogs.Error("The file \"" + path + "\" is no results table: " + error + ". The results were not changed.");
    return false;
  }
  return true;
}

void TResultFiles::ReportNotCompletelyLoaded(const std::string& path, Dialogs& dialogs) {
  const std::string text = "Result Grid can hold max. " + std::to_string(kMaxResultTestRows) + " Tests. File \"" +
                           path + "\" not completely loaded.";
  LogMessage(TLogEntryType::Prg_Warning, "", text);
  dialogs.Message(MsgIcon::Warning, text);
}

bool TResultFiles::LoadResults(const std::string& path, Dialogs& dialogs) {
  std::vector<TResultCells> rows;
  if (!ReadResultsFile(path, dialogs, rows, false)) return false;
  InfoRead info{table_.Info, table_.SequenceStartTime};
  std::string error;
  if (!ReadInfoInto(ChangeFileExt(path, ".INI"), info, error)) {
    dialogs.Error("The information file of the results \"" + path + "\" could not be read: " + error +
                  ". The results were not changed.");
    return false;
  }
  // With M as kMaxResultTestRows, a file of M + 5 rows keeps its header, its first M tests and its
  // summary, M + 2 rows in all.
  const bool tooMany = static_cast<int>(rows.size()) - 2 > kMaxResultTestRows;
  if (tooMany) rows.erase(rows.begin() + 1 + kMaxResultTestRows, rows.end() - 1);
  // Only header and summary remain; the placeholder row makes the table count as empty.
  if (rows.size() == 2) {
    // No test in the file: the table is empty, as after a reset.
    TResultCells placeholder;
    placeholder[0] = std::string(kResultPlaceholder);
    rows.insert(rows.begin() + 1, std::move(placeholder));
  }
  // SetRows runs while every column is shown, and the user's column choice is applied again
  // afterwards.
  table_.ShowAllColumns();
  table_.SetRows(std::move(rows));
  table_.ApplyColumnChoice();
  table_.Info = std::move(info.Info);
  table_.SequenceStartTime = info.Start;
  // The quality file is read after the table is replaced; a bad one only logs a warning.
  table_.Quality = ReadQualityFile(path);
  table_.SetShown(!table_.IsResultTableEmpty());
  if (tooMany) ReportNotCompletelyLoaded(path, dialogs);
  return true;
}

bool TResultFiles::AddResults(const std::string& path, Dialogs& dialogs) {
  // Adding to an empty table is a full load, INI information included.
  if (table_.IsResultTableEmpty()) return LoadResults(path, dialogs);
  std::vector<TResultCells> rows;
  if (!ReadResultsFile(path, dialogs, rows, true)) return false;
  // Row 0 (header) and the last row (summary) are skipped.
  for (std::size_t r = 1; r + 1 < rows.size(); ++r) {
    // The limit is checked before each insert, and it is reported once when reached.
    if (table_.TestRowCount() >= kMaxResultTestRows) {
      ReportNotCompletelyLoaded(path, dialogs);
      break;
    }
    table_.InsertTestRow(std::move(rows[r]));
  }
  // The averages are calculated again over the enlarged table.
  table_.CalculateAverages();
  table_.SetShown(!table_.IsResultTableEmpty());
  return true;
}

}  // namespace corv
