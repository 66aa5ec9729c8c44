// The lines an unattended sequence prints on a headless station: one per test, then the
// summary and the results files that exist.
#include "app/sequence_console.h"

#include <gtest/gtest.h>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

TEST(SequenceConsoleTest, EachTestIsOneLineWithItsFigures) {
  TFinishedTest answered;
  answered.Number = 2;
  answered.Count = 3;
  answered.Client = "10.0.0.2";
  answered.Mode = "UDP:1720";
  answered.ResultText = "Completed. Loss!";
  answered.Received = 480;
  answered.Lost = 20;
  answered.Answered = true;
  answered.AvgDelay = 3;
  answered.AvgJitter = 1;
  EXPECT_EQ(FinishedTestLine(answered),
            "Test 2/3 10.0.0.2 UDP:1720 \"Completed. Loss!\" received 480 lost 20 avg delay 3 ms avg jitter 1 ms");

  // Nothing came back: no delay or jitter to tell, not a zero; a later pass says which.
  TFinishedTest silent = answered;
  silent.Loop = 2;
  silent.Mode = "MAC";
  silent.Client = "02AB00000099";
  silent.ResultText = "No answer packet received. ";
  silent.Received = 0;
  silent.Lost = 0;
  silent.Answered = false;
  EXPECT_EQ(FinishedTestLine(silent),
            "Loop 2 Test 2/3 02AB00000099 MAC \"No answer packet received. \" received 0 "
            "lost 0 avg delay - ms avg jitter - ms");
}

class SequenceConsoleFiles : public ServicesTest {};

TEST_F(SequenceConsoleFiles, TheEndNamesTheSummaryAndTheFilesThatExist) {
  const std::string page = TempPath("20261215 Night_220000.htm");
  const TResultsFilePaths files = ResultsFilePaths(page);
  EXPECT_EQ(files.Csv, TempPath("20261215 Night_220000.CSV"));
  EXPECT_EQ(files.Log, TempPath("20261215 Night_220000.LOG"));

  const std::string summary = "Sequence finished. 1 Test(s) successful, 1 failed. Failures reasons: Loss: 1  ";
  EXPECT_EQ(SequenceEndLines(summary, files),
            std::vector<std::string>{"Sequence finished. 1 Test(s) successful, 1 failed. Failures reasons: Loss: 1"});
  WriteFile(files.Page, "<html></html>");
  WriteFile(files.Csv, "1|");
  WriteFile(files.Log, "Profile NIGHT.NTS:");
  EXPECT_EQ(SequenceEndLines(summary, files),
            (std::vector<std::string>{"Sequence finished. 1 Test(s) successful, 1 failed. Failures reasons: Loss: 1",
                                      "Results page: " + files.Page, "Results CSV: " + files.Csv,
                                      "Results log: " + files.Log}));
}

}  // namespace
}  // namespace corv::testing
