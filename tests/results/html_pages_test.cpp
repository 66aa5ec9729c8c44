/*
 * Checks the HTML-building helpers that the results page uses, and that hostile text in names,
 * cells and log lines reaches the page only as text. HtmlText, ResultCellHtml and ResultHeaderHtml
 * escape text, keep the program's own relative anchors as links and keep its column titles as
 * markup. MakeRelativeLink and MakeHtmlAnchor build percent-encoded relative links between two
 * file paths. SafeFileNamePart turns a client name into one harmless file-name part. The fixture
 * tests fill a site run and render the whole page through TResultFiles and the single-result table
 * through TResultTable.
 */
#include "results/html_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "results/result_csv.h"
#include "results/result_files.h"
#include "results/result_fixture.h"
#include "results/results_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// The first expectation shows the five characters <, >, &, " and ' each turned into an entity. The
// second shows control characters (0x01, CR, LF, tab and 0x7F) dropped while multi-byte UTF-8
// letters pass unchanged.
TEST(HtmlTextTest, OutsideCharactersBecomeTextAndUtf8PassesThrough) {
  EXPECT_EQ(HtmlText("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(HtmlText("Müller\x01\r\n\tGmbH\x7F"), "MüllerGmbH");
}

class RelativeLinkTest : public ServicesTest {
 protected:
  // The different-drive message is shown once per run, so it is reset before each test; otherwise
  // an earlier test could have used up that one message.
  void SetUp() override {
    ServicesTest::SetUp();
    ResetDifferentDriveMessage();
  }
};

TEST_F(RelativeLinkTest, LinksClimbOnlyAsFarAsTheFoldersDifferAndKeepTheCase) {
  struct Case {
    const char* From;
    const char* To;
    const char* Link;
  };
  // The link climbs with "../" only past the folders where From and To differ, compared whole and
  // case-sensitive. Backslash paths come out with '/', and space, quote, '#', '?', '%', '&', '<'
  // and '>' are percent-encoded. For example, space becomes %20 in the second case.
  const std::vector<Case> cases = {
      {"/r/2006/03/Run.htm", "/r/2006/03/Page.htm", "Page.htm"},
      {"/r/2006/03/Run.htm", "/r/2006/03/2006-03-15-143012 - Site1/PC1-14_35_12-RESULTS.HTML",
       "2006-03-15-143012%20-%20Site1/PC1-14_35_12-RESULTS.HTML"},
      {"/r/2006/03/sub/Run.htm", "/r/2006/03/Page.htm", "../Page.htm"},
      {"/r/2006/03/Run.htm", "/r/2006/04/x/Page.htm", "../04/x/Page.htm"},
      // A common beginning that is no whole folder name is no common folder.
      {"/r/Site1/Run.htm", "/r/Site10/Page.htm", "../Site10/Page.htm"},
      {"/r/A/Run.htm", "/r/a/Page.htm", "../a/Page.htm"},
      {"Run.htm", "sub/Page.htm", "sub/Page.htm"},
      {"C:\\r\\Run.htm", "C:\\r\\sub\\Page.htm", "sub/Page.htm"},
      {"/r/Run.htm", "/r/a \"b\"#1?%/P&Q<>.htm", "a%20%22b%22%231%3F%25/P%26Q%3C%3E.htm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeRelativeLink(c.From, c.To, dialogs_), c.Link) << c.From << " -> " << c.To;
  }
  // Decoding reverses the encoding in the last case exactly, so a link can be turned back into the
  // file name it came from.
  EXPECT_EQ(DecodeRelativeLink("a%20%22b%22%231%3F%25/P%26Q%3C%3E.htm"), "a \"b\"#1?%/P&Q<>.htm");
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(RelativeLinkTest, ADifferentDriveGivesAnEmptyLinkAndSaysSoOncePerRun) {
  // With From and To on different drives the anchor keeps its text but gets an empty HREF. The
  // message is counted over both calls: one box, not two.
  EXPECT_EQ(MakeHtmlAnchor("C:\\r\\Run.htm", "d:\\p\\Page.htm", "PC1", dialogs_), "<A HREF=\"\">PC1</A>");
  EXPECT_EQ(MakeRelativeLink("C:\\r\\Run.htm", "E:\\p\\Page.htm", dialogs_), "");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "KHTML-Link kann nicht erzeugt werden, da ein anderes Laufwerk angegeben ist:\r Link von: "
            "C:\\r\\Run.htm\r      bis: d:\\p\\Page.htm");
  // Drive letters are compared ignoring case, so c: and C: count as one drive and the link climbs
  // normally.
  EXPECT_EQ(MakeRelativeLink("c:\\r\\Run.htm", "C:\\p\\Page.htm", dialogs_), "../p/Page.htm") << "same drive";
}

TEST_F(RelativeLinkTest, OnlyOurOwnRelativeAnchorsStayMarkup) {
  const std::string ours = MakeHtmlAnchor("/r/Run.htm", "/r/Run/PC 1-RESULTS.HTML", "PC 1", dialogs_);
  EXPECT_EQ(ours, "<A HREF=\"Run/PC%201-RESULTS.HTML\">PC 1</A>");
  EXPECT_EQ(ResultCellHtml(ours), ours);
  EXPECT_EQ(ResultCellHtml("<A HREF=\"old page.htm\">voip-gw</A>"), "<A HREF=\"old page.htm\">voip-gw</A>");

  // Each entry breaks one rule for a cell that may stay markup: not an anchor at all, a scheme, a
  // leading slash, a backslash, markup inside the link text, an extra attribute, or text around
  // the anchor. Each is expected to come out exactly as HtmlText would write it, with no '<' left.
  const std::vector<std::string> hostile = {
      "<script>alert(1)</script>",
      "\"><img src=x onerror=alert(1)>",
      "<A HREF=\"javascript:alert(1)\">PC1</A>",
      "<A HREF=\"/etc/passwd\">PC1</A>",
      "<A HREF=\"a\\b.htm\">PC1</A>",
      "<A HREF=\"a.htm\">PC1<img src=x onerror=alert(1)></A>",
      "<A HREF=\"a.htm\" onclick=\"alert(1)\">PC1</A>",
      "<A HREF=\"a.htm\">PC1</A><script>alert(1)</script><A HREF=\"b\">x</A>",
  };
  for (const std::string& cell : hostile) {
    const std::string html = ResultCellHtml(cell);
    EXPECT_EQ(html, HtmlText(cell)) << cell;
    EXPECT_EQ(html.find('<'), std::string::npos) << cell;
  }
  // The program's own column titles are markup; anything else in a title is text.
  EXPECT_EQ(ResultHeaderHtml("Loss <B>%</B>"), "Loss <B>%</B>");
  EXPECT_EQ(ResultHeaderHtml("Bc.-Loss<BR>\"Cisco<i>\""), "Bc.-Loss<BR>\"Cisco&lt;i&gt;\"");
}

// The expectations imply the rules. Every '/', '\' and control character becomes '_'. A dot
// directly followed by another dot becomes '_', so "..." gives "__." and no ".." survives. An
// empty name becomes "_".
TEST(SafeFileNamePartTest, AClientNameNeverLeavesTheFolder) {
  EXPECT_EQ(SafeFileNamePart("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(SafeFileNamePart("../../etc/x"), "_.__._etc_x");
  EXPECT_EQ(SafeFileNamePart("a\\..\\b\x01"), "a__._b_");
  EXPECT_EQ(SafeFileNamePart("..."), "__.");
  EXPECT_EQ(SafeFileNamePart(""), "_");
  EXPECT_EQ(SafeFileNamePart("PC-Müller"), "PC-Müller");
}

class ResultPagesEscapeTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The program log is made before it is installed, and it points into the test folder so its
    // files land there.
    programLog_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(programLog_.get());
    settings_.ProfileResultsDirectory = dir_.string() + "/";
    table_.SetDecimalSeparator('.');
    FillSiteRun(table_);
  }
  // The log is uninstalled before the base teardown and before programLog_ is destroyed with the
  // fixture, so no code is left holding a pointer to a freed log.
  void TearDown() override {
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }

  std::unique_ptr<ProgramLog> programLog_;
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  TResultTable table_{limits_, settings_};
  TResultLog log_{services_, settings_};
  NoStatus status_;
  // files_ is declared after table_, log_, settings_ and status_ because it is built from them,
  // and members are built in declaration order.
  TResultFiles files_{table_, log_, settings_, status_, "Corv 1.0"};
};

// Names, client cells, a user comment and a result-log line each carry markup. On the page and in
// both single-result tables that markup appears escaped, while the fixture's own anchor and column
// titles stay markup.
TEST_F(ResultPagesEscapeTest, HostileNamesAreTextInTheResultsPageAndTheSingleResultTable) {
  table_.Info.CustomerName = "<script>alert(1)</script>";
  table_.Info.SequenceName = "\"><img src=x onerror=alert(1)>";
  table_.SetCell(TResultRow::ClientAddress, 1, "<script>alert(1)</script>");
  table_.SetCell(TResultRow::ClientAddress, 3, "\"><img src=x onerror=alert(1)>");
  table_.SetCell(TResultRow::UserComment, 1, "<b>hello</b>");
  table_.ColumnChoice[TResultRow::UserComment] = true;
  table_.ApplyColumnChoice();
  log_.AddResultLogLine("Test 1: <script>alert(1)</script> Completed.");
  // Details are switched on only after the first log line, and two lines are present when the page
  // is built; this shows the setting is read at page time, not at logging time.
  settings_.SaveDetailsInHTMLResults = true;
  log_.AddResultLogLine("second");

  const std::string page = files_.ResultsPageHtml();
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>hello"), std::string::npos);
  EXPECT_NE(page.find("<B> Customername: &lt;script&gt;alert(1)&lt;/script&gt;</B>"), std::string::npos);
  EXPECT_NE(page.find("<B> Name of Test-Sequence: &quot;&gt;&lt;img src=x onerror=alert(1)&gt;</B>"),
            std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; Completed."), std::string::npos);
  // The link of the fixture's second test stays a link, the titles stay markup.
  EXPECT_NE(page.find("<A HREF=\"2006-03-15-143012 - Site1-2.htm\">voip-gw</A>"), std::string::npos);
  EXPECT_NE(page.find("Loss <B>%</B>"), std::string::npos);

  for (int row : {1, 3}) {
    const std::string table = table_.BuildSingleResultTableHtml(row);
    EXPECT_EQ(table.find("<script>"), std::string::npos) << table;
    EXPECT_EQ(table.find("<img"), std::string::npos) << table;
  }
  EXPECT_NE(table_.BuildSingleResultTableHtml(1).find("> &lt;b&gt;hello&lt;/b&gt;</td>"), std::string::npos);
}

// The hostile anchor survives a CSV save and load unchanged in the table. Only rendering decides
// that it is not one of the program's own relative anchors, so it is written as text.
TEST_F(ResultPagesEscapeTest, AJavascriptAnchorInALoadedCsvIsWrittenAsText) {
  table_.SetCell(TResultRow::ClientAddress, 1, "<A HREF=\"javascript:alert(1)\">PC1</A>");
  const std::string csv = TempPath("hostile.CSV");
  std::string error;
  ASSERT_TRUE(files_.SaveResultsCsv(csv, error)) << error;
  table_.ResetResultTable(true);
  ASSERT_TRUE(files_.LoadResults(csv, dialogs_));
  ASSERT_EQ(table_.Cell(TResultRow::ClientAddress, 1), "<A HREF=\"javascript:alert(1)\">PC1</A>");

  const std::string page = files_.ResultsPageHtml();
  EXPECT_EQ(page.find("<A HREF=\"javascript"), std::string::npos);
  EXPECT_NE(page.find("&lt;A HREF=&quot;javascript:alert(1)&quot;&gt;PC1&lt;/A&gt;"), std::string::npos);
}

// Column 0 and the test-mode column get a BGCOLOR attribute, and the start-time column gets none.
// The fixture's second test is marked as failed in its result text.
TEST_F(ResultPagesEscapeTest, CellColourAttributes) {
  EXPECT_EQ(CellBgColorAttribute(table_, 1, 0), "BGCOLOR=\"#B4B4B4\"");
  EXPECT_EQ(CellBgColorAttribute(table_, 1, TResultRow::TestMode), "BGCOLOR=\"#52E5F7\"") << "UDP";
  EXPECT_EQ(CellBgColorAttribute(table_, 1, TResultRow::StartTime), "") << "no colour";
  // Column 10 of the test failed on delay: its colour, and the failure marks it adds.
  EXPECT_FALSE(CellBgColorAttribute(table_, 2, TResultRow::ResultText).empty());
  EXPECT_EQ(table_.Cell(TResultRow::ResultText, 2), "Completed. Delay!");
}

// The header lines passed in are joined with CR and set between two horizontal rules, right after
// the product line. Without them the page holds no such block.
TEST_F(ResultPagesEscapeTest, TheReportHeaderGoesBetweenProductLineAndInformation) {
  const std::string page = files_.ResultsPageHtml({"<H1>ACME</H1>", "second"});
  EXPECT_NE(page.find("</I></SMALL></CENTER>\r<hr><H1>ACME</H1>\rsecond\r<hr>\r<B> Customername: ACME Berlin</B>"),
            std::string::npos);
  EXPECT_EQ(files_.ResultsPageHtml().find("<H1>"), std::string::npos);
}

}  // namespace
}  // namespace corv::testing
