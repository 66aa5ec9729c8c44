/*
 * Runs the sequence runner's window. The constructor builds the controls, wires their clicks and
 * constructs the runner last with this window as its display. The sequence name typed in
 * EditProfilename becomes a file path through ProfilePath, and whether that file exists decides
 * the edit button's caption and whether Execute is enabled. Editing loads that file into the
 * shared editor (or clears it) and shows the editor modally. While a sequence runs, the runner
 * calls back SetSequenceStatus, ShowPanels and ShowRunning. OnShow also makes sure a loopback
 * delay has been measured and that echo-client lists exist before any test starts.
 */
#include "sequences/form_profile_mode.h"

#include <filesystem>

#include "common/file_routines.h"
#include "common/help.h"
#include "common/text.h"
#include "common/wait_milliseconds.h"
#include "config/form_conf.h"
#include "sequences/form_profile_editor.h"

namespace corv {

// runner_ is the last member, so it is built after every control and link it may reach through
// this window.
TFormProfileMode::TFormProfileMode(const Services& services, const TSequenceRunnerLinks& links,
                                   const ProgramFolders& folders, TFormProfileEditor& editor,
                                   TScannerWindowPort& scanner)
    : Form("FormProfileMode", kCaption),
      EditProfilename(*this, "EditProfilename", "New"),
      BtnSelectProfilename(*this, "BtnSelectProfilename"),
      BtnEditProfile(*this, "BtnEditProfile", "Create detailed Profile"),
      BtnExecuteStop(*this, "BtnExecuteStop", "Execute"),
      BtnGenerateNewProfile(*this, "BtnGenerateNewProfile", "Generate simple Profile  -->"),
      BtnResults(*this, "BtnResults", "View Results"),
      BtnScanNetwork(*this, "BtnScanNetwork", "Scan Network"),
      BtnConfig(*this, "BtnConfig", "Config"),
      BtnShowProgramLog(*this, "BtnShowProgramLog", "Log"),
      CheckBoxEndless(*this, "CheckBoxEndless", "Endless"),
      CheckBoxConsiderBroadcastLoad(*this, "CheckBoxConsiderBroadcastLoad", "Consider Broadcasts for:"),
      ComboBoxConsiderBroadcastLoad(*this, "ComboBoxConsiderBroadcastLoad", {}, true),
      StatusBarSequence0(*this, "StatusBarSequence0"),
      StatusBarSequence1(*this, "StatusBarSequence1"),
      StatusBarSequence3(*this, "StatusBarSequence3"),
      ProgressBarSequence(*this, "ProgressBarSequence"),
      StatusBarTest0(*this, "StatusBarTest0"),
      StatusBarTest1(*this, "StatusBarTest1"),
      StatusBarTest3(*this, "StatusBarTest3"),
      ProgressBarTest(*this, "ProgressBarTest"),
      services_(services),
      links_(links),
      folders_(folders),
      editor_(editor),
      scanner_(scanner),
      runner_(services, links, folders, *this) {
  SetHelpAnchor("#ProfileMode");
  BtnSelectProfilename.SetHint("Select from stored Testsequences");
  BtnExecuteStop.SetHint("Start or stop the test sequence.");
  CheckBoxEndless.SetHint("Repeat the test sequence until stopped manually.");
  CheckBoxConsiderBroadcastLoad.SetHint("Consider max. number of frames which the selected device can process");
  ComboBoxConsiderBroadcastLoad.SetText("IP200 : 150");
  EditProfilename.SetStorage("Profile", "Filename");
  CheckBoxConsiderBroadcastLoad.SetStorage("Profile", "ConsiderBroadcastLoad");
  ComboBoxConsiderBroadcastLoad.SetStorage("Profile", "ConsiderBroadcastLoadOfIndex");

  EditProfilename.OnChange = [this] { UpdateProfileButtons(); };
  BtnSelectProfilename.OnClick = [this] { BtnSelectProfilenameClick(); };
  BtnEditProfile.OnClick = [this] { BtnEditProfileClick(); };
  BtnExecuteStop.OnClick = [this] { BtnExecuteStopClick(); };
  BtnGenerateNewProfile.OnClick = [this] { BtnGenerateNewProfileClick(); };
  BtnResults.OnClick = [this] { BtnResultsClick(); };
  BtnScanNetwork.OnClick = [this] { BtnScanNetworkClick(); };
  BtnConfig.OnClick = [this] { BtnConfigClick(); };
  BtnShowProgramLog.OnClick = [this] { BtnShowProgramLogClick(); };
  // Starts with empty status texts and hidden progress bars; only ShowPanels makes the bars
  // visible again.
  ClearStatusBars();
  UpdateProfileButtons();
}

TFormProfileMode::~TFormProfileMode() = default;

std::string TFormProfileMode::ProfilePath() const {
  // Example: a name "Lab" gives ProfilesDir followed by "Lab" and kSequenceFileExtension. The name
  // is used untrimmed here, although callers test it trimmed.
  return folders_.ProfilesDir + EditProfilename.Text() + std::string(kSequenceFileExtension);
}

void TFormProfileMode::UpdateProfileButtons() {
  std::error_code ec;
  // The error_code overload makes a failed file check count as "no file" instead of throwing.
  const bool exists =
      !Trim(EditProfilename.Text()).empty() && std::filesystem::is_regular_file(NativePath(ProfilePath()), ec);
  BtnEditProfile.SetCaption(exists ? "Modify Profile" : "Create detailed Profile");
  // While a sequence runs the button is its "Stop".
  BtnExecuteStop.SetEnabled(exists || runner_.Running);
}

void TFormProfileMode::SetRunnerSequenceName(const std::string& name) {
  // UpdateProfileButtons is called explicitly, so the buttons follow the new name however SetText
  // treats OnChange.
  EditProfilename.SetText(name);
  UpdateProfileButtons();
}

// ---------------------------------------------------------------------------------------
// Buttons

void TFormProfileMode::BtnSelectProfilenameClick() {
  FileDialogOptions options;
  options.InitialDir = folders_.ProfilesDir;
  options.Filter = std::string(kSequenceFileFilter);
  const std::optional<std::string> chosen = services_.dialogs.OpenFile(options);
  // A cancelled dialog leaves the current name untouched.
  if (!chosen) return;
  // Only the sequence name derived from the chosen file is kept, so ProfilePath can rebuild the
  // full path from the edit.
  SetRunnerSequenceName(SequenceNameOfFile(NativePath(*chosen)));
}

void TFormProfileMode::BtnEditProfileClick() {
  const std::string name = EditProfilename.Text();
  // A name of blanks only counts as empty.
  if (Trim(name).empty()) {
    services_.dialogs.Information("Please select an existing profile or enter a name for a new profile first.");
    return;
  }
  // The name is set before the table is filled, because OK in the editor saves under this name.
  editor_.SetSequenceName(name);
  std::error_code ec;
  if (std::filesystem::is_regular_file(NativePath(ProfilePath()), ec)) {
    editor_.Table().LoadTestSequence(ProfilePath());
  } else {
    // A new name starts from an empty table, not from whatever the editor held before.
    editor_.Table().ClearSequenceTable();
  }
  // Returns once the editor closes. The buttons are then refreshed because OK may just have
  // created the file.
  editor_.ShowModal();
  UpdateProfileButtons();
}

void TFormProfileMode::BtnResultsClick() {
  TRunnerResultsWindowPort& results = *links_.ResultsWindow;
  const int rows = results.ResultRowCount();
  // With 41 or more result rows, an animated status is shown while the grid is built.
  const bool building = rows >= 41;
  if (building) {
    services_.dialogs.ShowAnimatedStatus("Corvameter",
                                         "Building result grid for " + std::to_string(rows) + " Tests...");
  }
  // Averages are recalculated only when no sequence is running.
  if (!runner_.Running) links_.Results->CalculateAverages();
  results.ShowResults();
  // The status is hidden only when it was shown above.
  if (building) services_.dialogs.HideAnimatedStatus();
}

bool TFormProfileMode::FormCloseQuery() {
  // Without a running sequence the window may always close.
  if (!runner_.Running) return true;
  // The default answer is No, so the window stays open and the sequence goes on unless the user
  // agrees.
  if (!services_.dialogs.AskYesNo(MsgIcon::Warning, "Stop current test sequence ?", MsgResult::No)) return false;
  // Stops with the window-closed reason before the close is allowed.
  runner_.StopManually(TSequenceRunner::kWindowClosedStop);
  return true;
}

// ---------------------------------------------------------------------------------------
// What the runner shows

void TFormProfileMode::SetSequenceStatus(const std::string& text) {
  StatusBarSequence0.SetCaption(text);
  // The window caption becomes kStatusCaption followed by the text, and the main status shows the
  // same text.
  SetCaption(kStatusCaption + text);
  ShowMainStatus(text);
}

void TFormProfileMode::ShowPanels(const Panels& panels) {
  StatusBarSequence1.SetCaption(panels.SequenceTimes);
  ProgressBarSequence.SetValue(panels.SequenceProgress);
  // Each panel update makes the bars visible again after ClearStatusBars hid them.
  ProgressBarSequence.SetVisible(true);
  StatusBarSequence3.SetCaption(panels.Now);
  StatusBarTest1.SetCaption(panels.TestTimes);
  ProgressBarTest.SetValue(panels.TestProgress);
  ProgressBarTest.SetVisible(true);
  StatusBarTest3.SetCaption(panels.Frames);
}

void TFormProfileMode::ClearStatusBars() {
  for (Label* l : {&StatusBarSequence0, &StatusBarSequence1, &StatusBarSequence3, &StatusBarTest0, &StatusBarTest1,
                   &StatusBarTest3}) {
    l->SetCaption("");
  }
  ProgressBarSequence.SetVisible(false);
  ProgressBarTest.SetVisible(false);
}

void TFormProfileMode::ShowRunning(bool running) {
  BtnExecuteStop.SetCaption(running ? "Stop" : "Execute");
  // The sequence cannot change under the running runner.
  for (Control* c : std::initializer_list<Control*>{&EditProfilename, &BtnSelectProfilename, &BtnEditProfile,
                                                    &BtnGenerateNewProfile, &CheckBoxConsiderBroadcastLoad,
                                                    &ComboBoxConsiderBroadcastLoad, &BtnScanNetwork}) {
    c->SetEnabled(!running);
  }
  // Called last, so Execute stays enabled as "Stop" while running, even when the sequence file no
  // longer exists.
  UpdateProfileButtons();
}

// ---------------------------------------------------------------------------------------
// Start and showing

void TFormProfileMode::LoadBroadcastDevices() {
  // The old text and index are taken before the items are replaced, since SetItems may reset both.
  const std::string text = ComboBoxConsiderBroadcastLoad.Text();
  const int index = ComboBoxConsiderBroadcastLoad.ItemIndex();
  ComboBoxConsiderBroadcastLoad.SetItems(runner_.ReadBroadcastDeviceFile());
  // Example: a remembered index 3 with only 2 new lines is out of range, so the old text is
  // restored instead.
  if (index >= 0 && index < static_cast<int>(ComboBoxConsiderBroadcastLoad.Items().size())) {
    ComboBoxConsiderBroadcastLoad.SetItemIndex(index);
  } else {
    ComboBoxConsiderBroadcastLoad.SetText(text);
  }
}

TFormProfileMode::TUnattendedStart TFormProfileMode::RunFromStartParameters(const std::vector<std::string>& args) {
  std::string name;
  // Without a usable profile parameter nothing is changed.
  if (!runner_.ReadProfileParameter(args, name)) return TUnattendedStart::NoFile;
  SetRunnerSequenceName(name);
  // Set before Show, so OnShow skips the echo-client check but still waits for a pending delay
  // measurement before ExecuteOrStop.
  runner_.Unattended = true;
  Show();
  runner_.ExecuteOrStop();
  // A file without a test to run: nothing will ever end the unattended run otherwise. (A
  // sequence that already ran to its end, all its senders refused, has ended it itself.)
  if (runner_.Tests.empty()) {
    links_.Program->EndProgram();
    return TUnattendedStart::NoTest;
  }
  return TUnattendedStart::Started;
}

void TFormProfileMode::OnShow() {
  // The main window stays disabled while this one is shown; OnHide enables it again.
  links_.Program->SetMainWindowEnabled(false);
  links_.Published->Shown = true;
  UpdateProfileButtons();
  TFormConf& conf = *links_.Conf;
  // A maximum delay of 0 starts a measurement, which the loop below waits out in 100 ms steps.
  if (conf.MaxDelayWithNetworkCard == 0) {
    conf.MeasureMaxLoopbackDelay(true);
    // The measurement has the sender until it ends: no test may start meanwhile, not even
    // the first of an unattended run.
    while (conf.MeasuringDelay) WaitMilliseconds(services_.clock, services_.scheduler, 100);
  }
  // Unattended runs get no dialogs about the client lists.
  if (!runner_.Unattended) CheckEchoClientLists();
}

void TFormProfileMode::OnHide() {
  links_.Published->Shown = false;
  links_.Program->SetMainWindowEnabled(true);
}

void TFormProfileMode::CheckEchoClientLists() {
  // A list counts as having clients when its file is larger than 0 bytes. The newest write time
  // over all lists is tracked by comparing serial days.
  bool anyClient = false;
  std::optional<LocalDateTime> newest;
  double newestDays = 0;
  for (const char* name : kEchoClientLists) {
    const std::string path = folders_.ConfigDir + name;
    if (FileSizeOf(path) > 0) anyClient = true;
    FileTimes times;
    if (GetFileTimes(path, times) && (!newest || SerialDays(times.LastWrite) > newestDays)) {
      newest = times.LastWrite;
      newestDays = SerialDays(times.LastWrite);
    }
  }
  bool scanned = false;
  // When no list has clients, an automatic scan is started. If the name is still the default
  // "New", the sequence generator is shown as well.
  if (!anyClient) {
    services_.dialogs.Information(
        "Because no list with devices capable of echo test is found Corvameter now will start a search in your "
        "network.");
    scanner_.RunAutomaticScan(false);
    scanned = true;
    if (EditProfilename.Text() == "New") scanner_.ShowSequenceGenerator();
  }
  // The hint names the newest list's write time, or says that no clients were found.
  BtnScanNetwork.SetHint(std::string("Scan the network for echo clients. ") +
                         (newest ? "Last scan: " + newest->DateTimeText() : "No found echo clients until now!"));
  // A rescan is offered only when no scan was just started and the newest list is older than
  // kRescanAfterDays. Example: written 8.5 days ago gives 8.5 > 7, so the user is asked.
  if (!scanned && newest && SerialDays(services_.clock.Now()) - newestDays > kRescanAfterDays) {
    if (services_.dialogs.AskYesNo(MsgIcon::Confirmation,
                                   "Last scan for echo clients was at: " + newest->DateTimeText() + "\nRescan now ?")) {
      scanner_.RunAutomaticScan(true);
    }
  }
}

}  // namespace corv
