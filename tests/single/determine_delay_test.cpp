// The minimal-delay test over the real sender, receiver and timer jobs in virtual time:
// a fake echoing station sends every frame the sender puts on the wire straight back
// (addresses exchanged), optionally dropping some, so that the receiver counts what
// came back exactly as with a real echo.
#include "single/form_determine_delay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "echo_station_fixture.h"

namespace corv::testing {
namespace {

// The station the fixture's sender targets; the echo station label, the limits file line and the
// expected result captions are all built from its text form.
constexpr TMacAddress kPeerMac = kEchoTestPeerMac;

// Each test drives the minimal-delay window as a user would, lets virtual time run, and then reads
// the outcome back from the memo's status lines, the result captions and the limits file.
class DetermineDelayTest : public EchoStationTest {
 protected:
  // Opens the window through the sender's button, as the user does, and starts a series.
  void StartSeries(TDetermineDelayMode mode, int startDelay = 100, int startLength = 100, int addLength = 10) {
    Sender().BtnDetermineMinDelay.Click();
    // An ASSERT in a helper returning void ends only the helper, so a window that failed to open
    // stops the setup here while the calling test carries on with its own checks.
    ASSERT_TRUE(Window().Visible());
    // The enum value is used directly as the radio item index, so the item order and the
    // enumerators must stay in step.
    Window().RadioGroupTestMode.SetItemIndex(static_cast<int>(mode));
    Window().SpinEditStartSendDelay.SetValue(startDelay);
    Window().SpinEditStartPacketLength.SetValue(startLength);
    Window().SpinEditAddPacketLength.SetValue(addLength);
    // The defaults give a first test of 100 ms delay with 100 byte frames and a length step of 10
    // bytes, as the expected start lines show.
    Window().BitBtnStartTest.Click();
    ASSERT_TRUE(Window().SeriesRunning());
  }
  void RunUntilSeriesEnds() {
    // Virtual time moves one second per step, for at most 600 steps, and stops early once the
    // series ends; a series still running after ten virtual minutes fails the assertion below.
    for (int seconds = 0; seconds < 600 && Window().SeriesRunning(); ++seconds) time_.Advance(1000);
    ASSERT_FALSE(Window().SeriesRunning());
  }

