#pragma once
// The results windows as the program holds them: the results window with its column
// chooser and print setup, the web pages (the single-test page writer, the receiver's
// "Store or View results" window, the report window), the settings they obey (copied from the configuration
// window whenever it changes), their keys in the settings file, and, until the test
// types exist, limits that pass every test.
//
// Window thread only.
#include <memory>
#include <string>
#include <vector>

#include "config/form_conf.h"
#include "config/program_folders.h"
#include "config/settings.h"
#include "results/form_profile_results.h"
#include "results/form_report_config.h"
#include "results/form_store_single_test_results.h"
#include "results/settings_file_access.h"
#include "results/single_test_page.h"
#include "results/test_type_limits.h"
#include "single/form_receive_pkts.h"
#include "single/host_ports.h"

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

// The receiver's figures as its window shows them, for the single-test pages.
class TReceiverPageFigures final : public TSingleTestPageFigures {
 public:
  explicit TReceiverPageFigures(const TFormReceivePkts& receiver) : receiver_(receiver) {}
  TDisplayedFigures TestDelays() const override;
  TDisplayedFigures TestJitter() const override;

 private:
  const TFormReceivePkts& receiver_;
};

// What the results windows need beyond their own layer to write web pages.
struct TResultsPagesSetup {
  const Clock* Time = nullptr;
  TGraphWindows* Graphs = nullptr;
  ProgramLog* Log = nullptr;
  TFormReceivePkts* Receiver = nullptr;
  ProgramFolders Folders;
};

class TCorvResults final : private TResultsPagesPort {
 public:
  // limits: the test types' limit checks; null: every test passes its limits.
  TCorvResults(const Services& services, TFormConf& conf, TSettings& settings, TTestTypeLimits* limits);
  ~TCorvResults();

  TFormProfileResults& Window() { return *window_; }
  const TResultSettings& ResultSettings() const { return resultSettings_; }

  // The web pages: the single-tests root is made here, at start. Called once, after the
  // graph windows and the receiver exist.
  void CreatePages(const Services& services, const TResultsPagesSetup& setup);
  TSingleTestPageWriter& PageWriter() { return *pageWriter_; }
  TFormStoreSingleTestResultsToHTML& StoreSingleTestWindow() { return *storeSingleTest_; }
  TFormReportConfig& ReportWindow() { return *reportConfig_; }
  const std::string& SingleTestsRoot() const { return singleTestsRoot_; }
  // The receiver's menu "Store or View results" opens the single-test window through it.
  TResultsPagesPort& ResultsPages() { return *this; }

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

  void ShowStoreResultsWindow() override;

  TFormConf& conf_;
  TSettings& settings_;
  TResultSettings resultSettings_;
  PassingLimits passing_;
  StatusLine status_;
  TProgramSettingsFile file_;
  std::unique_ptr<TFormProfileResults> window_;
  int confSubscription_ = 0;
  SettingsRegistration registration_;
  std::string singleTestsRoot_;
  std::unique_ptr<TReceiverPageFigures> figures_;
  std::unique_ptr<TSingleTestPageWriter> pageWriter_;
  std::unique_ptr<TFormStoreSingleTestResultsToHTML> storeSingleTest_;
  std::unique_ptr<TFormReportConfig> reportConfig_;
  SettingsRegistration storeSingleTestRegistration_;
  SettingsRegistration reportRegistration_;
};

}  // namespace corv
