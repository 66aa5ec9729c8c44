/*
 * Keeps the sequence editor's grid as text rows in rows_: row 0 holds the program's titles, and
 * the rows below hold the tests or the single placeholder row. Every editing method (add, cell
 * edits, bulk edits, sort) changes rows_ in place, then reports the row it touched, or -1, through
 * Changed to OnChanged. Saving first drops the rows that fail IncompleteReason, then writes the
 * header plus the complete rows through SequenceFileText. Loading parses into a local vector and
 * replaces rows_ only once reading and parsing both succeed.
 */
#include "sequences/test_sequence_table.h"

#include <filesystem>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/atomic_file.h"
#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "results/program_log.h"
#include "sequences/sequence_file.h"

namespace corv {

namespace {

// Built once; the order follows TSequenceColumn, and the same array feeds both SequenceColumnTitle
// and SequenceHeaderRow, so the grid header and the file's first line agree.
const std::array<std::string, kSequenceColumns>& Titles() {
  static const std::array<std::string, kSequenceColumns> titles = {"#",
                                                                   "Client Address",
                                                                   "Mode",
                                                                   "Test-Type",
                                                                   "Packet<BR>Length",
                                                                   "Delay<BR>in msec",
                                                                   "Duration<BR>in secs",
                                                                   "Cancel<BR>Time",
                                                                   "#Simul.<BR>Conn.",
                                                                   "DSCP",
                                                                   "Write<BR>Graphics"};
  return titles;
}

// Indexed like Titles: entry n is the hint for column n.
const std::array<std::string, kSequenceColumns>& Hints() {
  static const std::array<std::string, kSequenceColumns> hints = {
      "Number of Test within test sequence",     "Address or Name of echo client",
      "Testmode (ICMP, or UDP:<PortNumber>)",    "Testtype (G.729,...)",
      "Packet Length (incl. MAC and IP Header)", "Delay in millicesonds between two packets",
      "Duration of this test in seconds",        "If no packet is received the test is cancelled after n seconds.",
      "No of parallel simulated connections",    "Decimal value for DSCP (TOS) field in IP packets",
      "Write detailed graphics for this test."};
  return hints;
}

// Guards every index into a row: a negative column or one of kSequenceColumns (11) or more is
// refused.
bool ValidColumn(int column) {
  return column >= 0 && column < kSequenceColumns;
}

// A cell's integer as the runner reads it: blanks around it do not count.
bool CellInteger(const std::string& cell, int& value) {
  return ReadSequenceInteger(Trim(cell), value);
}

bool Blank(const std::string& cell) {
  // Only the space character is removed, so a cell of spaces counts as blank, while one holding a
  // tab does not.
  return RemoveChar(cell, ' ').empty();
}

// Why a row cannot be saved; empty when it can. The first failing check counts.
std::string IncompleteReason(const TSequenceRow& row) {
  // Checked in order: client, mode, then five number columns. The test type, DSCP and
  // write-graphics cells are never checked, and number cells are only tested for being non-blank,
  // not parsed.
  if (Blank(row[TSequenceColumn::Client])) return "No Test Client specified";
  const std::string& mode = row[TSequenceColumn::Mode];
  // Only the prefix is compared, and case counts, so "icmp" is refused while "UDP:5000" passes.
  if (!mode.starts_with("ICMP") && !mode.starts_with("UDP:")) {
    return "Invalid packet test type \"" + mode + "\" specified. Has to be \"ICMP\" or \"UDP:<Port>\"";
  }
  if (Blank(row[TSequenceColumn::PacketLength])) return "No packet length specified";
  if (Blank(row[TSequenceColumn::Delay])) return "No packet delay specified";
  if (Blank(row[TSequenceColumn::Duration])) return "No test length specified";
  if (Blank(row[TSequenceColumn::CancelTime])) return "No time for cancelling test specified";
  if (Blank(row[TSequenceColumn::SimulConnections])) return "Number of parallel simulated connections not specified";
  return {};
}

// A number column's value for sorting: any decimal number, blanks around it allowed.
std::optional<double> SortNumber(const std::string& cell) {
  std::string text = Trim(cell);
  // from_chars does not accept a leading '+', so it is dropped here; a '-' is kept and read as a
  // negative number.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  // Fixed format with the whole text required: " 12.5 " gives 12.5, but "1e3" or "10 ms" stop
  // early and give no number.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Only cell 0 is set; IsSequenceEmpty recognises the placeholder by that cell alone.
TSequenceRow PlaceholderRow() {
  TSequenceRow row;
  row[TSequenceColumn::Number] = std::string(kSequencePlaceholder);
  return row;
}

}  // namespace

// A reference to a static empty string for a bad column, so callers may hold the result without it
// dangling.
const std::string& SequenceColumnTitle(int column) {
  static const std::string none;
  return ValidColumn(column) ? Titles()[static_cast<std::size_t>(column)] : none;
}

const std::string& SequenceColumnHint(int column) {
  static const std::string none;
  return ValidColumn(column) ? Hints()[static_cast<std::size_t>(column)] : none;
}

TSequenceRow SequenceHeaderRow() {
  TSequenceRow row;
  // Titles has exactly as many entries as a row has cells, so the copy fills the row completely.
  std::copy(Titles().begin(), Titles().end(), row.begin());
  return row;
}

// Columns 0 and 4 to 9 sort as numbers; client, mode, test type and write graphics sort as text.
bool SequenceColumnSortsAsNumber(int column) {
  return column == TSequenceColumn::Number ||
         (column >= TSequenceColumn::PacketLength && column <= TSequenceColumn::Dscp);
}

std::string SequenceDurationText(long long seconds) {
  // A negative total (durations typed as negative numbers) is shown as nothing to wait.
  if (seconds < 0) seconds = 0;
  // Example: 3725 seconds gives days 0 and inDay 3725, hence "01:02:05" without a day prefix.
  // Hours within a day stay below 24, so the text fits 16 bytes.
  const long long days = seconds / 86400;
  const long long inDay = seconds % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", inDay / 3600, inDay % 3600 / 60, inDay % 60);
  return days > 0 ? "(" + std::to_string(days) + ") " + text : std::string(text);
}

std::string SequenceModeText(int modeIndex, int udpPortNo1, int udpPortNo2) {
  switch (modeIndex) {
    case 0: return "ICMP";
    case 1: return "UDP:" + std::to_string(udpPortNo1);
    case 2: return "UDP:" + std::to_string(udpPortNo2);
    // An empty mode fails IncompleteReason's prefix check.
    default:
      // No mode of the editor's: the row is refused when the sequence is saved.
      return {};
  }
}

// ---------------------------------------------------------------------------------------

TTestSequenceTable::TTestSequenceTable(const Services& services) : services_(services) {
  // OnChanged cannot be set yet, so this first clear notifies no one.
  ClearSequenceTable();
}

void TTestSequenceTable::Changed(int row) {
  if (OnChanged) OnChanged(row);
}

void TTestSequenceTable::ClearSequenceTable() {
  // Sort state is reset as well, so the next click on any column sorts ascending.
  rows_.assign({SequenceHeaderRow(), PlaceholderRow()});
  sortColumn_ = -1;
  sortAscending_ = true;
  Changed(-1);
}

bool TTestSequenceTable::IsSequenceEmpty() const {
  // A number cell typed as "---" in row 1 also makes the sequence count as empty.
  return rows_.size() < 2 || rows_[1][TSequenceColumn::Number] == kSequencePlaceholder;
}

int TTestSequenceTable::GetSequenceTestCount() const {
  // Subtracts the header row.
  return IsSequenceEmpty() ? 0 : RowCount() - 1;
}

long long TTestSequenceTable::GetSequenceTimeNeeded() const {
  if (IsSequenceEmpty()) return 0;
  long long seconds = 0;
  for (std::size_t r = 1; r < rows_.size(); ++r) {
    int duration = 0;
    // Each readable duration adds one extra second: durations 60 and 30 give 92. An unreadable
    // duration adds nothing.
    if (CellInteger(rows_[r][TSequenceColumn::Duration], duration)) seconds += static_cast<long long>(duration) + 1;
  }
  return seconds;
}

bool TTestSequenceTable::AddSequenceTest(TSequenceRow cells) {
  const int count = GetSequenceTestCount();
  if (count >= kMaxSequenceTests) {
    LogMessage(TLogEntryType::Prg_Error, "",
               "Max. " + std::to_string(kMaxSequenceTests) + " tests per profile possible.");
    return false;
  }
  // An empty sequence has count 0, so its first test gets the number "1".
  cells[TSequenceColumn::Number] = std::to_string(count + 1);
  if (IsSequenceEmpty()) {
    // Makes room if the table has lost its placeholder row.
    if (rows_.size() < 2) rows_.resize(2);
    rows_[1] = std::move(cells);
    // The placeholder row is replaced in place, so only row 1 is reported; an appended row changes
    // the row count, hence -1.
    Changed(1);
  } else {
    rows_.push_back(std::move(cells));
    Changed(-1);
  }
  return true;
}

void TTestSequenceTable::RemoveIncompleteTests() {
  bool removed = false;
  // Walking from the end keeps each unchecked index valid after an erase. The logged line is the
  // row's current position.
  for (std::size_t r = rows_.size(); r-- > 1;) {
    const std::string reason = IncompleteReason(rows_[r]);
    if (reason.empty()) continue;
    std::string cells;
    // Each cell is followed by " | " so the log shows the whole row.
    for (const std::string& cell : rows_[r]) cells += cell + " | ";
    LogMessage(TLogEntryType::Prg_Warning, "",
               "Test removed from Testsequence: " + reason + ". Line " + std::to_string(r) + ": \"" + cells + "\"");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r));
    removed = true;
  }
  // A table without a row below the header would be no sequence at all for the editor:
  // it is the empty sequence again.
  if (rows_.size() < 2) rows_.push_back(PlaceholderRow());
  if (removed) Changed(-1);
}

