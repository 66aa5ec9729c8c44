#include "app/main/corv_station.h"

#include <QApplication>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/rights_check.h"
#include "common/help.h"
#include "common/program_dir.h"
#include "common/qt/headless_messages.h"
#include "common/toolkit_texts.h"
#include "config/settings.h"
#include "packet/packet_log.h"
#include "results/program_log.h"

namespace corv {

namespace {

// The signal that asked the run to stop; 0 while none did.
std::atomic<int> g_stopSignal{0};

void OnStopSignal(int signal) {
  g_stopSignal = signal;
}

TLogEntryType TypeOfBox(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Error: return TLogEntryType::Prg_Error;
    case MsgIcon::Warning: return TLogEntryType::Prg_Warning;
    default: return TLogEntryType::Prg_Status;
  }
}

// Without a program log yet (before start-up), boxes of a headless run go to stderr.
void ToLog(MsgIcon icon, const std::string& line) {
  if (InstalledProgramLog()) {
    LogMessage(TypeOfBox(icon), "", line);
  } else {
    std::fprintf(stderr, "corv: %s\n", line.c_str());
  }
}

std::unique_ptr<CorvApplication> MakeApplication(int& argc, char** argv, bool headless) {
  // Headless runs still get a QApplication (charts are drawn into files later), on the
  // offscreen platform, which needs no display.
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's notes stay off standard error headless; its warnings go to the detailed log.
  if (headless) {
    InstallHeadlessQtMessageHandler([](const std::string& text) {
      if (InstalledProgramLog()) WriteDetailedLogLine("Qt: " + text);
    });
  }
  auto app = std::make_unique<CorvApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corv"));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvameter"));
  QApplication::setQuitOnLastWindowClosed(false);
  SelectToolkitLanguage(0);
  return app;
}

}  // namespace

CorvStation::CorvStation(int& argc, char** argv, const CommandOptions& options)
    : options_(options),
      app_(MakeApplication(argc, argv, options.Headless)),
      headlessDialogs_(ToLog),
      opener_(desktop_, options.Headless ? static_cast<Dialogs&>(headlessDialogs_) : qtDialogs_),
      browser_(opener_),
      headlessBrowser_(ToLog),
      services_{clock_, scheduler_, options.Headless ? static_cast<Dialogs&>(headlessDialogs_) : qtDialogs_,
                options.Headless ? static_cast<Browser&>(headlessBrowser_) : browser_} {}

CorvStation::~CorvStation() = default;

int CorvStation::PrepareFoldersAndRights() {
  const ProgramDirChoice home = ProgramDirForThisProcess("corv", options_.ProgramDirs);
  if (home.Dir.empty() || !home.Error.empty()) {
    std::fprintf(stderr, "corv: no program folder: %s %s\n", home.Reason.c_str(), home.Error.c_str());
    return 2;
  }
  shareDir_ = ShareDir("corv");
  for (const std::string& problem : CopyMissingResources(shareDir_, home.Dir)) {
    std::fprintf(stderr, "corv: %s\n", problem.c_str());
  }
  // The responder the web server hands out is the one built with this program.
  if (const std::string problem = RefreshShippedFile(shareDir_, home.Dir, "MIRRIX/Mirrix.Exe"); !problem.empty()) {
    std::fprintf(stderr, "corv: %s\n", problem.c_str());
  }
  folders_ = FixProgramFolders(services_.dialogs, home.Dir);

  // Raw frames and adapter control need these rights; without them nothing can work.
  std::string missing;
  if (!HasNetworkRights(missing)) {
    std::fprintf(stderr, "corv: missing capabilities: %s (see README: setcap)\n", missing.c_str());
    // Headless, the message goes to the program log like every other box.
    ProgramLog log(services_, folders_.ProgramDir);
    InstallProgramLog(&log);
    services_.dialogs.Error(kRightsMessage);
    InstallProgramLog(nullptr);
    return 1;
  }
  return 0;
}

