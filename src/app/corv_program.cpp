#include "app/corv_program.h"

#include <sys/stat.h>

#include <utility>

#include "app/language_texts.h"
#include "common/services.h"
#include "config/settings.h"
#include "config/start_parameters.h"

namespace corv {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CorvProgram::CorvProgram(const ProgramFolders& folders, CorvStart start, StartupUi& ui)
    : Log(folders.ProgramDir), folders_(folders), start_(std::move(start)), ui_(ui) {
  InstallProgramLog(&Log);
  Language().LanguageDir = folders_.ProgramDir;
  Language().SecondDir = start_.ShareDir;
  if (AppServices().scheduler) {
    timerStartEcho_ = AppServices().scheduler->CreateTimer(500, [this] { TimerStartEchoTimer(); });
    timerStartEcho_->SetSingleShot(true);
  }
}

CorvProgram::~CorvProgram() {
  VantorDriver.reset();  // closes the adapter and ends the capture thread first
  if (InstalledProgramLog() == &Log) InstallProgramLog(nullptr);
}

bool CorvProgram::UnattendedJobAsked() const {
  return HasEchoParameter(start_.Params) || ProfileParameter(start_.Params).has_value();
}

void CorvProgram::CreateWindows() {
  Dialogs& dialogs = *AppServices().dialogs;
  dialogs.ShowAnimatedStatus("Corvameter", "Loading .....        ");
  // In the program's order, as far as this version has the windows: the adapter
  // component holder, the interface status, the frame-number log; the main window,
  // product information and program log exist as members already.
  SnoopAdapter = std::make_unique<TFormSnoopAdapter>(NdisLog);
  Queues = std::make_unique<TFrameQueues>();
  VantorDriver = std::make_unique<TFormVantorDriver>(*SnoopAdapter, *Queues, Links);
  AdapterAccess = std::make_unique<TSnoopAdapterAccess>(*SnoopAdapter);
  NetworkConfig =
      std::make_unique<TFormNetworkConfigSnoop>(*AdapterAccess, OsIpConfig, Links.Network, folders_.ProgramDir);
  Conf = std::make_unique<TFormConf>(Settings(), folders_);
  FormConfLinks confLinks;
  confLinks.ApplyProgramLogSettings = [this](const ProgramLogSettings& settings) { Log.Settings = settings; };
  Conf->SetLinks(confLinks);
  NetworkConfig->OnTextsLoaded = [this](const TNetworkConfigTexts& texts) { OsIpConfig.SetTexts(texts); };
  MainWindow.SingleTests.AdapterOpen = [this] { return VantorDriver->AdapterOpen(); };
  MainWindow.SingleTests.CloseAdapter = [this] { VantorDriver->CloseVantorAdapter(); };
  dialogs.HideAnimatedStatus();
}

void CorvProgram::FormShow() {
  Log.WriteDetailedLogLine(kStartLine);

  Language().LanguageFileName = "ENG.INI";
  LoadLanguageTexts(true);

  if (NetworkConfig) {
    NetworkConfig->LanguageFileName = Language().LanguageFileName;
    NetworkConfig->LanguageFile = folders_.ProgramDir + Language().LanguageFileName;
    NetworkConfig->InitNetworkConfig();
    Log.WriteDetailedLogLine("NDIS interface initialized.");
  }

  settingsFile_ = SettingsFileFromCommandLine(start_.Params);
  if (settingsFile_.empty()) settingsFile_ = folders_.ConfigDir + "CORV.INI";
  // First start is judged on the default settings file, whatever "/INI:" names.
  MainWindow.FirstStart = !IsFile(folders_.ConfigDir + "CORV.INI");
  if (Conf) {
    Settings().SetSettingsFile(settingsFile_);
    Settings().LoadSettings();
  }

  Log.LoadTodaysProgramLog();

  const bool echo = HasEchoParameter(start_.Params);
  const std::optional<std::string> profile = ProfileParameter(start_.Params);
  if (!start_.Headless) ui_.ShowProductInfo(ProductInfo, echo || profile ? 2500 : 0);

  if (echo && timerStartEcho_) timerStartEcho_->Start();

  if (profile) {
    const std::string path = ProfileFilePath(*profile, folders_.ProfilesDir);
    if (!IsFile(path)) {
      AppServices().dialogs->Error("Parameter Profile File \"" + path + "\" not found!");
    } else {
      LogMessage(TLogEntryType::Prg_Warning, "",
                 "Unattended test sequences are not available in this version: " + path);
    }
  }
}

bool CorvProgram::ChooseAdapter(const std::string& interfaceName, std::string& error) {
  if (!NetworkConfig) {
    error = "the adapters are not listed yet";
    return false;
  }
  TIPInfo info;
  const TAdapterChoice choice = NetworkConfig->ChooseAdapterForRun(interfaceName, info);
  if (!choice.Ok) {
    error = choice.Error;
    return false;
  }
  if (!choice.Warning.empty()) LogMessage(TLogEntryType::Prg_Warning, interfaceName, choice.Warning);
  return true;
}

void CorvProgram::TimerStartEchoTimer() {
  timerStartEcho_->Stop();
  if (MainWindow.BtnEcho.Enabled()) {
    MainWindow.BtnEcho.Click();
  } else {
    LogMessage(TLogEntryType::Prg_Warning, "", "Echo only mode is not available in this version.");
  }
}

void CorvProgram::FormClose() {
  if (Conf) Settings().SaveSettings();
  MainWindow.StopSingleTests();
  if (timerStartEcho_) timerStartEcho_->Stop();
  LogMessage(TLogEntryType::Prg_Status, "", "Program closed.");
  Log.WriteDetailedLogLine("Program closed.");
  Log.SaveProgramLogDay(AppServices().clock->Now());
}

}  // namespace corv
