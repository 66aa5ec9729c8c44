/*
 * Keeps the program log twice. It lives as a four-column grid in its window, bounded by
 * Settings.MaxLogSize rows, and as text files under the program folder's LOGS: one log per day, an
 * error file, a detailed log, a per-day table (.BIN) of the grid and a monthly memory trace.
 * LogMessage feeds both the grid and the files, and AppendLine does each line write. FileFailed
 * and FileWorked share the state that reports a failing file once. The free functions route to the
 * instance set by InstallProgramLog, or to standard error before one is installed.
 */
#include "results/program_log.h"

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/atomic_file.h"
#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/grid_files.h"
#include "common/text.h"
#include "common/vocabulary.h"

namespace corv {

namespace {

ProgramLog* g_installed = nullptr;

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string FourDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

// The difference is text with its sign; subtracting in the right order keeps the unsigned
// subtraction from wrapping, so (1000, 1200) gives "-200".
std::string SignedChange(uint64_t now, uint64_t before) {
  return now >= before ? "+" + std::to_string(now - before) : "-" + std::to_string(before - now);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ProgramLog::ProgramLog(const Services& services, std::string programDir, int fontSize)
    : services_(services), programDir_(std::move(programDir)), fontSize_(fontSize), form_(*this, services) {
  // The trailing '/' lets the path builders below append folder names directly.
  if (!programDir_.empty() && programDir_.back() != '/') programDir_ += '/';
  ResetProgramLog();
}

std::string ProgramLog::DailyLogFolder(const LocalDateTime& d) const {
  return programDir_ + "LOGS/" + FourDigits(d.Year) + "/" + TwoDigits(d.Month) + "/";
}

std::string ProgramLog::DailyLogPath(const LocalDateTime& d) const {
  return DailyLogFolder(d) + FourDigits(d.Year) + "-" + TwoDigits(d.Month) + "-" + TwoDigits(d.Day) + ".LOG";
}

std::string ProgramLog::DayTablePath(const LocalDateTime& d) const {
  std::string path = DailyLogPath(d);
  // Dropping the four characters ".LOG" puts the day table beside the day's log file, ending in
  // ".BIN".
  return path.substr(0, path.size() - 4) + ".BIN";
}

std::string ProgramLog::MemoryTracePath(const LocalDateTime& d) const {
  return programDir_ + "LOGS/MemoryUsage/" + FourDigits(d.Year) + "-" + TwoDigits(d.Month) + ".TXT";
}

bool ProgramLog::TableEmpty() const {
  const Grid& g = form_.StringGridLog;
  // A reset leaves one data row whose type cell is "-"; the first entry overwrites that row
  // instead of adding one.
  return g.RowCount() < 2 || g.Cell(0, 1) == "-";
}

void ProgramLog::ResetProgramLog() {
  Grid& g = form_.StringGridLog;
  g.SetColCount(4);
  g.Clear();
  g.SetRow(0, {"MsgType", "Date/Time", "Client", "Message "});
  g.SetCell(0, 1, "-");
  g.SetColWidth(0, 6 * fontSize_ + 3);
  g.SetColWidth(1, 6 * fontSize_ + 3);
  g.SetColWidth(2, 15 * fontSize_ + 3);
  g.SetColWidth(3, 55 * fontSize_ + 3);
  messageMinWidth_ = 55 * fontSize_ + 3;
  // The counter starts at 1 because the first entry fills the placeholder row without incrementing
  // it.
  entryCounter_ = 1;
  form_.UpdateCountLabel();
}

void ProgramLog::LogMessage(TLogEntryType type, const std::string& source, const std::string& message) {
  // Hidden sender or receiver messages are dropped before anything else, so they get no row, no
  // file line and no alarm.
  if ((type == TLogEntryType::Sender_Status && !Settings.ShowLogmessagesSender) ||
      (type == TLogEntryType::Receiver_Status && !Settings.ShowLogmessagesReceiver)) {
    return;
  }
  const std::string typeName = LogEntryTypeName(type);
  const std::string timeText = services_.clock.Now().DateTimeText();

  if (!Settings.DisableProgramLog) {
    Grid& g = form_.StringGridLog;
    if (!TableEmpty()) {
      if (g.RowCount() >= Settings.MaxLogSize) {
        // A full table is emptied, never refused: the warning becomes its first entry and
        // the entry that overflowed it the second.
        ResetProgramLog();
        LogMessage(TLogEntryType::Prg_Warning, "",
                   "Log cleared after " + std::to_string(Settings.MaxLogSize) + " entries.");
        // The outer call returns after the inner ones, so the overflowing entry reaches the files
        // only once, through the inner call.
        LogMessage(type, source, message);
        form_.SizeColumns();
        return;
      }
      g.AddRow();
      ++entryCounter_;
    }
    const int row = g.RowCount() - 1;
    g.SetRow(row, {typeName, timeText, Utf8Left(source, 100), message});
    g.SetRowColor(row, LogEntryTypeColor(type));
    // Item 0 of the filter box shows all types. With another item chosen, the new row is still
    // stored, just hidden when its type differs.
    const std::string filter = form_.ComboBoxFilter.ItemIndex() > 0 ? form_.ComboBoxFilter.SelectedText() : "";
    if (!filter.empty() && filter != typeName) g.SetRowShown(row, false);
    form_.UpdateCountLabel();
    if (Settings.WriteDetailedProgramLog) WriteDetailedLogLine(typeName + " ; " + message);
  }

  // Errors also go to the error file, with no size limit (0).
  if (type == TLogEntryType::Prg_Error) AppendLine(ErrorFilePath(), timeText + " " + message, 0);

  if (Settings.PlayAlarmWav && LogEntryTypeSoundsAlarm(type) && alarm_) alarm_->PlayAlarm();

  if (type == TLogEntryType::Prg_Error) {
    form_.BringToFront();
    form_.StringGridLog.ScrollToRow(form_.StringGridLog.RowCount() - 1);
  }

  // The date is read again and the folder created at each entry, so the log moves on to the new
  // day's folder and file when the date changes.
  const LocalDateTime today = services_.clock.Now();
  std::error_code ec;
  std::filesystem::create_directories(DailyLogFolder(today), ec);
  if (ec) {
    FileFailed(DailyLogFolder(today), DailyLogFolder(today) + " : " + ec.message());
    return;
  }
  AppendLine(DailyLogPath(today), timeText + " " + PadRight(typeName, 20) + message, kMaxLogFileBytes);
}

void ProgramLog::WriteDetailedLogLine(const std::string& text) {
  AppendLine(DetailedLogPath(), services_.clock.Now().DateTimeText() + " " + text, kMaxLogFileBytes);
}

void ProgramLog::AppendLine(const std::string& path, const std::string& line, uint64_t sizeLimit) {
  TextFile file;
  std::string message;
  // A limit of 0 means no limit; a file already over its limit is rewritten from this line on
  // instead of growing.
  const bool restart = sizeLimit > 0 && FileSizeOf(path) > sizeLimit;
  const bool opened = restart ? RewriteTextFileQuiet(file, path, message) : AppendTextFileQuiet(file, path, message);
  if (!opened) {
    FileFailed(path, message);
    return;
  }
  const bool written = file.WriteLine(line);
  const bool closed = file.Close();
  if (!written || !closed) {
    FileFailed(path, path + " : " + Vocabulary("CmtCantWriteFile") + " , " + ErrorCodeName(file.Error()));
    return;
  }
  FileWorked(path);
}

void ProgramLog::FileFailed(const std::string& path, const std::string& text) {
  // Report each failing file once, not at every line: a full disk would otherwise
  // flood standard error with the same complaint.
  if (path != failingPath_ || text != lastFailure_) std::fprintf(stderr, "Program log: %s\n", text.c_str());
  failingPath_ = path;
  lastFailure_ = text;
}

void ProgramLog::FileWorked(const std::string& path) {
  // Only a success on the failing file itself clears the state, so a working write to another file
  // does not re-arm the report.
  if (path == failingPath_) {
    failingPath_.clear();
    lastFailure_.clear();
  }
}

bool ProgramLog::SaveProgramLogDay(const LocalDateTime& date) {
  std::error_code ec;
  std::filesystem::create_directories(DailyLogFolder(date), ec);
  std::string error;
  // The grid is saved as cell text; the report names the folder error when there is one, otherwise
  // the write error.
  if (ec || !WriteFileAtomic(DayTablePath(date), GridToCellText(form_.StringGridLog), error)) {
    FileFailed(DayTablePath(date), ec ? DailyLogFolder(date) + " : " + ec.message() : error);
    return false;
  }
  FileWorked(DayTablePath(date));
  return true;
}

void ProgramLog::LoadTodaysProgramLog() {
  const std::string path = DayTablePath(services_.clock.Now());
  // Without today's table file, the grid is left as it is.
  if (!FileExists(path)) return;
  ResetProgramLog();
  const WholeFile table = ReadWholeFileChecked(path);
  std::string text = table.Content;
  // Content that is not valid UTF-8 is taken as Latin-1 and converted.
  if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
  Grid& g = form_.StringGridLog;
  std::string error;
  if (!table.Ok()) error = "cannot be read";
  // A file counts as damaged when it cannot be read, when GridFromCellText reports an error, or
  // when it has a column count other than 4.
  if (error.empty() && GridFromCellText(g, text, error) && g.ColCount() != 4) {
    error = "the table has " + std::to_string(g.ColCount()) + " columns instead of 4";
  }
  if (!error.empty()) {
    // Keep the damaged table for a look, out of the way of today's new one.
    const std::string keep = path + ".bad";
    std::rename(path.c_str(), keep.c_str());
    ResetProgramLog();
    services_.dialogs.Error("The program log of today could not be loaded: " + path + " : " + error +
                            "\rThe file was kept as " + keep + "; the log starts empty.");
    return;
  }
  // A saved table that holds only the placeholder row loads as a fresh reset.
  if (g.RowCount() < 2 || g.Cell(0, 1) == "-") {
    ResetProgramLog();
    return;
  }
  // A trailing row with a blank type cell is dropped; the table is then checked again for at least
  // one entry.
  if (Trim(g.Cell(0, g.RowCount() - 1)).empty()) g.RemoveRow(g.RowCount() - 1);
  if (g.RowCount() < 2) {
    ResetProgramLog();
    return;
  }
  // The counter takes the number of data rows below the header, as a live log would have reached.
  entryCounter_ = g.RowCount() - 1;
  form_.ColorRows();
  form_.UpdateCountLabel();
}

void ProgramLog::TraceMemoryUsage(const std::string& info) {
  TraceMemoryUsage(info, ReadProcessMemory());
}

void ProgramLog::TraceMemoryUsage(const std::string& info, const ProcessMemory& figures) {
  if (!Settings.TraceMemoryUsage) return;
  std::string allocatedChange, freeChange;
  // The first traced sample has no earlier figures, so its two Diff columns stay blank.
  if (memoryKnown_) {
    allocatedChange = SignedChange(figures.Allocated, lastMemory_.Allocated);
    freeChange = SignedChange(figures.Free, lastMemory_.Free);
  }
  lastMemory_ = figures;
  memoryKnown_ = true;

  const LocalDateTime now = services_.clock.Now();
  const std::string path = MemoryTracePath(now);
  std::error_code ec;
  std::filesystem::create_directories(programDir_ + "LOGS/MemoryUsage", ec);
  if (ec) {
    FileFailed(path, programDir_ + "LOGS/MemoryUsage : " + ec.message());
    return;
  }
  std::string lines;
  // The column header is written only when the month's file is new.
  if (!FileExists(path)) {
    lines += PadLeft("Time", 8) + PadLeft("TotalAddrsp.", 14) + PadLeft("Allocated(kB)", 14) + PadLeft("Diff", 10) +
             PadLeft("Free(kB)", 14) + PadLeft("Diff", 10) + "  Info\r\n";
  }
  // Figures are in kB (bytes / 1024), and info is cut to 50 characters.
  lines += PadLeft(now.TimeText(), 8) + PadLeft(std::to_string(figures.TotalAddressSpace / 1024), 14) +
           PadLeft(std::to_string(figures.Allocated / 1024), 14) + PadLeft(allocatedChange, 10) +
           PadLeft(std::to_string(figures.Free / 1024), 14) + PadLeft(freeChange, 10) + "  " + Utf8Left(info, 50) + " ";
  // No size limit is given; a new file begins only with each month, through the file name.
  AppendLine(path, lines, 0);
}

void InstallProgramLog(ProgramLog* log) {
  g_installed = log;
}

ProgramLog* InstalledProgramLog() {
  return g_installed;
}

// Before InstallProgramLog, or after it is given null, messages go to standard error.
void LogMessage(TLogEntryType type, const std::string& source, const std::string& message) {
  if (g_installed) {
    g_installed->LogMessage(type, source, message);
  } else {
    std::fprintf(stderr, "%s %s %s\n", LogEntryTypeName(type), source.c_str(), message.c_str());
  }
}

void WriteDetailedLogLine(const std::string& text) {
  if (g_installed) {
    g_installed->WriteDetailedLogLine(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace corv
