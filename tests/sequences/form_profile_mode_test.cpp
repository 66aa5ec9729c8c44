// The sequence runner's window: its buttons follow the sequence file, it hands the
// sequence to the editor, picks one from the profiles folder, and when it opens it
// offers a scan for echo clients when there are none or the last scan is old.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../config/fake_conf_ports.h"
#include "runner_fixture.h"

namespace corv::testing {
namespace {

using FormProfileModeTest = RunnerTest;

// No click is needed for the buttons to change: after WriteSequence has run, and again after only
// setting the text, the captions and Execute's state already match whether a file with the shown
// name exists in the profiles folder.
TEST_F(FormProfileModeTest, TheButtonsFollowWhetherTheSequenceFileExists) {
  EXPECT_EQ(form_->Caption(), "Corvameter Profile Mode  (Define and execute sequences of tests): ");
  EXPECT_EQ(form_->EditProfilename.Text(), "New");
  EXPECT_EQ(form_->BtnEditProfile.Caption(), "Create detailed Profile");
  EXPECT_FALSE(form_->BtnExecuteStop.Enabled());

  WriteSequence("Site A", {RunnerTest::Line("10.0.0.1")});
  EXPECT_EQ(form_->BtnEditProfile.Caption(), "Modify Profile");
  EXPECT_TRUE(form_->BtnExecuteStop.Enabled());
  EXPECT_EQ(form_->BtnExecuteStop.Caption(), "Execute");

  // Changing the name to one with no file turns both buttons back, so the check is made against
  // the current text each time it changes.
  form_->EditProfilename.SetText("Site B");
  EXPECT_EQ(form_->BtnEditProfile.Caption(), "Create detailed Profile");
  EXPECT_FALSE(form_->BtnExecuteStop.Enabled());
}

// While a run is going, Execute becomes Stop and stays enabled, and every control that could
// change the sequence or the results table is locked; the lock is lifted by the run ending, not by
// a click.
TEST_F(FormProfileModeTest, WhileRunningTheSequenceCannotBeChangedButStopped) {
  WriteSequence("Site A", {RunnerTest::Line("10.0.0.1")});
  EchoClientAnswers();
  form_->BtnExecuteStopClick();
  EXPECT_EQ(form_->BtnExecuteStop.Caption(), "Stop");
  EXPECT_TRUE(form_->BtnExecuteStop.Enabled());
  EXPECT_FALSE(form_->EditProfilename.Enabled());
  EXPECT_FALSE(form_->BtnEditProfile.Enabled());
  EXPECT_FALSE(form_->BtnSelectProfilename.Enabled());
  EXPECT_FALSE(results_->BtnLoadResults.Enabled()) << "nothing may be loaded into the running table";
  // Ten seconds of virtual time are enough for the single test of this sequence to finish, after
  // which the name field and loading unlock again.
  time_.Advance(10'000);
  EXPECT_TRUE(form_->EditProfilename.Enabled());
  EXPECT_TRUE(results_->BtnLoadResults.Enabled());
}

// The message shows the full path, built as folders_.ProfilesDir followed by the name and ".nts",
// so ProfilesDir is expected to end with a separator; the runner must not start.
TEST_F(FormProfileModeTest, ExecuteWithoutTheFileSaysSoAndStartsNothing) {
  form_->EditProfilename.SetText("Gone");
  form_->BtnExecuteStopClick();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Profile File \"" + folders_.ProfilesDir + "Gone.nts\" not found!.");
  EXPECT_FALSE(form_->Runner().Running);
}

// Three cases for the edit button: an existing file loads its lines (two here), a name with no
// file opens an empty table under that name, and a name of only spaces is refused, so blanks count
// as no name.
TEST_F(FormProfileModeTest, TheEditorGetsTheSequenceOrAnEmptyOneAndABlankNameIsRefused) {
  WriteSequence("Site A", {RunnerTest::Line("10.0.0.1"), RunnerTest::Line("10.0.0.2")});
  form_->BtnEditProfileClick();
  EXPECT_EQ(editor_->SequenceName(), "Site A");
  EXPECT_EQ(editor_->Table().GetSequenceTestCount(), 2);
  EXPECT_TRUE(editor_->Visible());
  // The editor is hidden between cases so each click has to show it again.
  editor_->Hide();

  form_->EditProfilename.SetText("Fresh");
  form_->BtnEditProfileClick();
  EXPECT_EQ(editor_->SequenceName(), "Fresh");
  EXPECT_TRUE(editor_->Table().IsSequenceEmpty());
  editor_->Hide();

  form_->EditProfilename.SetText("  ");
  form_->BtnEditProfileClick();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Please select an existing profile or enter a name for a new profile first.");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Information);
}

// The path picked in the dialog loses its folder and its ".nts" extension to become the name, and
// the buttons follow it as if it had been typed.
TEST_F(FormProfileModeTest, SelectingAFileMakesItsNameTheSequenceName) {
  WriteSequence("Night Shift", {RunnerTest::Line("10.0.0.1")});
  form_->EditProfilename.SetText("New");
  dialogs_.FileAnswers = {folders_.ProfilesDir + "Night Shift.nts"};
  form_->BtnSelectProfilenameClick();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.FileDialogs[0].InitialDir, folders_.ProfilesDir);
  EXPECT_EQ(dialogs_.FileDialogs[0].Filter, "Corvameter Test-Sequence Files|*.nts");
  EXPECT_EQ(form_->EditProfilename.Text(), "Night Shift");
  EXPECT_EQ(form_->BtnEditProfile.Caption(), "Modify Profile");
}

// With no list of echo clients, showing the window disables the main window, shows published_,
// tells the user, then runs the scan and the sequence generator in that order; hiding undoes both.
TEST_F(FormProfileModeTest, OpeningWithoutEchoClientsScansAndOffersTheGenerator) {
  form_->Show();
  EXPECT_FALSE(ports_.MainEnabled);
  EXPECT_TRUE(published_.Shown);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "Because no list with devices capable of echo test is found Corvameter now will start a search in your "
            "network.");
  EXPECT_EQ(ports_.Calls, (std::vector<std::string>{"RunAutomaticScan", "ShowSequenceGenerator"}));
  EXPECT_EQ(form_->BtnScanNetwork.Hint(), "Scan the network for echo clients. No found echo clients until now!");
  form_->Hide();
  EXPECT_TRUE(ports_.MainEnabled);
  EXPECT_FALSE(published_.Shown);
}

