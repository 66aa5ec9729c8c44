/*
 * Checks the program log: each entry goes to the in-memory grid of its window, a daily log file, a
 * detailed log file and, for errors, an error file. Per-type switches, a maximum table size and a
 * byte limit per file shape what is kept. The day's table is saved and loaded in a cell-file form,
 * and damaged tables are set aside. The window side is covered too: filtering by type, clearing
 * after a question, saving as text or HTML, and autosizing columns. A monthly memory-usage trace
 * is also checked. The fixture's clock starts at 10:00:00, and each test makes a fresh log in its
 * own folder.
 */
#include "results/program_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/grid_files.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Counts alarm plays instead of making a sound, so tests can check how many entries sounded it.
class CountingAlarm final : public AlarmSound {
 public:
  void PlayAlarm() override { ++plays; }
  int plays = 0;
};

class ProgramLogTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    home_ = dir_.string() + "/";
    log_ = std::make_unique<ProgramLog>(services_, home_);
    log_->SetAlarmSound(&alarm_);
  }

  // Row reads the four grid columns (type, date-time, source, message) of one row; row 0 is the
  // header.
  Grid& Table() { return log_->Window().StringGridLog; }
  std::vector<std::string> Row(int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(Table().Cell(c, r));
    return cells;
  }
  // Reads the daily file for the clock's current time, so a test that advances the clock reads
  // that day's file.
  std::string Daily() { return ReadFile(log_->DailyLogPath(time_.Now())); }

  std::string home_;
  CountingAlarm alarm_;
  std::unique_ptr<ProgramLog> log_;
};

TEST_F(ProgramLogTest, EntryGoesToTableDailyDetailedAndErrorFiles) {
  // An empty table holds one placeholder row "-", and it counts as one entry.
  EXPECT_EQ(Row(1), (std::vector<std::string>{"-", "", "", ""}));
  EXPECT_EQ(log_->Window().LblLogEntryCount.Caption(), "1/1 Einträge");

  // 3723000 ms is 1 h 2 min 3 s, which moves the 10:00:00 start to 11:02:03.
  time_.Advance(3723000);  // 11:02:03 on the fixture's day
  log_->LogMessage(TLogEntryType::Prg_Status, "10.0.0.7", "Sender started.");
  log_->LogMessage(TLogEntryType::Prg_Error, std::string(120, 'x'), "Couldn´t send Packet");

  EXPECT_EQ(Table().RowCount(), 3);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"Prg_Status", "15.12.2026 11:02:03", "10.0.0.7", "Sender started."}));
  EXPECT_EQ(Table().Cell(2, 2), std::string(100, 'x'));  // the source is cut to 100 characters
  EXPECT_EQ(Table().RowColor(2), 0xFF0000u);
  EXPECT_EQ(log_->Window().LblLogEntryCount.Caption(), "2/2 Einträge");

  // Daily files go into a LOGS/year/month folder below the home folder, one file per day.
  EXPECT_EQ(log_->DailyLogPath(time_.Now()), home_ + "LOGS/2026/12/2026-12-15.LOG");
  // The type is padded to 20 characters after the date and time, so messages line up; the source
  // is not in this file.
  EXPECT_EQ(Daily(),
            "15.12.2026 11:02:03 Prg_Status          Sender started.\r\n"
            "15.12.2026 11:02:03 Prg_Error           Couldn´t send Packet\r\n");
  // The error file holds only error entries, without a type column; the detailed file writes type
  // and message separated by " ; ".
  EXPECT_EQ(ReadFile(home_ + "PRG_ERR.LOG"), "15.12.2026 11:02:03 Couldn´t send Packet\r\n");
  EXPECT_EQ(ReadFile(home_ + "Corvameter.LOG"),
            "15.12.2026 11:02:03 Prg_Status ; Sender started.\r\n"
            "15.12.2026 11:02:03 Prg_Error ; Couldn´t send Packet\r\n");
  // An error brings the log window up.
  EXPECT_TRUE(log_->Window().Visible());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(ProgramLogTest, StatusSwitchesDisableAndAlarm) {
  // Sender/receiver status entries leave no trace at all while their switch is off.
  log_->LogMessage(TLogEntryType::Sender_Status, "", "frame sent");
  log_->LogMessage(TLogEntryType::Receiver_Status, "", "frame received");
  EXPECT_TRUE(log_->TableEmpty());
  EXPECT_FALSE(fs::exists(log_->DailyLogPath(time_.Now())));

  log_->Settings.ShowLogmessagesSender = true;
  log_->Settings.PlayAlarmWav = true;
  // Three entries make three rows after the header; the warning does not sound the alarm, so the
  // count is two.
  log_->LogMessage(TLogEntryType::Sender_Status, "", "frame sent");
  log_->LogMessage(TLogEntryType::Prg_Warning, "", "no alarm for warnings");
  log_->LogMessage(TLogEntryType::Prg_SQLError, "", "insert failed");
  EXPECT_EQ(Table().RowCount(), 4);
  EXPECT_EQ(alarm_.plays, 2);

  // With the table disabled an error still reaches both files and shows the window.
  log_->ResetProgramLog();
  // After the reset the table is empty, so TableEmpty can show that the disabled table took
  // nothing. The detailed file is expected to lack the entry.
  log_->Settings.DisableProgramLog = true;
  log_->LogMessage(TLogEntryType::Prg_Error, "", "disk gone");
  EXPECT_TRUE(log_->TableEmpty());
  EXPECT_NE(ReadFile(home_ + "PRG_ERR.LOG").find("disk gone"), std::string::npos);
  EXPECT_NE(Daily().find("Prg_Error           disk gone"), std::string::npos);
  EXPECT_EQ(ReadFile(home_ + "Corvameter.LOG").find("disk gone"), std::string::npos);
  EXPECT_TRUE(log_->Window().Visible());
}

