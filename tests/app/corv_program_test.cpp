#include "app/corv_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/exception_text.h"
#include "app/language_texts.h"
#include "common/toolkit_texts.h"
#include "sequences/scanner_fixture.h"
#include "single/fake_capture_access.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// What the program asks of its run kind, recorded.
class RecordingRunKind final : public RunKindUi {
 public:
  void ShowProductInfo(TFormProductInfo&, int autoCloseMs) override { shown.push_back(autoCloseMs); }
  void RunNetworkConfigModal(TFormNetworkConfigSnoop& window) override { asked.push_back(window.Name() + " modal"); }
  void SetApplicationTitle(const std::string& title) override { asked.push_back("title " + title); }
  void MinimizeApplication() override { asked.push_back("minimize"); }
  void Exit() override { asked.push_back("exit"); }
  void SetRunnerWindowEnabled(bool enabled) override { runnerEnabled.push_back(enabled); }
  std::vector<int> shown;
  std::vector<std::string> asked;
  std::vector<bool> runnerEnabled;
};

// A desktop with one existing document; what it is asked to open is recorded.
class OneDocumentDesktop final : public Desktop {
 public:
  bool ShellOpen(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::vector<std::string> RegisteredBrowser() override { return {}; }
  bool Start(const std::vector<std::string>&) override { return false; }
  int StartCommand(const std::string&) override { return StartFileNotFound; }
  std::vector<std::string> AssociatedProgram(const std::string&) override { return {}; }
  bool FileExists(const std::string& path) override { return path == existing; }
  std::string existing;
  std::vector<std::string> opened;
};

// The sender and receiver as the main window's commands drive them: each call a step
// ("show sender", "stop receiver", ...), with the virtual time when it was taken.
class StepWindow {
 protected:
  StepWindow(std::vector<std::string>& steps, VirtualTime& time, std::string name)
      : steps_(steps), time_(time), name_(std::move(name)) {}
  void Step(const std::string& what, bool named = true) const {
    steps_.push_back(what + (named ? " " + name_ : "") + (Timed ? "@" + std::to_string(time_.TickCount()) : ""));
  }

 public:
  bool Timed = false;

 private:
  std::vector<std::string>& steps_;
  VirtualTime& time_;
  std::string name_;
};

class StepSender final : public TSenderPort, public StepWindow {
 public:
  StepSender(std::vector<std::string>& steps, VirtualTime& time) : StepWindow(steps, time, "sender") {}
  void SetUpTest(const TSenderTestSetup&) override { Step("set up"); }
  TSenderTestSetup TestSetup() const override { return {}; }
  bool StartSending() override {
    Step("start");
    return Sending = true;
  }
  void StopSending() override {
    Step("stop");
    Sending = false;
  }
  bool SenderRunning() const override { return Sending; }
  const std::string& LastSenderError() const override { return error_; }
  uint32_t FramesSent() const override { return 0; }
  bool IpDestinationType() const override { return false; }
  bool SenderShown() const override { return Shown; }
  void ShowSender() override {
    Step("show");
    Shown = true;
  }
  void HideSender() override {
    Step("hide");
    Shown = false;
  }
  void CloseSender() override {
    Step("close");
    Shown = false;
  }
  void SetActivityPhase(int) override {}
  void MeasureLoopSpeed() override {}
  void SetLastSenderError(const std::string&) override {}
  void LockForSequence(bool) override {}
  bool Sending = false;
  bool Shown = false;

 private:
  std::string error_;
};

class StepReceiver final : public TReceiverPort, public StepWindow {
 public:
  StepReceiver(std::vector<std::string>& steps, VirtualTime& time) : StepWindow(steps, time, "receiver") {}
  void StartReceiving() override {
    Step("start");
    Receiving = true;
    if (OnStart) OnStart();
  }
  void StopReceiving() override {
    Step("stop");
    Receiving = false;
  }
  bool Running() const override { return Receiving; }
  const TReceiverStats& Stats() const override { return stats_; }
  bool TakeSomethingReceived() override { return false; }
  void SetStatisticsInterval(int) override {}
  void SetDelayChartUpdates(bool) override {}
  void SetEcho(bool on) override { Step(on ? "echo on" : "echo off", false); }
  void UpdateReceiverLabels() override {}
  void SetReceiverStatus(const std::string&) override {}
  void SetEchoImage(bool) override {}
  bool ReceiverShown() const override { return Shown; }
  void ShowReceiver() override {
    Step("show");
    Shown = true;
    if (OnShow) OnShow();
  }
  void HideReceiver() override {
    Step("hide");
    Shown = false;
  }
  void CloseReceiver() override {
    Step("close");
    Shown = false;
  }
  bool Receiving = false;
  bool Shown = false;
  std::function<void()> OnShow;
  std::function<void()> OnStart;

