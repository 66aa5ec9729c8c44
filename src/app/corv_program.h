#pragma once
// The program's windows, wired to each other in this one place, and its start-up and
// shut-down in their fixed order. The station (src/app/main/corv_station.*) creates one
// CorvProgram after the folders, services and rights are in place, and every window it
// creates is handed those services; the run kind's views attach to its windows through
// the accessors, and what only the run kind knows comes through RunKindUi.
//
// Window thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/main_window.h"
#include "app/product_info.h"
#include "app/run_kind_ui.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/adapter_list_source.h"
#include "config/chosen_adapter.h"
#include "config/form_conf.h"
#include "config/form_network_config.h"
#include "config/program_folders.h"
#include "packet/capture_switches.h"
#include "packet/form_frame_num_log.h"
#include "packet/form_ndis_log.h"
#include "packet/form_vantor_driver.h"
#include "packet/frame_queues.h"
#include "packet/snoop_adapter.h"
#include "results/form_profile_results.h"
#include "results/form_report_config.h"
#include "results/form_store_single_test_results.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "results/single_test_page.h"
#include "sequences/form_address_scan.h"
#include "sequences/form_filter_for_selecting_clients.h"
#include "sequences/form_generate_profile.h"
#include "sequences/form_profile_editor.h"
#include "sequences/form_profile_mode.h"
#include "sequences/form_test_type_edit.h"
#include "sequences/profile_editor_host.h"
#include "sequences/results_window_link.h"
#include "sequences/runner_ports.h"
#include "sequences/test_types.h"
#include "single/capture_access.h"
#include "single/graph_feed.h"
#include "single/single_tests.h"

namespace corv {

class TCorvSingleTestsHost;
class TCorvRunnerProgram;
class TCorvProfileEditorHost;
class TCorvScannerNetwork;
class TCorvScannerProgram;
class TCorvResults;
class TCorvAlarms;
class TPgExport;
class TCorvWebServer;
class TFormWebServer;
class TProgramSettingsFile;
class TCorvRunnerWindows;
struct TCorvConfPorts;
struct TCorvGraphPorts;

struct CorvStart {
  std::vector<std::string> Params;  // the system's start parameters ("ECHO", "PROFILE:...", "/INI:...")
  bool Headless = false;
  std::string ShareDir;  // the shipped files, second place of the language file
  // The capture side of the single tests and the runner; null: the capture adapter's.
  // Tests give one that reaches no network.
  TCaptureAccess* Capture = nullptr;
  // The address scanner's network side; null: the network configuration and the chosen
  // adapter. Tests give one that reaches no network.
  TScannerNetworkPort* ScannerNetwork = nullptr;
};

class CorvProgram {
 public:
  // desktop: opens the documents the main window offers; ui: what only the run kind
  // knows (both outlive the program).
  CorvProgram(const Services& services, Desktop& desktop, const ProgramFolders& folders, CorvStart start,
              RunKindUi& ui);
  ~CorvProgram();

  // Creates the windows (the loading status window is shown meanwhile), wires them to
  // each other and fills in the main window's links.
  void CreateWindows();
  // The painter that draws the graphs' pictures (Qt Charts, also headless); null: none.
  void SetGraphPainter(TGraphPainter* painter);
  // The main window's first show, in its fixed order of steps.
  void FormShow();
  // Chooses the capture adapter by interface name for this run (headless stations);
  // false with the reason in error.
  bool ChooseAdapter(const std::string& interfaceName, std::string& error);
  // Whether shut-down saves the settings (not after a test run from the command line).
  void SetSaveSettingsAtClose(bool save) { saveSettingsAtClose_ = save; }
  // The "PROFILE:" start parameter is left to the caller, which starts the sequence
  // itself once start-up is through (the headless station's sequence job).
  void LeaveProfileToCaller() { profileLeftToCaller_ = true; }
  // The capture library lists at least one adapter.
  bool HasCaptureAdapter() const;
  // Shut-down, in its fixed order.
  void FormClose();

