/*
 * Tests the window that shows a profile run's results. The fixture builds the window against
 * temporary files: a program log, a results directory and a settings file. The runner's side is
 * driven through the TResultsPort interface and the user's side through the button handlers. The
 * window's table, its file helper and its two child windows, the column chooser and the print
 * setup, share one table and one settings store, so choices made in one show up in the others. The
 * base fixture's dialog, browser and clock fakes queue the answers the window gets and record what
 * it asked or opened, and every table-change notification is collected in changes_.
 */
#include "results/form_profile_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "results/result_csv.h"
#include "results/result_file_names.h"
#include "results/result_fixture.h"
#include "results/results_window_fixture.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

class FormProfileResultsTest : public ServicesTest {
 protected:
  // The base SetUp runs first because dir_, services_ and the fakes used below come from it.
  void SetUp() override {
    ServicesTest::SetUp();
    programLog_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    // The log is installed globally so that Logged() can later find the status line the headless
    // print test expects.
    InstallProgramLog(programLog_.get());
    // Results("") is this directory with a trailing slash; it is created up front so that saves
    // into it can succeed.
    settings_.ProfileResultsDirectory = dir_.string() + "/Profiles/Results";
    fs::create_directories(Results(""));
    // The column chooser and the print setup write their own sections into this file, and the
    // tests read it back to check them.
    store_ = std::make_unique<FileSettingsAccess>(TempPath("CORV.INI"));
    form_ = std::make_unique<TFormProfileResults>(services_, limits_, settings_, status_, *store_, "Corv 1.0");
    // The separator is fixed to '.', so the cell texts compared below always use it.
    form_->Table.SetDecimalSeparator('.');
    // TitleClick and Show read Running, Name and Judged from this fake, and the tests set those
    // fields directly.
    form_->SetSequenceState(&sequence_);
    // Tests search this list for SizeColumns and ScrollToEnd rather than checking its full order.
    form_->OnTableChanged = [this](TResultsTableChange change) { changes_.push_back(change); };
  }
  void TearDown() override {
    // The form is destroyed before the program log is uninstalled and before the base teardown, so
    // it goes away while the services it was built with still exist.
    form_.reset();
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }
  std::string Results(const std::string& name) const { return dir_.string() + "/Profiles/Results/" + name; }
  // The site run, as the runner leaves it, written as a results CSV for loading.
  std::string SavedSiteRun(const std::string& name) {
    FillSiteRun(form_->Table);
    std::string error;
    EXPECT_TRUE(form_->Files.SaveResultsCsv(Results(name), error)) << error;
    return ChangeFileExt(Results(name), ".CSV");
  }
  // One test run through the port as the runner does it.
  void RunOneTest(TResultsPort& port, const std::string& result, const std::string& frames) {
    ASSERT_TRUE(port.AppendResultRow());
    port.SetResultCell(TResultRow::TestNumber, "1");
    port.SetResultCell(TResultRow::TestTypeName, "G.711 (20ms)");
    port.SetResultCell(TResultRow::ResultText, "Just testing ...");
    port.AddResultLogLine("Test 1 started");
    port.SetResultCell(TResultRow::ResultText, result);
    port.SetResultCell(TResultRow::FramesOk, frames);
    port.SetResultCell(TResultRow::AvgDelay, "80");
  }

  std::unique_ptr<ProgramLog> programLog_;
  // SiteLimits sets the delay limit of 50 ms that the judgement test relies on.
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  NoStatus status_;
  FakeSequenceState sequence_;
  std::unique_ptr<FileSettingsAccess> store_;
  std::unique_ptr<TFormProfileResults> form_;
  std::vector<TResultsTableChange> changes_;
};