 private:
  TReceiverStats stats_;
};

class CorvProgramTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    folders_ = FixProgramFolders(dialogs_, dir_.string());
    SelectToolkitLanguage(0);
  }
  void TearDown() override {
    SelectToolkitLanguage(1);
    Language() = LanguageSettings{};
    ServicesTest::TearDown();
  }
  std::unique_ptr<CorvProgram> Start(std::vector<std::string> params, bool headless = false) {
    return std::make_unique<CorvProgram>(services_, desktop_, folders_, CorvStart{std::move(params), headless, ""},
                                         ui_);
  }
  std::string Detailed() { return ReadFile(folders_.ProgramDir + "Corvameter.LOG"); }
  // A program whose scanner reaches only the fake network side given, started with its
  // windows and with the loopback measurement already known.
  std::unique_ptr<CorvProgram> StartWithScannerNetwork(FakeScannerNetwork& network) {
    auto program =
        std::make_unique<CorvProgram>(services_, desktop_, folders_, CorvStart{{}, false, "", nullptr, &network}, ui_);
    program->CreateWindows();
    program->FormShow();
    program->ConfForm().MaxDelayWithNetworkCard = 1;
    return program;
  }

  ProgramFolders folders_;
  OneDocumentDesktop desktop_;
  RecordingRunKind ui_;
};

TEST_F(CorvProgramTest, StartUpAndShutDownInOrder) {
  WriteFile(folders_.ProgramDir + "ENG.INI", "[Common]\r\nCmtError=Error\r\n");
  auto program = Start({});
  program->CreateWindows();
  EXPECT_EQ(dialogs_.StatusTexts, std::vector<std::string>{"Corvameter: Loading .....        "});
  EXPECT_FALSE(dialogs_.StatusShown);

  program->FormShow();
  EXPECT_EQ(Detailed(),
            "15.12.2026 10:00:00 Program (V 3.14 26.01.2006) started.\r\n"
            "15.12.2026 10:00:00 NDIS interface initialized.\r\n");
  EXPECT_EQ(Language().LanguageFileName, "ENG.INI");
  EXPECT_EQ(ToolkitTextOf(ToolkitText::CaptionError), "Error");
  EXPECT_TRUE(program->MainForm().FirstStart);
  EXPECT_EQ(program->SettingsFile(), folders_.ConfigDir + "CORV.INI");
  EXPECT_EQ(ui_.shown, std::vector<int>{0});  // the user closes it

  time_.Advance(5000);
  program->FormClose();
  EXPECT_NE(Detailed().find("10:00:05 Prg_Status ; Program closed.\r\n15.12.2026 10:00:05 Program closed.\r\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(program->Log().DayTablePath(time_.Now())).find("Program closed."), std::string::npos);
  // Shut-down saved the settings first.
  EXPECT_TRUE(std::filesystem::exists(folders_.ConfigDir + "CORV.INI"));
}

TEST_F(CorvProgramTest, TodaysLogAndFirstStartAreJudgedAsAtStart) {
  WriteFile(folders_.ConfigDir + "CORV.INI", "[Send]\r\n");
  {
    auto first = Start({});
    first->Log().LogMessage(TLogEntryType::Prg_Status, "", "from the morning");
    first->FormClose();
  }
  auto program = Start({"/INI:" + folders_.ProgramDir + "other.ini"});
  program->FormShow();
  // "/INI:" names another file, yet first start is judged on ConfigDir's CORV.INI.
  EXPECT_FALSE(program->MainForm().FirstStart);
  EXPECT_EQ(program->SettingsFile(), folders_.ProgramDir + "other.ini");
  EXPECT_EQ(program->Log().Window().StringGridLog.Cell(3, 1), "from the morning");
}

TEST_F(CorvProgramTest, UnattendedParametersInThisVersion) {
  WriteFile(folders_.ProgramDir + "ENG.INI", "[Common]\r\n");
  auto program = Start({"echo", "PROFILE:Missing.nts"});
  program->FormShow();
  EXPECT_EQ(ui_.shown, std::vector<int>{2500});  // unattended: shown for 2.5 s only
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Parameter Profile File \"" + folders_.ProfilesDir + "Missing.nts\" not found!");
  // ECHO acts 500 ms after the first show; without the single-test windows it says why it cannot.
  time_.Advance(499);
  EXPECT_EQ(program->Log().Window().StringGridLog.Cell(3, 1), "");
  time_.Advance(1);
  EXPECT_EQ(program->Log().Window().StringGridLog.Cell(3, 1), "Echo only mode is not available: there is no receiver.");
  EXPECT_FALSE(program->MainForm().EchoOnlyMode());

  // Headless: no product information.
  WriteFile(folders_.ProfilesDir + "Night.nts", "");
  auto headless = Start({"PROFILE:Night.nts"}, true);
  ui_.shown.clear();
  headless->FormShow();
  EXPECT_TRUE(ui_.shown.empty());
}

// "PROFILE:" runs its sequence unattended in the runner's window once the main loop turns
// (after an adapter chosen for the run), and the program ends once the sequence has
// ended, with windows and headless alike. The capture side is a fake one: nothing leaves
// the machine, and the echo client (a MAC-layer test) never answers.
TEST_F(CorvProgramTest, AProfileParameterRunsTheSequenceAndTheProgramEndsWithIt) {
  WriteFile(folders_.ProfilesDir + "Night.nts",
            "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|"
            "Graphics\r\n1|02AB00000099|ICMP|G.711 (20ms)|207|20|10|0|1|0|\r\n");
  for (const bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "with windows");
    ui_.asked.clear();
    FakeCaptureAccess capture(services_);
    auto program = std::make_unique<CorvProgram>(services_, desktop_, folders_,
                                                 CorvStart{{"PROFILE:Night.nts"}, headless, "", &capture}, ui_);
    program->CreateWindows();
    program->FormShow();
    // The loopback delay was measured on an earlier day: the window measures nothing.
    program->ConfForm().MaxDelayWithNetworkCard = 1;
    // The sender's source address, as a configured station's settings give it.
    program->SingleTestForms().Sender.EditMACSourceAddr.SetText("02AB00000001");
    TFormProfileMode& window = program->ProfileModeForm();
    EXPECT_FALSE(window.Visible()) << "nothing runs before the main loop turns";

    time_.Advance(1);
    EXPECT_TRUE(window.Visible());
    EXPECT_TRUE(window.Runner().Unattended);
    EXPECT_EQ(window.EditProfilename.Text(), "Night");
    ASSERT_EQ(window.Runner().Tests.size(), 1u);
    ASSERT_TRUE(window.Runner().Running) << program->SingleTestForms().Sender.LastSenderError();
    EXPECT_TRUE(program->SingleTestForms().Sender.SenderRunning()) << "the runner drives the program's sender";
    EXPECT_TRUE(program->SingleTestForms().Runner.Running) << "the single tests read the runner's state";
    EXPECT_FALSE(program->ResultsForm().BtnLoadResults.Enabled()) << "the results window asks the runner";

    // The test lasts 10 s; until the sequence has ended the program goes on.
    time_.Advance(9000);
    EXPECT_TRUE(window.Runner().Running);
    EXPECT_EQ(std::count(ui_.asked.begin(), ui_.asked.end(), "exit"), 0);
    time_.Advance(2000);
    EXPECT_FALSE(window.Runner().Running);
    EXPECT_EQ(program->ResultsForm().Table.Cell(TResultRow::ClientAddress, 1), "02AB00000099")
        << "the test's row was written";
    EXPECT_EQ(std::count(ui_.asked.begin(), ui_.asked.end(), "exit"), 1);
    program->FormClose();
    program.reset();
  }
}

