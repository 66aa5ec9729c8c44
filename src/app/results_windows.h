#pragma once
// The results windows as the program holds them: the results window with its column
// chooser and print setup, the settings they obey (copied from the configuration
// window whenever it changes), their keys in the settings file, and, until the test
// types exist, limits that pass every test.
//
// Window thread only.
#include <memory>
#include <string>
#include <vector>

#include "config/form_conf.h"
#include "config/settings.h"
#include "results/form_profile_results.h"
#include "results/settings_file_access.h"
#include "results/test_type_limits.h"

namespace corv {

// The product line that heads results pages and printouts.
std::string ResultsProductLine();

// Copies the configuration window's results settings.
void FillResultSettings(const TFormConf& conf, TResultSettings& settings);

// The settings file of the program: one window's keys read or written at once.
class TProgramSettingsFile final : public TSettingsFileAccess {
 public:
  explicit TProgramSettingsFile(TSettings& settings) : settings_(settings) {}
  bool WriteSettings(const std::function<void(IniFile& ini)>& write, std::string& error) override;
  bool ReadSettings(const std::function<void(const IniFile& ini)>& read, std::string& error) override;

 private:
  TSettings& settings_;
};

class TCorvResults {
 public:
  // limits: the test types' limit checks; null: every test passes its limits.
  TCorvResults(const Services& services, TFormConf& conf, TSettings& settings, TTestTypeLimits* limits);
  ~TCorvResults();

  TFormProfileResults& Window() { return *window_; }
  const TResultSettings& ResultSettings() const { return resultSettings_; }

 private:
  class PassingLimits final : public TTestTypeLimits {
   public:
    bool CheckAvgDelayLimit(const std::string&, double) override { return true; }
    bool CheckAvgJitterLimit(const std::string&, double) override { return true; }
    bool CheckLossLimit(const std::string&, double) override { return true; }
  };
  class StatusLine final : public TMainStatus {
   public:
    void ShowMainStatus(const std::string& text) override;
  };

  TFormConf& conf_;
  TSettings& settings_;
  TResultSettings resultSettings_;
  PassingLimits passing_;
  StatusLine status_;
  TProgramSettingsFile file_;
  std::unique_ptr<TFormProfileResults> window_;
  int confSubscription_ = 0;
  SettingsRegistration registration_;
};

}  // namespace corv
