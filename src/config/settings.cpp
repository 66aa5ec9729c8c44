/*
 * Registered windows live as entries in a vector, and each Register call hands back a
 * SettingsRegistration holding the entry's id; destroying or resetting that registration removes
 * the entry. Reading and writing walk the entries in the rank order that WindowOrder gives, then
 * the distribution classes and the placements. After each successful load or save, the current
 * values are written to an in-memory snapshot. RevertToFile reads that snapshot before the file,
 * so keys the file lacks return to their snapshot values. Every error collected is also written to
 * the program log.
 */
#include "config/settings.h"

#include <algorithm>

#include "common/form_settings.h"
#include "results/program_log.h"

namespace corv {

SettingsRegistration::SettingsRegistration(SettingsRegistration&& other) noexcept
    : settings_(other.settings_), id_(other.id_) {
  // Clearing the source keeps its destructor from unregistering the id that this object now owns.
  other.settings_ = nullptr;
}

SettingsRegistration& SettingsRegistration::operator=(SettingsRegistration&& other) noexcept {
  if (this != &other) {
    // The entry this object held is removed before it takes over the other one.
    Reset();
    settings_ = other.settings_;
    id_ = other.id_;
    other.settings_ = nullptr;
  }
  return *this;
}

SettingsRegistration::~SettingsRegistration() {
  Reset();
}

void SettingsRegistration::Reset() {
  if (settings_) settings_->Unregister(id_);
  settings_ = nullptr;
}

const std::vector<std::string>& TSettings::WindowOrder() {
  static const std::vector<std::string> order = {"FormConf",
                                                 "FormSendPkts",
                                                 "FormReceivePkts",
                                                 "FormGraphReceivedSequence",
                                                 "FormGraphReceivedPercentage",
                                                 "FormGraphPacketDelays",
                                                 "FormGraphJitterPerInterval",
                                                 "FormGraphDelayPerInterval",
                                                 "FormDetermineDelay",
                                                 "FormProfileMode",
                                                 "FormWebServer",
                                                 "FormAddressScan",
                                                 "FormProfileEditor",
                                                 "FormGenerateProfile",
                                                 "FormProfileResults",
                                                 "FormReportConfig"};
  return order;
}

SettingsRegistration TSettings::Register(std::string name, SettingsClient client) {
  // Ids only grow, so Unregister removes exactly one entry even when two windows register under
  // the same name.
  const int id = nextId_++;
  entries_.push_back(Entry{id, std::move(name), std::move(client)});
  return SettingsRegistration(this, id);
}

bool TSettings::IsRegistered(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.Name == name; });
}

void TSettings::Unregister(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.Id == id; }),
                 entries_.end());
}

std::vector<const TSettings::Entry*> TSettings::Ordered() const {
  const auto& order = WindowOrder();
  const auto rank = [&](const Entry& e) {
    auto it = std::find(order.begin(), order.end(), e.Name);
    // "FormConf" ranks 0 and "FormReportConfig" 15; any unlisted name gets order.size(), which is
    // 16.
    return static_cast<int>(it - order.begin());  // unlisted windows share the last rank
  };
  std::vector<const Entry*> list;
  for (const Entry& e : entries_) list.push_back(&e);
  // The stable sort keeps registration order among equal ranks, so unlisted windows follow in the
  // order they registered.
  std::stable_sort(list.begin(), list.end(), [&](const Entry* a, const Entry* b) { return rank(*a) < rank(*b); });
  return list;
}

void TSettings::ReadAll(const IniFile& ini, Result& result) {
  // Loaded hooks run only after loading_ is cleared and the distribution classes, placements and
  // grid have all been read.
  loading_ = true;
  for (const Entry* e : Ordered()) {
    if (e->Client.Window) {
      for (std::string& key : LoadFormSettings(*e->Client.Window, ini)) result.Rejected.push_back(std::move(key));
    }
    if (e->Client.AfterLoad) e->Client.AfterLoad(ini, result.Rejected, result.Errors);
  }
  if (Distribution) Distribution->Load(ini, result.Rejected);
  Placements.Load(ini);
  if (LoadFormCustomizeResultGrid) LoadFormCustomizeResultGrid(ini);
  loading_ = false;
  for (const Entry* e : Ordered()) {
    if (e->Client.Loaded) e->Client.Loaded();
  }
}

void TSettings::WriteAll(IniFile& ini, SettingsTarget target, Result& result) {
  for (const Entry* e : Ordered()) {
    if (e->Client.Window) {
      // Each key that SaveFormSettings hands back could not be stored and becomes an error.
      for (std::string& key : SaveFormSettings(*e->Client.Window, ini)) {
        result.Errors.push_back("The setting " + key + " cannot be stored under that name");
      }
    }
    if (e->Client.AfterSave) e->Client.AfterSave(ini, target, result.Errors);
  }
  if (Distribution) Distribution->Save(ini);
  Placements.Save(ini);
}

void TSettings::TakeSnapshot() {
  // A fresh empty file holds only current values, written with the Memory target so hooks can tell
  // it apart from the real file.
  snapshot_ = IniFile("");
  Result ignored;
  WriteAll(snapshot_, SettingsTarget::Memory, ignored);
  haveSnapshot_ = true;
}

TSettings::Result TSettings::LoadSettings() {
  Result result;
  IniFile ini(settingsFile_);
  // When the file cannot be read, nothing is read and the previous snapshot stays.
  if (!ini.Load()) {
    result.Ok = false;
    result.Errors.push_back("The settings file cannot be read, the settings stay as they are: " + ini.Error());
  } else {
    ReadAll(ini, result);
    TakeSnapshot();
  }
  for (const std::string& e : result.Errors) LogMessage(TLogEntryType::Prg_Error, "", e);
  return result;
}

TSettings::Result TSettings::SaveSettings() {
  Result result;
  IniFile ini(settingsFile_);
  // Loading first keeps keys no registered window knows; only the known keys are changed before
  // Save.
  if (!ini.Load()) {
    // A file that cannot be read is not replaced: what it holds may still be rescued.
    result.Ok = false;
    result.Errors.push_back("The settings were not saved: " + ini.Error());
  } else {
    WriteAll(ini, SettingsTarget::File, result);
    if (!ini.Save()) {
      result.Ok = false;
      result.Errors.push_back("The settings were not saved: " + ini.Error());
    } else {
      // The snapshot is refreshed only once the file was actually written.
      TakeSnapshot();
    }
  }
  for (const std::string& e : result.Errors) LogMessage(TLogEntryType::Prg_Error, "", e);
  return result;
}

TSettings::Result TSettings::RevertToFile() {
  if (haveSnapshot_) {
    Result ignored;
    // A missing key keeps the current value on load, so reading the snapshot first is what brings
    // such keys back to their last loaded or saved state.
    ReadAll(snapshot_, ignored);
  }
  return LoadSettings();
}

TSettings& Settings() {
  static TSettings settings;
  return settings;
}

}  // namespace corv
