/*
 * Checks TResultTable against FakeTestTypeLimits and TResultSettings: resetting and appending
 * rows, disabling the grid, judging a row against the limits of its test type, cell colours and
 * hints, reading and writing numbers with the decimal separator, averages in the summary row,
 * sorting, and the single-test HTML table. Each test runs on a table bound to the fixture's limits
 * and settings, so changing either member later changes what the table does. Rows are added with
 * AddTest or FillSiteRun, then judged, coloured or averaged. Current addresses the row just above
 * the summary, which is always the last test appended.
 */
#include "results/result_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/result_fixture.h"

namespace corv::testing {
namespace {

// Expected colours as integers, compared with the value a TResultColour holds; the HTML writes
// kGreen as "#67FA54".
constexpr uint32_t kGreen = 0x67FA54;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kOrange = 0xFCAB52;

class ResultTableTest : public ::testing::Test {
 protected:
  // Most cases write numbers with '.', so this is the default; tests of ',' switch the separator
  // themselves.
  ResultTableTest() { table_.SetDecimalSeparator('.'); }

  // A completed or unfinished test of the given type with its loss, delay and jitter.
  void AddTest(const std::string& type, const std::string& result, const std::string& ok,
               const std::string& lossPercent, const std::string& pseudoPercent, const std::string& avgDelay,
               const std::string& avgJitter) {
    // ASSERT inside a helper only leaves the helper; a failed append would otherwise write into
    // the previous row.
    ASSERT_TRUE(table_.AppendResultRow());
    table_.SetResultCell(TResultRow::TestTypeName, type);
    table_.SetResultCell(TResultRow::ResultText, result);
    table_.SetResultCell(TResultRow::FramesOk, ok);
    table_.SetResultCell(TResultRow::LossPercent, lossPercent);
    table_.SetResultCell(TResultRow::PseudoLossPercent, pseudoPercent);
    table_.SetResultCell(TResultRow::AvgDelay, avgDelay);
    table_.SetResultCell(TResultRow::AvgJitter, avgJitter);
  }
  // The summary row is always last, so the row above it is the newest test.
  int Current() const { return table_.SummaryRow() - 1; }