bool TTestSequenceTable::SaveTestSequence(const std::string& path) {
  RemoveIncompleteTests();
  // What is left are whole tests, or the placeholder of an emptied sequence, which is
  // never written: the file then holds the header only.
  std::vector<TSequenceRow> written = {SequenceHeaderRow()};
  for (std::size_t r = 1; r < rows_.size(); ++r) {
    if (IncompleteReason(rows_[r]).empty()) written.push_back(rows_[r]);
  }
  std::string error;
  if (!WriteFileAtomic(path, SequenceFileText(written), error)) {
    const std::string text = "The test sequence could not be saved. " + error;
    LogMessage(TLogEntryType::Prg_Error, "", text);
    services_.dialogs.Error(text);
    return false;
  }
  return true;
}

bool TTestSequenceTable::LoadTestSequence(const std::string& path) {
  const WholeFile file = ReadWholeFileChecked(path);
  std::string text;
  if (!file.Ok()) {
    // A path that is not a regular file has no errno of its own; EINVAL supplies the code name
    // shown in the message.
    const int code = file.NotRegular ? EINVAL : file.Error;
    text = "Cannot read the test sequence from \"" + path +
           "\": " + (file.NotRegular ? std::string("it is not a regular file") : std::strerror(code)) + " (" +
           ErrorCodeName(code) + ")";
  }
  std::vector<TSequenceRow> rows;
  std::string error;
  // Parsing runs only after a successful read and fills a local vector, so rows_ stays untouched
  // on any failure.
  if (text.empty() && !ParseSequenceFileText(file.Content, rows, error)) {
    text = "The file \"" + path + "\" is no test sequence: " + error + ". The sequence was not changed.";
  }
  if (!text.empty()) {
    // The table keeps what it held, so nothing typed or loaded before is lost.
    LogMessage(TLogEntryType::Prg_Error, "", text);
    services_.dialogs.Error(text);
    return false;
  }
  // Fewer than two rows means the file held only its header line.
  if (rows.size() < 2) {
    ClearSequenceTable();
    return true;
  }
  // The titles are the program's own, whatever a file edited elsewhere calls them.
  rows[0] = SequenceHeaderRow();
  rows_ = std::move(rows);
  // A new table starts unsorted, so the next click on any column sorts ascending.
  sortColumn_ = -1;
  sortAscending_ = true;
  Changed(-1);
  return true;
}

