// The sequence file (".nts") against files written by hand, both ways: the quoting of
// cells, the header-only file of the empty sequence, and what the editor's reader
// refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "sequences/sequence_file.h"

namespace corv::testing {
namespace {

using Rows = std::vector<TSequenceRow>;

const Rows kFourTests = {
    {"1", "PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", "249", "20", "60", "5", "1", "0", "X"},
    {"2", "10.0.0.20", "ICMP", "G.729 (30ms)", "121", "30", "7200", "5", "26", "46", " "},
    {"3", "Büro \"Nord\"", "UDP:1720", "G.711|custom", "111", "10", "30", "5", "2", "0", "X"},
    {"4", "PC-LAB4", "ICMP", "two\nlines", "111", "10", "30", "5", "1", "0", " "},
};

TEST_F(SequenceTest, TestsAreWrittenAsTheHandWrittenFileAndReadBack) {
  for (TSequenceRow row : kFourTests) ASSERT_TRUE(table_->AddSequenceTest(row));
  ASSERT_TRUE(table_->SaveTestSequence(path_));
  EXPECT_EQ(ReadFile(path_), Golden("FOUR_TESTS.nts"));
  EXPECT_TRUE(Entries().empty());

  TTestSequenceTable again(services_);
  ASSERT_TRUE(again.LoadTestSequence(path_));
  EXPECT_EQ(again.Rows()[0], SequenceHeaderRow());
  EXPECT_EQ(Rows(again.Rows().begin() + 1, again.Rows().end()), kFourTests);
  EXPECT_EQ(again.GetSequenceTestCount(), 4);
}

TEST_F(SequenceTest, TheEmptySequenceIsSavedAsTheHeaderAloneAndReadBackEmpty) {
  ASSERT_TRUE(table_->SaveTestSequence(path_));
  EXPECT_EQ(ReadFile(path_), Golden("HEADER_ONLY.nts"));
  // The placeholder is dropped with the warning of every row without a client.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(std::get<0>(Entries()[0]), "Prg_Warning");
  EXPECT_EQ(
      std::get<2>(Entries()[0]),
      "Test removed from Testsequence: No Test Client specified. Line 1: \"--- |  |  |  |  |  |  |  |  |  |  | \"");
  EXPECT_TRUE(table_->IsSequenceEmpty());

  ASSERT_TRUE(table_->AddSequenceTest(Test("a")));
  ASSERT_TRUE(table_->LoadTestSequence(path_));
  EXPECT_TRUE(table_->IsSequenceEmpty());
  EXPECT_EQ(table_->GetSequenceTestCount(), 0);
  EXPECT_EQ(table_->RowCount(), 2);
  EXPECT_EQ(table_->Cell(0, 1), "---");
}

}  // namespace
}  // namespace corv::testing