// "Network Tests" stops the single tests and opens the runner's window, the main window
// waiting meanwhile; the window is the sequence editor's host for the runner's name, and
// the device choice comes from the broadcast device file before the settings choose
// among it.
TEST_F(CorvProgramTest, NetworkTestsOpensTheRunnersWindowWiredToTheOtherWindows) {
  WriteFile(folders_.ConfigDir + "Devices_max_Broadcastload.txt", "IP200 : 150\r\nIP400 : 400\r\n");
  WriteFile(folders_.ConfigDir + "AddrListPingTestOk.txt", "10.0.0.20\r\n");
  WriteFile(folders_.ProfilesDir + "Site A.nts",
            "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|"
            "Graphics\r\n1|10.0.0.20|ICMP|G.711 (20ms)|207|20|10|0|1|0|\r\n");
  {
    auto program = Start({});
    program->CreateWindows();
    program->FormShow();
    TFormProfileMode& window = program->ProfileModeForm();
    EXPECT_EQ(window.ComboBoxConsiderBroadcastLoad.Items(), (std::vector<std::string>{"IP200 : 150", "IP400 : 400"}));
    TFormCorvameterMain& w = program->MainForm();
    ASSERT_TRUE(w.BtnNetworkTests.Enabled());
    ASSERT_TRUE(w.MenuItemNetworkTests.Enabled());
    program->ConfForm().MaxDelayWithNetworkCard = 1;
    program->ConfForm().CheckBoxHideMainFormWhenProfileFormOpen.SetChecked(true);
    ui_.asked.clear();  // start-up's own questions
    w.BtnNetworkTests.Click();
    EXPECT_TRUE(window.Visible());
    EXPECT_TRUE(program->SingleTestForms().Runner.Shown);
    EXPECT_EQ(ui_.asked, std::vector<std::string>{"minimize"}) << "when the settings say so";

    // The editor's "OK" and "Load Sequence" name the runner's sequence.
    TFormProfileEditor& editor = program->ProfileEditorForm();
    dialogs_.FileAnswers = {folders_.ProfilesDir + "Site A.nts"};
    editor.BtnLoadProfile.Click();
    EXPECT_EQ(window.EditProfilename.Text(), "Site A");
    EXPECT_EQ(window.BtnEditProfile.Caption(), "Modify Profile");

    window.ComboBoxConsiderBroadcastLoad.SetItemIndex(1);
    window.BtnShowProgramLog.Click();
    EXPECT_TRUE(program->Log().Window().Visible());
    window.BtnShowProgramLog.Click();
    EXPECT_FALSE(program->Log().Window().Visible());
    window.BtnConfig.Click();
    EXPECT_TRUE(program->ConfForm().Visible());
    EXPECT_EQ(program->ConfForm().ActivePage(), ConfPage::NetworkTests);
    window.Hide();
    EXPECT_FALSE(program->SingleTestForms().Runner.Shown);
    program->FormClose();
  }
  // The window's choices are kept in the settings file.
  auto again = Start({});
  again->CreateWindows();
  again->FormShow();
  EXPECT_EQ(again->ProfileModeForm().EditProfilename.Text(), "Site A");
  EXPECT_EQ(again->ProfileModeForm().ComboBoxConsiderBroadcastLoad.ItemIndex(), 1);
  again->FormClose();
}

