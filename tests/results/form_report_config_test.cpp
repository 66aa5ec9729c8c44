/*
 * Tests the form that builds one HTML report from a results table. The report holds a header memo,
 * the customer data and a summary line, and then, by the radio choice, a block for each chosen
 * test copied from that test's own page. The fixture fills a results window with a run of three
 * tests, one of which fails. It writes pages for tests 1 and 2 under "Run 1" and points the client
 * cells of rows 1 and 2 at them with anchors. Generate sets the graphics choice, builds the
 * report, checks its path and reads it back.
 */
#include "results/form_report_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "results/form_profile_results.h"
#include "results/html_pages.h"
#include "results/program_log.h"
#include "results/result_file_names.h"
#include "results/result_fixture.h"
#include "results/results_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// The body of a single-test page as the writer leaves it, with two pictures in one line.
const std::string kPage =
    "<HTML>\r\n<BODY>\r\n<H3> Client: secret head </H3>\r\n<!--EndTextHeader>\r\n\r\n<H4> Graph: </H4> <P>\r\n"
    "<IMG SRC=\"PC1-RecPerc0.BMP\"> <P>\r\n<IMG SRC=\"a.BMP\"><IMG SRC=\"b.BMP\">\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n";

class ReportConfigTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The program log is installed before either form is built; TearDown uninstalls it only after
    // both forms are released.
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    settings_.ProfileResultsDirectory = dir_.string() + "/Results/";
    fs::create_directories(dir_ / "Config");
    results_ = std::make_unique<TFormProfileResults>(services_, limits_, settings_, status_, store_, "Corv 1.0");
    // The decimal separator is fixed before FillSiteRun writes the run's values into the table.
    results_->Table.SetDecimalSeparator('.');
    FillSiteRun(results_->Table);
    form_ = std::make_unique<TFormReportConfig>(services_, *results_, dir_.string() + "/Config/");
    // folder_ is the folder of the results file, with its trailing separator; run pages and
    // Report.html both live below it.
    folder_ = FolderPart(results_->Files.GetResultsFileName());
    // Tests 1 and 2 have pages in the run's folder; test 3 has none.
    fs::create_directories(folder_ + "Run 1");
    // Both pages get the same body, kPage, so their blocks in the report differ only in the data
    // table before it.
    WriteFile(folder_ + "Run 1/PC1-RESULTS.HTML", kPage);
    WriteFile(folder_ + "Run 1/PC2-RESULTS.HTML", kPage);
    // Row 3 gets no anchor, so test 3 has no page link and can never give a block.
    Anchor(1, "PC1");
    Anchor(2, "PC2");
  }
  void TearDown() override {
    // form_ holds a reference to *results_, so it is released first; the log goes last, after
    // everything built while it was installed.
    form_.reset();
    results_.reset();
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }

  void Anchor(int row, const std::string& client) {
    // The cell becomes an anchor made by MakeHtmlAnchor from the results file's location to the
    // client's page, shown with the client name as its text.
    results_->Table.SetCell(TResultRow::ClientAddress, row,
                            MakeHtmlAnchor(results_->Files.GetResultsFileName(), PagePath(client), client, dialogs_));
  }
  std::string PagePath(const std::string& client) const {
    // The client name passes through SafeFileNamePart; for "PC1" this gives folder_ + "Run
    // 1/PC1-RESULTS.HTML".
    return folder_ + "Run 1/" + SafeFileNamePart(client) + "-RESULTS.HTML";
  }
  // The clients whose blocks the report holds, in order.
  static std::vector<std::string> Blocks(const std::string& report) {
    std::vector<std::string> clients;
    // Each block's Client row starts with this text. The three characters after it are the client,
    // e.g. "PC1" from "Run%201/PC1-RESULTS.HTML", so this only reads names of exactly three
    // characters correctly.
    const std::string mark = "     <td> <B> <A HREF=\"Run%201/";
    // Searching again from just past each match counts every block once.
    for (std::size_t at = 0; (at = report.find(mark, at)) != std::string::npos; at += mark.size()) {
      clients.push_back(report.substr(at + mark.size(), 3));
    }
    return clients;
  }
  // Choice 0 gives no blocks, 1 only failed tests and 2 every linked test, as the tests below
  // show.
  std::string Generate(int choice) {
    form_->RadioGroupIncludeGraphics.SetItemIndex(choice);
    const std::string path = form_->GenerateHtmlReport();
    EXPECT_EQ(path, folder_ + "Report.html");
    // A failed build returns an empty path; reading is then skipped so the test sees an empty
    // report and the EXPECT above reports the path.
    return path.empty() ? std::string() : ReadFile(path);
  }

  std::unique_ptr<ProgramLog> log_;
  // SiteLimits judges the filled rows; the all-passed test clears its types so that no row can
  // fail.
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  NoStatus status_;
  FileSettingsAccess store_{TempPath("store.ini")};
  std::unique_ptr<TFormProfileResults> results_;
  std::unique_ptr<TFormReportConfig> form_;
  std::string folder_;
};

