// The sequence file (".nts") against files written by hand, both ways: the quoting of
// cells, the header-only file of the empty sequence, and what the editor's reader
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "sequences/sequence_file.h"

namespace corv::testing {
namespace {

using Rows = std::vector<TSequenceRow>;

// The four rows in column order: number, client, mode, type, length, delay, duration, cancel,
// connections, DSCP, graphics. Rows 3 and 4 hold quotes, a "|" and a line break, so saving has to
// quote those cells for the golden bytes to match.
const Rows kFourTests = {
    {"1", "PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", "249", "20", "60", "5", "1", "0", "X"},
    {"2", "10.0.0.20", "ICMP", "G.729 (30ms)", "121", "30", "7200", "5", "26", "46", " "},
    {"3", "Büro \"Nord\"", "UDP:1720", "G.711|custom", "111", "10", "30", "5", "2", "0", "X"},
    {"4", "PC-LAB4", "ICMP", "two\nlines", "111", "10", "30", "5", "1", "0", " "},
};

// The saved bytes must equal the golden file exactly, and reading it back must give the header row
// followed by the same four rows.
TEST_F(SequenceTest, TestsAreWrittenAsTheHandWrittenFileAndReadBack) {
  // ASSERT stops the test at the first row the table refuses, so the comparison below never runs
  // on a partial table.
  for (TSequenceRow row : kFourTests) ASSERT_TRUE(table_->AddSequenceTest(row));
  ASSERT_TRUE(table_->SaveTestSequence(path_));
  EXPECT_EQ(ReadFile(path_), Golden("FOUR_TESTS.nts"));
  // Saving four tests that all have a client writes no log entry, unlike saving the empty sequence
  // below.
  EXPECT_TRUE(Entries().empty());

  // A second table on the same services, so loading starts from nothing left over by the first.
  TTestSequenceTable again(services_);
  ASSERT_TRUE(again.LoadTestSequence(path_));
  EXPECT_EQ(again.Rows()[0], SequenceHeaderRow());
  EXPECT_EQ(Rows(again.Rows().begin() + 1, again.Rows().end()), kFourTests);
  EXPECT_EQ(again.GetSequenceTestCount(), 4);
}

// With no tests, the table holds one placeholder row ("---" and empty cells). Saving drops it and
// writes the header alone.
TEST_F(SequenceTest, TheEmptySequenceIsSavedAsTheHeaderAloneAndReadBackEmpty) {
  ASSERT_TRUE(table_->SaveTestSequence(path_));
  EXPECT_EQ(ReadFile(path_), Golden("HEADER_ONLY.nts"));
  // The placeholder is dropped with the warning of every row without a client.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(std::get<0>(Entries()[0]), "Prg_Warning");
  EXPECT_EQ(
      std::get<2>(Entries()[0]),
      "Test removed from Testsequence: No Test Client specified. Line 1: \"--- |  |  |  |  |  |  |  |  |  |  | \"");
  // The dropped placeholder leaves the table marked empty.
  EXPECT_TRUE(table_->IsSequenceEmpty());

  // One test is added first, so the load has to replace it. After the load the table again holds
  // the header plus the "---" placeholder: two rows and no tests.
  ASSERT_TRUE(table_->AddSequenceTest(Test("a")));
  ASSERT_TRUE(table_->LoadTestSequence(path_));
  EXPECT_TRUE(table_->IsSequenceEmpty());
  EXPECT_EQ(table_->GetSequenceTestCount(), 0);
  EXPECT_EQ(table_->RowCount(), 2);
  EXPECT_EQ(table_->Cell(0, 1), "---");
}

// Each body goes below the golden header. Rows may have fewer than 11 cells, and empty cells at
// the end are not kept: "1|a" followed by nine "|" reads as {"1", "a"}. CR LF and a lone CR inside
// quotes both become "\n", Latin-1 bytes become UTF-8, and a doubled quote reads as one quote.
TEST_F(SequenceTest, FilesOfOtherEditorsAndOfTheOldSystemsAreRead) {
  const std::string header = Golden("HEADER_ONLY.nts");
  struct Case {
    std::string name;
    std::string body;  // below the header line
    Rows tests;
  };
  const std::vector<Case> cases = {
      {"LF line ends",
       "1|a|ICMP\n2|b|UDP:7|G|111|10|30|5|1|0|X\n",
       {{"1", "a", "ICMP"}, {"2", "b", "UDP:7", "G", "111", "10", "30", "5", "1", "0", "X"}}},
      {"no line end at the end", "1|a" + std::string(9, '|'), {{"1", "a"}}},
      {"blank lines hold no row", "\r\n1|a\r\n\r\n2|b\r\n\r\n", {{"1", "a"}, {"2", "b"}}},
      {"a line break in a cell through an editor of CR LF", "1|\"x\r\ny\rz\"|ICMP\r\n", {{"1", "x\ny\nz", "ICMP"}}},
      {"Latin-1",
       "1|B\xfcro 2|ICMP|Pr\xfc"
       "fung\r\n",
       {{"1", "Büro 2", "ICMP", "Prüfung"}}},
      {"an empty quoted cell and quotes alone", "1|\"\"|\"\"\"\"\r\n", {{"1", "", "\""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows rows;
    std::string error;
    // On refusal the parser's error text is printed with the failure.
    ASSERT_TRUE(ParseSequenceFileText(header + c.body, rows, error)) << error;
    EXPECT_EQ(rows[0], SequenceHeaderRow());
    EXPECT_EQ(Rows(rows.begin() + 1, rows.end()), c.tests);
  }
}

// Every refusal shows one error box whose text starts with the path and the reason and ends with
// the fixed closing sentence. The same text is logged once as Prg_Error, and neither the table nor
// the file changes. A test line with 12 cells is one too many for the 11 columns.
TEST_F(SequenceTest, ADamagedOrForeignFileIsRefusedAndTheTableAndFileStayAsTheyWere) {
  const std::string header = Golden("HEADER_ONLY.nts");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {header + "1|\"open|ICMP\r\n2|b\r\n", "a quoted cell starting in line 2 is not closed"},
      {header + "1|a\r\n2|\"b\"c|ICMP\r\n", "line 3: a quoted cell is followed by more text"},
      {header + "1|a\r\n2|\"two\nlines\"|3|4|5|6|7|8|9|10|11|12\r\n", "line 3 holds 12 cells"},
      {header + std::string("1|a\0b\r\n", 7), "the file holds binary data, not text"},
      {"", "the file is empty"},
      {"\r\n\r\n", "the file is empty"},
      {"Test-Name,Packet Length,Delay\r\nG.711 (20ms),207,20\r\n", "the first line is not the header"},
      // The header of a results CSV.
      {"#" + std::string(27, '|') + "\r\n", "line 1 holds 28 cells"},
  };
  // A kept test makes the unchanged-table check meaningful, since an empty table could pass it by
  // chance.
  ASSERT_TRUE(table_->AddSequenceTest(Test("kept")));
  const std::vector<TSequenceRow> before = table_->Rows();
  for (const auto& [content, error] : cases) {
    SCOPED_TRACE(error);
    // Boxes and log are cleared for each case, so the count of one belongs to that case alone.
    dialogs_.Messages.clear();
    log_->ResetProgramLog();
    WriteFile(path_, content);
    EXPECT_FALSE(table_->LoadTestSequence(path_));
    EXPECT_EQ(table_->Rows(), before);
    // Loading never writes the file, not even a damaged one.
    EXPECT_EQ(ReadFile(path_), content);
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    const std::string& text = dialogs_.Messages[0].Text;
    // rfind with position 0 only matches at the start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("The file \"" + path_ + "\" is no test sequence: " + error, 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(". The sequence was not changed.")) << text;
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0], (LogEntry{"Prg_Error", "", text}));
  }
}

// A missing path and a directory both fail to load. The first box names the errno as ENOENT, the
// second has EISDIR in it, and the table keeps its row.
TEST_F(SequenceTest, AFileThatCannotBeReadIsReportedAndTheTableKeepsWhatItHeld) {
  ASSERT_TRUE(table_->AddSequenceTest(Test("kept")));
  const std::vector<TSequenceRow> before = table_->Rows();
  EXPECT_FALSE(table_->LoadTestSequence(TempPath("missing.nts")));
  std::filesystem::create_directory(TempPath("folder.nts"));
  EXPECT_FALSE(table_->LoadTestSequence(TempPath("folder.nts")));
  EXPECT_EQ(table_->Rows(), before);
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Cannot read the test sequence from \"" + TempPath("missing.nts") +
                                           "\": No such file or directory (ENOENT)");
  EXPECT_NE(dialogs_.Messages[1].Text.find("(EISDIR)"), std::string::npos) << dialogs_.Messages[1].Text;
}

// The temporary file's longer name cannot be created, so saving fails before the old file is
// touched.
TEST_F(SequenceTest, AFailedSaveIsReportedAndLeavesTheOldFileAsItWas) {
  // A name as long as a folder allows: the file can exist, the temporary file beside it
  // (a longer name) cannot be made.
  const std::string path = TempPath(std::string(250, 'S'));
  const std::string old = Golden("FOUR_TESTS.nts");
  WriteFile(path, old);
  // Loading the golden file gives four tests, and the added one makes five.
  ASSERT_TRUE(table_->LoadTestSequence(path));
  ASSERT_TRUE(table_->AddSequenceTest(Test("new")));
  EXPECT_FALSE(table_->SaveTestSequence(path));
  EXPECT_EQ(ReadFile(path), old);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  // Only the start of the box text is fixed; the rest follows the system error.
  EXPECT_EQ(dialogs_.Messages[0].Text.rfind("The test sequence could not be saved. ", 0), 0u);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(std::get<0>(Entries()[0]), "Prg_Error");
  // The table still holds what was to be saved.
  EXPECT_EQ(table_->GetSequenceTestCount(), 5);

  // And into a folder that does not exist.
  EXPECT_FALSE(table_->SaveTestSequence(TempPath("no folder/x.nts")));
  // Saving does not create missing folders.
  EXPECT_FALSE(std::filesystem::exists(TempPath("no folder")));
}

// Only an optional "+" or "-" followed by ASCII digits that fit in an int is accepted. Blanks, a
// decimal point, an exponent, a hex prefix or a non-ASCII digit refuse the text, and so does
// 2147483648, one above INT_MAX.
TEST(SequenceIntegerTest, AnOptionalSignAndDigitsThatFitAnInt) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+5", 5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {"+-5", {}},
      {"--5", {}},
      {" 5", {}},
      {"5 ", {}},
      {"1.5", {}},
      {"1e3", {}},
      {"0x10", {}},
      {"$10", {}},
      {"12a", {}},
      {"٣", {}},
  };
  for (const auto& [text, expected] : cases) {
    // The sentinel 12345 shows that a refused text leaves value untouched.
    int value = 12345;
    const bool read = ReadSequenceInteger(text, value);
    EXPECT_EQ(read, expected.has_value()) << "'" << text << "'";
    EXPECT_EQ(value, expected.value_or(12345)) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace corv::testing
