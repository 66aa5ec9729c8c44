#pragma once
// The desktop run: the program's windows on a display. The views attach to the
// program's windows and take their stored places; the product information and the
// network configuration's questions are shown modally. With a screenshot file, the run
// takes a picture of the screen while start-up shows its windows and then ends.
//
// Window thread only.
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/main/corv_station.h"
#include "app/ui/gui_startup.h"
#include "app/ui/main_window_view.h"
#include "config/ui/form_conf_view.h"
#include "config/ui/form_network_config_view.h"
#include "packet/ui/form_frame_num_log_view.h"
#include "packet/ui/form_ndis_log_view.h"
#include "packet/ui/form_vantor_driver_view.h"
#include "results/ui/form_log_view.h"
#include "results/ui/form_profile_results_view.h"
#include "results/ui/result_printer_qt.h"
#include "results/ui/web_pages_views.h"
#include "sequences/ui/form_address_scan_view.h"
#include "sequences/ui/form_filter_for_selecting_clients_view.h"
#include "sequences/ui/form_generate_profile_view.h"
#include "sequences/ui/form_profile_editor_view.h"
#include "sequences/ui/form_profile_mode_view.h"
#include "sequences/ui/form_test_type_edit_view.h"
#include "single/ui/form_determine_delay_view.h"
#include "single/ui/form_receive_pkts_view.h"
#include "single/ui/form_send_pkts_view.h"
#include "webserver/ui/form_web_server_view.h"

namespace corv {

class DesktopRun final : public RunKind {
 public:
  // screenshot: the file for the picture of the screen; empty: none, the run goes on.
  DesktopRun(CorvStation& station, std::string screenshot);
  ~DesktopRun() override;

  void ShowProductInfo(TFormProductInfo& info, int autoCloseMs) override;
  void RunNetworkConfigModal(TFormNetworkConfigSnoop& window) override;
  void SetApplicationTitle(const std::string& title) override;
  void MinimizeApplication() override;
  void Exit() override;
  void SetMainWindowEnabled(bool enabled) override;

  void AttachViews(CorvProgram& program, GraphViews& graphViews) override;
  void StartUpDone() override;
  void DetachViews() override;

 private:
  void SetRunnerWindowEnabled(bool enabled) override;
  void CreateViews(CorvProgram& program);
  void CreateGeneratorViews(CorvProgram& program, QWidget* parent);
  void DetachGeneratorViews();
  void TakePlaces(CorvProgram& program, GraphViews& graphViews);
  void PlanScreenshot();
  void TakeScreenshot();

  CorvStation& station_;
  std::string screenshot_;
  GuiStartup startup_{nullptr};
  std::unique_ptr<MainWindowView> mainView_;
  std::unique_ptr<FormLogView> logView_;
  std::unique_ptr<FormVantorDriverView> driverView_;
  std::unique_ptr<FormNDISLogView> ndisLogView_;
  std::unique_ptr<FormFrameNumLogView> frameNumLogView_;
  std::unique_ptr<FormNetworkConfigView> networkConfigView_;
  std::unique_ptr<FormConfView> confView_;
  std::unique_ptr<FormSendPktsView> senderView_;
  std::unique_ptr<FormReceivePktsView> receiverView_;
  std::unique_ptr<FormDetermineDelayView> determineDelayView_;
  std::unique_ptr<FormTestTypeEditView> testTypeEditView_;
  std::unique_ptr<FormProfileEditorView> profileEditorView_;
  std::unique_ptr<FormProfileModeView> profileModeView_;
  std::unique_ptr<FormAddressScanView> addressScanView_;
  std::unique_ptr<FormGenerateProfileView> generateProfileView_;
  std::unique_ptr<FormFilterForSelectingClientsView> clientFilterView_;
  std::unique_ptr<FormWebServerView> webServerView_;

  // The results windows and the drawing of their printouts.
  std::unique_ptr<ResultPrinterQt> resultPrinter_;
  std::unique_ptr<FormProfileResultsView> resultsView_;
  std::unique_ptr<FormCustomizeResultGridView> customizeView_;
  std::unique_ptr<FormProfileResultsPrintSetupView> printSetupView_;
  std::unique_ptr<FormReportConfigView> reportConfigView_;
  std::unique_ptr<FormStoreSingleTestResultsView> storeSingleTestView_;
  std::vector<std::pair<std::string, std::unique_ptr<WidgetPlacement>>> placements_;
  // Answers start-up's questions while a screenshot run ends by itself.
  QTimer closer_;
};

// The desktop run of corv; its exit code.
int RunDesktop(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
