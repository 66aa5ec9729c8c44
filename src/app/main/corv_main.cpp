// corv: the tester's entry point. Makes the services (clock, main loop, dialogs,
// browser) before anything else and hands them down, fixes the folders, checks the
// rights, creates the windows and runs start-up, the main loop and shut-down in their
// fixed order. With --headless (or without a
// display) the same runs without showing windows: questions are answered with their
// defaults and written to the program log.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/corv_program.h"
#include "app/document_opener.h"
#include "app/echo_test.h"
#include "app/linux_desktop.h"
#include "app/rights_check.h"
#include "app/ui/corv_application.h"
#include "app/ui/gui_startup.h"
#include "app/ui/main_window_view.h"
#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/help.h"
#include "common/program_dir.h"
#include "common/qt/headless_messages.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "common/toolkit_texts.h"
#include "common/ui/qt_dialogs.h"
#include "config/program_folders.h"
#include "config/settings.h"
#include "config/ui/form_conf_view.h"
#include "config/ui/form_network_config_view.h"
#include "packet/packet_log.h"
#include "packet/ui/form_frame_num_log_view.h"
#include "packet/ui/form_ndis_log_view.h"
#include "packet/ui/form_vantor_driver_view.h"
#include "results/ui/form_log_view.h"
#include "results/ui/graph_views.h"
#include "single/ui/form_determine_delay_view.h"
#include "single/ui/form_receive_pkts_view.h"
#include "single/ui/form_send_pkts_view.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) {
  g_stopRequested = true;
}

corv::TLogEntryType TypeOfBox(corv::MsgIcon icon) {
  switch (icon) {
    case corv::MsgIcon::Error: return corv::TLogEntryType::Prg_Error;
    case corv::MsgIcon::Warning: return corv::TLogEntryType::Prg_Warning;
    default: return corv::TLogEntryType::Prg_Status;
  }
}

// Without a program log yet (before start-up), boxes of a headless run go to stderr.
void ToLog(corv::MsgIcon icon, const std::string& line) {
  if (corv::InstalledProgramLog()) {
    corv::LogMessage(TypeOfBox(icon), "", line);
  } else {
    std::fprintf(stderr, "corv: %s\n", line.c_str());
  }
}

