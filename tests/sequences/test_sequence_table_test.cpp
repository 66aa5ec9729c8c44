// The table of a test sequence: adding up to the limit, the time a sequence needs, the
// checks made before every save with their warnings, the bulk edits of the pop-up menu,
// the colours and the sorting by a column title.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "sequence_fixture.h"

namespace corv::testing {
namespace {

// Tests the test-sequence table through the SequenceTest fixture. Its table_ starts as a header
// row plus a "---" placeholder row, its Test helper builds a row filled with default cells, and
// Entries returns what the program log received. Free functions supply the column titles, hints,
// mode texts and duration texts. The table methods add rows up to kMaxSequenceTests, total the run
// time, drop incomplete rows before SaveTestSequence writes path_, apply the pop-up menu edits,
// choose cell colours and sort. Cells are addressed as (column, row), with row 0 the header and
// tests from row 1, and OnChanged receives a row number or -1.
TEST(SequenceColumnsTest, TitlesAndHintsAreTheProgramsTexts) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"#", "Number of Test within test sequence"},
      {"Client Address", "Address or Name of echo client"},
      {"Mode", "Testmode (ICMP, or UDP:<PortNumber>)"},
      {"Test-Type", "Testtype (G.729,...)"},
      {"Packet<BR>Length", "Packet Length (incl. MAC and IP Header)"},
      {"Delay<BR>in msec", "Delay in millicesonds between two packets"},
      {"Duration<BR>in secs", "Duration of this test in seconds"},
      {"Cancel<BR>Time", "If no packet is received the test is cancelled after n seconds."},
      {"#Simul.<BR>Conn.", "No of parallel simulated connections"},
      {"DSCP", "Decimal value for DSCP (TOS) field in IP packets"},
      {"Write<BR>Graphics", "Write detailed graphics for this test."},
  };
  // The assertion stops the loop from indexing past expected, so the table of texts must have
  // exactly kSequenceColumns entries.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSequenceColumns));
  for (int c = 0; c < kSequenceColumns; ++c) {
    EXPECT_EQ(SequenceColumnTitle(c), expected[c].first);
    EXPECT_EQ(SequenceColumnHint(c), expected[c].second);
    // SequenceHeaderRow holds the same titles, and it is what the table shows as row 0.
    EXPECT_EQ(SequenceHeaderRow()[c], expected[c].first);
  }
  // Column indices outside the range on either side give an empty text.
  EXPECT_EQ(SequenceColumnTitle(kSequenceColumns), "");
  EXPECT_EQ(SequenceColumnHint(-1), "");
}

TEST(SequenceColumnsTest, ModeTextsOfTheEditorsThreeModes) {
  // Index 0 ignores both ports, 1 uses the first port, 2 uses the second, and any other index
  // gives an empty text.
  EXPECT_EQ(SequenceModeText(0, 7, 1720), "ICMP");
  EXPECT_EQ(SequenceModeText(1, 7, 1720), "UDP:7");
  EXPECT_EQ(SequenceModeText(2, 7, 1720), "UDP:1720");
  EXPECT_EQ(SequenceModeText(3, 7, 1720), "");
}

TEST(SequenceColumnsTest, DurationTextCountsHoursWithinTheDayAndShowsWholeDays) {
  // From 86400 on, whole days appear in parentheses and the hours count only within the day: 93605
  // = 86400 + 7205 gives "(1) 02:00:05". A negative count shows as zero.
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, "00:00:00"},     {59, "00:00:59"},        {61, "00:01:01"},        {7201, "02:00:01"},
      {86399, "23:59:59"}, {86400, "(1) 00:00:00"}, {93605, "(1) 02:00:05"}, {864000 + 3661, "(10) 01:01:01"},
      {-5, "00:00:00"},
  };
  // The streamed seconds name the failing case in the test output.
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SequenceDurationText(seconds), text) << seconds;
}

TEST_F(SequenceTest, AnEmptySequenceIsItsPlaceholderRow) {
  EXPECT_TRUE(table_->IsSequenceEmpty());
  EXPECT_EQ(table_->GetSequenceTestCount(), 0);
  EXPECT_EQ(table_->GetSequenceTimeNeeded(), 0);
  // Even empty, the table has two rows: the header and the placeholder, which compares equal to a
  // row built from "---" alone.
  ASSERT_EQ(table_->RowCount(), 2);
  EXPECT_EQ(table_->Row(0), SequenceHeaderRow());
  EXPECT_EQ(table_->Row(1), (TSequenceRow{"---"}));
}