  // limits_ and settings_ are declared before table_ because the table is built from them and must
  // find them constructed.
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  TResultTable table_{limits_, settings_};
};

TEST_F(ResultTableTest, ResetGivesAnEmptyHiddenTableWithTitlesOfTheDevice) {
  table_.DeviceName = "Cisco 7960";
  table_.ResetResultTable(false);
  // Three rows: header, one placeholder test row holding "---", and the summary.
  EXPECT_EQ(table_.RowCount(), 3);
  EXPECT_TRUE(table_.IsResultTableEmpty());
  EXPECT_FALSE(table_.Shown());
  EXPECT_EQ(table_.Cell(0, 1), "---");
  EXPECT_EQ(table_.Cell(TResultRow::FramesOk, 0), "Frames<BR>   Ok");
  EXPECT_EQ(table_.Cell(TResultRow::BroadcastLoss, 0), "Bc.-Loss<BR>\"Cisco 7960\"");
  EXPECT_EQ(table_.Cell(TResultRow::BroadcastLossPercent, 0), "<B>%</B>-Loss<BR>\"Cisco 7960\"");
  EXPECT_EQ(table_.GetResultCellHint(1, TResultRow::MaxJitter), "Maximim jitter for complete test.");
  EXPECT_EQ(table_.GetResultCellHint(1, TResultRow::LossPercent), "Percentage of lost frames. ");
}

TEST_F(ResultTableTest, TimeRangeRunsFromTheSequenceStartToNow) {
  table_.SequenceStartTime = {2006, 3, 15, 14, 30, 12, 0, 3};
  const LocalDateTime now{2006, 3, 16, 2, 5, 9, 0, 4};
  // Returns the time passed in. The range runs from SequenceStartTime to that time, and with no
  // tests the summary reads "---".
  EXPECT_EQ(table_.UpdateTestTimeRange(now), now);
  EXPECT_EQ(table_.Info.TestTimeRange, "15.03.2006 14:30:12 - 16.03.2006 02:05:09");
  EXPECT_EQ(table_.Info.ResultSummary, "Testresult: ---");
}

TEST_F(ResultTableTest, ResetReappliesTheColumnChoiceOnlyWhenAsked) {
  // A new table shows every column, and reset(false) keeps that; only reset(true) applies the
  // initial column choice.
  for (bool shown : table_.ShownColumns()) EXPECT_TRUE(shown);
  table_.ResetResultTable(false);
  for (bool shown : table_.ShownColumns()) EXPECT_TRUE(shown);
  table_.ResetResultTable(true);
  EXPECT_EQ(table_.ShownColumns(), InitialResultColumnChoice());
  EXPECT_FALSE(table_.ShownColumns()[TResultRow::TestNumber]);
  EXPECT_TRUE(table_.ShownColumns()[TResultRow::ClientAddress]);
  EXPECT_TRUE(table_.ShownColumns()[TResultRow::BroadcastLossPercent]);
  EXPECT_TRUE(DefaultResultColumnChoice()[TResultRow::BroadcastsMaxPerSec]);
  EXPECT_FALSE(DefaultResultColumnChoice()[TResultRow::Dscp]);
}

TEST_F(ResultTableTest, RowsAreAppendedBeforeTheSummaryUpToTheLimit) {
  ASSERT_TRUE(table_.AppendResultRow());
  // The first append reuses the placeholder, so the row count stays at three.
  EXPECT_EQ(table_.RowCount(), 3);  // the placeholder became the first test
  EXPECT_FALSE(table_.IsResultTableEmpty());
  EXPECT_TRUE(table_.Shown());
  table_.SetResultCell(0, "1");
  table_.CalculateAverages();
  ASSERT_EQ(table_.Cell(0, 2), "All");

  // The second append inserts a row before the summary and empties the summary, so the averages
  // must be recalculated.
  ASSERT_TRUE(table_.AppendResultRow());
  EXPECT_EQ(table_.RowCount(), 4);
  EXPECT_EQ(table_.Cell(0, 1), "1");
  EXPECT_EQ(table_.GetResultCell(0), "");
  EXPECT_EQ(table_.Cell(0, 3), "");  // the summary row is emptied
  table_.SetResultCell(0, "2");
  EXPECT_EQ(table_.Cell(0, 2), "2");

  while (table_.TestRowCount() < kMaxResultTestRows) ASSERT_TRUE(table_.AppendResultRow());
  table_.SetResultCell(0, "1000");
  // Once kMaxResultTestRows tests exist, the append fails and the last row keeps its text.
  EXPECT_FALSE(table_.AppendResultRow());
  EXPECT_EQ(table_.TestRowCount(), kMaxResultTestRows);
  EXPECT_EQ(table_.GetResultCell(0), "1000");
}

TEST_F(ResultTableTest, DisabledGridIgnoresWritesAndReadsEmpty) {
  // Read at each call: while set, an append still reports success, but writes are dropped and
  // reads are empty. After clearing it, the untouched placeholder shows "---" again.
  settings_.DisableResultGrid = true;
  EXPECT_TRUE(table_.AppendResultRow());
  table_.SetResultCell(0, "1");
  EXPECT_EQ(table_.GetResultCell(0), "");
  EXPECT_TRUE(table_.IsResultTableEmpty());
  settings_.DisableResultGrid = false;
  EXPECT_EQ(table_.GetResultCell(0), "---");
}

// One row to judge: its cell texts, the expected judgement, and the expected colours.
struct JudgeCase {
  const char* name;
  const char* type;
  const char* result;
  const char* ok;
  const char* loss;
  const char* pseudo;
  const char* delay;
  const char* jitter;
  TRowJudgement expected;
  // Colours of columns 2, 10, 14, 16, 18 and 20; 0 for none.
  std::array<uint32_t, 6> colours;
};

// Each case appends a new row, so rows pile up and Current always reaches the newest. Traces:
// delay 51 over 50 fails, but 50 does not. Loss 0.0 % plus pseudo 1.5 % gives 1.5 %, over 1.0. Any
// result text other than the completed one marks the test incomplete. Frames Ok "0" also clears
// HasFrames. A type missing from the limits, or an empty one, passes even with 900 ms delay; the
// lower-case "completed." case still counts as completed.
TEST_F(ResultTableTest, JudgementAndColoursFollowTheLimitsOfTheTestType) {
  // G.711 (20ms): average delay 50 ms, average jitter 10 ms, loss 1 %.
  const std::vector<JudgeCase> cases = {
      {"passed",
       "G.711 (20ms)",
       "Completed.",
       "100",
       "0.5%",
       "0.4%",
       "30",
       "5",
       {true, true, true, true, true},
       {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen}},
      {"limits reached, not exceeded",
       "G.711 (20ms)",
       "Completed.",
       "100",
       "0.5%",
       "0.5%",
       "50",
       "10",
       {true, true, true, true, true},
       {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen}},
      {"delay failed",
       "G.711 (20ms)",
       "Completed.",
       "100",
       "0.0%",
       "0.0%",
       "51",
       "5",
       {true, true, false, true, true},
       {kRed, 0xFF746D, kGreen, kGreen, kRed, kGreen}},
      {"jitter failed",
       "G.711 (20ms)",
       "Completed.",
       "100",
       "0.0%",
       "0.0%",
       "20",
       "11",
       {true, true, true, false, true},
       {kRed, 0xFF746D, kGreen, kGreen, kGreen, kRed}},
      {"loss failed only by pseudo loss",
       "G.711 (20ms)",
       "Completed.",
       "100",
       "0.0%",
       "1.5%",
       "20",
       "5",
       {true, true, true, true, false},
       {kRed, 0xFF746D, 0, kRed, kGreen, kGreen}},
      {"not completed",
       "G.711 (20ms)",
       "Sender stopped",
       "100",
       "0.0%",
       "0.0%",
       "20",
       "5",
       {false, true, true, true, true},
       {kOrange, 0xFF346B, kGreen, kGreen, kGreen, kGreen}},
      {"no answer",
       "G.711 (20ms)",
       "No packet rcvd.",
       "0",
       "",
       "",
       "",
       "",
       {false, false, true, true, true},
       {kOrange, 0xFF346B, 0, 0, 0, 0}},
      {"unknown test type",
       "G.999",
       "Completed.",
       "100",
       "50.0%",
       "0.0%",
       "900",
       "90",
       {true, true, true, true, true},
       {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen}},
      {"no test type",
       "",
       "completed.",
       "100",
       "50.0%",
       "0.0%",
       "900",
       "90",
       {true, true, true, true, true},
       {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen}},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddTest(c.type, c.result, c.ok, c.loss, c.pseudo, c.delay, c.jitter);
    const TRowJudgement j = table_.JudgeResultRow(Current());
    EXPECT_EQ(j.Completed, c.expected.Completed);
    EXPECT_EQ(j.HasFrames, c.expected.HasFrames);
    EXPECT_EQ(j.DelayOk, c.expected.DelayOk);
    EXPECT_EQ(j.JitterOk, c.expected.JitterOk);
    EXPECT_EQ(j.LossOk, c.expected.LossOk);
    // Result text is column 10, loss percent 14, pseudo loss 16, average delay 18 and average
    // jitter 20, as the failing cases show.
    const std::array<int, 6> columns = {2, 10, 14, 16, 18, 20};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TResultColour colour = table_.GetResultCellColour(Current(), columns[i]);
      // Both checks are needed: value_or(0) alone could not tell a missing colour from a colour of
      // value 0.
      EXPECT_EQ(colour.value_or(0), c.colours[i]) << "column " << columns[i];
      EXPECT_EQ(colour.has_value(), c.colours[i] != 0) << "column " << columns[i];
    }
  }
}

TEST_F(ResultTableTest, AnEmptyTestTypeIsNotLookedUp) {
  AddTest("", "Completed.", "100", "9.0%", "0.0%", "900", "90");
  // Cleared after the append so that only the lookups made by the judgement are counted.
  limits_.Calls.clear();
  EXPECT_TRUE(table_.JudgeResultRow(Current()).Passed());
  EXPECT_TRUE(limits_.Calls.empty());
  AddTest("G.711 (20ms)", "Completed.", "100", "0.3%", "0.4%", "12", "3");
  table_.JudgeResultRow(Current());
  // A typed row makes three checks, with loss last; the loss check gets real plus pseudo loss, 0.3
  // + 0.4 = 0.7.
  ASSERT_EQ(limits_.Calls.size(), 3u);
  EXPECT_DOUBLE_EQ(limits_.Calls[2].second, 0.7);  // real plus pseudo loss
}

TEST_F(ResultTableTest, FailureMarksAreAddedOnceAndMakeTheHint) {
  AddTest("G.711 (20ms)", "Completed.", "100", "0.8%", "0.5%", "70", "5");
  // Before any colouring, the hint of an unmarked row reads ok even though delay 70 and loss 1.3 %
  // exceed the limits.
  EXPECT_EQ(table_.GetResultCellHint(Current(), TResultRow::ResultText), "Testresult ok");
  // Colouring the result-text column appends the failure marks. Doing it twice checks that the
  // marks are added only once, and the hint is then built from the marks.
  table_.GetResultCellColour(Current(), TResultRow::ResultText);
  table_.GetResultCellColour(Current(), TResultRow::ResultText);
  EXPECT_EQ(table_.Cell(TResultRow::ResultText, Current()), "Completed. Delay! Loss!");
  EXPECT_EQ(table_.GetResultCellHint(Current(), TResultRow::ResultText),
            "Average packet delay exceeded! Maximum packet loss exceeded! (Sum of real and pseudo loss)");
  // Colouring another column judges too, but never marks.
  AddTest("G.711 (20ms)", "Completed.", "100", "0.0%", "0.0%", "20", "15");
  // Jitter 15 is over 10, but colouring another column leaves the result text unmarked.
  table_.GetResultCellColour(Current(), TResultRow::ClientAddress);
  EXPECT_EQ(table_.Cell(TResultRow::ResultText, Current()), "Completed.");
  table_.GetResultCellColour(Current(), TResultRow::ResultText);
  EXPECT_EQ(table_.Cell(TResultRow::ResultText, Current()), "Completed. Jitter!");
  EXPECT_EQ(table_.GetResultCellHint(Current(), TResultRow::ResultText), "Average packet jitter exceeded! ");

  AddTest("G.711 (20ms)", "No packet rcvd.", "0", "", "", "", "");
  // For a test without answer, the hint names the result text instead of failed limits.
  table_.GetResultCellColour(Current(), TResultRow::ResultText);
  EXPECT_EQ(table_.GetResultCellHint(Current(), TResultRow::ResultText), "Test not completed: No packet rcvd.");
}

// Each case writes a text into one column of a passed row, reads its colour, and restores the cell
// so the next case sees the original row. Column 6 shows bands 1, 2 to 10, 11 to 25, 26 to 50 and
// above 50. Non-numeric text in columns 5 and 6 gets no colour, while an empty column 3 colours
// like a UDP port.
TEST_F(ResultTableTest, ColoursOfTheOtherColumns) {
  AddTest("G.711 (20ms)", "Completed.", "100", "0.0%", "0.0%", "20", "5");
  const int row = Current();
  struct Case {
    int column;
    const char* text;
    uint32_t colour;  // 0: none
  };
  const std::vector<Case> cases = {
      {3, "MAC", 0xC0E5F7},
      {3, "ICMP", 0x99E5F7},
      {3, "UDP:1720", 0x52E5F7},
      {3, "", 0x52E5F7},
      {5, "0", 0},
      {5, "46", 0xFFFF00},
      {5, "-", 0},
      {5, "4a", 0},
      {6, "1", 0},
      {6, "2", 0xF6F684},
      {6, "10", 0xF6F684},
      {6, "11", 0xFCC900},
      {6, "25", 0xFCC900},
      {6, "26", 0xFC8000},
      {6, "50", 0xFC8000},
      {6, "51", 0xFC0000},
      {6, "many", 0},
      {9, "300.0", 0xFFF98B},
      {9, "300.1 secs", 0x83F98B},
      {13, "0", 0},
      {13, "3", 0xFCB972},
      {15, "1", 0xFCB972},
      {22, "x", 0},
      {23, "60", 0xFCB972},
      {24, "25", 0xFFFFFF},
      {24, "26", 0xFFFF00},
      {24, "251", kRed},
      {25, "100", 0xFFFFFF},
      {25, "101", 0xFFFF00},
      {25, "1001", kRed},
      {0, "1", 0},
      {7, "x", 0},
      {12, "100", 0},
      {17, "3", 0},
      {19, "3", 0},
      {21, "3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
    const std::string keep = table_.Cell(c.column, row);
    table_.SetCell(c.column, row, c.text);
    const TResultColour colour = table_.GetResultCellColour(row, c.column);
    EXPECT_EQ(colour.value_or(0), c.colour);
    EXPECT_EQ(colour.has_value(), c.colour != 0);
    table_.SetCell(c.column, row, keep);
  }
  // Both broadcast loss columns follow the percentage of column 27.
  table_.SetCell(26, row, "900");
  for (const auto& [percent, colour] : std::vector<std::pair<const char*, uint32_t>>{
           {"0.0%", 0xFFFFFF}, {"0.1%", 0xFFFF00}, {"5.0%", 0xFFFF00}, {"5.1%", kRed}}) {
    table_.SetCell(27, row, percent);
    EXPECT_EQ(table_.GetResultCellColour(row, 26), colour) << percent;
    EXPECT_EQ(table_.GetResultCellColour(row, 27), colour) << percent;
  }
  // A test without answer colours none of its figures, whatever they read.
  AddTest("G.711 (20ms)", "No packet rcvd.", "0", "", "", "", "");
  // Frames Ok "0" removes the colour from these figure columns whatever they hold.
  for (int c : {13, 15, 22, 23, 24, 25, 26, 27}) {
    table_.SetCell(c, Current(), "900");
    EXPECT_FALSE(table_.GetResultCellColour(Current(), c).has_value()) << c;
  }
  // A not-completed row gets kOrange in columns 1, 2 and 4.
  for (int c : {1, 2, 4}) EXPECT_EQ(table_.GetResultCellColour(Current(), c), kOrange) << c;
  // Header and summary rows keep the table's own colours.
  EXPECT_FALSE(table_.GetResultCellColour(0, 3).has_value());
  EXPECT_FALSE(table_.GetResultCellColour(table_.SummaryRow(), 3).has_value());
}

// Each case reads its text with its own separator. Quotes, spaces and trailing units are ignored,
// a number using the other separator reads 0, and so do hex, "inf" and letters.
TEST_F(ResultTableTest, NumbersAreReadWithTheTablesSeparator) {
  struct Case {
    char separator;
    const char* text;
    double value;
  };
  const std::vector<Case> cases = {
      {'.', "12.5%", 12.5},      {'.', "\"3 msecs\"", 3}, {'.', " 1 234 ", 1234},
      {'.', "-2.5", -2.5},       {'.', "1e3", 1000},      {'.', "", 0},
      {'.', "abc", 0},           {'.', "1,5", 0},         {'.', "inf", 0},
      {'.', "0x10", 0},          {'.', ".5", 0.5},        {'.', "5.", 5},
      {',', "1,5", 1.5},         {',', "12,5 %", 12.5},   {',', "1.5", 0},
      {',', "150,0 msecs", 150},
  };
  for (const Case& c : cases) {
    table_.SetDecimalSeparator(c.separator);
    EXPECT_DOUBLE_EQ(table_.ParseResultNumber(c.text), c.value) << c.separator << " " << c.text;
  }
  // Only the first 40 characters count.
  table_.SetDecimalSeparator('.');
  // Forty spaces push the digit past the 40 characters that are read, so it yields 0; with 39
  // spaces it is read.
  EXPECT_DOUBLE_EQ(table_.ParseResultNumber(std::string(40, ' ') + "7"), 0);
  EXPECT_DOUBLE_EQ(table_.ParseResultNumber(std::string(39, ' ') + "7"), 7);
}

TEST_F(ResultTableTest, FixedOneDecimalAndPercentages) {
  // The second argument is a width: 12345.67 fits five places and becomes "12346.0", while 123456
  // needs six and switches to exponent form. Small negatives round to "0.0".
  EXPECT_EQ(table_.FormatFixed1(12.345, 4), "12.3");
  EXPECT_EQ(table_.FormatFixed1(-0.01, 4), "0.0");
  EXPECT_EQ(table_.FormatFixed1(12345.67, 5), "12346.0");
  EXPECT_EQ(table_.FormatFixed1(123456.0, 5), "1.2346E+05");
  EXPECT_EQ(table_.FormatPercent(1, 3), "33.3%");
  // A total of 0, a part larger than the total, or a negative part all give "0.0%".
  EXPECT_EQ(table_.FormatPercent(5, 0), "0.0%");
  EXPECT_EQ(table_.FormatPercent(30, 20), "0.0%");  // more broadcast loss than frames
  EXPECT_EQ(table_.FormatPercent(-1, 20), "0.0%");
  table_.SetDecimalSeparator(',');
  EXPECT_EQ(table_.FormatPercent(1, 3), "33,3%");
  EXPECT_EQ(table_.FormatFixed1(300.2, 5), "300,2");
}

// The test without answer is skipped, which also drops its 99.0 seconds, while the running one
// counts with 0. So two of three tests count: duration (10 + 0) / 2 = 5.0, Frames Ok (100 + 0) / 2
// = 50, loss (1.0 + 0) / 2 = 0.5 and max gap (40 + 0) / 2 = 20.
TEST_F(ResultTableTest, AveragesSkipTestsWithoutFramesAndCountEmptyOnes) {
  AddTest("G.711 (20ms)", "Completed.", "100", "1.0%", "0.0%", "20", "5");
  table_.SetResultCell(TResultRow::DurationSecs, "10.0");
  table_.SetResultCell(TResultRow::MaxGapMsecs, "40");
  AddTest("G.711 (20ms)", "No packet rcvd.", "0", "", "", "", "");
  table_.SetResultCell(TResultRow::DurationSecs, "99.0");
  // A test still running: Frames Ok empty counts, with its figures as 0.
  AddTest("G.711 (20ms)", "Just testing ...", "", "", "", "", "");
  table_.CalculateAverages();
  const int s = table_.SummaryRow();
  EXPECT_EQ(table_.Cell(0, s), "All");
  EXPECT_EQ(table_.Cell(1, s), "");
  EXPECT_EQ(table_.Cell(2, s), "2/3 Tests");
  for (int c : {3, 4, 5, 6, 7, 8, 10, 11}) EXPECT_EQ(table_.Cell(c, s), "---") << c;
  EXPECT_EQ(table_.Cell(TResultRow::DurationSecs, s), "5.0 secs");
  EXPECT_EQ(table_.Cell(TResultRow::FramesOk, s), "50.0");
  EXPECT_EQ(table_.Cell(TResultRow::LossPercent, s), "0.5 %");
  EXPECT_EQ(table_.Cell(TResultRow::PseudoLossPercent, s), "0.0 %");
  EXPECT_EQ(table_.Cell(TResultRow::AvgDelay, s), "10.0");
  EXPECT_EQ(table_.Cell(TResultRow::MaxGapMsecs, s), "20.0 msecs");

  // The averages read their own summary form back ("secs", "msecs", "%").
  table_.SetCell(TResultRow::DurationSecs, 1, "10.0 secs");
  table_.SetCell(TResultRow::MaxGapMsecs, 1, "40 msecs");
  table_.CalculateAverages();
  EXPECT_EQ(table_.Cell(TResultRow::DurationSecs, s), "5.0 secs");
  EXPECT_EQ(table_.Cell(TResultRow::MaxGapMsecs, s), "20.0 msecs");
}

TEST_F(ResultTableTest, AveragesOfOnlySilentTestsAreDashes) {
  AddTest("G.711 (20ms)", "No packet rcvd.", "0", "", "", "", "");
  AddTest("G.711 (20ms)", "No packet rcvd.", "0", "", "", "", "");
  table_.CalculateAverages();
  const int s = table_.SummaryRow();
  EXPECT_EQ(table_.Cell(2, s), "0/2 Tests");
  // With no test having frames, every figure column from 12 on, and duration in column 9, shows
  // "-".
  for (int c = 12; c < kResultColumns; ++c) EXPECT_EQ(table_.Cell(c, s), "-") << c;
  EXPECT_EQ(table_.Cell(9, s), "-");
}

TEST_F(ResultTableTest, SortingByNumberOrTextKeepsHeaderAndSummary) {
  const std::vector<std::pair<std::string, std::string>> rows = {{"9", "beta"}, {"10", "Alpha"}, {"2", "gamma"}};
  for (const auto& [number, comment] : rows) {
    ASSERT_TRUE(table_.AppendResultRow());
    table_.SetResultCell(TResultRow::TestNumber, number);
    table_.SetResultCell(TResultRow::UserComment, comment);
  }
  table_.CalculateAverages();
  auto column = [&](int c) {
    std::vector<std::string> cells;
    for (int r = 1; r < table_.SummaryRow(); ++r) cells.push_back(table_.Cell(c, r));
    return cells;
  };
  // Column 0 sorts as numbers, giving 2, 9, 10 rather than text order. Sorting the same column
  // again reverses the order and returns false.
  EXPECT_TRUE(table_.SortByColumn(TResultRow::TestNumber));
  EXPECT_EQ(column(0), (std::vector<std::string>{"2", "9", "10"}));
  EXPECT_FALSE(table_.SortByColumn(TResultRow::TestNumber));
  EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "2"}));
  // Text sorting ignores case, so "Alpha" precedes "beta". Header and summary rows stay in place.
  EXPECT_TRUE(table_.SortByColumn(TResultRow::UserComment));
  EXPECT_EQ(column(11), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(table_.Cell(0, 0), "#");
  EXPECT_EQ(table_.Cell(0, table_.SummaryRow()), "All");

  EXPECT_TRUE(ResultColumnSortsAsNumber(9));
  EXPECT_FALSE(ResultColumnSortsAsNumber(14));
  EXPECT_TRUE(ResultColumnSortsAsNumber(16));
  EXPECT_FALSE(ResultColumnSortsAsNumber(7));
}

