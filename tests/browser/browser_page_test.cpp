/*
 * Checks the page checker: each BrowserPage opens an HTML file and answers, as gtest assertion
 * results, whether its pictures and links resolve, whether it looks blank and whether given text
 * shows as plain text. The parameterised cases write one set of picture and page files into the
 * fixture's folder, wrap a body in a full document and compare every check with the fragment its
 * failure message must hold. A parser test reads old-style markup without a browser. The
 * results-page test saves a filled result table as HTML through TResultFiles and checks it in the
 * browser before and after the linked test page exists.
 */
#include "support/browser/browser_page.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "results/result_files.h"
#include "results/result_fixture.h"
#include "results/ui/gif_writer.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Where CORV_BROWSER_SHOTS names a folder, the screenshots are kept there for a look.
void KeepScreenshot(const BrowserPage& page, const std::string& name) {
  // With the variable unset getenv gives nullptr; a page that did not open has no screenshot to
  // copy.
  const char* folder = std::getenv("CORV_BROWSER_SHOTS");
  if (folder == nullptr || !page.Opened()) return;
  // The error_code overload keeps a failed copy from throwing, so the shots folder never decides
  // the test's outcome; overwrite_existing lets a rerun replace earlier shots.
  std::error_code ec;
  fs::copy_file(page.ScreenshotPath(), fs::path(folder) / (name + ".png"), fs::copy_options::overwrite_existing, ec);
}

// A picture with some structure: bands of colour and a diagonal line.
QImage Picture(int w, int h) {
  // y * 4 / h runs from 0 to 3, and % 2 alternates it, so four horizontal bands switch between
  // yellow and blue; for 400 x 200, rows 50 to 99 are blue.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb band = (y * 4 / h) % 2 ? qRgb(30, 90, 200) : qRgb(240, 200, 40);
      // The red line falls where x == y * w / h; for 400 x 200, row 100 is red at x = 200.
      image.setPixel(x, y, x == y * w / h ? qRgb(200, 0, 0) : band);
    }
  }
  return image;
}

// ---- The checker on pages made by hand -------------------------------------------------

// One page and what each check must say of it: empty for "passes", else a part of the
// failure message.
struct PageCase {
  const char* name;
  const char* body;     // inside <BODY>, written as an old page writer would
  const char* hostile;  // the text ShowsAsText is asked about; nullptr: not asked
  // images, links and blank are the fragments for ImagesResolve, LinksResolve and NotBlank; text
  // is read only when hostile is set.
  const char* images;
  const char* links;
  const char* blank;
  const char* text;
};

// A page with readable text, a GIF and a BMP picture, and links to a page in a sub-folder
// (name with a space), an anchor and a web page. Cases change one thing of it.
constexpr const char* kGoodBody =
    "<H1>Test results</H1>\r\n<P>Customer: ACME Berlin<BR>Test time: 15.03.2006 14:30:12</P>\r\n"
    "<IMG SRC=\"pics/delay.gif\" WIDTH=400 HEIGHT=200> <img src=pics/loss.bmp>\r\n"
    "<TABLE BORDER=1><TR><TD BGCOLOR=#FF0000>Test 1</TD><TD><A HREF=\"tests/test%201.htm\">details</A></TD></TR>"
    "<TR><TD>Test 2</TD><TD><a href='tests/test 2.htm#top'>details</a></TD></TR></TABLE>\r\n"
    "<P><A HREF=#top>top</A> <A HREF=\"https://example.org/\">web</A></P>\r\n";

// Each case after Good replaces the whole body; jitter.gif and the test 3 page are never written,
// and text.gif exists but holds text, so their checks fail for different reasons.
const PageCase kPageCases[] = {
    {"Good", kGoodBody, nullptr, "", "", "", ""},
    {"MissingPicture", "<P>Delay graph:</P><IMG SRC=\"pics/jitter.gif\">", nullptr, "is missing", "", "", ""},
    {"PictureThatIsNoImage", "<P>Delay graph:</P><IMG SRC=pics/text.gif>", nullptr, "is no picture ImageMagick reads",
     "", "", ""},
    {"AbsolutePicture", "<P>Delay graph:</P><IMG SRC=\"/tmp/delay.gif\">", nullptr, "is an absolute path", "", "", ""},
    {"BrokenLink", "<P>Test 3: <A HREF=\"tests/test 3.htm\">details</A></P>", nullptr, "", "is broken", "", ""},
    {"AbsoluteFileLink", "<P>Test 1: <A HREF=\"file:///tmp/test 1.htm\">details</A></P>", nullptr, "",
     "absolute file: URL", "", ""},
    {"AbsolutePathLink", "<P>Test 1: <A HREF=/etc/hostname>details</A></P>", nullptr, "", "is an absolute path", "",
     ""},
    {"Blank", "", nullptr, "", "", "looks blank", ""},
    {"EscapedHostileText",
     "<P>Customer: &lt;img src=x onerror=alert(1)&gt; &amp; &lt;script&gt;alert(2)&lt;/script&gt;</P>",
     "<img src=x onerror=alert(1)> & <script>alert(2)</script>", "", "", "", ""},
    {"InjectedImage", "<P>Customer: <img src=x onerror=alert(1)></P>", "<img src=x onerror=alert(1)>", "is missing", "",
     "", "event attribute: img onerror"},
    {"InjectedScript", "<P>Customer: <script>alert(2)</script> ACME</P>", "<script>alert(2)</script> ACME", "", "", "",
     "holds a <script> element"},
    {"InjectedMarkup", "<P>Customer: <b>ACME</b> <a href=\"../../up.htm\">Berlin</a></P>",
     "<b>ACME</b> <a href=\"../../up.htm\">Berlin</a>", "", "is broken", "", "made a <a> element"},
};

