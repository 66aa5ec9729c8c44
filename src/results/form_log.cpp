/*
 * Runs the program log window over a grid whose column 0 holds each entry's type name; filtering,
 * row colours and the count label all read that name back. Each showing refreshes the save folder
 * and entry counter, refills the filter list with "All events" and every type from Prg_Error to
 * Receiver_Status, shows all rows and sizes the columns. The entries belong to ProgramLog:
 * clearing goes through it, and viewing opens that day's text log through the browser service.
 */
#include "results/form_log.h"

#include <sys/stat.h>
#include <cmath>

#include "common/atomic_file.h"
#include "common/grid_files.h"
#include "common/rounding.h"
#include "common/services.h"
#include "common/text.h"
#include "common/vocabulary.h"
#include "results/log_entry_type.h"
#include "results/program_log.h"

namespace corv {

namespace {

constexpr const char* kAllEvents = "All events";
// The narrowest the log table is made by "Autosize".
constexpr int kTableMinWidth = 400;

}  // namespace

TFormLog::TFormLog(ProgramLog& log, const Services& services)
    : Form("FormLog", "Log:"),
      StringGridLog(*this, "StringGridLog", 4, 2, 1),
      ComboBoxFilter(*this, "ComboBoxFilter"),
      LblLogEntryCount(*this, "LblLogEntryCount", "nnn entries"),
      BtnAutoSize(*this, "BtnAutoSize", "Autosize"),
      CheckBoxNotSizeMsgCol(*this, "CheckBoxNotSizeMsgCol", "Do not change size of message column", true),
      BtnSaveErrorLog(*this, "BtnSaveErrorLog", "Save Log"),
      BtnClearErrorLog(*this, "BtnClearErrorLog", "Clear Log"),
      BtnViewTextLog(*this, "BtnViewTextLog", "View logfile as text"),
      BtnOK(*this, "BtnOK", "OK"),
      log_(log),
      services_(services) {
  ComboBoxFilter.OnChange = [this] { ComboBoxFilterChange(); };
  BtnAutoSize.OnClick = [this] { BtnAutoSizeClick(); };
  BtnSaveErrorLog.OnClick = [this] { BtnSaveErrorLogClick(); };
  BtnClearErrorLog.OnClick = [this] { BtnClearErrorLogClick(); };
  BtnViewTextLog.OnClick = [this] { BtnViewTextLogClick(); };
  BtnOK.OnClick = [this] { BtnOKClick(); };
  SetHelpAnchor("#ProgramLog");
}

void TFormLog::OnShow() {
  saveFolder_ = log_.DailyLogFolder(services_.clock.Now());
  // The counter is set to the grid's rows below the header, so the count label's second figure
  // matches the table.
  log_.SetEntryCounter(StringGridLog.RowCount() - StringGridLog.FixedRows());
  std::vector<std::string> items{kAllEvents};
  // Relies on the entry types from Prg_Error to Receiver_Status being consecutive enum values;
  // list item i is then type Prg_Error + i - 1.
  for (int t = static_cast<int>(TLogEntryType::Prg_Error); t <= static_cast<int>(TLogEntryType::Receiver_Status); ++t) {
    items.push_back(LogEntryTypeName(static_cast<TLogEntryType>(t)));
  }
  ComboBoxFilter.SetItems(items);
  // Setting the index to 0 runs ComboBoxFilterChange through OnChange; when it is already 0 the
  // handler is called directly, so either way all rows are shown and the label updated.
  if (ComboBoxFilter.ItemIndex() == 0) {
    ComboBoxFilterChange();
  } else {
    ComboBoxFilter.SetItemIndex(0);
  }
  SizeColumns();
}

int TFormLog::RowsShown() const {
  return StringGridLog.ShownRowCount() - StringGridLog.FixedRows();
}

void TFormLog::UpdateCountLabel() {
  LblLogEntryCount.SetCaption(std::to_string(RowsShown()) + "/" + std::to_string(log_.EntryCounter()) + " " +
                              Vocabulary("CmtEntries"));
}

void TFormLog::ColorRows() {
  const bool empty = log_.TableEmpty();
  for (int r = StringGridLog.FixedRows(); r < StringGridLog.RowCount(); ++r) {
    StringGridLog.SetRowColor(r,
                              empty ? DefaultColor : LogEntryTypeColor(LogEntryTypeFromName(StringGridLog.Cell(0, r))));
  }
}

void TFormLog::ComboBoxFilterChange() {
  const int index = ComboBoxFilter.ItemIndex();
  if (index <= 0) {
    StringGridLog.FilterRows([](int) { return true; });
    UpdateCountLabel();
    return;
  }
  const std::string name = ComboBoxFilter.SelectedText();
  // Matches are counted over all data rows before filtering, so a type with no entries never
  // leaves the grid empty; the user is told instead.
  int matches = 0;
  for (int r = StringGridLog.FixedRows(); r < StringGridLog.RowCount(); ++r) {
    matches += StringGridLog.Cell(0, r) == name ? 1 : 0;
  }
  if (matches == 0) {
    services_.dialogs.Information(std::string("No messages of this type found") + ".");
    ComboBoxFilter.SetItemIndex(0);  // runs this handler again and shows all rows
    return;
  }
  StringGridLog.FilterRows([this, &name](int r) { return StringGridLog.Cell(0, r) == name; });
  UpdateCountLabel();
}

void TFormLog::SizeColumns() {
  const ViewMetrics& metrics = Metrics();
  for (int c = 0; c < StringGridLog.ColCount(); ++c) {
    // Column 3 is the message column; with the box ticked it is only widened up to the log's
    // minimum width, never narrowed.
    const bool keepMessageWidth = c == 3 && CheckBoxNotSizeMsgCol.Checked();
    if (keepMessageWidth) {
      if (StringGridLog.ColWidth(c) < log_.MessageColumnMinWidth()) {
        StringGridLog.SetColWidth(c, log_.MessageColumnMinWidth());
      }
      continue;
    }
    int width = 0;
    // Every row is measured, including the header and rows hidden by the filter, and no margin is
    // added to the widest text.
    for (int r = 0; r < StringGridLog.RowCount(); ++r) {
      width = std::max(width, metrics.TextWidth(StringGridLog.Cell(c, r)));
    }
    StringGridLog.SetColWidth(c, width);
  }
}

void TFormLog::BtnAutoSizeClick() {
  if (!Visible()) return;
  SizeColumns();
  int total = 0;
  for (int c = 0; c < StringGridLog.ColCount(); ++c) total += StringGridLog.ColWidth(c);
  // Worked example: four columns totalling 600 pixels give 600 + RoundHalfEven(6.8) + 5 = 612. A
  // total below 400 still yields 400, and a width not below the screen width is not applied.
  const int width =
      std::max(kTableMinWidth, total + static_cast<int>(RoundHalfEven(StringGridLog.ColCount() * 1.7)) + 5);
  if (width < Metrics().ScreenWidth()) SetWidth(width);
}

bool TFormLog::SaveLogTo(const std::string& path, std::string& error) const {
  const std::size_t dot = path.find_last_of('.');
  // The extension counts only if no '/' follows the last dot. "/logs/a.b/LOG" has its dot in a
  // folder name and is saved as text, "log.htm" is saved as HTML, and ".HTML" is not.
  const bool html =
      dot != std::string::npos && path.find('/', dot) == std::string::npos && EqualsNoCase(path.substr(dot), ".HTM");
  const std::string content =
      html ? GridToHtmlTable(StringGridLog, "Vantor Corvameter Program Log") : GridToCellText(StringGridLog);
  return WriteFileAtomic(path, content, error);
}

void TFormLog::BtnSaveErrorLogClick() {
  FileDialogOptions options;
  options.Title = "Save Vantor Corvameter Program Log";
  options.InitialDir = saveFolder_;
  options.FileName = "CORVAMETER_LOG.TXT";
  options.Filter = "Textfiles|*.TXT|HTML Files|*.HTM";
  options.OverwritePrompt = true;
  const auto path = services_.dialogs.SaveFile(options);
  if (!path) return;
  std::string error;
  if (!SaveLogTo(*path, error)) services_.dialogs.Error(error);
}

void TFormLog::BtnClearErrorLogClick() {
  // The question is the vocabulary word with its first letter upper-cased, then ": All events ?";
  // the log is reset only on Yes.
  const std::string question = FirstUpper(Vocabulary("CmtDelete")) + ": " + kAllEvents + " ?";
  if (services_.dialogs.AskYesNo(MsgIcon::Confirmation, question)) log_.ResetProgramLog();
}

void TFormLog::BtnViewTextLogClick() {
  const std::string path = log_.DailyLogPath(services_.clock.Now());
  struct stat st {};
  // A day with no text log yet fails stat, so the user gets an error naming the path instead of
  // the browser being asked to open it.
  if (stat(path.c_str(), &st) != 0) {
    services_.dialogs.Error(Vocabulary("CmtFile") + " " + path + " " + Vocabulary("CmtNotFound"));
    return;
  }
  services_.browser.Open(path);
}

}  // namespace corv
