/*
 * Adapts the program's windows to the two ports the address scanner calls through.
 * TCorvScannerNetwork answers network questions from the network configuration window and sends
 * frames through the chosen adapter. It also holds the UDP reply ports itself and reads one option
 * from the configuration window. TCorvScannerProgram forwards to the sender, the client filter and
 * the run kind's hold on the runner's window.
 */
#pragma once
// The program's side of the address scanner: the network configuration window, the
// chosen adapter and the interface status window as the scanner's network port, and
// the sender and the runner's window (through the run kind, which alone has it on
// screen) as its program port.
//
// Window thread only.
#include <string>
#include <vector>

#include "app/run_kind_ui.h"
#include "config/chosen_adapter.h"
#include "config/form_conf.h"
#include "config/form_network_config.h"
#include "packet/form_vantor_driver.h"
#include "packet/held_udp_ports.h"
#include "sequences/form_filter_for_selecting_clients.h"
#include "sequences/scanner_ports.h"
#include "single/form_send_pkts.h"

namespace corv {

class TCorvScannerNetwork final : public TScannerNetworkPort {
 public:
  TCorvScannerNetwork(TFormNetworkConfigSnoop& networkConfig, TChosenAdapterAccess& adapter, TFormVantorDriver& driver,
                      TFormConf& conf, RunKindUi& ui)
      : networkConfig_(networkConfig), adapter_(adapter), driver_(driver), conf_(conf), ui_(ui) {}

  const TLocalNetwork& Local() const override { return networkConfig_.LocalNetwork; }
  bool CheckOwnIp() override { return networkConfig_.CheckOwnIp(); }
  bool CheckNetMask() override { return networkConfig_.CheckNetMask(); }
  bool CheckGateway(bool showErrors) override { return networkConfig_.CheckGateway(showErrors); }
  bool CheckDnsServer(int n, bool showErrors) override { return networkConfig_.CheckDnsServer(n, showErrors); }
  void ShowNetworkConfigModal() override { ui_.RunNetworkConfigModal(networkConfig_); }
  // Closes the driver's adapter first, then sets the handler, then opens the chosen adapter.
  bool OpenAdapterWith(TCaptureHandler* handler) override;
  void CloseAdapter() override { networkConfig_.CloseChosenAdapter(); }
  bool AdapterOpen() const override { return networkConfig_.LocalNetwork.AdapterOpen(); }
  void SendPacket(const uint8_t* bytes, std::size_t length) override { adapter_.SendFrame(bytes, length); }
  // Ports stay held in replyPorts_ until ReleaseReplyPorts; the result lists the ports that could
  // not be held.
  std::vector<TUdpPortHoldFailure> HoldReplyPorts(const std::vector<uint16_t>& ports) override {
    return replyPorts_.Hold(ports);
  }
  void ReleaseReplyPorts() override { replyPorts_.Release(); }
  std::string CantResolveMacText() const override { return networkConfig_.Texts().CantResolveMac; }
  std::string CantResolveRouterMacText() const override { return networkConfig_.Texts().CantResolveRouterMac; }
  bool ShowDnsReplyErrors() const override { return conf_.CheckBoxShowDNSReplyErrors.Checked(); }

 private:
  TFormNetworkConfigSnoop& networkConfig_;
  TChosenAdapterAccess& adapter_;
  TFormVantorDriver& driver_;
  TFormConf& conf_;
  RunKindUi& ui_;
  // The ports the scanner holds for its replies, between HoldReplyPorts and ReleaseReplyPorts.
  THeldUdpPorts replyPorts_;
};

class TCorvScannerProgram final : public TScannerProgramPort {
 public:
  TCorvScannerProgram(TFormSENDPkts& sender, RunKindUi& ui) : sender_(sender), ui_(ui) {}

  // Disabling is a hold by the scanner: enabled false holds and true releases. The runner's window
  // comes back only once the generator no longer holds it either.
  void SetRunnerWindowEnabled(bool enabled) override { ui_.HoldRunnerWindow(RunnerWindowUser::Scanner, !enabled); }
  void ShowClientFilter() override {
    // Does nothing until SetClientFilter has given a filter.
    if (clientFilter_) clientFilter_->ShowModal();
  }
  // The filter is made after the scanner, over its table.
  void SetClientFilter(TFormFilterForSelectingClients* filter) { clientFilter_ = filter; }
  void AddSenderDestinations(const std::vector<std::string>& ipEntries,
                             const std::vector<std::string>& macEntries) override {
    sender_.AddScannedDestinations(ipEntries, macEntries);
  }

 private:
  TFormSENDPkts& sender_;
  RunKindUi& ui_;
  // Null until SetClientFilter is called.
  TFormFilterForSelectingClients* clientFilter_ = nullptr;
};

}  // namespace corv