// gtest calls this to print a case by its name rather than dumping the struct's pointers.
void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.name;
}

// ServicesTest supplies dir_, TempPath and WriteFile; the parameter supplies the page case.
class BrowserCheckTest : public ServicesTest, public ::testing::WithParamInterface<PageCase> {};

// An empty fragment means the check must pass; otherwise it must fail and its message must contain
// the fragment, and the whole message is printed when it does not.
void ExpectCheck(const ::testing::AssertionResult& result, const char* failure, const char* check) {
  if (failure[0] == '\0') {
    EXPECT_TRUE(result) << check;
  } else {
    EXPECT_FALSE(result) << check << " passed: " << result.message();
    EXPECT_NE(std::string(result.message()).find(failure), std::string::npos)
        << check << " says:\n"
        << result.message() << "\nwanted: " << failure;
  }
}

TEST_P(BrowserCheckTest, ChecksSayWhatIsWrongWithThePage) {
  CORV_SKIP_WITHOUT_BROWSER();
  const PageCase& c = GetParam();
  // These are the files kGoodBody points at: the two test pages carry a space in their names,
  // matching both the %20 link and the raw one.
  fs::create_directories(dir_ / "pics");
  fs::create_directories(dir_ / "tests");
  std::string error;
  ASSERT_TRUE(WriteGifFile(Picture(400, 200), TempPath("pics/delay.gif"), error)) << error;
  ASSERT_TRUE(Picture(300, 150).save(QString::fromStdString(TempPath("pics/loss.bmp")), "BMP"));
  WriteFile(TempPath("pics/text.gif"), "GIF89a, or so it says\r\n");
  WriteFile(TempPath("tests/test 1.htm"), "<HTML><BODY>Test 1</BODY></HTML>");
  WriteFile(TempPath("tests/test 2.htm"), "<HTML><BODY>Test 2</BODY></HTML>");
  const std::string path = TempPath("page.htm");
  // The body is wrapped with CRLF line ends, as the old page writers wrote them.
  WriteFile(path, std::string("<HTML>\r\n<HEAD><TITLE>Results</TITLE></HEAD>\r\n<BODY>\r\n") + c.body +
                      "</BODY>\r\n</HTML>\r\n");

  const BrowserPage page(path);
  ASSERT_TRUE(page.Opened()) << page.Error();
  KeepScreenshot(page, std::string("check-") + c.name);
  ExpectCheck(page.ImagesResolve(), c.images, "ImagesResolve");
  ExpectCheck(page.LinksResolve(), c.links, "LinksResolve");
  ExpectCheck(page.NotBlank(), c.blank, "NotBlank");
  // Only cases with hostile text ask ShowsAsText, so their text field is never read otherwise.
  if (c.hostile != nullptr) ExpectCheck(page.ShowsAsText(c.hostile), c.text, "ShowsAsText");
}