TEST_F(FormProfileResultsTest, StartsEmptyWithItsTextsAndTheReportUnavailable) {
  const TFormProfileResults& f = *form_;
  EXPECT_EQ(f.Caption(), "Corvameter Profile Results:");
  EXPECT_TRUE(f.Table.IsResultTableEmpty());
  EXPECT_FALSE(f.Table.Shown());
  EXPECT_TRUE(f.LblEmptyTable.Visible());
  EXPECT_EQ(f.LblEmptyTable.Caption(), "Table of test results is empty.");
  EXPECT_EQ(f.LblTestResult.Caption(), "Testresult: ---");
  EXPECT_EQ(f.EditCustomername.Hint(), "will be stored in test results");
  EXPECT_FALSE(f.BtnViewHTMLResults.Enabled());
  EXPECT_FALSE(f.BtnGenerateHTMLReport.Enabled()) << "no report window given, no test judged";
  // The log length defaults to 2500 lines and may range from 100 to 10000.
  EXPECT_EQ(f.SpinEditMemoResultsMaxLineCount.Value(), 2500);
  EXPECT_EQ(f.SpinEditMemoResultsMaxLineCount.MinValue(), 100);
  EXPECT_EQ(f.SpinEditMemoResultsMaxLineCount.MaxValue(), 10000);
}

TEST_F(FormProfileResultsTest, TheRunnerFillsTheWindowThroughThePort) {
  TResultsPort& port = *form_;
  // ResetResults sets the profile label and writes the phone name into the header of column 26,
  // after a <BR>.
  port.ResetResults("Site 1", "Cisco 7960", time_.Now());
  EXPECT_EQ(form_->LblProfilename.Caption(), "Site 1");
  EXPECT_EQ(form_->Table.Cell(26, 0), "Bc.-Loss<BR>\"Cisco 7960\"");
  RunOneTest(port, "Completed.", "100");
  EXPECT_FALSE(form_->LblEmptyTable.Visible());
  EXPECT_EQ(port.GetResultCell(TResultRow::FramesOk), "100");
  EXPECT_EQ(form_->MemoResults.Lines(), std::vector<std::string>{"Test 1 started"});

  // The judgement covers the row just filled. The text "Completed." marks the test as completed,
  // but 80 ms is over the limit.
  const TRowJudgement judgement = port.JudgeCurrentRow();
  EXPECT_TRUE(judgement.Completed);
  EXPECT_FALSE(judgement.DelayOk);  // 80 ms against a limit of 50

  // The clock moves on 65000 ms, so the end of the range is 1 min 5 s after the 10:00:00 start.
  time_.Advance(65000);
  port.UpdateTestTimeRange();
  EXPECT_EQ(form_->LblTestTimeRange.Caption(), "15.12.2026 10:00:00 - 15.12.2026 10:01:05");
  port.SetResultSummary("Testresult: 0 of 1 tests passed");
  EXPECT_EQ(form_->LblTestResult.Caption(), "Testresult: 0 of 1 tests passed");

  // Saving writes to GetResultsFileName and turns on the view button that was off at the start.
  ASSERT_TRUE(port.SaveResults());
  EXPECT_TRUE(fs::exists(port.GetResultsFileName()));
  EXPECT_TRUE(form_->BtnViewHTMLResults.Enabled());
}

TEST_F(FormProfileResultsTest, OnlyTheUserCommentOfATestRowCanBeEdited) {
  FillSiteRun(form_->Table);
  const int summary = form_->Table.SummaryRow();
  struct Case {
    int Column;
    int Row;
    bool Editable;
  };
  // Only column 11 of a real test row may be edited. The header row 0, the summary row and other
  // columns refuse the edit and keep their old text.
  for (const Case& c : {Case{11, 1, true}, Case{11, 3, true}, Case{10, 1, false}, Case{11, 0, false},
                        Case{11, summary, false}, Case{0, 2, false}}) {
    const std::string before = form_->Table.Cell(c.Column, c.Row);
    EXPECT_EQ(form_->EditCell(c.Column, c.Row, "typed"), c.Editable) << c.Column << "/" << c.Row;
    EXPECT_EQ(form_->Table.Cell(c.Column, c.Row), c.Editable ? "typed" : before);
  }
  // After a reset, row 1 holds the placeholder shown for an empty table, and that row refuses
  // edits too.
  form_->ResetResults("x", "", {});
  EXPECT_FALSE(form_->EditCell(11, 1, "typed")) << "the placeholder row is no test";
}

