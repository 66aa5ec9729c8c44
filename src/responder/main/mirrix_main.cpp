// mirrix: the UDP echo responder's entry point. Sets up the program folder and the
// services, creates the main window (in a window, or headless on a station without a
// display) and runs the main loop until the window is closed or SIGINT/SIGTERM comes.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/command_line.h"
#include "common/headless_dialogs.h"
#include "common/program_dir.h"
#include "common/qt/headless_messages.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "common/ui/qt_dialogs.h"
#include "responder/form_mirrix_main.h"
#include "responder/ui/form_mirrix_main_view.h"

namespace {

constexpr const char* kUsage =
    "Usage: mirrix [GO] [--headless] [--program-dir DIR]\n"
    "\n"
    "The UDP echo responder of Corv: sends every UDP datagram that starts with the\n"
    "tag \"*Corv*\" back to its sender (port 1720 unless MIRRIX.INI says otherwise).\n"
    "\n"
    "  GO                 start echoing at once and minimize the window (any case)\n"
    "  --headless         run without windows (automatic when there is no display);\n"
    "                     a status line goes to standard output at most every 10 s,\n"
    "                     SIGINT or SIGTERM ends the run\n"
    "  --program-dir DIR  keep MIRRIX.INI and MIRRIX_LOG.TXT in DIR\n"
    "                     (default: $MIRRIX_HOME, the program's folder when writable,\n"
    "                     else $XDG_DATA_HOME/mirrix)\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

constexpr const char* kVersion = "Corvameter UDP Echo - Version 1.03 08.11.2004";
constexpr uint64_t kStatusLineInterval = 10000;  // ms

// Set by the signal handler and polled on the main loop by stopPoll, so the handler itself only
// stores one atomic flag.
std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) {
  g_stopRequested = true;
}

// Any one of the three variables non-empty counts as a display; all of them unset or empty forces
// headless mode.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (x && *x) || (wayland && *wayland) || (platform && *platform);
}

struct Options {
  bool Headless = false;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> ProgramDirs;  // --program-dir DIR, in order: the program folder's rule chooses
  std::string Error;
  std::vector<std::string> Parameters;  // what the window sees ("GO")
};

constexpr corv::CommandLineOption kOptions[] = {
    {"--headless"}, {"--help"}, {"-h"}, {"--version"}, {"--program-dir", true},
};

Options ParseOptions(int argc, char** argv) {
  const corv::CommandLine line = corv::ReadCommandLine(kOptions, argc, argv);
  Options o;
  o.Headless = line.Has("--headless");
  o.Help = line.Has("--help") || line.Has("-h");
  o.Version = line.Has("--version");
  o.ProgramDirs = line.Values("--program-dir");
  o.Error = line.Error;
  o.Parameters = line.Positional;  // the window gives GO its meaning; others have none
  return o;
}

// Anything thrown into the main loop is logged by the window, never shown.
template <typename Base>
class GuardedApplication final : public Base {
 public:
  GuardedApplication(int& argc, char** argv) : Base(argc, argv) {}
  std::function<void(const std::string&)> OnException;

  // An exception from any event handler is caught here and the event counts as not handled, so the
  // main loop keeps running.
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return Base::notify(receiver, event);
    } catch (const std::exception& e) {
      Report(e.what());
    } catch (...) {
      Report("Unknown exception");
    }
    return false;
  }

 private:
  // Before the window installs its handler, and after main clears it, the text goes to standard
  // error.
  void Report(const std::string& text) {
    if (OnException) {
      OnException(text);
    } else {
      std::fprintf(stderr, "mirrix: %s\n", text.c_str());
    }
  }
};

