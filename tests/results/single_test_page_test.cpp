/*
 * Checks the HTML page that TSingleTestPageWriter writes for one test: its head lines, the log
 * section, one picture per graph page with an overview first, the cap of 500 pictures per section,
 * and what happens when a picture or the page itself cannot be written. The fixture creates a
 * ProgramLog in the test directory and installs it before the writer is built, because the writer
 * reports failures there and the tests read them back from the log window. The graph windows draw
 * through FilePainter, so each picture asked for becomes a file whose name is recorded and
 * compared.
 */
#include "results/single_test_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "results/fake_graph_ports.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Draws nothing: writes a small file for each picture asked for and records its name.
// Pictures whose name contains FailFor are refused.
class FilePainter final : public TGraphPainter {
 public:
  bool SaveChartAsBitmap(const Form&, const std::string&, const std::string& fileName, std::string& error) override {
    // Bitmaps and GIFs go through the same Save, so both are recorded and refused alike.
    return Save(fileName, error);
  }
  bool SaveCanvasAsGif(const Form&, const std::string&, const std::string& fileName, std::string& error) override {
    return Save(fileName, error);
  }
  std::vector<std::string> Files;
  // The default is text that no picture name in these tests contains, so nothing is refused unless
  // a test sets it.
  std::string FailFor = "-never-";

 private:
  bool Save(const std::string& fileName, std::string& error) {
    // Only the part after the last '/' is kept, for example "dir/P#1 -RecPerc0.BMP" becomes "P#1
    // -RecPerc0.BMP"; without a '/', npos + 1 wraps to 0 and the whole name is kept. The name is
    // recorded before the refusal check, so refused pictures appear in Files too.
    Files.push_back(fileName.substr(fileName.rfind('/') + 1));
    if (fileName.find(FailFor) != std::string::npos) {
      error = "disk full";
      return false;
    }
    // Only the file's existence matters; its content is arbitrary.
    std::ofstream(fileName) << "picture";
    return true;
  }
};

class Figures final : public TSingleTestPageFigures {
 public:
  TDisplayedFigures TestDelays() const override { return {"2", "9", "5"}; }
  // The "<1>" average checks that the page escapes it; the jitter section shows these as "Min: 0
  // ms  Max: 3 ms  Average: &lt;1&gt;ms.".
  TDisplayedFigures TestJitter() const override { return {"0", "3", "<1>"}; }
};

class SingleTestPageTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    graphs_.SetPorts(ports_.Ports(&painter_));
    // "Corv 1.0" is the text the page header shows in its centred italic line.
    writer_ = std::make_unique<TSingleTestPageWriter>(time_, graphs_, *log_, figures_, "Corv 1.0");
  }
  void TearDown() override {
    // Uninstalling comes first so that no global pointer is left to the log, which is destroyed
    // with the fixture after TearDown.
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }

  // The page's lines; every line must end with CR LF.
  std::vector<std::string> Lines(const std::string& path) {
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Each pass cuts at the next CR LF and moves past its two characters; an empty file gives no
    // lines.
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
      // A lone CR or LF left inside a line fails here.
      EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
    }
    // Any text after the last CR LF leaves 'at' short of the end and fails.
    EXPECT_EQ(at, text.size()) << "the last line ends with CR LF";
    return lines;
  }
  static std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& first,
                                          std::size_t count) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The first matching line and up to count lines from it, fewer near the end; empty if no
      // line matches.
      if (lines[i] == first) return {lines.begin() + i, lines.begin() + std::min(lines.size(), i + count)};
    }
    return {};
  }
  static std::vector<std::string> Images(const std::vector<std::string>& lines) {
    std::vector<std::string> images;
    for (const std::string& line : lines) {
      // Ten is the length of the IMG SRC=" prefix; the source runs to the next quote.
      if (line.rfind("<IMG SRC=\"", 0) == 0) images.push_back(line.substr(10, line.find('"', 10) - 10));
    }
    return images;
  }

  std::unique_ptr<ProgramLog> log_;
  TGraphWindows graphs_{time_};
  FakeGraphPorts ports_{"10.0.0.1", 1};
  FilePainter painter_;
  Figures figures_;
  std::unique_ptr<TSingleTestPageWriter> writer_;
};