// "Scan for Addresses able to echo" and the runner's "Scan Network" open the address
// scanner, the runner's window waiting while it is shown, and the runner's automatic
// scan when no list of echo clients exists starts a sweep. The scanner's network side is
// a fake one: nothing reaches a network.
TEST_F(CorvProgramTest, TheMainWindowAndTheRunnerOpenTheAddressScanner) {
  FakeScannerNetwork network;
  auto program = StartWithScannerNetwork(network);
  TFormCorvameterMain& w = program->MainForm();
  TFormAddressScan& scanner = program->AddressScanForm();
  TFormProfileMode& runner = program->ProfileModeForm();
  ASSERT_TRUE(w.MenuItemAddressScanner.Enabled()) << w.MenuItemAddressScanner.Hint();
  EXPECT_EQ(w.MenuItemAddressScanner.Caption(), "Scan for Addresses able to echo");

  w.MenuItemAddressScanner.Click();
  EXPECT_TRUE(scanner.Visible());
  EXPECT_TRUE(network.AdapterOpen()) << "the scanner captures through the network side it was given";
  EXPECT_EQ(ui_.runnerEnabled, std::vector<bool>{false});
  scanner.BtnUseTheseClients.Click();
  EXPECT_FALSE(scanner.Visible());
  EXPECT_TRUE(scanner.ModalOk());
  EXPECT_FALSE(network.AdapterOpen());
  EXPECT_EQ(ui_.runnerEnabled, (std::vector<bool>{false, true}));

  // No list of echo clients yet: opening the runner's window says so and scans.
  dialogs_.Messages.clear();
  w.BtnNetworkTests.Click();
  ASSERT_TRUE(runner.Visible());
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_NE(dialogs_.Messages[0].Text.find("no list with devices capable of echo test"), std::string::npos);
  EXPECT_TRUE(scanner.Visible());
  EXPECT_TRUE(scanner.State().AutomaticMode);
  time_.Advance(1000);
  EXPECT_FALSE(network.Sent.empty()) << "the automatic scan sweeps the range";
  scanner.BtnStopScan.Click();
  scanner.Hide();
  EXPECT_FALSE(scanner.State().AutomaticMode);
  // A runner still at "New" offers the generator after the scan; the runner's window
  // waits for it too.
  ASSERT_TRUE(program->GenerateProfileForm().Visible());
  EXPECT_EQ(ui_.runnerEnabled, (std::vector<bool>{false, true, false}));
  program->GenerateProfileForm().Hide();

  runner.BtnScanNetwork.Click();
  EXPECT_TRUE(scanner.Visible());
  EXPECT_FALSE(scanner.State().AutomaticMode) << "the button only shows the window";
  scanner.Hide();
  EXPECT_EQ(ui_.runnerEnabled, (std::vector<bool>{false, true, false, true, false, true}));
  runner.Hide();
  program->FormClose();
}

