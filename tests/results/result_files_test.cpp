/*
 * Checks saving and loading of a results run. Run files are named from a pattern below the results
 * directory. The results table is written as a '|'-separated CSV with an INI side file for the
 * run's information and an optional call-quality CSV. A run can also be written as an HTML page or
 * a text table, a results log, and automatic or temporary saves. TResultFiles ties a TResultTable,
 * a TResultLog, the settings and a status line together. Each save writes the page or table first
 * and then the CSV and INI beside it. Loads check the whole file before anything in the table
 * changes. Golden files in the source tree fix the exact bytes written.
 */
#include "results/result_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "results/quality_file.h"
#include "results/result_csv.h"
#include "results/result_file_names.h"
#include "results/result_fixture.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Reads a golden file as raw bytes so CR LF line ends stay as written; a file that cannot be
// opened yields an empty string, and the comparison then fails.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(CORV_SOURCE_DIR) + "/tests/results/golden/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Records each status text in order, so tests can check that a save sets a text and then clears it
// with "".
class RecordingStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string& text) override { Texts.push_back(text); }
  std::vector<std::string> Texts;
};

class ResultFilesTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    programLog_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(programLog_.get());
    settings_.ProfileResultsDirectory = dir_.string() + "/Profiles/Results";
    // The results folder is made here because the automatic saves only make their own subfolders
    // below it.
    fs::create_directories(Results(""));  // made at start with the program's folders
    table_.SetDecimalSeparator('.');
  }
  void TearDown() override {
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }
  std::string Results(const std::string& name) const { return dir_.string() + "/Profiles/Results/" + name; }
  void FillLog() {
    log_.AddResultLogLine("Test 1: 10.0.0.20 Completed.");
    log_.AddResultLogLine("Test 2: voip-gw Completed. Delay!");
    log_.AddResultLogLine("Test 3: 10.0.0.99 No packet rcvd.");
  }
  std::vector<TResultCells> Rows(const TResultTable& table) const {
    std::vector<TResultCells> rows;
    for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.Row(r));
    return rows;
  }
  // A results CSV of tests rows (numbered from 1, 10 frames each) with header and summary.
  static std::string CsvOfTests(int tests) {
    std::string header;
    for (int c = 0; c < kResultColumns; ++c) header += (c ? "|" : "") + ResultCsvCell(ResultColumnTitle(c, ""));
    std::string text = header + "\r\n";
    for (int i = 1; i <= tests; ++i)
      text += std::to_string(i) + std::string(12, '|') + "10" + std::string(15, '|') + "\r\n";
    return text + "All" + std::string(27, '|') + "\r\n";
  }

  std::unique_ptr<ProgramLog> programLog_;
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  TResultTable table_{limits_, settings_};
  TResultLog log_{services_, settings_};
  RecordingStatus status_;
  TResultFiles files_{table_, log_, settings_, status_, "Corv 1.0"};
};