TEST_F(FormProfileResultsTest, ATitleClickSortsOnlyWhileNoSequenceRuns) {
  FillSiteRun(form_->Table);
  // While a sequence runs, the click is ignored and test 1 stays on top.
  sequence_.Running = true;
  form_->TitleClick(TResultRow::AvgDelay);
  EXPECT_EQ(form_->Table.Cell(0, 1), "1");
  sequence_.Running = false;
  form_->TitleClick(TResultRow::AvgDelay);  // ascending: the test without answer first
  EXPECT_EQ(form_->Table.Cell(0, 1), "3");
  // A second click on the same column reverses the order. The summary row "All" stays at the
  // bottom in both orders.
  form_->TitleClick(TResultRow::AvgDelay);
  EXPECT_EQ(form_->Table.Cell(0, 1), "2");
  EXPECT_EQ(form_->Table.Cell(0, form_->Table.SummaryRow()), "All");
}

TEST_F(FormProfileResultsTest, ShowingTheWindowFollowsTheRunnersState) {
  FillSiteRun(form_->Table);
  // The summary cell is cleared so the test can see whether Show writes the average back or leaves
  // it empty.
  form_->Table.SetCell(2, form_->Table.SummaryRow(), "");
  sequence_.Name = "Site 2";
  sequence_.Running = true;
  form_->Show();
  EXPECT_EQ(form_->LblProfilename.Caption(), "Site 2");
  EXPECT_EQ(form_->Table.Cell(2, form_->Table.SummaryRow()), "") << "no averages while a sequence runs";
  EXPECT_FALSE(form_->BtnLoadResults.Enabled());
  EXPECT_FALSE(form_->BtnAddResults.Enabled());
  EXPECT_FALSE(form_->BtnSaveGrid.Enabled()) << "nothing judged yet";
  // The run's folder does not exist yet: the dialogs start in the results directory.
  EXPECT_EQ(form_->DialogFolder(), ResultsDirectory(settings_));
  EXPECT_FALSE(form_->BtnViewHTMLResults.Enabled());
  // Showing the window asks the view to fit the columns to their contents.
  EXPECT_EQ(changes_.back(), TResultsTableChange::SizeColumns);
  form_->Hide();

  sequence_.Running = false;
  // With two judged tests and no sequence running, Show fills the summary as judged over test
  // rows, giving "2/3 Tests".
  sequence_.Judged = 2;
  fs::create_directories(FolderPart(form_->GetResultsFileName()));
  form_->Show();
  EXPECT_EQ(form_->Table.Cell(2, form_->Table.SummaryRow()), "2/3 Tests");
  EXPECT_TRUE(form_->BtnSaveGrid.Enabled());
  EXPECT_TRUE(form_->BtnLoadResults.Enabled());
  // Once the run's folder exists, the file dialogs start there instead of in the results
  // directory.
  EXPECT_EQ(form_->DialogFolder(), FolderPart(form_->GetResultsFileName()));
  EXPECT_TRUE(form_->BtnViewHTMLResults.Enabled());
}

