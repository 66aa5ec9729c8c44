/*
 * Holds the results grid as rows of text cells: column titles, the test rows, then a summary row
 * of averages, with an empty table marked by a placeholder in the first test row. Callers append a
 * row and fill the row just above the summary; CalculateAverages rewrites the summary. Colours and
 * hints are derived on demand from cell texts and test-type limits, and numbers are read back from
 * the texts with the locale's decimal separator, so formatting and parsing must agree on it.
 */
#include "results/result_table.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "results/html_pages.h"

namespace corv {

namespace {

// Titles in column order; their <BR> and <B> markup is stripped by BuildSingleResultTableHtml, and
// ResultColumnTitle completes the two broadcast-loss titles with the device name.
constexpr std::array<std::string_view, kResultColumns> kTitles = {
    "#",
    "Corvameter Address",
    "Client Address",
    "Mode",
    "Test-Type",
    "DSCP",
    "#Simul.<BR>Conn.",
    "Start Time",
    "End Time",
    "Duration<BR>(secs)",
    "Result",
    "User <BR>Comment",
    "Frames<BR>   Ok",
    "Frames<BR> Loss",
    "Loss <B>%</B>",
    "Pseudo<BR>Loss",
    "Pseudo<BR>Loss <B>%</B>",
    "Min.<BR>Delay",
    "Avg.<BR>Delay",
    "Max.<BR>Delay",
    "Avg.<BR>Jitter",
    "Max.<BR>Jitter",
    "Max.Gap<BR>(Pkts)",
    "Max.Gap<BR>(msecs)",
    "Broadc.<BR>Avg./sec",
    "Broadc.<BR>Max./sec",
    "Bc.-Loss<BR>",
    "<B>%</B>-Loss<BR>",
};

// Same column order; the result column's empty entry is never shown, since GetResultCellHint gives
// that column a per-row hint.
constexpr std::array<std::string_view, kResultColumns> kHints = {
    "Number of Test within test sequence",
    "Address or Name of Corvameter station",
    "Address or Name of echo client",
    "Testmode (ICMP, UDP, ...)",
    "Testtype (G.729,...)",
    "Value of DSCP (TOS) field in used IP packets",
    "No of parallel simulated connections",
    "Starttime of this test",
    "Endtime of this test",
    "Duration of this test",
    "",
    "User defined comment for this test.",
    "Number of received frames.",
    "Number of lost frames.",
    "Percentage of lost frames. ",
    "Pseudo loss: Packets which would have been dropped by the codec (arrived out of time).",
    "Percentage of pseudo loss.",
    "Minimum delay for complete test.",
    "Average delay for complete test.",
    "Maximum delay for complete test.",
    "Average jitter for complete test.",
    "Maximim jitter for complete test.",
    "Largest number of packets missing in a row.",
    "Largest time gap without having received an answer packet.",
    "Average number of Broadcasts per second calculated over the whole test time.",
    "Maximum number of Broadcasts per second (measured every 100msecs)",
    "Theoretical loss caused by high broadcast load (depends on the simulated device).",
    "Percentage of theoretical broadcast load.",
};

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPassedGreen = 0x67FA54;
constexpr uint32_t kIncompleteOrange = 0xFCAB52;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string RemoveAll(std::string_view text, std::string_view part) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(part, at)) != std::string_view::npos; at = found + part.size()) {
    out.append(text.substr(at, found - at));
  }
  out.append(text.substr(at));
  return out;
}

// Any letter case and any position count, so failure marks appended after "Completed." keep a row
// completed.
bool IsCompletedText(std::string_view resultText) {
  return Contains(UpperAscii(resultText), "COMPLETED.");
}

// Both bounds are exclusive: with 25 and 250, 25 stays white, 30 is yellow, 251 red.
uint32_t ThreeLevel(double value, double low, double high) {
  if (value > high) return kRed;
  if (value > low) return kYellow;
  return kWhite;
}

// The integers of the DSCP and connection columns: "-" and empty read as 0, other
// text that is not an integer gives no number (and so no colour).
std::optional<long long> CellInteger(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed == "-") return 0;
  std::string_view digits = trimmed;
  // std::from_chars takes a minus but no plus, so the plus is skipped here: "+12" gives 12, "12a"
  // gives nothing.
  if (digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string HexColour(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
  return text;
}

}  // namespace

