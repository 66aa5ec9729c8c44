// The sequence runner on virtual time: loading and checking the tests of a file, running
// them one after the other with the sender, the receiver and the results window, the
// ways a test ends (its time, silence, a sender that cannot start), the end of a pass
// and endless mode, stopping, and the limits of the results table and the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "results/html_pages.h"
#include "results/result_file_names.h"
#include "results/result_files.h"
#include "runner_fixture.h"

namespace corv::testing {
namespace {

// Whether list holds item.
template <typename List, typename Item>
bool Has(const List& list, const Item& item) {
  // A linear search with std::find, used for log entries, strings and mail lines alike. It works
  // on any range whose items compare with ==.
  return std::find(list.begin(), list.end(), item) != list.end();
}

// --- Loading and checking ---------------------------------------------------------------

struct CheckCase {
  // Label goes into SCOPED_TRACE, and Line is the test as the file reader returns it.
  const char* Label;
  TSequenceFileTest Line;
  bool Accepted;
  TSequenceTest Expected;  // compared when accepted
  std::string Box;         // the error box when rejected
  std::string Warning;     // a Prg_Warning entry expected
};

// A file test with the type fixed at "G.711 (20ms)". The defaults are delay 20, duration 60,
// cancel 5, one connection and DSCP 0.
TSequenceFileTest FileLine(const std::string& client, const std::string& mode, int length, int delay = 20,
                           int duration = 60, int cancel = 5, int connections = 1, int dscp = 0) {
  TSequenceFileTest t;
  t.Client = client;
  t.Mode = mode;
  t.TestType = "G.711 (20ms)";
  t.FrameLength = length;
  t.Delay = delay;
  t.Duration = duration;
  t.CancelTime = cancel;
  t.Connections = connections;
  t.Dscp = dscp;
  return t;
}

// The checked test a case expects. Delay 20 and duration 60 match FileLine's defaults. In these
// cases ModeKind is 0 for a MAC-address client, 1 for ICMP and 2 for UDP.
TSequenceTest Accepted(uint8_t mode, const std::string& client, uint16_t length, uint16_t cancel, uint16_t port = 0) {
  TSequenceTest t;
  t.ModeKind = mode;
  t.TestTypeName = "G.711 (20ms)";
  t.ClientAddress = client;
  t.UdpPort = port;
  t.PacketLength = length;
  t.Delay = 20;
  t.Duration = 60;
  t.CancelTime = cancel;
  return t;
}

// Adjustments seen here: ICMP length 64 is raised to 111 and 1600 is cut to 1514, with a warning.
// A MAC client keeps 64. Blanks are taken out of the client. Non-MAC cancel times of 3 or 5 become
// 10 while 0 stays, and a MAC cancel time of 1 becomes 2. Refusal ranges: delay 1–10000, duration
// up to 86400 s, cancel 0–300, DSCP 0–63, connections 1–100. A UDP port must read and fit 16 bits,
// so 99999 is refused.
TEST_F(RunnerTest, EachCheckAcceptsAdjustsOrRejectsWithItsOwnText) {
  const std::vector<CheckCase> cases = {
      {"a MAC client runs at the MAC layer whatever the mode says", FileLine("001122AABBCC", "ICMP", 64), true,
       Accepted(0, "001122AABBCC", 64, 5), "", ""},
      {"an ICMP test is raised to its minimum length", FileLine("10.0.0.9", "ICMP", 64), true,
       Accepted(1, "10.0.0.9", 111, 10), "",
       "Packet Length in Profile has been adjusted from 64 to minimum Corvameter packet length 111"},
      {"a long frame is cut to the longest", FileLine("10.0.0.9", "ICMP", 1600, 20, 60, 0), true,
       Accepted(1, "10.0.0.9", 1514, 0), "",
       "Packet Length in Profile has been adjusted from 1600 to maximum Corvameter packet length 1514"},
      {"blanks leave the client, a UDP cancel time of 3 becomes 10", FileLine("10.0.0. 9", "UDP:1720", 207, 20, 60, 3),
       true, Accepted(2, "10.0.0.9", 207, 10, 1720), "", ""},
      {"a MAC cancel time of 1 becomes 2", FileLine("001122aabbcc", "MAC", 64, 20, 60, 1), true,
       Accepted(0, "001122aabbcc", 64, 2), "", ""},
      {"a UDP port that does not read",
       FileLine("10.0.0.9", "UDP:echo", 207),
       false,
       {},
       "Invalid UDP Destination Port in Profile: \"UDP:echo\"!\nPlease use UDP:<UDP-Port>",
       ""},
      {"a UDP port that would wrap",
       FileLine("10.0.0.9", "UDP:99999", 207),
       false,
       {},
       "Invalid UDP Destination Port in Profile: \"UDP:99999\"!\nPlease use UDP:<UDP-Port>",
       ""},
      {"a delay above 10 s",
       FileLine("10.0.0.9", "ICMP", 207, 10001),
       false,
       {},
       "Invalid Delay in Profile: \"10001\"!  Has to be within 1 - 10000 milliseconds.",
       ""},
      {"a test longer than a day",
       FileLine("10.0.0.9", "ICMP", 207, 20, 90000),
       false,
       {},
       "Invalid Testlength in Profile: \"90000\"!  Has to be within 1 seconds and 24 hours.",
       ""},
      {"a cancel time above 300",
       FileLine("10.0.0.9", "ICMP", 207, 20, 60, 301),
       false,
       {},
       "Invalid CancelTime in Profile: \"301\"!  Has to be within 0 - 300 seconds.",
       ""},
      {"a negative cancel time",
       FileLine("10.0.0.9", "ICMP", 207, 20, 60, -1),
       false,
       {},
       "Invalid CancelTime in Profile: \"-1\"!  Has to be within 0 - 300 seconds.",
       ""},
      {"a DSCP above 63",
       FileLine("10.0.0.9", "ICMP", 207, 20, 60, 5, 1, 64),
       false,
       {},
       "Invalid value for DSCP field of IP packets: \"64\"!  Has to be within 0 - 63.",
       ""},
      {"more than 100 connections",
       FileLine("10.0.0.9", "ICMP", 207, 20, 60, 5, 101),
       false,
       {},
       "Invalid Number of simulated Connections in Profile: \"101\"!  Has to be within 1 - 100.",
       ""},
      {"no connection",
       FileLine("10.0.0.9", "ICMP", 207, 20, 60, 5, 0),
       false,
       {},
       "Invalid Number of simulated Connections in Profile: \"0\"!  Has to be within 1 - 100.",
       ""},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // The boxes and log are cleared for each case, so the counts and entries checked below come
    // from this case only.
    dialogs_.Messages.clear();
    log_->ResetProgramLog();
    TSequenceTest test;
    // CheckSequenceTest fills test and returns whether the line is accepted; on refusal it shows
    // exactly one error box.
    EXPECT_EQ(runner().CheckSequenceTest(c.Line, test), c.Accepted);
    if (c.Accepted) {
      // An accepted test shows no box, even when adjusted; adjustments only go to the log.
      EXPECT_TRUE(dialogs_.Messages.empty());
      EXPECT_EQ(test.ModeKind, c.Expected.ModeKind);
      EXPECT_EQ(test.ClientAddress, c.Expected.ClientAddress);
      EXPECT_EQ(test.UdpPort, c.Expected.UdpPort);
      EXPECT_EQ(test.PacketLength, c.Expected.PacketLength);
      EXPECT_EQ(test.CancelTime, c.Expected.CancelTime);
      EXPECT_EQ(test.Duration, c.Expected.Duration);
    } else {
      ASSERT_EQ(dialogs_.Messages.size(), 1u);
      EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
      EXPECT_EQ(dialogs_.Messages[0].Text, c.Box);
    }
    if (!c.Warning.empty()) {
      // The warning is logged under the client as written in the file, before its blanks are
      // removed.
      EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Warning", c.Line.Client, c.Warning}));
    }
  }
}

TEST_F(RunnerTest, LoadingKeepsTheGoodTestsOfAFileWithBadOnes) {
  WriteSequence("Mixed", {Line("10.0.0.1"), Line("10.0.0.2", "ICMP", "10", "5", "G.711 (20ms)", "207", "20", "1", "99"),
                          Line("10.0.0.3", "ICMP", "0"), Line("10.0.0.4", "UDP:7")});
  ASSERT_TRUE(runner().LoadTestSequenceFile(folders_.ProfilesDir + "Mixed.nts"));
  ASSERT_EQ(runner().Tests.size(), 2u);
  EXPECT_EQ(runner().Tests[0].ClientAddress, "10.0.0.1");
  EXPECT_EQ(runner().Tests[1].ClientAddress, "10.0.0.4");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid value for DSCP field of IP packets: \"99\"!  Has to be "
                                                 "within 0 - 63."});
}