// With MaxLogSize 100 the header and 99 entries fill 100 rows. The 100th entry empties the table,
// adds a warning and then itself, giving 3 rows and a counter of 2.
TEST_F(ProgramLogTest, FullTableIsEmptiedWithWarningThenEntry) {
  log_->Settings.MaxLogSize = 100;
  for (int i = 1; i <= 99; ++i) log_->LogMessage(TLogEntryType::Prg_Status, "", "entry " + std::to_string(i));
  EXPECT_EQ(Table().RowCount(), 100);
  EXPECT_EQ(log_->EntryCounter(), 99);

  log_->LogMessage(TLogEntryType::Prg_Status, "", "entry 100");
  ASSERT_EQ(Table().RowCount(), 3);
  EXPECT_EQ(Row(1)[0], "Prg_Warning");
  EXPECT_EQ(Row(1)[3], "Log cleared after 100 entries.");
  EXPECT_EQ(Row(2)[3], "entry 100");
  EXPECT_EQ(log_->EntryCounter(), 2);
  // The daily file has every entry once, the warning before the overflowing entry.
  const std::string daily = Daily();
  EXPECT_LT(daily.find("Log cleared after 100 entries."), daily.find("entry 100"));
  // find and rfind meet only when "entry 100" is written once, so clearing the table did not write
  // the entry twice.
  EXPECT_EQ(daily.find("entry 100"), daily.rfind("entry 100"));
}

TEST_F(ProgramLogTest, LogFilesStartAnewPastTheirLimit) {
  const std::string daily = log_->DailyLogPath(time_.Now());
  fs::create_directories(log_->DailyLogFolder(time_.Now()));
  // A daily file exactly at the byte limit is written before the first entry.
  WriteFile(daily, std::string(ProgramLog::kMaxLogFileBytes, 'a'));
  log_->LogMessage(TLogEntryType::Prg_Status, "", "still appended");
  // The appended line is 56 bytes: 19 for date and time, one space, 20 for the padded type, 14 for
  // the message and 2 for CR LF. A file at the limit is still appended to; the next entry finds it
  // past the limit and starts the file again.
  EXPECT_EQ(fs::file_size(daily), ProgramLog::kMaxLogFileBytes + 56);  // 500000 bytes is not yet past it
  log_->LogMessage(TLogEntryType::Prg_Status, "", "starts anew");
  EXPECT_EQ(Daily(), "15.12.2026 10:00:00 Prg_Status          starts anew\r\n");
}