TEST_F(SequenceTest, TheFirstTestTakesThePlaceholderAndTestsAreNumberedFromOne) {
  std::vector<int> told;
  table_->OnChanged = [&](int row) { told.push_back(row); };
  ASSERT_TRUE(table_->AddSequenceTest(Test("PC-LAB3(192.168.1.17)", "UDP:7")));
  ASSERT_TRUE(table_->AddSequenceTest(Test("10.0.0.20")));
  // The first add reports row 1, where it replaced the placeholder, and the second reports -1.
  EXPECT_EQ(told, (std::vector<int>{1, -1}));
  EXPECT_FALSE(table_->IsSequenceEmpty());
  EXPECT_EQ(table_->GetSequenceTestCount(), 2);
  // Apart from the client and mode given, every cell is the Test helper's default, and cell 0
  // holds the number the table assigned.
  EXPECT_EQ(Tests(), (std::vector<TSequenceRow>{
                         {"1", "PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", "249", "20", "60", "5", "1", "0", "X"},
                         {"2", "10.0.0.20", "ICMP", "G.711 (20ms)", "249", "20", "60", "5", "1", "0", "X"}}));
  // Whatever the caller put into the number cell, the table numbers.
  TSequenceRow third = Test("c");
  third[0] = "77";
  ASSERT_TRUE(table_->AddSequenceTest(third));
  // The third test gets "3" although its row arrived with "77".
  EXPECT_EQ(table_->Cell(0, 3), "3");
}

TEST_F(SequenceTest, TheThousandAndFirstTestIsRefusedWithAnErrorEntry) {
  // Fills exactly kMaxSequenceTests rows, and every add must succeed without writing a log entry.
  for (int i = 0; i < kMaxSequenceTests; ++i) ASSERT_TRUE(table_->AddSequenceTest(Test("10.0.0." + std::to_string(i))));
  // In insertion order, row index and test number agree, so the last test sits at row 1000.
  EXPECT_EQ(table_->Cell(0, 1000), "1000");
  EXPECT_TRUE(Entries().empty());
  // The refused add returns false and leaves both the count and the last row as they were.
  EXPECT_FALSE(table_->AddSequenceTest(Test("one too many")));
  EXPECT_EQ(table_->GetSequenceTestCount(), 1000);
  EXPECT_EQ(table_->Cell(1, 1000), "10.0.0.999");
  ASSERT_EQ(Entries().size(), 1u);
  // The entry holds the kind, an empty second field and the message.
  EXPECT_EQ(Entries()[0], (LogEntry{"Prg_Error", "", "Max. 1000 tests per profile possible."}));
}

TEST_F(SequenceTest, TimeNeededIsEachReadableDurationPlusOneSecond) {
  // Two hours ("hours" with a test length of 2).
  ASSERT_TRUE(table_->AddSequenceTest(Test("a", "ICMP", "7200")));
  // Each counted test adds one second to its duration: 7200 becomes 7201.
  EXPECT_EQ(table_->GetSequenceTimeNeeded(), 7201);
  EXPECT_EQ(SequenceDurationText(table_->GetSequenceTimeNeeded()), "02:00:01");

  ASSERT_TRUE(table_->AddSequenceTest(Test("b", "ICMP", "86400")));
  ASSERT_TRUE(table_->AddSequenceTest(Test("c", "ICMP", " 2 ")));
  // " 2 " is read with its blanks trimmed, giving 2 + 1 = 3. The total 93605 is shown as one day
  // and two hours.
  EXPECT_EQ(table_->GetSequenceTimeNeeded(), 7201 + 86401 + 3);
  EXPECT_EQ(SequenceDurationText(table_->GetSequenceTimeNeeded()), "(1) 02:00:05");

  // A duration typed by hand that is no integer does not count.
  for (const char* typed : {"", "ten", "1.5", "60s", "99999999999"}) {
    table_->SetCell(TSequenceColumn::Duration, 3, typed);
    // Each of these texts leaves the third row out of the total, including its extra second.
    EXPECT_EQ(table_->GetSequenceTimeNeeded(), 7201 + 86401) << typed;
  }
}

