#include "sequences/test_types.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/atomic_file.h"
#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/rounding.h"
#include "common/text.h"
#include "results/program_log.h"
#include "sequences/csv_field.h"

namespace corv {

namespace {

// What an unreadable limit becomes at its first look-up (columns 4 to 6).
constexpr std::array<const char*, TTestTypeTable::ColCount> kDefaultReplacement = {nullptr, nullptr, nullptr, nullptr,
                                                                                   "160",   "100",   "2.5"};
// The ranges OK brings the values into (columns 1 to 6).
constexpr std::array<double, TTestTypeTable::ColCount> kMinimum = {0, 60, 1, 0, 0, 0, 0};
constexpr std::array<double, TTestTypeTable::ColCount> kMaximum = {0, 1514, 10000, 1000, 10000, 10000, 99};

// A whole text as a number with "." as the decimal point; nothing else may follow.
bool ParseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A non-empty run of decimal digits that fits 16 bits unsigned.
bool ParseWord(std::string_view text, uint16_t& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  unsigned v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v > 0xFFFF) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

std::string Replace(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// One line of the file as a test type; false when any field fails.
bool ParseLine(const std::string& line, TTestType& type) {
  std::string rest = line;
  std::array<std::string, TTestTypeTable::ColCount> fields;
  for (std::string& f : fields) f = ReadCsvField(rest);
  if (fields[0].empty()) return false;
  type.Name = fields[0];
  uint16_t* words[] = {&type.PacketLength, &type.Delay, &type.MaxGap, &type.LimitAvgDelay, &type.LimitAvgJitter};
  for (int i = 0; i < 5; ++i) {
    if (!ParseWord(fields[i + 1], *words[i])) return false;
  }
  return ParseNumber(Replace(fields[6], ',', '.'), type.LimitLoss);
}

// OK's clean-up of one value cell: only digits (and, in the loss limit, the decimal
// separators) are kept, and the value is brought into its column's range. An empty cell
// reads as 0, and so does a loss limit with more than one separator, which its first
// look-up then replaces; an empty limit stays empty.
std::string ValidatedCell(int col, const std::string& text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (col == 6 && (c == ',' || c == '.'))) kept += c;
  }
  double value = 0;
  if (!ParseNumber(Replace(kept, ',', '.'), value)) value = 0;
  const std::size_t c = static_cast<std::size_t>(col);
  if (value < kMinimum[c]) return std::to_string(static_cast<int>(kMinimum[c]));
  if (value > kMaximum[c]) return std::to_string(static_cast<int>(kMaximum[c]));
  return kept;
}

int ClampToInt(double value) {
  const int64_t rounded = RoundHalfEven(value);
  return static_cast<int>(std::clamp<int64_t>(rounded, INT_MIN, INT_MAX));
}

}  // namespace

const std::array<const char*, TTestTypeTable::ColCount>& TTestTypeTable::ColumnTitles() {
  static const std::array<const char*, ColCount> titles = {"Test-Name",
                                                           "Packet Length",
                                                           "Delay",
                                                           "Max. Gap for pseudo loss",
                                                           "Limit Avg. Delay (msec)",
                                                           "Limit Avg. Jitter (msec)",
                                                           "Limit Loss (%)"};
  return titles;
}

const std::vector<TTestType>& TTestTypeTable::DefaultTestTypes() {
  static const std::vector<TTestType> defaults = {
      {"G.711 (20ms)", 207, 20, 14, 160, 100, 2.5},     {"G.711 (30ms)", 290, 30, 20, 160, 100, 2.5},
      {"G.711 (60ms)", 525, 60, 40, 160, 100, 2.5},     {"G.711 (90ms)", 765, 90, 60, 160, 100, 2.5},
      {"G.711 (150ms)", 1256, 150, 100, 160, 100, 2.5}, {"G.729 (20ms)", 67, 20, 14, 160, 100, 2.5},
      {"G.729 (30ms)", 79, 30, 20, 160, 100, 2.5},      {"G.729 (60ms)", 105, 60, 40, 160, 100, 2.5},
      {"G.729 (90ms)", 135, 90, 60, 160, 100, 2.5},     {"G.729 (150ms)", 207, 150, 100, 160, 100, 2.5},
  };
  return defaults;
}

TTestTypeTable::TTestTypeTable(const Services& services, std::string path, char decimalSeparator)
    : services_(services), path_(std::move(path)), decimalSeparator_(decimalSeparator) {
  SetDefaultTestTypes();
  for (const Row& r : rows_) names_.push_back(r[0]);
}

// ---------------------------------------------------------------------------------------
// Rows

bool TTestTypeTable::IsEmpty() const {
  return rows_.size() == 1 && rows_[0][0] == Placeholder &&
         std::all_of(rows_[0].begin() + 1, rows_[0].end(), [](const std::string& c) { return c.empty(); });
}

const std::string& TTestTypeTable::Cell(int col, int row) const {
  static const std::string empty;
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount()) return empty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TTestTypeTable::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount()) return;
  std::string& cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  if (cell == text) return;
  cell = std::move(text);
  Changed(row);
}

