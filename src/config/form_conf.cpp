/*
 * Builds the configuration window. Each control gets its default in the constructor, and most are
 * tied to a section and key of the settings file through SetStorage. The window registers with
 * TSettings so that AfterLoad, Loaded and AfterSave handle what the plain walk leaves out: the
 * shared receiver keys, the measured loopback delays, the protected passwords and the SDF start
 * ID. Buttons that reach other parts of the program go through the ports given to SetPorts, and
 * EnableLinked enables or disables them from what those ports report. The distribution grid edits
 * the shared TDistributionClasses in place, and cancelClasses_ keeps a copy so that Cancel can
 * restore it. A loopback measurement runs from a button click to a one-shot timer that reads the
 * receiver's figure.
 */
#include "config/form_conf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "common/file_routines.h"
#include "common/help.h"
#include "common/spawn_detached.h"
#include "common/text.h"
#include "config/pg_sender.h"

namespace corv {

namespace {

// The whole text is a decimal number (as the label of a measured delay shows it).
bool ParseWholeNumber(const std::string& text, int& value) {
  // from_chars accepts a leading minus but no blanks, so the text is trimmed first: " 12 " gives
  // 12. "12 ms" fails because the parse ends before the unit, and an empty text fails on the last
  // test.
  const std::string t = Trim(text);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

// The hint a linked button gets while the feature behind it is not there.
constexpr const char* kNoLink = "Not available in this version.";
// The date caption until a measurement or the settings file supplies one.
constexpr const char* kNoDate = "(--..--..----)";

// Creates the folder with its parents without a box of its own: CheckFolders shows
// the one message that says what the folder was for.
bool MakeFolder(const std::string& folder) {
  // An empty folder means there is nothing to create and counts as success, as for a bare file
  // name with no folder part.
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(NativePath(folder), ec);
  // Success requires both no error and a directory actually present at the path afterwards.
  return !ec && std::filesystem::is_directory(NativePath(folder), ec);
}

std::string FolderOf(const std::string& file) {
  const std::string native = NativePath(file);
  // Only '/' is searched, after NativePath: "a/b/c.db" gives "a/b/" with its trailing slash, and
  // "c.db" gives an empty folder.
  const std::size_t slash = native.rfind('/');
  return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

}  // namespace

TFormConf::TFormConf(const Services& services, TSettings& settings, const ProgramFolders& folders)
    : Form("FormConf", "Configuration:"),
      CheckBoxAutoOpenMissingPacketGraphOnProfileStart(*this, "CheckBoxAutoOpenMissingPacketGraphOnProfileStart",
                                                       "Received/missing packets", false),
      CheckBoxAutoOpenPercentageGraphOnProfileStart(*this, "CheckBoxAutoOpenPercentageGraphOnProfileStart",
                                                    "Received percentage", false),
      CheckBoxAutoOpenDelayGraphOnProfileStart(*this, "CheckBoxAutoOpenDelayGraphOnProfileStart", "Delay", false),
      CheckBoxAutoOpenJitterGraphOnProfileStart(*this, "CheckBoxAutoOpenJitterGraphOnProfileStart", "Jitter", false),
      EditProfileResultsDirectory(*this, "EditProfileResultsDirectory"),
      EditProfileResultsFilenameFormat(*this, "EditProfileResultsFilenameFormat", "$Y\\$M\\$Y-$M-$D-$T - $N.htm"),
      CheckBoxSaveDetailsInHTMLResults(*this, "CheckBoxSaveDetailsInHTMLResults",
                                       "Save log of test details at the end of the HTML result table", false),
      CheckBoxSaveResultsAfterEachTestToHTML(*this, "CheckBoxSaveResultsAfterEachTestToHTML",
                                             "Save results after each test as HTML", false),
      CheckBoxSaveResultsAfterEachTestToText(*this, "CheckBoxSaveResultsAfterEachTestToText",
                                             "Save results after each test as text", true),
      CheckBoxShowSenderAndReceiverInProfileMode(*this, "CheckBoxShowSenderAndReceiverInProfileMode",
                                                 "Show sender and receiver during test sequences", false),
      CheckBoxAutoOpenResults(*this, "CheckBoxAutoOpenResults", "Open results when a test starts", true),
      BtnViewLastResultsHTMLFile(*this, "BtnViewLastResultsHTMLFile", "View"),
      BtnViewLastResultsTextFile(*this, "BtnViewLastResultsTextFile", "View"),
      SpinEditReceiveWindowSize(*this, "SpinEditReceiveWindowSize", 1, 1, 50),
      CheckBoxAutoOpenMissingPacketGraphOnReceiverStart(*this, "CheckBoxAutoOpenMissingPacketGraphOnReceiverStart",
                                                        "Received/missing packets", true),
      CheckBoxAutoOpenPercentageGraphOnReceiverStart(*this, "CheckBoxAutoOpenPercentageGraphOnReceiverStart",
                                                     "Received percentage", true),
      CheckBoxAutoOpenDelayGraphOnReceiverStart(*this, "CheckBoxAutoOpenDelayGraphOnReceiverStart", "Delay", false),
      CheckBoxAutoOpenJitterGraphOnReceiverStart(*this, "CheckBoxAutoOpenJitterGraphOnReceiverStart", "Jitter", false),
      CheckBoxCancelDefectFileReceive(*this, "CheckBoxCancelDefectFileReceive",
                                      "Cancel receiving of a file if a packet is missing.", false),
      SpinEditSimulateMissingPacketsPercentage(*this, "SpinEditSimulateMissingPacketsPercentage", 0, 0, 90),
      CheckBoxAnimation(*this, "CheckBoxAnimation", "Enable animated images.", true),
      LblMaxDelayWithNetworkCardValue(*this, "LblMaxDelayWithNetworkCardValue", "---"),
      LblMaxDelayWithNetworkCardDate(*this, "LblMaxDelayWithNetworkCardDate", kNoDate),
      LblMaxDelayWithoutNetworkCardValue(*this, "LblMaxDelayWithoutNetworkCardValue", "---"),
      LblMaxDelayWithoutNetworkCardDate(*this, "LblMaxDelayWithoutNetworkCardDate", kNoDate),
      BtnDetermineMaxDelayWithNetworkCard(*this, "BtnDetermineMaxDelayWithNetworkCard",
                                          "Determine max. Delay in Loopback with Networkcard"),
      BtnDetermineMaxDelayWithoutNetworkCard(*this, "BtnDetermineMaxDelayWithoutNetworkCard",
                                             "Determine max. Delay in Loopback without Networkcard"),
      SpinEditMaxPointsGraphReceivedSequence(*this, "SpinEditMaxPointsGraphReceivedSequence", 1000, 50, 10000, 100),
      SpinEditMaxPointsPerPageGraphReceivedSequence(*this, "SpinEditMaxPointsPerPageGraphReceivedSequence", 100, 5, 500,
                                                    10),
      SpinEditMaxPointsGraphPacketDelays(*this, "SpinEditMaxPointsGraphPacketDelays", 1000, 50, 10000, 100),
      SpinEditMaxPointsPerPageGraphPacketDelays(*this, "SpinEditMaxPointsPerPageGraphPacketDelays", 100, 5, 500, 10),
      SpinEditMaxPointsGraphReceivedPercentage(*this, "SpinEditMaxPointsGraphReceivedPercentage", 1000, 50, 10000, 100),
      SpinEditMaxPointsPerPageGraphReceivedPercentage(*this, "SpinEditMaxPointsPerPageGraphReceivedPercentage", 100, 5,
                                                      500, 10),
      SpinEditMaxPointsGraphJitterAndDelayPerInterval(*this, "SpinEditMaxPointsGraphJitterAndDelayPerInterval", 1000,
                                                      50, 10000, 100),
      SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval(
          *this, "SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval", 100, 5, 500, 10),
      SpinEditSetAllGraphicSizesWidth(*this, "SpinEditSetAllGraphicSizesWidth", 700, 300, 2048, 100),
      SpinEditSetAllGraphicSizesHeight(*this, "SpinEditSetAllGraphicSizesHeight", 275, 150, 2048, 100),
      BtnSetAllGraphicsSizes(*this, "BtnSetAllGraphicsSizes", "Set all graphics to size:"),
      BtnAdjustGraphReceivedSequence(*this, "BtnAdjustGraphReceivedSequence", "Adjust size and position"),
      BtnAdjustGraphPacketDelays(*this, "BtnAdjustGraphPacketDelays", "Adjust Delay Graph"),
      BtnAdjustGraphReceivedPercentage(*this, "BtnAdjustGraphReceivedPercentage", "Adjust size and position"),
      BtnAdjustGraphDelayPerInterval(*this, "BtnAdjustGraphDelayPerInterval", "Adjust Delay Graph"),
      BtnAdjustGraphJitterPerInterval(*this, "BtnAdjustGraphJitterPerInterval", "Adjust Jitter Graph"),
      StringGridConfigDistributionGraphics(*this, "StringGridConfigDistributionGraphics", 5, 20, 1),
      CheckBoxExportToSQLite(*this, "CheckBoxExportToSQLite", "Export to:", true),
      LMDFileOpenEditSQLiteDatabaseName(*this, "LMDFileOpenEditSQLiteDatabaseName"),
      CheckBoxLogSQLCommands(*this, "CheckBoxLogSQLCommands", " to textfile:", false),
      LMDFileOpenLogSQLCommands(*this, "LMDFileOpenLogSQLCommands"),
      CheckBoxLogCommandsToSDF(*this, "CheckBoxLogCommandsToSDF", " to textfile:", false),
      LMDFileOpenLogCommandsToSDF(*this, "LMDFileOpenLogCommandsToSDF"),
      EditFirstID(*this, "EditFirstID", "0"),
      SpinEditZentrovaTCPPort(*this, "SpinEditZentrovaTCPPort", 82, 1, 65535),
      BtnStartZentrova(*this, "BtnStartZentrova", "Start Zentrova"),
      BtnViewZentrovaRoot(*this, "BtnViewZentrovaRoot", "View Reports"),
      BtnDeleteSQLDatabase(*this, "BtnDeleteSQLDatabase", "Delete File"),
      CheckBoxExportToPostgreSQL(*this, "CheckBoxExportToPostgreSQL", "Export to PostgreSQL", false),
      EditPostgreSQLConnectionString(*this, "EditPostgreSQLConnectionString"),
      EditPostgreSQLPassword(*this, "EditPostgreSQLPassword"),
      EditPostgreSQLStationName(*this, "EditPostgreSQLStationName"),
      LblPostgreSQLState(*this, "LblPostgreSQLState", "Connection: off"),
      LblPostgreSQLOutbox(*this, "LblPostgreSQLOutbox", "Outbox: 0 records"),
      LblPostgreSQLError(*this, "LblPostgreSQLError", "Last error: none"),
      SpinEditMaxEchoDelay(*this, "SpinEditMaxEchoDelay", 50, 1, 1000, 10),
      CheckBoxAlarmSendEmail(*this, "CheckBoxAlarmSendEmail", "Send Email in case of negative test result(s)", false),
      RadioGroupAlarmEmailMode(*this, "RadioGroupAlarmEmailMode", "",
                               {"send Email immediately after each test with negative result",
                                "send one Email with all negative test results when test sequence is finished"}),
      CheckBoxAlarmSendEmailAttachment(*this, "CheckBoxAlarmSendEmailAttachment", "Attach HTML file of test results",
                                       false),
      EditSMTPServer(*this, "EditSMTPServer"),
      EditSMTPPort(*this, "EditSMTPPort", "25"),
      ComboBoxSMTPAuthType(*this, "ComboBoxSMTPAuthType", {"None", "Simple Login"}),
      EditEmailAccount(*this, "EditEmailAccount"),
      EditEMailPassword(*this, "EditEMailPassword"),
      EditEmailSource(*this, "EditEmailSource"),
      EditEmailDestination(*this, "EditEmailDestination"),
      ComboBoxMessagePriority(*this, "ComboBoxMessagePriority", {"Highest", "High", "Normal", "Low", "Lowest"}),
      EditEmailCC(*this, "EditEmailCC"),
      EditEmailBCC(*this, "EditEmailBCC"),
      CheckBoxPlayAlarmWav(*this, "CheckBoxPlayAlarmWav", "Audio Alarm", false),
      BtnEditTestTypes(*this, "BtnEditTestTypes", "Edit thresholds \nfor raising alarms"),
      BtnSendTestEMail(*this, "BtnSendTestEMail", "Send Test Email"),
      BtnPlayAlarmWav(*this, "BtnPlayAlarmWav", "Test"),
      MemoEmailTestMessage(*this, "MemoEmailTestMessage"),
      CheckBoxWriteDetailedProgramLog(*this, "CheckBoxWriteDetailedProgramLog",
                                      "Write detailed Programlogfile \"CORVAMETER.LOG\"", true),
      CheckBoxShowLogmessagesSender(*this, "CheckBoxShowLogmessagesSender", "Show log messages of the sender", false),
      CheckBoxShowLogmessagesReceiver(*this, "CheckBoxShowLogmessagesReceiver", "Show log messages of the receiver",
                                      false),
      CheckBoxShowLogmessagesMissingPackets(*this, "CheckBoxShowLogmessagesMissingPackets",
                                            "Show log messages of missing packets", false),
      CheckBoxShowLogmessagesCorruptPackets(*this, "CheckBoxShowLogmessagesCorruptPackets",
                                            "Show log messages of corrupt packets", false),
      CheckBoxHideMainFormWhenProfileFormOpen(*this, "CheckBoxHideMainFormWhenProfileFormOpen",
                                              "Hide main window while the test sequence window is open", false),
      SpinEditMaxLogSize(*this, "SpinEditMaxLogSize", 500, 100, 2500, 100),
      CheckBoxUseXPStyle(*this, "CheckBoxUseXPStyle", "Use XP style", true),
      CheckBoxShowWebServerLog(*this, "CheckBoxShowWebServerLog",
                               "Show Logpage of Webserver for downloading MIRRIX.EXE", false),
      CheckBoxDisableProgramLog(*this, "CheckBoxDisableProgramLog", "Disable program log", false),
      CheckBoxDisableResultGrid(*this, "CheckBoxDisableResultGrid", "Disable result grid", false),
      CheckBoxDisableResultLog(*this, "CheckBoxDisableResultLog", "Disable result log", false),
      CheckBoxTraceMemoryUsage(*this, "CheckBoxTraceMemoryUsage", "Trace memory usage", false),
      CheckBoxDisableAllGraphics(*this, "CheckBoxDisableAllGraphics", "Disable all graphics", false),
      CheckBoxShowDNSReplyErrors(*this, "CheckBoxShowDNSReplyErrors", "Show DNS reply errors", false),
      BtnViewProgramLog(*this, "BtnViewProgramLog", "View program log"),
      BtnViewMemoryLog(*this, "BtnViewMemoryLog", "View memory log"),
      BtnOk(*this, "BtnOk", "&OK"),
      BtnCancel(*this, "BtnCancel", "&Cancel"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      services_(services),
      settings_(settings),
      folders_(folders),
      mailPassword_(EditEMailPassword, "AlarmEMail", "EMailPassword", "e-mail password"),
      databasePassword_(EditPostgreSQLPassword, "PostgreSQL", "Password", "PostgreSQL password") {
  // Registration runs last, after every control has its storage key, its default and its handler.
  DeclareStorage();
  SetHints();
  PrepareLoopbackMeasurementButtons();
  SetDefaults();
  ConnectHandlers();
  RegisterWithSettings();
}

// Where each setting lives in the settings file, in the file's order.
void TFormConf::DeclareStorage() {
  // These section and key pairs are the names in the settings file; a renamed key no longer
  // matches what existing files hold.
  CheckBoxAutoOpenMissingPacketGraphOnProfileStart.SetStorage("Receive", "AutoOpenMissingPacketGraph");
  CheckBoxAutoOpenPercentageGraphOnProfileStart.SetStorage("Receive", "AutoOpenPercentageGraph");
  CheckBoxAutoOpenDelayGraphOnProfileStart.SetStorage("Receive", "AutoOpenDelayGraph");
  CheckBoxAutoOpenJitterGraphOnProfileStart.SetStorage("Receive", "AutoOpenJitterGraph");
  EditProfileResultsDirectory.SetStorage("Profiles", "ProfileResultsDirectory");
  EditProfileResultsFilenameFormat.SetStorage("Profiles", "ProfileResultsFilenameFormat");
  CheckBoxSaveDetailsInHTMLResults.SetStorage("Profiles", "SaveDetailsInHTMLResults");
  CheckBoxSaveResultsAfterEachTestToHTML.SetStorage("Profiles", "SaveResultsAfterEachTestToHTML");
  CheckBoxSaveResultsAfterEachTestToText.SetStorage("Profiles", "SaveResultsAfterEachTestToText");
  CheckBoxShowSenderAndReceiverInProfileMode.SetStorage("Profiles", "ShowSenderAndReceiverInProfileMode");
  CheckBoxAutoOpenResults.SetStorage("Profiles", "AutoOpenResults");
  SpinEditReceiveWindowSize.SetStorage("Receive", "ReceiveWindowSize");
  // The receiver-start boxes share the four keys above with the sequence-start boxes;
  // the file keeps the sequence-start choice and loading gives it to both (AfterLoad).
  CheckBoxCancelDefectFileReceive.SetStorage("Receive", "CancelDefectFileReceive");
  SpinEditSimulateMissingPacketsPercentage.SetStorage("Send", "SpinEditSimulateMissingPacketsPercentage");
  CheckBoxAnimation.SetStorage("Animation", "Images");
  SpinEditMaxPointsGraphReceivedSequence.SetStorage("GraphReceivedSequence", "MaxPoints");
  SpinEditMaxPointsPerPageGraphReceivedSequence.SetStorage("GraphReceivedSequence", "MaxPointsPerPage");
  SpinEditMaxPointsGraphPacketDelays.SetStorage("GraphPacketDelays", "MaxPoints");
  SpinEditMaxPointsPerPageGraphPacketDelays.SetStorage("GraphPacketDelays", "MaxPointsPerPage");
  SpinEditMaxPointsGraphReceivedPercentage.SetStorage("GraphReceivedPercentage", "MaxPoints");
  SpinEditMaxPointsPerPageGraphReceivedPercentage.SetStorage("GraphReceivedPercentage", "MaxPointsPerPage");
  SpinEditMaxPointsGraphJitterAndDelayPerInterval.SetStorage("GraphJitterAndDelayPerInterval", "MaxPoints");
  SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval.SetStorage("GraphJitterAndDelayPerInterval",
                                                                    "MaxPointsPerPage");
  CheckBoxExportToSQLite.SetStorage("SQLite", "ExportToSQLite");
  LMDFileOpenEditSQLiteDatabaseName.SetStorage("SQLite", "EditSQLiteDatabaseName");
  CheckBoxLogSQLCommands.SetStorage("SQLite", "LogSQLCommands");
  LMDFileOpenLogSQLCommands.SetStorage("SQLite", "EditFileLogSQLCommands");
  CheckBoxLogCommandsToSDF.SetStorage("SQLite", "LogCommandsToSDF");
  LMDFileOpenLogCommandsToSDF.SetStorage("SQLite", "EditFileLogCommandsToSDF");
  CheckBoxExportToPostgreSQL.SetStorage("PostgreSQL", "ExportToPostgreSQL");
  EditPostgreSQLConnectionString.SetStorage("PostgreSQL", "ConnectionString");
  // EditPostgreSQLPassword is written by AfterSave, protected.
  EditPostgreSQLStationName.SetStorage("PostgreSQL", "StationName");
  SpinEditMaxEchoDelay.SetStorage("Echo", "MaxDelay");
  CheckBoxAlarmSendEmail.SetStorage("AlarmEMail", "AlarmSendEmail");
  RadioGroupAlarmEmailMode.SetStorage("AlarmEMail", "AlarmSendEmailMode");
  CheckBoxAlarmSendEmailAttachment.SetStorage("AlarmEMail", "AlarmSendEmailAttachment");
  EditSMTPServer.SetStorage("AlarmEMail", "SMTPServer");
  EditSMTPPort.SetStorage("AlarmEMail", "SMTPPort");
  ComboBoxSMTPAuthType.SetStorage("AlarmEMail", "SMTPAuthType");
  EditEmailAccount.SetStorage("AlarmEMail", "EmailAccount");
  // EditEMailPassword is written by AfterSave, protected; never through the plain walk.
  EditEmailSource.SetStorage("AlarmEMail", "EmailSource");
  EditEmailDestination.SetStorage("AlarmEMail", "EmailDestination");
  ComboBoxMessagePriority.SetStorage("AlarmEMail", "MessagePriority");
  EditEmailCC.SetStorage("AlarmEMail", "EmailCC");
  EditEmailBCC.SetStorage("AlarmEMail", "EmailBCC");
  CheckBoxPlayAlarmWav.SetStorage("Alarm", "PlayAlarmWav");
  CheckBoxWriteDetailedProgramLog.SetStorage("Log", "WriteDetailedProgramLog");
  CheckBoxShowLogmessagesSender.SetStorage("Log", "ShowLogmessagesSender");
  CheckBoxShowLogmessagesReceiver.SetStorage("Log", "ShowLogmessagesReceiver");
  CheckBoxShowLogmessagesMissingPackets.SetStorage("Log", "ShowLogmessagesMissingPackets");
  CheckBoxShowLogmessagesCorruptPackets.SetStorage("Log", "ShowLogmessagesCorruptPackets");
  CheckBoxHideMainFormWhenProfileFormOpen.SetStorage("Misc", "HideMainFormWhenProfileFormOpen");
  SpinEditMaxLogSize.SetStorage("Misc", "MaxLogSize");
  CheckBoxUseXPStyle.SetStorage("Misc", "UseXPStyle");
}

void TFormConf::SetHints() {
  SpinEditReceiveWindowSize.SetHint("If a receive window > 1 is used packets may arrive in a wrong sequence.");
  CheckBoxCancelDefectFileReceive.SetHint("Defect file will be deleted.");
  SpinEditSimulateMissingPacketsPercentage.SetHint("Simulate packet loss.");
  for (SpinEdit* s : {&SpinEditMaxPointsGraphReceivedSequence, &SpinEditMaxPointsGraphPacketDelays,
                      &SpinEditMaxPointsGraphReceivedPercentage, &SpinEditMaxPointsGraphJitterAndDelayPerInterval}) {
    s->SetHint("Set maximal number of values to save.");
  }
  for (SpinEdit* s :
       {&SpinEditMaxPointsPerPageGraphReceivedSequence, &SpinEditMaxPointsPerPageGraphPacketDelays,
        &SpinEditMaxPointsPerPageGraphReceivedPercentage, &SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval}) {
    s->SetHint("Set number of values to display on one page.");
  }
  BtnEditTestTypes.SetHint("Edit existing predefinded testtypes or add new ones");
}

// Both measurements stay off until the window is shown and finds the sender, the receiver
// and the test sequences closed.
void TFormConf::PrepareLoopbackMeasurementButtons() {
  // Both buttons start disabled with the explanatory hint; OnShow decides whether to enable them.
  BtnDetermineMaxDelayWithNetworkCard.SetEnabled(false);
  BtnDetermineMaxDelayWithNetworkCard.SetHint(kMeasurementHint);
  BtnDetermineMaxDelayWithoutNetworkCard.SetEnabled(false);
  BtnDetermineMaxDelayWithoutNetworkCard.SetHint(kMeasurementHint);
  BtnDetermineMaxDelayWithNetworkCard.OnClick = [this] { BtnDetermineMaxDelayWithNetworkCardClick(); };
  BtnDetermineMaxDelayWithoutNetworkCard.OnClick = [this] { BtnDetermineMaxDelayWithoutNetworkCardClick(); };
}

// Defaults that depend on the folders, the lists, the first page.
void TFormConf::SetDefaults() {
  LMDFileOpenEditSQLiteDatabaseName.SetText(folders_.ReportDir + "CorvameterTests.db");
  LMDFileOpenLogSQLCommands.SetText(folders_.ReportDir + "CorvameterTests-SQL.log");
  LMDFileOpenLogCommandsToSDF.SetText(folders_.ReportDir + "CorvameterTests-SDF.log");
  EditProfileResultsDirectory.SetText(folders_.ResultsDir);
  // Indexes count from 0 into the lists given in the constructor. They pick the send-at-end e-mail
  // mode, "Simple Login" and "Normal".
  RadioGroupAlarmEmailMode.SetItemIndex(1);
  ComboBoxSMTPAuthType.SetItemIndex(1);
  ComboBoxMessagePriority.SetItemIndex(2);
  MemoEmailTestMessage.SetLines({"This is a test message ", "from Corvameter"});
  // Sets the help anchor as well as page_, so Help works before the user changes page.
  SetActivePage(ConfPage::NetworkTests);
  // The grid is filled from the current classes here, and again in Loaded once the file has been
  // read.
  FillDistributionGrid();
  // The reports can be viewed once the reporting application has been started.
  BtnViewZentrovaRoot.SetEnabled(false);
}

void TFormConf::ConnectHandlers() {
  BtnOk.OnClick = [this] { BtnOkClick(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  BtnHelp.OnClick = [this] { BtnHelpClick(); };
  CheckBoxAnimation.OnClick = [this] { CheckBoxAnimationClick(); };
  CheckBoxUseXPStyle.OnClick = [this] { CheckBoxUseXPStyleChange(); };
  SpinEditMaxEchoDelay.OnChange = [this] { SpinEditMaxEchoDelayChange(); };
  SpinEditMaxPointsPerPageGraphPacketDelays.OnChange = [this] { SpinEditMaxPointsPerPageGraphPacketDelaysChange(); };
  SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval.OnChange = [this] {
    SpinEditMaxPointsPerPageGraphJitterAndDelayPerIntervalChange();
  };
  SpinEditMaxPointsPerPageGraphReceivedPercentage.OnChange = [this] {
    SpinEditMaxPointsPerPageGraphReceivedPercentageChange();
  };
  SpinEditMaxPointsPerPageGraphReceivedSequence.OnChange = [this] {
    SpinEditMaxPointsPerPageGraphReceivedSequenceChange();
  };
  BtnSetAllGraphicsSizes.OnClick = [this] { BtnSetAllGraphicsSizesClick(); };
  BtnStartZentrova.OnClick = [this] { BtnStartZentrovaClick(); };
  BtnViewZentrovaRoot.OnClick = [this] { BtnViewZentrovaRootClick(); };
  BtnDeleteSQLDatabase.OnClick = [this] { BtnDeleteSQLDatabaseClick(); };
  BtnViewLastResultsHTMLFile.OnClick = [this] { BtnViewLastResultsHTMLFileClick(); };
  BtnViewLastResultsTextFile.OnClick = [this] { BtnViewLastResultsTextFileClick(); };
  BtnViewProgramLog.OnClick = [this] { BtnViewProgramLogClick(); };
  BtnViewMemoryLog.OnClick = [this] { BtnViewMemoryLogClick(); };
  BtnEditTestTypes.OnClick = [this] { BtnEditTestTypesClick(); };
  BtnSendTestEMail.OnClick = [this] {
    // The availability check is repeated inside the handler, so a click while the feature is
    // missing does nothing.
    if (program_->TestEMailAvailable()) program_->SendTestEMail();
  };
  BtnPlayAlarmWav.OnClick = [this] {
    if (program_->AlarmWavAvailable()) program_->PlayAlarmWav();
  };
  const std::pair<Button*, const char*> adjust[] = {{&BtnAdjustGraphReceivedSequence, "FormGraphReceivedSequence"},
                                                    {&BtnAdjustGraphPacketDelays, "FormGraphPacketDelays"},
                                                    {&BtnAdjustGraphReceivedPercentage, "FormGraphReceivedPercentage"},
                                                    {&BtnAdjustGraphDelayPerInterval, "FormGraphDelayPerInterval"},
                                                    {&BtnAdjustGraphJitterPerInterval, "FormGraphJitterPerInterval"}};
  // Each graph name is copied into a std::string that the lambda captures by value, so the handler
  // does not depend on the local array that ends with this function.
  for (const auto& [button, graph] : adjust) {
    std::string name = graph;
    button->OnClick = [this, name] {
      if (graphs_->AdjustGraphAvailable()) graphs_->AdjustGraph(name);
    };
  }
  // One handler serves every log-related control: any change sends the full LogSettings snapshot
  // again, not just the value that changed.
  const auto logSwitch = [this] { PushLogSettings(); };
  for (CheckBox* c :
       {&CheckBoxWriteDetailedProgramLog, &CheckBoxShowLogmessagesSender, &CheckBoxShowLogmessagesReceiver,
        &CheckBoxDisableProgramLog, &CheckBoxTraceMemoryUsage, &CheckBoxPlayAlarmWav}) {
    c->OnClick = logSwitch;
  }
  SpinEditMaxLogSize.OnChange = logSwitch;
  // EnableLinked runs here with whatever ports are set at this point, and again each time SetPorts
  // is called.
  EnableLinked();
}

void TFormConf::RegisterWithSettings() {
  // The first snapshot for Cancel is taken at registration; AfterSave refreshes it on each save to
  // memory.
  cancelClasses_ = *settings_.Distribution;
  SettingsClient client;
  client.Window = this;
  client.AfterLoad = [this](const IniFile& ini, std::vector<std::string>& rejected, std::vector<std::string>& errors) {
    AfterLoad(ini, rejected, errors);
  };
  client.Loaded = [this] { Loaded(); };
  client.AfterSave = [this](IniFile& ini, SettingsTarget target, std::vector<std::string>& errors) {
    AfterSave(ini, target, errors);
  };
  registration_ = settings_.Register(Name(), std::move(client));
}

void TFormConf::SetPorts(const TConfPorts& ports) {
  // A null port is replaced by none_, so later calls through singleTests_, graphs_ and program_
  // always have an object to call. EnableLinked then updates the buttons from the new ports.
  singleTests_ = ports.SingleTests != nullptr ? ports.SingleTests : &none_;
  graphs_ = ports.Graphs != nullptr ? ports.Graphs : &none_;
  program_ = ports.Program != nullptr ? ports.Program : &none_;
  EnableLinked();
}

void TFormConf::EnableLinked() {
  // A button whose feature is there is enabled with an empty hint. Otherwise it is disabled, and
  // its hint says the feature is not available.
  const auto link = [](Button& b, bool there) {
    b.SetEnabled(there);
    b.SetHint(there ? std::string() : std::string(kNoLink));
  };
  link(BtnSetAllGraphicsSizes, graphs_->AllGraphicsSizesAvailable());
  for (Button* b : {&BtnAdjustGraphReceivedSequence, &BtnAdjustGraphPacketDelays, &BtnAdjustGraphReceivedPercentage,
                    &BtnAdjustGraphDelayPerInterval, &BtnAdjustGraphJitterPerInterval}) {
    link(*b, graphs_->AdjustGraphAvailable());
  }
  // Viewing the last results needs both a results file and a viewer: a browser for the HTML file,
  // the document opener for the text file.
  link(BtnViewLastResultsHTMLFile, program_->LastResultsFileAvailable() && program_->BrowserAvailable());
  link(BtnViewLastResultsTextFile, program_->LastResultsFileAvailable() && program_->DocumentsAvailable());
  link(BtnViewProgramLog, program_->DocumentsAvailable());
  link(BtnViewMemoryLog, program_->DocumentsAvailable());
  link(BtnSendTestEMail, program_->TestEMailAvailable());
  link(BtnPlayAlarmWav, program_->AlarmWavAvailable());
  const bool testTypes = program_->EditTestTypesAvailable();
  BtnEditTestTypes.SetEnabled(testTypes);
  // When available, this button keeps its descriptive hint instead of the empty one that link
  // gives.
  BtnEditTestTypes.SetHint(testTypes ? "Edit existing predefinded testtypes or add new ones" : kNoLink);
}

void TFormConf::SetActivePage(ConfPage page) {
  page_ = page;
  // The help key opens the page the user is looking at.
  SetHelpAnchor("#" + PageAnchor(page));
}

std::string TFormConf::PageAnchor(ConfPage page) {
  switch (page) {
    case ConfPage::NetworkTests: return "ConfigProfiles";
    case ConfPage::Receiver: return "ConfigReceiver";
    case ConfPage::Sender: return "ConfigSender";
    case ConfPage::SQLExport: return "ConfigSQLExport";
    case ConfPage::Echo: return "ConfigEcho";
    case ConfPage::Alarms: return "ConfigAlarms";
    case ConfPage::GraphicsTime: return "ConfigGraphicFormats";
    case ConfPage::GraphicsDistribution: return "ConfigGraphicDistribution";
    case ConfPage::Misc: return "ConfigConfigMisc";
  }
  // Reached only for a ConfPage value outside the listed cases, since every listed page returns
  // inside the switch.
  return "Configuration";
}

void TFormConf::OnShow() {
  SpinEditReceiveWindowSize.SetRange(1, 50);
  // The measurement buttons are enabled only when the single-tests port offers the measurement,
  // reports that it can run now, and no measurement is already running. Otherwise the hint
  // explains why they are off.
  const bool measurable =
      singleTests_->LoopbackMeasurementAvailable() && singleTests_->LoopbackMeasurementPossible() && !MeasuringDelay;
  for (Button* b : {&BtnDetermineMaxDelayWithNetworkCard, &BtnDetermineMaxDelayWithoutNetworkCard}) {
    b->SetEnabled(measurable);
    b->SetHint(measurable ? "" : kMeasurementHint);
  }
  // Each show notifies the distribution listener, so anything drawn from the classes matches their
  // current state.
  if (OnDistributionChanged) OnDistributionChanged();
}

// --- loading and saving ---

void TFormConf::MeasureMaxLoopbackDelay(bool withNetworkCard) {
  // A click while a measurement runs, or without measurement support, is ignored. MeasuringDelay
  // is set before starting, so OnShow and this check see it at once.
  if (MeasuringDelay || !singleTests_->LoopbackMeasurementAvailable()) return;
  MeasuringDelay = true;
  measuringWithNetworkCard_ = withNetworkCard;
  if (!singleTests_->StartLoopbackMeasurement(withNetworkCard)) {
    // The sender did not start (it said why): there is nothing to measure, and a
    // figure taken from an empty receiver would be made up.
    MeasuringDelay = false;
    // StopLoopbackMeasurement is called even after the failed start, as it is at the normal end of
    // a measurement.
    singleTests_->StopLoopbackMeasurement();
    LogMessage(TLogEntryType::Prg_Warning, "", "The loopback measurement could not start: the sender did not run.");
    return;
  }
  services_.dialogs.ShowAnimatedStatus("Corvameter", withNetworkCard
                                                         ? "Checking system performance with network card"
                                                         : "Checking system performance without network card");
  // The timer is created on the first measurement only and reused afterwards. Being single-shot,
  // it fires once per Start.
  if (!timerMeasurement_) {
    timerMeasurement_ = services_.scheduler.CreateTimer(kMeasurementMs, [this] { TimerTestForDetermineDelayTimer(); });
    timerMeasurement_->SetSingleShot(true);
  }
  // The interval is set again before each Start, so a reused timer always runs the full
  // kMeasurementMs.
  timerMeasurement_->SetInterval(kMeasurementMs);
  timerMeasurement_->Start();
}

// Ends a measurement. It hides the status box, stops the timer and clears MeasuringDelay so a new
// measurement can start. Only then does it stop the sender side and read the receiver's maximum as
// text.
void TFormConf::TimerTestForDetermineDelayTimer() {
  services_.dialogs.HideAnimatedStatus();
  if (timerMeasurement_) timerMeasurement_->Stop();
  MeasuringDelay = false;
  singleTests_->StopLoopbackMeasurement();
  const std::string text = singleTests_->ReceiverMaxDelayText();
  int value = 0;
  const bool number = ParseWholeNumber(text, value);
  // measuringWithNetworkCard_, recorded when the measurement started, picks which pair of labels
  // is updated.
  Label& valueLabel = measuringWithNetworkCard_ ? LblMaxDelayWithNetworkCardValue : LblMaxDelayWithoutNetworkCardValue;
  Label& dateLabel = measuringWithNetworkCard_ ? LblMaxDelayWithNetworkCardDate : LblMaxDelayWithoutNetworkCardDate;
  // The label shows the receiver's text as it is, whether or not it is a number.
  valueLabel.SetCaption(text);
  if (measuringWithNetworkCard_) {
    // With the network card a value is always stored, with a floor of 10: "3" and a non-number
    // such as "---" both store 10, and "250" stores 250.
    MaxDelayWithNetworkCard = static_cast<uint16_t>(std::clamp(number ? value : 10, 10, 65535));
  } else if (number) {
    // Without the network card only a number changes the stored value, clamped to 0..65535: "-5"
    // stores 0, while "---" keeps the previous figure.
    MaxDelayWithoutNetworkCard = static_cast<uint16_t>(std::clamp(value, 0, 65535));
  }
  // The date label is updated in both cases, even when the stored figure was kept.
  dateLabel.SetCaption(services_.clock.Now().DateText());
}

void TFormConf::ShowMeasurement(uint16_t value, Label& valueLabel) {
  // 0 means not measured and shows as "---", the same as the label's initial caption.
  valueLabel.SetCaption(value == 0 ? "---" : std::to_string(value));
}

void TFormConf::AfterLoad(const IniFile& ini, std::vector<std::string>& rejected, std::vector<std::string>& errors) {
  // The receiver-start boxes take the shared keys' values.
  const std::pair<CheckBox*, CheckBox*> shared[] = {
      {&CheckBoxAutoOpenMissingPacketGraphOnReceiverStart, &CheckBoxAutoOpenMissingPacketGraphOnProfileStart},
      {&CheckBoxAutoOpenPercentageGraphOnReceiverStart, &CheckBoxAutoOpenPercentageGraphOnProfileStart},
      {&CheckBoxAutoOpenDelayGraphOnReceiverStart, &CheckBoxAutoOpenDelayGraphOnProfileStart},
      {&CheckBoxAutoOpenJitterGraphOnReceiverStart, &CheckBoxAutoOpenJitterGraphOnProfileStart}};
  for (const auto& [receiver, profile] : shared) {
    // Only a key present in the file is copied. Otherwise the receiver-start box keeps its own
    // constructor default, which differs from the sequence-start one for two of the four graphs.
    if (ini.ValueExists(profile->StorageSection(), profile->StorageKey())) receiver->SetChecked(profile->Checked());
  }

  // The measured loopback delays: 16-bit unsigned.
  const auto measured = [&](const char* key, uint16_t& value) {
    // The current value is the default, so an absent key leaves the measurement unchanged. A value
    // outside 0..65535 is named in rejected and also left unchanged.
    const int v = ini.ReadInteger("SystemPerformance", key, value);
    if (v < 0 || v > 0xFFFF) {
      rejected.push_back(std::string("SystemPerformance/") + key);
      return;
    }
    value = static_cast<uint16_t>(v);
  };
  measured("MaxDelayWithNetworkCard", MaxDelayWithNetworkCard);
  // The value label is rebuilt from the number. The date label comes from the file or, if the key
  // is absent, keeps its current caption.
  ShowMeasurement(MaxDelayWithNetworkCard, LblMaxDelayWithNetworkCardValue);
  LblMaxDelayWithNetworkCardDate.SetCaption(
      ini.ReadString("SystemPerformance", "MaxDelayWithNetworkCardDate", LblMaxDelayWithNetworkCardDate.Caption()));
  measured("MaxDelayWithoutNetworkCard", MaxDelayWithoutNetworkCard);
  ShowMeasurement(MaxDelayWithoutNetworkCard, LblMaxDelayWithoutNetworkCardValue);
  LblMaxDelayWithoutNetworkCardDate.SetCaption(ini.ReadString("SystemPerformance", "MaxDelayWithoutNetworkCardDate",
                                                              LblMaxDelayWithoutNetworkCardDate.Caption()));

  // A key that is present but reads back as the INT32_MIN default is reported. The next read uses
  // the current ID as its default, so a rejected entry keeps that ID.
  if (ini.ValueExists("SQLite", "LogCommandsToSDFFirstDataID") &&
      ini.ReadInteger("SQLite", "LogCommandsToSDFFirstDataID", INT32_MIN) == INT32_MIN) {
    rejected.push_back("SQLite/LogCommandsToSDFFirstDataID");
  }
  LogCommandsToSDFFirstDataID = ini.ReadInteger("SQLite", "LogCommandsToSDFFirstDataID", LogCommandsToSDFFirstDataID);
  // EditFirstID has no SetStorage entry; it is set here from LogCommandsToSDFFirstDataID.
  EditFirstID.SetText(std::to_string(LogCommandsToSDFFirstDataID));

  // The passwords are read with settings_.Passwords instead of through the plain walk; errors is
  // passed on for them to report into.
  mailPassword_.Load(ini, settings_.Passwords, errors);
  databasePassword_.Load(ini, settings_.Passwords, errors);
  // A password written into the connection string by hand moves to its own field (the
  // next save keeps it protected).
  MovePasswordOutOfConnectionString();

  // Side effects of the values just read.
  const int echo = SpinEditMaxEchoDelay.Value();
  // The change handler does nothing during loading, so the loaded echo delay is applied here. It
  // is applied only when strictly between 10 and 1000: a loaded 10 or 1000 is not passed on.
  if (echo > 10 && echo < 1000) singleTests_->SetEchoTimerInterval(echo);
  // Points per page are pushed here for the same reason, since the spin edits' change handlers do
  // nothing while loading. The jitter-and-delay value serves two graphs.
  ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphReceivedSequence, {"FormGraphReceivedSequence"});
  ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphPacketDelays, {"FormGraphPacketDelays"});
  ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphReceivedPercentage, {"FormGraphReceivedPercentage"});
  ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval,
                     {"FormGraphJitterPerInterval", "FormGraphDelayPerInterval"});
  // The XP style is applied from the loaded box here because its change handler is silent during
  // loading.
  program_->ApplyXPStyle(CheckBoxUseXPStyle.Checked());
}

// Runs once loading has finished: it refills the grid from the loaded classes, then notifies
// listeners and pushes the log settings.
void TFormConf::Loaded() {
  FillDistributionGrid();
  if (OnDistributionChanged) OnDistributionChanged();
  PushLogSettings();
  if (OnSettingsApplied) OnSettingsApplied();
}

void TFormConf::AfterSave(IniFile& ini, SettingsTarget target, std::vector<std::string>& errors) {
  // The measured delays, their dates and the SDF start ID have no control storage, so they are
  // written here for every target.
  ini.WriteInteger("SystemPerformance", "MaxDelayWithNetworkCard", MaxDelayWithNetworkCard);
  ini.WriteString("SystemPerformance", "MaxDelayWithNetworkCardDate", LblMaxDelayWithNetworkCardDate.Caption());
  ini.WriteInteger("SystemPerformance", "MaxDelayWithoutNetworkCard", MaxDelayWithoutNetworkCard);
  ini.WriteString("SystemPerformance", "MaxDelayWithoutNetworkCardDate", LblMaxDelayWithoutNetworkCardDate.Caption());
  ini.WriteInteger("SQLite", "LogCommandsToSDFFirstDataID", LogCommandsToSDFFirstDataID);

  // Saving to memory makes the current classes the state Cancel returns to; saves to other targets
  // leave the snapshot alone.
  if (target == SettingsTarget::Memory) cancelClasses_ = *settings_.Distribution;
  mailPassword_.Save(ini, target, settings_.Passwords, errors);
  databasePassword_.Save(ini, target, settings_.Passwords, errors);
}

void TFormConf::MovePasswordOutOfConnectionString() {
  std::string without, password, error;
  // When SplitConnectionPassword returns false, the connection string stays as typed.
  if (!SplitConnectionPassword(EditPostgreSQLConnectionString.Text(), without, password, error)) return;
  EditPostgreSQLConnectionString.SetText(without);
  // A password already in the password field wins. The one found in the string is then dropped,
  // because the string is rewritten without it.
  if (EditPostgreSQLPassword.Text().empty()) EditPostgreSQLPassword.SetText(password);
}

// Gathers the log controls into one value so the program receives them together.
ProgramLogSettings TFormConf::LogSettings() const {
  ProgramLogSettings s;
  s.DisableProgramLog = CheckBoxDisableProgramLog.Checked();
  s.MaxLogSize = SpinEditMaxLogSize.Value();
  s.WriteDetailedProgramLog = CheckBoxWriteDetailedProgramLog.Checked();
  s.ShowLogmessagesSender = CheckBoxShowLogmessagesSender.Checked();
  s.ShowLogmessagesReceiver = CheckBoxShowLogmessagesReceiver.Checked();
  s.PlayAlarmWav = CheckBoxPlayAlarmWav.Checked();
  s.TraceMemoryUsage = CheckBoxTraceMemoryUsage.Checked();
  return s;
}

void TFormConf::PushLogSettings() {
  program_->ApplyProgramLogSettings(LogSettings());
}

// --- handlers ---

bool TFormConf::CheckFolders() {
  Dialogs& dialogs = services_.dialogs;
  // The folders for the SQLite database and the SQL log are needed only when their boxes are
  // checked; the results folder is always needed. The first failure shows its message and returns,
  // so the later folders are not created.
  if (CheckBoxExportToSQLite.Checked() && !MakeFolder(FolderOf(LMDFileOpenEditSQLiteDatabaseName.Text()))) {
    dialogs.Error("Cannot create directory for SQLite database \"" + LMDFileOpenEditSQLiteDatabaseName.Text() + "\"");
    return false;
  }
  if (CheckBoxLogSQLCommands.Checked() && !MakeFolder(FolderOf(LMDFileOpenLogSQLCommands.Text()))) {
    dialogs.Error("Cannot create directory for logging SQL commands to \"" + LMDFileOpenLogSQLCommands.Text() + "\"");
    return false;
  }
  if (!MakeFolder(EditProfileResultsDirectory.Text())) {
    dialogs.Error("Cannot create directory for saving result files" + EditProfileResultsDirectory.Text() + "\"");
    return false;
  }
  return true;
}

void TFormConf::BtnOkClick() {
  // Checks run before any save, in this order: folders, then the connection string, then the
  // password move. A rejected value therefore never reaches the file.
  if (!CheckFolders()) return;
  std::string error;
  if (!CheckConnectionString(EditPostgreSQLConnectionString.Text(), error)) {
    services_.dialogs.Error("The PostgreSQL connection string is not valid: " + error);
    return;
  }
  // The password never stays in the connection string, which the file keeps in clear.
  MovePasswordOutOfConnectionString();
  const TSettings::Result r = settings_.SaveSettings();
  if (!r.Ok || !r.Errors.empty()) {
    // The window stays open so that nothing typed is lost.
    std::string text;
    for (const std::string& e : r.Errors) text += (text.empty() ? "" : "\n") + e;
    services_.dialogs.Error(text);
    // When the save succeeded but reported errors, they are shown and the window still closes.
    if (!r.Ok) return;
  }
  // The log settings and OnSettingsApplied follow a successful save only.
  PushLogSettings();
  if (OnSettingsApplied) OnSettingsApplied();
  Hide();
}

// The grid edits the shared classes directly, so they are restored from the snapshot before the
// rest of the settings revert to the file.
void TFormConf::BtnCancelClick() {
  *settings_.Distribution = cancelClasses_;
  settings_.RevertToFile();
  Hide();
}

void TFormConf::BtnHelpClick() {
  // page_ is the page last passed to SetActivePage.
  OpenHelp("#" + PageAnchor(page_));
}

void TFormConf::CheckBoxAnimationClick() {
  // The animation timer is always stopped first and restarted only when animation is on and a test
  // is running, so unchecking the box during a test stops it.
  singleTests_->SetAnimationTimer(false);
  if (CheckBoxAnimation.Checked() && singleTests_->TestRunning()) singleTests_->SetAnimationTimer(true);
}

void TFormConf::CheckBoxUseXPStyleChange() {
  // During loading, AfterLoad applies the style once, so the change is ignored here.
  if (!settings_.Loading()) program_->ApplyXPStyle(CheckBoxUseXPStyle.Checked());
}

void TFormConf::SpinEditMaxEchoDelayChange() {
  // While loading, only a value strictly between 10 and 1000 is taken (AfterLoad).
  if (!settings_.Loading()) singleTests_->SetEchoTimerInterval(SpinEditMaxEchoDelay.Value());
}

void TFormConf::ApplyPointsPerPage(const SpinEdit& spin, std::initializer_list<const char*> graphs) {
  // Every named graph gets the same spin value.
  for (const char* g : graphs) graphs_->SetPointsPerPage(g, spin.Value());
}

// Each per-page handler forwards its value only outside loading; AfterLoad does the same pushes
// once the file has been read.
void TFormConf::SpinEditMaxPointsPerPageGraphPacketDelaysChange() {
  if (!settings_.Loading()) ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphPacketDelays, {"FormGraphPacketDelays"});
}

void TFormConf::SpinEditMaxPointsPerPageGraphJitterAndDelayPerIntervalChange() {
  if (!settings_.Loading()) {
    ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval,
                       {"FormGraphJitterPerInterval", "FormGraphDelayPerInterval"});
  }
}

