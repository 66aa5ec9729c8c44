#include "app/corv_program.h"

#include <sys/stat.h>

#include <cassert>
#include <utility>

#include "app/language_texts.h"
#include "app/single_tests_host.h"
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
      MainWindow(services),
      NdisLog(services.clock),
      FrameNumLog(services.dialogs),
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
  // The single tests stop their threads before the capture side goes away; the receiver
  // feeds the graphs until then.
  SingleTests.reset();
  singleTestsHost_.reset();
  GraphFeed.reset();
  graphSettings_.clear();
  Graphs.reset();
  CaptureAccess.reset();
  VantorDriver.reset();  // closes the adapter and ends the capture thread first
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
  SnoopAdapter = std::make_unique<TFormSnoopAdapter>(services_, NdisLog);
  Queues = std::make_unique<TFrameQueues>();
  VantorDriver = std::make_unique<TFormVantorDriver>(services_, *SnoopAdapter, *Queues, Switches);
  AdapterAccess = std::make_unique<TSnoopAdapterAccess>(*SnoopAdapter);
  NetworkConfig = std::make_unique<TFormNetworkConfigSnoop>(services_, *AdapterAccess, OsIpConfig, Switches.Adapter,
                                                            folders_.ProgramDir);
  Conf = std::make_unique<TFormConf>(services_, Settings(), folders_);
  CaptureAccess = std::make_unique<TVantorCaptureAccess>(*VantorDriver);
  SingleTests = std::make_unique<TSingleTests>(services_, *CaptureAccess, *Conf, Settings(),
                                               NetworkConfig->LocalNetwork, folders_.ProgramDir);
  WireSingleTests();
  Graphs = std::make_unique<TGraphWindows>(services_.clock);
  GraphFeed = std::make_unique<TGraphFeed>(*Graphs);
  SingleTests->Receiver.SetGraphs(GraphFeed.get());
  SetGraphPainter(nullptr);
  // The decimal separator of the loss limits is the locale's, as the program starts.
  TestTypeTable = std::make_unique<TTestTypeTable>(services_, folders_.ConfigDir + TTestTypeTable::FileName);
  TestTypeEdit = std::make_unique<TFormTestTypeEdit>(services_, *TestTypeTable);
  for (Form* window : {static_cast<Form*>(&Graphs->ReceivedSequence), static_cast<Form*>(&Graphs->PacketDelays),
                       static_cast<Form*>(&Graphs->ReceivedPercentage), static_cast<Form*>(&Graphs->JitterPerInterval),
                       static_cast<Form*>(&Graphs->DelayPerInterval)}) {
    SettingsClient client;
    client.Window = window;
    graphSettings_.push_back(Settings().Register(window->Name(), std::move(client)));
  }
  FormConfLinks confLinks;
  confLinks.ApplyProgramLogSettings = [this](const ProgramLogSettings& settings) { log_.Settings = settings; };
  confLinks.SetEchoTimerInterval = [this](int ms) { SingleTests->Timers.SetEchoInterval(ms); };
  confLinks.SetAnimationTimer = [this](bool run) { SingleTests->Timers.SetAnimationTimer(run); };
  confLinks.TestRunning = [this] { return SingleTests->Sender.SenderRunning() || SingleTests->Receiver.Running(); };
  confLinks.LoopbackMeasurementPossible = [this] { return SingleTests->LoopbackMeasurementPossible(); };
  confLinks.StartLoopbackMeasurement = [this](bool withNetworkCard) {
    return SingleTests->StartLoopbackMeasurement(withNetworkCard);
  };
  confLinks.StopLoopbackMeasurement = [this] { SingleTests->StopLoopbackMeasurement(); };
  confLinks.SetPointsPerPage = [this](const std::string& window, int points) {
    SetGraphPointsPerPage(*Graphs, window, points);
  };
  confLinks.SetAllGraphicsSizes = [this](int width, int height) {
    for (TGraphWindow* w : Graphs->TimeGraphs()) {
      w->SetWidth(width);
      w->SetHeight(height);
    }
  };
  confLinks.ReceiverMaxDelayText = [this] { return SingleTests->Receiver.LblMaxDelay.Caption(); };
  Conf->SetLinks(confLinks);
  NetworkConfig->OnTextsLoaded = [this](const TNetworkConfigTexts& texts) { OsIpConfig.SetTexts(texts); };
  dialogs.HideAnimatedStatus();
  LinkNetworkConfigToRunKind();
  LinkMainWindow();
}

// The network configuration asks its questions in a modal window where there is one.
void CorvProgram::LinkNetworkConfigToRunKind() {
  NetworkConfig->ModalRunner = [this] { ui_.RunNetworkConfigModal(*NetworkConfig); };
}

void CorvProgram::LinkMainWindow() {
  MainWindowLinks links;
  links.ShowLog = [this] { log_.Window().BringToFront(); };
  links.ShowProductInfo = [this] { ui_.ShowProductInfo(ProductInfo, 0); };
  links.Exit = [this] { ui_.Exit(); };
  links.ShowConfiguration = [this] { Conf->BringToFront(); };
  links.ShowNetworkConfiguration = [this] {
    MainWindow.StopSingleTests();
    ui_.RunNetworkConfigModal(*NetworkConfig);
  };
  links.ShowInterfaceStatus = [this](bool shown) {
    Switches.InterfaceStatusShown = shown;
    if (shown) {
      VantorDriver->BringToFront();
    } else {
      VantorDriver->Hide();
    }
  };
  links.OpenInBrowser = [this](const std::string& target) { return services_.browser.Open(target); };
  links.OpenDocument = [this](const std::string& path) { return desktop_.ShellOpen(TargetAsUrl(path)); };
  links.FileExists = [this](const std::string& path) { return desktop_.FileExists(path); };
  links.ProgramDir = folders_.ProgramDir;
  AddSingleTestLinks(links);
  MainWindow.SetLinks(links);
}

