#include "app/main/desktop_run.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "config/settings.h"

namespace corv {

DesktopRun::DesktopRun(CorvStation& station, std::string screenshot)
    : station_(station), screenshot_(std::move(screenshot)) {}

DesktopRun::~DesktopRun() = default;

void DesktopRun::ShowProductInfo(TFormProductInfo& info, int autoCloseMs) {
  startup_.ShowProductInfo(info, autoCloseMs);
}

void DesktopRun::RunNetworkConfigModal(TFormNetworkConfigSnoop& window) {
  // A screenshot run waits for nobody: the window is shown, not asked.
  if (networkConfigView_ && screenshot_.empty()) {
    networkConfigView_->RunModal();
  } else {
    window.Show();
  }
}

void DesktopRun::SetApplicationTitle(const std::string& title) {
  QApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void DesktopRun::MinimizeApplication() {
  if (mainView_) mainView_->showMinimized();
}

// The runner's window is the one the user works in meanwhile; when it goes, the main
// window comes back from wherever "Network Tests" left it (minimised, for instance).
// Its menu and commands are disabled rather than the whole window: the other windows
// are its children and would be disabled with it, the runner's own among them.
void DesktopRun::SetMainWindowEnabled(bool enabled) {
  if (!mainView_) return;
  mainView_->menuBar()->setEnabled(enabled);
  mainView_->centralWidget()->setEnabled(enabled);
  if (enabled && mainView_->isMinimized()) mainView_->showNormal();
}

// The scanner is not the runner's child, so the runner's window can be disabled whole
// while the scanner stays usable.
void DesktopRun::SetRunnerWindowEnabled(bool enabled) {
  if (profileModeView_) profileModeView_->setEnabled(enabled);
}

void DesktopRun::Exit() {
  station_.ShutDown();
}

void DesktopRun::AttachViews(CorvProgram& program, GraphViews& graphViews) {
  CreateViews(program);
  TakePlaces(program, graphViews);
  program.MainForm().Show();
  if (!screenshot_.empty()) PlanScreenshot();
}

void DesktopRun::CreateViews(CorvProgram& program) {
  mainView_ = std::make_unique<MainWindowView>(program.MainForm());
  mainView_->OnClose = [this] { station_.ShutDown(); };
  QWidget* parent = mainView_.get();
  logView_ = std::make_unique<FormLogView>(program.Log().Window(), parent);
  driverView_ = std::make_unique<FormVantorDriverView>(program.VantorDriverForm(), parent);
  ndisLogView_ = std::make_unique<FormNDISLogView>(program.NdisLogForm(), parent);
  frameNumLogView_ = std::make_unique<FormFrameNumLogView>(program.FrameNumLogForm(), parent);
  networkConfigView_ = std::make_unique<FormNetworkConfigView>(program.NetworkConfigForm(), parent);
  confView_ = std::make_unique<FormConfView>(program.ConfForm(), &Settings().Placements, parent);
  TSingleTests& tests = program.SingleTestForms();
  senderView_ = std::make_unique<FormSendPktsView>(tests.Sender, parent);
  receiverView_ = std::make_unique<FormReceivePktsView>(tests.Receiver, parent);
  determineDelayView_ = std::make_unique<FormDetermineDelayView>(tests.DetermineDelayWindow, parent);
  testTypeEditView_ = std::make_unique<FormTestTypeEditView>(program.TestTypeEditForm(), parent);
  profileEditorView_ = std::make_unique<FormProfileEditorView>(program.ProfileEditorForm(), parent);
  profileModeView_ = std::make_unique<FormProfileModeView>(program.ProfileModeForm(), parent);
  addressScanView_ = std::make_unique<FormAddressScanView>(program.AddressScanForm(), parent);
  CreateGeneratorViews(program, parent);
  webServerView_ = std::make_unique<FormWebServerView>(program.WebServerForm(), parent);

  TFormProfileResults& results = program.ResultsForm();
  resultPrinter_ = std::make_unique<ResultPrinterQt>(results.Table, false);
  results.SetPrinter(resultPrinter_.get());
  resultsView_ = std::make_unique<FormProfileResultsView>(results, parent);
  customizeView_ = std::make_unique<FormCustomizeResultGridView>(results.CustomizeForm, resultsView_.get());
  printSetupView_ = std::make_unique<FormProfileResultsPrintSetupView>(results.PrintSetupForm, resultsView_.get());
  reportConfigView_ = std::make_unique<FormReportConfigView>(program.ReportConfigForm(), resultsView_.get());
  storeSingleTestView_ =
      std::make_unique<FormStoreSingleTestResultsView>(program.StoreSingleTestResultsForm(), receiverView_.get());
}

// The generator and the client filter; the runner's window cannot be used while the
// generator is shown.
void DesktopRun::CreateGeneratorViews(CorvProgram& program, QWidget* parent) {
  generateProfileView_ = std::make_unique<FormGenerateProfileView>(program.GenerateProfileForm(), parent);
  clientFilterView_ = std::make_unique<FormFilterForSelectingClientsView>(program.ClientFilterForm(), parent);
}

void DesktopRun::DetachGeneratorViews() {
  clientFilterView_.reset();
  generateProfileView_.reset();
}

// The other windows with a stored place take it (the configuration window registers its own).
void DesktopRun::TakePlaces(CorvProgram& program, GraphViews& graphViews) {
  TSingleTests& tests = program.SingleTestForms();
  const std::pair<const Form*, QWidget*> placed[] = {
      {&program.MainForm(), mainView_.get()},
      {&program.Log().Window(), logView_.get()},
      {&program.VantorDriverForm(), driverView_.get()},
      {&program.FrameNumLogForm(), frameNumLogView_.get()},
      {&tests.Sender, senderView_.get()},
      {&tests.Receiver, receiverView_.get()},
      {&tests.DetermineDelayWindow, determineDelayView_.get()},
      {&program.ResultsForm(), resultsView_.get()},
      {&program.TestTypeEditForm(), testTypeEditView_.get()},
      {&program.ProfileEditorForm(), profileEditorView_.get()},
      {&program.ProfileModeForm(), profileModeView_.get()},
      {&program.GenerateProfileForm(), generateProfileView_.get()},
      {&program.AddressScanForm(), addressScanView_.get()},
      {&program.ReportConfigForm(), reportConfigView_.get()},
      {&program.StoreSingleTestResultsForm(), storeSingleTestView_.get()},
      {&program.WebServerForm(), webServerView_.get()}};
  std::vector<std::pair<const Form*, QWidget*>> all(std::begin(placed), std::end(placed));
  TGraphWindows& graphs = program.GraphForms();
  for (TGraphWindow* w : graphs.TimeGraphs()) all.emplace_back(w, graphViews.View(*w));
  all.emplace_back(&graphs.DelayAndJitterDistribution, &graphViews.Distribution());
  const auto& known = WindowPlacements::KnownWindows();
  for (const auto& [form, widget] : all) {
    if (widget == nullptr) continue;
    if (std::find(known.begin(), known.end(), form->Name()) == known.end()) continue;
    placements_.push_back({form->Name(), std::make_unique<WidgetPlacement>(widget)});
    Settings().Placements.Register(form->Name(), *placements_.back().second);
  }
}

// A picture of the whole screen while start-up shows its windows over the main window:
// nothing waits for a user, the program ends after start-up.
void DesktopRun::PlanScreenshot() {
  startup_.ForcedAutoCloseMs = 2000;
  QTimer::singleShot(1000, [this] { TakeScreenshot(); });
}

void DesktopRun::TakeScreenshot() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const bool saved = screen && screen->grabWindow(0).save(QString::fromStdString(screenshot_));
  if (!saved) std::fprintf(stderr, "corv: cannot write %s\n", screenshot_.c_str());
  // Then the questions start-up asks are answered by closing them.
  QObject::connect(&closer_, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
  });
  closer_.start(100);
}

void DesktopRun::StartUpDone() {
  if (!screenshot_.empty()) QTimer::singleShot(200, [this] { station_.ShutDown(); });
}

// The placements are unregistered first, then the views go in the reverse order of
// their making, the main window last.
void DesktopRun::DetachViews() {
  for (auto& [name, place] : placements_) Settings().Placements.Unregister(name, *place);
  placements_.clear();
  webServerView_.reset();
  DetachGeneratorViews();
  addressScanView_.reset();
  profileModeView_.reset();
  profileEditorView_.reset();
  testTypeEditView_.reset();
  if (resultsView_) resultsView_->Model().SetPrinter(nullptr);
  storeSingleTestView_.reset();
  reportConfigView_.reset();
  printSetupView_.reset();
  customizeView_.reset();
  resultsView_.reset();
  resultPrinter_.reset();
  determineDelayView_.reset();
  receiverView_.reset();
  senderView_.reset();
  confView_.reset();
  networkConfigView_.reset();
  frameNumLogView_.reset();
  ndisLogView_.reset();
  driverView_.reset();
  logView_.reset();
  mainView_.reset();
}

int RunDesktop(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  DesktopRun windows(station, options.Screenshot);
  return station.Run(windows, nullptr);
}

}  // namespace corv