void TFormConf::SpinEditMaxPointsPerPageGraphReceivedPercentageChange() {
  if (!settings_.Loading()) {
    ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphReceivedPercentage, {"FormGraphReceivedPercentage"});
  }
}

void TFormConf::SpinEditMaxPointsPerPageGraphReceivedSequenceChange() {
  if (!settings_.Loading()) {
    ApplyPointsPerPage(SpinEditMaxPointsPerPageGraphReceivedSequence, {"FormGraphReceivedSequence"});
  }
}

void TFormConf::BtnSetAllGraphicsSizesClick() {
  if (graphs_->AllGraphicsSizesAvailable()) {
    graphs_->SetAllGraphicsSizes(SpinEditSetAllGraphicSizesWidth.Value(), SpinEditSetAllGraphicSizesHeight.Value());
  }
}

void TFormConf::BtnViewLastResultsHTMLFileClick() {
  if (program_->LastResultsFileAvailable() && program_->BrowserAvailable()) {
    program_->OpenInBrowser(program_->LastResultsFile());
  }
}

void TFormConf::BtnViewLastResultsTextFileClick() {
  if (!program_->LastResultsFileAvailable() || !program_->DocumentsAvailable()) return;
  std::string file = program_->LastResultsFile();
  // The extension is cut only when the last dot comes after the last slash: "dir/run.htm" opens
  // "dir/run.txt", and "dir.v/run" opens "dir.v/run.txt".
  const std::size_t dot = file.rfind('.');
  const std::size_t slash = file.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.resize(dot);
  program_->OpenDocument(file + ".txt");
}