// ---------------------------------------------------------------------------------------
// Bulk editing

void TTestSequenceTable::SetColumn(int column, int fromRow) {
  // fromRow must be below the header; row 0 and rows past the end do nothing.
  if (!ValidColumn(column) || fromRow < 1 || fromRow >= RowCount()) return;
  const std::string text = rows_[static_cast<std::size_t>(fromRow)][static_cast<std::size_t>(column)];
  // fromRow is included, which writes the same text back into it.
  for (std::size_t r = 1; r < rows_.size(); ++r) rows_[r][static_cast<std::size_t>(column)] = text;
  Changed(-1);
}

bool TTestSequenceTable::IncrementColumn(int column, int fromRow) {
  // Example: value 4 in row 2 gives rows 3 and 4 the texts "5" and "6". The sum is computed as
  // long long, so a value near the int maximum does not overflow.
  if (column != TSequenceColumn::SimulConnections || fromRow < 1 || fromRow >= RowCount()) return false;
  int value = 0;
  if (!CellInteger(rows_[static_cast<std::size_t>(fromRow)][TSequenceColumn::SimulConnections], value)) return false;
  for (int r = fromRow + 1; r < RowCount(); ++r) {
    rows_[static_cast<std::size_t>(r)][TSequenceColumn::SimulConnections] =
        std::to_string(static_cast<long long>(value) + (r - fromRow));
  }
  Changed(-1);
  return true;
}