// The runner's "Generate simple Profile" opens the generator over the scanner's client
// lists; the runner's window waits while the generator or the scanner is shown and comes
// back only when both are gone, whichever closes first. "OK" saves the generated
// sequence and names it in the runner, which starts it only on "Yes".
TEST_F(CorvProgramTest, TheRunnerOpensTheGeneratorWhoseSequenceItThenHolds) {
  WriteFile(folders_.ConfigDir + "AddrListPingTestOk.txt", "PC-A(10.0.0.20)\r\n10.0.0.21\r\n");
  FakeScannerNetwork network;
  auto program = StartWithScannerNetwork(network);
  TFormProfileMode& runner = program->ProfileModeForm();
  TFormGenerateProfile& generator = program->GenerateProfileForm();
  TFormAddressScan& scanner = program->AddressScanForm();
  program->MainForm().BtnNetworkTests.Click();
  ASSERT_TRUE(runner.Visible());
  ASSERT_FALSE(scanner.Visible()) << "a list of echo clients exists: no automatic scan";

  runner.BtnGenerateNewProfile.Click();
  ASSERT_TRUE(generator.Visible());
  EXPECT_EQ(ui_.runnerEnabled, std::vector<bool>{false});
  // The scanner shown and closed meanwhile does not give the window back under the
  // generator; the generator closed first would not either under the scanner.
  runner.BtnScanNetwork.Click();
  ASSERT_TRUE(scanner.Visible());
  scanner.Hide();
  EXPECT_EQ(ui_.runnerEnabled, std::vector<bool>{false});
  runner.BtnScanNetwork.Click();
  generator.Hide();
  scanner.Hide();
  EXPECT_EQ(ui_.runnerEnabled, (std::vector<bool>{false, true}));

  runner.BtnGenerateNewProfile.Click();
  ASSERT_TRUE(generator.Visible());
  generator.CheckBoxAllUDPPortNo1Clients.SetChecked(false);
  generator.CheckBoxAllUDPPortNo2Clients.SetChecked(false);
  const std::string name = generator.EditGenerateProfilename.Text();
  ASSERT_FALSE(name.empty());
  dialogs_.Answers = {MsgResult::No};
  generator.BtnGenerateProfile.Click();
  EXPECT_FALSE(generator.Visible());
  const std::string saved = ReadFile(folders_.ProfilesDir + name + ".nts");
  EXPECT_NE(saved.find("|PC-A(10.0.0.20)|ICMP|"), std::string::npos) << saved;
  EXPECT_NE(saved.find("|10.0.0.21|ICMP|"), std::string::npos) << saved;
  EXPECT_EQ(runner.EditProfilename.Text(), name);
  EXPECT_FALSE(runner.Runner().Running) << "\"No\" leaves the sequence for later";
  EXPECT_EQ(ui_.runnerEnabled, (std::vector<bool>{false, true, false, true}));
  runner.Hide();
  program->FormClose();
}

// A changed network configuration (here: the stored adapter is gone) has start-up ask
// whether the scanner takes the default range of the own address and mask; "No", which
// is also what a station without windows answers, keeps the stored range.
TEST_F(CorvProgramTest, AChangedNetworkOffersTheScannersDefaultRange) {
  const std::string question =
      "Set Address Range in Address Scanner Module to Default Range determined by IP Address and Netmask ?";
  WriteFile(folders_.ProgramDir + "NETCFG.INI", "[General]\r\nLast Selected=corv-gone0\r\n");
  FakeScannerNetwork network;
  std::size_t messagesBefore = 0;
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    dialogs_.Messages.clear();
    // The messages before come in the same order each time: all answered alike.
    if (yes) dialogs_.Answers.assign(messagesBefore + 1, MsgResult::Yes);
    auto program =
        std::make_unique<CorvProgram>(services_, desktop_, folders_, CorvStart{{}, false, "", nullptr, &network}, ui_);
    program->CreateWindows();
    program->FormShow();
    ASSERT_TRUE(program->NetworkConfigForm().LocalNetwork.ConfigChanged);
    const auto asked = std::find_if(dialogs_.Messages.begin(), dialogs_.Messages.end(),
                                    [&](const auto& m) { return m.Text == question; });
    ASSERT_NE(asked, dialogs_.Messages.end());
    EXPECT_EQ(asked->Buttons, MsgButtons::YesNo);
    messagesBefore = static_cast<std::size_t>(asked - dialogs_.Messages.begin());
    TFormAddressScan& scanner = program->AddressScanForm();
    EXPECT_EQ(scanner.EditStartScanIPAddr.Text(), yes ? "192.168.1.0" : "0.0.0.0");
    EXPECT_EQ(scanner.EditStopScanIPAddr.Text(), yes ? "192.168.1.255" : "255.255.255.255");
    dialogs_.Answers.clear();
    program.reset();
  }
}

TEST_F(CorvProgramTest, StopSingleTestsClosesAndWaitsAfterEachStep) {
  auto program = Start({});
  TFormCorvameterMain& w = program->MainForm();
  std::vector<std::string> steps;
  StepSender sender(steps, time_);
  StepReceiver receiver(steps, time_);
  bool adapterOpen = true;
  receiver.Receiving = true;
  sender.Shown = true;
  sender.Timed = receiver.Timed = true;
  MainWindowLinks links;
  links.Sender = &sender;
  links.Receiver = &receiver;
  links.AdapterOpen = [&] { return adapterOpen; };
  links.CloseAdapter = [&] { steps.push_back("close adapter@" + std::to_string(time_.TickCount())); };
  w.SetLinks(links);
  w.StopSingleTests();
  EXPECT_EQ(steps, (std::vector<std::string>{"close adapter@0", "stop receiver@0", "close sender@250"}))
      << "a hidden receiver and an idle sender are left alone";
  EXPECT_EQ(time_.TickCount(), 500u);
}