// A failed load empties Tests even though a good file was loaded just before. Each failure shows
// its own box text.
TEST_F(RunnerTest, AFileThatIsMissingOrUnreadableIsSaidAndEmptiesTheTests) {
  WriteSequence("One", {Line("10.0.0.1")});
  ASSERT_TRUE(runner().LoadTestSequenceFile(folders_.ProfilesDir + "One.nts"));
  ASSERT_EQ(runner().Tests.size(), 1u);

  const std::string missing = folders_.ProfilesDir + "Nothing.nts";
  EXPECT_FALSE(runner().LoadTestSequenceFile(missing));
  EXPECT_TRUE(runner().Tests.empty());
  const std::string folder = folders_.ProfilesDir + "Folder.nts";
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(runner().LoadTestSequenceFile(folder));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"LoadTestSequenceFile: File \"" + missing + "\" not found!",
                                      "LoadTestSequenceFile: File \"" + folder + "\" could not be opened!"}));
}

// Out of 1002 lines, only 1000 are kept and one Prg_Error is logged. i % 250 + 1 keeps the last
// address byte within 1–250.
TEST_F(RunnerTest, LoadingStopsAtAThousandTests) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1002; ++i) lines.push_back(Line("10.0.0." + std::to_string(i % 250 + 1)));
  WriteSequence("Big", lines);
  ASSERT_TRUE(runner().LoadTestSequenceFile(folders_.ProfilesDir + "Big.nts"));
  EXPECT_EQ(runner().Tests.size(), 1000u);
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Error", "", "Max. 1000 tests per profile possible."}));
}

// --- Running ----------------------------------------------------------------------------

TEST_F(RunnerTest, ThreePassingTestsEndWithTheirSummary) {
  // Each test defaults to 10 seconds, so the three take 30,000 ms in all.
  WriteSequence("Site A", {Line("10.0.0.1"), Line("10.0.0.2"), Line("10.0.0.3")});
  EchoClientAnswers();
  // The button starts the sequence. The sender's loop speed is measured once and the sender is
  // locked while the sequence runs.
  form_->BtnExecuteStopClick();
  ASSERT_TRUE(runner().Running);
  EXPECT_EQ(form_->BtnExecuteStop.Caption(), "Stop");
  EXPECT_EQ(sender_.LoopSpeedMeasured, 1);
  EXPECT_TRUE(sender_.Locked);
  EXPECT_TRUE(published_.Running);
  EXPECT_EQ(results_->Table.Info.CustomerName, "LABNET");

  // At 29,999 ms the third test still runs; the last millisecond ends it and with it the sequence.
  time_.Advance(29'999);
  EXPECT_TRUE(runner().Running);
  EXPECT_EQ(runner().CurrentTest, 3);
  time_.Advance(1);

  EXPECT_FALSE(runner().Running);
  EXPECT_FALSE(published_.Running);
  EXPECT_EQ(runner().Successful, 3);
  EXPECT_TRUE(ResultLogHas("Sequence finished. 3 Test(s) successful, 0 failed."));
  EXPECT_EQ(results_->Table.Info.ResultSummary, "Sequence finished. 3 Test(s) successful, 0 failed.");
  EXPECT_TRUE(ResultLogHas("Profile SITE A.NTS:"));
  EXPECT_TRUE(ResultLogHas("Test 2/3 with 10.0.0.2, Testtype: G.711 (20ms), Testlength: 10sec"));
  EXPECT_TRUE(ResultLogHas("Received: 500    Loss: 0 (0.0%)"));
  EXPECT_TRUE(ResultLogHas("Min/Average/Max. Delay: 2/5/9 msec"));
  EXPECT_TRUE(ResultLogHas("Test completed. Result: successfull."));
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "", "Testsequence finished."}));
  EXPECT_EQ(form_->Caption(), "Test-Sequence Status: A l l   T e s t s   f i n i s h e d .");
  EXPECT_EQ(form_->BtnExecuteStop.Caption(), "Execute");
  EXPECT_FALSE(sender_.Locked);
  EXPECT_EQ(runner().DisplayTimer().Active(), false);
  EXPECT_TRUE(results_->Visible());

  // Result rows are numbered from 1, so Cell(2, ...) is the second test.
  ASSERT_EQ(results_->Table.TestRowCount(), 3);
  EXPECT_EQ(Cell(2, TResultRow::TestNumber), "2");
  EXPECT_EQ(Cell(2, TResultRow::StationAddress), "192.168.1.10");
  EXPECT_EQ(Cell(2, TResultRow::ClientAddress), "10.0.0.2");
  EXPECT_EQ(Cell(2, TResultRow::TestMode), "ICMP");
  EXPECT_EQ(Cell(2, TResultRow::ResultText), "Completed.");
  EXPECT_EQ(Cell(2, TResultRow::DurationSecs), "10.0");
  EXPECT_EQ(Cell(2, TResultRow::FramesOk), "500");
  EXPECT_EQ(Cell(2, TResultRow::LossPercent), "0.0%");
  EXPECT_EQ(Cell(2, TResultRow::AvgJitter), "1");
}

