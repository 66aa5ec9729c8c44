#pragma once
// The sequence runner's window (caption "Corvameter Profile Mode  (Define and execute
// sequences of tests): "): the name of the sequence to run, the buttons that pick, edit,
// generate and run it, the results, scanner, settings and log buttons, the endless and
// broadcast-load switches, and two status bars with a progress bar each that follow
// the running sequence and its current test.
//
// The window owns the runner (TSequenceRunner) and is its window: the runner asks it
// for the sequence name and the switches and tells it what to show. It is also the
// sequence editor's host for the runner's name.
//
// Window thread only.
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "common/services.h"
#include "config/program_folders.h"
#include "sequences/profile_editor_host.h"
#include "sequences/runner_ports.h"
#include "sequences/sequence_runner.h"

namespace corv {

class TFormProfileEditor;

class TFormProfileMode final : public Form, public TSequenceRunnerWindow, public TProfileEditorHost {
 public:
  static constexpr const char* kCaption = "Corvameter Profile Mode  (Define and execute sequences of tests): ";
  static constexpr const char* kStatusCaption = "Test-Sequence Status: ";
  // The address scanner's lists of echo clients in the configuration folder.
  static constexpr const char* kEchoClientLists[3] = {"AddrListPingTestOk.txt", "AddrListUDPPortNo1TestOk.txt",
                                                      "AddrListUDPPortNo2TestOk.txt"};
  // A scan older than this is offered again when the window opens.
  static constexpr int kRescanAfterDays = 7;

  // Everything linked must outlive the window; links.Published is the single tests'
  // view of the runner, and the window marks itself shown there too.
  TFormProfileMode(const Services& services, const TSequenceRunnerLinks& links, const ProgramFolders& folders,
                   TFormProfileEditor& editor, TScannerWindowPort& scanner);
  ~TFormProfileMode() override;

  TSequenceRunner& Runner() { return runner_; }
  const TSequenceRunner& Runner() const { return runner_; }

  // --- Controls ---
  Edit EditProfilename;
  Button BtnSelectProfilename;
  Button BtnEditProfile;
  Button BtnExecuteStop;
  Button BtnGenerateNewProfile;
  Button BtnResults;
  Button BtnScanNetwork;
  Button BtnConfig;
  Button BtnShowProgramLog;
  CheckBox CheckBoxEndless;
  CheckBox CheckBoxConsiderBroadcastLoad;
  ComboBox ComboBoxConsiderBroadcastLoad;
  // The sequence's status bar (status, end / remaining, progress, now) and the test's
  // (description, end / remaining, progress, frames).
  Label StatusBarSequence0;
  Label StatusBarSequence1;
  Label StatusBarSequence3;
  Gauge ProgressBarSequence;
  Label StatusBarTest0;
  Label StatusBarTest1;
  Label StatusBarTest3;
  Gauge ProgressBarTest;

  // --- Handlers ---
  void BtnSelectProfilenameClick();
  void BtnEditProfileClick();
  void BtnExecuteStopClick() { runner_.ExecuteOrStop(); }
  void BtnGenerateNewProfileClick() { scanner_.ShowSequenceGenerator(); }
  void BtnResultsClick();
  void BtnScanNetworkClick() { scanner_.ShowScanner(); }
  void BtnConfigClick() { links_.Program->ShowSettings(true); }
  void BtnShowProgramLogClick() { links_.Program->ToggleProgramLog(); }
  // Closing the window: false keeps it open (the user wants the sequence to go on).
  bool FormCloseQuery();
  // "Modify Profile" / "Create detailed Profile" and "Execute" follow the sequence name.
  void UpdateProfileButtons();

  // The lines of the broadcast device file fill the device choice (at start).
  void LoadBroadcastDevices();
  // The "PROFILE:" start parameter: the window opens and runs the named sequence
  // unattended (the program ends with it, or at once when no test of it can run).
  enum class TUnattendedStart { Started, NoFile, NoTest };
  TUnattendedStart RunFromStartParameters(const std::vector<std::string>& args);

  // --- TSequenceRunnerWindow ---
  std::string RunnerSequenceName() const override { return EditProfilename.Text(); }
  bool EndlessChecked() const override { return CheckBoxEndless.Checked(); }
  bool ConsiderBroadcastLoadChecked() const override { return CheckBoxConsiderBroadcastLoad.Checked(); }
  std::string BroadcastDeviceLine() const override { return ComboBoxConsiderBroadcastLoad.Text(); }
  void SetSequenceStatus(const std::string& text) override;
  void SetTestStatus(const std::string& text) override { StatusBarTest0.SetCaption(text); }
  void ShowPanels(const Panels& panels) override;
  void ClearStatusBars() override;
  void ShowRunning(bool running) override;

  // --- TProfileEditorHost ---
  int UdpPortNo1() const override { return TNoProfileEditorHost::DefaultUdpPortNo1; }
  int UdpPortNo2() const override { return TNoProfileEditorHost::DefaultUdpPortNo2; }
  std::string ConfigDir() const override { return folders_.ConfigDir; }
  std::string ProfilesDir() const override { return folders_.ProfilesDir; }
  void SetRunnerSequenceName(const std::string& name) override;

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  std::string ProfilePath() const;
  // Offers a scan for echo clients when there are none or the last scan is old.
  void CheckEchoClientLists();

  Services services_;
  TSequenceRunnerLinks links_;
  ProgramFolders folders_;
  TFormProfileEditor& editor_;
  TScannerWindowPort& scanner_;
  TSequenceRunner runner_;
};

}  // namespace corv