// The first line gives columns and rows (4,3); "cw" lines give column widths; then each cell is
// "column,row,text". A line break inside a cell is stored as tab and backspace and restored on
// load, and an empty source cell is not written.
TEST_F(ProgramLogTest, DayTableRoundTripInCellFileForm) {
  log_->LogMessage(TLogEntryType::Prg_Status, "10.1.0.5", "one");
  log_->LogMessage(TLogEntryType::Prg_Warning, "", "two\r\nlines");
  ASSERT_TRUE(log_->SaveProgramLogDay(time_.Now()));
  const std::string bin = ReadFile(log_->DayTablePath(time_.Now()));
  EXPECT_EQ(bin,
            "4,3\r\ncw 0,51\r\ncw 1,51\r\ncw 2,123\r\ncw 3,443\r\n"
            "0,0,MsgType\r\n1,0,Date/Time\r\n2,0,Client\r\n3,0,Message \r\n"
            "0,1,Prg_Status\r\n1,1,15.12.2026 10:00:00\r\n2,1,10.1.0.5\r\n3,1,one\r\n"
            "0,2,Prg_Warning\r\n1,2,15.12.2026 10:00:00\r\n3,2,two\t\blines\r\n");

  ProgramLog again(services_, home_);
  again.LoadTodaysProgramLog();
  const Grid& g = again.Window().StringGridLog;
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cell(3, 2), "two\r\nlines");
  EXPECT_EQ(g.Cell(2, 1), "10.1.0.5");
  // Row colours are not stored in the file; the loaded warning gets its colour again from its
  // type.
  EXPECT_EQ(g.RowColor(2), 0xFF9600u);
  EXPECT_EQ(again.Window().LblLogEntryCount.Caption(), "2/2 Einträge");
}

// Each case writes a day table and loads it into a fresh log. Readable tables load, with a row
// dropped when its type is blank, and a placeholder or header-only table counts as an empty log.
// Damaged ones raise one box and are renamed to ".bad", and the log starts empty.
TEST_F(ProgramLogTest, LoadingCleansUpAndKeepsDamagedTables) {
  const std::string bin = log_->DayTablePath(time_.Now());
  fs::create_directories(log_->DailyLogFolder(time_.Now()));
  struct Case {
    std::string content;
    int rows;  // after loading, header included
    bool damaged;
  } cases[] = {
      {"4,3\r\n0,1,Prg_Status\r\n3,1,kept\r\n2,2,no type\r\n", 2, false},  // blank last type: row dropped
      {"4,2\r\n0,1,-\r\n", 2, false},                                      // placeholder: empty log
      {"4,1\r\n0,0,MsgType\r\n", 2, false},                                // no rows: empty log
      {"4,3\r\n0,7,outside\r\n", 2, true},
      {"not a table\r\n", 2, true},
      {"3,2\r\n0,1,x\r\n", 2, true},  // wrong column count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // The ".bad" copy of the previous case is removed first, so each case checks only its own
    // renamed file.
    fs::remove(bin + ".bad");
    WriteFile(bin, c.content);
    dialogs_.Messages.clear();
    ProgramLog loaded(services_, home_);
    loaded.LoadTodaysProgramLog();
    EXPECT_EQ(loaded.Window().StringGridLog.RowCount(), c.rows);
    EXPECT_EQ(dialogs_.Messages.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_EQ(ReadFile(bin + ".bad"), c.content);  // never thrown away
      EXPECT_FALSE(fs::exists(bin));
      EXPECT_TRUE(loaded.TableEmpty());
    } else if (c.rows == 2 && c.content.find("kept") != std::string::npos) {
      EXPECT_EQ(loaded.Window().StringGridLog.Cell(3, 1), "kept");
    }
  }
}