TEST_F(ReportConfigTest, TheReportIsTheResultsPageWithHeaderSummaryAndTheChosenTests) {
  // A new form defaults to choice 1, failed tests only, and to the name Report.html.
  EXPECT_EQ(form_->RadioGroupIncludeGraphics.ItemIndex(), 1);
  EXPECT_EQ(form_->EditFilename.Text(), "Report.html");
  form_->MemoReportHeader.SetLines({"<H1>ACME</H1>"});

  const std::string none = Generate(0);
  // The memo lines sit between two rules right after </CENTER>, joined by bare \r, and the
  // customer data follows.
  EXPECT_NE(none.find("</CENTER>\r<hr><H1>ACME</H1>\r<hr>\r<B> Customername: ACME Berlin"), std::string::npos);
  // With choice 0 the summary line is followed directly by the page end.
  EXPECT_NE(none.find("</TABLE>\r\n\r\n<B>Testresult: 1 of 3 tests failed</B> <P>\r\n</BODY>\r\n</HTML>\r\n"),
            std::string::npos);
  EXPECT_TRUE(Blocks(none).empty());
  // A successful build opens the report once in the browser and remembers it as the last report.
  EXPECT_EQ(browser_.Opened, std::vector<std::string>{folder_ + "Report.html"});
  EXPECT_EQ(form_->LastReport(), folder_ + "Report.html");

  // Only test 2 failed, so choice 1 gives just PC2's block.
  EXPECT_EQ(Blocks(Generate(1)), std::vector<std::string>{"PC2"}) << "only the failed test";
  const std::string all = Generate(2);
  EXPECT_EQ(Blocks(all), (std::vector<std::string>{"PC1", "PC2"})) << "test 3 has no link";
  EXPECT_TRUE(dialogs_.Messages.empty());

  // A block: the test's data, then the page's body with its pictures found from the report.
  const std::size_t block = all.find("<P>\r\n<hr noshade width=\"100%\" size=\"5\" align=\"left\">\r\n<P>\r\n");
  ASSERT_NE(block, std::string::npos);
  // The page body is copied from after its <!--EndTextHeader> mark. Only the first SRC on a line
  // gains the "Run%201/" prefix: a.BMP is prefixed, and b.BMP stays as written.
  const std::string expected =
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
      "<tr> <td> <B> Testnumber: </B> </td>\r\n"
      "     <td> <B> 1 / 3</B> </td> </tr>\r\n"
      "<tr> <td> <B> Client: </B> </td>\r\n"
      "     <td> <B> <A HREF=\"Run%201/PC1-RESULTS.HTML\">PC1</A></B> </td> </tr>\r\n"
      "<tr> <td> <B> Testtime: </B> </td>\r\n"
      "     <td> <B> 15.03.2006 14:30:12 - 15.03.2006 14:35:12</B> </td> </tr>\r\n"
      "<tr> <td " +
      CellBgColorAttribute(results_->Table, 1, TResultRow::ResultText) +
      "> <B> Testresult: </B> </td>\r\n"
      "     <td " +
      CellBgColorAttribute(results_->Table, 1, TResultRow::ResultText) +
      "> <B>Completed.</B> </td> </tr>\r\n"
      "</table>\r\n"
      "\r\n<H4> Graph: </H4> <P>\r\n"
      "<IMG SRC=\"Run%201/PC1-RecPerc0.BMP\"> <P>\r\n"
      "<IMG SRC=\"Run%201/a.BMP\"><IMG SRC=\"b.BMP\">\r\n"
      "<HR>\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(all.substr(all.find("<table border", block), expected.size()), expected);
  // The page's head, everything before the EndTextHeader mark, never reaches the report.
  EXPECT_EQ(all.find("secret head"), std::string::npos) << "the page's head stays out";
  EXPECT_TRUE(all.ends_with("</BODY>\r\n</HTML>\r\n"));
}