TEST(ResultFileNamesTest, PatternGivesFoldersAndNameBelowTheResultsDirectory) {
  TResultSettings settings;
  settings.ProfileResultsDirectory = "/home/op/corv/Profiles\\Results\\";
  const LocalDateTime start{2006, 3, 15, 14, 30, 12, 0, 3};
  // Under the default pattern a run lands in year/month folders and is named date-time " - " name,
  // with the space taken out of "Site 1"; backslashes in the directory become '/'.
  EXPECT_EQ(GetResultsFileName(settings, "Site 1", start),
            "/home/op/corv/Profiles/Results/2006/03/2006-03-15-143012 - Site1.htm");

  struct Case {
    const char* pattern;
    const char* name;
    const char* expected;  // below the results directory
  };
  // $Y, $M, $D, $T and $N are replaced, and characters not allowed in a file name are dropped from
  // the name. Path parts stay, but "..", ".", leading separators and empty parts are dropped, so
  // the file stays below the results directory.
  const std::vector<Case> cases = {
      {"$Y-$Y-$Y.htm", "x", "2006-2006-2006.htm"},
      {"results.htm", "Site 1", "results.htm"},
      {"$N.htm", "a/b c*d?<e>|f\"g", "abcdefg.htm"},
      {"$N.htm", "(Site)_#1 {ok}~!", "(Site)_#1{ok}~!.htm"},
      // Folders in the name stay below the directory; ".." never climbs out.
      {"$N.htm", "..\\..\\etc\\passwd", "etc/passwd.htm"},
      {"$N\\x.htm", "..", "x.htm"},
      {"..\\..\\$N.htm", "up", "up.htm"},
      {"\\\\root\\.\\$N.htm", "abs", "root/abs.htm"},
      {"$D.$M.$Y $T.htm", "", "15.03.2006 143012.htm"},
  };
  for (const Case& c : cases) {
    settings.ProfileResultsFilenameFormat = c.pattern;
    EXPECT_EQ(GetResultsFileName(settings, c.name, start), std::string("/home/op/corv/Profiles/Results/") + c.expected)
        << c.pattern << " " << c.name;
  }
  // The pattern is cut to 200 characters first, and the name after every replacement.
  settings.ProfileResultsFilenameFormat = std::string(199, 'a') + "$Y";
  EXPECT_EQ(GetResultsFileName(settings, "", start), "/home/op/corv/Profiles/Results/" + std::string(199, 'a') + "$");
  settings.ProfileResultsFilenameFormat = std::string(197, 'a') + "$Y";
  EXPECT_EQ(GetResultsFileName(settings, "", start), "/home/op/corv/Profiles/Results/" + std::string(197, 'a') + "200");

  EXPECT_EQ(GetLastResultsFileName(settings), "/home/op/corv/Profiles/Results/LastResults.htm");
  EXPECT_EQ(GetLastResultsTextFileName(settings), "/home/op/corv/Profiles/Results/LastResults.txt");
  // Only the part after the last dot of the file name is replaced; the dot in the folder name
  // "a.b" is not taken, so ".CSV" is appended.
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".CSV"), "/a.b/c.CSV");
  EXPECT_EQ(ChangeFileExt("/a/run.htm", ".INI"), "/a/run.INI");
}

TEST(ResultCsvTest, CellsAreQuotedWhereTheyMustBe) {
  // A cell is quoted only when it holds '|', a quote or a line break. Quotes inside are doubled,
  // and CR LF, CR and LF each become LF inside the quotes.
  EXPECT_EQ(ResultCsvCell("plain text"), "plain text");
  EXPECT_EQ(ResultCsvCell("x|y"), "\"x|y\"");
  EXPECT_EQ(ResultCsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(ResultCsvCell("a\r\nb\rc\nd"), "\"a\nb\nc\nd\"");
  std::vector<TResultCells> rows;
  std::string error;
  const std::string line = "\"a\nb\"|\"\"\"\"|x" + std::string(25, '|');
  // A header of 28 cells, then two data lines whose first cell holds a quoted line break and whose
  // second is a doubled quote. Three rows result, so the blank line between the data lines does
  // not count as a row.
  ASSERT_TRUE(ParseResultsCsv("#" + std::string(27, '|') + "\r\n" + line + "\n\r\n" + line, rows, error)) << error;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "a\nb");
  EXPECT_EQ(rows[1][1], "\"");
  EXPECT_EQ(rows[2][2], "x");
}

