#pragma once
// The composition root of one corv run, in its fixed order: the Qt application (on the
// offscreen platform when headless), the services (clock, main loop, dialogs, browser),
// the program folder with the shipped files, the rights check; then the program with
// the hooks that are still global (help, main status, packet log) and the painter of
// the graphs' pictures, the run kind's views, start-up once the main loop turns, the
// main loop until the run ends (SIGINT and SIGTERM too), and shut-down in reverse.
//
// A run kind brings its views (RunKind); a one-shot command brings a job (StationJob)
// that runs once start-up is through.
//
// Window thread only.
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "app/command_options.h"
#include "app/corv_program.h"
#include "app/document_opener.h"
#include "app/linux_desktop.h"
#include "app/run_kind_ui.h"
#include "app/ui/corv_application.h"
#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "common/ui/qt_dialogs.h"
#include "config/program_folders.h"
#include "results/ui/graph_views.h"

namespace corv {

class CorvStation;

// What a run kind adds to the station: what the program asks of it, and its views over
// the program's windows.
class RunKind : public RunKindUi {
 public:
  // After the program's windows exist, before start-up: the views and their placements.
  virtual void AttachViews(CorvProgram& program, GraphViews& graphViews) = 0;
  // Right after start-up (the main window's first show).
  virtual void StartUpDone() {}
  // After the main loop, while the program still exists: the views go.
  virtual void DetachViews() = 0;
};

// A one-shot command that runs on the station once start-up is through.
class StationJob {
 public:
  virtual ~StationJob() = default;
  // After the views, before start-up.
  virtual void Prepare(CorvProgram& program) = 0;
  // The adapter --adapter names could not be chosen (text says why and is in the program
  // log already): tells its user and gives the run's exit code.
  virtual int AdapterRefused(const std::string& text) = 0;
  // Starts the command; it ends the run through station.End().
  virtual void Start(CorvStation& station, CorvProgram& program) = 0;
  // SIGINT or SIGTERM arrived: the command's last word before the normal shut-down, and
  // the run's exit code (nothing: the exit code stays as it is).
  virtual std::optional<int> Interrupted(int /*signal*/) { return std::nullopt; }
};

class CorvStation {
 public:
  // Makes the Qt application and the services; options outlive the station.
  CorvStation(int& argc, char** argv, const CommandOptions& options);
  ~CorvStation();
  CorvStation(const CorvStation&) = delete;
  CorvStation& operator=(const CorvStation&) = delete;

  // Fixes the program folder (copying the shipped files it lacks) and checks the
  // rights. 0 when the run can go on, else the exit code, the reason said on standard
  // error (and the rights message in the program log).
  int PrepareFoldersAndRights();
  // Runs the program with kind's views and job (may be null) from creation to
  // shut-down; the exit code. Once per station, after PrepareFoldersAndRights.
  int Run(RunKind& kind, StationJob* job);
  // The normal shut-down and the end of the main loop; once, later calls do nothing.
  void ShutDown();
  // Ends the run with this exit code (unless the main loop itself fails).
  void End(int exitCode);
  // The exit code of the run when it ends later (the main loop goes on).
  void SetExitCode(int exitCode) { exitCode_ = exitCode; }

 private:
  void CreateProgram(RunKind& kind);
  void InstallGlobalHooks();
  void StartUp(RunKind& kind, StationJob* job);
  bool ChooseAdapter(StationJob* job);
  void StopOnSignals();
  void ReleaseProgramHooks();
  void ReleaseLogHooks();
  void DestroyProgram();

  const CommandOptions& options_;
  std::unique_ptr<CorvApplication> app_;
  SystemClock clock_;
  QtScheduler scheduler_;
  HeadlessDialogs headlessDialogs_;
  QtDialogs qtDialogs_;
  LinuxDesktop desktop_;
  DocumentOpener opener_;
  BrowserChain browser_;
  HeadlessBrowser headlessBrowser_;
  const Services services_;

  std::string shareDir_;
  ProgramFolders folders_;
  std::unique_ptr<CorvProgram> program_;
  std::unique_ptr<GraphViews> graphViews_;
  StationJob* job_ = nullptr;
  bool jobStarting_ = false;
  QTimer stopPoll_;
  bool closing_ = false;
  int exitCode_ = 0;
};

}  // namespace corv