class HeadlessStartup final : public corv::StartupUi {
 public:
  void ShowProductInfo(corv::TFormProductInfo&, int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const corv::CommandOptions options = corv::ParseCommandOptions(argc, argv, corv::DisplayAvailable());
  if (!options.Error.empty()) {
    std::fprintf(stderr, "corv: %s\n%s", options.Error.c_str(), corv::UsageText().c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(corv::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("corv %s (%s)\n", corv::kProgramVersion, corv::kProgramDate);
    return 0;
  }

  // Headless runs still get a QApplication (charts are drawn into files later), on the
  // offscreen platform, which needs no display.
  if (options.Headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's notes stay off standard error headless; its warnings go to the detailed log.
  if (options.Headless) {
    corv::InstallHeadlessQtMessageHandler([](const std::string& text) {
      if (corv::InstalledProgramLog()) corv::WriteDetailedLogLine("Qt: " + text);
    });
  }
  corv::CorvApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corv"));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvameter"));
  QApplication::setQuitOnLastWindowClosed(false);
  corv::SelectToolkitLanguage(0);

  corv::SystemClock clock;
  corv::QtScheduler scheduler;
  corv::HeadlessDialogs headlessDialogs(ToLog);
  corv::QtDialogs qtDialogs;
  corv::Dialogs& dialogs = options.Headless ? static_cast<corv::Dialogs&>(headlessDialogs) : qtDialogs;
  corv::LinuxDesktop desktop;
  corv::DocumentOpener opener(desktop, dialogs);
  corv::BrowserChain browser(opener);
  corv::HeadlessBrowser headlessBrowser(ToLog);
  const corv::Services services{clock, scheduler, dialogs,
                                options.Headless ? static_cast<corv::Browser&>(headlessBrowser) : browser};

  const corv::ProgramDirChoice home = corv::ProgramDirForThisProcess("corv", options.ProgramDirs);
  if (home.Dir.empty() || !home.Error.empty()) {
    std::fprintf(stderr, "corv: no program folder: %s %s\n", home.Reason.c_str(), home.Error.c_str());
    return 2;
  }
  const std::string shareDir = corv::ShareDir("corv");
  for (const std::string& problem : corv::CopyMissingResources(shareDir, home.Dir)) {
    std::fprintf(stderr, "corv: %s\n", problem.c_str());
  }
  const corv::ProgramFolders folders = corv::FixProgramFolders(services.dialogs, home.Dir);

  // Raw frames and adapter control need these rights; without them nothing can work.
  std::string missing;
  if (!corv::HasNetworkRights(missing)) {
    std::fprintf(stderr, "corv: missing capabilities: %s (see README: setcap)\n", missing.c_str());
    // Headless, the message goes to the program log like every other box.
    corv::ProgramLog log(services, folders.ProgramDir);
    corv::InstallProgramLog(&log);
    services.dialogs.Error(corv::kRightsMessage);
    corv::InstallProgramLog(nullptr);
    return 1;
  }

  std::unique_ptr<corv::GuiStartup> guiStartup;
  HeadlessStartup headlessStartup;
  std::unique_ptr<corv::MainWindowView> mainView;
  if (!options.Headless) guiStartup = std::make_unique<corv::GuiStartup>(nullptr);
  corv::CorvProgram program(services, folders, corv::CorvStart{options.Params, options.Headless, shareDir},
                            options.Headless ? static_cast<corv::StartupUi&>(headlessStartup) : *guiStartup);

  corv::SetHelpOpener([&opener, &folders](const std::string& anchor) {
    opener.OpenInBrowser(folders.ProgramDir + "HELP/Corv-E.htm" + anchor);
  });
  corv::SetMainStatusSink([&program](const std::string& text) { program.MainWindow.ShowMainStatus(text); });
  corv::SetPacketLogHooks({[](corv::PacketLogType type, const std::string& source, const std::string& message) {
                             corv::LogMessage(static_cast<corv::TLogEntryType>(type), source, message);
                           },
                           [](const std::string& line) { corv::WriteDetailedLogLine(line); }});

  bool closing = false;
  const auto shutDown = [&] {
    if (closing) return;
    closing = true;
    program.FormClose();
    QCoreApplication::quit();
  };
  program.CreateWindows();
  // The graphs draw their pictures with Qt Charts, with windows or without.
  corv::GraphViews graphViews(*program.Graphs);
  program.SetGraphPainter(&graphViews);
  corv::MainWindowLinks links;
  links.ShowLog = [&program] { program.Log.Window().BringToFront(); };
  links.ShowProductInfo = [&program, &guiStartup] {
    if (guiStartup) guiStartup->ShowProductInfo(program.ProductInfo, 0);
  };
  links.Exit = shutDown;
  links.ShowConfiguration = [&program] { program.Conf->BringToFront(); };
  links.ShowNetworkConfiguration = [&program] {
    program.MainWindow.StopSingleTests();
    if (program.NetworkConfig->ModalRunner) {
      program.NetworkConfig->ModalRunner();
    } else {
      program.NetworkConfig->Show();
    }
  };
  links.ShowInterfaceStatus = [&program](bool shown) {
    program.Switches.InterfaceStatusShown = shown;
    if (shown) {
      program.VantorDriver->BringToFront();
    } else {
      program.VantorDriver->Hide();
    }
  };
  links.OpenInBrowser = [&services](const std::string& target) { return services.browser.Open(target); };
  links.OpenDocument = [&desktop](const std::string& path) { return desktop.ShellOpen(corv::TargetAsUrl(path)); };
  links.FileExists = [&desktop](const std::string& path) { return desktop.FileExists(path); };
  links.ProgramDir = folders.ProgramDir;
  program.AddSingleTestLinks(links);
  program.MainWindow.SetLinks(links);
  std::unique_ptr<corv::FormLogView> logView;
  std::unique_ptr<corv::FormVantorDriverView> driverView;
  std::unique_ptr<corv::FormNDISLogView> ndisLogView;
  std::unique_ptr<corv::FormFrameNumLogView> frameNumLogView;
  std::unique_ptr<corv::FormNetworkConfigView> networkConfigView;
  std::unique_ptr<corv::FormConfView> confView;
  std::unique_ptr<corv::FormSendPktsView> senderView;
  std::unique_ptr<corv::FormReceivePktsView> receiverView;
  std::unique_ptr<corv::FormDetermineDelayView> determineDelayView;
  std::vector<std::pair<std::string, std::unique_ptr<corv::WidgetPlacement>>> placements;
  if (!options.Headless) {
    program.SetApplicationTitle = [](const std::string& title) {
      QApplication::setApplicationDisplayName(QString::fromStdString(title));
    };
    mainView = std::make_unique<corv::MainWindowView>(program.MainWindow);
    program.MinimizeApplication = [&mainView] { mainView->showMinimized(); };
    mainView->OnClose = shutDown;
    logView = std::make_unique<corv::FormLogView>(program.Log.Window(), mainView.get());
    driverView = std::make_unique<corv::FormVantorDriverView>(*program.VantorDriver, mainView.get());
    ndisLogView = std::make_unique<corv::FormNDISLogView>(program.NdisLog, mainView.get());
    frameNumLogView = std::make_unique<corv::FormFrameNumLogView>(program.FrameNumLog, mainView.get());
    networkConfigView = std::make_unique<corv::FormNetworkConfigView>(*program.NetworkConfig, mainView.get());
    program.NetworkConfig->ModalRunner = [&networkConfigView] { networkConfigView->RunModal(); };
    confView = std::make_unique<corv::FormConfView>(*program.Conf, &corv::Settings().Placements, mainView.get());
    senderView = std::make_unique<corv::FormSendPktsView>(program.SingleTests->Sender, mainView.get());
    receiverView = std::make_unique<corv::FormReceivePktsView>(program.SingleTests->Receiver, mainView.get());
    determineDelayView =
        std::make_unique<corv::FormDetermineDelayView>(program.SingleTests->DetermineDelayWindow, mainView.get());
    // The other windows with a stored place take it (the configuration window registers its own).
    const std::pair<const corv::Form*, QWidget*> placed[] = {
        {&program.MainWindow, mainView.get()},
        {&program.Log.Window(), logView.get()},
        {program.VantorDriver.get(), driverView.get()},
        {&program.FrameNumLog, frameNumLogView.get()},
        {&program.SingleTests->Sender, senderView.get()},
        {&program.SingleTests->Receiver, receiverView.get()},
        {&program.SingleTests->DetermineDelayWindow, determineDelayView.get()}};
    std::vector<std::pair<const corv::Form*, QWidget*>> graphsPlaced;
    for (corv::TGraphWindow* w : program.Graphs->TimeGraphs()) graphsPlaced.emplace_back(w, graphViews.View(*w));
    graphsPlaced.emplace_back(&program.Graphs->DelayAndJitterDistribution, &graphViews.Distribution());
    std::vector<std::pair<const corv::Form*, QWidget*>> all(std::begin(placed), std::end(placed));
    all.insert(all.end(), graphsPlaced.begin(), graphsPlaced.end());
    for (const auto& [form, widget] : all) {
      if (widget == nullptr) continue;
      const auto& known = corv::WindowPlacements::KnownWindows();
      if (std::find(known.begin(), known.end(), form->Name()) == known.end()) continue;
      placements.push_back({form->Name(), std::make_unique<corv::WidgetPlacement>(widget)});
      corv::Settings().Placements.Register(form->Name(), *placements.back().second);
    }
    program.MainWindow.Show();
  } else {
    // Nobody can answer the window headless: its questions went to the log already.
    program.NetworkConfig->ModalRunner = [] {};
  }
  QTimer closer;
  if (!options.Screenshot.empty() && !options.Headless) {
    // A picture of the whole screen while start-up shows its windows over the main
    // window: nothing waits for a user, the program ends after start-up.
    guiStartup->ForcedAutoCloseMs = 2000;
    program.NetworkConfig->ModalRunner = [&program] { program.NetworkConfig->Show(); };
    QTimer::singleShot(1000, [&] {
      QScreen* screen = QGuiApplication::primaryScreen();
      const bool saved = screen && screen->grabWindow(0).save(QString::fromStdString(options.Screenshot));
      if (!saved) std::fprintf(stderr, "corv: cannot write %s\n", options.Screenshot.c_str());
      // Then the questions start-up asks are answered by closing them.
      QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
      });
      closer.start(100);
    });
  }
  int exitCode = 0;
  // A test with echo from the command line: its figures on standard output, and the
  // settings file left as it was (the test sets the sender for this run only).
  std::unique_ptr<corv::TEchoTestRun> echoTest;
  if (!options.EchoTest.empty()) program.SaveSettingsAtClose = false;
  const auto reportEchoTest = [&options](const corv::TEchoTestResult& result) {
    const std::string text =
        options.Json ? corv::TEchoTestRun::JsonText(result) : corv::TEchoTestRun::SummaryText(result);
    std::fputs(text.c_str(), result.Ran || options.Json ? stdout : stderr);
    std::fflush(stdout);
  };
  // The first show runs once the main loop turns, as the window's first paint would.
  QTimer::singleShot(0, [&] {
    program.FormShow();
    if (!options.Screenshot.empty()) QTimer::singleShot(200, shutDown);
    std::string error;
    if (!options.Adapter.empty() && !program.ChooseAdapter(options.Adapter, error)) {
      const std::string text = "No capture adapter \"" + options.Adapter + "\": " + error;
      corv::LogMessage(corv::TLogEntryType::Prg_Error, options.Adapter, text);
      if (!options.EchoTest.empty()) {
        corv::TEchoTestResult failed;
        failed.Destination = options.EchoTest;
        failed.Error = text;
        reportEchoTest(failed);
        exitCode = 3;
      } else {
        std::fprintf(stderr, "corv: %s\n", text.c_str());
        exitCode = 2;
      }
      shutDown();
      return;
    }
    if (!options.EchoTest.empty()) {
      corv::TEchoTestRequest request{
          options.EchoTest,         options.EchoTestType,
          options.EchoTestPort,     options.EchoTestLength,
          options.EchoTestInterval, options.EchoTestDuration > 0 ? options.EchoTestDuration : 10,
          options.EchoTestGraphs};
      echoTest = std::make_unique<corv::TEchoTestRun>(*program.SingleTests, program.Graphs.get(), request);
      if (!echoTest->Start()) {
        reportEchoTest(echoTest->Result());
        exitCode = 3;
        shutDown();
        return;
      }
      QTimer::singleShot(request.DurationS * 1000, [&] {
        echoTest->Finish();
        reportEchoTest(echoTest->Result());
        shutDown();
      });
    }
  });

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  QTimer stopPoll;
  QObject::connect(&stopPoll, &QTimer::timeout, [&] {
    if (g_stopRequested) shutDown();
  });
  stopPoll.start(100);

  const int rc = QApplication::exec() != 0 ? 1 : exitCode;
  shutDown();
  corv::SetHelpOpener(nullptr);
  corv::SetMainStatusSink(nullptr);
  for (auto& [name, place] : placements) corv::Settings().Placements.Unregister(name, *place);
  placements.clear();
  determineDelayView.reset();
  receiverView.reset();
  senderView.reset();
  confView.reset();
  networkConfigView.reset();
  frameNumLogView.reset();
  ndisLogView.reset();
  driverView.reset();
  logView.reset();
  mainView.reset();
  corv::SetPacketLogHooks({});
  program.SetGraphPainter(nullptr);
  return rc;
}