// A failure in the log's own files goes to LastFileFailure instead of a box, and the other outputs
// still get the entry.
TEST_F(ProgramLogTest, OwnFileFailuresAreQuietAndLoseNothing) {
  // "LOGS" is a file, so no daily folder can be made.
  WriteFile(home_ + "LOGS", "in the way");
  log_->LogMessage(TLogEntryType::Prg_Error, "", "first");
  EXPECT_TRUE(dialogs_.Messages.empty());  // the log never opens boxes for its own files
  EXPECT_NE(log_->LastFileFailure().find("LOGS"), std::string::npos);
  EXPECT_EQ(Row(1)[3], "first");  // the table still has it
  EXPECT_EQ(ReadFile(home_ + "PRG_ERR.LOG"), "15.12.2026 10:00:00 first\r\n");
  EXPECT_EQ(ReadFile(home_ + "LOGS"), "in the way");

  // A full disk under the error file: the line is lost, the earlier lines elsewhere are not.
  fs::remove(home_ + "LOGS");
  fs::remove(home_ + "PRG_ERR.LOG");
  // Writing to /dev/full fails with ENOSPC, which stands in for a full disk under the error file
  // only.
  fs::create_symlink("/dev/full", home_ + "PRG_ERR.LOG");
  log_->LogMessage(TLogEntryType::Prg_Error, "", "second");
  EXPECT_NE(log_->LastFileFailure().find("ENOSPC"), std::string::npos);
  EXPECT_NE(ReadFile(home_ + "Corvameter.LOG").find("Prg_Error ; first"), std::string::npos);
  EXPECT_NE(Daily().find("second"), std::string::npos);
}

// The filter box holds "All events" and six entry types. A type filter hides the other rows and
// updates the shown/total count, and new entries of other types stay hidden. A type with no rows
// gives an information box and goes back to all events.
TEST_F(ProgramLogTest, FilterCountsAndFallsBackToAllEvents) {
  TFormLog& w = log_->Window();
  log_->LogMessage(TLogEntryType::Prg_Status, "", "a");
  log_->LogMessage(TLogEntryType::Prg_Warning, "", "b");
  log_->LogMessage(TLogEntryType::Prg_Status, "", "c");
  w.Show();
  ASSERT_EQ(w.ComboBoxFilter.Items().size(), 7u);
  EXPECT_EQ(w.ComboBoxFilter.SelectedText(), "All events");

  w.ComboBoxFilter.SetItemIndex(w.ComboBoxFilter.IndexOf("Prg_Status"));
  EXPECT_EQ(w.RowsShown(), 2);
  EXPECT_FALSE(w.StringGridLog.RowShown(2));
  EXPECT_EQ(w.LblLogEntryCount.Caption(), "2/3 Einträge");
  log_->LogMessage(TLogEntryType::Prg_Warning, "", "hidden while filtered");
  EXPECT_EQ(w.RowsShown(), 2);

  w.ComboBoxFilter.SetItemIndex(w.ComboBoxFilter.IndexOf("Receiver_Status"));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "No messages of this type found.");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Information);
  EXPECT_EQ(w.ComboBoxFilter.ItemIndex(), 0);
  EXPECT_EQ(w.RowsShown(), 4);
}

TEST_F(ProgramLogTest, ClearAsksAndSaveWritesTextOrHtml) {
  TFormLog& w = log_->Window();
  log_->LogMessage(TLogEntryType::Prg_Status, "", "a <b> & c");
  // The answers are used in order: No for the first clear, which keeps the table, and Yes for the
  // clear at the end.
  dialogs_.Answers = {MsgResult::No, MsgResult::Yes};
  w.BtnClearErrorLog.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Löschen: All events ?");
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
  EXPECT_FALSE(log_->TableEmpty());

  w.Show();
  // The extension of the chosen name picks the form: ".htm" writes an HTML table with escaped
  // cells, and ".txt" writes the grid in cell-text form.
  dialogs_.FileAnswers = {TempPath("log.htm"), TempPath("log.txt")};
  w.BtnSaveErrorLog.Click();
  w.BtnSaveErrorLog.Click();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 2u);
  EXPECT_EQ(dialogs_.FileDialogs[0].Title, "Save Vantor Corvameter Program Log");
  EXPECT_EQ(dialogs_.FileDialogs[0].FileName, "CORVAMETER_LOG.TXT");
  EXPECT_EQ(dialogs_.FileDialogs[0].InitialDir, home_ + "LOGS/2026/12/");
  EXPECT_TRUE(dialogs_.FileDialogs[0].OverwritePrompt);
  const std::string html = ReadFile(TempPath("log.htm"));
  EXPECT_NE(html.find("<TD>a &lt;b&gt; &amp; c</TD>"), std::string::npos);
  EXPECT_NE(html.find("<TH>MsgType</TH>"), std::string::npos);
  EXPECT_EQ(ReadFile(TempPath("log.txt")), GridToCellText(w.StringGridLog));

  w.BtnClearErrorLog.Click();
  EXPECT_TRUE(log_->TableEmpty());
  // After clearing, the placeholder row is back, so the count reads one of one.
  EXPECT_EQ(w.LblLogEntryCount.Caption(), "1/1 Einträge");
}