void TTestTypeTable::Clear() {
  rows_.assign(1, Row{});
  rows_[0][0] = Placeholder;
}

void TTestTypeTable::Changed(int row) {
  if (OnChanged) OnChanged(row);
}

int TTestTypeTable::AddNewRow() {
  const Row fresh = {"", "100", "100", "0", "0", "0", "0"};
  if (IsEmpty()) {
    rows_[0] = fresh;
  } else {
    rows_.push_back(fresh);
  }
  modified_ = true;
  Changed(RowCount() - 1);
  return RowCount() - 1;
}

std::string TTestTypeTable::LossText(double value) const {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  return Replace(std::move(text), '.', decimalSeparator_);
}

void TTestTypeTable::AddTestTypeRow(const std::string& name, uint16_t packetLength, uint16_t delay, uint16_t maxGap,
                                    uint16_t limitAvgDelay, uint16_t limitAvgJitter, double limitLoss) {
  const Row row = {
      Utf8Left(name, MaxNameLength), std::to_string(packetLength),   std::to_string(delay), std::to_string(maxGap),
      std::to_string(limitAvgDelay), std::to_string(limitAvgJitter), LossText(limitLoss)};
  if (IsEmpty()) {
    rows_[0] = row;
  } else {
    rows_.push_back(row);
  }
}

void TTestTypeTable::AddTestTypeRow(const TTestType& t) {
  AddTestTypeRow(t.Name, t.PacketLength, t.Delay, t.MaxGap, t.LimitAvgDelay, t.LimitAvgJitter, t.LimitLoss);
}

// ---------------------------------------------------------------------------------------
// Defaults and the file

void TTestTypeTable::SetDefaultTestTypes() {
  Clear();
  for (const TTestType& t : DefaultTestTypes()) AddTestTypeRow(t);
  Changed(-1);
}

void TTestTypeTable::ReadFileText(const std::string& text) {
  Clear();
  bool header = true;
  // Tables written on the old systems are in their single-byte character set.
  const std::string utf8 = IsValidUtf8(text) ? text : Latin1ToUtf8(text);
  ForEachLine(utf8, [&](std::string_view line) {
    if (header) {
      header = false;
      return;
    }
    TTestType type;
    if (ParseLine(std::string(line), type)) AddTestTypeRow(type);
  });
  Changed(-1);
}

bool TTestTypeTable::LoadTestTypes() {
  const WholeFile file = ReadWholeFileChecked(path_);
  bool ok = true;
  if (file.Ok()) {
    ReadFileText(file.Content);
  } else if (file.Error == ENOENT) {
    SetDefaultTestTypes();
  } else {
    // The table keeps what it held, so nothing typed or loaded before is lost.
    const int code = file.NotRegular ? EINVAL : file.Error;
    const std::string text = "Cannot read the test types from \"" + path_ + "\": " +
                             (file.NotRegular ? std::string("it is not a regular file") : std::strerror(code)) + " (" +
                             ErrorCodeName(code) + ")";
    LogMessage(TLogEntryType::Prg_Error, "", text);
    services_.dialogs.Error(text);
    ok = false;
  }
  PublishNames();
  return ok;
}

std::string TTestTypeTable::FileText() const {
  std::string text;
  auto addLine = [&text](const auto& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) text += ',';
      const std::string_view cell = cells[c];
      if (cell.find(',') != std::string_view::npos) {
        text += '"';
        text += cell;
        text += '"';
      } else {
        text += cell;
      }
    }
    text += "\r\n";
  };
  addLine(ColumnTitles());
  if (!IsEmpty()) {
    for (const Row& r : rows_) addLine(r);
  }
  return text;
}

// The file has no way to write a double quote inside a name, and its reader drops a
// line with a value it cannot read, and cuts a long name. So before writing, the table
// is brought into the form that reads back whole: names lose their double quotes and are
// cut, an unreadable value is mended, and a limit left empty or unreadable takes the
// value its first look-up would give it (with the same log entries). Otherwise a type
// saved from the editor, or kept by answering No to "Discard changes ?", could vanish at
// the next start.
void TTestTypeTable::PrepareForSaving() {
  static constexpr std::array<const char*, ColCount> kLimitLabels = {nullptr,      nullptr,       nullptr,    nullptr,
                                                                     "Max. Delay", "Max. Jitter", "Max. Loss"};
  for (int r = 0; r < DataRowCount(); ++r) {
    const std::string name = Utf8Left(RemoveChar(Cell(0, r), '"'), MaxNameLength);
    if (name != Cell(0, r)) SetCell(0, r, name);
    if (name.empty()) continue;  // no test type: its line is skipped on reading anyway
    for (int col = 1; col < ColCount; ++col) {
      const std::string& cell = Cell(col, r);
      uint16_t word = 0;
      double value = 0;
      if (col < 6 ? ParseWord(cell, word) : ParseNumber(Replace(cell, ',', '.'), value)) continue;
      // Values are not range-checked on reading, so a readable one is only written as the
      // file's reader takes it; an unreadable one is cleaned as OK would clean it.
      const std::size_t c = static_cast<std::size_t>(col);
      const std::string lookedUp = Replace(RemoveChar(cell, ' '), ',', '.');
      if (col < 6 && ParseNumber(lookedUp, value)) {
        SetCell(col, r,
                std::to_string(
                    std::clamp(ClampToInt(value), static_cast<int>(kMinimum[c]), static_cast<int>(kMaximum[c]))));
        continue;
      }
      SetCell(col, r, ValidatedCell(col, cell));
      const std::string& cleaned = Cell(col, r);
      const bool reads = col < 6 ? !cleaned.empty() : ParseNumber(Replace(cleaned, ',', '.'), value);
      if (!reads) ReplaceUnreadableValue(r, col, kLimitLabels[c], name);
    }
  }
}