TEST_F(ResultFilesTest, CsvAndSideFileMatchTheGoldenFilesAndReadBack) {
  // Both decimal separators are written and compared with their own golden files, then read back
  // into a fresh table with the same separator.
  for (const char separator : {'.', ','}) {
    const std::string form = separator == '.' ? "point" : "comma";
    SCOPED_TRACE(form);
    TResultTable written(limits_, settings_);
    written.SetDecimalSeparator(separator);
    FillSiteRun(written);
    TResultFiles writer(written, log_, settings_, status_, "Corv 1.0");
    std::string error;
    const std::string name = TempPath("site_run_" + form + ".htm");
    ASSERT_TRUE(writer.SaveResultsCsv(name, error)) << error;
    EXPECT_EQ(ReadFile(TempPath("site_run_" + form + ".CSV")), Golden("site_run_" + form + ".CSV"));
    EXPECT_EQ(ReadFile(TempPath("site_run_" + form + ".INI")), Golden("site_run_" + form + ".INI"));
    // Every column is written, whatever the view shows; then the view shows the choice.
    EXPECT_EQ(written.ShownColumns(), written.ColumnChoice);

    TResultTable loaded(limits_, settings_);
    loaded.SetDecimalSeparator(separator);
    TResultFiles reader(loaded, log_, settings_, status_, "Corv 1.0");
    ASSERT_TRUE(reader.LoadResults(TempPath("site_run_" + form + ".CSV"), dialogs_));
    EXPECT_EQ(Rows(loaded), Rows(written));
    EXPECT_EQ(loaded.Info, written.Info);
    EXPECT_EQ(loaded.SequenceStartTime, written.SequenceStartTime);
    EXPECT_TRUE(loaded.Shown());
    // Loading sets the run's file name from the INI information through the default pattern, so it
    // matches the automatic save path.
    EXPECT_EQ(reader.GetResultsFileName(), Results("2006/03/2006-03-15-143012 - Site1.htm"));
    // Read back, the numbers judge as written.
    EXPECT_EQ(loaded.GetResultCellColour(2, TResultRow::BroadcastLossPercent), 0xFFFF00u);
    EXPECT_EQ(loaded.GetResultCellColour(2, TResultRow::AvgDelay), 0xFF0000u);
  }
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// The estimates of a run: test 1 with microseconds, test 2 (its client cell the anchor to
// its page) beyond the model, test 3 (a hostile client name) without a round trip.
constexpr const char* kHostileClient = "a|\"b\nc";

// Fills estimates for the three fixture tests, keyed by test number in table.Quality. Test 1 has
// microsecond round trips, test 2 has 25 % loss and no microseconds, and test 3 has no measured
// round trip.
void FillQuality(TResultTable& table) {
  table.SetCell(TResultRow::ClientAddress, 3, kHostileClient);
  const auto record = [&](const char* number, const char* client, const char* type, TCodec codec, double loss,
                          TMeasuredRoundTrips trips) {
    TTestQualityInput in;
    in.TestNumber = number;
    in.Client = client;
    in.TestType = type;
    in.Codec = codec;
    in.PacketisationMs = 20;
    in.LossPercent = loss;
    in.RoundTrips = trips;
    table.Quality[number] = EstimateTestQuality(in);
  };
  record("1", "10.0.0.20", "G.711 (20ms)", TCodec::G711, 0, {true, 1, 0, TRoundTripsUs{412, 431, 520, 9}});
  record("2", "voip-gw", "G.711 (20ms)", TCodec::G711, 25, {true, 20, 1, std::nullopt});
  record("3", kHostileClient, "G.729 (30ms)", TCodec::G729, 0, {});
}

// Gives one line per test row between the header and the summary row, using the quality found for
// that row, so the lines show whether estimates follow their rows.
std::vector<std::string> QualityLines(const TResultTable& table) {
  std::vector<std::string> lines;
  for (int row = 1; row < table.SummaryRow(); ++row) {
    const TTestQuality* q = QualityOfRow(table, row);
    lines.push_back(table.Cell(TResultRow::TestNumber, row) + ": " + (q ? CallQualityLogLine(*q) : "none"));
  }
  return lines;
}

TEST_F(ResultFilesTest, CallQualityIsSavedBesideTheCsvAndReadBackWhenTheResultsAreLoaded) {
  FillSiteRun(table_);
  FillQuality(table_);
  std::string error;
  ASSERT_TRUE(files_.SaveResultsCsv(TempPath("run.htm"), error)) << error;
  // The side file has 13 columns, and a test without an estimate leaves its figures empty. The
  // hostile client is quoted and its quote doubled as in the results CSV. Out-of-range text goes
  // in the last column.
  EXPECT_EQ(ReadFile(TempPath("run.quality.csv")),
            "TestNumber|ClientAddress|TestTypeName|Codec|RFactor|MOS|RatingBand|OneWayDelayMs|MinDelayUs|AvgDelayUs|"
            "MaxDelayUs|AvgJitterUs|OutOfRange\r\n"
            "1|10.0.0.20|G.711 (20ms)|G.711|92.7|4.40|best|20.2|412|431|520|9|\r\n"
            "2|voip-gw|G.711 (20ms)|G.711|45.0|2.32|poor|32.0|||||loss above 20 %\r\n"
            "3|\"a|\"\"b\nc\"|G.729 (30ms)|G.729|||||||||\r\n");
  EXPECT_EQ(ReadFile(TempPath("run.CSV")), ResultsCsvText(table_)) << "the results CSV keeps its 28 columns";

  // Read back into a table that holds other estimates: the file's replace them, and they
  // follow their tests through a sort.
  TResultTable loaded(limits_, settings_);
  loaded.SetDecimalSeparator('.');
  // An estimate under test "9", which the file does not hold, shows that loading replaces the
  // whole map instead of merging; three entries remain.
  loaded.Quality["9"] = table_.Quality["1"];
  TResultFiles reader(loaded, log_, settings_, status_, "Corv 1.0");
  ASSERT_TRUE(reader.LoadResults(TempPath("run.CSV"), dialogs_));
  EXPECT_EQ(QualityLines(loaded), QualityLines(table_));
  EXPECT_EQ(loaded.Quality.size(), 3u);
  // Sorting by test number in descending order moves the rows, and each estimate stays with its
  // test because it is looked up by number.
  loaded.SortTestRows(TResultRow::TestNumber, false);
  EXPECT_EQ(QualityLines(loaded),
            (std::vector<std::string>{
                "3: Call quality: no estimate (no round trip measured)",
                "2: Call quality (estimated, G.711): R 45.0 (outside the model's range: loss above 20 %), MOS 2.32, "
                "one-way delay 32.0 ms",
                "1: " + CallQualityLogLine(table_.Quality["1"]),
            }));

  // Results saved before there were estimates load without any.
  std::filesystem::remove(TempPath("run.quality.csv"));
  ASSERT_TRUE(reader.LoadResults(TempPath("run.CSV"), dialogs_));
  EXPECT_TRUE(loaded.Quality.empty());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// Each damaged side file is written over the good one and loaded beside the good results CSV. The
// results load in full, no estimate is kept, and one warning names the file and the reason, with
// no box.
TEST_F(ResultFilesTest, ADamagedCallQualityFileIsLoggedAndTheResultsLoadWithoutEstimates) {
  FillSiteRun(table_);
  FillQuality(table_);
  std::string error;
  ASSERT_TRUE(files_.SaveResultsCsv(TempPath("run.htm"), error)) << error;
  const std::string good = ReadFile(TempPath("run.quality.csv"));
  const std::string header = good.substr(0, good.find("\r\n") + 2);
  const struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"a foreign file", "#|Client Address\r\n", "line 1 holds 2 cells instead of 13"},
      {"another header", std::string(12, '|') + "\r\n", "line 1 is not the header of a call-quality file"},
      {"a line cut short", header + "1|10.0.0.20|G.711 (20ms)|G.711|92.7\r\n", "line 2 holds 5 cells instead of 13"},
      {"R that is no number", header + "1|x|G.711 (20ms)|G.711|9x|4.40|best|20.2|||||\r\n",
       "line 2 holds an estimate that is not complete"},
      {"an estimate without codec", header + "1|x|Video|||4.40|best|20.2|||||\r\n",
       "line 2 holds an estimate that is not complete"},
      {"half the microseconds", header + "1|x|G.711 (20ms)|G.711|||||1|2|||\r\n",
       "line 2 holds microsecond figures that are not complete"},
      {"an unknown codec", header + "1|x|G.722|G.722|||||||||\r\n", "line 2 holds an unknown codec"},
      {"a quote left open", header + "1|\"x|G.711 (20ms)|G.711|||||||||\r\n", ""},
      {"binary data", std::string("\0\x01\x02", 3), ""},
      {"empty", "", "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(TempPath("run.quality.csv"), c.text);
    TResultTable loaded(limits_, settings_);
    loaded.SetDecimalSeparator('.');
    TResultFiles reader(loaded, log_, settings_, status_, "Corv 1.0");
    ASSERT_TRUE(reader.LoadResults(TempPath("run.CSV"), dialogs_));
    EXPECT_EQ(Rows(loaded), Rows(table_)) << "the results themselves load";
    EXPECT_TRUE(loaded.Quality.empty());
    // The warning is matched by its start, the case's reason and its fixed ending. An empty reason
    // in the case table matches any reason.
    const std::string start = "The call-quality file \"" + TempPath("run.quality.csv") + "\" was not read (";
    bool logged = false;
    for (const auto& [type, source, message] : ProgramLogEntries(*programLog_)) {
      if (type == "Prg_Warning" && message.rfind(start, 0) == 0 && message.find(c.why) != std::string::npos &&
          message.ends_with("): the results have no estimates.")) {
        logged = true;
      }
    }
    EXPECT_TRUE(logged);
    // The log is reset per case, so a warning from an earlier case cannot satisfy the next one.
    programLog_->ResetProgramLog();
  }
  EXPECT_TRUE(dialogs_.Messages.empty()) << "never a box that stops the loading";
}

TEST_F(ResultFilesTest, PageAndTextTableMatchTheGoldenFiles) {
  FillSiteRun(table_);
  FillLog();
  settings_.SaveDetailsInHTMLResults = true;
  std::string error;
  // The extension is matched ignoring case, so "run.HtM" writes the page, and the view is enabled
  // afterwards.
  ASSERT_TRUE(files_.SaveResultsAs(TempPath("run.HtM"), error)) << error;
  EXPECT_EQ(ReadFile(TempPath("run.HtM")), Golden("site_run_page.htm"));
  EXPECT_TRUE(files_.ViewEnabled());
  // The page marked the failed test; the CSV written after it carries the marks.
  EXPECT_NE(ReadFile(TempPath("run.CSV")).find("|Completed. Delay!|"), std::string::npos);

  TResultTable plain(limits_, settings_);
  plain.SetDecimalSeparator('.');
  FillSiteRun(plain);
  TResultFiles plainFiles(plain, log_, settings_, status_, "Corv 1.0");
  // Only ".htm" selects the page: ".html" is a text table.
  ASSERT_TRUE(plainFiles.SaveResultsAs(TempPath("run.html"), error)) << error;
  // A ".html" name writes the text table, but the CSV and INI are still written beside it, and the
  // view stays disabled.
  EXPECT_EQ(ReadFile(TempPath("run.html")), Golden("site_run_table.txt"));
  EXPECT_TRUE(fs::exists(TempPath("run.CSV")));
  EXPECT_TRUE(fs::exists(TempPath("run.INI")));
  EXPECT_FALSE(plainFiles.ViewEnabled());
}

// Details appear only when the setting is on and the log holds at least two lines; each line ends
// with CR inside the pre block.
TEST_F(ResultFilesTest, PageDetailsNeedTheSettingAndTwoLogLines) {
  FillSiteRun(table_);
  log_.AddResultLogLine("only line");
  settings_.SaveDetailsInHTMLResults = true;
  EXPECT_EQ(files_.ResultsPageHtml().find("Details:"), std::string::npos);
  log_.AddResultLogLine("second line");
  EXPECT_NE(files_.ResultsPageHtml().find("<pre>\ronly line\rsecond line\r</pre>"), std::string::npos);
  settings_.SaveDetailsInHTMLResults = false;
  EXPECT_EQ(files_.ResultsPageHtml().find("Details:"), std::string::npos);
}

TEST_F(ResultFilesTest, AutomaticSavesWriteThePageCsvAndIniOfTheRun) {
  FillSiteRun(table_);
  // An automatic save builds its path from the pattern, makes the year and month folders, and
  // writes page, CSV and INI. The status shows a text and then clears it.
  ASSERT_TRUE(files_.SaveResults());
  const std::string page = Results("2006/03/2006-03-15-143012 - Site1.htm");
  EXPECT_TRUE(fs::exists(page));
  EXPECT_TRUE(fs::exists(ChangeFileExt(page, ".CSV")));
  EXPECT_TRUE(fs::exists(ChangeFileExt(page, ".INI")));
  EXPECT_EQ(status_.Texts, (std::vector<std::string>{"Saving test results...", ""}));
  EXPECT_TRUE(files_.ViewEnabled());

  // The temporary save writes LastResults files in the results folder itself and leaves the view
  // as it was, here disabled.
  files_.SetViewEnabled(false);
  status_.Texts.clear();
  ASSERT_TRUE(files_.SaveTempResults());
  EXPECT_TRUE(fs::exists(Results("LastResults.htm")));
  EXPECT_TRUE(fs::exists(Results("LastResults.CSV")));
  EXPECT_TRUE(fs::exists(Results("LastResults.INI")));
  EXPECT_EQ(status_.Texts, (std::vector<std::string>{"Saving temp. test results...", ""}));
  EXPECT_FALSE(files_.ViewEnabled());

  FillLog();
  ASSERT_TRUE(files_.SaveResultsLog());
  // The results log goes beside the run's page with ".LOG" in place of its extension.
  EXPECT_EQ(ReadFile(ChangeFileExt(page, ".LOG")), Golden("site_run.LOG"));
}

TEST_F(ResultFilesTest, AFolderThatCannotBeMadeSkipsAutomaticSavesAndLogsThePage) {
  FillSiteRun(table_);
  fs::remove_all(TempPath("Profiles"));
  // A file named like the profiles folder means the results folder cannot be made.
  WriteFile(TempPath("Profiles"), "a file where the folder should be");
  // Each automatic save returns false with no status text and no box.
  EXPECT_FALSE(files_.SaveResults());
  EXPECT_FALSE(files_.SaveTempResults());
  EXPECT_FALSE(files_.SaveResultsLog());
  EXPECT_TRUE(status_.Texts.empty());
  EXPECT_TRUE(dialogs_.Messages.empty());

  std::string error;
  // An explicit HTML save into a folder that cannot be made writes an error entry to the program
  // log naming that folder.
  EXPECT_FALSE(files_.SaveResultsHtml(Results("x/page.htm"), error));
  EXPECT_TRUE(
      Logged(*programLog_, "Prg_Error", "Cannot create directory for saving HTML results: \"" + Results("x/") + "\""));
}

TEST_F(ResultFilesTest, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
  FillSiteRun(table_);
  // A folder named like the INI side file cannot be replaced, so the CSV save fails, and its error
  // names the INI file.
  fs::create_directory(TempPath("run.INI"));  // not a side file that may be replaced
  WriteFile(TempPath("run.CSV"), "old");
  std::string error;
  EXPECT_FALSE(files_.SaveResultsCsv(TempPath("run.htm"), error));
  EXPECT_NE(error.find("run.INI"), std::string::npos) << error;

  fs::create_directory(TempPath("page.htm"));
  EXPECT_FALSE(files_.SaveResultsHtml(TempPath("page.htm"), error));
  EXPECT_NE(error.find("page.htm"), std::string::npos) << error;
  // A failed page save leaves the folder in the page's place as it was.
  EXPECT_TRUE(fs::is_directory(TempPath("page.htm")));
}

// Each damaged or foreign CSV gives one error box naming the file and the fault. Both LoadResults
// and AddResults return false, and rows and information stay as before, so the file is checked in
// full before anything is changed.
TEST_F(ResultFilesTest, DamagedOrForeignFilesAreReportedAndChangeNothing) {
  FillSiteRun(table_);
  const auto before = Rows(table_);
  const TResultInfo infoBefore = table_.Info;
  const std::string header = Golden("site_run_point.CSV").substr(0, Golden("site_run_point.CSV").find("\r\n") + 2);
  const std::string summary = "All" + std::string(27, '|') + "\r\n";
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"comma separated", "a,b,c\r\n1,2,3\r\n", "line 1 holds 1 cells instead of 28"},
      {"short row", header + "1|2|3\r\n" + summary, "line 2 holds 3 cells instead of 28"},
      {"open quote", header + "\"1" + std::string(27, '|') + "\r\n" + summary, "is not closed"},
      {"text after quote", header + "\"1\"x" + std::string(27, '|') + "\r\n" + summary, "followed by more text"},
      {"binary", std::string("#\0|", 3) + std::string(26, '|') + "\r\n" + summary, "binary data"},
      {"only a header", header, "holds 1 line(s)"},
      {"no header", summary + summary, "line 1 is not the header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.Messages.clear();
    WriteFile(TempPath("bad.CSV"), c.content);
    EXPECT_FALSE(files_.LoadResults(TempPath("bad.CSV"), dialogs_));
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    EXPECT_NE(dialogs_.Messages[0].Text.find(c.message), std::string::npos) << dialogs_.Messages[0].Text;
    EXPECT_NE(dialogs_.Messages[0].Text.find("bad.CSV"), std::string::npos);
    EXPECT_FALSE(files_.AddResults(TempPath("bad.CSV"), dialogs_));
    EXPECT_EQ(Rows(table_), before);
    EXPECT_EQ(table_.Info, infoBefore);
  }

  // A missing file fails both calls with a box each; the one from AddResults says it could not be
  // opened.
  dialogs_.Messages.clear();
  EXPECT_FALSE(files_.LoadResults(TempPath("missing.CSV"), dialogs_));
  EXPECT_FALSE(files_.AddResults(TempPath("missing.CSV"), dialogs_));
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_EQ(dialogs_.Messages[1].Text, "Add Results: File \"" + TempPath("missing.CSV") + "\" could not be opened!");

  // A good table with a side file that cannot be read is not loaded either.
  WriteFile(TempPath("good.CSV"), Golden("site_run_point.CSV"));
  // A folder named like the INI makes the side file unreadable, and the whole load is refused.
  fs::create_directory(TempPath("good.INI"));
  EXPECT_FALSE(files_.LoadResults(TempPath("good.CSV"), dialogs_));
  EXPECT_EQ(Rows(table_), before);
}