void TFormConf::BtnViewProgramLogClick() {
  if (program_->DocumentsAvailable()) program_->OpenDocument(folders_.ProgramDir + "Corvameter.LOG");
}

void TFormConf::BtnViewMemoryLogClick() {
  if (!program_->DocumentsAvailable()) return;
  const LocalDateTime now = services_.clock.Now();
  char name[16];
  // The memory log is named by the current year and month, zero-padded to four and two digits,
  // plus ".TXT". That is 11 characters, which fits the 16-byte buffer.
  std::snprintf(name, sizeof name, "%04d-%02d.TXT", now.Year, now.Month);
  program_->OpenDocument(folders_.ProgramDir + "LOGS/MemoryUsage/" + name);
}

void TFormConf::BtnEditTestTypesClick() {
  if (program_->EditTestTypesAvailable()) program_->EditTestTypes();
}

// --- the reporting application ---

void TFormConf::BtnStartZentrovaClick() {
  const std::string script = folders_.ReportDir + kZentrovaStartScript;
  const std::string database = NativePath(LMDFileOpenEditSQLiteDatabaseName.Text());
  const std::string port = std::to_string(SpinEditZentrovaTCPPort.Value());
  struct stat st {};
  // The start script must exist as a regular file before anything is spawned; a folder of that
  // name counts as not installed.
  if (::stat(script.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    services_.dialogs.Error("Zentrova is not installed: " + script + " not found.");
    return;
  }
  SpawnRequest start;
  // Arguments, not a command line: a database name with blanks or quotes stays one
  // argument. The application runs in its folder, as its script expects.
  start.Argv = {script, "-db", database, "-port", port};
  start.WorkingDir = folders_.ReportDir;
  std::string error;
  if (!SpawnDetached(start, error)) {
    services_.dialogs.Error("Zentrova could not be started: " + error);
    return;
  }
  LogMessage(TLogEntryType::Prg_Status, "",
             "Zentrova application started by \"" + script + " -db \"" + database + "\" -port " + port + "\".");
  // The report button becomes usable only after a successful start.
  BtnViewZentrovaRoot.SetEnabled(true);
}

std::string TFormConf::ZentrovaAddress(int port) {
  // Port 80 is left out of the address. Any other port, such as the default 82, follows the host
  // after a colon.
  return "http://127.0.0.1" + (port == 80 ? std::string() : ":" + std::to_string(port)) + "?action=last_params";
}

void TFormConf::BtnViewZentrovaRootClick() {
  // The address uses the port now in the spin edit, which can differ from the port the application
  // was started with.
  services_.browser.Open(ZentrovaAddress(SpinEditZentrovaTCPPort.Value()));
}

void TFormConf::BtnDeleteSQLDatabaseClick() {
  const std::string database = NativePath(LMDFileOpenEditSQLiteDatabaseName.Text());
  // Nothing is deleted unless the user answers yes.
  if (!services_.dialogs.AskYesNo(MsgIcon::Warning, FirstUpper("löschen") + " Datei " + database + " ?")) return;
  // A failure is shown by the file routines, with the reason.
  DeleteFileReporting(services_, database);
}

// --- distribution classes ---

void TFormConf::FillDistributionGrid() {
  const TDistributionClasses& d = *settings_.Distribution;
  Grid& g = StringGridConfigDistributionGraphics;
  // Row 0 holds the column titles.
  g.SetRow(0, {"", "Delay < ..ms", "Color", "Jitter < ..ms", "Color"});
  // Rows 1..19 show the classes, since the loop stops below kClasses; class 20 has no row. The
  // colour columns hold empty text, and their colour comes from GetCellColor.
  for (int n = 1; n < TDistributionClasses::kClasses; ++n) {
    g.SetRow(n, {std::to_string(n), TDistributionClasses::BorderText(d.DelayBorders[n]), "",
                 TDistributionClasses::BorderText(d.JitterBorders[n]), ""});
  }
}

void TFormConf::StringGridConfigDistributionGraphicsClickCell(int col, int row) {
  // Only the colour columns of rows 1..19 open the chooser, and only when a chooser is set.
  if ((col != 2 && col != 4) || row < 1 || row >= TDistributionClasses::kClasses || !colorChooser_) return;
  TDistributionClasses& d = *settings_.Distribution;
  TColor& color = col == 2 ? d.DelayColors[row] : d.JitterColors[row];
  // The chooser works in 0xRRGGBB and the classes in file order, so the colour is converted both
  // ways. A cancelled dialog leaves the class unchanged and sends no notification.
  const std::optional<Rgb> chosen = colorChooser_->ChooseColor(ToRgb(color));
  if (!chosen) return;
  color = FromRgb(*chosen);
  if (OnDistributionChanged) OnDistributionChanged();
}

Rgb TFormConf::StringGridConfigDistributionGraphicsGetCellColor(int col, int row) const {
  // The header row, rows past the classes and the text columns all use DefaultColor.
  if (row < 1 || row >= TDistributionClasses::kClasses) return DefaultColor;
  const TDistributionClasses& d = *settings_.Distribution;
  if (col == 2) return ToRgb(d.DelayColors[row]);
  if (col == 4) return ToRgb(d.JitterColors[row]);
  return DefaultColor;
}

std::string TFormConf::StringGridConfigDistributionGraphicsGridHint(int col, int row) const {
  // The hint is shown for colour cells in any row below the header.
  return (col == 2 || col == 4) && row >= 1 ? "Click to select color" : std::string();
}

bool TFormConf::StringGridConfigDistributionGraphicsCanEditCell(int col, int row) const {
  // Only the border columns 1 and 3 of rows 1..19 are editable.
  return (col == 1 || col == 3) && row >= 1 && row < TDistributionClasses::kClasses;
}

bool TFormConf::StringGridConfigDistributionGraphicsCellValidate(int col, int row, const std::string& text) {
  // Cells that cannot be edited are refused before any parsing.
  if (!StringGridConfigDistributionGraphicsCanEditCell(col, row)) return false;
  TDistributionClasses& d = *settings_.Distribution;
  uint16_t& border = col == 1 ? d.DelayBorders[row] : d.JitterBorders[row];
  Grid& g = StringGridConfigDistributionGraphics;
  const std::optional<uint16_t> typed = TDistributionClasses::ParseBorder(text);
  if (!typed) {
    // Back to what the class has before the box shows, so the grid never holds the text.
    g.SetCell(col, row, TDistributionClasses::BorderText(border));
    // A pasted page of text would make the box unreadable: the start says enough.
    const std::string shown = Utf8Length(text) > 40 ? Utf8Left(text, 40) + "..." : text;
    // The message names the row, the column kind and the border that stays, "empty" for 0.
    services_.dialogs.Error("Row " + std::to_string(row) + ", " + (col == 1 ? "delay" : "jitter") + " border: \"" +
                            shown + "\" is not a whole number of milliseconds from 0 to 65535.\nThe border stays " +
                            (border == 0 ? std::string("empty") : std::to_string(border)) + ".");
    return false;
  }
  // On success the parsed value is stored and its normal form is written back: " 075 " becomes 75
  // and shows "75", and a blank text becomes 0 and an empty cell.
  border = *typed;
  g.SetCell(col, row, TDistributionClasses::BorderText(border));
  if (OnDistributionChanged) OnDistributionChanged();
  return true;
}

std::vector<TFormConf::PreviewSlice> TFormConf::PreviewSlices() const {
  // Takes every second class from 1 to 19, ten slices in all, labelled from the grid's delay
  // column: a border of 5 gives "< 5ms", and an empty border gives "< ms". The colours come from
  // the classes, not from the grid.
  std::vector<PreviewSlice> slices;
  for (int n = 1; n < TDistributionClasses::kClasses; n += 2) {
    slices.push_back(
        {"< " + StringGridConfigDistributionGraphics.Cell(1, n) + "ms", ToRgb(settings_.Distribution->DelayColors[n])});
  }
  return slices;
}

}  // namespace corv
