#include "app/runner_program.h"

#include "common/host_names.h"

namespace corv {

TCorvRunnerProgram::TCorvRunnerProgram(Scheduler& scheduler, TFormCorvameterMain& mainWindow, TFormConf& conf,
                                       ProgramLog& log, RunKindUi& ui)
    : scheduler_(scheduler), mainWindow_(mainWindow), conf_(conf), log_(log), ui_(ui) {}

// The settings window has no modal run of its own: it comes to the front on the page the
// runner's settings are on.
void TCorvRunnerProgram::ShowSettings(bool) {
  conf_.SetActivePage(ConfPage::NetworkTests);
  conf_.BringToFront();
}

void TCorvRunnerProgram::ToggleProgramLog() {
  Form& window = log_.Window();
  if (window.Visible()) {
    window.Hide();
  } else {
    window.BringToFront();
  }
}

void TCorvRunnerProgram::EndProgram() {
  // The run kind outlives the program that the end takes down.
  RunKindUi& ui = ui_;
  scheduler_.Post([&ui] { ui.Exit(); });
}

std::string TCorvRunnerProgram::DomainOrWorkgroup() const {
  return corv::DomainOrWorkgroup();
}

std::string TCorvRunnerProgram::LocalHostName() const {
  return ComputerName();
}

}  // namespace corv