// A side file without a readable start date changes only the fields it holds; the customer name
// and start time stay.
TEST_F(ResultFilesTest, SideFileWithoutAReadableDateKeepsTheStartTime) {
  const LocalDateTime start{2026, 1, 2, 3, 4, 5, 0, 5};
  table_.SequenceStartTime = start;
  table_.Info.CustomerName = "kept";
  WriteFile(TempPath("r.INI"), "[INFO]\r\nProfilename=Night run\r\nTestTimeRange=31.02.2026 10:00:00 - later\r\n");
  std::string error;
  ASSERT_TRUE(files_.ReadResultInfo(TempPath("r.INI"), error)) << error;
  EXPECT_EQ(table_.Info.SequenceName, "Night run");
  EXPECT_EQ(table_.Info.CustomerName, "kept");
  EXPECT_EQ(table_.SequenceStartTime, start);

  // One-digit day, month and hour are accepted and written back with two digits each.
  WriteFile(TempPath("r.INI"), "[INFO]\r\nTestTimeRange=1.2.2026 9:05:07 - 01.02.2026 10:00:00\r\n");
  ASSERT_TRUE(files_.ReadResultInfo(TempPath("r.INI"), error));
  EXPECT_EQ(table_.SequenceStartTime.DateTimeText(), "01.02.2026 09:05:07");
  // An hour of 24 and a two-digit year are rejected; a date without a time is accepted.
  EXPECT_FALSE(ParseDateTimeText("15.03.2006 24:00:00"));
  EXPECT_FALSE(ParseDateTimeText("15.03.06"));
  EXPECT_TRUE(ParseDateTimeText("15.03.2006"));
}

