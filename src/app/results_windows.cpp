/*
 * Connects the results window to the program's configuration and settings file. TCorvResults
 * builds the results window over a copy of the configuration window's result options, and keeps
 * that copy current through a change subscription and after each settings load. CreatePages must
 * be called later, once the receiver, graphs and log exist, to build the single-test store and the
 * report windows. The destructor undoes every registration and hook that holds the object.
 * TProgramSettingsFile reads and writes the settings file and phrases its failures, and
 * TReceiverPageFigures takes the figures from the receiver's labels.
 */
#include "app/results_windows.h"

#include "app/product_info.h"
#include "common/help.h"

namespace corv {

std::string ResultsProductLine() {
  return std::string("Corv V ") + kProgramVersion + " (" + kProgramDate + ")";
}

// This is a snapshot of the checkboxes and edits, so it must be taken again whenever they change.
void FillResultSettings(const TFormConf& conf, TResultSettings& settings) {
  settings.DisableResultGrid = conf.CheckBoxDisableResultGrid.Checked();
  settings.DisableResultLog = conf.CheckBoxDisableResultLog.Checked();
  settings.SaveResultsAfterEachTestToText = conf.CheckBoxSaveResultsAfterEachTestToText.Checked();
  settings.SaveResultsAfterEachTestToHTML = conf.CheckBoxSaveResultsAfterEachTestToHTML.Checked();
  settings.SaveDetailsInHTMLResults = conf.CheckBoxSaveDetailsInHTMLResults.Checked();
  settings.ProfileResultsDirectory = conf.EditProfileResultsDirectory.Text();
  settings.ProfileResultsFilenameFormat = conf.EditProfileResultsFilenameFormat.Text();
}

bool TProgramSettingsFile::WriteSettings(const std::function<void(IniFile& ini)>& write, std::string& error) {
  IniFile ini(settings_.SettingsFile());
  // The file is loaded first, so keys that write does not touch survive the save; write is not
  // called when the load fails.
  if (!ini.Load()) {
    error = "The settings were not saved: " + ini.Error();
    return false;
  }
  write(ini);
  if (!ini.Save()) {
    error = "The settings were not saved: " + ini.Error();
    return false;
  }
  return true;
}

bool TProgramSettingsFile::ReadSettings(const std::function<void(const IniFile& ini)>& read, std::string& error) {
  IniFile ini(settings_.SettingsFile());
  // When the file cannot be read, read is not called and the settings stay as they were.
  if (!ini.Load()) {
    error = "The settings file cannot be read, the settings stay as they are: " + ini.Error();
    return false;
  }
  read(ini);
  return true;
}

void TCorvResults::StatusLine::ShowMainStatus(const std::string& text) {
  corv::ShowMainStatus(text);
}

TCorvResults::TCorvResults(const Services& services, TFormConf& conf, TSettings& settings, TTestTypeLimits* limits)
    : conf_(conf), settings_(settings), file_(settings) {
  FillResultSettings(conf_, resultSettings_);
  // Without limits, the object's own passing_ member is used.
  window_ = std::make_unique<TFormProfileResults>(services, limits ? *limits : passing_, resultSettings_, status_,
                                                  file_, ResultsProductLine());
  confSubscription_ = conf_.Subscribe([this](Control* control, ControlChange change, int) {
    // Only value changes of an actual control refresh the copy.
    if (control && change == ControlChange::Value) FillResultSettings(conf_, resultSettings_);
  });
  SettingsClient client;
  client.Window = window_.get();
  client.AfterLoad = [this](const IniFile& ini, std::vector<std::string>&, std::vector<std::string>&) {
    window_->PrintSetupForm.LoadFrom(ini);
  };
  // The copy is taken again once the settings file has been applied to the configuration.
  client.Loaded = [this] { FillResultSettings(conf_, resultSettings_); };
  registration_ = settings.Register(window_->Name(), std::move(client));
  // A grid layout loaded from the settings is applied at once.
  settings.LoadFormCustomizeResultGrid = [this](const IniFile& ini) {
    window_->CustomizeForm.LoadFrom(ini);
    window_->CustomizeForm.ApplyChoice();
  };
}

TDisplayedFigures TReceiverPageFigures::TestDelays() const {
  // The figures are the captions exactly as the receiver displays them, not recomputed numbers.
  return {receiver_.LblMinDelay.Caption(), receiver_.LblMaxDelay.Caption(), receiver_.LblAvgDelay.Caption()};
}

TDisplayedFigures TReceiverPageFigures::TestJitter() const {
  return {receiver_.LblIntervalMinJitter.Caption(), receiver_.LblIntervalMaxJitter.Caption(),
          receiver_.LblIntervalAvgJitter.Caption()};
}

void TCorvResults::CreatePages(const Services& services, const TResultsPagesSetup& setup) {
  singleTestsRoot_ = CreateSingleTestsRoot(setup.Folders.ProgramDir);
  figures_ = std::make_unique<TReceiverPageFigures>(*setup.Receiver);
  pageWriter_ =
      std::make_unique<TSingleTestPageWriter>(*setup.Time, *setup.Graphs, *setup.Log, *figures_, ResultsProductLine());
  storeSingleTest_ = std::make_unique<TFormStoreSingleTestResultsToHTML>(services, *pageWriter_, singleTestsRoot_);
  TFormReceivePkts* receiver = setup.Receiver;
  storeSingleTest_->PeerMacText = [receiver] {
    const TMacAddress mac = receiver->PeerMac();
    // An empty text stands for a receiver without a peer MAC address.
    return mac == NoMac ? std::string() : MacToText(mac);
  };
  reportConfig_ = std::make_unique<TFormReportConfig>(services, *window_, setup.Folders.ConfigDir);
  // The results window opens the report window modally.
  window_->SetReportWindow([this] { reportConfig_->ShowModal(); });
  // Both windows register with the settings in the same way; each registration is kept in its own
  // member so the destructor can reset it.
  for (auto [form, registration] :
       {std::pair<Form*, SettingsRegistration*>{storeSingleTest_.get(), &storeSingleTestRegistration_},
        {reportConfig_.get(), &reportRegistration_}}) {
    SettingsClient client;
    client.Window = form;
    *registration = settings_.Register(form->Name(), std::move(client));
  }
}

void TCorvResults::ShowStoreResultsWindow() {
  // This does nothing before CreatePages has run.
  if (storeSingleTest_) storeSingleTest_->ShowModal();
}

TCorvResults::~TCorvResults() {
  // The registrations, the report link, the subscription and the grid hook all capture this
  // object, so each is released here before the object goes away.
  reportRegistration_.Reset();
  storeSingleTestRegistration_.Reset();
  if (window_) window_->SetReportWindow(nullptr);
  conf_.Unsubscribe(confSubscription_);
  settings_.LoadFormCustomizeResultGrid = nullptr;
  registration_.Reset();
}

}  // namespace corv
