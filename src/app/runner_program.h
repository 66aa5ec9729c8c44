#pragma once
// What the sequence runner's window asks of the program around it, answered by the
// program: the settings window on its "Network Tests" page, the program log window, the
// sender and receiver as "Test with Echo" opens them, the main window that waits while
// the runner's window is shown, the end of an unattended run and the station's names.
//
// The sequence editor is made before the runner's window, which is its host for the
// runner's sequence name; TCorvProfileEditorHost answers for the window once it exists
// and with the folders until then, and with the address scanner's UDP ports.
//
// Window thread only.
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/run_kind_ui.h"
#include "common/scheduler.h"
#include "config/form_conf.h"
#include "results/program_log.h"
#include "sequences/form_address_scan.h"
#include "sequences/profile_editor_host.h"
#include "sequences/runner_ports.h"

namespace corv {

class TCorvRunnerProgram final : public TRunnerProgramPort {
 public:
  // Everything given must outlive the port.
  TCorvRunnerProgram(Scheduler& scheduler, TFormCorvameterMain& mainWindow, TFormConf& conf, ProgramLog& log,
                     RunKindUi& ui);

  void ShowSettings(bool modal) override;
  void ToggleProgramLog() override;
  void OpenTestWithEchoWindows() override { mainWindow_.BtnTestWithEchoClick(); }
  void SetMainWindowEnabled(bool enabled) override { ui_.SetMainWindowEnabled(enabled); }
  void EndProgram() override;
  std::string DomainOrWorkgroup() const override;
  std::string LocalHostName() const override;

 private:
  Scheduler& scheduler_;
  TFormCorvameterMain& mainWindow_;
  TFormConf& conf_;
  ProgramLog& log_;
  RunKindUi& ui_;
};

class TCorvProfileEditorHost final : public TProfileEditorHost {
 public:
  TCorvProfileEditorHost(std::string configDir, std::string profilesDir)
      : until_(std::move(configDir), std::move(profilesDir)) {}

  // The runner's window from now on (null: the folders' own answers again).
  void SetRunnerWindow(TProfileEditorHost* window) { window_ = window; }
  // The scanner, whose ports the editor's UDP tests use (null: the default ports).
  void SetScanner(const TFormAddressScan* scanner) { scanner_ = scanner; }

  int UdpPortNo1() const override { return scanner_ ? scanner_->State().Port1 : Host().UdpPortNo1(); }
  int UdpPortNo2() const override { return scanner_ ? scanner_->State().Port2 : Host().UdpPortNo2(); }
  std::string ConfigDir() const override { return Host().ConfigDir(); }
  std::string ProfilesDir() const override { return Host().ProfilesDir(); }
  std::string RunnerSequenceName() const override { return Host().RunnerSequenceName(); }
  void SetRunnerSequenceName(const std::string& name) override { Host().SetRunnerSequenceName(name); }

 private:
  TProfileEditorHost& Host() const { return window_ ? *window_ : until_; }

  mutable TNoProfileEditorHost until_;
  TProfileEditorHost* window_ = nullptr;
  const TFormAddressScan* scanner_ = nullptr;
};

}  // namespace corv