const char* ResultColumnName(int column) {
  static constexpr const char* kNames[kResultColumns] = {"TestNumber",
                                                         "StationAddress",
                                                         "ClientAddress",
                                                         "TestMode",
                                                         "TestTypeName",
                                                         "Dscp",
                                                         "SimulConnections",
                                                         "StartTime",
                                                         "EndTime",
                                                         "DurationSecs",
                                                         "ResultText",
                                                         "UserComment",
                                                         "FramesOk",
                                                         "FramesLost",
                                                         "LossPercent",
                                                         "PseudoLoss",
                                                         "PseudoLossPercent",
                                                         "MinDelay",
                                                         "AvgDelay",
                                                         "MaxDelay",
                                                         "AvgJitter",
                                                         "MaxJitter",
                                                         "MaxGapPackets",
                                                         "MaxGapMsecs",
                                                         "BroadcastsAvgPerSec",
                                                         "BroadcastsMaxPerSec",
                                                         "BroadcastLoss",
                                                         "BroadcastLossPercent"};
  return column >= 0 && column < kResultColumns ? kNames[column] : "";
}

std::string ResultColumnTitle(int column, std::string_view deviceName) {
  if (column < 0 || column >= kResultColumns) return {};
  std::string title(kTitles[column]);
  // With device X the title reads Bc.-Loss<BR>"X".
  if (column == TResultRow::BroadcastLoss || column == TResultRow::BroadcastLossPercent) {
    title += "\"" + std::string(deviceName) + "\"";
  }
  return title;
}

std::string ResultColumnHint(int column) {
  if (column < 0 || column >= kResultColumns) return {};
  return std::string(kHints[column]);
}

// Reads back the marks GetResultCellColour appends to a failed "Completed." text; the mark checks,
// unlike the completed check, respect letter case.
std::string ResultTextHint(std::string_view resultText) {
  if (!IsCompletedText(resultText)) return "Test not completed: " + std::string(resultText);
  std::string hint;
  if (Contains(resultText, "Delay!")) hint += "Average packet delay exceeded! ";
  if (Contains(resultText, "Jitter!")) hint += "Average packet jitter exceeded! ";
  if (Contains(resultText, "Loss!")) hint += "Maximum packet loss exceeded! (Sum of real and pseudo loss)";
  return hint.empty() ? "Testresult ok" : hint;
}

TResultColumnSet InitialResultColumnChoice() {
  return {false, false, true, false, true, true, true, true, true,  false, true, false, false, false,
          true,  false, true, false, true, true, true, true, false, true,  true, false, false, true};
}

TResultColumnSet DefaultResultColumnChoice() {
  return {false, false, true, false, true, false, false, true, true,  false, true, false, false, false,
          true,  false, true, false, true, true,  true,  true, false, true,  true, true,  true,  true};
}

// Columns 0, 5, 6, 9, 12, 13 and 15 onward compare parsed numbers, unparsable text as 0; the rest
// compare upper-cased text.
bool ResultColumnSortsAsNumber(int column) {
  switch (column) {
    case 0:
    case 5:
    case 6:
    case 9:
    case 12:
    case 13: return true;
    default: return column >= 15 && column < kResultColumns;
  }
}

std::string FailureMarks(const TRowJudgement& j) {
  std::string marks;
  if (!j.DelayOk) marks += " Delay!";
  if (!j.JitterOk) marks += " Jitter!";
  if (!j.LossOk) marks += " Loss!";
  return marks;
}

// The search starts at index 1, so a leading quote is ignored, and a closing quote is needed:
// Cannot open "a.txt" gives "Cannot open " with its trailing space, while an unclosed quote keeps
// the whole text.
std::string ResultOutcomeText(std::string_view text) {
  // A quoted part inside the runner's text (a file name, an adapter's description)
  // would make the cell long and unreadable; the cell keeps the sentence before it.
  if (text.size() >= 3) {
    const std::size_t first = text.find('"', 1);
    if (first != std::string_view::npos && first < text.size() - 1 &&
        text.find('"', first + 1) != std::string_view::npos) {
      return std::string(text.substr(0, first));
    }
  }
  return std::string(text);
}