// Test names come from the case names, so each must be a unique identifier of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, BrowserCheckTest, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// The reading of a document: upper-case and unquoted markup, references, comments and
// script code, which is no text of the page.
TEST(BrowserPageTest, ParserReadsOldStyleMarkup) {
  // The commented-out IMG must not count, script code must not reach the body text, &nbsp; must
  // become U+00A0, attribute names must be lower-cased, and the quoted '>' in ALT must not end the
  // tag.
  const HtmlDom dom = ParseHtml(
      "<HTML><BODY BGCOLOR=white><P>A &amp; B&nbsp;<IMG SRC=a.gif ALT='x > y'><A HREF=\"b c.htm\" "
      "onClick=\"go()\">link</A><SCRIPT>if (a < b) x();</SCRIPT><!-- <img src=hidden.gif> -->tail</BODY></HTML>");
  EXPECT_EQ(dom.ImageSources, std::vector<std::string>{"a.gif"});
  EXPECT_EQ(dom.LinkTargets, std::vector<std::string>{"b c.htm"});
  EXPECT_EQ(dom.BodyText, "A & B\u00a0linktail");
  EXPECT_TRUE(dom.HasScript);
  EXPECT_EQ(dom.EventAttributes, std::vector<std::string>{"a onclick"});
  // In document order HTML, BODY and P come first, so index 3 is the IMG.
  ASSERT_GE(dom.Elements.size(), 4u);
  EXPECT_EQ(dom.Elements[3].Attributes.at("alt"), "x > y");
}

// A page the browser cannot open is a failure that says so, not a pass.
TEST(BrowserPageTest, MissingPageFailsEveryCheck) {
  CORV_SKIP_WITHOUT_BROWSER();
  // The folder is never created, so the page cannot open and every check must fail.
  const BrowserPage page((fs::temp_directory_path() / "corv-no-such-folder/page.htm").string());
  EXPECT_FALSE(page.ImagesResolve());
  EXPECT_FALSE(page.NotBlank());
}

// ---- The results page ------------------------------------------------------------------

class ResultsPageInBrowserTest : public ServicesTest {
 protected:
  // The program log is installed before anything in the test writes to it; the dot separator fixes
  // how the table writes numbers.
  void SetUp() override {
    ServicesTest::SetUp();
    programLog_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(programLog_.get());
    settings_.ProfileResultsDirectory = dir_.string() + "/Profiles/Results";
    table_.SetDecimalSeparator('.');
  }
  // The log is uninstalled here, before the unique_ptr member destroys it.
  void TearDown() override {
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }

  // Members are built in declaration order, so limits_, settings_, table_, log_ and status_ all
  // exist before files_ takes them.
  std::unique_ptr<ProgramLog> programLog_;
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  TResultTable table_{limits_, settings_};
  TResultLog log_{services_, settings_};
  struct : TMainStatus {
    void ShowMainStatus(const std::string&) override {}
  } status_;
  TResultFiles files_{table_, log_, settings_, status_, "Corv 1.0"};
};

TEST_F(ResultsPageInBrowserTest, TableShowsWithEveryRowAndItsLinkLeadsToTheTestsPage) {
  CORV_SKIP_WITHOUT_BROWSER();
  FillSiteRun(table_);
  const std::string path = files_.GetResultsFileName();
  std::string error;
  ASSERT_TRUE(files_.SaveResultsHtml(path, error)) << error;

  // The second test links its own page, which the run writes beside the results page.
  {
    const BrowserPage page(path);
    ASSERT_TRUE(page.Opened()) << page.Error();
    const ::testing::AssertionResult links = page.LinksResolve();
    // The results page is saved before the test's own page, so this link must show as broken,
    // naming that file.
    EXPECT_FALSE(links) << "the test's page is not written yet";
    EXPECT_NE(std::string(links.message()).find("2006-03-15-143012 - Site1-2.htm\" is broken"), std::string::npos)
        << links.message();
  }
  // replace_filename puts the test's page in the results page's own folder, where the link points.
  WriteFile(fs::path(path).replace_filename("2006-03-15-143012 - Site1-2.htm").string(),
            "<HTML><BODY>Test 2</BODY></HTML>");

  // A new BrowserPage loads the page again, now with the linked file present.
  const BrowserPage page(path);
  ASSERT_TRUE(page.Opened()) << page.Error();
  KeepScreenshot(page, "results-page");
  EXPECT_TRUE(page.NotBlank());
  EXPECT_TRUE(page.LinksResolve());
  EXPECT_TRUE(page.ImagesResolve());
  EXPECT_EQ(page.Dom().LinkTargets, std::vector<std::string>{"2006-03-15-143012 - Site1-2.htm"});
  int rows = 0;
  // Each table row must become one tr element, so the counts match.
  for (const HtmlElement& element : page.Dom().Elements) rows += element.Tag == "tr";
  EXPECT_EQ(rows, table_.RowCount());
  for (const char* text : {"Customername: ACME Berlin", "Name of Test-Sequence: Site 1", "voip-gw", "Completed. Delay!",
                           "No packet rcvd."}) {
    EXPECT_NE(page.Dom().BodyText.find(text), std::string::npos) << text << "\n" << page.Dom().BodyText;
  }
  // The browser's time is recorded as a test property in gtest's XML output.
  RecordProperty("browser_seconds", std::to_string(page.SecondsTaken()));
}

}  // namespace
}  // namespace corv::testing