TEST_F(ProgramLogTest, AutosizeSizesColumnsAndWindow) {
  TFormLog& w = log_->Window();
  log_->LogMessage(TLogEntryType::Receiver_Status, "", "dropped");  // switch off: nothing
  log_->LogMessage(TLogEntryType::Prg_Status, "station-a", "short");
  // Autosize works only on a shown window; hidden, the width stays 0.
  w.BtnAutoSize.Click();  // hidden: nothing happens
  EXPECT_EQ(w.Width(), 0);
  w.Show();
  w.BtnAutoSize.Click();
  // 7 pixels a character (the test metrics): "Prg_Status"/"MsgType" 70, the date-time 133,
  // "station-a" 63; the message column keeps its 443 minimum while the box is ticked.
  EXPECT_EQ(w.StringGridLog.ColWidth(0), 70);
  EXPECT_EQ(w.StringGridLog.ColWidth(1), 133);
  EXPECT_EQ(w.StringGridLog.ColWidth(2), 63);
  EXPECT_EQ(w.StringGridLog.ColWidth(3), 443);
  // The window width is the sum of the column widths plus 7 and 5 pixels.
  EXPECT_EQ(w.Width(), 70 + 133 + 63 + 443 + 7 + 5);
  w.CheckBoxNotSizeMsgCol.SetChecked(false);
  w.BtnAutoSize.Click();
  // Unticked, the message column shrinks to its longest text: "Message " is 8 characters, 8 × 7 =
  // 56.
  EXPECT_EQ(w.StringGridLog.ColWidth(3), 56);  // "Message " is the longest text
}

TEST_F(ProgramLogTest, MemoryTraceLines) {
  log_->TraceMemoryUsage("off", ProcessMemory{1, 2, 3});
  // With tracing off no file is made.
  EXPECT_FALSE(fs::exists(log_->MemoryTracePath(time_.Now())));
  log_->Settings.TraceMemoryUsage = true;
  log_->TraceMemoryUsage("start", ProcessMemory{104857600, 2048000, 10240});
  time_.Advance(61000);
  log_->TraceMemoryUsage(std::string(60, 'i'), ProcessMemory{104857600, 2000000, 20480});
  EXPECT_EQ(log_->MemoryTracePath(time_.Now()), home_ + "LOGS/MemoryUsage/2026-12.TXT");
  // Byte figures are shown in kB, divided by 1024: 104857600 gives 102400, 2048000 gives 2000, and
  // 2000000 gives 1953. Allocated Diff is in bytes (2000000 − 2048000 = −48000), and Free Diff is
  // 20480 − 10240 = +10240. The first line has no Diff values, and the info text is cut to 50
  // characters.
  EXPECT_EQ(ReadFile(log_->MemoryTracePath(time_.Now())),
            "    Time  TotalAddrsp. Allocated(kB)      Diff      Free(kB)      Diff  Info\r\n"
            "10:00:00        102400          2000                      10            start \r\n"
            "10:01:01        102400          1953    -48000            20    +10240  " +
                std::string(50, 'i') + " \r\n");
}

}  // namespace
}  // namespace corv::testing
