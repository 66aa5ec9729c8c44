// Look-ups in the test-type table: names without regard to case, values as the cells
// hold them at the time of the call, the entries and repairs of unreadable cells, the
// unknown and the placeholder names, and the limit checks the results are judged by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_types_fixture.h"

namespace corv::testing {
namespace {

using Entries_ = std::vector<LogEntry>;

// The fixture's table has not loaded a file, so it holds the default types. Names match regardless
// of case, but a trailing blank or a mere prefix finds nothing, gives 0 and logs one entry each. A
// second row whose name differs only in case loses to the first match, so 999 is never returned.
TEST_F(TestTypesTest, NamesAreFoundWithoutRegardToCaseAndTheFirstMatchCounts) {
  EXPECT_EQ(table_->GetTestTypePacketLength("g.711 (20MS)"), 207);
  EXPECT_EQ(table_->GetTestTypeDelay("G.711 (20MS)"), 20);
  EXPECT_EQ(table_->GetTestTypeMaxGap("g.711 (20ms)"), 14);
  // 207 is the packet length of the last default row, the same value as the first row's.
  EXPECT_EQ(table_->GetTestTypePacketLength("G.729 (150ms)"), 207);
  // Exact otherwise: no trimming, no prefix.
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms) "), 0);
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711"), 0);
  table_->AddTestTypeRow("g.711 (20MS)", 999, 1, 1, 1, 1, 1);
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms)"), 207);
  EXPECT_EQ(Entries().size(), 2u);  // the two that were not found
}

// Each typed cell is read when looked up. Blanks are dropped, so " 1 500 " gives 1500. A comma
// counts as a point, and halves round to even: 20.5 gives 20 and 21.5 gives 22. Readable cells log
// nothing and leave the table unmodified.
TEST_F(TestTypesTest, AValueTypedIntoACellCountsAtOnce) {
  table_->SetCell(1, 0, " 1 500 ");  // blanks go
  table_->SetCell(2, 0, "20,5");     // a comma is a decimal point; halves to even
  table_->SetCell(3, 0, "21.5");
  table_->SetCell(6, 0, "0,5");
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms)"), 1500);
  EXPECT_EQ(table_->GetTestTypeDelay("G.711 (20ms)"), 20);
  EXPECT_EQ(table_->GetTestTypeMaxGap("G.711 (20ms)"), 22);
  EXPECT_DOUBLE_EQ(table_->GetTestTypeValue("G.711 (20ms)", "Max. Loss", 6), 0.5);
  EXPECT_FALSE(table_->CheckLossLimit("G.711 (20ms)", 0.51));
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(table_->Modified());
}

// One unreadable limit cell: the text typed, its cleaned form as the error quotes it, the column's
// label, the default written back, and that default as a number.
struct BadLimitCase {
  int Col;
  const char* Cell;
  const char* Cleaned;  // as the entry quotes it
  const char* Label;
  const char* Replacement;
  double Value;
};

class BadLimitCells : public TestTypesTest, public ::testing::WithParamInterface<BadLimitCase> {};

// Columns 4 and 5 are checked by their own calls; every other column, here only 6, goes to the
// loss check. The lowercase name still finds row 1, and the entry quotes the name as it was
// passed.
TEST_P(BadLimitCells, AreReplacedByTheirDefaultWithAnErrorAndAWarning) {
  const BadLimitCase& c = GetParam();
  table_->SetCell(c.Col, 1, c.Cell);
  bool passed = false;
  switch (c.Col) {
    case 4: passed = table_->CheckAvgDelayLimit("g.711 (30ms)", c.Value); break;
    case 5: passed = table_->CheckAvgJitterLimit("g.711 (30ms)", c.Value); break;
    default: passed = table_->CheckLossLimit("g.711 (30ms)", c.Value); break;
  }
  // The measured value equals the default limit: it passes.
  EXPECT_TRUE(passed);
  // The cleaned text drops blanks and turns commas into points, so "1 0 x" is quoted as "10x" and
  // "2,5,0" as "2.5.0". The error entry comes first, then the warning naming the replacement.
  const std::string cleaned = c.Cleaned;
  EXPECT_EQ(Entries(), (Entries_{{"Prg_Error", "",
                                  "\"" + cleaned + "\" - Invalid value in table for editing test type for " + c.Label +
                                      " in column " + std::to_string(c.Col) + " for test type \"g.711 (30ms)\""},
                                 {"Prg_Warning", "", std::string("Value set to ") + c.Replacement}}));
  // The replacement is stored in the cell itself, which marks the table modified.
  EXPECT_EQ(table_->Cell(c.Col, 1), c.Replacement);
  EXPECT_TRUE(table_->Modified());
  // Repaired: the next look-up is quiet.
  EXPECT_DOUBLE_EQ(table_->GetTestTypeValue("G.711 (30ms)", "x", c.Col), c.Value);
  EXPECT_EQ(Entries().size(), 2u);
}

