/*
 * Tests the configuration window's settings file. Every stored control is written with its default
 * and then read back with another value. Bad or missing values keep the current one and are listed
 * as rejected, while unknown sections and windows that register later are kept. The file also
 * covers window placements, distribution classes and their program-wide queries, the protected
 * e-mail password with its key file, and a save killed midway that must leave a whole old or new
 * file. The window's Cancel, OK, Help and colour grid are tested too. Each test starts with a
 * freshly opened window (OpenConf) over the shared settings_, folders_ and classes_.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/help.h"
#include "config/fake_conf_ports.h"
#include "config/form_conf.h"
#include "config/start_parameters.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Every key of the configuration window: control, section, key, default, another value.
struct KeyCase {
  // The control's name in the window, as found by Find.
  const char* Control;
  const char* Section;
  const char* Key;
  // What a fresh window writes. Other must differ from it, so reading back proves the control
  // takes its own key.
  const char* Default;
  const char* Other;
};

// One row per stored control of the window, matched to its section and key.
const KeyCase kConfKeys[] = {
    {"CheckBoxAutoOpenMissingPacketGraphOnProfileStart", "Receive", "AutoOpenMissingPacketGraph", "0", "1"},
    {"CheckBoxAutoOpenPercentageGraphOnProfileStart", "Receive", "AutoOpenPercentageGraph", "0", "1"},
    {"CheckBoxAutoOpenDelayGraphOnProfileStart", "Receive", "AutoOpenDelayGraph", "0", "1"},
    {"CheckBoxAutoOpenJitterGraphOnProfileStart", "Receive", "AutoOpenJitterGraph", "0", "1"},
    {"EditProfileResultsFilenameFormat", "Profiles", "ProfileResultsFilenameFormat", "$Y\\$M\\$Y-$M-$D-$T - $N.htm",
     "$N.htm"},
    {"CheckBoxSaveDetailsInHTMLResults", "Profiles", "SaveDetailsInHTMLResults", "0", "1"},
    {"CheckBoxSaveResultsAfterEachTestToHTML", "Profiles", "SaveResultsAfterEachTestToHTML", "0", "1"},
    {"CheckBoxSaveResultsAfterEachTestToText", "Profiles", "SaveResultsAfterEachTestToText", "1", "0"},
    {"CheckBoxShowSenderAndReceiverInProfileMode", "Profiles", "ShowSenderAndReceiverInProfileMode", "0", "1"},
    {"CheckBoxAutoOpenResults", "Profiles", "AutoOpenResults", "1", "0"},
    {"SpinEditReceiveWindowSize", "Receive", "ReceiveWindowSize", "1", "7"},
    {"CheckBoxCancelDefectFileReceive", "Receive", "CancelDefectFileReceive", "0", "1"},
    {"SpinEditSimulateMissingPacketsPercentage", "Send", "SpinEditSimulateMissingPacketsPercentage", "0", "12"},
    {"CheckBoxAnimation", "Animation", "Images", "1", "0"},
    {"SpinEditMaxPointsGraphReceivedSequence", "GraphReceivedSequence", "MaxPoints", "1000", "2000"},
    {"SpinEditMaxPointsPerPageGraphReceivedSequence", "GraphReceivedSequence", "MaxPointsPerPage", "100", "50"},
    {"SpinEditMaxPointsGraphPacketDelays", "GraphPacketDelays", "MaxPoints", "1000", "3000"},
    {"SpinEditMaxPointsPerPageGraphPacketDelays", "GraphPacketDelays", "MaxPointsPerPage", "100", "60"},
    {"SpinEditMaxPointsGraphReceivedPercentage", "GraphReceivedPercentage", "MaxPoints", "1000", "4000"},
    {"SpinEditMaxPointsPerPageGraphReceivedPercentage", "GraphReceivedPercentage", "MaxPointsPerPage", "100", "70"},
    {"SpinEditMaxPointsGraphJitterAndDelayPerInterval", "GraphJitterAndDelayPerInterval", "MaxPoints", "1000", "5000"},
    {"SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval", "GraphJitterAndDelayPerInterval", "MaxPointsPerPage",
     "100", "80"},
    {"CheckBoxExportToSQLite", "SQLite", "ExportToSQLite", "1", "0"},
    {"CheckBoxLogSQLCommands", "SQLite", "LogSQLCommands", "0", "1"},
    {"CheckBoxLogCommandsToSDF", "SQLite", "LogCommandsToSDF", "0", "1"},
    {"SpinEditMaxEchoDelay", "Echo", "MaxDelay", "50", "70"},
    {"CheckBoxAlarmSendEmail", "AlarmEMail", "AlarmSendEmail", "0", "1"},
    {"RadioGroupAlarmEmailMode", "AlarmEMail", "AlarmSendEmailMode", "1", "0"},
    {"CheckBoxAlarmSendEmailAttachment", "AlarmEMail", "AlarmSendEmailAttachment", "0", "1"},
    {"EditSMTPServer", "AlarmEMail", "SMTPServer", "", "mail.example.org"},
    {"EditSMTPPort", "AlarmEMail", "SMTPPort", "25", "587"},
    {"ComboBoxSMTPAuthType", "AlarmEMail", "SMTPAuthType", "1", "0"},
    {"EditEmailAccount", "AlarmEMail", "EmailAccount", "", "tester"},
    {"EditEmailSource", "AlarmEMail", "EmailSource", "", "corv@example.org"},
    {"EditEmailDestination", "AlarmEMail", "EmailDestination", "", "noc@example.org"},
    {"ComboBoxMessagePriority", "AlarmEMail", "MessagePriority", "2", "0"},
    {"EditEmailCC", "AlarmEMail", "EmailCC", "", "cc@example.org"},
    {"EditEmailBCC", "AlarmEMail", "EmailBCC", "", "bcc@example.org"},
    {"CheckBoxPlayAlarmWav", "Alarm", "PlayAlarmWav", "0", "1"},
    {"CheckBoxWriteDetailedProgramLog", "Log", "WriteDetailedProgramLog", "1", "0"},
    {"CheckBoxShowLogmessagesSender", "Log", "ShowLogmessagesSender", "0", "1"},
    {"CheckBoxShowLogmessagesReceiver", "Log", "ShowLogmessagesReceiver", "0", "1"},
    {"CheckBoxShowLogmessagesMissingPackets", "Log", "ShowLogmessagesMissingPackets", "0", "1"},
    {"CheckBoxShowLogmessagesCorruptPackets", "Log", "ShowLogmessagesCorruptPackets", "0", "1"},
    {"CheckBoxHideMainFormWhenProfileFormOpen", "Misc", "HideMainFormWhenProfileFormOpen", "0", "1"},
    {"SpinEditMaxLogSize", "Misc", "MaxLogSize", "500", "1200"},
    {"CheckBoxUseXPStyle", "Misc", "UseXPStyle", "1", "0"},
};

// A window of another part with one stored setting, as later windows register.
class OtherWindow final : public Form {
 public:
  // The window registers under its own name, FormSendPkts, and its spin edit is stored as [Send]
  // Delay.
  explicit OtherWindow(TSettings& settings)
      : Form("FormSendPkts"), SpinEditSendDelay(*this, "SpinEditSendDelay", 100, 1, 10000) {
    SpinEditSendDelay.SetStorage("Send", "Delay");
    SettingsClient c;
    c.Window = this;
    // The client is moved into Register. The registration is kept as a member, alive as long as
    // the window.
    registration = settings.Register(Name(), std::move(c));
  }
  SpinEdit SpinEditSendDelay;
  SettingsRegistration registration;
};

class FakePlace final : public PlacementTarget {
 public:
  // Position is applied always, size only when withSize is set. applied counts the calls, so a
  // test can see that nothing was applied.
  WindowPlacement Placement() const override { return place; }
  void ApplyPlacement(const WindowPlacement& p, bool withSize) override {
    place.Left = p.Left;
    place.Top = p.Top;
    if (withSize) {
      place.Width = p.Width;
      place.Height = p.Height;
    }
    ++applied;
  }
  // The starting place. In the placement test, FormConf keeps this 300x200 size, because it
  // receives positions only.
  WindowPlacement place{10, 20, 300, 200};
  int applied = 0;
};

class FakeChooser final : public ColorChooser {
 public:
  // Records each colour offered. An empty answer stands for a cancelled dialog.
  std::optional<Rgb> ChooseColor(Rgb current) override {
    asked.push_back(current);
    return answer;
  }
  std::optional<Rgb> answer;
  std::vector<Rgb> asked;
};

class SettingsTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    OpenConf();
  }
  // The window is released before the base fixture's teardown, since it was built on the fixture's
  // settings and services.
  void TearDown() override {
    conf_.reset();
    ConfiguredWindowTest::TearDown();
  }
  // The file path as TSettings names it, not a fixed name.
  std::string Ini() const { return settings_.SettingsFile(); }
  // Loads the file anew from disk each time. A load that fails is a non-fatal failure.
  IniFile ReadBack() const {
    IniFile ini(Ini());
    EXPECT_TRUE(ini.Load());
    return ini;
  }
};

TEST_F(SettingsTest, EveryKeyIsWrittenWithItsDefaultAndReadBack) {
  ASSERT_TRUE(settings_.SaveSettings().Ok);
  IniFile ini = ReadBack();
  for (const KeyCase& k : kConfKeys) {
    EXPECT_EQ(ini.ReadString(k.Section, k.Key, "<missing>"), k.Default) << k.Control;
  }
  // The path defaults come from the fixed folders, such as the database in the report folder.
  EXPECT_EQ(ini.ReadString("Profiles", "ProfileResultsDirectory", ""), folders_.ResultsDir);
  EXPECT_EQ(ini.ReadString("SQLite", "EditSQLiteDatabaseName", ""), folders_.ReportDir + "CorvameterTests.db");
  EXPECT_EQ(ini.ReadString("SQLite", "EditFileLogSQLCommands", ""), folders_.ReportDir + "CorvameterTests-SQL.log");
  EXPECT_EQ(ini.ReadString("SQLite", "EditFileLogCommandsToSDF", ""), folders_.ReportDir + "CorvameterTests-SDF.log");
  EXPECT_EQ(ini.ReadString("SQLite", "LogCommandsToSDFFirstDataID", ""), "0");
  EXPECT_EQ(ini.ReadString("SystemPerformance", "MaxDelayWithNetworkCard", ""), "0");
  // The placeholder date stands for a delay that was never measured.
  EXPECT_EQ(ini.ReadString("SystemPerformance", "MaxDelayWithNetworkCardDate", ""), "(--..--..----)");
  EXPECT_EQ(ini.ReadString("SystemPerformance", "MaxDelayWithoutNetworkCard", ""), "0");
  EXPECT_EQ(ini.ReadString("SystemPerformance", "MaxDelayWithoutNetworkCardDate", ""), "(--..--..----)");
  // The password key is written even when empty.
  EXPECT_EQ(ini.ReadString("AlarmEMail", "EMailPassword", "<missing>"), "");
  // Settings that are not kept: the switches of the Misc page and the size fields.
  for (const char* name : {"CheckBoxDisableProgramLog", "CheckBoxTraceMemoryUsage", "SpinEditSetAllGraphicSizesWidth",
                           "CheckBoxAutoOpenMissingPacketGraphOnReceiverStart"}) {
    // These controls exist in the window but have no key in the file.
    EXPECT_FALSE(conf_->Find(name)->Stored()) << name;
  }

  // Other values in the file: every control takes its own.
  std::string text;
  // Writes each key's other value, so a control reading a wrong key would show a mismatch.
  for (const KeyCase& k : kConfKeys) ini.WriteString(k.Section, k.Key, k.Other);
  ASSERT_TRUE(ini.Save());
  // A second window on the same settings_ must take every value that LoadSettings finds.
  TFormConf fresh(services_, settings_, folders_);
  const TSettings::Result r = settings_.LoadSettings();
  EXPECT_TRUE(r.Ok);
  // All the other values are valid, so nothing is rejected.
  EXPECT_TRUE(r.Rejected.empty());
  for (const KeyCase& k : kConfKeys) EXPECT_EQ(fresh.Find(k.Control)->ValueText(), k.Other) << k.Control;
}

TEST_F(SettingsTest, MissingFileAndMissingKeysKeepTheCurrentValues) {
  conf_->SpinEditMaxLogSize.SetValue(800);
  // No file yet: loading succeeds and changes nothing.
  EXPECT_TRUE(settings_.LoadSettings().Ok);
  EXPECT_EQ(conf_->SpinEditMaxLogSize.Value(), 800);
  // Only the keys present take effect: UseXPStyle changes, MaxLogSize keeps 800, and the results
  // folder keeps its default.
  WriteFile(Ini(), "[Misc]\r\nUseXPStyle=0\r\n");
  EXPECT_TRUE(settings_.LoadSettings().Ok);
  EXPECT_EQ(conf_->SpinEditMaxLogSize.Value(), 800);
  EXPECT_FALSE(conf_->CheckBoxUseXPStyle.Checked());
  EXPECT_EQ(conf_->EditProfileResultsDirectory.Text(), folders_.ResultsDir);
}

TEST_F(SettingsTest, ValuesThatAreNoNumbersKeepTheCurrentValue) {
  WriteFile(Ini(),
            "[Echo]\nMaxDelay=abc\n[Misc]\nMaxLogSize=12x\nUseXPStyle=yes\n[AlarmEMail]\nMessagePriority=9\n"
            "[SystemPerformance]\nMaxDelayWithNetworkCard=70000\n[SQLite]\nLogCommandsToSDFFirstDataID=many\n");
  // Each of these six values is refused. The control keeps its current value, and the key is
  // listed as "Section/Key".
  const TSettings::Result r = settings_.LoadSettings();
  EXPECT_EQ(conf_->SpinEditMaxEchoDelay.Value(), 50);
  EXPECT_EQ(conf_->SpinEditMaxLogSize.Value(), 500);
  EXPECT_TRUE(conf_->CheckBoxUseXPStyle.Checked());
  EXPECT_EQ(conf_->ComboBoxMessagePriority.ItemIndex(), 2);
  EXPECT_EQ(conf_->MaxDelayWithNetworkCard, 0);
  EXPECT_EQ(conf_->LogCommandsToSDFFirstDataID, 0);
  for (const char* key : {"Echo/MaxDelay", "Misc/MaxLogSize", "Misc/UseXPStyle", "AlarmEMail/MessagePriority",
                          "SystemPerformance/MaxDelayWithNetworkCard", "SQLite/LogCommandsToSDFFirstDataID"}) {
    EXPECT_NE(std::find(r.Rejected.begin(), r.Rejected.end(), key), r.Rejected.end()) << key;
  }
}

TEST_F(SettingsTest, ReceiverStartBoxesShareTheSequenceStartKeys) {
  // Missing keys: each box keeps its own default.
  settings_.LoadSettings();
  // With no keys in the file, the receiver-start box starts checked and the profile-start box
  // unchecked.
  EXPECT_TRUE(conf_->CheckBoxAutoOpenMissingPacketGraphOnReceiverStart.Checked());
  EXPECT_FALSE(conf_->CheckBoxAutoOpenMissingPacketGraphOnProfileStart.Checked());

  WriteFile(Ini(),
            "[Receive]\nAutoOpenMissingPacketGraph=0\nAutoOpenPercentageGraph=1\nAutoOpenDelayGraph=1\n"
            "AutoOpenJitterGraph=0\n");
  settings_.LoadSettings();
  // The receiver-start boxes have no keys of their own. Each one takes the value of its
  // profile-start key.
  const std::pair<CheckBox*, CheckBox*> pairs[] = {
      {&conf_->CheckBoxAutoOpenMissingPacketGraphOnReceiverStart,
       &conf_->CheckBoxAutoOpenMissingPacketGraphOnProfileStart},
      {&conf_->CheckBoxAutoOpenPercentageGraphOnReceiverStart, &conf_->CheckBoxAutoOpenPercentageGraphOnProfileStart},
      {&conf_->CheckBoxAutoOpenDelayGraphOnReceiverStart, &conf_->CheckBoxAutoOpenDelayGraphOnProfileStart},
      {&conf_->CheckBoxAutoOpenJitterGraphOnReceiverStart, &conf_->CheckBoxAutoOpenJitterGraphOnProfileStart}};
  const bool expected[] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pairs[i].first->Checked(), expected[i]) << pairs[i].first->Name();
    EXPECT_EQ(pairs[i].second->Checked(), expected[i]) << pairs[i].second->Name();
  }
  // Saving keeps the sequence-start choice.
  conf_->CheckBoxAutoOpenDelayGraphOnReceiverStart.SetChecked(false);
  settings_.SaveSettings();
  // Saving writes the profile-start box, so unchecking the receiver-start box leaves "1" in the
  // file.
  EXPECT_EQ(ReadBack().ReadString("Receive", "AutoOpenDelayGraph", ""), "1");
}

TEST_F(SettingsTest, DistributionClassesWithZeroKeepTheirDefault) {
  WriteFile(Ini(),
            "[Distribution Graph]\nDelayPocketMax5=0\nDelayPocketMax6=33\nDelayColor3=255\nJitterPocketMax2=abc\n"
            "JitterColor4=0\nDelayPocketMax7=70000\n");
  const TSettings::Result r = settings_.LoadSettings();
  // DelayPocketMax5=0 keeps its default 30, DelayPocketMax6=33 is taken, and DelayPocketMax7=70000
  // is refused and keeps 50.
  EXPECT_EQ(classes_.DelayBorders[5], 30);
  EXPECT_EQ(classes_.DelayBorders[6], 33);
  EXPECT_EQ(classes_.DelayBorders[7], 50);
  EXPECT_EQ(classes_.DelayColors[3], 255u);
  // The unreadable JitterPocketMax2 keeps 2, and JitterColor4=0 keeps its default as well, so zero
  // means "default" for colours too.
  EXPECT_EQ(classes_.JitterBorders[2], 2);
  EXPECT_EQ(classes_.JitterColors[4], 0x00FF00u);
  // Only the oversized border counts as rejected. The zeros and the non-number are not listed.
  EXPECT_EQ(r.Rejected, std::vector<std::string>{"Distribution Graph/DelayPocketMax7"});
  // The grid shows the classes, the empty delay border 11 as an empty cell.
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphics.Cell(1, 6), "33");
  // Cell(column, row): column 1 holds the delay border, column 3 the jitter border. Delay class 11
  // has border 0 and shows as an empty cell.
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphics.Cell(1, 11), "");
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphics.Cell(3, 11), "25");

  settings_.SaveSettings();
  IniFile ini = ReadBack();
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "DelayPocketMax6", -1), 33);
  // The empty classes are written back as 0, so the next load keeps their default again.
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "DelayPocketMax11", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "DelayPocketMax20", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "JitterPocketMax19", -1), 150);
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "DelayColor20", -1), 0x0000FF);
}

TEST_F(SettingsTest, ProgramWideClassesAnswerTheBorderAndColourQueries) {
  // Resets the program-wide classes, which the Get functions answer from, to the defaults.
  DistributionClass() = TDistributionClasses();
  EXPECT_EQ(GetDelayBorder(1), 5);
  EXPECT_EQ(GetDelayBorder(11), 0);
  EXPECT_EQ(GetDelayBorder(19), 750);
  EXPECT_EQ(GetJitterBorder(11), 25);
  EXPECT_EQ(GetDelayColor(1), 0x00B000u);
  EXPECT_EQ(GetJitterColor(20), 0x0000FFu);
  // Classes run from 1 to 20. Outside that range the answer is 0.
  EXPECT_EQ(GetDelayBorder(0), 0);
  EXPECT_EQ(GetDelayBorder(21), 0);
  // Windows colours keep red in the low byte; the views take 0xRRGGBB.
  EXPECT_EQ(ToRgb(0x0000FF), 0xFF0000u);
  EXPECT_EQ(FromRgb(0x123456), 0x563412u);
}

TEST_F(SettingsTest, StartParameterNamesTheSettingsFile) {
  const struct {
    std::vector<std::string> Params;
    std::string Expected;
  } cases[] = {{{}, ""},
               {{"ECHO"}, ""},
               {{"/ini:/tmp/a.ini"}, "/tmp/a.ini"},
               {{"ECHO", "/INI:/x/b.ini", "PROFILE:p"}, "/x/b.ini"},
               {{"/INI:/tmp/my file.ini"}, "/tmp/my"}};
  // The path ends at the first blank, so "/tmp/my file.ini" names "/tmp/my".
  for (const auto& c : cases) EXPECT_EQ(SettingsFileFromCommandLine(c.Params), c.Expected);
}

TEST_F(SettingsTest, UnknownKeysAndWindowsStayUntouched) {
  WriteFile(
      Ini(),
      "; hand-written\r\n[Foreign]\r\nKeep=me\r\n[ScreenPositions]\r\nFormSomethingNew-Left=5\r\n"
      "FormAddressScan-Left=40\r\nFormAddressScan-Top=41\r\nFormAddressScan-Width=42\r\nFormAddressScan-Height=43\r\n"
      "[Send]\r\nDelay=250\r\n");
  // The file uses CRLF and includes a comment line, a foreign section and positions of windows not
  // built here.
  settings_.LoadSettings();
  ASSERT_TRUE(settings_.SaveSettings().Ok);
  const std::string text = ReadFile(Ini());
  // The hand-written lines are kept byte for byte, CRLF included.
  EXPECT_NE(text.find("; hand-written\r\n[Foreign]\r\nKeep=me\r\n"), std::string::npos);
  IniFile ini = ReadBack();
  EXPECT_EQ(ini.ReadString("ScreenPositions", "FormSomethingNew-Left", ""), "5");
  EXPECT_EQ(ini.ReadString("ScreenPositions", "FormAddressScan-Height", ""), "43");
  // No window owns [Send] Delay here, so the value read is written back unchanged.
  EXPECT_EQ(ini.ReadString("Send", "Delay", ""), "250");  // the sender is not built here

  // A window registered later takes its stored value and writes its own.
  OtherWindow sender(settings_);
  settings_.LoadSettings();
  EXPECT_EQ(sender.SpinEditSendDelay.Value(), 250);
  sender.SpinEditSendDelay.SetValue(20);
  settings_.SaveSettings();
  EXPECT_EQ(ReadBack().ReadString("Send", "Delay", ""), "20");
}

TEST_F(SettingsTest, PlacementsApplySizeOnlyToResizableWindows) {
  FakePlace log, conf;
  // Placements are registered per window name. Only registered windows are read or written.
  settings_.Placements.Register("FormLog", log);
  settings_.Placements.Register("FormConf", conf);
  // No section: the windows stay where they were designed.
  settings_.LoadSettings();
  // With no [ScreenPositions] section, ApplyPlacement is never called.
  EXPECT_EQ(log.applied, 0);
  EXPECT_EQ(conf.applied, 0);
  WriteFile(Ini(),
            "[ScreenPositions]\nFormLog-Left=1\nFormLog-Top=2\nFormLog-Width=3\nFormLog-Height=4\n"
            "FormConf-Left=5\nFormConf-Top=6\nFormConf-Width=7\nFormConf-Height=8\n");
  settings_.LoadSettings();
  EXPECT_EQ(log.place, (WindowPlacement{1, 2, 3, 4}));
  // FormConf receives only Left and Top, and keeps the 300x200 it had.
  EXPECT_EQ(conf.place, (WindowPlacement{5, 6, 300, 200}));
  settings_.SaveSettings();
  IniFile ini = ReadBack();
  EXPECT_EQ(ini.ReadInteger("ScreenPositions", "FormConf-Width", 0), 300);
  // A window with no target and nothing read gets no keys.
  EXPECT_FALSE(ini.ValueExists("ScreenPositions", "FormSendPkts-Left"));  // no window, nothing read: nothing written
  // The FakePlace objects die with this test, so they are unregistered before settings_ could
  // reach them.
  settings_.Placements.Unregister("FormLog", log);
  settings_.Placements.Unregister("FormConf", conf);
}

TEST_F(SettingsTest, EchoDelayAndPagePointsTakeEffectOnLoad) {
  RecordingConfPorts ports;
  std::vector<int>& echo = ports.EchoIntervals;
  std::vector<std::pair<std::string, int>>& points = ports.PointsPerPage;
  std::vector<bool>& xp = ports.XPStyle;
  conf_->SetPorts(ports.Ports());
  const struct {
    const char* Stored;
    std::vector<int> Interval;
  } cases[] = {{"5", {}}, {"10", {}}, {"1000", {}}, {"50", {50}}, {"999", {999}}};
  for (const auto& c : cases) {
    echo.clear();
    WriteFile(Ini(), std::string("[Echo]\nMaxDelay=") + c.Stored + "\n");
    settings_.LoadSettings();
    EXPECT_EQ(echo, c.Interval) << c.Stored;
  }
  // The last value that was taken, 999, stays in the control.
  EXPECT_EQ(conf_->SpinEditMaxEchoDelay.Value(), 999);
  // A change by the user sets the interval at once.
  echo.clear();
  conf_->SpinEditMaxEchoDelay.SetValue(5);
  // A value set in the control reaches the port at once, even 5, which a stored value did not
  // pass.
  EXPECT_EQ(echo, std::vector<int>{5});

  points.clear();
  WriteFile(Ini(), "[GraphJitterAndDelayPerInterval]\nMaxPointsPerPage=40\n[Misc]\nUseXPStyle=0\n");
  settings_.LoadSettings();
  // One MaxPointsPerPage key serves both the jitter and the delay per-interval windows.
  EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(std::string("FormGraphJitterPerInterval"), 40)),
            points.end());
  EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(std::string("FormGraphDelayPerInterval"), 40)),
            points.end());
  EXPECT_EQ(xp.back(), false);
}

TEST_F(SettingsTest, MeasuredDelaysAndRecordNumberAreShown) {
  WriteFile(Ini(),
            "[SystemPerformance]\nMaxDelayWithNetworkCard=17\nMaxDelayWithNetworkCardDate=03.04.2025\n"
            "MaxDelayWithoutNetworkCard=0\n[SQLite]\nLogCommandsToSDFFirstDataID=4711\n");
  settings_.LoadSettings();
  EXPECT_EQ(conf_->MaxDelayWithNetworkCard, 17);
  EXPECT_EQ(conf_->LblMaxDelayWithNetworkCardValue.Caption(), "17");
  EXPECT_EQ(conf_->LblMaxDelayWithNetworkCardDate.Caption(), "03.04.2025");
  // A delay of 0 shows as "---" with the placeholder date.
  EXPECT_EQ(conf_->LblMaxDelayWithoutNetworkCardValue.Caption(), "---");
  EXPECT_EQ(conf_->LblMaxDelayWithoutNetworkCardDate.Caption(), "(--..--..----)");
  // The record number from [SQLite] appears in EditFirstID.
  EXPECT_EQ(conf_->EditFirstID.Text(), "4711");
  EXPECT_FALSE(conf_->BtnDetermineMaxDelayWithNetworkCard.Enabled());
  EXPECT_EQ(conf_->BtnDetermineMaxDelayWithoutNetworkCard.Hint(), TFormConf::kMeasurementHint);
}

TEST_F(SettingsTest, ProgramLogTakesTheMiscSwitches) {
  RecordingConfPorts ports;
  conf_->SetPorts(ports.Ports());
  WriteFile(Ini(), "[Log]\nWriteDetailedProgramLog=0\nShowLogmessagesSender=1\n[Misc]\nMaxLogSize=300\n");
  settings_.LoadSettings();
  // Loading passes the log switches and MaxLogSize to the port as one LogSettings.
  ASSERT_GE(ports.LogSettings.size(), 1u);
  EXPECT_FALSE(ports.LogSettings.back().WriteDetailedProgramLog);
  EXPECT_TRUE(ports.LogSettings.back().ShowLogmessagesSender);
  EXPECT_EQ(ports.LogSettings.back().MaxLogSize, 300);
  conf_->CheckBoxDisableProgramLog.SetChecked(true);
  // Checking the box sends a new LogSettings at once, without a save.
  EXPECT_TRUE(ports.LogSettings.back().DisableProgramLog);
}

// A command whose window this version lacks stays disabled and says so; once a port
// offers it, the button is enabled and its click reaches the port.
TEST_F(SettingsTest, CommandsAreAvailableOnlyWhenTheirPortOffersThem) {
  TFormConf& conf = *conf_;
  Button* const commands[] = {&conf.BtnSetAllGraphicsSizes,
                              &conf.BtnAdjustGraphPacketDelays,
                              &conf.BtnViewLastResultsHTMLFile,
                              &conf.BtnViewLastResultsTextFile,
                              &conf.BtnViewProgramLog,
                              &conf.BtnViewMemoryLog,
                              &conf.BtnSendTestEMail,
                              &conf.BtnPlayAlarmWav,
                              &conf.BtnEditTestTypes};
  RecordingConfPorts ports;
  // The same buttons are checked first with a port that offers nothing, then with one that offers
  // every command.
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered ? "offered" : "not offered");
    ports.Commands = offered;
    ports.Calls.clear();
    ports.Opened.clear();
    conf.SetPorts(ports.Ports());
    for (Button* b : commands) {
      SCOPED_TRACE(b->Name());
      EXPECT_EQ(b->Enabled(), offered);
      if (!offered) {
        EXPECT_EQ(b->Hint(), "Not available in this version.");
      }
    }
    // When offered, the test-types button gets its own hint back. The hint shown otherwise is the
    // same for every button.
    EXPECT_EQ(conf.BtnEditTestTypes.Hint(),
              offered ? "Edit existing predefinded testtypes or add new ones" : "Not available in this version.");
    // The results file name sets which files the two "view last results" buttons open.
    ports.ResultsFile = "/r/Result.htm";
    conf.SpinEditSetAllGraphicSizesWidth.SetValue(400);
    conf.SpinEditSetAllGraphicSizesHeight.SetValue(300);
    conf.BtnSetAllGraphicsSizesClick();
    conf.BtnAdjustGraphPacketDelays.Click();
    conf.BtnEditTestTypesClick();
    conf.BtnSendTestEMail.Click();
    conf.BtnPlayAlarmWav.Click();
    conf.BtnViewLastResultsHTMLFileClick();
    conf.BtnViewLastResultsTextFileClick();
    conf.BtnViewProgramLogClick();
    if (!offered) {
      // Clicks on unavailable commands reach nothing.
      EXPECT_TRUE(ports.Calls.empty());
      EXPECT_TRUE(ports.Opened.empty());
      continue;
    }
    // The size command carries 400x300 from the two spin edits, and the adjust command names the
    // graph window it applies to.
    EXPECT_EQ(ports.Calls, (std::vector<std::string>{"sizes 400x300", "adjust FormGraphPacketDelays", "edit test types",
                                                     "send test e-mail", "play alarm"}));
    // The text file is the HTML name with .txt in place of .htm, and the program log is
    // Corvameter.LOG in the program folder.
    EXPECT_EQ(ports.Opened, (std::vector<std::string>{"browser: /r/Result.htm", "document: /r/Result.txt",
                                                      "document: " + folders_.ProgramDir + "Corvameter.LOG"}));
  }
  // Without ports the "none" answers: nothing offered.
  conf.SetPorts({});
  EXPECT_FALSE(conf.BtnSetAllGraphicsSizes.Enabled());
  EXPECT_FALSE(conf.BtnEditTestTypes.Enabled());
}

// --- the password ---

TEST_F(SettingsTest, PlainPasswordIsTakenAndWrittenProtected) {
  const std::string secret = "Sup3r-Secret!";
  // A password written in plain text is accepted on load.
  WriteFile(Ini(), "[AlarmEMail]\r\nEMailPassword=" + secret + "\r\n");
  settings_.LoadSettings();
  EXPECT_EQ(conf_->EditEMailPassword.Text(), secret);
  ASSERT_TRUE(settings_.SaveSettings().Ok);
  const std::string text = ReadFile(Ini());
  // After saving, the secret appears in neither the settings file nor the key file, and the key
  // file may be read only by its owner (0600).
  EXPECT_EQ(text.find(secret), std::string::npos);
  const std::string stored = ReadBack().ReadString("AlarmEMail", "EMailPassword", "");
  EXPECT_TRUE(PasswordStore::IsProtected(stored)) << stored;
  EXPECT_EQ(ReadFile(settings_.Passwords.KeyFilePath()).find(secret), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(settings_.Passwords.KeyFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Read back by a fresh window: the same password; an unchanged one is written as it stood.
  conf_->EditEMailPassword.SetText("");
  settings_.LoadSettings();
  EXPECT_EQ(conf_->EditEMailPassword.Text(), secret);
  settings_.SaveSettings();
  // An unchanged password is written back exactly as stored, not protected anew.
  EXPECT_EQ(ReadBack().ReadString("AlarmEMail", "EMailPassword", ""), stored);
  // Two protections of one password differ (random nonce).
  EXPECT_NE(settings_.Passwords.Protect(secret).Value, stored);
}

TEST_F(SettingsTest, UnreadableProtectedPasswordIsReportedAndKept) {
  conf_->EditEMailPassword.SetText("pw-1234");
  settings_.SaveSettings();
  const std::string stored = ReadBack().ReadString("AlarmEMail", "EMailPassword", "");
  const std::string key = settings_.Passwords.KeyFilePath();
  const std::string goodKey = ReadFile(key);

  const struct {
    const char* Case;
    std::function<void()> Break;
    const char* Says;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(key); }, "cannot be opened"},
      {"other key", [&] { WriteFile(key, std::string(32, 'k')); }, "another key"},
      {"short", [&] { WriteFile(key, "short"); }, "damaged"},
      {"readable by others", [&] { chmod(key.c_str(), 0644); }, "only its owner"},
  };
  for (const auto& c : cases) {
    // Each round restores the good key and its mode before breaking it again.
    WriteFile(key, goodKey);
    chmod(key.c_str(), 0600);
    c.Break();
    conf_->EditEMailPassword.SetText("typed");
    const TSettings::Result r = settings_.LoadSettings();
    // Exactly one error, naming the key file but never the password.
    ASSERT_EQ(r.Errors.size(), 1u) << c.Case;
    EXPECT_NE(r.Errors[0].find(c.Says), std::string::npos) << c.Case << ": " << r.Errors[0];
    EXPECT_NE(r.Errors[0].find(key), std::string::npos) << c.Case;
    EXPECT_EQ(r.Errors[0].find("pw-1234"), std::string::npos);
    // An unreadable password empties the field, replacing the typed text.
    EXPECT_EQ(conf_->EditEMailPassword.Text(), "") << c.Case;
    settings_.SaveSettings();
    // Saving after the failure keeps the stored protected value, so the password is not lost.
    EXPECT_EQ(ReadBack().ReadString("AlarmEMail", "EMailPassword", ""), stored) << c.Case;
  }
  // A damaged value is reported too, and kept.
  WriteFile(key, goodKey);
  chmod(key.c_str(), 0600);
  WriteFile(Ini(), "[AlarmEMail]\nEMailPassword={AES256GCM}###\n");
  EXPECT_FALSE(settings_.LoadSettings().Errors.empty());
  settings_.SaveSettings();
  // An unreadable value is written back verbatim.
  EXPECT_EQ(ReadBack().ReadString("AlarmEMail", "EMailPassword", ""), "{AES256GCM}###");
}

// --- the file itself ---

TEST_F(SettingsTest, KilledSaveLeavesTheOldFileOrTheNewOne) {
  // Two states whose files are known exactly; a child saves them in turn until killed.
  conf_->SpinEditMaxLogSize.SetValue(200);
  settings_.SaveSettings();
  const std::string a = ReadFile(Ini());
  conf_->SpinEditMaxLogSize.SetValue(300);
  // State b makes the file larger than state a, which gives a kill more chance to land inside a
  // write.
  conf_->EditSMTPServer.SetText(std::string(20000, 'x'));  // a larger file: a longer window for a torn write
  settings_.SaveSettings();
  const std::string b = ReadFile(Ini());
  ASSERT_NE(a, b);
  for (int round = 0; round < 20; ++round) {
    // The child is a copy of this process. It saves a (odd i: 200 and no server) and b (even i:
    // 300 and 20000 x's) in turn and never ends by itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        conf_->SpinEditMaxLogSize.SetValue(i % 2 ? 200 : 300);
        conf_->EditSMTPServer.SetText(i % 2 ? "" : std::string(20000, 'x'));
        settings_.SaveSettings();
      }
    }
    // The kill comes later each round, from 2 ms up to 30.5 ms in round 19, so it lands at
    // different points of a save.
    usleep(2000 + 1500 * round);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = ReadFile(Ini());
    // Whatever moment the kill came at, the file must be exactly a or b.
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

TEST_F(SettingsTest, UnreadableSettingsFileIsNeitherReadNorReplaced) {
  // A folder at the file's path can be neither read as settings nor replaced.
  std::filesystem::create_directory(Ini());  // a folder where the file belongs
  conf_->SpinEditMaxLogSize.SetValue(700);
  TSettings::Result load = settings_.LoadSettings();
  EXPECT_FALSE(load.Ok);
  EXPECT_FALSE(load.Errors.empty());
  // The failed load leaves the control at the 700 set before it.
  EXPECT_EQ(conf_->SpinEditMaxLogSize.Value(), 700);
  EXPECT_FALSE(settings_.SaveSettings().Ok);
  // The failed save leaves the folder in place.
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
}

// --- the window ---

TEST_F(SettingsTest, CancelReturnsEverySettingAndPlacementToTheFile) {
  FakePlace place;
  settings_.Placements.Register("FormConf", place);
  OtherWindow sender(settings_);
  WriteFile(Ini(),
            "[Misc]\nMaxLogSize=900\n[Send]\nDelay=40\n[Distribution Graph]\nDelayColor2=123\n"
            "[ScreenPositions]\nFormConf-Left=50\nFormConf-Top=60\n");
  settings_.LoadSettings();
  conf_->Show();
  conf_->SpinEditMaxLogSize.SetValue(1500);
  // EmailCC is not in the file, so Cancel returns it to the value it had after the load.
  conf_->EditEmailCC.SetText("changed@example.org");  // not in the file: back to its loaded value
  sender.SpinEditSendDelay.SetValue(999);
  classes_.DelayColors[2] = 456;
  place.place.Left = 700;
  // Cancel hides the window and reloads from the file everything that was changed since.
  conf_->BtnCancel.Click();
  EXPECT_FALSE(conf_->Visible());
  EXPECT_EQ(conf_->SpinEditMaxLogSize.Value(), 900);
  EXPECT_EQ(conf_->EditEmailCC.Text(), "");
  EXPECT_EQ(sender.SpinEditSendDelay.Value(), 40);
  EXPECT_EQ(classes_.DelayColors[2], 123u);
  EXPECT_EQ(place.place.Left, 50);
  EXPECT_EQ(place.place.Top, 60);
  settings_.Placements.Unregister("FormConf", place);
}

TEST_F(SettingsTest, OkChecksTheFoldersBeforeSaving) {
  WriteFile(TempPath("blocker"), "a file");
  const struct {
    std::function<void()> Set;
    std::string Message;
  } cases[] = {
      {[&] { conf_->LMDFileOpenEditSQLiteDatabaseName.SetText(TempPath("blocker/db/x.db")); },
       "Cannot create directory for SQLite database \"" + TempPath("blocker/db/x.db") + "\""},
      {[&] {
         conf_->CheckBoxLogSQLCommands.SetChecked(true);
         conf_->LMDFileOpenLogSQLCommands.SetText(TempPath("blocker/sql.log"));
       },
       "Cannot create directory for logging SQL commands to \"" + TempPath("blocker/sql.log") + "\""},
      {[&] { conf_->EditProfileResultsDirectory.SetText(TempPath("blocker/results/")); },
       "Cannot create directory for saving result files" + TempPath("blocker/results/") + "\""},
  };
  for (const auto& c : cases) {
    // A fresh window per case, so one case's value does not carry into the next.
    OpenConf();
    conf_->Show();
    c.Set();
    dialogs_.Messages.clear();
    conf_->BtnOk.Click();
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Text, c.Message);
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    // On failure the window stays open, one error is shown, and no settings file is written.
    EXPECT_TRUE(conf_->Visible());
    EXPECT_FALSE(std::filesystem::exists(Ini()));
  }
  OpenConf();
  conf_->Show();
  dialogs_.Messages.clear();
  // Without blockers, OK closes the window, creates the results and report folders, and saves.
  conf_->BtnOk.Click();
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_FALSE(conf_->Visible());
  EXPECT_TRUE(std::filesystem::is_directory(folders_.ResultsDir));
  EXPECT_TRUE(std::filesystem::is_directory(folders_.ReportDir));
  EXPECT_TRUE(std::filesystem::exists(Ini()));
}

TEST_F(SettingsTest, HelpOpensThePageOfTheActiveTab) {
  std::vector<std::string> opened;
  // The program-wide help opener is replaced by one that records the anchors.
  SetHelpOpener([&](const std::string& anchor) { opened.push_back(anchor); });
  const std::pair<ConfPage, const char*> pages[] = {{ConfPage::NetworkTests, "#ConfigProfiles"},
                                                    {ConfPage::Receiver, "#ConfigReceiver"},
                                                    {ConfPage::Sender, "#ConfigSender"},
                                                    {ConfPage::SQLExport, "#ConfigSQLExport"},
                                                    {ConfPage::Echo, "#ConfigEcho"},
                                                    {ConfPage::Alarms, "#ConfigAlarms"},
                                                    {ConfPage::GraphicsTime, "#ConfigGraphicFormats"},
                                                    {ConfPage::GraphicsDistribution, "#ConfigGraphicDistribution"},
                                                    {ConfPage::Misc, "#ConfigConfigMisc"}};
  for (const auto& [page, anchor] : pages) {
    opened.clear();
    conf_->SetActivePage(page);
    conf_->BtnHelp.Click();
    conf_->ShowHelp();  // the help key
    // The button and the help key open the same anchor for the active page.
    EXPECT_EQ(opened, (std::vector<std::string>{anchor, anchor}));
  }
  // Resetting the opener removes the reference to the local vector that is about to die.
  SetHelpOpener(nullptr);
}

TEST_F(SettingsTest, ColourCellsOpenTheColourDialog) {
  FakeChooser chooser;
  conf_->SetColorChooser(&chooser);
  int redraws = 0;
  conf_->OnDistributionChanged = [&] { ++redraws; };
  chooser.answer = 0x112233;
  // Column 2 holds the delay colours and row 3 is class 3. The dialog is offered ToRgb of the
  // current value 0x00E000, and FromRgb of the answer is stored.
  conf_->StringGridConfigDistributionGraphicsClickCell(2, 3);
  EXPECT_EQ(chooser.asked, std::vector<Rgb>{ToRgb(0x00E000)});
  EXPECT_EQ(classes_.DelayColors[3], FromRgb(0x112233));
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphicsGetCellColor(2, 3), 0x112233u);
  // The preview shows classes 1, 3, 5 ... 19, so slice 1 is class 3.
  EXPECT_EQ(conf_->PreviewSlices()[1].Color, 0x112233u);  // classes 1, 3, 5, ...
  // The change callback runs once per colour changed.
  EXPECT_EQ(redraws, 1);
  // Column 4 holds the jitter colours, here class 19.
  conf_->StringGridConfigDistributionGraphicsClickCell(4, 19);
  EXPECT_EQ(classes_.JitterColors[19], FromRgb(0x112233));
  chooser.answer.reset();  // cancelled
  conf_->StringGridConfigDistributionGraphicsClickCell(2, 1);
  // A cancelled dialog leaves class 1 at its default.
  EXPECT_EQ(classes_.DelayColors[1], 0x00B000u);
  const std::size_t asked = chooser.asked.size();
  conf_->StringGridConfigDistributionGraphicsClickCell(1, 1);  // a border cell
  conf_->StringGridConfigDistributionGraphicsClickCell(2, 0);  // the header
  // Border cells and the header row do not open the dialog.
  EXPECT_EQ(chooser.asked.size(), asked);
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphicsGridHint(4, 2), "Click to select color");
  // Only colour cells get the hint.
  EXPECT_EQ(conf_->StringGridConfigDistributionGraphicsGridHint(1, 2), "");
  const auto slices = conf_->PreviewSlices();
  // Ten slices, labelled by their class's delay border: class 1 has 5 and class 19 has 750.
  ASSERT_EQ(slices.size(), 10u);
  EXPECT_EQ(slices[0].Label, "< 5ms");
  EXPECT_EQ(slices[9].Label, "< 750ms");
}

}  // namespace
}  // namespace corv::testing