TEST_F(FormProfileResultsTest, LoadingAsksBeforeOverwritingAndKeepsTheTableOnABadFile) {
  const std::string csv = SavedSiteRun("site.htm");
  const auto rowsBefore = form_->Table.RowCount();

  // A No to the overwrite question ends the load before any file dialog opens.
  dialogs_.Answers = {MsgResult::No};
  form_->BtnLoadResultsClick();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Overwrite current results?");
  EXPECT_TRUE(dialogs_.FileDialogs.empty()) << "No cancels before the open dialog";

  WriteFile(TempPath("bad.CSV"), "no|results\r\n");
  dialogs_.Answers = {MsgResult::Yes};
  dialogs_.FileAnswers = {TempPath("bad.CSV")};
  // A file that does not parse leaves the row count and the caption unchanged and shows an error.
  form_->BtnLoadResultsClick();
  EXPECT_EQ(form_->Table.RowCount(), rowsBefore);
  EXPECT_EQ(form_->Caption(), "Corvameter Profile Results:");
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);

  form_->ResetResults("", "", {});
  dialogs_.FileAnswers = {csv};
  form_->BtnLoadResultsClick();
  EXPECT_EQ(dialogs_.FileDialogs.back().Filter, "Corvameter Result-Files|*.CSV");
  // A good load puts the CSV's name into the caption and brings back the profile name and the
  // customer name stored in the file.
  EXPECT_EQ(form_->Caption(), "Corvameter Profile Results - site.CSV");
  EXPECT_EQ(form_->Table.TestRowCount(), 3);
  EXPECT_EQ(form_->LblProfilename.Caption(), "Site 1");
  EXPECT_EQ(form_->EditCustomername.Text(), "ACME Berlin");
  EXPECT_FALSE(form_->LblEmptyTable.Visible());
}

TEST_F(FormProfileResultsTest, AddingScrollsToTheEndOfALongTable) {
  const std::string csv = SavedSiteRun("site.htm");
  dialogs_.FileAnswers = {csv, csv};
  // The table already holds the three saved rows, and each add appends the same three again: 3 + 3
  // + 3 = 9 rows. The summary is worked out again as 6/9.
  form_->BtnAddResultsClick();
  form_->BtnAddResultsClick();
  EXPECT_EQ(form_->Table.TestRowCount(), 9);
  EXPECT_NE(std::find(changes_.begin(), changes_.end(), TResultsTableChange::ScrollToEnd), changes_.end());
  EXPECT_EQ(form_->Table.Cell(2, form_->Table.SummaryRow()), "6/9 Tests");
}

TEST_F(FormProfileResultsTest, ManualSaveProposesTheRunsNameAndReportsAFailure) {
  FillSiteRun(form_->Table);
  dialogs_.FileAnswers = {TempPath("out.htm")};
  form_->BtnSaveGridClick();
  const FileDialogOptions& asked = dialogs_.FileDialogs.back();
  EXPECT_EQ(asked.Filter, "HTMLfiles|*.HTM|Textfiles|*.TXT");
  // The proposed name is built from the run's start time and the profile name without its space,
  // "Site1".
  EXPECT_EQ(asked.FileName, "2006-03-15-143012 - Site1.htm");
  EXPECT_TRUE(fs::exists(TempPath("out.htm")));
  EXPECT_TRUE(fs::exists(TempPath("out.CSV")));
  EXPECT_TRUE(form_->BtnViewHTMLResults.Enabled());

  const std::string before = ReadFile(TempPath("out.CSV"));
  // Even a .txt target gets a .CSV written beside it. A folder in that place makes the save fail,
  // and the error names that file.
  fs::create_directories(TempPath("dir.CSV"));  // the CSV cannot be written over a folder
  dialogs_.FileAnswers = {TempPath("dir.txt")};
  form_->BtnSaveGridClick();
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);
  EXPECT_NE(dialogs_.Messages.back().Text.find("dir.CSV"), std::string::npos) << dialogs_.Messages.back().Text;
  // The CSV written by the earlier save is left as it was.
  EXPECT_EQ(ReadFile(TempPath("out.CSV")), before);
}

