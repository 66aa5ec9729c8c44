/*
 * Converts a test sequence's table to and from its bar-separated file text, and reads the same
 * text the way the runner does. SequenceFileText writes each row as kSequenceColumns cells through
 * BarCell, joined by "|", with CR LF line ends. ParseSequenceFileText refuses text with NUL bytes,
 * reads non-UTF-8 text as Latin-1, takes the records ForEachBarRecord finds and checks the
 * header's number cell. ReadSequenceFileTests instead splits raw lines at every bar, skips the
 * first line and fills TSequenceFileTest with capped texts and defaults. ReadSequenceInteger is
 * the number reader both the runner and the editor's operations use.
 */
#include "sequences/sequence_file.h"

#include <charconv>

#include "common/bar_cells.h"
#include "common/text.h"

namespace corv {

namespace {

// The runner cuts these fields to their capacities.
constexpr std::size_t kModeLength = 20;
constexpr std::size_t kTestTypeLength = 40;
// Numeric fields are cut before reading, so "12345678901" reads as 1234567890 instead of failing
// as too large for an int.
constexpr std::size_t kNumberLength = 10;

// Sequences written on the old systems are in their single-byte character set.
std::string AsUtf8(std::string_view text) {
  // One invalid byte sequence anywhere sends the whole text through the Latin-1 conversion; valid
  // UTF-8 is copied unchanged.
  return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

// A line break kept inside a quoted cell is the table's bare LF, also when the file
// went through an editor that turned it into CR LF (or a lone CR).
std::string BareLineFeeds(std::string cell) {
  // Most cells hold no CR, and those are handed back without building a copy.
  if (cell.find('\r') == std::string::npos) return cell;
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\r') {
      // A CR LF pair gives one LF and a lone CR gives one LF too: "a\r\nb" and "a\rb" both become
      // "a\nb".
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += cell[i];
    }
  }
  return out;
}

int NumberField(const std::vector<std::string>& fields, std::size_t index, int fallback) {
  // A line with fewer fields than the column's index takes the default, so short lines still read.
  if (index >= fields.size()) return fallback;
  int value = 0;
  // Blank, non-numeric or out-of-range text gives the fallback: "abc" in the cancel-time column
  // yields 5.
  return ReadSequenceInteger(Utf8Left(fields[index], kNumberLength), value) ? value : fallback;
}

std::string TextField(const std::vector<std::string>& fields, std::size_t index, std::size_t length) {
  return index < fields.size() ? Utf8Left(fields[index], length) : std::string();
}

}  // namespace

bool ReadSequenceInteger(std::string_view text, int& value) {
  // from_chars takes a minus sign but no plus sign; "+-5" and "+" must stay unread.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // After the plus is removed a digit must follow, so "+-5" and a lone "+" fail, while "-5" is
    // left for from_chars.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  }
  if (text.empty()) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  // Both a partial read and an out-of-range value refuse: "12a" stops before the end, and
  // "99999999999" reports result_out_of_range; value keeps its old content either way.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

std::string SequenceFileText(const std::vector<TSequenceRow>& rows) {
  std::string text;
  for (const TSequenceRow& row : rows) {
    // Every line gets all kSequenceColumns cells, empty ones included, so a file always has the
    // same number of bars per line.
    for (int c = 0; c < kSequenceColumns; ++c) {
      if (c > 0) text += '|';
      text += BarCell(row[static_cast<std::size_t>(c)]);
    }
    text += "\r\n";
  }
  return text;
}

bool ParseSequenceFileText(std::string_view text, std::vector<TSequenceRow>& rows, std::string& error) {
  // Checked on the raw bytes, before the Latin-1 conversion could turn a NUL into text.
  if (text.find('\0') != std::string_view::npos) {
    error = "the file holds binary data, not text";
    return false;
  }
  const std::string utf8 = AsUtf8(text);
  std::vector<TSequenceRow> read;
  // False either when the callback refuses a record or when the quoting is malformed; both set
  // error.
  const bool whole = ForEachBarRecord(
      utf8,
      [&](BarRecord& record) {
        if (record.Cells.size() > static_cast<std::size_t>(kSequenceColumns)) {
          error = "line " + std::to_string(record.FirstLine) + " holds " + std::to_string(record.Cells.size()) +
                  " cells; a line of a test sequence holds at most " + std::to_string(kSequenceColumns);
          return false;
        }
        TSequenceRow row;
        // Cells beyond the record's count keep the row's empty defaults.
        for (std::size_t c = 0; c < record.Cells.size(); ++c) row[c] = BareLineFeeds(std::move(record.Cells[c]));
        read.push_back(std::move(row));
        return true;
      },
      error);
  if (!whole) return false;
  if (read.empty()) {
    error = "the file is empty; a test sequence holds at least its header line";
    return false;
  }
  // Only the number column's title is compared; the other header cells may hold anything.
  if (read.front()[TSequenceColumn::Number] != SequenceColumnTitle(TSequenceColumn::Number)) {
    error = "the first line is not the header of a test sequence";
    return false;
  }
  // rows is replaced only here, so every failure above leaves the caller's table as it was.
  rows = std::move(read);
  error.clear();
  return true;
}

std::vector<TSequenceFileTest> ReadSequenceFileTests(std::string_view text) {
  std::vector<TSequenceFileTest> tests;
  if (text.find('\0') != std::string_view::npos) return tests;
  const std::string utf8 = AsUtf8(text);
  bool header = true;
  ForEachLine(utf8, [&](std::string_view line) {
    if (header) {
      // The first line is dropped whatever it holds; the runner does not check it against the
      // header titles.
      header = false;
      return;
    }
    // The runner takes the fields as they stand between the separators: quotes are
    // not undone, so a "|" inside a quoted cell splits it here too.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = line.find('|', start);
      // "a||b" yields "a", "" and "b"; a trailing bar adds an empty last field.
      fields.push_back(Trim(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    TSequenceFileTest test;
    test.Client = TextField(fields, TSequenceColumn::Client, kMaxSequenceClientLength);
    test.Mode = TextField(fields, TSequenceColumn::Mode, kModeLength);
    test.TestType = TextField(fields, TSequenceColumn::TestType, kTestTypeLength);
    test.FrameLength = NumberField(fields, TSequenceColumn::PacketLength, 0);
    test.Delay = NumberField(fields, TSequenceColumn::Delay, 0);
    test.Duration = NumberField(fields, TSequenceColumn::Duration, 0);
    test.CancelTime = NumberField(fields, TSequenceColumn::CancelTime, 5);
    test.Connections = NumberField(fields, TSequenceColumn::SimulConnections, 1);
    test.Dscp = NumberField(fields, TSequenceColumn::Dscp, 0);
    test.WriteGraphics = fields.size() > static_cast<std::size_t>(TSequenceColumn::WriteGraphics) &&
                         UpperAscii(RemoveChar(fields[TSequenceColumn::WriteGraphics], ' ')) == "X";
    // Such lines are dropped without a message; negative or out-of-range numbers still pass here
    // and are judged by the runner's own checks.
    if (test.Client.empty() || test.FrameLength == 0 || test.Delay == 0 || test.Duration == 0) return;
    tests.push_back(std::move(test));
  });
  return tests;
}

}  // namespace corv
