// The lines an unattended sequence prints on a headless station: one per test, then the
// summary and the results files that exist.
#include "app/sequence_console.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

TTestQuality Estimated(TCodec codec, double lossPercent, TMeasuredRoundTrips trips) {
  TTestQualityInput in;
  in.TestNumber = "2";
  in.Client = "10.0.0.2";
  in.TestType = "G.711 (20ms)";
  in.Codec = codec;
  in.PacketisationMs = 20;
  in.LossPercent = lossPercent;
  in.RoundTrips = trips;
  return EstimateTestQuality(in);
}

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
  // Ta = 1.5 + 2 + 20 = 23.5, Ie,eff = 95 * 4 / 29.1: R 79.578, MOS 4.0079.
  answered.Quality = Estimated(TCodec::G711, 4, {true, 3, 1, std::nullopt});
  // R is rounded to one decimal and MOS to two: 79.578 gives 79.6 and 4.0079 gives 4.01.
  EXPECT_EQ(FinishedTestLine(answered),
            "Test 2/3 10.0.0.2 UDP:1720 \"Completed. Loss!\" received 480 lost 20 avg delay 3 ms avg jitter 1 ms "
            "R 79.6 MOS 4.01");
  // Beyond the model's range the figures come with the flag.
  answered.Quality = Estimated(TCodec::G711, 30, {true, 3, 1, std::nullopt});
  // A loss of 30 % is above the model's 20 % limit, so the figures are followed by the reason in
  // parentheses.
  EXPECT_TRUE(FinishedTestLine(answered).ends_with(" R 40.9 MOS 2.11 (outside the model's range: loss above 20 %)"))
      << FinishedTestLine(answered);

  // Nothing came back: no delay or jitter to tell, not a zero; a later pass says which.
  TFinishedTest silent = answered;
  // A loop number set above zero puts "Loop 2 " in front of the line.
  silent.Loop = 2;
  silent.Mode = "MAC";
  silent.Client = "02AB00000099";
  silent.ResultText = "No answer packet received. ";
  silent.Received = 0;
  silent.Lost = 0;
  silent.Answered = false;
  silent.Quality = Estimated(TCodec::G711, 0, {});
  EXPECT_EQ(FinishedTestLine(silent),
            "Loop 2 Test 2/3 02AB00000099 MAC \"No answer packet received. \" received 0 "
            "lost 0 avg delay - ms avg jitter - ms R - MOS -");
}

// One JSON object on one line, read back by Qt's parser.
QJsonObject ParsedLine(const std::string& text) {
  // The text must end in its only newline. A parse failure is recorded, and Qt's object() then
  // gives an empty object, so the later checks fail too.
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
  return document.object();
}

std::string Text(const QJsonValue& value) {
  return value.toString().toStdString();
}

TEST(SequenceConsoleTest, EachTestIsOneJsonLineWithTheRowsFieldsAndTheEstimate) {
  TFinishedTest test;
  test.Loop = 2;
  test.Client = "pc\"1\"\\x\n\t\x01";
  for (int c = 0; c < kResultColumns; ++c) test.Cells[c] = "cell " + std::to_string(c);
  // The ClientAddress cell holds an HTML anchor, but the JSON takes the plain address from Client.
  test.Cells[TResultRow::ClientAddress] = "<A HREF=\"x.htm\">pc</A>";
  test.Cells[TResultRow::UserComment] = "say \"hi\"\r\n|\x1F";
  test.Cells[TResultRow::TestTypeName] = "G.711 (20ms)";
  test.Page = "/results/Run 1/pc-RESULTS.HTML";
  // With round trips given in microseconds, the delay figures are taken from them rather than from
  // the whole milliseconds.
  test.Quality = Estimated(TCodec::G711, 4, {true, 3, 1, TRoundTripsUs{2900, 3000, 4100, 800}});

  const QJsonObject o = ParsedLine(FinishedTestJson(test));
  // The count is Loop, one key per result column, SingleTestPage, and eleven estimate keys: Codec,
  // RFactor, MOS, RatingBand, OneWayDelayMs, OutOfRange, QualityAssumptions, and the three delays
  // and jitter in microseconds.
  EXPECT_EQ(o.size(), 1 + kResultColumns + 1 + 11);
  EXPECT_EQ(o["Loop"].toInt(), 2);
  for (int c = 0; c < kResultColumns; ++c) {
    if (c == TResultRow::ClientAddress) continue;
    EXPECT_EQ(Text(o[ResultColumnName(c)]), test.Cells[c]) << ResultColumnName(c);
  }
  EXPECT_EQ(Text(o["ClientAddress"]), test.Client) << "the address, not the anchor to its page";
  EXPECT_EQ(Text(o["TestNumber"]), "cell 0");
  EXPECT_EQ(Text(o["BroadcastLossPercent"]), "cell 27");
  EXPECT_EQ(Text(o["SingleTestPage"]), test.Page);
  // Ta = 1.5 + 1.6 + 20 from the microseconds: R 79.6.
  EXPECT_EQ(Text(o["Codec"]), "G.711");
  EXPECT_DOUBLE_EQ(o["RFactor"].toDouble(), 79.6);
  EXPECT_DOUBLE_EQ(o["MOS"].toDouble(), 4.01);
  EXPECT_EQ(Text(o["RatingBand"]), "medium");
  EXPECT_DOUBLE_EQ(o["OneWayDelayMs"].toDouble(), 23.1);
  EXPECT_TRUE(o["OutOfRange"].isNull());
  EXPECT_EQ(Text(o["QualityAssumptions"]).rfind("estimated, for comparing tests: ", 0), 0u);
  EXPECT_EQ(o["MinDelayUs"].toInt(), 2900);
  EXPECT_EQ(o["AvgDelayUs"].toInt(), 3000);
  EXPECT_EQ(o["MaxDelayUs"].toInt(), 4100);
  EXPECT_EQ(o["AvgJitterUs"].toInt(), 800);

  // Nothing came back, or a type without codec: nulls, never zeros.
  for (const TCodec codec : {TCodec::G711, TCodec::Unknown}) {
    test.Page.clear();
    test.Quality = Estimated(codec, 100, {});
    const QJsonObject silent = ParsedLine(FinishedTestJson(test));
    EXPECT_EQ(silent.size(), o.size());
    for (const char* key : {"RFactor", "MOS", "RatingBand", "OneWayDelayMs", "OutOfRange", "MinDelayUs", "AvgDelayUs",
                            "MaxDelayUs", "AvgJitterUs", "SingleTestPage"}) {
      EXPECT_TRUE(silent[key].isNull()) << key;
    }
    EXPECT_EQ(silent["Codec"].isNull(), codec == TCodec::Unknown);
    EXPECT_EQ(silent["QualityAssumptions"].isNull(), codec == TCodec::Unknown);
  }
  // Beyond the model's range the flag comes with the figures.
  test.Quality = Estimated(TCodec::G711, 30, {true, 3, 1, std::nullopt});
  EXPECT_EQ(Text(ParsedLine(FinishedTestJson(test))["OutOfRange"]), "loss above 20 %");
}