// Of 1002 tests the first 1000 are kept, followed by the summary row. A warning box and a
// program-log warning name the file.
TEST_F(ResultFilesTest, LoadingMoreThanAThousandTestsKeepsTheFirstThousand) {
  WriteFile(TempPath("big.CSV"), CsvOfTests(1002));
  ASSERT_TRUE(files_.LoadResults(TempPath("big.CSV"), dialogs_));
  EXPECT_EQ(table_.TestRowCount(), 1000);
  EXPECT_EQ(table_.Cell(0, 1000), "1000");
  EXPECT_EQ(table_.Cell(0, table_.SummaryRow()), "All");
  const std::string text =
      "Result Grid can hold max. 1000 Tests. File \"" + TempPath("big.CSV") + "\" not completely loaded.";
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
  EXPECT_EQ(dialogs_.Messages[0].Text, text);
  EXPECT_TRUE(Logged(*programLog_, "Prg_Warning", text));
}

// Adding into an empty table also reads the INI beside the file. Later files append their tests
// after the rows already there, and the summary is worked out again over all rows.
TEST_F(ResultFilesTest, AddingAppendsTestsUntilTheTableIsFull) {
  // Into an empty table, adding is loading (the side file too).
  WriteFile(TempPath("site.CSV"), Golden("site_run_point.CSV"));
  WriteFile(TempPath("site.INI"), Golden("site_run_point.INI"));
  ASSERT_TRUE(files_.AddResults(TempPath("site.CSV"), dialogs_));
  EXPECT_EQ(table_.TestRowCount(), 3);
  EXPECT_EQ(table_.Info.SequenceName, "Site 1");

  WriteFile(TempPath("more.CSV"), CsvOfTests(2));
  ASSERT_TRUE(files_.AddResults(TempPath("more.CSV"), dialogs_));
  EXPECT_EQ(table_.TestRowCount(), 5);
  EXPECT_EQ(table_.Cell(0, 4), "1");
  EXPECT_EQ(table_.Cell(0, 5), "2");
  EXPECT_EQ(table_.Cell(TResultRow::ClientAddress, table_.SummaryRow()), "4/5 Tests");
  EXPECT_EQ(table_.Cell(TResultRow::UserComment, 2), "Call \"A|B\" test");

  // A file of no tests adds nothing but the averages are worked out again.
  table_.SetCell(2, table_.SummaryRow(), "");
  WriteFile(TempPath("none.CSV"), CsvOfTests(0));
  ASSERT_TRUE(files_.AddResults(TempPath("none.CSV"), dialogs_));
  EXPECT_EQ(table_.TestRowCount(), 5);
  EXPECT_EQ(table_.Cell(2, table_.SummaryRow()), "4/5 Tests");
  EXPECT_TRUE(dialogs_.Messages.empty());

  // 5 tests are present, so only 995 of the 997 fit: the last row holds test 995, and the warning
  // box names the file.
  WriteFile(TempPath("many.CSV"), CsvOfTests(997));
  ASSERT_TRUE(files_.AddResults(TempPath("many.CSV"), dialogs_));
  EXPECT_EQ(table_.TestRowCount(), 1000);
  EXPECT_EQ(table_.Cell(0, 1000), "995");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "Result Grid can hold max. 1000 Tests. File \"" + TempPath("many.CSV") + "\" not completely loaded.");
  EXPECT_EQ(table_.Cell(2, table_.SummaryRow()), "999/1000 Tests");
}