TEST_F(CorvProgramTest, MainWindowCommandsThatExistWorkOthersSaySoInTheirHint) {
  auto program = Start({});
  TFormCorvameterMain& w = program->MainForm();
  std::vector<std::string> opened;
  int logShown = 0;
  MainWindowLinks links;
  links.ShowLog = [&] { ++logShown; };
  links.OpenInBrowser = [&](const std::string& t) {
    opened.push_back(t);
    return true;
  };
  links.ProgramDir = "/p/";
  w.SetLinks(links);
  w.MenuItemViewLog.Click();
  w.MenuItemViewHTMLHelp.Click();
  w.PanelLogo.Click();
  w.BtnSender.Click();
  EXPECT_EQ(logShown, 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"/p/HELP/Corv-E.htm", "/p/HELP/Corv-E.htm#About"}));
  EXPECT_FALSE(w.BtnSender.Enabled());
  EXPECT_EQ(w.BtnSender.Hint(), "Not available in this version: the sender window.");
  EXPECT_FALSE(w.MenuItemViewNDISInterfaceStatus.Enabled());
  EXPECT_FALSE(w.BtnInfo.Enabled());  // no product information link given
  w.ShowMainStatus("Receiver start at 10:00:00");
  EXPECT_EQ(w.StatusBarMain.Caption(), "Receiver start at 10:00:00");
}

// The program fills in the main window's links itself: its own windows, the services'
// browser, the desktop's documents, and what only the run kind can do.
TEST_F(CorvProgramTest, CreatedWindowsLinkTheMainWindowAndAskTheRunKind) {
  auto program = Start({});
  TFormCorvameterMain& w = program->MainForm();
  EXPECT_FALSE(w.MenuItemExit.Enabled());  // nothing is linked before the windows exist
  program->CreateWindows();
  ASSERT_TRUE(w.MenuItemExit.Enabled());

  w.MenuItemExit.Click();
  w.BtnInfo.Click();
  w.MenuItemNetworkConfiguration.Click();
  EXPECT_EQ(ui_.asked, (std::vector<std::string>{"exit", program->NetworkConfigForm().Name() + " modal"}));
  EXPECT_EQ(ui_.shown, std::vector<int>{0});  // the product information waits for its user

  w.MenuItemViewLog.Click();
  w.MenuItemConfig.Click();
  w.MenuItemViewNDISInterfaceStatus.Click();
  EXPECT_TRUE(program->Log().Window().Visible());
  EXPECT_TRUE(program->ConfForm().Visible());
  EXPECT_TRUE(program->VantorDriverForm().Visible());
  w.MenuItemViewNDISInterfaceStatus.Click();
  EXPECT_FALSE(program->VantorDriverForm().Visible());

  const std::string manual = folders_.ProgramDir + "HELP/Corvameter VoIP.pdf";
  desktop_.existing = manual;
  w.MenuItemFirstStepsGerman.Click();
  w.MenuItemViewHTMLHelp.Click();
  EXPECT_EQ(desktop_.opened, std::vector<std::string>{TargetAsUrl(manual)});
  EXPECT_EQ(browser_.Opened, std::vector<std::string>{folders_.ProgramDir + "HELP/Corv-E.htm"});

  // The single tests' links come with them.
  EXPECT_TRUE(w.BtnSender.Enabled());
  w.BtnSender.Click();
  EXPECT_TRUE(program->SingleTestForms().Sender.Visible());
}

// The test types are read at start, before the settings, and written at the end only
// when they were changed; the editor is opened through the program.
TEST_F(CorvProgramTest, TestTypesAreLoadedAtStartAndSavedAtTheEndWhenModified) {
  const std::string file = folders_.ConfigDir + "TEST_TYPES.CSV";
  // Written by hand: the program would write the packet length as "60".
  const std::string typed = "header\r\nHand made,060,20,14,160,100,2.5\r\n";
  WriteFile(file, typed);
  {
    auto program = Start({});
    program->CreateWindows();
    program->FormShow();
    EXPECT_EQ(program->TestTypes().TestTypeNames(), std::vector<std::string>{"Hand made"});
    EXPECT_EQ(program->TestTypes().GetTestTypePacketLength("hand made"), 60);
    program->FormClose();
    EXPECT_EQ(ReadFile(file), typed);
  }
  auto program = Start({});
  program->CreateWindows();
  program->FormShow();
  // The configuration window's "Edit Test Types" opens the editor (no view here: it is only shown).
  ASSERT_TRUE(program->ConfForm().BtnEditTestTypes.Enabled());
  program->ConfForm().BtnEditTestTypes.Click();
  ASSERT_TRUE(program->TestTypeEditForm().Visible());
  program->TestTypeEditForm().BtnAddNewTestType.Click();
  program->TestTypeEditForm().Hide();
  program->FormClose();
  EXPECT_EQ(ReadFile(file),
            "Test-Name,Packet Length,Delay,Max. Gap for pseudo loss,Limit Avg. Delay (msec),Limit Avg. Jitter (msec),"
            "Limit Loss (%)\r\nHand made,60,20,14,160,100,2.5\r\n,100,100,0,0,0,0\r\n");
}