TEST_F(FormProfileModeTest, AnOldScanIsOfferedAgain) {
  const std::string list = folders_.ConfigDir + "AddrListPingTestOk.txt";
  WriteFile(list, "10.0.0.1\r\n");
  // Written more than a year before the day the virtual clock shows.
  const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(list, written);
  // The fake dialogs hand out queued answers in order; Yes accepts the offered rescan.
  dialogs_.Answers = {MsgResult::Yes};
  form_->Show();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text.rfind("Last scan for echo clients was at: ", 0), 0u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("\nRescan now ?"), std::string::npos);
  // The rescan clears the old list, and no generator is offered because a list already exists.
  EXPECT_EQ(ports_.Calls, std::vector<std::string>{"RunAutomaticScan(clear)"});
  EXPECT_EQ(form_->BtnScanNetwork.Hint().rfind("Scan the network for echo clients. Last scan: ", 0), 0u);
}

// A station whose loopback delay was never measured measures it as the window opens,
// and the window waits for it: an unattended run starts its first test only then.
TEST_F(FormProfileModeTest, TheLoopbackMeasurementEndsBeforeAnUnattendedRunStarts) {
  // MaxDelayWithNetworkCard of 0 makes the delay count as never measured, so opening measures it
  // through the recording ports.
  RecordingConfPorts confPorts;
  conf_->SetPorts(confPorts.Ports());
  conf_->MaxDelayWithNetworkCard = 0;
  WriteFile(folders_.ConfigDir + "AddrListPingTestOk.txt", "10.0.0.1\r\n");
  WriteSequence("Site A", {RunnerTest::Line("10.0.0.1")});
  EchoClientAnswers();
  ASSERT_EQ(form_->RunFromStartParameters({"PROFILE:Site A.nts"}), TFormProfileMode::TUnattendedStart::Started);
  EXPECT_EQ(confPorts.Calls, (std::vector<std::string>{"start with card", "stop"}));
  // The virtual clock has moved at least kMeasurementMs before the run started, and the sender was
  // started exactly once.
  EXPECT_GE(time_.TickCount(), TFormConf::kMeasurementMs);
  EXPECT_TRUE(form_->Runner().Running);
  EXPECT_EQ(sender_.Starts, 1u);
}

// The form serves as the editor's host; setting the name through that interface updates the text
// box and the buttons just as typing does.
TEST_F(FormProfileModeTest, TheEditorSetsTheRunnersName) {
  TProfileEditorHost& host = *form_;
  WriteSequence("Site A", {RunnerTest::Line("10.0.0.1")});
  host.SetRunnerSequenceName("Site A");
  EXPECT_EQ(host.RunnerSequenceName(), "Site A");
  EXPECT_EQ(form_->EditProfilename.Text(), "Site A");
  EXPECT_EQ(form_->BtnEditProfile.Caption(), "Modify Profile");
  EXPECT_EQ(host.ProfilesDir(), folders_.ProfilesDir);
}

}  // namespace
}  // namespace corv::testing