TEST_F(ResultFilesTest, ResultsLogKeepsItsLengthAndWritesTheLastResultsTextFile) {
  settings_.MemoResultsMaxLineCount = 100;
  for (int i = 0; i < 150; ++i) log_.AddResultLogLine("line " + std::to_string(i));
  ASSERT_EQ(log_.Lines().size(), 100u);
  EXPECT_EQ(log_.Lines().front(), "line 50");
  EXPECT_EQ(log_.Lines().back(), "line 149");
  const std::string text = ReadFile(Results("LastResults.txt"));
  EXPECT_EQ(text.substr(0, 16), "line 0\r\nline 1\r\n");
  EXPECT_EQ(text.substr(text.size() - 10), "line 149\r\n");

  // With the log disabled a line is not kept in the log but still goes to the text file.
  settings_.DisableResultLog = true;
  log_.AddResultLogLine("not kept");
  EXPECT_EQ(log_.Lines().back(), "line 149");
  EXPECT_NE(ReadFile(Results("LastResults.txt")).find("not kept\r\n"), std::string::npos);

  settings_.DisableResultLog = false;
  // With saving after each test switched off the line is kept but not written.
  settings_.SaveResultsAfterEachTestToText = false;
  log_.AddResultLogLine("only kept");
  EXPECT_EQ(log_.Lines().back(), "only kept");
  EXPECT_EQ(ReadFile(Results("LastResults.txt")).find("only kept"), std::string::npos);

  // A last-results file that cannot be opened is reported by the shared file writer.
  settings_.SaveResultsAfterEachTestToText = true;
  settings_.ProfileResultsDirectory = TempPath("no/such/folder");
  log_.AddResultLogLine("lost");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("LastResults.txt : kann nicht geschrieben werden."), std::string::npos)
      << dialogs_.Messages[0].Text;
  EXPECT_EQ(log_.Lines().back(), "lost");

  // Save Log and Open: the file's lines replace the log.
  std::string error;
  ASSERT_TRUE(log_.SaveToFile(TempPath("saved.LOG"), error)) << error;
  log_.Clear();
  ASSERT_TRUE(log_.LoadFromFile(TempPath("saved.LOG"), error)) << error;
  EXPECT_EQ(log_.Lines().size(), 100u);
  EXPECT_EQ(log_.Lines().back(), "lost");
  EXPECT_FALSE(log_.LoadFromFile(TempPath("none.LOG"), error));
  EXPECT_EQ(log_.Lines().size(), 100u);
}

}  // namespace
}  // namespace corv::testing