// The cases are an empty delay, jitter with letters, an empty loss, and a loss with two
// separators. Each is replaced by the value the default rows hold: 160, 100 or 2.5.
INSTANTIATE_TEST_SUITE_P(Limits, BadLimitCells,
                         ::testing::Values(BadLimitCase{4, "", "", "Max. Delay", "160", 160},
                                           BadLimitCase{5, "1 0 x", "10x", "Max. Jitter", "100", 100},
                                           BadLimitCase{6, "", "", "Max. Loss", "2.5", 2.5},
                                           BadLimitCase{6, "2,5,0", "2.5.0", "Max. Loss", "2.5", 2.5}));

// Packet length and delay cells, unlike limits, are not repaired. Each unreadable one gives 0 and
// an error with no warning, and the cell keeps its text. "1e" is unreadable since its exponent has
// no digits.
TEST_F(TestTypesTest, AnUnreadableFrameValueIsLoggedAndGivesZeroUnrepaired) {
  table_->SetCell(1, 0, "abc");
  table_->SetCell(2, 0, "");
  table_->SetCell(3, 0, "1e");
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms)"), 0);
  EXPECT_EQ(table_->GetTestTypeDelay("G.711 (20ms)"), 0);
  EXPECT_EQ(table_->GetTestTypeMaxGap("G.711 (20ms)"), 0);
  const std::string tail = " for test type \"G.711 (20ms)\"";
  EXPECT_EQ(
      Entries(),
      (Entries_{
          {"Prg_Error", "",
           "\"abc\" - Invalid value in table for editing test type for Packet Length in column 1" + tail},
          {"Prg_Error", "", "\"\" - Invalid value in table for editing test type for Delay in column 2" + tail},
          {"Prg_Error", "", "\"1e\" - Invalid value in table for editing test type for Delay in column 3" + tail}}));
  EXPECT_EQ(table_->Cell(1, 0), "abc");
  EXPECT_FALSE(table_->Modified());
}

// An unknown name warns on every look-up, here once from the length and once from the delay check.
// A check against it passes even at 1e9. "---", "-" and the empty name give 0 and log nothing.
TEST_F(TestTypesTest, AnUnknownTypeIsWarnedOfAndGivesZeroButNamesOfDashesAreNot) {
  EXPECT_EQ(table_->GetTestTypePacketLength("G.723"), 0);
  EXPECT_TRUE(table_->CheckAvgDelayLimit("G.723", 1e9));
  for (const char* dashes : {"---", "-", ""}) {
    EXPECT_EQ(table_->GetTestTypeValue(dashes, "Packet Length", 1), 0) << dashes;
  }
  const std::string warning = "Test type \"G.723\" not found in table for editing test types.";
  EXPECT_EQ(Entries(), (Entries_{{"Prg_Warning", "", warning}, {"Prg_Warning", "", warning}}));
}

// After an empty file, the only row is the "---" placeholder. Its empty loss cell is neither
// logged nor repaired, and the check passes.
TEST_F(TestTypesTest, TheLookUpOfThePlaceholderOfAnEmptyTableIsQuiet) {
  WriteFile(path_, "");
  table_->LoadTestTypes();
  EXPECT_EQ(table_->GetTestTypeValue("---", "Packet Length", 1), 0);
  EXPECT_TRUE(table_->CheckLossLimit("---", 100));
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(table_->Cell(6, 0), "");
}

// A limit cell's text, a measured value, and whether each of the three checks should pass.
struct LimitCase {
  const char* Limit;
  double Measured;
  bool Passes;
};

class LimitChecks : public TestTypesTest, public ::testing::WithParamInterface<LimitCase> {};

// All three limit columns of row 0 are set to the same text, so one expectation covers the delay,
// jitter and loss checks.
TEST_P(LimitChecks, FailOnlyAboveAPositiveLimit) {
  const LimitCase& c = GetParam();
  for (int col = 4; col <= 6; ++col) table_->SetCell(col, 0, c.Limit);
  const std::string type = "G.711 (20ms)";
  EXPECT_EQ(table_->CheckAvgDelayLimit(type, c.Measured), c.Passes);
  EXPECT_EQ(table_->CheckAvgJitterLimit(type, c.Measured), c.Passes);
  EXPECT_EQ(table_->CheckLossLimit(type, c.Measured), c.Passes);
  EXPECT_TRUE(Entries().empty());
}