// The separator is read once, so parsing and formatting keep it for the table's life; the column
// choice is not applied here.
TResultTable::TResultTable(TTestTypeLimits& limits, const TResultSettings& settings)
    : limits_(limits), settings_(settings), decimalSeparator_(LocaleDecimalSeparator()) {
  shown_.fill(true);
  ResetResultTable(false);
}

// Three rows: titles, the placeholder row and an empty summary. The Quality estimates go with the
// rows, and sorting restarts with no column, ascending.
void TResultTable::ResetResultTable(bool reapplyColumns) {
  if (reapplyColumns) ShowAllColumns();
  rows_.assign(3, TResultCells{});
  Quality.clear();
  for (int c = 0; c < kResultColumns; ++c) rows_[0][c] = ResultColumnTitle(c, DeviceName);
  rows_[1][0] = std::string(kResultPlaceholder);
  if (reapplyColumns) ApplyColumnChoice();
  visible_ = false;
  sortColumn_ = -1;
  sortAscending_ = true;
}

// Decided only by the placeholder in column 0 of row 1, which the first appended or inserted row
// overwrites.
bool TResultTable::IsResultTableEmpty() const {
  return rows_[1][0] == kResultPlaceholder;
}

bool TResultTable::AppendResultRow() {
  // A disabled grid adds nothing yet reports success, and SetResultCell and GetResultCell then do
  // nothing.
  if (settings_.DisableResultGrid) return true;
  if (IsResultTableEmpty()) {
    rows_[1] = TResultCells{};
  } else {
    if (TestRowCount() >= kMaxResultTestRows) return false;
    // The blank row takes the summary's place and pushes it down; the summary is then blanked,
    // since its averages no longer cover every row.
    rows_.insert(rows_.begin() + SummaryRow(), TResultCells{});
    rows_[SummaryRow()] = TResultCells{};
  }
  visible_ = true;
  return true;
}

void TResultTable::SetResultCell(int column, const std::string& text) {
  if (settings_.DisableResultGrid || column < 0 || column >= kResultColumns) return;
  // The current test is the row just above the summary, the one AppendResultRow added last.
  rows_[SummaryRow() - 1][column] = text;
}

std::string TResultTable::GetResultCell(int column) const {
  if (settings_.DisableResultGrid || column < 0 || column >= kResultColumns) return {};
  return rows_[SummaryRow() - 1][column];
}

LocalDateTime TResultTable::UpdateTestTimeRange(const LocalDateTime& now) {
  // The range runs from SequenceStartTime, set elsewhere, to now; now is returned unchanged.
  Info.TestTimeRange = SequenceStartTime.DateTimeText() + " - " + now.DateTimeText();
  return now;
}

TRowJudgement TResultTable::JudgeResultRow(int row) {
  TRowJudgement j;
  // Header, summary and out-of-range rows get the default judgement.
  if (row <= 0 || row >= SummaryRow()) return j;
  const TResultCells& cells = rows_[row];
  // Limits are keyed by the type's first 40 characters; without a type the limit flags keep their
  // defaults.
  const std::string testType = Utf8Left(cells[TResultRow::TestTypeName], 40);
  j.Completed = IsCompletedText(cells[TResultRow::ResultText]);
  j.HasFrames = ParseResultNumber(cells[TResultRow::FramesOk]) > 0;
  if (testType.empty()) return j;
  j.DelayOk = limits_.CheckAvgDelayLimit(testType, ParseResultNumber(cells[TResultRow::AvgDelay]));
  j.JitterOk = limits_.CheckAvgJitterLimit(testType, ParseResultNumber(cells[TResultRow::AvgJitter]));
  // Real plus pseudo loss is judged: 1.5 and 0.7 are checked together as 2.2.
  j.LossOk = limits_.CheckLossLimit(testType, ParseResultNumber(cells[TResultRow::LossPercent]) +
                                                  ParseResultNumber(cells[TResultRow::PseudoLossPercent]));
  return j;
}