TEST_F(FormProfileResultsTest, TheLogIsSavedOpenedAndDeleted) {
  form_->AddResultLogLine("Test 1: Completed.");
  form_->AddResultLogLine("Test 2: No packet rcvd.");
  FillSiteRun(form_->Table);
  dialogs_.FileAnswers = {TempPath("run.LOG")};
  form_->BtnSaveLogClick();
  EXPECT_EQ(dialogs_.FileDialogs.back().Filter, "Logfiles|*.LOG|Textfiles|*.TXT");
  EXPECT_EQ(dialogs_.FileDialogs.back().FileName, "2006-03-15-143012 - Site1.LOG");
  // Each log line is written with CRLF after it, including the last.
  EXPECT_EQ(ReadFile(TempPath("run.LOG")), "Test 1: Completed.\r\nTest 2: No packet rcvd.\r\n");

  form_->BtnClearLogClick();
  EXPECT_TRUE(form_->MemoResults.Lines().empty());
  dialogs_.FileAnswers = {TempPath("run.LOG")};
  // Opening the log replaces the cleared memo with the file's lines.
  form_->BtnOpenLogClick();
  EXPECT_EQ(form_->MemoResults.Lines(), (std::vector<std::string>{"Test 1: Completed.", "Test 2: No packet rcvd."}));

  dialogs_.FileAnswers = {TempPath("missing.LOG")};
  form_->BtnOpenLogClick();
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);
  EXPECT_EQ(form_->MemoResults.Lines().size(), 2u) << "a failed open keeps the log";
}

// Only pages of the run's folder open: an anchor of a loaded (perhaps hostile) file that
// leads elsewhere is ignored.
TEST_F(FormProfileResultsTest, AnAnchorOpensRelativeToTheRunsFolderAndNothingElse) {
  FillSiteRun(form_->Table);
  form_->AnchorClick("2006-03-15-143012 - Site1-2.htm");
  form_->AnchorClick("sub%20folder/a..b/RESULTS.HTML");
  // Rejected here: other schemes, absolute paths, plain or percent-encoded "..", and backslash
  // separators. "a..b" in the second link is a folder name, not a parent step, and "%20" in it is
  // decoded to a space.
  for (const char* hostile :
       {"http://example.invalid/x.htm", "mailto:a@example.invalid", "/etc/passwd", "file:///etc/passwd",
        "javascript:alert(1)", "../../x.htm", "sub/../../x.htm", "..", "sub\\..\\x.htm", "%2e%2e/x.htm"}) {
    form_->AnchorClick(hostile);
  }
  // On failure, the last path opened is printed to show which link got through.
  ASSERT_EQ(browser_.Opened.size(), 2u) << browser_.Opened.back();
  EXPECT_EQ(browser_.Opened[0], Results("2006/03/2006-03-15-143012 - Site1-2.htm"));
  EXPECT_EQ(browser_.Opened[1], Results("2006/03/sub folder/a..b/RESULTS.HTML"));
}

TEST_F(FormProfileResultsTest, TheLogLengthFollowsTheSpinEdit) {
  form_->SpinEditMemoResultsMaxLineCount.SetValue(100);
  for (int i = 0; i < 150; ++i) form_->AddResultLogLine("line " + std::to_string(i));
  ASSERT_EQ(form_->MemoResults.Lines().size(), 100u);
  EXPECT_EQ(form_->MemoResults.Lines().front(), "line 50");
}

// --- the column chooser ----------------------------------------------------------------