TEST_F(CorvProgramTest, EntryCommandsOfTheSingleTests) {
  auto program = Start({});
  TFormCorvameterMain& w = program->MainForm();
  std::vector<std::string> steps;
  StepSender sender(steps, time_);
  StepReceiver receiver(steps, time_);
  sender.Sending = true;
  bool adapterOpen = false;
  // Showing a single-test window leaves echo-only mode; starting the receiver opens the adapter.
  receiver.OnShow = [&] { w.SetEchoOnlyMode(false); };
  receiver.OnStart = [&] { adapterOpen = true; };
  MainWindowLinks links;
  links.Sender = &sender;
  links.Receiver = &receiver;
  links.AdapterOpen = [&] { return adapterOpen; };
  links.MinimizeApplication = [&] { steps.push_back("minimize"); };
  links.SetApplicationTitle = [&](const std::string& t) { steps.push_back("title " + t); };
  links.OwnMacText = [] { return std::string("02AB00000001"); };
  links.EchoedFrames = [] { return 7u; };
  std::atomic<bool> sharedMode{false};
  links.EchoOnlyModeFlag = &sharedMode;
  w.SetLinks(links);

  // Test with echo: the sender's window, then the receiver's, started at once while the sender runs.
  ASSERT_TRUE(w.BtnTestWithEcho.Enabled());
  w.BtnTestWithEcho.Click();
  EXPECT_EQ(steps, (std::vector<std::string>{"show sender", "show receiver", "start receiver"}));

  // Echo only: the sender is stopped with its window shown around the stop, the echo switched
  // on, the running receiver left running, the title shows the own MAC and the echo count.
  steps.clear();
  sender.Sending = true;
  w.BtnEcho.Click();
  EXPECT_EQ(steps, (std::vector<std::string>{"show sender", "stop sender", "hide sender", "echo on", "minimize",
                                             "title 02AB00000001: 7"}));
  EXPECT_TRUE(w.EchoOnlyMode());
  EXPECT_TRUE(sharedMode.load());

  // An idle receiver is started with its window shown around the start; a closed adapter
  // leaves the title alone.
  steps.clear();
  receiver.Receiving = false;
  adapterOpen = false;
  receiver.OnStart = nullptr;
  w.BtnEcho.Click();
  EXPECT_EQ(steps, (std::vector<std::string>{"show receiver", "echo on", "start receiver", "hide receiver"}));
  EXPECT_TRUE(w.EchoOnlyMode());
}

TEST(CommandOptions, OwnOptionsAndTheSystemsParameters) {
  const char* argv[] = {"corv", "--program-dir", "/srv/corv", "ECHO", "/INI:/x/A.ini", "--headless", "--adapter=eth1"};
  CommandOptions o = ParseCommandOptions(7, argv, true);
  EXPECT_EQ(o.Adapter, "eth1");
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.ProgramDirs, std::vector<std::string>{"/srv/corv"});
  EXPECT_EQ(o.Params, (std::vector<std::string>{"ECHO", "/INI:/x/A.ini"}));
  EXPECT_TRUE(o.Error.empty());

  const char* noDisplay[] = {"corv", "--screenshot=/tmp/s.png"};
  o = ParseCommandOptions(2, noDisplay, false);
  EXPECT_TRUE(o.Headless);  // chosen by itself without a display
  EXPECT_FALSE(o.Error.empty());
  const char* bad[] = {"corv", "--colour"};
  EXPECT_EQ(ParseCommandOptions(2, bad, true).Error, "unknown option --colour");
  const char* missing[] = {"corv", "--program-dir"};
  EXPECT_EQ(ParseCommandOptions(2, missing, true).Error, "--program-dir needs a value");
  const char* help[] = {"corv", "--help", "--version"};
  o = ParseCommandOptions(3, help, true);
  EXPECT_TRUE(o.Help && o.Version);
}

TEST(ExceptionText, LineBreaksBecomeBlanks) {
  EXPECT_EQ(ExceptionLogText("Access violation\r\nat address 0\nin module x\r"),
            "Access violation at address 0 in module x ");
}

}  // namespace
}  // namespace corv::testing