TEST_F(ReportConfigTest, WithOnlyPassedTestsTheUserChoosesWhetherAllAreShown) {
  // With no test types left, every one of the three rows judges as passed.
  limits_.Types.clear();
  for (int row = 1; row <= 3; ++row) ASSERT_TRUE(results_->Table.JudgeResultRow(row).Passed());

  // When nothing failed, choice 1 asks one Yes/No question; No keeps the choice, so there are no
  // blocks.
  dialogs_.Answers.push_back(MsgResult::No);
  EXPECT_TRUE(Blocks(Generate(1)).empty());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "All results in this test sequence are positive. You have selected to include graphics of only the "
            "tests with negative results.\rWould you like to show graphics for all tests in the report?");
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);

  // Yes widens the choice to every linked test: PC1 and PC2.
  dialogs_.Answers.push_back(MsgResult::Yes);
  EXPECT_EQ(Blocks(Generate(1)), (std::vector<std::string>{"PC1", "PC2"}));
  EXPECT_EQ(dialogs_.Messages.size(), 2u);
  // Choice 2 never asks, because the question is only about the failed-tests choice.
  Generate(2);
  EXPECT_EQ(dialogs_.Messages.size(), 2u) << "asked only for the failed-tests choice";
}

TEST_F(ReportConfigTest, MissingPagesForeignLinksAndHostileNamesGiveNoMarkup) {
  // Test 2's link now points to a page that no longer exists.
  fs::remove(folder_ + "Run 1/PC2-RESULTS.HTML");
  // A hostile station name in a real link, and a foreign link from a loaded file.
  Anchor(1, "<script>alert(1)</script>");
  WriteFile(PagePath("<script>alert(1)</script>"), kPage);
  // Row 3 holds a raw anchor whose target is not a page in the run's folder.
  results_->Table.SetCell(TResultRow::ClientAddress, 3, "<A HREF=\"javascript:alert(1)\">PC3</A>");
  WriteFile(dir_.string() + "/Results/outside.htm", kPage);

  const std::string report = Generate(2);
  EXPECT_EQ(report.find("<script>"), std::string::npos);
  EXPECT_EQ(report.find("<A HREF=\"javascript"), std::string::npos);
  // In the link the name is percent-encoded, with '/' turned into '_'. In the link text it is
  // written with HTML entities.
  EXPECT_NE(report.find("<A HREF=\"Run%201/%3Cscript%3Ealert(1)%3C_script%3E-RESULTS.HTML\">&lt;script&gt;alert(1)&lt;/"
                        "script&gt;</A>"),
            std::string::npos);
  // Of the three rows only row 1 yields a block: test 2's page is missing and row 3's link is
  // foreign.
  EXPECT_EQ(Blocks(report).size(), 1u) << "the missing page and the foreign link give no block";
}

// The estimates come as a block after the summary line, with what they assume; a hostile
// client or test type name is text there as everywhere. Without estimates (results saved
// before them) the report is what it was.
TEST_F(ReportConfigTest, TheCallQualityBlockFollowsTheSummaryWithItsAssumptions) {
  const std::string hostile = "<script>alert(1)</script>";
  // Row 3's client is plain text here, not an anchor, so it only appears as table text.
  results_->Table.SetCell(TResultRow::ClientAddress, 3, hostile);
  // Without recorded estimates there is no call-quality block at all; this is the baseline for the
  // comparison at the end.
  const std::string without = Generate(0);
  EXPECT_EQ(without.find("Call quality"), std::string::npos);

  // record fills the estimate input for one test and stores EstimateTestQuality's result on the
  // results window.
  const auto record = [&](const char* number, const std::string& client, const char* type, TCodec codec,
                          TMeasuredRoundTrips trips, double packetisation) {
    TTestQualityInput in;
    in.TestNumber = number;
    in.Client = client;
    in.TestType = type;
    in.Codec = codec;
    in.PacketisationMs = packetisation;
    in.RoundTrips = trips;
    results_->SetTestQuality(EstimateTestQuality(in));
  };
  // Ta = 2 + 2 + 20 = 24: R 92.624, MOS 4.3979. Ta = 0.5 + 0.4 + 30 + 5: R 81.338, MOS 4.0736.
  record("1", "PC1", "G.711 (20ms)", TCodec::G711, {true, 4, 1, std::nullopt}, 20);
  // The figures 800/1000/3000 µs become "800 / 1000 / 3000" and jitter 200 µs. The delay is 1000/2
  // µs = 0.5 ms + 2 × 0.2 + 30 + 5, which gives 35.9 ms.
  record("3", hostile, "G.729 (30ms)", TCodec::G729, {true, 1, 0, TRoundTripsUs{800, 1000, 3000, 200}}, 30);
  const std::string with = Generate(0);
  const std::string block =
      "<P><B>Call quality</B><BR>\r\n"
      "<SMALL>estimated, for comparing tests: E-model (ITU-T G.107), one-way delay = round trip / 2 + jitter buffer "
      "of 2 x average jitter + packet interval + codec look-ahead, random loss.\r\n"
      "<BR>G.711: G.711 with packet loss concealment (Ie 0, Bpl 25.1, look-ahead 0 ms).\r\n"
      "<BR>G.729: G.729A with voice activity detection (Ie 11, Bpl 19, look-ahead 5 ms).\r\n"
      "</SMALL><P>\r\n"
      "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"2\">\r\n"
      "<TR><TD><B>Test</B></TD><TD><B>Client</B></TD><TD><B>Testtype</B></TD><TD><B>Codec</B></TD><TD><B>R</B></TD>"
      "<TD><B>MOS</B></TD><TD><B>Rating</B></TD><TD><B>One-way delay (ms)</B></TD><TD><B>Round trip min/avg/max "
      "(&micro;s)</B></TD><TD><B>Jitter (&micro;s)</B></TD></TR>\r\n"
      "<TR><TD>1</TD><TD>PC1</TD><TD>G.711 (20ms)</TD><TD>G.711</TD><TD>92.6</TD><TD>4.40</TD><TD>best</TD>"
      "<TD>24.0</TD><TD></TD><TD></TD></TR>\r\n"
      "<TR><TD>3</TD><TD>&lt;script&gt;alert(1)&lt;/script&gt;</TD><TD>G.729 (30ms)</TD><TD>G.729</TD><TD>81.3</TD>"
      "<TD>4.07</TD><TD>high</TD><TD>35.9</TD><TD>800 / 1000 / 3000</TD><TD>200</TD></TR>\r\n"
      "</TABLE>\r\n";
  const std::string summary = "<B>Testresult: 1 of 3 tests failed</B> <P>\r\n";
  // The block must sit directly after the summary line.
  ASSERT_NE(with.find(summary + block), std::string::npos) << with;
  std::string rest = with;
  rest.erase(rest.find(block), block.size());
  // Cutting the block out must give back exactly the report built without estimates.
  EXPECT_EQ(rest, without) << "everything else stays as it was";
  EXPECT_EQ(with.find(hostile), std::string::npos);
}