TEST_F(ResultTableTest, SingleRowTableForTheSingleTestPage) {
  FillSiteRun(table_);
  // Row 2 of FillSiteRun failed on delay. The page writes one HTML row per column from 1 to 27, so
  // 27 rows, each ending in CRLF. A column without colour gets an empty attribute, as in "<td >".
  const std::string html = table_.BuildSingleResultTableHtml(2);
  EXPECT_EQ(html.rfind("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">\r\n", 0), 0u);
  EXPECT_NE(html.find("<tr> <td bgcolor=\"#ECE9D8\"> Duration (secs)</td><td BGCOLOR=\"#FFF98B\"> 300.2</td></tr>\r\n"),
            std::string::npos);
  EXPECT_NE(html.find("<tr> <td bgcolor=\"#ECE9D8\"> Loss %</td><td BGCOLOR=\"#67FA54\"> 0.7%</td></tr>\r\n"),
            std::string::npos);
  EXPECT_NE(html.find("<tr> <td bgcolor=\"#ECE9D8\"> Min. Delay</td><td > 5</td></tr>\r\n"), std::string::npos);
  EXPECT_NE(html.find("<td BGCOLOR=\"#FF746D\"> Completed. Delay!</td>"), std::string::npos);
  EXPECT_EQ(html.find("<tr> <td bgcolor=\"#ECE9D8\"> #</td>"), std::string::npos);  // from column 1
  std::size_t rows = 0;
  // Moving one past each hit keeps every "<tr> " counted once.
  for (std::size_t at = 0; (at = html.find("<tr> ", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 27u);
  EXPECT_EQ(html.substr(html.size() - 10), "\r\n</table>");
}

// As the cases show, text is cut before an opening quote only when that quote is not first and a
// closing quote follows it; otherwise it is returned whole.
TEST(ResultOutcomeTextTest, AQuotedPartIsCutOff) {
  EXPECT_EQ(ResultOutcomeText("Completed."), "Completed.");
  EXPECT_EQ(ResultOutcomeText("Adapter \"eth0\" failed"), "Adapter ");
  EXPECT_EQ(ResultOutcomeText("\"quoted\" at the start"), "\"quoted\" at the start");
  EXPECT_EQ(ResultOutcomeText("one \" quote"), "one \" quote");
  EXPECT_EQ(ResultOutcomeText("ends with \""), "ends with \"");
}

}  // namespace
}  // namespace corv::testing