const char* kCharsetLine = "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">";

TEST_F(SingleTestPageTest, APageWithoutGraphsHasItsHeadAndClosingLines) {
  // "Graphics <b>" is 12 characters, so the title is 72 long; the expected TITLE keeps 48 x's,
  // that is, it is cut to 60 characters before < and > are escaped.
  const std::string title = "Graphics <b>" + std::string(60, 'x');
  const std::string page =
      writer_->WriteSingleTestPage(dir_.string(), "PC1-", title, {}, "Client: PC1<P>\r\n<table></table>");
  // The page is the directory, '/', the prefix and RESULTS.HTML.
  EXPECT_EQ(page, dir_.string() + "/PC1-RESULTS.HTML");
  EXPECT_EQ(writer_->LastSingleTestPage(), page);
  const std::vector<std::string> expected = {
      "<HTML>",
      "<FONT SIZE=-1>",
      "<CENTER><I> Corv 1.0</I></CENTER>",
      "</FONT>",
      "<hr>",
      kCharsetLine,
      "<TITLE> Corvameter: Graphics &lt;b&gt;" + std::string(48, 'x') + " </TITLE></HEAD>",
      "<BODY>",
      "<H3> Client: PC1<P>",
      "<table></table> </H3>",
      "<hr>",
      "<!--EndTextHeader>-->",
      "",
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(Lines(page), expected);
  EXPECT_TRUE(painter_.Files.empty());

  // No info: no H3 line.
  const std::vector<std::string> bare = Lines(writer_->WriteSingleTestPage(dir_.string() + "/", "", "T", {}, ""));
  EXPECT_EQ(bare[7], "<BODY>");
  EXPECT_EQ(bare[8], "<hr>");
}

TEST_F(SingleTestPageTest, TheLogSectionStartsAtTheLastSenderStartOrCopiesTheWholeLog) {
  TSingleTestPageOptions options;
  options.IncludeLog = true;
  options.WrittenAt = true;
  log_->LogMessage(TLogEntryType::Prg_Status, "10.0.0.9", "first <entry>");
  const std::vector<std::string> whole = Lines(writer_->WriteSingleTestPage(dir_.string(), "", "T", options, ""));
  EXPECT_EQ(Between(whole, "<hr>", 1).size(), 1u);
  // Tuesday, in the vocabulary's two letters.
  EXPECT_EQ(whole[8], "Written at: Di 15.12.2026  10:00:00<BR>");
  // With no sender start in the log, all entries are copied under a "Client , Message" header row,
  // escaped like the rest.
  EXPECT_EQ(Between(whole, "<H4> Log: </H4> <P>", 5),
            (std::vector<std::string>{"<H4> Log: </H4> <P>", "Client , Message  <BR>",
                                      "10.0.0.9 , first &lt;entry&gt; <BR>", "<hr>", "<!--EndTextHeader>-->"}));

  log_->LogMessage(TLogEntryType::Prg_Status, "", "Sender started (old)");
  log_->LogMessage(TLogEntryType::Prg_Status, "", "between");
  log_->LogMessage(TLogEntryType::Prg_Status, "10.0.0.1", "Sender started");
  log_->LogMessage(TLogEntryType::Prg_Status, "10.0.0.1", "Test ended");
  const std::vector<std::string> last = Lines(writer_->WriteSingleTestPage(dir_.string(), "", "T", options, ""));
  EXPECT_EQ(Between(last, "<H4> Log: </H4> <P>", 5),
            (std::vector<std::string>{"<H4> Log: </H4> <P>", "10.0.0.1 , Sender started <BR>",
                                      "10.0.0.1 , Test ended <BR>", "<hr>", "<!--EndTextHeader>-->"}));
}

// A graph of several pages gets an overview picture of the whole test first; a graph of
// one page does not (its page is the whole test).
TEST_F(SingleTestPageTest, EveryPageOfAGraphIsOnePictureDrawnOnceAndTheOverviewComesFirst) {
  for (int i = 0; i < 25; ++i) graphs_.ReceivedPercentage.AddReceivedPercentage(90);
  for (int i = 0; i < 3; ++i) graphs_.JitterPerInterval.AddIntervalJitter(2, 5);
  for (int i = 0; i < 3; ++i) graphs_.ReceivedSequence.AddSequenceGap(0);
  // 25 points at 10 per page make three pages (10, 10, 5), hence RecPerc0 to RecPerc2 plus an
  // overview; the other graphs stay on one page and get no overview.
  graphs_.ReceivedPercentage.SetPointsPerPage(10);
  graphs_.ReceivedPercentage.BtnLastPageClick();
  TSingleTestPageOptions options;
  options.WrittenAt = true;
  options.ReceivedPercentage = true;
  options.ReceivedSequence = true;
  options.JitterPerInterval = true;
  options.DelayDistribution = true;

  // The '#' and space in the prefix stay raw in the file names but appear as %23 and %20 in IMG
  // SRC.
  const std::string page = writer_->WriteSingleTestPage(dir_.string(), "P#1 -", "T", options, "");
  const std::vector<std::string> lines = Lines(page);
  EXPECT_EQ(painter_.Files, (std::vector<std::string>{"P#1 -RecPercOverview.BMP", "P#1 -RecPerc0.BMP",
                                                      "P#1 -RecPerc1.BMP", "P#1 -RecPerc2.BMP", "P#1 -RecSeq0.BMP",
                                                      "P#1 -JitterPerInt0.BMP", "P#1 -DelayDistribution.BMP"}));
  EXPECT_EQ(Images(lines),
            (std::vector<std::string>{"P%231%20-RecPercOverview.BMP", "P%231%20-RecPerc0.BMP", "P%231%20-RecPerc1.BMP",
                                      "P%231%20-RecPerc2.BMP", "P%231%20-RecSeq0.BMP", "P%231%20-JitterPerInt0.BMP",
                                      "P%231%20-DelayDistribution.BMP"}));
  // The window was left on its last page, page 3 of 3, although the files are numbered from 0.
  EXPECT_EQ(graphs_.ReceivedPercentage.Chart().Page(), 3) << "the window shows the page it showed";

  const std::string perc = "<H4> " + graphs_.ReceivedPercentage.Caption() + ": </H4> <P>";
  const std::vector<std::string> sections = Between(lines, "<!--EndTextHeader>-->", 100);
  ASSERT_GE(sections.size(), 3u);
  // sections[0] is the text-header marker itself and sections[1] the blank line after it.
  EXPECT_EQ(sections[2], perc) << "the overview follows the text header";
  EXPECT_EQ(
      Between(lines, "<IMG SRC=\"P%231%20-RecPerc0.BMP\"> <P>", 6),
      (std::vector<std::string>{"<IMG SRC=\"P%231%20-RecPerc0.BMP\"> <P>", "<IMG SRC=\"P%231%20-RecPerc1.BMP\"> <P>",
                                "<IMG SRC=\"P%231%20-RecPerc2.BMP\"> <P>", "<P>", "<HR>", "<P>"}));
  // The sequence's section ends with its rule alone.
  EXPECT_EQ(Between(lines, "<IMG SRC=\"P%231%20-RecSeq0.BMP\"> <P>", 4),
            (std::vector<std::string>{"<IMG SRC=\"P%231%20-RecSeq0.BMP\"> <P>", "<P>", "<HR>",
                                      "<H4> " + graphs_.JitterPerInterval.Caption() + ": </H4> <P>"}));
  // Only the jitter section puts the figures line between its closing <P> and rule.
  EXPECT_EQ(Between(lines, "<IMG SRC=\"P%231%20-JitterPerInt0.BMP\"> <P>", 5),
            (std::vector<std::string>{"<IMG SRC=\"P%231%20-JitterPerInt0.BMP\"> <P>", "<P>",
                                      "Min: 0 ms  Max: 3 ms  Average: &lt;1&gt;ms.", "<HR>", "<P>"}));
  // The delay distribution has no <P> before its rule and is the last section before the body
  // ends.
  EXPECT_EQ(Between(lines, "<IMG SRC=\"P%231%20-DelayDistribution.BMP\"> <P>", 5),
            (std::vector<std::string>{"<IMG SRC=\"P%231%20-DelayDistribution.BMP\"> <P>", "<HR>", "<P>", "</BODY>",
                                      "</HTML>"}));
  // This heading takes the chart's title, not a window caption.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "<H4> " + graphs_.DelayAndJitterDistribution.ChartDelayDistribution.Title() + ": </H4> <P>"),
            lines.end());
}