namespace corv::testing {
namespace {

// The results windows: created with the others, obeying the configuration window's
// results settings, their keys stored with the settings, and the configuration window's
// commands for the last results alive.
TEST_F(CorvProgramTest, ResultsWindowsFollowTheConfigurationAndStoreTheirSettings) {
  auto program = Start({});
  program->CreateWindows();
  program->FormShow();
  TFormProfileResults& results = program->ResultsForm();
  TFormConf& conf = program->ConfForm();
  EXPECT_EQ(results.Caption(), "Corvameter Profile Results:");

  // The results directory and the grid switch come from the configuration window.
  EXPECT_EQ(results.Files.GetLastResultsFileName(), conf.EditProfileResultsDirectory.Text() + "LastResults.htm");
  conf.CheckBoxDisableResultGrid.SetChecked(true);
  results.AppendResultRow();
  results.SetResultCell(TResultRow::ClientAddress, "10.0.0.20");
  EXPECT_EQ(results.GetResultCell(TResultRow::ClientAddress), "") << "the grid is disabled";
  conf.CheckBoxDisableResultGrid.SetChecked(false);

  // The last results in the browser, their text file with the desktop's handler.
  ASSERT_TRUE(conf.BtnViewLastResultsHTMLFile.Enabled());
  ASSERT_TRUE(conf.BtnViewLastResultsTextFile.Enabled());
  conf.BtnViewLastResultsHTMLFileClick();
  conf.BtnViewLastResultsTextFileClick();
  EXPECT_EQ(browser_.Opened.back(), results.Files.GetLastResultsFileName());
  EXPECT_EQ(desktop_.opened.back(), TargetAsUrl(conf.EditProfileResultsDirectory.Text() + "LastResults.txt"));

  // The customer and the column choice are kept in the settings file and come back.
  results.EditCustomername.SetText("ACME Berlin");
  results.CustomizeForm.Show();
  results.CustomizeForm.ColumnBox(TResultRow::TestNumber).SetChecked(true);
  results.CustomizeForm.BtnOKClick();
  program->FormClose();
  program.reset();

  auto again = Start({});
  again->CreateWindows();
  again->FormShow();
  EXPECT_EQ(again->ResultsForm().EditCustomername.Text(), "ACME Berlin");
  EXPECT_EQ(again->ResultsForm().Table.Info.CustomerName, "ACME Berlin");
  EXPECT_TRUE(again->ResultsForm().Table.ShownColumns()[TResultRow::TestNumber]);
  again->FormClose();
}

// The sequence editor is there for the runner to open: it offers the loaded test types,
// writes its sequence into the profiles folder and keeps its choices in the settings file.
TEST_F(CorvProgramTest, TheSequenceEditorOffersTheTestTypesSavesIntoTheProfilesAndKeepsItsChoices) {
  {
    auto program = Start({});
    program->CreateWindows();
    program->FormShow();
    TFormProfileEditor& editor = program->ProfileEditorForm();
    EXPECT_EQ(editor.ComboBoxTestType.Items().front(), "G.711 (20ms)");
    editor.RadioGroupSecMinHour.SetItemIndex(2);
    editor.SpinEditTestLength.SetValue(2);
    editor.SpinEditEndNoOfSimulatedConnections.SetValue(4);
    // What the runner does before it opens the editor for a new sequence.
    editor.SetSequenceName("New");
    editor.Table().ClearSequenceTable();
    editor.Show();
    ASSERT_TRUE(editor.AddSequenceTest("10.0.0.20", 1, 207, 20, 1, 0, true));
    editor.BtnOk.Click();
    EXPECT_EQ(ReadFile(folders_.ProfilesDir + "New.nts"),
              "#|Client Address|Mode|Test-Type|Packet<BR>Length|Delay<BR>in msec|Duration<BR>in secs|Cancel<BR>Time|"
              "#Simul.<BR>Conn.|DSCP|Write<BR>Graphics\r\n1|10.0.0.20|UDP:7|G.711 (20ms)|249|20|7200|5|1|0|X\r\n");
    program->FormClose();
  }
  auto again = Start({});
  again->CreateWindows();
  again->FormShow();
  EXPECT_EQ(again->ProfileEditorForm().RadioGroupSecMinHour.ItemIndex(), 2);
  EXPECT_EQ(again->ProfileEditorForm().SpinEditTestLength.Value(), 2);
  EXPECT_EQ(again->ProfileEditorForm().SpinEditEndNoOfSimulatedConnections.Value(), 4);
  again->FormClose();
}

// The scanner's settings come from the settings file, and its ports are the ones the
// sequence editor offers for UDP tests.
TEST_F(CorvProgramTest, TheScannersPortsComeFromTheSettingsAndReachTheSequenceEditor) {
  WriteFile(folders_.ConfigDir + "CORV.INI",
            "[AddressScanner]\r\nUDPPortNo1=9\r\nUDPPortNo2=4000\r\nLocalScanInterval=90\r\n");
  auto program = Start({});
  program->CreateWindows();
  program->FormShow();
  TFormAddressScan& scanner = program->AddressScanForm();
  EXPECT_EQ(scanner.SpinEditLocalScanInterval.Value(), 90);
  EXPECT_EQ(scanner.State().Port1, 9);
  EXPECT_EQ(scanner.State().Port2, 4000);
  TFormProfileEditor& editor = program->ProfileEditorForm();
  editor.Show();
  EXPECT_EQ(editor.RadioGroupICMPOrUDP.Items(), (std::vector<std::string>{"ICMP Ping", "UDP Port 9", "UDP Port 4000"}));
  editor.Hide();
  scanner.SpinEditUDPPortNo2.SetValue(1721);
  program->FormClose();
  EXPECT_NE(ReadFile(folders_.ConfigDir + "CORV.INI").find("UDPPortNo2=1721"), std::string::npos);
}

}  // namespace
}  // namespace corv::testing