void TTestSequenceTable::ToggleWriteGraphics(int row) {
  if (row < 1 || row >= RowCount() || IsSequenceEmpty()) return;
  std::string& cell = rows_[static_cast<std::size_t>(row)][TSequenceColumn::WriteGraphics];
  // What the runner reads as set ("x", " X ") is switched off.
  cell = UpperAscii(RemoveChar(cell, ' ')) == "X" ? " " : "X";
  Changed(row);
}

// ---------------------------------------------------------------------------------------
// Colours and sorting

std::optional<Rgb> TTestSequenceTable::CellColour(int column, int row) const {
  // Mode colours: "MAC", "ICMP" and any other mode each have their own. Duration: texts longer
  // than 7 characters differ. Connections: bands above 50, 26 to 50, 11 to 25, 2 to 10, and none
  // below. DSCP: any text other than exactly "0", blank included, is coloured.
  if (row < 1 || row >= RowCount() || IsSequenceEmpty()) return std::nullopt;
  const std::string& cell = Cell(column, row);
  switch (column) {
    case TSequenceColumn::Mode:
      if (cell == "MAC") return 0xC0E5F7;
      if (cell == "ICMP") return 0x99E5F7;
      return 0x52E5F7;
    case TSequenceColumn::Duration: return Utf8Length(cell) > 7 ? 0x83F98B : 0xFFF98B;
    case TSequenceColumn::SimulConnections: {
      int value = 0;
      if (!CellInteger(cell, value)) return std::nullopt;
      if (value > 50) return 0xFC0000;
      if (value >= 26) return 0xFC8000;
      if (value >= 11) return 0xFCC900;
      if (value >= 2) return 0xF6F684;
      return std::nullopt;
    }
    case TSequenceColumn::Dscp:
      if (cell != "0") return 0xFFFF00;
      return std::nullopt;
    default: return std::nullopt;
  }
}

bool TTestSequenceTable::SortByColumn(int column) {
  // Clicking the same column again flips the direction, and a new column starts ascending. This
  // state is kept even when nothing is sorted, and it is what the method returns then.
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = column;
  if (!ValidColumn(column) || IsSequenceEmpty()) return sortAscending_;
  // Sorting starts after the header, so row 0 never moves.
  const auto first = rows_.begin() + 1;
  const std::size_t c = static_cast<std::size_t>(column);
  // A copy for the comparators, so they do not read the member.
  const bool ascending = sortAscending_;
  if (SequenceColumnSortsAsNumber(column)) {
    // A cell that holds no number sorts before every number, as an empty one.
    std::stable_sort(first, rows_.end(), [&](const TSequenceRow& a, const TSequenceRow& b) {
      const std::optional<double> x = SortNumber(a[c]);
      const std::optional<double> y = SortNumber(b[c]);
      // An empty optional compares below every value: ascending, {"5","abc","12"} becomes
      // "abc","5","12", and descending puts "abc" last.
      return ascending ? x < y : y < x;
    });
  } else {
    // Text, without regard to case; the write-graphics column too, so that the tests
    // without graphics (" ") come before those with ("X").
    std::stable_sort(first, rows_.end(), [&](const TSequenceRow& a, const TSequenceRow& b) {
      // Both cells are upper-cased on every comparison; only ASCII letters change.
      const std::string x = UpperAscii(a[c]);
      const std::string y = UpperAscii(b[c]);
      return ascending ? x < y : y < x;
    });
  }
  Changed(-1);
  return sortAscending_;
}

// ---------------------------------------------------------------------------------------
// Rows

const std::string& TTestSequenceTable::Cell(int column, int row) const {
  static const std::string empty;
  // Row 0 can be read, so the header titles are reachable here, unlike in SetCell.
  if (!ValidColumn(column) || row < 0 || row >= RowCount()) return empty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TTestSequenceTable::SetCell(int column, int row, std::string text) {
  // Row 0 is refused, so the titles cannot be typed over.
  if (!ValidColumn(column) || row < 1 || row >= RowCount()) return;
  std::string& cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  // Identical text changes nothing and raises no notification.
  if (cell == text) return;
  cell = std::move(text);
  Changed(row);
}

bool HasSequenceFileExtension(const std::string& name) {
  // extension() returns only the part from the last dot: "Site.A" has ".A", so no match, while
  // "Site.A.nts" matches.
  return EqualsNoCase(std::filesystem::path(name).extension().string(), kSequenceFileExtension);
}

std::string SequenceNameOfFile(const std::string& path) {
  const std::filesystem::path file(path);
  // "seq/Site.A.nts" gives "Site.A", and "seq/Site.A" keeps its whole file name "Site.A".
  return HasSequenceFileExtension(file.filename().string()) ? file.stem().string() : file.filename().string();
}

}  // namespace corv