TEST_F(ReportConfigTest, TheHeaderFileSurvivesAnEmptiedMemo) {
  // The header memo is kept in ReportHeader.txt in the config folder handed to the form.
  const std::string file = dir_.string() + "/Config/ReportHeader.txt";
  WriteFile(file, "<H1>ACME</H1>\r\nline 2\r\n");
  results_->Table.Info.CustomerName = "Customer A";
  // Show loads the memo from the file, the customer name from the table info, and the summary and
  // directory captions.
  form_->Show();
  EXPECT_EQ(form_->MemoReportHeader.Lines(), (std::vector<std::string>{"<H1>ACME</H1>", "line 2"}));
  EXPECT_EQ(form_->EditCustomername.Text(), "Customer A");
  EXPECT_EQ(form_->LblTestResult.Caption(), "Testresult: 1 of 3 tests failed");
  EXPECT_EQ(form_->LblDirectory.Caption(), "(located in Directory: " + folder_ + ")");

  form_->MemoReportHeader.SetLines({"new header"});
  form_->EditCustomername.SetText("Customer B");
  // Close writes the memo back with CRLF line ends and copies the customer name to both the table
  // info and the results window.
  form_->BtnClose.Click();
  EXPECT_EQ(ReadFile(file), "new header\r\n");
  EXPECT_EQ(results_->Table.Info.CustomerName, "Customer B");
  EXPECT_EQ(results_->EditCustomername.Text(), "Customer B");

  form_->Show();
  // An emptied memo is not written on Hide, so the stored header stays and comes back on the next
  // Show.
  form_->MemoReportHeader.Clear();
  form_->Hide();
  EXPECT_EQ(ReadFile(file), "new header\r\n");
  form_->Show();
  EXPECT_EQ(form_->MemoReportHeader.Lines(), std::vector<std::string>{"new header"});
}

TEST_F(ReportConfigTest, AReportThatCannotBeWrittenIsSaidAndNotOpened) {
  // A folder with the target's name makes writing the report fail.
  fs::create_directories(folder_ + "blocked");
  form_->EditFilename.SetText("blocked");
  form_->RadioGroupIncludeGraphics.SetItemIndex(0);
  // On failure the build returns an empty path, shows one error dialog, opens nothing and leaves
  // the folder in place.
  EXPECT_EQ(form_->GenerateHtmlReport(), "");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_TRUE(browser_.Opened.empty());
  EXPECT_TRUE(fs::is_directory(folder_ + "blocked")) << "nothing stored is lost";
}

}  // namespace
}  // namespace corv::testing
