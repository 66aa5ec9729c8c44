#pragma once
// The program's side of the single tests: the main window's buttons, menu lock and the
// application's title, and the network configuration window, as the ports the sender,
// receiver and timer jobs call. The frame-number log window is its own port, the address
// scanner is the scanner's; the results log answers nothing until a sequence runner
// gives it.
//
// Window thread only.
#include <string>

#include "app/main_window.h"
#include "app/run_kind_ui.h"
#include "config/form_network_config.h"
#include "single/host_ports.h"

namespace corv {

class TCorvSingleTestsHost final : public TMainWindowPort, public TNetworkConfigPort {
 public:
  // ui: the run kind, which shows the application's title (or not, headless).
  TCorvSingleTestsHost(TFormCorvameterMain& main, TFormNetworkConfigSnoop& networkConfig, RunKindUi& ui);

  // The ports of all the program's windows, to hand to the single tests.
  TSingleTestsHost Ports(TFrameNumLogPort& frameNumLog);

  void ResetMainButtons() override;
  void SetMainButtonPictures(const TMainButtonPictures& pictures) override;
  void SetMainMenuLocked(bool locked) override;
  void SetApplicationTitle(const std::string& title) override;
  void ShowNetworkConfigModal() override;
  bool ResolveGateway() override;

 private:
  TFormCorvameterMain& main_;
  TFormNetworkConfigSnoop& networkConfig_;
  RunKindUi& ui_;
};

}  // namespace corv