bool TTestTypeTable::SaveTestTypes() {
  PrepareForSaving();
  std::string error;
  if (!WriteFileAtomic(path_, FileText(), error)) {
    const std::string text = "The test types could not be saved. " + error;
    LogMessage(TLogEntryType::Prg_Error, "", text);
    services_.dialogs.Error(text);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Names

void TTestTypeTable::PublishNames() {
  names_.clear();
  for (int r = 0; r < DataRowCount(); ++r) names_.push_back(rows_[static_cast<std::size_t>(r)][0]);
  if (names_.empty()) names_.push_back(Placeholder);
  // A copy: a listener may add or remove listeners while it is told.
  const std::vector<TTestTypeNamesListener*> listeners = listeners_;
  for (TTestTypeNamesListener* l : listeners) l->TestTypeNamesChanged(names_);
}

void TTestTypeTable::AddNamesListener(TTestTypeNamesListener* listener) {
  if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
  listener->TestTypeNamesChanged(names_);
}

void TTestTypeTable::RemoveNamesListener(TTestTypeNamesListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// ---------------------------------------------------------------------------------------
// Look-ups

double TTestTypeTable::GetTestTypeValue(const std::string& name, const std::string& label, int col) {
  const std::string wanted = UpperAscii(name);
  for (int r = 0; r < DataRowCount(); ++r) {
    if (UpperAscii(rows_[static_cast<std::size_t>(r)][0]) != wanted) continue;
    if (col < 1 || col >= ColCount) return 0;
    const std::string cleaned = Replace(RemoveChar(Cell(col, r), ' '), ',', '.');
    double value = 0;
    if (ParseNumber(cleaned, value)) return value;
    return ReplaceUnreadableValue(r, col, label, name);
  }
  if (!RemoveChar(name, '-').empty()) {
    LogMessage(TLogEntryType::Prg_Warning, "", "Test type \"" + name + "\" not found in table for editing test types.");
  }
  return 0;
}

double TTestTypeTable::ReplaceUnreadableValue(int row, int col, const std::string& label, const std::string& name) {
  const std::string cleaned = Replace(RemoveChar(Cell(col, row), ' '), ',', '.');
  LogMessage(TLogEntryType::Prg_Error, "",
             "\"" + cleaned + "\" - Invalid value in table for editing test type for " + label + " in column " +
                 std::to_string(col) + " for test type \"" + name + "\"");
  const char* replacement = kDefaultReplacement[static_cast<std::size_t>(col)];
  if (!replacement) return 0;
  LogMessage(TLogEntryType::Prg_Warning, "", std::string("Value set to ") + replacement);
  modified_ = true;
  SetCell(col, row, replacement);
  double value = 0;
  ParseNumber(replacement, value);
  return value;
}

int TTestTypeTable::GetTestTypePacketLength(const std::string& name) {
  return ClampToInt(GetTestTypeValue(name, "Packet Length", 1));
}

int TTestTypeTable::GetTestTypeDelay(const std::string& name) {
  return ClampToInt(GetTestTypeValue(name, "Delay", 2));
}

// The label is the interval's, as the program has always logged it.
int TTestTypeTable::GetTestTypeMaxGap(const std::string& name) {
  return ClampToInt(GetTestTypeValue(name, "Delay", 3));
}

bool TTestTypeTable::CheckLimit(const std::string& name, const char* label, int col, double measured) {
  const double limit = GetTestTypeValue(name, label, col);
  return limit <= 0 || measured <= limit;
}

bool TTestTypeTable::CheckAvgDelayLimit(const std::string& testType, double measured) {
  return CheckLimit(testType, "Max. Delay", 4, measured);
}

bool TTestTypeTable::CheckAvgJitterLimit(const std::string& testType, double measured) {
  return CheckLimit(testType, "Max. Jitter", 5, measured);
}

bool TTestTypeTable::CheckLossLimit(const std::string& testType, double measured) {
  return CheckLimit(testType, "Max. Loss", 6, measured);
}

// ---------------------------------------------------------------------------------------
// Validation

bool TTestTypeTable::ValidateTestTypes() {
  for (int r = 0; r < DataRowCount(); ++r) {
    for (int col = 1; col < ColCount; ++col) SetCell(col, r, ValidatedCell(col, Cell(col, r)));
  }
  return true;
}

}  // namespace corv
