#pragma once
// The configuration window (caption "Configuration:"): the settings of the network
// tests, receiver, sender, graphics, results database, echo, alarms and miscellany,
// the distribution classes with their colours and a preview, and OK / Cancel / Help.
// Its controls are the settings: each stored control is registered with the settings
// store under its section and key, and loading and saving walk them.
//
// Windows and actions of other parts reach it through its ports (config/form_conf_ports.h);
// a command whose window is not there stays disabled and says so in its hint.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/color_chooser.h"
#include "config/form_conf_ports.h"
#include "config/password_setting.h"
#include "config/program_folders.h"
#include "config/settings.h"
#include "results/program_log.h"

namespace corv {

// The pages, in the order the window shows them.
enum class ConfPage {
  NetworkTests,
  Receiver,
  Sender,
  GraphicsTime,
  GraphicsDistribution,
  SQLExport,
  Echo,
  Alarms,
  Misc
};

class TFormConf final : public Form {
 public:
  // Registers its settings with settings; folders give the default file names.
  TFormConf(const Services& services, TSettings& settings, const ProgramFolders& folders);

  // Page "Network Tests"
  CheckBox CheckBoxAutoOpenMissingPacketGraphOnProfileStart;
  CheckBox CheckBoxAutoOpenPercentageGraphOnProfileStart;
  CheckBox CheckBoxAutoOpenDelayGraphOnProfileStart;
  CheckBox CheckBoxAutoOpenJitterGraphOnProfileStart;
  Edit EditProfileResultsDirectory;
  Edit EditProfileResultsFilenameFormat;
  CheckBox CheckBoxSaveDetailsInHTMLResults;
  CheckBox CheckBoxSaveResultsAfterEachTestToHTML;
  CheckBox CheckBoxSaveResultsAfterEachTestToText;
  CheckBox CheckBoxShowSenderAndReceiverInProfileMode;
  CheckBox CheckBoxAutoOpenResults;
  Button BtnViewLastResultsHTMLFile;
  Button BtnViewLastResultsTextFile;
  // Page "Receiver"
  SpinEdit SpinEditReceiveWindowSize;
  CheckBox CheckBoxAutoOpenMissingPacketGraphOnReceiverStart;
  CheckBox CheckBoxAutoOpenPercentageGraphOnReceiverStart;
  CheckBox CheckBoxAutoOpenDelayGraphOnReceiverStart;
  CheckBox CheckBoxAutoOpenJitterGraphOnReceiverStart;
  CheckBox CheckBoxCancelDefectFileReceive;
  // Page "Sender"
  SpinEdit SpinEditSimulateMissingPacketsPercentage;
  CheckBox CheckBoxAnimation;
  Label LblMaxDelayWithNetworkCardValue;
  Label LblMaxDelayWithNetworkCardDate;
  Label LblMaxDelayWithoutNetworkCardValue;
  Label LblMaxDelayWithoutNetworkCardDate;
  Button BtnDetermineMaxDelayWithNetworkCard;
  Button BtnDetermineMaxDelayWithoutNetworkCard;
  // Page "Graphics", time course
  SpinEdit SpinEditMaxPointsGraphReceivedSequence;
  SpinEdit SpinEditMaxPointsPerPageGraphReceivedSequence;
  SpinEdit SpinEditMaxPointsGraphPacketDelays;
  SpinEdit SpinEditMaxPointsPerPageGraphPacketDelays;
  SpinEdit SpinEditMaxPointsGraphReceivedPercentage;
  SpinEdit SpinEditMaxPointsPerPageGraphReceivedPercentage;
  SpinEdit SpinEditMaxPointsGraphJitterAndDelayPerInterval;
  SpinEdit SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval;
  SpinEdit SpinEditSetAllGraphicSizesWidth;
  SpinEdit SpinEditSetAllGraphicSizesHeight;
  Button BtnSetAllGraphicsSizes;
  Button BtnAdjustGraphReceivedSequence;
  Button BtnAdjustGraphPacketDelays;
  Button BtnAdjustGraphReceivedPercentage;
  Button BtnAdjustGraphDelayPerInterval;
  Button BtnAdjustGraphJitterPerInterval;
  // Page "Graphics", distribution: header row, then classes 1..19.
  Grid StringGridConfigDistributionGraphics;
  // Page "Zentrova Export"
  CheckBox CheckBoxExportToSQLite;
  Edit LMDFileOpenEditSQLiteDatabaseName;
  CheckBox CheckBoxLogSQLCommands;
  Edit LMDFileOpenLogSQLCommands;
  CheckBox CheckBoxLogCommandsToSDF;
  Edit LMDFileOpenLogCommandsToSDF;
  Edit EditFirstID;
  SpinEdit SpinEditZentrovaTCPPort;
  Button BtnStartZentrova;
  Button BtnViewZentrovaRoot;
  Button BtnDeleteSQLDatabase;
  // The shared PostgreSQL server (section "PostgreSQL"); the password is kept protected.
  CheckBox CheckBoxExportToPostgreSQL;
  Edit EditPostgreSQLConnectionString;
  Edit EditPostgreSQLPassword;
  Edit EditPostgreSQLStationName;
  Label LblPostgreSQLState;
  Label LblPostgreSQLOutbox;
  Label LblPostgreSQLError;
  // Page "Echo"
  SpinEdit SpinEditMaxEchoDelay;
  // Page "Alarms"
  CheckBox CheckBoxAlarmSendEmail;
  RadioGroup RadioGroupAlarmEmailMode;
  CheckBox CheckBoxAlarmSendEmailAttachment;
  Edit EditSMTPServer;
  Edit EditSMTPPort;
  ComboBox ComboBoxSMTPAuthType;
  Edit EditEmailAccount;
  Edit EditEMailPassword;
  Edit EditEmailSource;
  Edit EditEmailDestination;
  ComboBox ComboBoxMessagePriority;
  Edit EditEmailCC;
  Edit EditEmailBCC;
  CheckBox CheckBoxPlayAlarmWav;
  Button BtnEditTestTypes;
  Button BtnSendTestEMail;
  Button BtnPlayAlarmWav;
  // The lines of the test mail (not a setting: every start begins with the default).
  Memo MemoEmailTestMessage;
  // Page "Misc"
  CheckBox CheckBoxWriteDetailedProgramLog;
  CheckBox CheckBoxShowLogmessagesSender;
  CheckBox CheckBoxShowLogmessagesReceiver;
  CheckBox CheckBoxShowLogmessagesMissingPackets;
  CheckBox CheckBoxShowLogmessagesCorruptPackets;
  CheckBox CheckBoxHideMainFormWhenProfileFormOpen;
  SpinEdit SpinEditMaxLogSize;
  CheckBox CheckBoxUseXPStyle;
  CheckBox CheckBoxShowWebServerLog;
  CheckBox CheckBoxDisableProgramLog;
  CheckBox CheckBoxDisableResultGrid;
  CheckBox CheckBoxDisableResultLog;
  CheckBox CheckBoxTraceMemoryUsage;
  CheckBox CheckBoxDisableAllGraphics;
  CheckBox CheckBoxShowDNSReplyErrors;
  Button BtnViewProgramLog;
  Button BtnViewMemoryLog;
  // Bottom
  Button BtnOk;
  Button BtnCancel;
  Button BtnHelp;