TEST_F(SingleTestPageTest, GifPicturesAndAtMostFiveHundredPerSection) {
  graphs_.PacketDelays.SetPointsPerPage(1);
  for (int i = 0; i < 502; ++i) graphs_.PacketDelays.AddPacketDelay(5);
  // One point per page gives 502 pages.
  ASSERT_EQ(graphs_.PacketDelays.Chart().Pages(), 502);
  TSingleTestPageOptions options;
  options.UseGif = true;
  options.PacketDelays = true;
  const std::vector<std::string> images =
      Images(Lines(writer_->WriteSingleTestPage(dir_.string(), "", "T", options, "")));
  // Pages 500 and 501 are neither drawn nor linked.
  ASSERT_EQ(images.size(), 501u) << "the overview and the first 500 pages";
  EXPECT_EQ(images[0], "RecDelOverview.GIF");
  EXPECT_EQ(images[1], "RecDel0.GIF");
  EXPECT_EQ(images[500], "RecDel499.GIF");
  EXPECT_EQ(painter_.Files.size(), 501u);
  // The window is not left visible after being drawn.
  EXPECT_FALSE(graphs_.PacketDelays.Visible()) << "shown only for drawing";
}

TEST_F(SingleTestPageTest, ASectionWhosePictureFailedIsLeftOutAndLogged) {
  for (int i = 0; i < 3; ++i) graphs_.DelayPerInterval.AddIntervalDelay(2, 5);
  // Three points at two per page make two pages besides the overview.
  graphs_.DelayPerInterval.SetPointsPerPage(2);
  painter_.FailFor = "DelayPerInt0";
  TSingleTestPageOptions options;
  options.DelayPerInterval = true;
  options.JitterDistribution = true;
  const std::vector<std::string> lines = Lines(writer_->WriteSingleTestPage(dir_.string(), "", "T", options, ""));
  // The overview stays, but neither page image appears once page 0 is refused; the next section
  // follows.
  EXPECT_EQ(Images(lines), (std::vector<std::string>{"DelayPerIntOverview.BMP", "JitterDistribution.BMP"}));
  const Grid& log = log_->Window().StringGridLog;
  // Column 0 of the last log row holds the entry type and column 3 the message, which carries the
  // picture name and the painter's error.
  EXPECT_EQ(log.Cell(0, log.RowCount() - 1), "Prg_Error");
  EXPECT_NE(log.Cell(3, log.RowCount() - 1).find("DelayPerInt0.BMP not written: disk full"), std::string::npos);
}

TEST_F(SingleTestPageTest, APageThatCannotBeWrittenIsReportedAndNotRemembered) {
  // A plain file used as the directory, so the page cannot be created.
  WriteFile(TempPath("file"), "x");
  EXPECT_EQ(writer_->WriteSingleTestPage(TempPath("file"), "", "T", {}, ""), "");
  EXPECT_EQ(writer_->LastSingleTestPage(), "");
  const Grid& log = log_->Window().StringGridLog;
  EXPECT_EQ(log.Cell(0, log.RowCount() - 1), "Prg_Error");
  EXPECT_NE(log.Cell(3, log.RowCount() - 1).find("RESULTS.HTML"), std::string::npos);
}

}  // namespace
}  // namespace corv::testing