// Not const: the result cell may gain failure marks. Cells outside the test rows and the
// placeholder row get no colour.
TResultColour TResultTable::GetResultCellColour(int row, int column) {
  if (row <= 0 || row >= SummaryRow() || column < 0 || column >= kResultColumns) return std::nullopt;
  if (IsResultTableEmpty()) return std::nullopt;
  std::string& text = rows_[row][column];
  switch (column) {
    // Columns 3, 5, 6 and 9 are coloured from their own text; the columns listed below never are.
    case 3:
      if (text == "MAC") return 0xC0E5F7;
      if (text == "ICMP") return 0x99E5F7;
      return 0x52E5F7;
    case 5: {
      const auto value = CellInteger(text);
      if (value && *value > 0) return kYellow;
      return std::nullopt;
    }
    case 6: {
      const auto value = CellInteger(text);
      if (!value) return std::nullopt;
      if (*value > 50) return 0xFC0000;
      // Bands: above 50, 26 to 50, 11 to 25, 2 to 10; one, zero or "-" gets no colour.
      if (*value >= 26) return 0xFC8000;
      if (*value >= 11) return 0xFCC900;
      if (*value >= 2) return 0xF6F684;
      return std::nullopt;
    }
    // "12.3" (4 characters) gets the second colour, an 8-character text the first.
    case 9: return Utf8Length(text) >= 8 ? 0x83F98B : 0xFFF98B;
    case 0:
    case 7:
    case 8:
    case 11:
    case 12:
    case 17:
    case 19:
    case 21: return std::nullopt;
    default: break;
  }

  const TRowJudgement j = JudgeResultRow(row);
  switch (column) {
    case 1:
    case 2:
    case 4:
      // Address and type cells show the whole row: orange if not completed, green if Passed(),
      // else red.
      if (!j.Completed) return kIncompleteOrange;
      return j.Passed() ? kPassedGreen : kRed;
    case 10:
      if (!j.Completed) return 0xFF346B;
      if (j.Passed()) return kPassedGreen;
      // The marks are added once: afterwards the text is no longer "Completed." alone.
      if (EqualsNoCase(text, "Completed.")) text += FailureMarks(j);
      // The marks written through the reference stay in the table, where ResultTextHint and later
      // pages read them.
      return 0xFF746D;
    case 13:
    case 15:
    case 22:
    case 23:
      // Shaded only when frames came back and the count is above 0.
      if (j.HasFrames && ParseResultNumber(text) > 0) return 0xFCB972;
      return std::nullopt;
    case 14:
    case 16:
      if (!j.HasFrames) return std::nullopt;
      if (j.LossOk) return kPassedGreen;
      // Over the limit, only a nonzero cell turns red: failing on pseudo loss alone leaves a 0 %
      // loss cell plain.
      if (ParseResultNumber(text) > 0) return kRed;
      return std::nullopt;
    case 18:
      if (!j.HasFrames) return std::nullopt;
      return j.DelayOk ? kPassedGreen : kRed;
    case 20:
      if (!j.HasFrames) return std::nullopt;
      return j.JitterOk ? kPassedGreen : kRed;
    case 24:
      if (!j.HasFrames) return std::nullopt;
      // Average broadcasts per second: over 25 yellow, over 250 red; column 25 uses 100 and 1000.
      return ThreeLevel(ParseResultNumber(text), 25, 250);
    case 25:
      if (!j.HasFrames) return std::nullopt;
      return ThreeLevel(ParseResultNumber(text), 100, 1000);
    case 26:
    case 27:
      if (!j.HasFrames) return std::nullopt;
      // Both cells follow the percentage column: above 0 yellow, above 5 red.
      return ThreeLevel(ParseResultNumber(rows_[row][TResultRow::BroadcastLossPercent]), 0, 5);
    default: return std::nullopt;
  }
}

std::string TResultTable::GetResultCellHint(int row, int column) const {
  if (column == TResultRow::ResultText) {
    if (row <= 0 || row >= SummaryRow()) return {};
    return ResultTextHint(rows_[row][column]);
  }
  return ResultColumnHint(column);
}