// Built from the labels' captions, so it shows what the last display tick set; an empty
// last-packet caption reads as ------.
std::string StatusLine(const corv::TFormCorvameterMirrix_Main& form) {
  const std::string last = form.LblLastPacketInfo.Caption();
  return form.LblValuesPerSecond.Caption() + ", Processed: " + form.LblProcessedCounter.Caption() +
         ", Ignored: " + form.LblIgnoredCounter.Caption() +
         ", Last received packet: " + (last.empty() ? "------" : last) + (form.Active() ? "" : " (inactive)");
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  if (!options.Error.empty()) {
    std::fprintf(stderr, "mirrix: %s\n%s", options.Error.c_str(), kUsage);
    // Usage errors exit with 2 after the usage text, before any application object exists.
    return 2;
  }
  if (options.Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("mirrix: %s\n", kVersion);
    return 0;
  }
  // A missing display forces headless even without --headless.
  if (!HasDisplay()) options.Headless = true;

  // Qt's notes stay off standard error headless.
  if (options.Headless) corv::InstallHeadlessQtMessageHandler();
  std::unique_ptr<QCoreApplication> app;
  std::function<void(std::function<void(const std::string&)>)> setExceptionHandler;
  if (options.Headless) {
    auto core = std::make_unique<GuardedApplication<QCoreApplication>>(argc, argv);
    // Captures the typed pointer so OnException can be set later, while app only knows the base
    // class.
    setExceptionHandler = [p = core.get()](auto handler) { p->OnException = std::move(handler); };
    app = std::move(core);
  } else {
    auto gui = std::make_unique<GuardedApplication<QApplication>>(argc, argv);
    setExceptionHandler = [p = gui.get()](auto handler) { p->OnException = std::move(handler); };
    app = std::move(gui);
  }
  QCoreApplication::setApplicationName(QStringLiteral("mirrix"));

  const corv::ProgramDirChoice home = corv::ProgramDirForThisProcess("mirrix", options.ProgramDirs);
  // A folder choice that is empty or carries an error ends the run with 2 before the window is
  // built.
  if (home.Dir.empty() || !home.Error.empty()) {
    std::fprintf(stderr, "mirrix: no program folder: %s %s\n", home.Reason.c_str(), home.Error.c_str());
    return 2;
  }

  corv::SystemClock clock;
  corv::QtScheduler scheduler;
  // Nobody answers a headless run: its messages go to standard error (the window logs
  // them as well).
  const auto toStandardError = [](corv::MsgIcon, const std::string& line) {
    std::fprintf(stderr, "mirrix: %s\n", line.c_str());
  };
  corv::HeadlessDialogs headlessDialogs(toStandardError);
  corv::HeadlessBrowser headlessBrowser(toStandardError);
  corv::QtDialogs qtDialogs;
  corv::QtBrowser qtBrowser;
  // Headless runs get the standard-error dialogs and browser, windowed runs the Qt ones.
  const corv::Services services{clock, scheduler,
                                options.Headless ? static_cast<corv::Dialogs&>(headlessDialogs) : qtDialogs,
                                options.Headless ? static_cast<corv::Browser&>(headlessBrowser) : qtBrowser};

  int rc = 0;
  {
    corv::MirrixSetup setup;
    setup.ProgramDir = home.Dir;
    setup.Args = options.Parameters;
    corv::TFormCorvameterMirrix_Main form(services, std::move(setup));
    // From here on, exceptions in the loop reach the window's log.
    setExceptionHandler([&form](const std::string& text) { form.ApplicationException(text); });

    std::unique_ptr<corv::FormCorvameterMirrixMainView> view;
    uint64_t lastStatus = 0;
    bool statusWritten = false;
    if (options.Headless) {
      // The display tick as one line on standard output, at most every 10 seconds.
      form.OnDisplayUpdate = [&] {
        const uint64_t now = clock.TickCount();
        // The first tick always writes; later ones only once 10000 ms have passed, so ticks every
        // 1000 ms give a line on every tenth.
        if (statusWritten && now - lastStatus < kStatusLineInterval) return;
        statusWritten = true;
        lastStatus = now;
        std::printf("%s %s\n", clock.Now().DateTimeText().c_str(), StatusLine(form).c_str());
        std::fflush(stdout);
      };
    } else {
      view = std::make_unique<corv::FormCorvameterMirrixMainView>(form);
    }
    form.Show();

    // Installed after Show, so a signal during startup ends the process the default way.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, [&] {
      if (!g_stopRequested) return;
      stopPoll.stop();
      if (view) {
        view->close();  // runs FormClose
      } else {
        form.FormClose();
      }
      QCoreApplication::quit();
    });
    // Checked every 100 ms; a stop closes the window or runs FormClose, then leaves the loop.
    stopPoll.start(100);

    rc = app->exec();
    form.FormClose();  // when the loop ended another way; does nothing after the first
    // Cleared before the form goes out of scope, so a late exception is printed rather than sent
    // to a destroyed window.
    setExceptionHandler(nullptr);
    // The view is destroyed before the form it was built on.
    view.reset();
  }  // the window is destroyed: its settings are written
  return rc;
}
