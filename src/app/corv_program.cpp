#include "app/corv_program.h"

#include <sys/stat.h>

#include <cassert>
#include <utility>

#include "app/alarms_program.h"
#include "app/generator_program.h"
#include "app/language_texts.h"
#include "app/results_windows.h"
#include "app/runner_program.h"
#include "app/scanner_program.h"
#include "app/single_tests_host.h"
#include "app/webserver_program.h"
#include "app/window_ports.h"
#include "config/settings.h"
#include "config/start_parameters.h"

namespace corv {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CorvProgram::CorvProgram(const Services& services, Desktop& desktop, const ProgramFolders& folders, CorvStart start,
                         RunKindUi& ui)
    : log_(services, folders.ProgramDir),
      mainWindow_(services),
      ndisLog_(services.clock),
      frameNumLog_(services.dialogs),
      services_(services),
      desktop_(desktop),
      folders_(folders),
      start_(std::move(start)),
      ui_(ui) {
  InstallProgramLog(&log_);
  Language().LanguageDir = folders_.ProgramDir;
  Language().SecondDir = start_.ShareDir;
  timerStartEcho_ = services_.scheduler.CreateTimer(500, [this] { TimerStartEchoTimer(); });
  timerStartEcho_->SetSingleShot(true);
}

CorvProgram::~CorvProgram() {
  // The runner's window first: it drives the single tests and writes into the results.
  // The generator drives the editor and the runner's window: it goes before them.
  generateProfileSettings_.Reset();
  generateProfile_.reset();
  if (profileMode_) {
    results_->Window().SetSequenceState(nullptr);
    profileEditorHost_->SetRunnerWindow(nullptr);
    profileModeSettings_.Reset();
    profileMode_.reset();
  }
  // The alarms before the single tests and results they read; the mail's worker and the
  // sound's end with them.
  if (alarms_) {
    if (conf_) conf_->OnSettingsApplied = nullptr;
    log_.SetAlarmSound(nullptr);
    if (confPorts_) confPorts_->Program.SetAlarms(nullptr, nullptr);
    alarms_.reset();
  }
  // The web server's thread ends before the sender whose lists it fills.
  webServer_.reset();
  // The single tests stop their threads before the capture side goes away; the receiver
  // feeds the graphs until then.
  singleTests_.reset();
  singleTestsHost_.reset();
  if (profileEditorHost_) profileEditorHost_->SetScanner(nullptr);
  if (scannerProgram_) scannerProgram_->SetClientFilter(nullptr);
  clientFilter_.reset();
  addressScanSettings_.Reset();
  addressScan_.reset();
  graphFeed_.reset();
  graphSettings_.clear();
  graphs_.reset();
  results_.reset();
  captureAccess_.reset();
  vantorDriver_.reset();  // closes the adapter and ends the capture thread first
  if (InstalledProgramLog() == &log_) InstallProgramLog(nullptr);
}

bool CorvProgram::UnattendedJobAsked() const {
  return HasEchoParameter(start_.Params) || ProfileParameter(start_.Params).has_value();
}

void CorvProgram::CreateWindows() {
  Dialogs& dialogs = services_.dialogs;
  dialogs.ShowAnimatedStatus("Corvameter", "Loading .....        ");
  // In the program's order, as far as this version has the windows: the adapter
  // component holder, the interface status, the frame-number log; the main window,
  // product information and program log exist as members already.
  snoopAdapter_ = std::make_unique<TFormSnoopAdapter>(services_, ndisLog_);
  queues_ = std::make_unique<TFrameQueues>();
  vantorDriver_ = std::make_unique<TFormVantorDriver>(services_, *snoopAdapter_, *queues_, switches_);
  adapterAccess_ = std::make_unique<TSnoopAdapterAccess>(*snoopAdapter_);
  networkConfig_ = std::make_unique<TFormNetworkConfigSnoop>(services_, *adapterAccess_, osIpConfig_, switches_.Adapter,
                                                             folders_.ProgramDir);
  conf_ = std::make_unique<TFormConf>(services_, Settings(), folders_);
  captureAccess_ = std::make_unique<TVantorCaptureAccess>(*vantorDriver_);
  capture_ = start_.Capture ? start_.Capture : captureAccess_.get();
  singleTests_ = std::make_unique<TSingleTests>(services_, *capture_, *conf_, Settings(), networkConfig_->LocalNetwork,
                                                folders_.ProgramDir);
  CreateAddressScanner();
  CreateClientFilter();
  WireSingleTests();
  graphs_ = std::make_unique<TGraphWindows>(services_.clock);
  graphFeed_ = std::make_unique<TGraphFeed>(*graphs_);
  singleTests_->Receiver.SetGraphs(graphFeed_.get());
  SetGraphPainter(nullptr);
  // The decimal separator of the loss limits is the locale's, as the program starts.
  testTypes_ = std::make_unique<TTestTypeTable>(services_, folders_.ConfigDir + TTestTypeTable::FileName);
  testTypeEdit_ = std::make_unique<TFormTestTypeEdit>(services_, *testTypes_);
  profileEditorHost_ = std::make_unique<TCorvProfileEditorHost>(folders_.ConfigDir, folders_.ProfilesDir);
  profileEditorHost_->SetScanner(addressScan_.get());
  profileEditor_ = std::make_unique<TFormProfileEditor>(services_, *testTypes_, *testTypeEdit_, *profileEditorHost_);
  {
    SettingsClient client;
    client.Window = profileEditor_.get();
    profileEditorSettings_ = Settings().Register(profileEditor_->Name(), std::move(client));
  }
  for (Form* window :
       {static_cast<Form*>(&graphs_->ReceivedSequence), static_cast<Form*>(&graphs_->PacketDelays),
        static_cast<Form*>(&graphs_->ReceivedPercentage), static_cast<Form*>(&graphs_->JitterPerInterval),
        static_cast<Form*>(&graphs_->DelayPerInterval)}) {
    SettingsClient client;
    client.Window = window;
    graphSettings_.push_back(Settings().Register(window->Name(), std::move(client)));
  }
  // The single tests answer the configuration window themselves; the program answers
  // for itself and the graph windows.
  // The results windows, before the configuration window's ports that show their files;
  // they judge through the test types.
  results_ = std::make_unique<TCorvResults>(services_, *conf_, Settings(), testTypes_.get());
  // The web pages draw through the graph windows and read the receiver's figures; the
  // receiver's "Store or View results" opens the single-test window.
  results_->CreatePages(services_, {&services_.clock, graphs_.get(), &log_, &singleTests_->Receiver, folders_});
  WireSingleTests();

  // The results database, the alarm mail and the alarm sound: the runner exports and
  // mails through them, the configuration window tries them, the log sounds the alarm.
  alarmsSettingsFile_ = std::make_unique<TProgramSettingsFile>(Settings());
  alarms_ = std::make_unique<TCorvAlarms>(
      services_, *conf_, networkConfig_->LocalNetwork, folders_.ReportDir, *alarmsSettingsFile_, results_->Window(),
      singleTests_->Runner, folders_.ProgramDir + "ALARM.WAV", folders_.ProgramDir + TPgOutbox::kFileName);
  log_.SetAlarmSound(&alarms_->Sound);
  conf_->OnSettingsApplied = [this] { alarms_->Pg.Apply(); };

  confPorts_ = std::make_unique<TCorvConfPorts>(log_, *testTypeEdit_, *graphs_, &results_->Window(), services_.browser,
                                                desktop_);
  confPorts_->Program.SetAlarms(&alarms_->Mail, &alarms_->Sound);
  conf_->SetPorts({singleTests_.get(), &confPorts_->Graphs, &confPorts_->Program});
  CreateSequenceRunner();
  CreateSequenceGenerator();
  CreateWebServer();
  networkConfig_->OnTextsLoaded = [this](const TNetworkConfigTexts& texts) { osIpConfig_.SetTexts(texts); };
  dialogs.HideAnimatedStatus();
  LinkNetworkConfigToRunKind();
  LinkMainWindow();
}

// The web server hands the stations that fetched the responder to the sender's lists;
// its port is kept with the settings.
void CorvProgram::CreateWebServer() {
  webServer_ = std::make_unique<TCorvWebServer>(services_, singleTests_->Sender, Settings(), folders_.ProgramDir);
}

TFormWebServer& CorvProgram::WebServerForm() {
  return webServer_->Window();
}

// The runner drives the single tests' sender and receiver and publishes its state where
// they read it, writes into the results window, which asks it whether a sequence runs,
// writes the single-test pages of the tests that ask for graphics, exports each test to
// the results database and mails its alarms, and is the sequence editor's host for its
// sequence name.
void CorvProgram::CreateSequenceRunner() {
  resultsWindowLink_ = std::make_unique<TResultsWindowLink>(results_->Window());
  runnerProgram_ = std::make_unique<TCorvRunnerProgram>(services_.scheduler, mainWindow_, *conf_, log_, ui_);
  TSequenceRunnerLinks links;
  links.Sender = &singleTests_->Sender;
  links.Receiver = &singleTests_->Receiver;
  links.Capture = capture_;
  links.Published = &singleTests_->Runner;
  links.Results = &results_->Window();
  links.ResultsWindow = resultsWindowLink_.get();
  links.TestTypes = testTypes_.get();
  links.Conf = conf_.get();
  links.Local = &networkConfig_->LocalNetwork;
  links.Disk = &diskSpace_;
  links.Program = runnerProgram_.get();
  links.Page = &results_->PageWriter();
  links.Database = alarms_.get();
  links.Mail = alarms_.get();
  runnerWindows_ = std::make_unique<TCorvRunnerWindows>(*scannerWindowLink_);
  profileMode_ = std::make_unique<TFormProfileMode>(services_, links, folders_, *profileEditor_, *runnerWindows_);
  profileEditorHost_->SetRunnerWindow(profileMode_.get());
  results_->Window().SetSequenceState(&profileMode_->Runner());
  SettingsClient client;
  client.Window = profileMode_.get();
  profileModeSettings_ = Settings().Register(profileMode_->Name(), std::move(client));
}

// The scanner reaches the network through the configuration window and the chosen
// adapter, adds the stations it found to the sender's lists and keeps the runner's
// window waiting while it is shown; the runner reaches it as a window.
void CorvProgram::CreateAddressScanner() {
  scannerNetwork_ =
      std::make_unique<TCorvScannerNetwork>(*networkConfig_, *adapterAccess_, *vantorDriver_, *conf_, ui_);
  TScannerNetworkPort& network = start_.ScannerNetwork ? *start_.ScannerNetwork : *scannerNetwork_;
  scannerProgram_ = std::make_unique<TCorvScannerProgram>(singleTests_->Sender, ui_);
  addressScan_ = std::make_unique<TFormAddressScan>(services_, network, *scannerProgram_, folders_);
  scannerWindowLink_ = std::make_unique<TScannerWindowLink>(*addressScan_);
  SettingsClient client;
  client.Window = addressScan_.get();
  client.Loaded = [this] { addressScan_->SettingsLoaded(); };
  addressScanSettings_ = Settings().Register(addressScan_->Name(), std::move(client));
}

// The filter ticks rows of the scanner's table; the scanner's "Select by Filtering"
// opens it.
void CorvProgram::CreateClientFilter() {
  clientFilter_ = std::make_unique<TFormFilterForSelectingClients>(*addressScan_, folders_.ConfigDir);
  scannerProgram_->SetClientFilter(clientFilter_.get());
}

// The generator fills the sequence editor and hands its sequence to the runner's
// window, whose "Generate simple Profile" opens it; the scanner's ports reach it through
// the editor's host. Its choices are kept with the settings.
void CorvProgram::CreateSequenceGenerator() {
  generatorLink_ = std::make_unique<TProfileModeGeneratorLink>(*profileMode_, *profileEditorHost_);
  generatorLink_->OnRunnerWindowEnabled = [this](bool enabled) {
    ui_.HoldRunnerWindow(RunnerWindowUser::Generator, !enabled);
  };
  generateProfile_ = std::make_unique<TFormGenerateProfile>(services_, *testTypes_, *profileEditor_, *generatorLink_);
  runnerWindows_->SetGenerator(generateProfile_.get());
  SettingsClient client;
  client.Window = generateProfile_.get();
  generateProfileSettings_ = Settings().Register(generateProfile_->Name(), std::move(client));
}

// The network configuration asks its questions in a modal window where there is one.
void CorvProgram::LinkNetworkConfigToRunKind() {
  networkConfig_->ModalRunner = [this] { ui_.RunNetworkConfigModal(*networkConfig_); };
}

void CorvProgram::LinkMainWindow() {
  MainWindowLinks links;
  links.ShowLog = [this] { log_.Window().BringToFront(); };
  links.ShowProductInfo = [this] { ui_.ShowProductInfo(productInfo_, 0); };
  links.Exit = [this] { ui_.Exit(); };
  links.ShowConfiguration = [this] { conf_->BringToFront(); };
  links.ShowNetworkTests = [this] {
    if (conf_->CheckBoxHideMainFormWhenProfileFormOpen.Checked()) ui_.MinimizeApplication();
    profileMode_->BringToFront();
  };
  links.ShowAddressScanner = [this] { addressScan_->ShowScanner(true); };
  links.ShowWebServer = [this] { webServer_->ShowWindow(conf_->CheckBoxShowWebServerLog.Checked()); };
  links.ShowNetworkConfiguration = [this] {
    mainWindow_.StopSingleTests();
    ui_.RunNetworkConfigModal(*networkConfig_);
  };
  links.ShowInterfaceStatus = [this](bool shown) {
    switches_.InterfaceStatusShown = shown;
    if (shown) {
      vantorDriver_->BringToFront();
    } else {
      vantorDriver_->Hide();
    }
  };
  links.OpenInBrowser = [this](const std::string& target) { return services_.browser.Open(target); };
  links.OpenDocument = [this](const std::string& path) { return desktop_.ShellOpen(TargetAsUrl(path)); };
  links.FileExists = [this](const std::string& path) { return desktop_.FileExists(path); };
  links.ProgramDir = folders_.ProgramDir;
  AddSingleTestLinks(links);
  mainWindow_.SetLinks(links);
}

TFormVantorDriver& CorvProgram::VantorDriverForm() {
  assert(vantorDriver_);
  return *vantorDriver_;
}

TFormNetworkConfigSnoop& CorvProgram::NetworkConfigForm() {
  assert(networkConfig_);
  return *networkConfig_;
}

TFormConf& CorvProgram::ConfForm() {
  assert(conf_);
  return *conf_;
}

TSingleTests& CorvProgram::SingleTestForms() {
  assert(singleTests_);
  return *singleTests_;
}

TGraphWindows& CorvProgram::GraphForms() {
  assert(graphs_);
  return *graphs_;
}

TFormProfileResults& CorvProgram::ResultsForm() {
  assert(results_);
  return results_->Window();
}

TFormStoreSingleTestResultsToHTML& CorvProgram::StoreSingleTestResultsForm() {
  assert(results_);
  return results_->StoreSingleTestWindow();
}

TFormReportConfig& CorvProgram::ReportConfigForm() {
  assert(results_);
  return results_->ReportWindow();
}

TSingleTestPageWriter& CorvProgram::SingleTestPageWriter() {
  assert(results_);
  return results_->PageWriter();
}

void CorvProgram::SetGraphPainter(TGraphPainter* painter) {
  if (!graphPorts_) graphPorts_ = std::make_unique<TCorvGraphPorts>(singleTests_->Receiver, *conf_);
  graphs_->SetPorts({&graphPorts_->Receiver, &graphPorts_->Conf, painter});
  ConnectGraphSettings(*graphs_, *conf_);
}

// Called again once the results windows exist: the receiver's menu reaches them.
void CorvProgram::WireSingleTests() {
  if (!singleTestsHost_) singleTestsHost_ = std::make_unique<TCorvSingleTestsHost>(mainWindow_, *networkConfig_, ui_);
  TSingleTestsHost ports = singleTestsHost_->Ports(frameNumLog_);
  ports.Scanner = addressScan_.get();
  if (results_) ports.ResultsPages = &results_->ResultsPages();
  singleTests_->SetHost(ports);
}

void CorvProgram::AddSingleTestLinks(MainWindowLinks& links) {
  if (!singleTests_) return;
  links.Sender = &singleTests_->Sender;
  links.Receiver = &singleTests_->Receiver;
  links.AdapterOpen = [this] { return vantorDriver_->AdapterOpen(); };
  links.CloseAdapter = [this] { vantorDriver_->CloseVantorAdapter(); };
  links.MinimizeApplication = [this] { ui_.MinimizeApplication(); };
  links.SetApplicationTitle = [this](const std::string& title) { ui_.SetApplicationTitle(title); };
  links.OwnMacText = [this] { return MacToText(networkConfig_->LocalNetwork.OwnMac); };
  links.EchoedFrames = [this] { return switches_.Reception.EchoedFrames.load(); };
  links.EchoOnlyModeFlag = &switches_.EchoOnly;
}

void CorvProgram::FormShow() {
  log_.WriteDetailedLogLine(kStartLine);

  Language().LanguageFileName = "ENG.INI";
  LoadLanguageTexts(services_.dialogs, true);

  if (networkConfig_) {
    networkConfig_->LanguageFileName = Language().LanguageFileName;
    networkConfig_->LanguageFile = folders_.ProgramDir + Language().LanguageFileName;
    networkConfig_->InitNetworkConfig();
    log_.WriteDetailedLogLine("NDIS interface initialized.");
  }
  // Before the settings, which choose among the devices.
  if (profileMode_) profileMode_->LoadBroadcastDevices();

  // Before the settings: they name test types.
  if (testTypes_) testTypes_->LoadTestTypes();

  settingsFile_ = SettingsFileFromCommandLine(start_.Params);
  if (settingsFile_.empty()) settingsFile_ = folders_.ConfigDir + "CORV.INI";
  // First start is judged on the default settings file, whatever "/INI:" names.
  mainWindow_.FirstStart = !IsFile(folders_.ConfigDir + "CORV.INI");
  if (conf_) {
    Settings().SetSettingsFile(settingsFile_);
    Settings().LoadSettings();
    if (graphs_) ApplyGraphPointsPerPage(*graphs_, *conf_);
  }

  log_.LoadTodaysProgramLog();

  const bool echo = HasEchoParameter(start_.Params);
  const std::optional<std::string> profile = ProfileParameter(start_.Params);
  if (!start_.Headless) ui_.ShowProductInfo(productInfo_, echo || profile ? 2500 : 0);

  // A new network most likely wants another range; unanswered (headless) the stored one stays.
  if (networkConfig_ && networkConfig_->LocalNetwork.ConfigChanged && addressScan_ &&
      services_.dialogs.AskYesNo(MsgIcon::Confirmation,
                                 "Set Address Range in Address Scanner Module to Default Range determined by IP "
                                 "Address and Netmask ?")) {
    addressScan_->SetDefaultScanRange();
  }

  if (echo && timerStartEcho_) timerStartEcho_->Start();

  if (profile && !profileLeftToCaller_) {
    if (profileMode_) {
      // Started once the main loop turns, so that an adapter chosen for this run after
      // start-up (--adapter) is the one the sequence runs on; the runner's window says
      // itself when the file is missing.
      timerStartProfile_ = services_.scheduler.CreateTimer(0, [this] {
        timerStartProfile_->Stop();
        profileMode_->RunFromStartParameters(start_.Params);
      });
      timerStartProfile_->SetSingleShot(true);
      timerStartProfile_->Start();
    } else {
      const std::string path = ProfileFilePath(*profile, folders_.ProfilesDir);
      if (!IsFile(path)) services_.dialogs.Error("Parameter Profile File \"" + path + "\" not found!");
    }
  }
}

bool CorvProgram::ChooseAdapter(const std::string& interfaceName, std::string& error) {
  if (!networkConfig_) {
    error = "the adapters are not listed yet";
    return false;
  }
  TIPInfo info;
  const TAdapterChoice choice = networkConfig_->ChooseAdapterForRun(interfaceName, info);
  if (!choice.Ok) {
    error = choice.Error;
    return false;
  }
  if (!choice.Warning.empty()) LogMessage(TLogEntryType::Prg_Warning, interfaceName, choice.Warning);
  return true;
}

bool CorvProgram::HasCaptureAdapter() const {
  return networkConfig_ && networkConfig_->HasAdapters();
}

TTestTypeTable& CorvProgram::TestTypes() {
  assert(testTypes_);
  return *testTypes_;
}

TFormTestTypeEdit& CorvProgram::TestTypeEditForm() {
  assert(testTypeEdit_);
  return *testTypeEdit_;
}

TFormProfileEditor& CorvProgram::ProfileEditorForm() {
  assert(profileEditor_);
  return *profileEditor_;
}

TFormProfileMode& CorvProgram::ProfileModeForm() {
  assert(profileMode_);
  return *profileMode_;
}

TFormAddressScan& CorvProgram::AddressScanForm() {
  assert(addressScan_);
  return *addressScan_;
}

TFormGenerateProfile& CorvProgram::GenerateProfileForm() {
  assert(generateProfile_);
  return *generateProfile_;
}

TProfileModeGeneratorLink& CorvProgram::GeneratorRunnerLink() {
  assert(generatorLink_);
  return *generatorLink_;
}

TFormFilterForSelectingClients& CorvProgram::ClientFilterForm() {
  assert(clientFilter_);
  return *clientFilter_;
}

void CorvProgram::TimerStartEchoTimer() {
  timerStartEcho_->Stop();
  if (mainWindow_.BtnEcho.Enabled()) {
    mainWindow_.BtnEcho.Click();
  } else {
    LogMessage(TLogEntryType::Prg_Warning, "", "Echo only mode is not available: there is no receiver.");
  }
}

TPgExport& CorvProgram::DatabaseExport() {
  return alarms_->Pg;
}

void CorvProgram::FormClose() {
  if (conf_ && saveSettingsAtClose_) Settings().SaveSettings();
  if (webServer_) webServer_->Stop();
  mainWindow_.StopSingleTests();
  if (singleTests_) singleTests_->Shutdown();
  if (timerStartEcho_) timerStartEcho_->Stop();
  if (timerStartProfile_) timerStartProfile_->Stop();
  if (testTypes_ && testTypes_->Modified()) testTypes_->SaveTestTypes();
  // An unattended run's last alarm mail leaves before the program ends.
  if (alarms_) alarms_->FlushMail();
  LogMessage(TLogEntryType::Prg_Status, "", "Program closed.");
  log_.WriteDetailedLogLine("Program closed.");
  log_.SaveProgramLogDay(services_.clock.Now());
}

}  // namespace corv
