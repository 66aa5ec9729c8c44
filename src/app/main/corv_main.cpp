// corv: the tester's entry point. Sets up the program folder, the services (clock,
// main loop, dialogs, browser), the program log and its window, and runs the main
// loop until the window is closed or, headless, until SIGINT/SIGTERM.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/program_dir.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "common/ui/qt_dialogs.h"
#include "results/program_log.h"
#include "results/ui/form_log_view.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) {
  g_stopRequested = true;
}

struct Options {
  bool Headless = false;
  std::string Screenshot;  // write a picture of the log window there and end
};

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (x && *x) || (wayland && *wayland) || (platform && *platform);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--screenshot" && i + 1 < argc) {
      o.Screenshot = argv[++i];
    } else if (a.rfind("--screenshot=", 0) == 0) {
      o.Screenshot = a.substr(13);
    }
  }
  if (!HasDisplay()) o.Headless = true;
  return o;
}

corv::TLogEntryType TypeOfBox(corv::MsgIcon icon) {
  switch (icon) {
    case corv::MsgIcon::Error: return corv::TLogEntryType::Prg_Error;
    case corv::MsgIcon::Warning: return corv::TLogEntryType::Prg_Warning;
    default: return corv::TLogEntryType::Prg_Status;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.Headless && !options.Screenshot.empty()) {
    std::fprintf(stderr, "corv: --screenshot needs a display (none found, or --headless given)\n");
    return 2;
  }
  std::unique_ptr<QCoreApplication> app;
  if (options.Headless) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    app = std::make_unique<QApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("corv"));

  const corv::ProgramDirChoice home = corv::ProgramDirForThisProcess("corv", argc, argv);
  if (home.Dir.empty()) {
    std::fprintf(stderr, "corv: no program folder: %s\n", home.Reason.c_str());
    return 2;
  }
  for (const std::string& problem : corv::CopyMissingResources(corv::ShareDir("corv"), home.Dir)) {
    std::fprintf(stderr, "corv: %s\n", problem.c_str());
  }

  corv::SystemClock clock;
  corv::QtScheduler scheduler;
  // Without a display nobody can answer: questions and their default answers go to the log.
  const auto toLog = [](corv::MsgIcon icon, const std::string& line) { corv::LogMessage(TypeOfBox(icon), "", line); };
  corv::HeadlessDialogs headlessDialogs(toLog);
  corv::HeadlessBrowser headlessBrowser(toLog);
  corv::QtDialogs qtDialogs;
  corv::QtBrowser qtBrowser;
  corv::AppServices() =
      corv::Services{&clock, &scheduler, options.Headless ? static_cast<corv::Dialogs*>(&headlessDialogs) : &qtDialogs,
                     options.Headless ? static_cast<corv::Browser*>(&headlessBrowser) : &qtBrowser};

  corv::ProgramLog log(home.Dir);
  corv::InstallProgramLog(&log);
  corv::WriteDetailedLogLine("Program started (" + home.Dir + ")");
  log.LoadTodaysProgramLog();
  corv::LogMessage(corv::TLogEntryType::Prg_Status, "", "Program started.");

  std::unique_ptr<corv::FormLogView> logView;
  if (!options.Headless) {
    logView = std::make_unique<corv::FormLogView>(log.Window());
    log.Window().Show();
    if (!options.Screenshot.empty()) {
      QTimer::singleShot(300, [&] {
        const bool saved = logView->grab().save(QString::fromStdString(options.Screenshot));
        if (!saved) std::fprintf(stderr, "corv: cannot write %s\n", options.Screenshot.c_str());
        QCoreApplication::exit(saved ? 0 : 1);
      });
    }
    // Closing the last window ends the program, as closing the main window does.
  }

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  QTimer stopPoll;
  QObject::connect(&stopPoll, &QTimer::timeout, [] {
    if (g_stopRequested) QCoreApplication::quit();
  });
  stopPoll.start(100);

  const int rc = app->exec();

  corv::LogMessage(corv::TLogEntryType::Prg_Status, "", "Program closed.");
  corv::WriteDetailedLogLine("Program closed.");
  log.SaveProgramLogDay(clock.Now());
  corv::InstallProgramLog(nullptr);
  logView.reset();
  corv::ResetAppServices();
  return rc;
}