void TResultTable::CalculateAverages() {
  if (RowCount() <= 1) return;
  // The placeholder of an empty table is no test.
  const int testRows = IsResultTableEmpty() ? 0 : TestRowCount();
  // Only duration and the columns from FramesOk on are averaged. Three tests, one with FramesOk
  // "0", give "2/3 Tests" and averages over two.
  std::array<double, kResultColumns> sums{};
  int counted = 0;
  for (int r = 1; r <= testRows; ++r) {
    const TResultCells& cells = rows_[r];
    // A test that got nothing back has no figures; it would pull every average to 0.
    if (cells[TResultRow::FramesOk] == "0") continue;
    // Only an exact "0" skips a row; an empty or unparsable field counts the row and adds 0.
    sums[TResultRow::DurationSecs] += ParseAverageNumber(cells[TResultRow::DurationSecs]);
    for (int c = TResultRow::FramesOk; c < kResultColumns; ++c) sums[c] += ParseAverageNumber(cells[c]);
    ++counted;
  }
  TResultCells& summary = rows_[SummaryRow()];
  // Rebuilt from scratch, so column 1 stays empty.
  summary = TResultCells{};
  summary[0] = "All";
  summary[2] = std::to_string(counted) + "/" + std::to_string(testRows) + " Tests";
  for (int c = 3; c <= 8; ++c) summary[c] = std::string(kResultPlaceholder);
  summary[10] = std::string(kResultPlaceholder);
  summary[11] = std::string(kResultPlaceholder);
  auto average = [&](int c) -> std::string {
    // With every row skipped each average reads "-"; otherwise six significant digits plus unit:
    // durations 10 and 20 give "15.0 secs" in the locale's separator.
    if (counted == 0) return "-";
    std::string text = Utf8Left(FormatFixed1(sums[c] / counted, 6), 20);
    if (c == TResultRow::DurationSecs) text += " secs";
    if (c == TResultRow::LossPercent || c == TResultRow::PseudoLossPercent) text += " %";
    if (c == TResultRow::MaxGapMsecs) text += " msecs";
    return text;
  };
  summary[TResultRow::DurationSecs] = average(TResultRow::DurationSecs);
  for (int c = TResultRow::FramesOk; c < kResultColumns; ++c) summary[c] = average(c);
}

std::optional<double> TResultTable::ParseDecimal(std::string_view text) const {
  // A sign, digits, the separator with digits, an exponent: nothing else (no "inf",
  // no hexadecimal, no separator of another locale).
  std::string ascii;
  ascii.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') ascii += '-';
    ++i;
  }
  int mantissaDigits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++mantissaDigits) ascii += text[i];
  // Only the locale's separator is accepted, turned into the '.' std::from_chars reads: with ','
  // as separator "-1,5" gives -1.5 and "1.5" nothing; a plus sign is dropped since from_chars
  // rejects it.
  if (i < text.size() && text[i] == decimalSeparator_) {
    ascii += '.';
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++mantissaDigits) ascii += text[i];
  }
  // A digit is needed around the separator: "," or "-" alone gives nothing.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ascii += text[i++];
    int exponentDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits) ascii += text[i];
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // An out-of-range value such as 1e400 fails the error check, so no infinity comes back.
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double TResultTable::ParseResultNumber(std::string_view text) const {
  // Units, percent signs, quotes and spaces go from the first 40 characters; unparsable text reads
  // 0: "12,3 msecs" gives 12.3 with ',' as separator.
  std::string t = RemoveAll(Utf8Left(text, 40), "msecs");
  t = RemoveChar(t, '%');
  t = RemoveChar(t, '"');
  t = RemoveChar(t, ' ');
  return ParseDecimal(t).value_or(0.0);
}

double TResultTable::ParseAverageNumber(std::string_view text) const {
  // "msecs" must go before "secs", else "12.5 msecs" would leave "12.5 m" and read 0; every step
  // is cut to 20 characters.
  std::string t = Utf8Left(RemoveAll(text, "msecs"), 20);
  t = Utf8Left(RemoveAll(t, "secs"), 20);
  t = Utf8Left(RemoveChar(t, '%'), 20);
  t = Utf8Left(RemoveChar(t, ' '), 20);
  return ParseDecimal(t).value_or(0.0);
}