int CorvStation::Run(RunKind& kind, StationJob* job) {
  job_ = job;
  CreateProgram(kind);
  kind.AttachViews(*program_, *graphViews_);
  if (job) job->Prepare(*program_);
  // The first show runs once the main loop turns, as the window's first paint would.
  QTimer::singleShot(0, [this, &kind, job] { StartUp(kind, job); });
  StopOnSignals();

  const int rc = QApplication::exec() != 0 ? 1 : exitCode_;
  ShutDown();
  ReleaseProgramHooks();
  kind.DetachViews();
  ReleaseLogHooks();
  DestroyProgram();
  job_ = nullptr;
  return rc;
}

void CorvStation::ShutDown() {
  if (closing_) return;
  closing_ = true;
  program_->FormClose();
  QCoreApplication::quit();
}

void CorvStation::End(int exitCode) {
  exitCode_ = exitCode;
  ShutDown();
}

void CorvStation::CreateProgram(RunKind& kind) {
  program_ = std::make_unique<CorvProgram>(services_, desktop_, folders_,
                                           CorvStart{options_.Params, options_.Headless, shareDir_}, kind);
  InstallGlobalHooks();
  program_->CreateWindows();
  // The graphs draw their pictures with Qt Charts, with windows or without.
  graphViews_ = std::make_unique<GraphViews>(program_->GraphForms());
  program_->SetGraphPainter(graphViews_.get());
}

void CorvStation::InstallGlobalHooks() {
  SetHelpOpener(
      [this](const std::string& anchor) { opener_.OpenInBrowser(folders_.ProgramDir + "HELP/Corv-E.htm" + anchor); });
  SetMainStatusSink([this](const std::string& text) { program_->MainForm().ShowMainStatus(text); });
  SetPacketLogHooks({[](PacketLogType type, const std::string& source, const std::string& message) {
                       LogMessage(static_cast<TLogEntryType>(type), source, message);
                     },
                     [](const std::string& line) { WriteDetailedLogLine(line); }});
}

void CorvStation::StartUp(RunKind& kind, StationJob* job) {
  program_->FormShow();
  kind.StartUpDone();
  if (!ChooseAdapter(job)) return;
  if (!job) return;
  // A stop asked for while the command starts (it may wait in a nested loop, e.g. for the
  // loopback measurement) is taken once the start is through, so that the command stops
  // what it started rather than starting it after shut-down.
  jobStarting_ = true;
  job->Start(*this, *program_);
  jobStarting_ = false;
}

// The adapter of --adapter, for this run; when it cannot be had the run ends.
bool CorvStation::ChooseAdapter(StationJob* job) {
  std::string error;
  if (options_.Adapter.empty() || program_->ChooseAdapter(options_.Adapter, error)) return true;
  const std::string text = "No capture adapter \"" + options_.Adapter + "\": " + error;
  LogMessage(TLogEntryType::Prg_Error, options_.Adapter, text);
  if (job) {
    End(job->AdapterRefused(text));
  } else {
    std::fprintf(stderr, "corv: %s\n", text.c_str());
    End(2);
  }
  return false;
}

void CorvStation::StopOnSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  QObject::connect(&stopPoll_, &QTimer::timeout, [this] {
    const int signal = g_stopSignal.load();
    if (signal == 0 || closing_ || jobStarting_) return;
    if (job_) {
      if (const std::optional<int> code = job_->Interrupted(signal)) exitCode_ = *code;
    }
    ShutDown();
  });
  stopPoll_.start(100);
}

void CorvStation::ReleaseProgramHooks() {
  SetHelpOpener(nullptr);
  SetMainStatusSink(nullptr);
}

void CorvStation::ReleaseLogHooks() {
  SetPacketLogHooks({});
  program_->SetGraphPainter(nullptr);
}

// The graphs' painter goes before the program, and the program before the run kind
// that it asks things of and the services it was handed.
void CorvStation::DestroyProgram() {
  graphViews_.reset();
  program_.reset();
}

}  // namespace corv