// Both tests exceed the delay limit with an average delay of 500. Mode 1 sends a single mail after
// both have run.
TEST_F(RunnerTest, AFailedLimitIsCountedWithItsReasonAndMailed) {
  conf_->CheckBoxAlarmSendEmail.SetChecked(true);
  conf_->RadioGroupAlarmEmailMode.SetItemIndex(1);  // one mail at the end
  WriteSequence("Slow", {Line("10.0.0.1"), Line("10.0.0.2")});
  EchoClientAnswers();
  receiver_.Preset.AvgDelay = 500;
  form_->BtnExecuteStopClick();
  // 20,000 ms covers both 10-second tests.
  time_.Advance(20'000);

  EXPECT_EQ(runner().Failed, 2);
  EXPECT_EQ(runner().DelayFailures, 2);
  EXPECT_TRUE(ResultLogHas("Test completed. Result: not successfull."));
  EXPECT_TRUE(ResultLogHas("   maximum average packet delay exceeded."));
  EXPECT_TRUE(ResultLogHas("Sequence finished. 0 Test(s) successful, 2 failed. Failures reasons: Delay: 2  "));
  ASSERT_EQ(ports_.Mails.size(), 1u);
  EXPECT_EQ(ports_.Mails[0].first, "Corvameter VoIP Alarm");
  const std::vector<std::string>& body = ports_.Mails[0].second;
  EXPECT_EQ(body[0], "-----   Corvameter 3.14 Alarm Message.   -----");
  EXPECT_EQ(body[1], "Test Station: 192.168.1.10 - station1");
  EXPECT_EQ(body[3], "Test Sequence Name: SLOW.NTS.");
  EXPECT_EQ(body[4], "Alarm(s) for all negative test results of test sequence:");
  EXPECT_TRUE(Has(body, std::string("Test 2/2 with 10.0.0.2, Testtype: G.711 (20ms), Testlength: 10sec")));
  EXPECT_TRUE(Has(body, std::string("Min/Average/Max. Delay: 2/500/9 msec")));

  // Whoever follows the run gets each test as its row reads, failure marks included, and
  // the summary once.
  ASSERT_EQ(ports_.Finished.size(), 2u);
  // Number and Count give the test's place as "2/2".
  const TFinishedTest& second = ports_.Finished[1];
  EXPECT_EQ(second.Number, 2);
  EXPECT_EQ(second.Count, 2);
  EXPECT_EQ(second.Client, "10.0.0.2");
  EXPECT_EQ(second.Mode, Cell(2, TResultRow::TestMode));
  EXPECT_EQ(second.ResultText, "Completed. Delay!");
  EXPECT_EQ(second.Received, 500u);
  EXPECT_TRUE(second.Answered);
  EXPECT_EQ(second.AvgDelay, 500u);
  EXPECT_EQ(ports_.Ended, std::vector<std::string>{
                              "end: Sequence finished. 0 Test(s) successful, 2 failed. Failures reasons: Delay: 2  "});
}

// DestinationType 2 is UDP. TosByte 184 is DSCP 46 moved up two bits (46 × 4). The burst gap of
// 1000 µs for 12 connections matches the 11–20 band in the next test.
TEST_F(RunnerTest, TheSenderIsSetUpFromTheTestAndTheReceiverFromItsType) {
  WriteSequence("Udp", {Line("10.0.0.9", "UDP:1720", "10", "5", "G.711 (20ms)", "207", "20", "12", "46")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  ASSERT_EQ(sender_.Setups.size(), 1u);
  const TSenderTestSetup& s = sender_.Setups[0];
  EXPECT_EQ(s.DestinationType, 2);
  EXPECT_EQ(s.Destination, "10.0.0.9");
  EXPECT_EQ(s.UdpPort, 1720);
  EXPECT_EQ(s.PacketLength, 207);
  EXPECT_EQ(s.IntervalMs, 20);
  EXPECT_EQ(s.BurstMode, 0);
  EXPECT_EQ(s.BurstCount, 12);
  EXPECT_EQ(s.BurstGapUs, 1000);
  EXPECT_EQ(s.TosByte, 184);
  EXPECT_EQ(published_.TypeDelay, 20u);
  EXPECT_EQ(published_.PseudoLossThreshold, 34u);
  EXPECT_EQ(receiver_.Interval, 1);
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "10.0.0.9",
                                      "Test 1/1 with 10.0.0.9 UDP Port 1720. Testtype: G.711 (20ms)(X12)(DSCP:46), "
                                      "Testlength: 10sec"}));
  EXPECT_EQ(form_->StatusBarTest0.Caption(), "Testtype: G.711 (20ms)(X12)(DSCP:46), Testlength: 10sec");
  EXPECT_EQ(Cell(1, TResultRow::TestMode), "UDP:1720");
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Just testing ...");

  // After 3 of 10 seconds the progress bar reads 30.
  time_.Advance(3'000);
  EXPECT_EQ(form_->StatusBarTest3.Caption(), "500 Pkts ok, 0+0 lost.");
  EXPECT_EQ(form_->ProgressBarTest.Value(), 30);

  time_.Advance(7'000);
  // The TOS stays after the test has ended; only stopping the sequence resets it, as the stop test
  // checks.
  EXPECT_EQ(sender_.Tos, 46 * 4) << "the TOS byte stays until the sequence is stopped";
}

// Connections to gap: 1→2000, 2→5000, 3→3500, 4→2500, 7→1500, 11→1000, 21→500, 31 and up→250.
// Duration bands set the interval: up to 900 s 1, 1800 2, 7200 5, 18000 10, 43200 20, 86400 30.
// The graph points are raised to at least the band's top divided by its interval, e.g. 7200 / 5 =
// 1440, with 900 as the floor.
TEST_F(RunnerTest, ConnectionsSetTheBurstGapAndDurationsTheStatisticsInterval) {
  struct Case {
    const char* Connections;
    int Gap;
    const char* Duration;
    int Interval;
    int MinPoints;
  };
  const std::vector<Case> cases = {
      {"1", 2000, "900", 1, 900},      {"2", 5000, "901", 2, 900},      {"3", 3500, "1800", 2, 900},
      {"4", 2500, "1801", 5, 1440},    {"6", 2000, "7200", 5, 1440},    {"7", 1500, "7201", 10, 1800},
      {"10", 1500, "18000", 10, 1800}, {"11", 1000, "18001", 20, 2160}, {"20", 1000, "43200", 20, 2160},
      {"21", 500, "43201", 30, 2880},  {"30", 500, "86400", 30, 2880},  {"31", 250, "60", 1, 900},
      {"100", 250, "60", 1, 900},
  };
  EchoClientAnswers();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Connections) + " connections, " + c.Duration + " s");
    // Both point settings go back to 100 for each case, so each raise is seen anew.
    conf_->SpinEditMaxPointsGraphReceivedPercentage.SetValue(100);
    conf_->SpinEditMaxPointsGraphJitterAndDelayPerInterval.SetValue(100);
    WriteSequence("Burst", {Line("10.0.0.1", "ICMP", c.Duration, "5", "G.711 (20ms)", "207", "20", c.Connections)});
    form_->BtnExecuteStopClick();
    ASSERT_TRUE(runner().Running);
    EXPECT_EQ(sender_.Setups.back().BurstCount, std::stoi(c.Connections));
    EXPECT_EQ(sender_.Setups.back().BurstGapUs, c.Gap);
    EXPECT_EQ(receiver_.Interval, c.Interval);
    EXPECT_EQ(conf_->SpinEditMaxPointsGraphReceivedPercentage.Value(), c.MinPoints);
    EXPECT_EQ(conf_->SpinEditMaxPointsGraphJitterAndDelayPerInterval.Value(), c.MinPoints);
    // A second click stops the run, so each case starts from a stopped runner.
    form_->BtnExecuteStopClick();
    ASSERT_FALSE(runner().Running);
  }
}