TEST(SequenceConsoleTest, JsonLinesBelongToAProfileRunWhichThenRunsHeadless) {
  // The lambda puts "corv" in front as the program name. The argv pointers point into args, which
  // outlives the call.
  const auto parse = [](std::vector<std::string> args) {
    args.insert(args.begin(), "corv");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseCommandOptions(static_cast<int>(argv.size()), argv.data(), true);
  };
  const CommandOptions lines = parse({"--adapter", "eth0", "PROFILE:Night.nts", "--json", "--report"});
  EXPECT_EQ(lines.Error, "");
  EXPECT_TRUE(lines.Json);
  EXPECT_TRUE(lines.Headless);
  // PROFILE alone runs with windows; only adding --json makes the run headless.
  EXPECT_FALSE(parse({"PROFILE:Night.nts"}).Headless) << "without --json the windows show the run";
  const char* why = "--json belongs to --echo-test, --scan or PROFILE:<sequence file>";
  EXPECT_EQ(parse({"--json"}).Error, why);
  EXPECT_EQ(parse({"--json", "--report", "run.CSV"}).Error, why);
  EXPECT_EQ(parse({"--json", "--web-server"}).Error, why);
}

class SequenceConsoleFiles : public ServicesTest {};

// Trailing spaces of the summary are dropped. A results file is named only once it exists, after
// the summary, in the order page, CSV, log.
TEST_F(SequenceConsoleFiles, TheEndNamesTheSummaryAndTheFilesThatExist) {
  const std::string page = TempPath("20261215 Night_220000.htm");
  const TResultsFilePaths files = ResultsFilePaths(page);
  // The CSV and LOG names are the page's name with its ".htm" replaced by the upper-case
  // extension.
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

TEST_F(SequenceConsoleFiles, TheLastJsonLineHasTheSummaryAndTheFilesThatExist) {
  const TResultsFilePaths files = ResultsFilePaths(TempPath("Night \"1\".htm"));
  EXPECT_EQ(files.Quality, TempPath("Night \"1\".quality.csv"));
  WriteFile(files.Page, "<html></html>");
  WriteFile(files.Quality, "TestNumber");

  // The fields are the summary, whether the run reached its end, the file paths, whether a report
  // was asked for, and the report's path. Six keys: files that are missing are null, and Report is
  // absent because no report was asked for.
  const QJsonObject stopped = ParsedLine(
      SequenceEndJson({"Testsequence manually stopped. 0 Test(s) successful, 1 failed.  ", false, files, false, ""}));
  EXPECT_EQ(stopped.size(), 6);
  EXPECT_EQ(Text(stopped["Summary"]), "Testsequence manually stopped. 0 Test(s) successful, 1 failed.");
  EXPECT_FALSE(stopped["RanToEnd"].toBool(true));
  EXPECT_EQ(Text(stopped["ResultsPage"]), files.Page);
  EXPECT_TRUE(stopped["ResultsCsv"].isNull());
  EXPECT_TRUE(stopped["ResultsLog"].isNull());
  EXPECT_EQ(Text(stopped["ResultsQuality"]), files.Quality);
  EXPECT_FALSE(stopped.contains("Report"));

  const QJsonObject reported = ParsedLine(SequenceEndJson({"Sequence finished.", true, files, true, "/r/Report.html"}));
  EXPECT_TRUE(reported["RanToEnd"].toBool(false));
  EXPECT_EQ(Text(reported["Report"]), "/r/Report.html");
  // A report that was asked for but has an empty path gives a null Report.
  EXPECT_TRUE(ParsedLine(SequenceEndJson({"x", true, files, true, ""}))["Report"].isNull())
      << "asked for, but not written";
}

}  // namespace
}  // namespace corv::testing