// One row that fails one check, and the reason its warning gives.
struct IncompleteCase {
  // Column whose cell in row 2 is overwritten.
  int column;
  // Text put into that cell.
  std::string typed;
  // Reason text expected inside the warning.
  std::string reason;
};

TEST_F(SequenceTest, EachIncompleteRowIsRemovedBeforeSavingWithItsReason) {
  // Each case breaks one cell of the middle row. Mode must be exactly "ICMP" or "UDP:" with a
  // port, so a lowercase "udp:7", "MAC" and an empty text all fail.
  const std::vector<IncompleteCase> cases = {
      {TSequenceColumn::Client, "", "No Test Client specified"},
      {TSequenceColumn::Client, "   ", "No Test Client specified"},
      {TSequenceColumn::Mode, "TCP:80",
       "Invalid packet test type \"TCP:80\" specified. Has to be \"ICMP\" or \"UDP:<Port>\""},
      {TSequenceColumn::Mode, "", "Invalid packet test type \"\" specified. Has to be \"ICMP\" or \"UDP:<Port>\""},
      {TSequenceColumn::Mode, "udp:7",
       "Invalid packet test type \"udp:7\" specified. Has to be \"ICMP\" or \"UDP:<Port>\""},
      {TSequenceColumn::Mode, "MAC",
       "Invalid packet test type \"MAC\" specified. Has to be \"ICMP\" or \"UDP:<Port>\""},
      {TSequenceColumn::PacketLength, " ", "No packet length specified"},
      {TSequenceColumn::Delay, "", "No packet delay specified"},
      {TSequenceColumn::Duration, "  ", "No test length specified"},
      {TSequenceColumn::CancelTime, "", "No time for cancelling test specified"},
      {TSequenceColumn::SimulConnections, "", "Number of parallel simulated connections not specified"},
  };
  for (const IncompleteCase& c : cases) {
    SCOPED_TRACE(c.reason);
    // Log and table are reset so each case starts from an empty sequence with no entries.
    log_->ResetProgramLog();
    table_->ClearSequenceTable();
    ASSERT_TRUE(table_->AddSequenceTest(Test("kept-1")));
    ASSERT_TRUE(table_->AddSequenceTest(Test("dropped")));
    ASSERT_TRUE(table_->AddSequenceTest(Test("kept-3")));
    table_->SetCell(c.column, 2, c.typed);
    std::string cells;
    // Rebuilds the row as the warning quotes it, with each cell followed by " | ", the last one
    // included.
    for (const std::string& cell : table_->Row(2)) cells += cell + " | ";

    // Saving still succeeds, and the removal of the broken row is part of the save.
    ASSERT_TRUE(table_->SaveTestSequence(path_));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0], (LogEntry{"Prg_Warning", "",
                                      "Test removed from Testsequence: " + c.reason + ". Line 2: \"" + cells + "\""}));
    // The others stay, not renumbered, and only they are written.
    ASSERT_EQ(table_->GetSequenceTestCount(), 2);
    // The former row 3 moves up to row 2 but keeps its number "3".
    EXPECT_EQ(table_->Cell(0, 2), "3");
    EXPECT_EQ(table_->Cell(1, 2), "kept-3");
    EXPECT_EQ(ReadFile(path_).find("dropped"), std::string::npos);
    // Cells are joined by "|" and lines end in CRLF, so the kept test's line starts with its
    // unchanged number.
    EXPECT_NE(ReadFile(path_).find("\r\n3|kept-3|"), std::string::npos);
  }
}

TEST_F(SequenceTest, TheTcpRowOfTheExampleIsRemovedWithTheExactWarning) {
  ASSERT_TRUE(table_->AddSequenceTest(Test("PC-LAB3(192.168.1.17)", "TCP:80")));
  // Runs only the check step, without writing any file.
  table_->RemoveIncompleteTests();
  ASSERT_EQ(Entries().size(), 1u);
  // The message is the third field of the entry.
  EXPECT_EQ(std::get<2>(Entries()[0]),
            "Test removed from Testsequence: Invalid packet test type \"TCP:80\" specified. Has to be \"ICMP\" or "
            "\"UDP:<Port>\". Line 1: \"1 | PC-LAB3(192.168.1.17) | TCP:80 | G.711 (20ms) | 249 | 20 | 60 | 5 | 1 | 0 | "
            "X | \"");
  // Nothing left: the empty sequence again.
  EXPECT_TRUE(table_->IsSequenceEmpty());
  // The placeholder returns once the last test has gone.
  EXPECT_EQ(table_->RowCount(), 2);
}