// A limit of 0 or below never fails. A measured value equal to the limit passes. "2,5" reads as
// 2.5, and a negative measurement passes.
INSTANTIATE_TEST_SUITE_P(Values, LimitChecks,
                         ::testing::Values(LimitCase{"0", 1e6, true}, LimitCase{"-5", 1e6, true},
                                           LimitCase{"160", 160, true}, LimitCase{"160", 160.001, false},
                                           LimitCase{"2,5", 2.5, true}, LimitCase{"2.5", 2.6, false},
                                           LimitCase{"2.5", -1, true}));

// Through the interface the results table holds.
TEST_F(TestTypesTest, TheResultsTableJudgesThroughItsInterface) {
  // The checks are called through the TTestTypeLimits reference the table converts to. The
  // expected results imply the default limits of G.729 (20ms) are 160, 100 and 2.5.
  TTestTypeLimits& limits = *table_;
  EXPECT_TRUE(limits.CheckAvgDelayLimit("G.729 (20ms)", 160));
  EXPECT_FALSE(limits.CheckAvgDelayLimit("G.729 (20ms)", 161));
  EXPECT_FALSE(limits.CheckAvgJitterLimit("G.729 (20ms)", 100.5));
  EXPECT_FALSE(limits.CheckLossLimit("G.729 (20ms)", 2.51));
  EXPECT_TRUE(limits.CheckLossLimit("G.729 (20ms)", 2.5));
}

struct ValidateCase {
  int Col;
  const char* Typed;
  const char* After;
};

class Validation : public TestTypesTest, public ::testing::WithParamInterface<ValidateCase> {};

// After validation, the cell is put back from a freshly built table, which holds the defaults.
// Equal file text then proves that no other cell was changed.
TEST_P(Validation, KeepsDigitsAndBringsValuesIntoRange) {
  const ValidateCase& c = GetParam();
  table_->SetCell(c.Col, 2, c.Typed);
  EXPECT_TRUE(table_->ValidateTestTypes());
  EXPECT_EQ(table_->Cell(c.Col, 2), c.After) << "column " << c.Col << " typed " << c.Typed;
  // The other rows were valid and stay as they were.
  TTestTypeTable defaults(services_, path_, '.');
  table_->SetCell(c.Col, 2, defaults.Cell(c.Col, 2));
  EXPECT_EQ(table_->FileText(), defaults.FileText());
}

// Non-digits are removed, so "1.500" gives 1500 and "-100" gives 100. Values are then clamped, for
// example packet length to 60..1514. In-range text such as "0060" stays as typed. Empty cells in
// columns 3 to 6 stay empty, while an empty column 2 becomes 1. For loss, "99,5" becomes 99 and
// "1.2.3" is kept.
INSTANTIATE_TEST_SUITE_P(
    Cells, Validation,
    ::testing::Values(ValidateCase{1, "40", "60"}, ValidateCase{1, "2000", "1514"}, ValidateCase{1, "1.500", "1500"},
                      ValidateCase{1, "abc", "60"}, ValidateCase{1, "-100", "100"}, ValidateCase{1, "0060", "0060"},
                      ValidateCase{2, "", "1"}, ValidateCase{2, "0", "1"}, ValidateCase{2, "20000", "10000"},
                      ValidateCase{2, "99999999999999999999", "10000"}, ValidateCase{3, "5000", "1000"},
                      ValidateCase{3, "", ""}, ValidateCase{4, "", ""}, ValidateCase{4, "12a3", "123"},
                      ValidateCase{4, "10001", "10000"}, ValidateCase{5, " 80 ms", "80"}, ValidateCase{6, "", ""},
                      ValidateCase{6, "2,5", "2,5"}, ValidateCase{6, "2.5 %", "2.5"}, ValidateCase{6, "150", "99"},
                      ValidateCase{6, "99,5", "99"}, ValidateCase{6, "1.2.3", "1.2.3"}));

// Validation does not fill in the placeholder row, so the table still counts as empty.
TEST_F(TestTypesTest, ValidationLeavesThePlaceholderOfAnEmptyTableAlone) {
  WriteFile(path_, "");
  table_->LoadTestTypes();
  EXPECT_TRUE(table_->ValidateTestTypes());
  EXPECT_TRUE(table_->IsEmpty());
  EXPECT_EQ(table_->Cell(1, 0), "");
}

}  // namespace
}  // namespace corv::testing
