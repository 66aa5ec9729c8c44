#include "app/report_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/sequence_pages_fixture.h"
#include "results/html_pages.h"
#include "results/result_file_names.h"

namespace corv::testing {
namespace {

using ReportConsoleTest = SequencePagesTest;

// The runner writes the answered test's page beside the results page and links its client
// cell to it; the report of the run carries that page's body, and the same report comes
// from the saved results, whatever folder they were moved to.
TEST_F(ReportConsoleTest, ASequenceWithGraphicsWritesItsPagesAndTheReportJoinsThem) {
  const std::string resultsPage = RunSequence(Sequence());
  TResultTable& table = program_->ResultsForm().Table;
  const std::string answered = table.Cell(TResultRow::ClientAddress, 1);
  EXPECT_EQ(answered.rfind("<A HREF=\"", 0), 0u) << answered;
  EXPECT_EQ(table.Cell(TResultRow::ClientAddress, 2), "02AB00000077") << "no frame came back: no page";
  const std::string page = program_->SingleTestPageWriter().LastSingleTestPage();
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.rfind(resultsPage.substr(0, resultsPage.rfind('.')) + "/02AB00000099-", 0), 0u) << page;
  EXPECT_TRUE(std::filesystem::exists(page));
  std::string link, text;
  ASSERT_TRUE(ParseHtmlAnchor(answered, link, text));
  EXPECT_EQ(FolderPart(resultsPage) + DecodeRelativeLink(link), page);

  // With all tests chosen, the answered one's page is in the report; the unanswered one
  // has none to give.
  const TReportOutcome report = WriteReportOfResults(*program_, TFormReportConfig::kAllTests);
  ASSERT_TRUE(report.Error.empty()) << report.Error;
  EXPECT_EQ(report.Path, FolderPart(resultsPage) + "Report.html");
  const std::string html = ReadFile(report.Path);
  EXPECT_EQ(html.find("<!--EndTextHeader>"), std::string::npos) << "the head of a page is never copied";
  EXPECT_NE(html.find("Testnumber: </B> </td>\r\n     <td> <B> 1 / 2</B>"), std::string::npos);
  EXPECT_EQ(html.find("<B> 2 / 2</B>"), std::string::npos);
  EXPECT_EQ(program_->ReportConfigForm().RadioGroupIncludeGraphics.ItemIndex(), TFormReportConfig::kFailedTests)
      << "the stored choice is back";
}

// The windows of the pages as the program opens them: the results window's "Generate
// HTML Report" opens the report window with the run's summary and customer; the
// receiver's "Store or View results" opens the single-test window, named after the
// station the receiver heard last.
TEST_F(ReportConsoleTest, TheResultsWindowAndTheReceiverOpenTheWindowsOfThePages) {
  RunSequence(Sequence());
  TFormProfileResults& results = program_->ResultsForm();
  results.EditCustomername.SetText("ACME Site 7");
  ASSERT_TRUE(results.BtnGenerateHTMLReport.Enabled()) << "tests were judged";
  results.BtnGenerateHTMLReport.Click();
  TFormReportConfig& report = program_->ReportConfigForm();
  EXPECT_TRUE(report.Visible());
  EXPECT_EQ(report.LblTestResult.Caption(), results.Table.Info.ResultSummary);
  EXPECT_EQ(report.EditCustomername.Text(), "ACME Site 7");
  report.EditCustomername.SetText("ACME Site 8");
  report.BtnClose.Click();
  EXPECT_EQ(results.EditCustomername.Text(), "ACME Site 8") << "copied back on closing";

  program_->SingleTestForms().Receiver.MenuItemStoreResults.Click();
  TFormStoreSingleTestResultsToHTML& store = program_->StoreSingleTestResultsForm();
  EXPECT_TRUE(store.Visible());
  EXPECT_EQ(store.EditSaveWebDirName.Text(), "02AB00000099");
  EXPECT_EQ(store.EditReadWebDirName.Text(), "02AB00000099");
  EXPECT_TRUE(std::filesystem::is_directory(folders_.ProgramDir + "Results(Single_Tests)/")) << "made at start";
}

// "--report RESULTS.CSV": the saved results of a run, loaded as "Load Results" loads them,
// give the report in their own folder, with the graphics chosen; a damaged or missing file
// writes nothing and leaves the table alone.
TEST_F(ReportConsoleTest, TheReportOfSavedResultsLiesBesideThemWithTheGraphicsChosen) {
  const std::string resultsPage = RunSequence(Sequence());
  const std::string csv = resultsPage.substr(0, resultsPage.rfind('.')) + ".CSV";
  ASSERT_TRUE(std::filesystem::exists(csv));
  // The run's folder moved elsewhere: the pages go with it, the links are relative.
  const std::filesystem::path moved = dir_ / "moved";
  std::filesystem::rename(FolderPart(resultsPage), moved);
  const std::string movedCsv = (moved / std::filesystem::path(csv).filename()).string();
  program_->ResultsForm().Table.ResetResultTable(false);

  // The answered test passed, the other has no page: only "all tests" brings a block.
  struct Case {
    int graphics;
    bool firstBlock;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphics);
    const TReportOutcome report = WriteReportOfResultsFile(*program_, movedCsv, c.graphics);
    ASSERT_TRUE(report.Error.empty()) << report.Error;
    EXPECT_EQ(report.Path, (moved / "Report.html").string());
    EXPECT_EQ(ReportLine(report.Path), "Report: " + report.Path);
    const std::string html = ReadFile(report.Path);
    EXPECT_NE(html.find("02AB00000077"), std::string::npos) << "the table is the saved one";
    EXPECT_EQ(html.find("<B> 1 / 2</B>") != std::string::npos, c.firstBlock);
    std::filesystem::remove(report.Path);
  }