// The rounded absolute value's integer length picks the form: with 6 digits 12.34 gives "12.3",
// 123456.7 gives "123457.0", 1234567 gives "1.23457E+06"; non-finite values print as 0.
std::string TResultTable::FormatFixed1(double value, int significantDigits) const {
  if (!std::isfinite(value)) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(value));
  const std::string_view fixed(text);
  const int integerDigits = static_cast<int>(fixed.find('.'));
  std::string out;
  if (integerDigits > significantDigits) {
    std::snprintf(text, sizeof text, "%.*E", std::max(significantDigits - 1, 0), value);
    out = text;
  } else {
    // The significant digits are spent on the integer part first.
    if (integerDigits >= significantDigits) {
      std::snprintf(text, sizeof text, "%.0f.0", value);
    } else {
      std::snprintf(text, sizeof text, "%.1f", value);
    }
    out = text;
    // -0.04 prints "-0.0" and loses its minus here.
    if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-') out.erase(0, 1);
  }
  // Swapped in the exponent form too, so the text reads back through ParseDecimal.
  std::replace(out.begin(), out.end(), '.', decimalSeparator_);
  return out;
}

std::string TResultTable::FormatPercent(double part, double total) const {
  // Zero total, NaN or a share outside 0..100 gives 0: 3 of 200 gives "1.5%", 200 of 200 gives
  // "100.0%".
  double percent = total != 0 ? part / total * 100 : 0;
  if (!(percent >= 0 && percent <= 100)) percent = 0;
  return FormatFixed1(percent, 4) + "%";
}

std::string TResultTable::BuildSingleResultTableHtml(int row) {
  // One row per column from 1: the title without bold tags and with each <BR> as a space, then the
  // cell. The colour is asked first, so a failed result cell already carries its marks when
  // written.
  std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">\r\n";
  for (int c = 1; c < kResultColumns; ++c) {
    std::string title = RemoveAll(RemoveAll(rows_[0][c], "<B>"), "</B>");
    std::string plain;
    for (std::size_t at = 0;;) {
      const std::size_t found = title.find("<BR>", at);
      plain.append(title, at, found == std::string::npos ? std::string::npos : found - at);
      if (found == std::string::npos) break;
      plain += ' ';
      at = found + 4;
    }
    const TResultColour colour = GetResultCellColour(row, c);
    const std::string attribute = colour ? "BGCOLOR=\"#" + HexColour(*colour) + "\"" : "";
    html += "<tr> <td bgcolor=\"#ECE9D8\"> " + ResultHeaderHtml(plain) + "</td><td " + attribute + "> " +
            ResultCellHtml(rows_[row][c]) + "</td></tr>\r\n";
  }
  html += "</table>";
  return html;
}

bool TResultTable::SortByColumn(int column) {
  // The same column again reverses; a new column starts ascending; the applied direction is
  // returned.
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = column;
  SortTestRows(column, sortAscending_);
  return sortAscending_;
}

void TResultTable::SortTestRows(int column, bool ascending) {
  if (column < 0 || column >= kResultColumns || IsResultTableEmpty()) return;
  const auto first = rows_.begin() + 1;
  const auto last = rows_.begin() + SummaryRow();
  if (ResultColumnSortsAsNumber(column)) {
    // Stable, so equal keys keep their order; only rows between header and summary move.
    std::stable_sort(first, last, [&](const TResultCells& a, const TResultCells& b) {
      const double x = ParseResultNumber(a[column]);
      const double y = ParseResultNumber(b[column]);
      return ascending ? x < y : y < x;
    });
  } else {
    std::stable_sort(first, last, [&](const TResultCells& a, const TResultCells& b) {
      const std::string x = UpperAscii(a[column]);
      const std::string y = UpperAscii(b[column]);
      return ascending ? x < y : y < x;
    });
  }
}

void TResultTable::SetRows(std::vector<TResultCells> rows) {
  // The rows must include header and summary; the old sort column no longer matches and is
  // dropped, while the direction flag stays.
  assert(rows.size() >= 3);
  rows_ = std::move(rows);
  sortColumn_ = -1;
}

// Unlike AppendResultRow, ignores the disabled-grid setting and leaves the summary as it is; false
// when full.
bool TResultTable::InsertTestRow(TResultCells cells) {
  if (IsResultTableEmpty()) {
    rows_[1] = std::move(cells);
    return true;
  }
  if (TestRowCount() >= kMaxResultTestRows) return false;
  rows_.insert(rows_.begin() + SummaryRow(), std::move(cells));
  return true;
}

}  // namespace corv