  // The windows the run kinds' views attach to. Those held by pointer exist from
  // CreateWindows on.
  TFormCorvameterMain& MainForm() { return mainWindow_; }
  ProgramLog& Log() { return log_; }
  TFormNDISLog& NdisLogForm() { return ndisLog_; }
  TFormFrameNumLog& FrameNumLogForm() { return frameNumLog_; }
  TFormVantorDriver& VantorDriverForm();
  TFormNetworkConfigSnoop& NetworkConfigForm();
  TFormConf& ConfForm();
  // The sender, receiver and the minimal-delay window, and the graph windows (their
  // pictures for the test from the command line).
  TSingleTests& SingleTestForms();
  TGraphWindows& GraphForms();
  // The table of test types (its limit checks judge the results) and its editor.
  TTestTypeTable& TestTypes();
  TFormTestTypeEdit& TestTypeEditForm();
  // The sequence editor, which the sequence runner fills and opens.
  TFormProfileEditor& ProfileEditorForm();
  // The sequence runner's window ("Network Tests") with its runner.
  TFormProfileMode& ProfileModeForm();
  // The address scanner's window: its ports are the sequence editor's UDP ports, its
  // table the sender's MAC look-up of last resort. The main window's "Scan for Addresses
  // able to echo" and the runner's window open it.
  TFormAddressScan& AddressScanForm();
  // The sequence generator, opened by the runner's window, and the link through which it
  // reaches that window (the view says how the window is disabled meanwhile).
  TFormGenerateProfile& GenerateProfileForm();
  TProfileModeGeneratorLink& GeneratorRunnerLink();
  // The client filter over the scanner's table, opened modally by the scanner.
  TFormFilterForSelectingClients& ClientFilterForm();

  // The results window with its column chooser and print setup.
  TFormProfileResults& ResultsForm();
  // The web pages: the receiver's "Store or View results" window, the report window
  // (opened from the results window), and the single-test page writer (the runner's).
  TFormStoreSingleTestResultsToHTML& StoreSingleTestResultsForm();
  TFormReportConfig& ReportConfigForm();
  TSingleTestPageWriter& SingleTestPageWriter();
  // The echo-agent web server's window (the main window's "Web Server for Mirrix").
  TFormWebServer& WebServerForm();

  // The settings file of this run: "/INI:" or ConfigDir + "CORV.INI".
  const std::string& SettingsFile() const { return settingsFile_; }
  // Whether an unattended job was asked for ("ECHO" or "PROFILE:").
  bool UnattendedJobAsked() const;
  const ProgramFolders& Folders() const { return folders_; }
  // The dialogs of this run (headless: answered by their defaults into the log).
  Dialogs& ProgramDialogs() { return services_.dialogs; }
  // The export to the shared PostgreSQL server (its outbox and sender).
  TPgExport& DatabaseExport();

  static constexpr const char* kStartLine = "Program (V 3.14 26.01.2006) started.";

 private:
  void TimerStartEchoTimer();
  void WireSingleTests();
  // Fills in the main window's links to the single tests (after CreateWindows).
  void AddSingleTestLinks(MainWindowLinks& links);
  void LinkNetworkConfigToRunKind();
  void LinkMainWindow();
  void CreateSequenceRunner();
  void CreateAddressScanner();
  void CreateClientFilter();
  void CreateSequenceGenerator();
  void CreateWebServer();