  const int rows = program_->ResultsForm().Table.TestRowCount();
  WriteFile((moved / "Damaged.CSV").string(), "not|a results file\r\n");
  for (const std::string& bad : {(moved / "Damaged.CSV").string(), (moved / "Missing.CSV").string()}) {
    SCOPED_TRACE(bad);
    const TReportOutcome report = WriteReportOfResultsFile(*program_, bad, 2);
    EXPECT_TRUE(report.Path.empty());
    EXPECT_NE(report.Error.find(bad), std::string::npos) << report.Error;
    EXPECT_FALSE(std::filesystem::exists(moved / "Report.html"));
    EXPECT_EQ(program_->ResultsForm().Table.TestRowCount(), rows);
  }
}

TEST(ReportOptions, TheReportRunsAndTheirMistakes) {
  const auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), "corv");
    return ParseCommandOptions(static_cast<int>(args.size()), args.data(), true);
  };
  const CommandOptions sequence = parse({"PROFILE:Night.nts", "--report"});
  EXPECT_EQ(sequence.Error, "");
  EXPECT_TRUE(sequence.Report && sequence.Headless);
  EXPECT_EQ(sequence.ReportCsv, "");
  EXPECT_EQ(sequence.ReportIncludeGraphics, -1);

  const CommandOptions saved = parse({"--headless", "--report", "run/RESULTS.CSV", "--include-graphics", "2"});
  EXPECT_EQ(saved.Error, "");
  EXPECT_EQ(saved.ReportCsv, "run/RESULTS.CSV");
  EXPECT_TRUE(saved.Params.empty()) << "the results file is no start parameter";
  EXPECT_EQ(saved.ReportIncludeGraphics, 2);

  const std::pair<std::vector<const char*>, std::string> mistakes[] = {
      {{"--report"}, "--report needs PROFILE:<sequence file> or a saved results file (RESULTS.CSV)"},
      {{"--report", "a.CSV", "b.CSV"}, "--report takes one results file, not 2"},
      {{"--report", "a.CSV", "PROFILE:x.nts"}, "--report with a results file and PROFILE: are separate runs"},
      {{"--report", "a.CSV", "--include-graphics", "3"},
       "--include-graphics needs a whole number from 0 to 2, not \"3\""},
      {{"PROFILE:x.nts", "--include-graphics", "1"}, "--include-graphics belongs to --report"},
      {{"--scan", "--report", "a.CSV"},
       "--report belongs to a PROFILE: run or a results file, not to --echo-test or --scan"},
  };
  for (const auto& [args, error] : mistakes) EXPECT_EQ(parse(args).Error, error);
}

}  // namespace
}  // namespace corv::testing