TEST_F(FormProfileResultsTest, ColumnChooserStoresOnOkTakesBackOnCancelAndAppliesOnClose) {
  TFormCustomizeResultGrid& chooser = form_->CustomizeForm;
  FillSiteRun(form_->Table);
  EXPECT_EQ(chooser.Caption(), "Customize Table of results:");
  // Box 27 keeps its stored setting name, which differs from its caption.
  EXPECT_EQ(chooser.ColumnBox(27).Name(), "CheckBoxTestPercentLossCausedByBroadcastLoad");
  EXPECT_EQ(chooser.ColumnBox(27).Caption(), "Pseudo Loss caused by Broadcast Load (%)");
  EXPECT_EQ(chooser.Choice(), InitialResultColumnChoice());

  // Without a view attached, the click shows the chooser window itself.
  form_->BtnCustomizeClick();  // no view: the window is shown
  chooser.BtnSelectDefaultClick();
  EXPECT_EQ(chooser.Choice(), DefaultResultColumnChoice());
  chooser.ColumnBox(TResultRow::TestTypeName).SetChecked(false);
  // OK closes the chooser, applies the choice to the table and writes every box to the settings
  // section; 0 means hidden and 1 means shown.
  chooser.BtnOKClick();
  EXPECT_FALSE(chooser.Visible());
  EXPECT_FALSE(form_->Table.ShownColumns()[TResultRow::TestTypeName]);
  EXPECT_TRUE(form_->Table.ShownColumns()[TResultRow::BroadcastsMaxPerSec]);
  const std::string ini = ReadFile(store_->Path());
  EXPECT_NE(ini.find("[FormCustomizeResultGrid]"), std::string::npos);
  EXPECT_NE(ini.find("CheckBoxColTestType=0"), std::string::npos);
  EXPECT_NE(ini.find("CheckBoxTestMaxBroadcasts=1"), std::string::npos);

  // Hidden in the view, kept in the file.
  std::string error;
  // Hiding a column only affects the view: the saved CSV still holds its cells.
  ASSERT_TRUE(form_->Files.SaveResultsCsv(TempPath("chosen.htm"), error)) << error;
  std::vector<TResultCells> rows;
  ASSERT_TRUE(ParseResultsCsv(ReadFile(TempPath("chosen.CSV")), rows, error)) << error;
  EXPECT_EQ(rows[1][TResultRow::TestTypeName], "G.711 (20ms)");
  EXPECT_FALSE(form_->Table.ShownColumns()[TResultRow::TestTypeName]);

  chooser.Show();
  chooser.BtnSelectAllClick();
  // Cancel puts the boxes back to their stored states, so Select All has no effect on the table.
  chooser.BtnCancelClick();
  EXPECT_FALSE(chooser.ColumnBox(TResultRow::TestTypeName).Checked()) << "Cancel takes the stored states back";
  EXPECT_FALSE(form_->Table.ShownColumns()[TResultRow::TestTypeName]);
}

TEST_F(FormProfileResultsTest, AColumnChoiceThatCannotBeStoredIsReportedAndTheWindowStays) {
  TFormCustomizeResultGrid& chooser = form_->CustomizeForm;
  // Turning the settings file's path into a folder makes the store fail.
  fs::create_directories(store_->Path());  // a folder where the settings file belongs
  chooser.Show();
  dialogs_.Messages.clear();
  chooser.BtnOKClick();
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);
  // The chooser stays open after the error, so the user's choice is not lost.
  EXPECT_TRUE(chooser.Visible());
}

// --- the print setup ---------------------------------------------------------------