TEST_F(SequenceTest, RowsAreCheckedFromTheLastToTheFirst) {
  // Rows 1, 3 and 4 have no client, and only row 2 ("b") is complete.
  for (const char* client : {"", "b", "", ""}) ASSERT_TRUE(table_->AddSequenceTest(Test(client)));
  table_->SetCell(TSequenceColumn::Client, 1, "");
  table_->RemoveIncompleteTests();
  std::vector<std::string> lines;
  // Cuts "Line n:" out of each message by skipping ". " and taking seven characters, which fits
  // only single-digit rows.
  for (const LogEntry& e : Entries()) lines.push_back(std::get<2>(e).substr(std::get<2>(e).find(". Line ") + 2, 7));
  // Warnings come in the order 4, 3, 1, and each names the row as it stood before any removal,
  // which checking from the bottom keeps true.
  EXPECT_EQ(lines, (std::vector<std::string>{"Line 4:", "Line 3:", "Line 1:"}));
  ASSERT_EQ(table_->GetSequenceTestCount(), 1);
  // The surviving test keeps its number 2.
  EXPECT_EQ(table_->Cell(0, 1), "2");
}

TEST_F(SequenceTest, IncrementGivesTheRowsBelowOneMoreEachAndLeavesTheRowsAbove) {
  // The Test helper's fourth argument fills the SimulConnections cell.
  for (const char* n : {"7", "8", "3", "1", "1", "50"})
    ASSERT_TRUE(table_->AddSequenceTest(Test("c", "ICMP", "60", n)));
  // Row 3 holds "3" and is the source. Each row below gets one more than the row above it, 4, 5
  // and 6, replacing 1, 1 and 50.
  ASSERT_TRUE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 3));
  std::vector<std::string> column;
  for (int r = 1; r < table_->RowCount(); ++r) column.push_back(table_->Cell(TSequenceColumn::SimulConnections, r));
  EXPECT_EQ(column, (std::vector<std::string>{"7", "8", "3", "4", "5", "6"}));

  // The values are not limited; other columns and cells without a number do nothing.
  table_->SetCell(TSequenceColumn::SimulConnections, 5, " 99 ");
  ASSERT_TRUE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 5));
  EXPECT_EQ(table_->Cell(TSequenceColumn::SimulConnections, 6), "100");
  table_->SetCell(TSequenceColumn::SimulConnections, 5, "2147483647");
  // No cap applies: the text counts on past the largest int.
  ASSERT_TRUE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 5));
  EXPECT_EQ(table_->Cell(TSequenceColumn::SimulConnections, 6), "2147483648");
  table_->SetCell(TSequenceColumn::SimulConnections, 1, "many");
  // Refused calls return false: a source cell that is no number, another column, the header row
  // and a row past the last test.
  EXPECT_FALSE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 1));
  EXPECT_FALSE(table_->IncrementColumn(TSequenceColumn::Dscp, 2));
  EXPECT_FALSE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 0));
  EXPECT_FALSE(table_->IncrementColumn(TSequenceColumn::SimulConnections, 7));
  // None of the refused calls changed a cell.
  EXPECT_EQ(table_->Cell(TSequenceColumn::SimulConnections, 2), "8");
}

TEST_F(SequenceTest, SetColumnCopiesTheCellIntoEveryTest) {
  for (const char* client : {"a", "b", "c"}) ASSERT_TRUE(table_->AddSequenceTest(Test(client)));
  table_->SetCell(TSequenceColumn::Duration, 2, "3600");
  // The source value goes into every test row, the rows above it included.
  table_->SetColumn(TSequenceColumn::Duration, 2);
  table_->SetColumn(TSequenceColumn::Client, 3);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(table_->Cell(TSequenceColumn::Duration, r), "3600");
    EXPECT_EQ(table_->Cell(TSequenceColumn::Client, r), "c");
  }
  // Three tests of 3600 seconds, each plus its one second.
  EXPECT_EQ(table_->GetSequenceTimeNeeded(), 3 * 3601);
  // The header row is never a source.
  table_->SetColumn(TSequenceColumn::Client, 0);
  EXPECT_EQ(table_->Cell(TSequenceColumn::Client, 1), "c");
}

