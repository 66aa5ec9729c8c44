// The call-quality estimate of a sequence run end to end, on virtual time over the fake
// capture side: the program runs a sequence of two G.711 tests (one client echoes every
// frame at once, the other never answers) and the estimate reaches the results log, the
// JSON lines of an unattended run (read back by Qt's parser), the side file beside the
// results CSV and the report, also the report of the saved results.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/report_console.h"
#include "app/sequence_console.h"
#include "app/sequence_pages_fixture.h"
#include "results/quality_file.h"
#include "results/result_file_names.h"

namespace corv::testing {
namespace {

class FollowingReport final : public TSequenceReportPort {
 public:
  void TestFinished(const TFinishedTest& test) override { Finished.push_back(test); }
  void SequenceEnded(const std::string& summary, bool ranToEnd) override {
    Summary = summary;
    RanToEnd = ranToEnd;
  }
  std::vector<TFinishedTest> Finished;
  std::string Summary;
  bool RanToEnd = false;
};

class SequenceQualityTest : public SequencePagesTest {
 protected:
  void WindowsCreated() override { program_->ProfileModeForm().Runner().SetReport(&report_); }
  FollowingReport report_;
};

QJsonObject Parsed(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << line;
  return document.object();
}

TEST_F(SequenceQualityTest, TheEstimateReachesTheLogTheJsonLinesTheSideFileAndTheReports) {
  const std::string resultsPage = RunSequence(Sequence());
  TFormProfileResults& results = program_->ResultsForm();
  TResultTable& table = results.Table;
  // Every frame came back within the millisecond: Ta = 0 / 2 + 2 * 0 + 20 (G.711 has no
  // look-ahead), Id = 0.48, no loss: R 92.72, MOS 4.3992.
  ASSERT_EQ(table.TestRowCount(), 2);
  EXPECT_EQ(table.Cell(TResultRow::AvgDelay, 1), "0");
  EXPECT_EQ(table.Cell(TResultRow::AvgJitter, 1), "0");
  EXPECT_EQ(table.Cell(TResultRow::LossPercent, 1), "0.0%");
  const std::string answered = "Call quality (estimated, G.711): R 92.7 (best), MOS 4.40, one-way delay 20.0 ms";
  const std::string silent = "Call quality: no estimate (no round trip measured)";
  const std::vector<std::string> log(results.Log.Lines().begin(), results.Log.Lines().end());
  for (const std::string& line : {answered, silent}) {
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
  }

  // The JSON lines an unattended run prints.
  ASSERT_EQ(report_.Finished.size(), 2u);
  const QJsonObject first = Parsed(FinishedTestJson(report_.Finished[0]));
  EXPECT_EQ(first["TestNumber"].toString(), "1");
  EXPECT_EQ(first["ClientAddress"].toString(), "02AB00000099");
  EXPECT_EQ(first["TestTypeName"].toString(), "G.711 (20ms)");
  EXPECT_EQ(first["FramesOk"].toString().toStdString(), table.Cell(TResultRow::FramesOk, 1));
  EXPECT_EQ(first["SingleTestPage"].toString().toStdString(), program_->SingleTestPageWriter().LastSingleTestPage());
  EXPECT_EQ(first["Codec"].toString(), "G.711");
  EXPECT_DOUBLE_EQ(first["RFactor"].toDouble(), 92.7);
  EXPECT_DOUBLE_EQ(first["MOS"].toDouble(), 4.4);
  EXPECT_EQ(first["RatingBand"].toString(), "best");
  EXPECT_DOUBLE_EQ(first["OneWayDelayMs"].toDouble(), 20);
  const QJsonObject second = Parsed(FinishedTestJson(report_.Finished[1]));
  EXPECT_EQ(second["ClientAddress"].toString(), "02AB00000077");
  EXPECT_TRUE(second["RFactor"].isNull());
  EXPECT_TRUE(second["SingleTestPage"].isNull());
  EXPECT_TRUE(report_.RanToEnd);
  const TResultsFilePaths files = ResultsFilePaths(resultsPage);
  const QJsonObject end = Parsed(SequenceEndJson({report_.Summary, report_.RanToEnd, files, false, ""}));
  EXPECT_EQ(end["ResultsCsv"].toString().toStdString(), files.Csv);
  EXPECT_EQ(end["ResultsQuality"].toString().toStdString(), files.Quality);

  // The side file saved with the results.
  const std::string side = ReadFile(files.Quality);
  EXPECT_NE(side.find("\r\n1|02AB00000099|G.711 (20ms)|G.711|92.7|4.40|best|20.0|||||\r\n"), std::string::npos) << side;
  EXPECT_NE(side.find("\r\n2|02AB00000077|G.711 (20ms)|G.711|||||||||\r\n"), std::string::npos) << side;

  // The report of the run, and the report of its saved results loaded elsewhere.
  const std::string row =
      "<TR><TD>1</TD><TD>02AB00000099</TD><TD>G.711 (20ms)</TD><TD>G.711</TD><TD>92.7</TD><TD>4.40</TD><TD>best</TD>"
      "<TD>20.0</TD><TD></TD><TD></TD></TR>";
  const TReportOutcome report = WriteReportOfResults(*program_, TFormReportConfig::kNoGraphics);
  ASSERT_TRUE(report.Error.empty()) << report.Error;
  EXPECT_NE(ReadFile(report.Path).find(row), std::string::npos);
  table.ResetResultTable(false);
  EXPECT_TRUE(table.Quality.empty());
  const TReportOutcome saved = WriteReportOfResultsFile(*program_, files.Csv, TFormReportConfig::kNoGraphics);
  ASSERT_TRUE(saved.Error.empty()) << saved.Error;
  const std::string html = ReadFile(saved.Path);
  EXPECT_NE(html.find(row), std::string::npos);
  EXPECT_NE(html.find("no estimate (no round trip measured)"), std::string::npos);
}

}  // namespace
}  // namespace corv::testing