TFormVantorDriver& CorvProgram::VantorDriverForm() {
  assert(VantorDriver);
  return *VantorDriver;
}

TFormNetworkConfigSnoop& CorvProgram::NetworkConfigForm() {
  assert(NetworkConfig);
  return *NetworkConfig;
}

TFormConf& CorvProgram::ConfForm() {
  assert(Conf);
  return *Conf;
}

TSingleTests& CorvProgram::SingleTestForms() {
  assert(SingleTests);
  return *SingleTests;
}

TGraphWindows& CorvProgram::GraphForms() {
  assert(Graphs);
  return *Graphs;
}

void CorvProgram::SetGraphPainter(TGraphPainter* painter) {
  TGraphLinks links;
  links.SourceText = [this] { return SingleTests->Receiver.Stats().SourceText; };
  links.ReceiverInterval = [this] { return SingleTests->Receiver.SpinEditReceiverInterval.Value(); };
  links.ShowGraphicsConfig = [this] {
    Conf->SetActivePage(ConfPage::GraphicsTime);
    Conf->BringToFront();
  };
  links.Painter = painter;
  Graphs->SetLinks(links);
  // After the links: they replace the switch that this connects.
  ConnectGraphSettings(*Graphs, *Conf);
}

void CorvProgram::WireSingleTests() {
  singleTestsHost_ = std::make_unique<TCorvSingleTestsHost>(MainWindow, *NetworkConfig, ui_);
  SingleTests->SetHost(singleTestsHost_->Ports(FrameNumLog));
}

void CorvProgram::AddSingleTestLinks(MainWindowLinks& links) {
  if (!SingleTests) return;
  links.Sender = &SingleTests->Sender;
  links.Receiver = &SingleTests->Receiver;
  links.AdapterOpen = [this] { return VantorDriver->AdapterOpen(); };
  links.CloseAdapter = [this] { VantorDriver->CloseVantorAdapter(); };
  links.MinimizeApplication = [this] { ui_.MinimizeApplication(); };
  links.SetApplicationTitle = [this](const std::string& title) { ui_.SetApplicationTitle(title); };
  links.OwnMacText = [this] { return MacToText(NetworkConfig->LocalNetwork.OwnMac); };
  links.EchoedFrames = [this] { return Switches.Reception.EchoedFrames.load(); };
  links.EchoOnlyModeFlag = &Switches.EchoOnly;
}

void CorvProgram::FormShow() {
  log_.WriteDetailedLogLine(kStartLine);

  Language().LanguageFileName = "ENG.INI";
  LoadLanguageTexts(services_.dialogs, true);

  if (NetworkConfig) {
    NetworkConfig->LanguageFileName = Language().LanguageFileName;
    NetworkConfig->LanguageFile = folders_.ProgramDir + Language().LanguageFileName;
    NetworkConfig->InitNetworkConfig();
    log_.WriteDetailedLogLine("NDIS interface initialized.");
  }

  // Before the settings: they name test types.
  if (TestTypeTable) TestTypeTable->LoadTestTypes();

  settingsFile_ = SettingsFileFromCommandLine(start_.Params);
  if (settingsFile_.empty()) settingsFile_ = folders_.ConfigDir + "CORV.INI";
  // First start is judged on the default settings file, whatever "/INI:" names.
  MainWindow.FirstStart = !IsFile(folders_.ConfigDir + "CORV.INI");
  if (Conf) {
    Settings().SetSettingsFile(settingsFile_);
    Settings().LoadSettings();
    if (Graphs) ApplyGraphPointsPerPage(*Graphs, *Conf);
  }

  log_.LoadTodaysProgramLog();

  const bool echo = HasEchoParameter(start_.Params);
  const std::optional<std::string> profile = ProfileParameter(start_.Params);
  if (!start_.Headless) ui_.ShowProductInfo(ProductInfo, echo || profile ? 2500 : 0);

  if (echo && timerStartEcho_) timerStartEcho_->Start();

  if (profile) {
    const std::string path = ProfileFilePath(*profile, folders_.ProfilesDir);
    if (!IsFile(path)) {
      services_.dialogs.Error("Parameter Profile File \"" + path + "\" not found!");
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

TTestTypeTable& CorvProgram::TestTypes() {
  assert(TestTypeTable);
  return *TestTypeTable;
}

TFormTestTypeEdit& CorvProgram::TestTypeEditForm() {
  assert(TestTypeEdit);
  return *TestTypeEdit;
}

void CorvProgram::EditTestTypes() {
  if (TestTypeEdit) TestTypeEdit->ShowModal();
}

void CorvProgram::TimerStartEchoTimer() {
  timerStartEcho_->Stop();
  if (MainWindow.BtnEcho.Enabled()) {
    MainWindow.BtnEcho.Click();
  } else {
    LogMessage(TLogEntryType::Prg_Warning, "", "Echo only mode is not available: there is no receiver.");
  }
}

void CorvProgram::FormClose() {
  if (Conf && SaveSettingsAtClose) Settings().SaveSettings();
  MainWindow.StopSingleTests();
  if (SingleTests) SingleTests->Shutdown();
  if (timerStartEcho_) timerStartEcho_->Stop();
  if (TestTypeTable && TestTypeTable->Modified()) TestTypeTable->SaveTestTypes();
  LogMessage(TLogEntryType::Prg_Status, "", "Program closed.");
  log_.WriteDetailedLogLine("Program closed.");
  log_.SaveProgramLogDay(services_.clock.Now());
}

}  // namespace corv