TEST_F(FormProfileResultsTest, PrintSetupHeadlinesFollowTheirRules) {
  TFormProfileResultsPrintSetup& setup = form_->PrintSetupForm;
  RecordingPrinter printer;
  form_->SetPrinter(&printer);
  FillSiteRun(form_->Table);
  setup.Show();
  // The default headlines are the program name, a blank line, the test time range, the sequence
  // name and the customer name.
  EXPECT_EQ(setup.MemoHeadlines.Lines(),
            (std::vector<std::string>{"Corv 1.0", "", "Test Time: 15.03.2006 14:30:12 - 15.03.2006 14:45:40",
                                      "Name of Test-Sequence: Site 1", "Customername: ACME Berlin"}));
  struct Case {
    std::vector<std::string> Typed;
    std::vector<std::string> Printed;
  };
  // The program name and a blank line always open the title. Fewer than two typed lines leave just
  // that pair. A first line equal to the program name is kept, and a blank line is added after it
  // if missing. Any other text follows the pair. The memo is rewritten to the printed lines.
  const std::vector<Case> cases = {
      {{}, {"Corv 1.0", ""}},
      {{"only one"}, {"Corv 1.0", ""}},
      {{"Corv 1.0", "x"}, {"Corv 1.0", "", "x"}},
      {{"Mine", "Two"}, {"Corv 1.0", "", "Mine", "Two"}},
      {{"Corv 1.0", "", "kept"}, {"Corv 1.0", "", "kept"}},
  };
  for (const Case& c : cases) {
    setup.MemoHeadlines.SetLines(c.Typed);
    setup.BtnPrintPreviewClick();
    EXPECT_EQ(printer.Previews.back().Title, c.Printed);
    EXPECT_EQ(setup.MemoHeadlines.Lines(), c.Printed);
  }
  EXPECT_FALSE(printer.Previews.back().PrintDateTime);
  EXPECT_TRUE(printer.Previews.back().UseColors);
  setup.CheckBoxUseColors.SetChecked(false);
  setup.BtnPrintClick();
  ASSERT_EQ(printer.Printed.size(), 1u);
  EXPECT_FALSE(printer.Printed[0].UseColors);
  setup.BtnPrintSettingsClick();
  EXPECT_EQ(printer.SettingsShown, 1);

  setup.BtnOKClick();
  // OK in the print setup shows every column of the table, including the ones hidden earlier.
  EXPECT_EQ(form_->Table.ShownColumns(), TResultColumnSet{[] {
              TResultColumnSet all;
              all.fill(true);
              return all;
            }()});
  const std::string ini = ReadFile(store_->Path());
  EXPECT_NE(ini.find("[FormProfileResultsPrintSetup]"), std::string::npos);
  EXPECT_NE(ini.find("CheckBoxUseColors=0"), std::string::npos);
  // The stored state comes back in a fresh window.
  TFormProfileResultsPrintSetup again(services_, form_->Table, *store_, "Corv 1.0", [] { return std::string(); });
  std::string error;
  ASSERT_TRUE(store_->ReadSettings([&](const IniFile& file) { again.LoadFrom(file); }, error));
  EXPECT_FALSE(again.CheckBoxUseColors.Checked());
  EXPECT_EQ(again.MemoHeadlines.Lines(), setup.MemoHeadlines.Lines());
}

TEST_F(FormProfileResultsTest, WithoutAPrinterThePrintoutBecomesAPdfFile) {
  TFormProfileResultsPrintSetup& setup = form_->PrintSetupForm;
  RecordingPrinter printer;
  printer.Printer = false;
  form_->SetPrinter(&printer);
  FillSiteRun(form_->Table);
  setup.Show();

  dialogs_.FileAnswers = {TempPath("chosen.pdf")};
  // Without a printer the printout goes to a PDF. The dialog proposes the run's name with .pdf, in
  // the run's year/month folder.
  setup.BtnPrintClick();
  const FileDialogOptions& asked = dialogs_.FileDialogs.back();
  EXPECT_EQ(asked.FileName, "2006-03-15-143012 - Site1.pdf");
  EXPECT_EQ(asked.InitialDir, Results("2006/03/"));
  EXPECT_EQ(printer.PdfFiles, std::vector<std::string>{TempPath("chosen.pdf")});

  // The file-answer queue is now empty, so the dialog counts as cancelled.
  setup.BtnPrintClick();  // cancelled at a desktop: nothing printed
  EXPECT_EQ(printer.PdfFiles.size(), 1u);

  printer.NoUser = true;  // a headless station writes beside the results page
  // With no user present, no dialog is shown: the PDF is written into the run's folder and its
  // path is logged as a status line.
  setup.BtnPrintClick();
  ASSERT_EQ(printer.PdfFiles.size(), 2u);
  EXPECT_EQ(printer.PdfFiles[1], Results("2006/03/2006-03-15-143012 - Site1.pdf"));
  EXPECT_TRUE(Logged(*programLog_, "Prg_Status", "No printer: the results were printed to " + printer.PdfFiles[1]));
}

TEST_F(FormProfileResultsTest, PrintingWithoutADrawingSaysItIsNotAvailable) {
  // SetPrinter was never called here, so preview only shows the "not available" message.
  form_->PrintSetupForm.Show();
  form_->PrintSetupForm.BtnPrintPreviewClick();
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Text, "Not available in this version.");
}

}  // namespace
}  // namespace corv::testing