  // Loopback measurement results (ms; 0: not measured) and the next SDF record number.
  uint16_t MaxDelayWithNetworkCard = 0;
  uint16_t MaxDelayWithoutNetworkCard = 0;
  int LogCommandsToSDFFirstDataID = 0;
  // Set while a loopback measurement runs.
  bool MeasuringDelay = false;

  // The ports of the other parts; a null one is answered by TNoConfPorts.
  void SetPorts(const TConfPorts& ports);
  void SetColorChooser(ColorChooser* chooser) { colorChooser_ = chooser; }

  ConfPage ActivePage() const { return page_; }
  void SetActivePage(ConfPage page);
  // The help anchor of a page ("ConfigProfiles", ...).
  static std::string PageAnchor(ConfPage page);

  // Handlers.
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
  void CheckBoxAnimationClick();
  void CheckBoxUseXPStyleChange();
  void SpinEditMaxEchoDelayChange();
  void SpinEditMaxPointsPerPageGraphPacketDelaysChange();
  void SpinEditMaxPointsPerPageGraphJitterAndDelayPerIntervalChange();
  void SpinEditMaxPointsPerPageGraphReceivedPercentageChange();
  void SpinEditMaxPointsPerPageGraphReceivedSequenceChange();
  void BtnSetAllGraphicsSizesClick();
  void BtnViewLastResultsHTMLFileClick();
  void BtnViewLastResultsTextFileClick();
  void BtnViewProgramLogClick();
  void BtnViewMemoryLogClick();
  void BtnEditTestTypesClick();
  // A click on a cell of the distribution grid: columns 2 and 4 choose a colour.
  void StringGridConfigDistributionGraphicsClickCell(int col, int row);
  // The colour a cell is painted in (DefaultColor: the grid's own).
  Rgb StringGridConfigDistributionGraphicsGetCellColor(int col, int row) const;
  std::string StringGridConfigDistributionGraphicsGridHint(int col, int row) const;
  // The border cells (column 1 delay, column 3 jitter, rows 1..19) can be edited.
  bool StringGridConfigDistributionGraphicsCanEditCell(int col, int row) const;
  // An edited border cell: the text becomes that class's border (empty: no border) and
  // the preview is redrawn. A text that is no border is refused with an error box
  // naming the row and the text; the cell shows the border it had and nothing changes.
  // True when the text was taken.
  bool StringGridConfigDistributionGraphicsCellValidate(int col, int row, const std::string& text);