// 400 answered and 100 lost is 20.0 % loss. The 20,000 ms cover the first two tests only, so two
// mails go out, each naming just its own test.
TEST_F(RunnerTest, AMailAfterEachFailedTestCarriesOnlyThatTestAndTheSavedResults) {
  conf_->CheckBoxAlarmSendEmail.SetChecked(true);
  conf_->RadioGroupAlarmEmailMode.SetItemIndex(0);  // immediately
  conf_->CheckBoxAlarmSendEmailAttachment.SetChecked(true);
  WriteSequence("Lossy", {Line("10.0.0.1"), Line("10.0.0.2"), Line("10.0.0.3")});
  EchoClientAnswers(400, 100);
  form_->BtnExecuteStopClick();
  time_.Advance(20'000);

  ASSERT_EQ(ports_.Mails.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string>& body = ports_.Mails[i].second;
    EXPECT_EQ(body[4], "Alarm for negative test result of one single test:");
    EXPECT_EQ(body[5], "*** Complete test results are attached. ***");
    const std::string test = "Test " + std::to_string(i + 1) + "/3 with 10.0.0." + std::to_string(i + 1) +
                             ", Testtype: G.711 (20ms), Testlength: 10sec";
    EXPECT_TRUE(Has(body, test));
    EXPECT_EQ(body.size(), 10u) << "header, the test, its received and pseudo loss lines";
    EXPECT_TRUE(Has(body, std::string("Received: 400    Loss: 100 (20.0%)")));
    EXPECT_TRUE(Has(body, std::string("Pseudo loss: 0 (0.0%)")));
  }
  EXPECT_EQ(runner().LossFailures, 2);
  // The results file must exist once the mails have gone, since they carry it as an attachment.
  EXPECT_TRUE(std::filesystem::exists(results_->Files.GetLastResultsFileName()))
      << "the attachment was saved before the mail went";
}

// The first test (UDP, four connections, graphics on) gets answers. The client goes silent at
// 9,000 ms, so the second test, whose cancel time is 0, receives nothing during its 10 s.
TEST_F(RunnerTest, ATestWithFramesIsExportedAndGetsItsPageWhenAsked) {
  conf_->CheckBoxExportToSQLite.SetChecked(true);
  conf_->LMDFileOpenEditSQLiteDatabaseName.SetText(TempPath("db/results.db"));
  WriteSequence("Export", {Line("10.0.0.1", "UDP:7", "10", "10", "G.711 (20ms)", "207", "20", "4", "0", "X"),
                           Line("10.0.0.2", "ICMP", "10", "0")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(9'000);
  EchoClientSilent();  // for the second test
  time_.Advance(11'000);
  ASSERT_FALSE(runner().Running);

  // Only the test with frames goes to the database. The "(X4)" appended to its type records the
  // four connections.
  ASSERT_EQ(ports_.Exported.size(), 1u) << "a test without frames is not exported";
  const TDatabaseTestRecord& r = ports_.Exported[0];
  EXPECT_EQ(r.Client, "10.0.0.1");
  EXPECT_EQ(r.Mode, "UDP:7");
  EXPECT_EQ(r.TestType, "G.711 (20ms)(X4)");
  EXPECT_EQ(r.AvgDelay, 5u);
  EXPECT_EQ(r.MaxJitter, 3u);
  ASSERT_EQ(ports_.Pages.size(), 1u) << "only the test that asked for graphics and had answers";
  const RecordingRunnerPorts::PageCall& page = ports_.Pages[0];
  const std::string resultsPage = results_->Files.GetResultsFileName();
  // The pages go into a folder named after the results file without its extension.
  EXPECT_EQ(page.Folder, ChangeFileExt(resultsPage, ""));
  EXPECT_TRUE(std::filesystem::is_directory(page.Folder));
  // The prefix names the client and the time the test was planned to end: start + 10 s.
  const std::optional<LocalDateTime> start = ParseDateTimeText(Cell(1, TResultRow::StartTime));
  ASSERT_TRUE(start);
  LocalDateTime end = *start;
  // Adding 10 can push the seconds past 59; NormalizeDateTime carries the overflow.
  end.Second += 10;
  std::string endText = NormalizeDateTime(end).TimeText();
  // Colons become underscores, so the time can stand in a file name.
  std::replace(endText.begin(), endText.end(), ':', '_');
  EXPECT_EQ(page.Prefix, "10.0.0.1-" + endText + "-");
  EXPECT_EQ(page.Title, "Graphics for Corvameter single Echo Test");
  EXPECT_TRUE(page.Options.ReceivedPercentage && page.Options.DelayPerInterval && page.Options.JitterPerInterval &&
              page.Options.DelayDistribution && page.Options.JitterDistribution);
  EXPECT_FALSE(page.Options.UseGif || page.Options.WrittenAt || page.Options.IncludeLog);
  EXPECT_EQ(page.Options.ReceivedSequence, conf_->CheckBoxAutoOpenMissingPacketGraphOnProfileStart.Checked());
  EXPECT_EQ(page.Options.PacketDelays, conf_->CheckBoxAutoOpenDelayGraphOnProfileStart.Checked());
  EXPECT_EQ(page.Info.rfind("Name of Test-Sequence: Export<BR>\r\nCustomername: LABNET<BR>\r\nClient: 10.0.0.1<P>\r\n"
                            "<table border=\"1\"",
                            0),
            0u)
      << page.Info;
  // The cell links to the page by a relative path (folder name, prefix, RESULTS.HTML), encoded for
  // a link.
  const std::string link = FileNamePart(page.Folder) + "/" + page.Prefix + "RESULTS.HTML";
  EXPECT_EQ(Cell(1, TResultRow::ClientAddress), "<A HREF=\"" + EncodeLinkPath(link) + "\">10.0.0.1</A>");
  EXPECT_EQ(Cell(2, TResultRow::ClientAddress), "10.0.0.2");
}

// Slashes and the ".." pair no longer appear in the page prefix. The client shows HTML-escaped on
// its page and in its result cell, and the second test's page is written with PageFails set.
TEST_F(RunnerTest, AHostileClientNameIsTextOnItsPageAndCannotLeaveThePagesFolder) {
  conf_->CheckBoxAutoOpenMissingPacketGraphOnProfileStart.SetChecked(true);
  conf_->CheckBoxAutoOpenDelayGraphOnProfileStart.SetChecked(false);
  const std::string client = "<script>alert(1)</script>/..";
  WriteSequence("Hostile", {Line(client, "ICMP", "10", "10", "G.711 (20ms)", "207", "20", "1", "0", "X"),
                            Line("10.0.0.2", "ICMP", "10", "10", "G.711 (20ms)", "207", "20", "1", "0", "X")});
  ports_.PageFails = false;
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  // At 10,500 ms the first test and its page are done and the second test is running.
  time_.Advance(10'500);
  ports_.PageFails = true;  // the second page cannot be written
  time_.Advance(11'000);
  ASSERT_FALSE(runner().Running);

  ASSERT_EQ(ports_.Pages.size(), 2u);
  const RecordingRunnerPorts::PageCall& page = ports_.Pages[0];
  EXPECT_EQ(page.Prefix.find('/'), std::string::npos) << page.Prefix;
  EXPECT_EQ(page.Prefix.find(".."), std::string::npos) << page.Prefix;
  EXPECT_EQ(page.Prefix.rfind("<script>alert(1)<_script>__.-", 0), 0u) << page.Prefix;
  EXPECT_TRUE(page.Options.ReceivedSequence);
  EXPECT_FALSE(page.Options.PacketDelays);
  EXPECT_EQ(page.Info.find("<script>"), std::string::npos) << page.Info;
  EXPECT_NE(page.Info.find("Client: &lt;script&gt;alert(1)&lt;/script&gt;/..<P>"), std::string::npos) << page.Info;

  const std::string cell = Cell(1, TResultRow::ClientAddress);
  EXPECT_EQ(cell.rfind("<A HREF=\"", 0), 0u) << cell;
  EXPECT_NE(cell.find("\">&lt;script&gt;alert(1)&lt;/script&gt;/..</A>"), std::string::npos) << cell;
  EXPECT_EQ(Cell(2, TResultRow::ClientAddress), "10.0.0.2") << "a page not written gets no link";
  const std::string resultsPage = results_->Files.ResultsPageHtml();
  EXPECT_EQ(resultsPage.find("<script>"), std::string::npos);
}

// With an empty type, no pseudo-loss threshold is set, and the type cell is built from the delay
// and the packet length.
TEST_F(RunnerTest, AnUnknownTestTypeCountsNoPseudoLoss) {
  WriteSequence("Own", {Line("10.0.0.9", "ICMP", "10", "5", "", "300", "25")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  EXPECT_EQ(published_.PseudoLossThreshold, 0u);
  EXPECT_EQ(Cell(1, TResultRow::TestTypeName), "Delay: 25 Pktlen: 300");
  EXPECT_EQ(form_->StatusBarTest0.Caption(), "Testtype: 300, Delay: 25, Testlength: 10sec");
}

// Each test's call-quality estimate: its codec from the test type's name, the type's
// interval, real and pseudo loss, the microsecond round trips where the receiver has
// them. It goes into one more log line after the test's own, into the record the results
// keep by test number, and to whoever follows the run, with the test's row.
TEST_F(RunnerTest, EachTestGetsItsCallQualityInTheLogTheResultsAndItsReport) {
  WriteSequence("Voice", {Line("10.0.0.1"), Line("10.0.0.9", "ICMP", "10", "5", "", "300", "25"),
                          Line("10.0.0.3", "UDP:1720", "10", "5", "G.729 (30ms)", "79", "30")});
  // 480 answered and 20 lost is 4 % of 500. Five pseudo losses add 1 %.
  EchoClientAnswers(480, 20);
  receiver_.Preset.PseudoLossCount = 5;
  receiver_.Preset.DelayCount = 480;
  receiver_.Preset.DelayUsCount = 480;
  receiver_.Preset.MinDelayUs = 4100;
  receiver_.Preset.AvgDelayUs = 4900;
  receiver_.Preset.MaxDelayUs = 9000;
  receiver_.Preset.AvgJitterUs = 700;
  form_->BtnExecuteStopClick();
  // Three 10-second tests take 30,000 ms.
  time_.Advance(30'000);
  ASSERT_FALSE(runner().Running);

  // Loss 4 % + 1 % pseudo loss. G.711: Ta = 2.45 + 1.4 + 20 = 23.85, Ie,eff = 95 * 5 / 30.1:
  // R 76.847, MOS 3.8995. G.729: Ta = 2.45 + 1.4 + 30 + 5, Ie,eff = 11 + 84 * 5 / 24: R 63.768,
  // MOS 3.2928.
  const std::string us = "; round trip 4100/4900/9000 \xC2\xB5s (min/avg/max), jitter 700 \xC2\xB5s";
  const std::string expected[] = {
      "Call quality (estimated, G.711): R 76.8 (medium), MOS 3.90, one-way delay 23.9 ms" + us,
      "Call quality: no estimate (codec unknown)" + us,
      "Call quality (estimated, G.729): R 63.8 (low), MOS 3.29, one-way delay 38.9 ms" + us,
  };
  const std::vector<std::string> log = ResultLog();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::string& line = expected[n - 1];
    const auto at = std::find(log.begin(), log.end(), line);
    ASSERT_NE(at, log.end());
    // The test's own lines end with its judgement (a test without a type has no limits);
    // the blank line still closes the test.
    EXPECT_EQ(*(at - 1), n == 2 ? "Test completed. Result: successfull."
                                : "   maximum packet loss (real + pseudo loss) exceeded.");
    EXPECT_EQ(*(at + 1), "");

    // The results keep the quality record under the test number as text, "1" to "3".
    const TTestQuality& kept = results_->Table.Quality.at(std::to_string(n));
    EXPECT_EQ(CallQualityLogLine(kept), line);
    EXPECT_EQ(kept.Client, Cell(n, TResultRow::ClientAddress));
    EXPECT_EQ(kept.TestType, Cell(n, TResultRow::TestTypeName));

    const TFinishedTest& told = ports_.Finished.at(n - 1);
    EXPECT_EQ(CallQualityLogLine(told.Quality), line);
    // The row the followers receive must match the results table cell by cell.
    for (int c = 0; c < kResultColumns; ++c) EXPECT_EQ(told.Cells[c], Cell(n, c)) << c;
  }
}

// At 86,400 s the test is in the top duration band: interval 30 and at least 2880 points. 1000
// points is raised to 2880.
TEST_F(RunnerTest, ADayLongTestUsesTheThirtySecondIntervalAndRunsItsWholeDay) {
  conf_->SpinEditMaxPointsGraphReceivedPercentage.SetValue(1000);
  WriteSequence("Day", {Line("10.0.0.1", "ICMP", "86400", "0")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  ASSERT_TRUE(runner().Running);
  EXPECT_EQ(receiver_.Interval, 30);
  EXPECT_EQ(conf_->SpinEditMaxPointsGraphReceivedPercentage.Value(), 2880);
  EXPECT_GE(conf_->SpinEditMaxPointsGraphJitterAndDelayPerInterval.Value(), 2880);
  time_.Advance(3600'000);
  EXPECT_EQ(form_->StatusBarSequence1.Caption(), "10:00:01 / 23:00:01");
  // One millisecond short of a full day, the test timer still runs.
  time_.Advance(86400'000 - 3600'000 - 1);
  EXPECT_TRUE(runner().TestTimer().Active());
  time_.Advance(1);
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Completed.");
}

// The only test is refused, so no test is left, the sender is never started, and the status bar
// says so.
TEST_F(RunnerTest, ATestLongerThanADayIsRefusedAndNothingRuns) {
  WriteSequence("Long", {Line("10.0.0.1", "ICMP", "90000")});
  form_->BtnExecuteStopClick();
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Invalid Testlength in Profile: \"90000\"!  Has to be within 1 seconds and 24 hours."});
  EXPECT_EQ(form_->StatusBarSequence0.Caption(), "N o   t e s t   s e q u e n c e   i n   p r o f i l e");
  EXPECT_EQ(sender_.Starts, 0u);
}

// With a cancel time of 10 and no answer, the test ends at 11,000 ms and not before. It counts as
// both no answer and failed.
TEST_F(RunnerTest, SilenceEndsATestAfterItsCancelTime) {
  WriteSequence("Silent", {Line("10.0.0.1", "ICMP", "60", "10")});
  EchoClientSilent();
  form_->BtnExecuteStopClick();
  time_.Advance(10'999);
  EXPECT_TRUE(runner().TestTimer().Active());
  time_.Advance(1);
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "No answer packet received. ");
  EXPECT_EQ(runner().NoAnswer, 1);
  EXPECT_EQ(runner().Failed, 1);
  EXPECT_TRUE(ResultLogHas("No answer packet received!"));
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Warning", "10.0.0.1", "No answer packet received. "}));
  EXPECT_TRUE(ResultLogHas("Sequence finished. 0 Test(s) successful, 1 failed. Failures reasons: No answer packet: 1"));
}

// With cancel time 0, silence never ends the test, which runs its full 60 s.
TEST_F(RunnerTest, ACancelTimeOfZeroNeverCancels) {
  WriteSequence("Patient", {Line("10.0.0.1", "ICMP", "60", "0")});
  EchoClientSilent();
  form_->BtnExecuteStopClick();
  time_.Advance(59'999);
  EXPECT_TRUE(runner().TestTimer().Active());
  time_.Advance(1);
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "No packet rcvd.");
}

// From the cases, a test is stopped early when its losses exceed both 10 and a tenth of the frames
// received: 50 ok with 11 lost is early (11 > 10 and 11 > 5), while 200 ok with 20 lost is a
// cancel (20 is not above 20).
TEST_F(RunnerTest, AClientFallingSilentEndsTheTestByHowMuchWentMissing) {
  struct Case {
    uint32_t Ok;
    uint32_t Lost;
    uint64_t LastAnswerMs;  // after the test's start
    uint64_t EndsAtMs;
    std::string Reason;
  };
  const std::string early = "Test early stopped. More than 10% frames missing. ";
  const std::string cancelled = "Test cancelled. No packet received for 11 seconds.";
  const std::vector<Case> cases = {
      {100, 50, 0, 11'000, early},
      {100, 5, 0, 11'000, cancelled},
      // Ten lost frames, or a tenth of those received, are still a cancel.
      {50, 10, 0, 11'000, cancelled},
      {50, 11, 0, 11'000, early},
      {200, 20, 0, 11'000, cancelled},
      {200, 21, 0, 11'000, early},
      // The silence is counted from the last frame, not from the start.
      {100, 5, 1'000, 12'000, cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Ok) + " ok, " + std::to_string(c.Lost) + " lost, silent after " +
                 std::to_string(c.LastAnswerMs) + " ms");
    WriteSequence("Fading", {Line("10.0.0.1", "ICMP", "60", "10")});
    EchoClientAnswers(c.Ok, c.Lost);
    // Answers stop LastAnswerMs after the start, and the 11 s of silence are counted from there:
    // 1,000 + 11,000 = 12,000.
    receiver_.AnswerUntilTick = time_.TickCount() + c.LastAnswerMs;
    form_->BtnExecuteStopClick();
    // One millisecond before its end the test must still run.
    time_.Advance(c.EndsAtMs - 1);
    ASSERT_TRUE(runner().Running);
    time_.Advance(1);
    EXPECT_FALSE(runner().Running);
    EXPECT_EQ(Cell(1, TResultRow::ResultText), c.Reason);
    EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Warning", "10.0.0.1", c.Reason}));
    EXPECT_EQ(runner().NotCompleted, 1) << "a cancelled test with frames is judged as not completed";
  }
}

// Refuse {true} refuses the first start only. Test 1 ends at once with nothing received and
// without starting the receiver. The next start comes 100 ms later, after the free disk space has
// been checked.
TEST_F(RunnerTest, ASenderThatCannotStartEndsItsTestAndTheNextFollowsAfter100Ms) {
  // Sender entries reach the log only with this setting on.
  log_->Settings.ShowLogmessagesSender = true;
  WriteSequence("Gap", {Line("10.0.0.9"), Line("10.0.0.2")});
  EchoClientAnswers();
  sender_.Refuse = {true};
  form_->BtnExecuteStopClick();

  // The entry carries the sender's own error text.
  EXPECT_TRUE(Has(Entries(), LogEntry{"Sender_Status", "", "Could not start sender: " + sender_.Error}));
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Couldn´t reach IP-Address ");
  EXPECT_EQ(Cell(1, TResultRow::FramesOk), "0");
  EXPECT_EQ(runner().NoAnswer, 1);
  EXPECT_EQ(receiver_.Starts, 0);
  time_.Advance(99);
  EXPECT_EQ(sender_.Starts, 1u);
  time_.Advance(1);
  EXPECT_EQ(sender_.Starts, 2u);
  EXPECT_EQ(runner().CurrentTest, 2);
  EXPECT_FALSE(ports_.Asked.empty()) << "the disk was looked at before going on";
  // The second test gets its 10 s, and the summary counts one pass and one no-answer.
  time_.Advance(10'000);
  EXPECT_TRUE(ResultLogHas("Sequence finished. 1 Test(s) successful, 1 failed. Failures reasons: No answer packet: 1"));
}

// After the one 10-second test, loop 2 starts. The counters keep counting across loops, but the
// results table and the log start over.
TEST_F(RunnerTest, EndlessModeStartsTheNextLoopWithTheCountersRunningOn) {
  form_->CheckBoxEndless.SetChecked(true);
  WriteSequence("Loop", {Line("10.0.0.1")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(10'000);

  EXPECT_TRUE(runner().Running);
  EXPECT_EQ(runner().LoopCount, 2);
  EXPECT_EQ(runner().Successful, 1);
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "", "Endless testing. Starting loop 2"}));
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "10.0.0.1",
                                      "Loop 2 Test 1/1 with 10.0.0.1. Testtype: G.711 (20ms), Testlength: 10sec"}));
  EXPECT_EQ(results_->Table.TestRowCount(), 1) << "each loop has a table of its own";
  EXPECT_FALSE(ResultLogHas("Test completed. Result: successfull.")) << "and a log of its own";

  // Another 10 s ends loop 2 and starts loop 3, with Successful now at 2.
  time_.Advance(10'000);
  EXPECT_EQ(runner().LoopCount, 3);
  EXPECT_EQ(runner().Successful, 2);
  EXPECT_EQ(runner().ResultSummary(), "2 Test(s) successful, 0 failed.");
}

// Every start is refused, so each loop ends the moment it begins. Only the 100 ms pause separates
// two starts.
TEST_F(RunnerTest, AnEndlessSequenceOfOneUnreachableTestPausesBetweenLoops) {
  form_->CheckBoxEndless.SetChecked(true);
  WriteSequence("Away", {Line("10.0.0.9")});
  sender_.Refuse = std::vector<bool>(100, true);
  form_->BtnExecuteStopClick();
  EXPECT_EQ(sender_.Starts, 1u);
  time_.Advance(100);
  EXPECT_EQ(sender_.Starts, 2u);
  EXPECT_EQ(runner().LoopCount, 3);
  EXPECT_EQ(runner().NoAnswer, 2);
}

// --- Stopping ---------------------------------------------------------------------------

TEST_F(RunnerTest, StopWritesTheRunningTestAndStopsEverything) {
  WriteSequence("Stop", {Line("10.0.0.1"), Line("10.0.0.2")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(3'000);
  form_->BtnExecuteStopClick();

  EXPECT_FALSE(runner().Running);
  EXPECT_FALSE(published_.Running);
  EXPECT_FALSE(sender_.Sending);
  EXPECT_FALSE(receiver_.Running());
  EXPECT_FALSE(runner().DisplayTimer().Active());
  EXPECT_FALSE(runner().TestTimer().Active());
  EXPECT_EQ(sender_.Tos, 0);
  EXPECT_FALSE(sender_.Locked);
  EXPECT_EQ(sender_.Error, "Profile Tests manually stopped.");
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Testsequence manually stopped.");
  EXPECT_EQ(Cell(1, TResultRow::DurationSecs), "3.0");
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "", "Testsequence manually stopped."}));
  EXPECT_EQ(form_->BtnExecuteStop.Caption(), "Execute");
  EXPECT_EQ(form_->StatusBarSequence0.Caption(), "");
  EXPECT_TRUE(dialogs_.Messages.empty()) << "a table of one test is not offered for saving";
  time_.Advance(20'000);
  EXPECT_EQ(sender_.Starts, 1u);
}

// At 12,000 ms test 2 is running. "No" keeps the run going. "Yes" stops it and then asks about
// saving, answered "No", which is why three boxes appear in all.
TEST_F(RunnerTest, ClosingTheWindowAsksAndNoKeepsTheSequenceRunning) {
  WriteSequence("Close", {Line("10.0.0.1"), Line("10.0.0.2"), Line("10.0.0.3")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(12'000);

  dialogs_.Answers = {MsgResult::No};
  EXPECT_FALSE(form_->FormCloseQuery());
  EXPECT_TRUE(runner().Running);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Stop current test sequence ?");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);

  dialogs_.Answers = {MsgResult::Yes, MsgResult::No};
  const uint64_t before = time_.TickCount();
  EXPECT_TRUE(form_->FormCloseQuery());
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(Cell(2, TResultRow::ResultText), "Testsequence stopped, because Profile Test Window has been closed.");
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Completed.");
  ASSERT_EQ(dialogs_.Messages.size(), 3u);
  EXPECT_EQ(dialogs_.Messages[2].Text, "Save results to HTML file?");
  // Closing waits at least 500 ms of virtual time.
  EXPECT_GE(time_.TickCount() - before, 500u);
}

// At 11,000 ms two rows exist; 998 more fill the table to its 1000. When test 2 ends at 20,000 ms
// there is no room for test 3, so the run stops after two starts.
TEST_F(RunnerTest, AFullResultsTableStopsTheSequenceAndKeepsItsRows) {
  WriteSequence("Full", {Line("10.0.0.1"), Line("10.0.0.2"), Line("10.0.0.3")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(11'000);
  // Rows of other tests fill the table up while test 2 runs.
  for (int i = 0; i < 998; ++i) ASSERT_TRUE(results_->Table.AppendResultRow());
  ASSERT_EQ(results_->Table.TestRowCount(), 1000);
  time_.Advance(9'000);

  const std::string text = "Result Grid can hold max. 1000 Tests. Testsequence stopped.";
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(sender_.Starts, 2u);
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Warning", "", text}));
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Text, text);
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Warning);
  EXPECT_EQ(results_->Table.TestRowCount(), 1000);
  EXPECT_EQ(Cell(1, TResultRow::ResultText), "Completed.");
  EXPECT_EQ(Cell(1, TResultRow::ClientAddress), "10.0.0.1");
}

TEST_F(RunnerTest, AnUnattendedRunStoppedForLackOfDiskSpaceEndsTheProgram) {
  const std::string file = folders_.ProfilesDir + "Night.nts";
  // The file is written here with its own numbers after the header; the Line calls give the cells
  // after the number.
  WriteFile(file, std::string(kHeader) + "\r\n1|" + Line("10.0.0.1") + "\r\n2|" + Line("10.0.0.2") + "\r\n");
  sender_.Refuse = {true};
  // 1,000 KB is below the 10 MB stop limit.
  ports_.FreeKb = 1'000;
  ASSERT_EQ(form_->RunFromStartParameters({"corv", "PROFILE:Night.nts"}), TFormProfileMode::TUnattendedStart::Started);
  EXPECT_FALSE(Has(ports_.Calls, std::string("EndProgram")));
  // The disk check before the second test stops the run, and only then does the program end.
  time_.Advance(100);
  EXPECT_FALSE(runner().Running);
  EXPECT_TRUE(Has(ports_.Calls, std::string("EndProgram")));
  // The test whose sender did not start is told with nothing received, then why the run
  // stopped.
  ASSERT_EQ(ports_.Finished.size(), 1u);
  EXPECT_FALSE(ports_.Finished[0].Answered);
  EXPECT_EQ(ports_.Finished[0].Received, 0u);
  ASSERT_EQ(ports_.Ended.size(), 1u);
  EXPECT_EQ(ports_.Ended[0],
            "stop: Less than 10 MB free on drive, where data should be saved. Execution of Corvameter profile has "
            "been stopped. 0 Test(s) successful, 1 failed. Failures reasons: No answer packet: 1");
}

// A file holding only the header has no test to run, so the program ends at once.
TEST_F(RunnerTest, AnUnattendedFileWithoutTestsEndsTheProgramAtOnce) {
  WriteFile(folders_.ProfilesDir + "Empty.nts", std::string(kHeader) + "\r\n");
  ASSERT_EQ(form_->RunFromStartParameters({"corv", "PROFILE:Empty.nts"}), TFormProfileMode::TUnattendedStart::NoTest);
  EXPECT_FALSE(runner().Running);
  EXPECT_TRUE(Has(ports_.Calls, std::string("EndProgram")));
}

TEST_F(RunnerTest, ANewDaySavesAndClearsTheProgramLogOnce) {
  WriteSequence("Midnight", {Line("10.0.0.1", "ICMP", "60", "0")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  time_.Advance(2'000);
  time_.StepDateTime(14LL * 3600 * 1000);  // 10:00 becomes 00:00 of the next day
  time_.Advance(1'000);
  // The log is saved to the day's table file and cleared once, and the run goes on.
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Status", "", "Log cleared for 15.12.2026"}));
  EXPECT_TRUE(std::filesystem::exists(log_->DayTablePath(LocalDateTime{2026, 12, 15})));
  const std::size_t entries = Entries().size();
  time_.Advance(5'000);
  EXPECT_EQ(Entries().size(), entries) << "the log is cleared once per day";
  EXPECT_TRUE(runner().Running);
}

// Every start is refused, so a new test follows every 100 ms: three starts by 200 ms. 15,000 KB
// lies between the 10 MB and 20 MB limits, so there is one warning and the run continues. At 9,000
// KB the next check stops it before a fourth start.
TEST_F(RunnerTest, LowDiskSpaceWarnsOnceAtTwentyMegabytesAndStopsAtTen) {
  WriteSequence("Disk", {Line("10.0.0.1"), Line("10.0.0.2"), Line("10.0.0.3"), Line("10.0.0.4")});
  sender_.Refuse = std::vector<bool>(10, true);
  ports_.FreeKb = 15'000;
  form_->BtnExecuteStopClick();
  time_.Advance(200);
  EXPECT_TRUE(runner().Running);
  EXPECT_EQ(sender_.Starts, 3u);
  const LogEntry warning{"Prg_Warning", "", "Less than 20 MB free on drive, where data should be saved."};
  const std::vector<LogEntry> entries = Entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), warning), 1);
  // The first space query is for the results folder.
  EXPECT_EQ(ports_.Asked.front(), folders_.ResultsDir);

  ports_.FreeKb = 9'000;
  time_.Advance(100);
  EXPECT_FALSE(runner().Running);
  EXPECT_EQ(sender_.Starts, 3u);
  EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Error", "",
                                      "Less than 10 MB free on drive, where data should be saved. Execution of "
                                      "Corvameter profile has been stopped."}));
}

// --- Summary, broadcast device, start parameter -----------------------------------------

TEST_F(RunnerTest, TheSummaryNamesEveryReasonThatCounted) {
  // Counters are set directly, so only the summary text is checked. Reasons with a count of 0
  // (delay here) are left out, and each named one is followed by two blanks.
  runner().Successful = 4;
  runner().Failed = 6;
  runner().LossFailures = 1;
  runner().JitterFailures = 2;
  runner().NotCompleted = 1;
  runner().NoAnswer = 2;
  runner().SetResultSummary("Tests running");
  EXPECT_EQ(runner().ResultSummary(),
            "Tests running. 4 Test(s) successful, 6 failed. Failures reasons: Loss: 1  Jitter: 2  Not completed: 1  "
            "No answer packet: 2");
  EXPECT_EQ(results_->Table.Info.ResultSummary, runner().ResultSummary());
}

// The line is split at ":". The name is trimmed but keeps its inner blanks, and blanks inside the
// number are removed ("1 200" reads 1200). A missing ":" or a number that does not read gives load
// 0 and a Prg_Error. The published flag is on only when the load is above 0.
TEST_F(RunnerTest, TheBroadcastDeviceIsReadFromTheChosenLine) {
  struct Case {
    std::string Line;
    std::string Name;
    uint32_t Load;
    std::string Error;
  };
  const std::string intro =
      "Inlavid entry for max. broadcastload in file " + folders_.ConfigDir + "Devices_max_Broadcastload.txt: \n\"";
  const std::string format = "\nCorrect format <Device_Name> : <Max_Packetload_per_sec>";
  const std::vector<Case> cases = {
      {"IP200 : 150", "IP200", 150, ""},
      {"Phone  X 2  :  1 200", "Phone  X 2", 1200, ""},
      {"IP200 150", "", 0, intro + "IP200 150\" (: missing)" + format},
      {"IP200 : many", "", 0, intro + "IP200 : many\" (invalid <Max_Packetload_per_sec>)" + format},
  };
  form_->CheckBoxConsiderBroadcastLoad.SetChecked(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    log_->ResetProgramLog();
    form_->ComboBoxConsiderBroadcastLoad.SetText(c.Line);
    runner().ReadBroadcastDevice();
    EXPECT_EQ(runner().BroadcastDeviceName, c.Name);
    EXPECT_EQ(runner().BroadcastDeviceMaxLoad, c.Load);
    EXPECT_EQ(published_.BroadcastDeviceMaxLoad, c.Load);
    EXPECT_EQ(published_.CheckBoxConsiderBroadcastLoad, c.Load > 0);
    if (!c.Error.empty()) {
      EXPECT_TRUE(Has(Entries(), LogEntry{"Prg_Error", "", c.Error}));
    }
  }
  // With the option off, the line is not read and the load stays 0.
  form_->CheckBoxConsiderBroadcastLoad.SetChecked(false);
  form_->ComboBoxConsiderBroadcastLoad.SetText("IP200 : 150");
  runner().ReadBroadcastDevice();
  EXPECT_EQ(runner().BroadcastDeviceMaxLoad, 0u);
}

// Each non-blank line of the device file becomes a choice.
TEST_F(RunnerTest, TheDeviceChoiceIsFilledFromItsFile) {
  WriteFile(folders_.ConfigDir + "Devices_max_Broadcastload.txt", "IP200 : 150\r\nSwitch 8 : 4000\r\n\r\n");
  form_->LoadBroadcastDevices();
  EXPECT_EQ(form_->ComboBoxConsiderBroadcastLoad.Items(), (std::vector<std::string>{"IP200 : 150", "Switch 8 : 4000"}));
}

// The "profile:" prefix is accepted in either case, and the name comes back without its extension.
// A missing file and a missing parameter each show their own box.
TEST_F(RunnerTest, TheProfileParameterNamesTheSequenceOrSaysWhatIsWrong) {
  WriteSequence("Night", {Line("10.0.0.1")});
  std::string name;
  EXPECT_TRUE(runner().ReadProfileParameter({"corv", "profile:Night.nts"}, name));
  EXPECT_EQ(name, "Night");
  EXPECT_FALSE(runner().ReadProfileParameter({"corv", "PROFILE:Day.nts"}, name));
  EXPECT_FALSE(runner().ReadProfileParameter({"corv", "ECHO"}, name));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Parameter Profile File \"" + folders_.ProfilesDir + "Day.nts\" not found!",
                                      "PROFILE:<Filename> parameter missing!"}));
}

// A full path names a file outside the profiles folder; the form shows the name only, and the
// program ends once the single 10-second test has run.
TEST_F(RunnerTest, AnUnattendedSequenceFromAnotherFolderRunsAndEndsTheProgram) {
  const std::string elsewhere = TempPath("elsewhere/");
  std::filesystem::create_directories(elsewhere);
  WriteFile(elsewhere + "Night.nts", std::string(kHeader) + "\r\n1|" + Line("10.0.0.1") + "\r\n");
  EchoClientAnswers();
  ASSERT_EQ(form_->RunFromStartParameters({"corv", "PROFILE:" + elsewhere + "Night.nts"}),
            TFormProfileMode::TUnattendedStart::Started);
  EXPECT_EQ(form_->EditProfilename.Text(), "Night");
  EXPECT_TRUE(runner().Running);
  EXPECT_FALSE(Has(ports_.Calls, std::string("EndProgram")));
  time_.Advance(10'000);
  EXPECT_FALSE(runner().Running);
  EXPECT_TRUE(Has(ports_.Calls, std::string("EndProgram")));
}

}  // namespace
}  // namespace corv::testing