  // The memo's texts without their "hh:mm:ss : " prefix (each line must have one).
  std::vector<std::string> StatusTexts() {
    static const std::regex prefix("^[0-9]{2}:[0-9]{2}:[0-9]{2} : ");
    std::vector<std::string> texts;
    for (const auto& line : Window().MemoStatus.Lines()) {
      EXPECT_TRUE(std::regex_search(line, prefix)) << line;
      EXPECT_LE(line.size(), TFormDetermineDelay::MaxStatusLineLength) << line;
      // The prefix "hh:mm:ss : " is exactly 11 characters, so this keeps only the message.
      texts.push_back(line.substr(11));
    }
    return texts;
  }
  // The delays of the tests started, in order.
  std::vector<int> TestedDelays() {
    // Only the first group, the delay, is collected; the packet length in the second group is
    // ignored here.
    static const std::regex start("^Starting Test with ([0-9]+)msec Delay and ([0-9]+) Byte Packets$");
    std::vector<int> delays;
    std::smatch m;
    for (const auto& text : StatusTexts()) {
      if (std::regex_match(text, m, start)) delays.push_back(std::stoi(m[1]));
    }
    return delays;
  }
  std::vector<std::string> StartLines() {
    std::vector<std::string> lines;
    for (const auto& text : StatusTexts()) {
      // rfind with position 0 can only match at the start, so this keeps the lines that begin with
      // "Starting Test".
      if (text.rfind("Starting Test", 0) == 0) lines.push_back(text);
    }
    return lines;
  }
  // The state expected after any end of a series, whether finished, cancelled by the user, ended
  // for lack of answer or stopped by closing: nothing sends or counts, no next test is scheduled,
  // and the buttons are back to start enabled, stop disabled.
  void ExpectEverythingStopped() {
    EXPECT_FALSE(Sender().SenderRunning());
    EXPECT_FALSE(Receiver().Running());
    EXPECT_FALSE(Window().TestRunning());
    EXPECT_FALSE(Window().TimerNextTest()->Active());
    EXPECT_TRUE(Window().BitBtnStartTest.Enabled());
    EXPECT_FALSE(Window().BitBtnStopTest.Enabled());
  }
  // The file exists only after the window was closed with a result, so several tests check its
  // absence before FormClose and its one line after it.
  std::string LimitsFile() { return TempPath("ADDR-LIM.TXT"); }
};

TEST(DetermineDelayStepTest, StepsByDelay) {
  // Pairs of delay and expected step, taken at both ends of each band: above 100 ms the step is
  // 50, 51 to 100 give 20, 26 to 50 give 10, 16 to 25 give 5, 11 to 15 give 2, and 10 down to 1
  // give 1.
  const std::vector<std::pair<int, int>> cases = {{10000, 50}, {101, 50}, {100, 20}, {51, 20}, {50, 10}, {26, 10},
                                                  {25, 5},     {16, 5},   {15, 2},   {11, 2},  {10, 1},  {1, 1}};
  for (const auto& [delay, step] : cases) EXPECT_EQ(TFormDetermineDelay::DelayStep(delay), step) << delay;
}

TEST_F(DetermineDelayTest, ShowingTheWindowResetsItAndNamesTheStation) {
  // The stale line must be gone once the window is shown through the sender's button.
  Window().MemoStatus.Add("old line");
  Sender().BtnDetermineMinDelay.Click();
  ASSERT_TRUE(Window().Visible());
  EXPECT_EQ(Window().LblEchoStation.Caption(), "MAC-Address of echoing station: " + MacToText(kPeerMac));
  EXPECT_TRUE(Window().MemoStatus.Lines().empty());
  EXPECT_TRUE(Window().BitBtnStartTest.Enabled());
  EXPECT_FALSE(Window().BitBtnStopTest.Enabled());
  EXPECT_EQ(Window().LblResultDelay.Caption(), "-- -- --");
  EXPECT_EQ(Window().LblResultPacketLength.Caption(), "-- -- -- --");
  // The shared state's Active flag follows the window: set while shown, cleared by FormClose.
  EXPECT_TRUE(tests_->DetermineDelay.Active);
  Window().FormClose();
  EXPECT_FALSE(tests_->DetermineDelay.Active);
  // Closed without a result: no limit is written.
  EXPECT_FALSE(std::filesystem::exists(LimitsFile()));

  // With destination item 2 and an IP address entered, the next Show names the station by that
  // address instead of a MAC address.
  Sender().RadioGroupTypeOfDestination.SetItemIndex(2);
  Sender().RadioGroupTypeOfDestinationClick();
  Sender().ComboBoxDestIPAddr.SetText("192.168.7.20");
  Window().Show();
  EXPECT_EQ(Window().LblEchoStation.Caption(), "Echoing station: 192.168.7.20");
}

TEST_F(DetermineDelayTest, DecreasingDelayWithoutLossRunsDownToOneMillisecondAndStoresTheLimit) {
  StartSeries(TDetermineDelayMode::DecreaseDelay);
  EXPECT_TRUE(Receiver().Visible());  // brought up for the series
  EXPECT_TRUE(Sender().SenderRunning());
  EXPECT_TRUE(Receiver().Running());
  EXPECT_EQ(Window().LblResultDelay.Caption(), "-- -- --");
  RunUntilSeriesEnds();

  // Each step matches DelayStep of the current delay: 100 minus 20 is 80, then 60 and 40, then
  // minus 10 to 30 and 20, minus 5 to 15, minus 2 to 13, 11 and 9, and from 9 down by 1 to 1,
  // eighteen tests in all.
  EXPECT_EQ(TestedDelays(), (std::vector<int>{100, 80, 60, 40, 30, 20, 15, 13, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  const auto texts = StatusTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.front(), "Starting Test with 100msec Delay and 100 Byte Packets");
  // After the last test's count line comes the no-loss line, then the result line naming the delay
  // and length reached.
  EXPECT_EQ(texts[texts.size() - 2], "No Packets missing.");
  EXPECT_EQ(texts.back(), "Delay: 1 ; Packetlength: 100 Test finished.");
  // Every test had all its frames back.
  const std::regex counts("^([0-9]+) Packets received, ([0-9]+) Packets lost\\.$");
  int reports = 0;
  for (const auto& text : texts) {
    std::smatch m;
    if (!std::regex_match(text, m, counts)) continue;
    ++reports;
    EXPECT_GT(std::stoi(m[1]), 0) << text;
    EXPECT_EQ(m[2], "0") << text;
  }
  // One count report per tested delay, matching the eighteen delays above.
  EXPECT_EQ(reports, 18);
  EXPECT_EQ(Window().LblResultDelay.Caption(), "1");
  EXPECT_EQ(Window().LblResultPacketLength.Caption(), "100");
  ExpectEverythingStopped();

  // Closing hands the result to the sender, which keeps it as the station's limit.
  EXPECT_FALSE(std::filesystem::exists(LimitsFile()));
  Window().FormClose();
  // The line is the MAC text, " MinDelay: ", the delay, then "MaxPacketLength: " with no space
  // before it, the length, and a CRLF ending.
  EXPECT_EQ(ReadFile(LimitsFile()), MacToText(kPeerMac) + " MinDelay: 1MaxPacketLength: 100\r\n");
  EXPECT_EQ(Sender().BtnSetModeForPktReceiver.Caption(), "Set Limit: 1 ms.");
  EXPECT_FALSE(Receiver().Running());
}

TEST_F(DetermineDelayTest, ALossStepsBackToTheLastValidDelay) {
  int count = 0;
  // Every third frame that comes back is dropped, and only while the sender's delay is 20 ms, so
  // all tests before the 20 ms one pass unharmed.
  Drop = [this, &count] { return Sender().SpinEditSendDelay.Value() == 20 && ++count % 3 == 0; };
  StartSeries(TDetermineDelayMode::DecreaseDelay);
  RunUntilSeriesEnds();

  // The series ends at the first test with a loss; no delay below 20 is tried.
  EXPECT_EQ(TestedDelays(), (std::vector<int>{100, 80, 60, 40, 30, 20}));
  const auto texts = StatusTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(texts[texts.size() - 2].find(" Packets received, "), std::string::npos);
  // The last count line exists but does not report zero lost frames.
  EXPECT_EQ(texts[texts.size() - 2].find(" 0 Packets lost."), std::string::npos) << texts[texts.size() - 2];
  // 25 was never tested: it is the failing 20 plus that delay's step of 5, not the 30 ms tested
  // last without loss.
  EXPECT_EQ(texts.back(), "Packets missing. Last valid delay: 25 ms. Packetlength: 100Bytes.");
  EXPECT_EQ(Window().LblResultDelay.Caption(), "25");
  EXPECT_EQ(Window().LblResultPacketLength.Caption(), "100");
  // The sender is left set to the reported delay.
  EXPECT_EQ(Sender().SpinEditSendDelay.Value(), 25);
  ExpectEverythingStopped();

  Window().FormClose();
  EXPECT_EQ(ReadFile(LimitsFile()), MacToText(kPeerMac) + " MinDelay: 25MaxPacketLength: 100\r\n");
  EXPECT_EQ(Sender().BtnSetModeForPktReceiver.Caption(), "Set Limit: 25 ms.");
}

TEST_F(DetermineDelayTest, ALengthBelowTheSendersRangeIsReportedAsItIs) {
  int count = 0;
  // Only tests sent with 64 byte frames lose frames, so the very first test of the series fails.
  Drop = [this, &count] { return Sender().SpinEditPacketLength.Value() == 64 && ++count % 3 == 0; };
  // A 100 ms delay, with frames from 64 bytes up in steps of 10.
  StartSeries(TDetermineDelayMode::IncreasePacketLength, 100, 64, 10);
  RunUntilSeriesEnds();

  // The reported length is one step of 10 below the failing 64, a length no test has sent.
  EXPECT_EQ(StatusTexts().back(), "Packets missing. Last valid delay: 100 ms. Packetlength: 54Bytes.");
  EXPECT_EQ(Window().LblResultPacketLength.Caption(), "54");
  EXPECT_EQ(Sender().SpinEditPacketLength.Value(), 64);  // the nearest length the sender has
  Window().FormClose();
  EXPECT_EQ(ReadFile(LimitsFile()), MacToText(kPeerMac) + " MinDelay: 100MaxPacketLength: 54\r\n");
}

TEST_F(DetermineDelayTest, IncreasingLengthStopsAtTheLongestFrame) {
  // Steps of 50 from 1400 would reach 1550, but the last test is held at 1514 bytes and the series
  // ends there as finished.
  StartSeries(TDetermineDelayMode::IncreasePacketLength, 200, 1400, 50);
  RunUntilSeriesEnds();
  EXPECT_EQ(StartLines(), (std::vector<std::string>{"Starting Test with 200msec Delay and 1400 Byte Packets",
                                                    "Starting Test with 200msec Delay and 1450 Byte Packets",
                                                    "Starting Test with 200msec Delay and 1500 Byte Packets",
                                                    "Starting Test with 200msec Delay and 1514 Byte Packets"}));
  EXPECT_EQ(StatusTexts().back(), "Delay: 200 ; Packetlength: 1514 Test finished.");
}

TEST_F(DetermineDelayTest, AlternatingStartsWithALengthStepAndStopCancelsTheSeries) {
  StartSeries(TDetermineDelayMode::Alternate);
  // The first test began in StartSeries; three more 5 second spans bring three more start lines.
  time_.Advance(3 * 5000);
  // The alternation begins with the length (100 to 110 bytes), then the delay (100 to 80 ms), then
  // the length again.
  EXPECT_EQ(StartLines(), (std::vector<std::string>{"Starting Test with 100msec Delay and 100 Byte Packets",
                                                    "Starting Test with 100msec Delay and 110 Byte Packets",
                                                    "Starting Test with 80msec Delay and 110 Byte Packets",
                                                    "Starting Test with 80msec Delay and 120 Byte Packets"}));
  EXPECT_TRUE(Sender().SenderRunning());

  // Stopping mid-test still writes that test's count line before the cancellation line, and leaves
  // no result, so closing afterwards writes no limit.
  Window().BitBtnStopTest.Click();
  const auto texts = StatusTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(texts[texts.size() - 2].find(" Packets received, "), std::string::npos);
  EXPECT_EQ(texts.back(), "Test cancelled by user.");
  EXPECT_EQ(Window().LblResultDelay.Caption(), "-- -- --");
  ExpectEverythingStopped();
  Window().FormClose();
  EXPECT_FALSE(std::filesystem::exists(LimitsFile()));
}

TEST_F(DetermineDelayTest, AStationThatDoesNotEchoEndsTheSeriesAfterTheFirstTest) {
  // The fake station then echoes nothing at all.
  silent_ = true;
  StartSeries(TDetermineDelayMode::Alternate);
  // One test span passes with nothing back, which ends the whole series without a second test.
  time_.Advance(5000);
  EXPECT_FALSE(Window().SeriesRunning());
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{
                               "Starting Test with 100msec Delay and 100 Byte Packets",
                               "0 Packets received, 0 Packets lost.",
                               "No answer from echoing Corvameter station. Please check remote Echo.",
                               "Test cancelled.",
                           }));
  ExpectEverythingStopped();
  EXPECT_EQ(Window().LblResultDelay.Caption(), "-- -- --");
}

TEST_F(DetermineDelayTest, ClosingTheWindowStopsARunningSeries) {
  StartSeries(TDetermineDelayMode::DecreaseDelay);
  // Stopped 1.5 s into the first test, so only that test has a start line.
  time_.Advance(1500);
  Window().FormClose();
  EXPECT_FALSE(Window().Visible());
  ExpectEverythingStopped();
  EXPECT_FALSE(tests_->DetermineDelay.Active);
  // Ten more virtual seconds start no further test after the close.
  time_.Advance(10000);
  EXPECT_EQ(TestedDelays(), std::vector<int>{100});
}

TEST_F(DetermineDelayTest, SettingsAreStoredUnderTheirSection) {
  // Stored values come from the controls, so the changed test length and mode show up in the file
  // while the others keep their defaults.
  Window().SpinEditTestLength.SetValue(7);
  Window().RadioGroupTestMode.SetItemIndex(0);
  ASSERT_TRUE(settings_.SaveSettings().Ok);
  IniFile ini(settings_.SettingsFile());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("DetermineDelay", "TestLength", ""), "7");
  EXPECT_EQ(ini.ReadString("DetermineDelay", "StartSendDelay", ""), "100");
  EXPECT_EQ(ini.ReadString("DetermineDelay", "StartPacketLength", ""), "100");
  EXPECT_EQ(ini.ReadString("DetermineDelay", "AddPacketLength", ""), "10");
  EXPECT_EQ(ini.ReadString("DetermineDelay", "Testmode", ""), "0");

  // StartSendDelay=20 lies below the delay control's range.
  WriteFile(settings_.SettingsFile(), "[DetermineDelay]\nTestLength=2\nTestmode=1\nStartSendDelay=20\n");
  settings_.LoadSettings();
  EXPECT_EQ(Window().SpinEditTestLength.Value(), 2);
  EXPECT_EQ(Window().RadioGroupTestMode.ItemIndex(), 1);
  EXPECT_EQ(Window().SpinEditStartSendDelay.Value(), 50);  // below its range: the nearest value
  Window().Show();
  // A TestLength of 2 becomes a 2000 ms next-test timer once the window is shown.
  EXPECT_EQ(Window().TimerNextTest()->Interval(), 2000u);
}

}  // namespace
}  // namespace corv::testing