  // Checks (and creates) the folders the settings name; false after an error box.
  bool CheckFolders();

  // The reporting application: its start script in the Zentrova folder, its pages in the
  // browser, and deleting the results database.
  void BtnStartZentrovaClick();
  void BtnViewZentrovaRootClick();
  void BtnDeleteSQLDatabaseClick();
  static constexpr const char* kZentrovaStartScript = "Zentrova_app_wait.sh";
  // The reporting application's address on this machine for its port.
  static std::string ZentrovaAddress(int port);

  // The switches of the program log as the window holds them.
  ProgramLogSettings LogSettings() const;

  struct PreviewSlice {
    std::string Label;
    Rgb Color;
  };
  // The preview pie: one equal slice per odd class, labelled with its delay border.
  std::vector<PreviewSlice> PreviewSlices() const;
  // Called when the classes' borders or colours changed (the view repaints).
  std::function<void()> OnDistributionChanged;

  // Called after the settings were loaded, saved with OK or reverted with Cancel: the
  // export to the shared server follows them.
  std::function<void()> OnSettingsApplied;

  // Fills the distribution grid from the classes.
  void FillDistributionGrid();

  static constexpr const char* kMeasurementHint = "Close the sender, the receiver and the test sequences first.";
  static constexpr uint32_t kMeasurementMs = 10000;

  // The loopback delay measurement (the two buttons) and its end.
  void BtnDetermineMaxDelayWithNetworkCardClick() { MeasureMaxLoopbackDelay(true); }
  void BtnDetermineMaxDelayWithoutNetworkCardClick() { MeasureMaxLoopbackDelay(false); }
  void MeasureMaxLoopbackDelay(bool withNetworkCard);
  void TimerTestForDetermineDelayTimer();
  Timer* TimerTestForDetermineDelay() const { return timerMeasurement_.get(); }

 protected:
  void OnShow() override;

 private:
  // The constructor's steps, in its order.
  void DeclareStorage();
  void SetHints();
  void PrepareLoopbackMeasurementButtons();
  void SetDefaults();
  void ConnectHandlers();
  void RegisterWithSettings();
  void AfterLoad(const IniFile& ini, std::vector<std::string>& rejected, std::vector<std::string>& errors);
  void AfterSave(IniFile& ini, SettingsTarget target, std::vector<std::string>& errors);
  void Loaded();
  void ShowMeasurement(uint16_t value, Label& valueLabel);
  void PushLogSettings();
  void MovePasswordOutOfConnectionString();
  void ApplyPointsPerPage(const SpinEdit& spin, std::initializer_list<const char*> graphs);
  void EnableLinked();

  Services services_;
  TSettings& settings_;
  ProgramFolders folders_;
  TNoConfPorts none_;
  TConfSingleTestsPort* singleTests_ = &none_;
  TConfGraphsPort* graphs_ = &none_;
  TConfProgramPort* program_ = &none_;
  ColorChooser* colorChooser_ = nullptr;
  ConfPage page_ = ConfPage::NetworkTests;
  // The two passwords, kept protected in the settings file.
  TProtectedPasswordSetting mailPassword_;
  TProtectedPasswordSetting databasePassword_;
  // The classes at the last load or save: Cancel starts from them, because the file
  // cannot say "no border" (a 0 there keeps the class as it is).
  TDistributionClasses cancelClasses_;
  SettingsRegistration registration_;
  std::unique_ptr<Timer> timerMeasurement_;
  bool measuringWithNetworkCard_ = false;
};

}  // namespace corv