TEST_F(SequenceTest, AClickOnWriteGraphicsToggles) {
  ASSERT_TRUE(table_->AddSequenceTest(Test("a")));
  // Trimmed "X" or "x" turns off to a single blank, and any other text, empty included, turns on
  // to "X".
  const std::vector<std::pair<std::string, std::string>> cases = {{"X", " "}, {" ", "X"},   {"", "X"},
                                                                  {"x", " "}, {" X ", " "}, {"yes", "X"}};
  for (const auto& [before, after] : cases) {
    table_->SetCell(TSequenceColumn::WriteGraphics, 1, before);
    table_->ToggleWriteGraphics(1);
    EXPECT_EQ(table_->Cell(TSequenceColumn::WriteGraphics, 1), after) << "'" << before << "'";
  }
  // Neither the header nor the placeholder of an empty sequence.
  table_->ToggleWriteGraphics(0);
  // The header keeps its title.
  EXPECT_EQ(table_->Cell(TSequenceColumn::WriteGraphics, 0), "Write<BR>Graphics");
  table_->ClearSequenceTable();
  table_->ToggleWriteGraphics(1);
  // The placeholder's cell stays empty.
  EXPECT_EQ(table_->Cell(TSequenceColumn::WriteGraphics, 1), "");
}

// Cell to set, its text and the expected colour, or none.
struct ColourCase {
  int column;
  std::string text;
  std::optional<Rgb> colour;
};

TEST_F(SequenceTest, CellColoursOfTheTestRows) {
  ASSERT_TRUE(table_->AddSequenceTest(Test("a")));
  // Mode gives "MAC" and an exact "ICMP" values of their own, and every other text shares a third.
  // Duration splits "1234567" from "12345678", and the umlaut text gets the colour of "60".
  // SimulConnections has bands 2–10, 11–25, 26–50 and 51 on, with none for 1, 0, negatives or
  // text. DSCP colours every text except "0", "00" included.
  const std::vector<ColourCase> cases = {
      {TSequenceColumn::Mode, "MAC", 0xC0E5F7},
      {TSequenceColumn::Mode, "ICMP", 0x99E5F7},
      {TSequenceColumn::Mode, "UDP:7", 0x52E5F7},
      {TSequenceColumn::Mode, "icmp", 0x52E5F7},
      {TSequenceColumn::Mode, "", 0x52E5F7},
      {TSequenceColumn::Duration, "60", 0xFFF98B},
      {TSequenceColumn::Duration, "1234567", 0xFFF98B},
      {TSequenceColumn::Duration, "12345678", 0x83F98B},
      {TSequenceColumn::Duration, "ÄÖÜäöüß", 0xFFF98B},
      {TSequenceColumn::SimulConnections, "1", std::nullopt},
      {TSequenceColumn::SimulConnections, "2", 0xF6F684},
      {TSequenceColumn::SimulConnections, "10", 0xF6F684},
      {TSequenceColumn::SimulConnections, "11", 0xFCC900},
      {TSequenceColumn::SimulConnections, "25", 0xFCC900},
      {TSequenceColumn::SimulConnections, "26", 0xFC8000},
      {TSequenceColumn::SimulConnections, "50", 0xFC8000},
      {TSequenceColumn::SimulConnections, "51", 0xFC0000},
      {TSequenceColumn::SimulConnections, "0", std::nullopt},
      {TSequenceColumn::SimulConnections, "-60", std::nullopt},
      {TSequenceColumn::SimulConnections, "lots", std::nullopt},
      {TSequenceColumn::Dscp, "0", std::nullopt},
      {TSequenceColumn::Dscp, "46", 0xFFFF00},
      {TSequenceColumn::Dscp, "00", 0xFFFF00},
      {TSequenceColumn::Client, "a", std::nullopt},
      {TSequenceColumn::WriteGraphics, "X", std::nullopt},
  };
  for (const ColourCase& c : cases) {
    table_->SetCell(c.column, 1, c.text);
    // Column and text in the message identify the failing case.
    EXPECT_EQ(table_->CellColour(c.column, 1), c.colour) << c.column << " '" << c.text << "'";
  }
  // The header row and the placeholder have none.
  EXPECT_EQ(table_->CellColour(TSequenceColumn::Mode, 0), std::nullopt);
  table_->ClearSequenceTable();
  // After clearing, row 1 is the placeholder, which has no colour.
  EXPECT_EQ(table_->CellColour(TSequenceColumn::Mode, 1), std::nullopt);
}

