#pragma once
// The settings file and the registry of everything it keeps. Every lasting setting is
// the value of a named control of some window; a window registers itself here (its
// stored controls, declared with Control::SetStorage, plus hooks for keys that are no
// control and for what loading a value sets in motion). LoadSettings and SaveSettings
// walk the registered windows in the fixed order of the settings file: the
// configuration window first, then the other windows in the order of kWindowOrder
// (windows not listed there follow in the order they registered), then the
// distribution classes, then the window placements, then the results grid's
// customisation section.
//
// Keys no registered window knows (windows this build does not have, or hand-written
// lines) stay in the file as they are: the file is read first and rewritten with only
// the known keys changed, atomically (a crash leaves the old file or the new one).
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/form.h"
#include "common/ini_file.h"
#include "config/distribution_classes.h"
#include "config/password_store.h"
#include "config/window_placements.h"

namespace corv {

// Where a registered window's settings are being written: the settings file, or the
// in-memory picture that Cancel falls back on (never written anywhere).
enum class SettingsTarget { File, Memory };

struct SettingsClient {
  // Its controls with a section and key are read and written.
  Form* Window = nullptr;
  // Runs after the controls were read: keys that are not controls, and side effects.
  // Keys whose values were refused go into rejected ("section/key"); errors that the
  // user must hear of go into errors.
  std::function<void(const IniFile& ini, std::vector<std::string>& rejected, std::vector<std::string>& errors)>
      AfterLoad;
  // Runs when the whole file has been read (distribution classes and placements too).
  std::function<void()> Loaded;
  // Runs after the controls were written: keys that are not controls. Errors go into errors.
  std::function<void(IniFile& ini, SettingsTarget target, std::vector<std::string>& errors)> AfterSave;
};

class TSettings;

// Keeps a window registered while it lives; unregisters on destruction.
class SettingsRegistration {
 public:
  SettingsRegistration() = default;
  SettingsRegistration(TSettings* settings, int id) : settings_(settings), id_(id) {}
  SettingsRegistration(SettingsRegistration&& other) noexcept;
  SettingsRegistration& operator=(SettingsRegistration&& other) noexcept;
  ~SettingsRegistration();
  void Reset();

 private:
  TSettings* settings_ = nullptr;
  int id_ = 0;
};

class TSettings {
 public:
  // The order of the windows' settings in the file.
  static const std::vector<std::string>& WindowOrder();

  TSettings() = default;
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // The settings file: "/INI:" (SettingsFileFromCommandLine) or ConfigDir + "CORV.INI".
  void SetSettingsFile(std::string path) { settingsFile_ = std::move(path); }
  const std::string& SettingsFile() const { return settingsFile_; }

  // name: the window's component name ("FormSendPkts"), which fixes its place in the order.
  [[nodiscard]] SettingsRegistration Register(std::string name, SettingsClient client);
  bool IsRegistered(const std::string& name) const;
  // True while a file's values are being taken: change handlers leave their side
  // effects to the loading rules then.
  bool Loading() const { return loading_; }

  WindowPlacements Placements;
  PasswordStore Passwords;
  // The distribution classes (the program-wide ones unless a test gives others).
  TDistributionClasses* Distribution = &DistributionClass();
  // Loads the results grid's customisation section (set by the results window).
  std::function<void(const IniFile& ini)> LoadFormCustomizeResultGrid;

  struct Result {
    bool Ok = true;
    std::vector<std::string> Errors;    // clear texts; also written to the program log
    std::vector<std::string> Rejected;  // "section/key" of values that did not fit
  };

  // Reads the file into every registered setting (a missing file or key keeps the
  // current value) and applies the side effects. A file that exists but cannot be read
  // changes nothing and is reported.
  Result LoadSettings();
  // Writes every registered setting and the window placements.
  Result SaveSettings();
  // Cancel of the configuration window: every setting and placement goes back to the
  // file's state; a setting the file does not hold goes back to its value at the last
  // load or save.
  Result RevertToFile();

 private:
  friend class SettingsRegistration;
  struct Entry {
    int Id;
    std::string Name;
    SettingsClient Client;
  };
  void Unregister(int id);
  std::vector<const Entry*> Ordered() const;
  void ReadAll(const IniFile& ini, Result& result);
  void WriteAll(IniFile& ini, SettingsTarget target, Result& result);
  void TakeSnapshot();

  std::string settingsFile_;
  std::vector<Entry> entries_;
  int nextId_ = 1;
  IniFile snapshot_{""};
  bool haveSnapshot_ = false;
  bool loading_ = false;
};

// The program's settings.
TSettings& Settings();

}  // namespace corv