  ProgramLog log_;
  TFormCorvameterMain mainWindow_;
  TFormProductInfo productInfo_;
  // The capture side: the adapter component holder, the interface status window with
  // the dispatch, the frame queues and the flags the single tests share with them.
  TFormNDISLog ndisLog_;
  TFormFrameNumLog frameNumLog_;
  TCaptureSwitches switches_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TFormSnoopAdapter> snoopAdapter_;
  std::unique_ptr<TFormVantorDriver> vantorDriver_;
  // The network interface configuration and the operating system's view it compares with.
  TAdapterListSource osIpConfig_;
  std::unique_ptr<TSnoopAdapterAccess> adapterAccess_;
  std::unique_ptr<TFormNetworkConfigSnoop> networkConfig_;
  // The configuration window over the program's settings.
  std::unique_ptr<TFormConf> conf_;
  // The single tests: sender, receiver, echo and the timer jobs.
  std::unique_ptr<TVantorCaptureAccess> captureAccess_;
  TCaptureAccess* capture_ = nullptr;  // captureAccess_ or the start's own
  std::unique_ptr<TSingleTests> singleTests_;
  // The graph windows and the receiver's feed into them.
  std::unique_ptr<TGraphWindows> graphs_;
  std::unique_ptr<TGraphFeed> graphFeed_;
  // The test types ("TEST_TYPES.CSV" in the configuration folder) and their editor.
  std::unique_ptr<TTestTypeTable> testTypes_;
  std::unique_ptr<TFormTestTypeEdit> testTypeEdit_;
  // The address scanner and what it reaches: the network configuration with the
  // adapter, the sender's destination lists.
  std::unique_ptr<TCorvScannerNetwork> scannerNetwork_;
  std::unique_ptr<TCorvScannerProgram> scannerProgram_;
  std::unique_ptr<TFormAddressScan> addressScan_;
  SettingsRegistration addressScanSettings_;
  // The runner's view of the scanner: its window and its automatic scan.
  std::unique_ptr<TScannerWindowLink> scannerWindowLink_;
  // The sequence editor; the runner's window is its host for the runner's sequence name,
  // the scanner for its UDP ports.
  std::unique_ptr<TCorvProfileEditorHost> profileEditorHost_;
  std::unique_ptr<TFormProfileEditor> profileEditor_;
  SettingsRegistration profileEditorSettings_;
  // The sequence runner's window and what it reaches: the results window as a window,
  // the program around it and the drive of the results.
  std::unique_ptr<TResultsWindowLink> resultsWindowLink_;
  std::unique_ptr<TCorvRunnerProgram> runnerProgram_;
  TStatvfsDiskSpace diskSpace_;
  std::unique_ptr<TFormProfileMode> profileMode_;
  SettingsRegistration profileModeSettings_;
  // The runner's window opens the scanner and the generator through runnerWindows_.
  std::unique_ptr<TCorvRunnerWindows> runnerWindows_;
  std::unique_ptr<TProfileModeGeneratorLink> generatorLink_;
  std::unique_ptr<TFormGenerateProfile> generateProfile_;
  SettingsRegistration generateProfileSettings_;
  std::unique_ptr<TFormFilterForSelectingClients> clientFilter_;
  bool profileLeftToCaller_ = false;
  bool saveSettingsAtClose_ = true;

  Services services_;
  Desktop& desktop_;
  ProgramFolders folders_;
  CorvStart start_;
  RunKindUi& ui_;
  std::string settingsFile_;
  std::unique_ptr<Timer> timerStartEcho_;
  std::unique_ptr<Timer> timerStartProfile_;
  std::unique_ptr<TCorvSingleTestsHost> singleTestsHost_;
  std::unique_ptr<TCorvConfPorts> confPorts_;
  std::unique_ptr<TCorvGraphPorts> graphPorts_;
  std::vector<SettingsRegistration> graphSettings_;

  // The results windows and the settings they obey.
  std::unique_ptr<TCorvResults> results_;
  // The results database, the alarm mail and sound, and the settings file that keeps the
  // database's record counter.
  std::unique_ptr<TProgramSettingsFile> alarmsSettingsFile_;
  std::unique_ptr<TCorvAlarms> alarms_;
  // The echo-agent web server: far stations fetch mirrix from it and become the sender's
  // UDP echo destinations.
  std::unique_ptr<TCorvWebServer> webServer_;
};

}  // namespace corv