TEST_F(SequenceTest, NumberColumnsSortAsNumbersAndTextColumnsAsText) {
  // The packet lengths mix numbers, an empty cell and a text.
  const std::vector<std::pair<std::string, std::string>> tests = {
      {"b-host", "100"}, {"A-host", "20"}, {"c-host", "9"}, {"a-host", ""}, {"B-host", "many"}};
  for (const auto& [client, length] : tests) {
    TSequenceRow row = Test(client);
    row[TSequenceColumn::PacketLength] = length;
    ASSERT_TRUE(table_->AddSequenceTest(row));
  }
  // Collects one column's cells from the test rows, skipping the header.
  auto column = [&](int c) {
    std::vector<std::string> cells;
    for (int r = 1; r < table_->RowCount(); ++r) cells.push_back(table_->Cell(c, r));
    return cells;
  };
  int told = 0;
  // Counts only whole-table notifications, since the bool adds 1 or 0.
  table_->OnChanged = [&](int row) { told += row == -1; };

  // Cells that hold no number come first, then the numbers by value, not by their text.
  EXPECT_TRUE(table_->SortByColumn(TSequenceColumn::PacketLength));
  EXPECT_EQ(column(TSequenceColumn::PacketLength), (std::vector<std::string>{"", "many", "9", "20", "100"}));
  // Sorting the same column again returns false and sorts descending. The cells without a number
  // go last but keep their own order, so it is not a plain reversal.
  EXPECT_FALSE(table_->SortByColumn(TSequenceColumn::PacketLength));
  EXPECT_EQ(column(TSequenceColumn::PacketLength), (std::vector<std::string>{"100", "20", "9", "", "many"}));
  // The number column sorts numbers too: "10" after "9".
  table_->SetCell(TSequenceColumn::Number, 1, "10");
  EXPECT_TRUE(table_->SortByColumn(TSequenceColumn::Number));
  EXPECT_EQ(column(TSequenceColumn::Number).back(), "10");

  // Text without regard to case; equal texts keep their order.
  EXPECT_TRUE(table_->SortByColumn(TSequenceColumn::Client));
  std::vector<std::string> clients;
  for (const std::string& client : column(TSequenceColumn::Client)) clients.push_back(UpperAscii(client));
  // Compared in upper case because which of "A-host" and "a-host" comes first depends on their
  // order before this sort.
  EXPECT_EQ(clients, (std::vector<std::string>{"A-HOST", "A-HOST", "B-HOST", "B-HOST", "C-HOST"}));

  // Write graphics as text: the tests without graphics first.
  table_->SetCell(TSequenceColumn::WriteGraphics, 2, " ");
  // " " sorts before "X", so the test without graphics leads.
  EXPECT_TRUE(table_->SortByColumn(TSequenceColumn::WriteGraphics));
  EXPECT_EQ(column(TSequenceColumn::WriteGraphics), (std::vector<std::string>{" ", "X", "X", "X", "X"}));
  // Each of the five sorts reports -1 once, and the two SetCell calls in between report no -1.
  EXPECT_EQ(told, 5);

  // Columns 0 (#) and 9 (DSCP) sort as numbers, and columns 3 (Test-Type) and 10 (Write Graphics)
  // sort as text.
  EXPECT_TRUE(SequenceColumnSortsAsNumber(0));
  EXPECT_FALSE(SequenceColumnSortsAsNumber(3));
  EXPECT_TRUE(SequenceColumnSortsAsNumber(9));
  EXPECT_FALSE(SequenceColumnSortsAsNumber(10));
}

}  // namespace
}  // namespace corv::testing
