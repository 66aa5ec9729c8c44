#pragma once
// The network configuration window (caption "Network Interface and IP Configuration:"):
// the choice of the capture adapter, the station's own address, mask, gateway and two
// DNS servers with their histories, the neighbours' MAC addresses found by ARP, the
// status lamp that compares the entries with the operating system's configuration of
// the adapter, and NETCFG.INI. It holds LocalNetwork.
//
// When the capture library lists no adapter at all, the adapter label says so and every
// command that needs an adapter refuses with NoAdapterText; nothing is selected.
//
// Window thread only. The ARP reply watcher of a MAC look-up runs on the capture
// thread and only writes atomics that the waiting window thread polls.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "common/form.h"
#include "common/ip_info.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/chosen_adapter.h"
#include "config/local_network.h"
#include "config/neighbour_resolver.h"
#include "config/network_config_texts.h"
#include "config/os_ip_view.h"
#include "config/status_lamp.h"

namespace corv {

// What a MAC display shows while the neighbour's MAC is unknown.
inline constexpr const char* NoMacDisplayText = "---- ---- ---- ---- ---- ----";
// Shown in the adapter label, and by every command that needs an adapter, when the
// capture library lists none.
inline constexpr const char* NoAdapterText =
    "No network adapter is available for capture. Corv needs an Ethernet interface and the rights to capture on "
    "it (root, or the capabilities cap_net_raw and cap_net_admin).";

// The result of choosing the adapter for a run by its interface name (headless start).
struct TAdapterChoice {
  bool Ok = false;
  std::string Error;    // why no adapter was chosen
  std::string Warning;  // chosen, but something is missing (no IPv4 address)
};

class TFormNetworkConfigSnoop final : public Form {
 public:
  // programDir ends with "/": NETCFG.INI, the ".sav" histories and the help page lie there.
  TFormNetworkConfigSnoop(const Services& services, TChosenAdapterAccess& adapter, TOsIpConfigSource& os,
                          TAdapterState& link, std::string programDir);
  ~TFormNetworkConfigSnoop() override;

  TLocalNetwork LocalNetwork;

  ComboBox ComboBoxAdapterNames;
  Label LblSnoopAdapterInfo;
  Label ImageLamp;  // the lamp: a dot in its colour, with its hint; LampPicture() gives the picture
  Label GroupBoxIPConfig;
  Label LblLocalMaschinaIPAddress;
  ComboBox ComboBoxIPAddr;
  Label LblNetMask;
  ComboBox ComboBoxIPNetMask;
  Label GroupBoxGatewayConfig;
  Label LblRouterIPAddr;
  ComboBox ComboBoxRouterIPAddr;
  Label LblRouterMACAddr;
  Edit EditRouterMACAddr;
  Button BtnCheckRouter;
  Label GroupBoxDNSServer1;
  Label LblDNSServer1IPAddr;
  ComboBox ComboBoxDNSServer1IPAddr;
  Label LblDNSServer1MACAddr;
  Edit EditDNSServer1MACAddr;
  Button BtnCheckDNSServer1;
  Label GroupBoxDNSServer2;
  Label LblDNSServer2IPAddr;
  ComboBox ComboBoxDNSServer2IPAddr;
  Label LblDNSServer2MACAddr;
  Edit EditDNSServer2MACAddr;
  Button BtnCheckDNSServer2;
  Button BtnShowIPInfo;
  Button BtnShowNetcardConfig;
  Button BtnRestore;
  Button BtnOk;
  Button BtnCancel;
  Button BtnHelp;
  MenuItem Konfigurationanzeigen1;
  MenuItem Fehleranzeigen1;

  // Full path of the language file (section "IPC"); empty: built-in texts.
  std::string LanguageFile;
  // "DEU.INI" selects the German help page.
  std::string LanguageFileName = "ENG.INI";
  // Shows the window modally (the GUI runs it until it is closed). Unset: Show().
  std::function<void()> ModalRunner;
  // Called when LoadLang has read the language file, so that the system's reader can take
  // the error texts (TAdapterListSource::SetTexts) before InitNetworkConfig refreshes it.
  std::function<void(const TNetworkConfigTexts& texts)> OnTextsLoaded;
  // Opens the help page (a local file path). Unset: the browser service.
  std::function<void(const std::string& path)> OpenHelpFile;

  // --- Operations ---
  void FormCreate();
  void InitNetworkConfig();
  bool LoadNetworkConfig(bool warn);
  void SaveNetworkConfig(bool showErrors);
  void SelectNetworkAdapter();
  void FillFromWindowsConfig();
  void UpdateStatusLamp();
  void CollectAllAdapterMacs();
  void LoadLang();
  bool CheckOwnIp();
  bool CheckGatewayIp();
  bool CheckNetMask();
  bool CheckAddresses();
  bool OpenChosenAdapter(bool promiscuous);
  void CloseChosenAdapter();
  // One look-up of target's MAC by ARP (the addresses must have been checked).
  bool ResolveNeighbourMac(const std::string& displayName, const TIpAddress& target, bool showError);
  bool CheckGateway(bool showErrors);
  bool CheckDnsServer(int n, bool showErrors);
  // Chooses the capture adapter by interface name for this run and takes the own
  // address, mask and gateway from the system's configuration of that interface.
  // Nothing is written to NETCFG.INI.
  TAdapterChoice ChooseAdapterForRun(const std::string& interfaceName, const TIPInfo& info);

  // --- Handlers ---
  void ComboBoxAdapterNamesChange();
  void ComboBoxAddrChange(ComboBox& field);
  void BtnCheckRouterClick();
  void BtnCheckDNSServer1Click();
  void BtnCheckDNSServer2Click();
  void TimerSendARPTimer();
  void TimerWaitingForARPTimer();
  void BtnShowNetcardConfigClick();
  void Konfigurationanzeigen1Click();
  void Fehleranzeigen1Click();
  void PopupMenuDebugPopup();
  void BtnRestoreClick();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
  void FormHelp() { BtnHelpClick(); }
  void FormShow();
  void FormClose();

  // --- State for callers and tests ---
  bool HasAdapters() const { return !ComboBoxAdapterNames.Items().empty(); }
  // The lamp's picture (1..3), -1 before the first decision.
  int LampPicture() const { return lampPicture_; }
  int LastStatus() const { return lastStatus_; }
  const TNetworkConfigTexts& Texts() const { return texts_; }
  const TArpReplyCatcher& Catcher() const { return catcher_; }
  // The look-up's two timers: the request timer and the answer deadline.
  Timer* TimerSendARP() const { return timerSendArp_.get(); }
  Timer* TimerWaitingForARP() const { return timerWaitingForArp_.get(); }
  std::string NetworkConfigPath() const { return programDir_ + "NETCFG.INI"; }
  std::string HistoryPath(const ComboBox& field) const { return programDir_ + field.Name() + ".sav"; }
  // The ARP requests sent by the last look-ups.
  int ArpRequestsSent() const { return arpRequestsSent_; }
  // The text of the help page.
  std::string HelpPath() const;
  // The adapter and configuration listings as their lines (the commands show them).
  std::vector<std::string> NetcardListing() const;
  std::vector<std::string> IpConfigListing() const;

 protected:
  void OnShow() override { FormShow(); }
  void OnHide() override { FormClose(); }

 private:
  void ConnectHandlers();
  // The steps of SelectNetworkAdapter after the adapter list was found not empty.
  int OpenAdapterOrNext(int index);
  void TakeAdapterAddresses();
  void TakeMacFromIpConfigListing();
  // The steps of ResolveNeighbourMac.
  void AskForNeighbourMac(const TIpAddress& target);
  void PrepareArpRequest(const TIpAddress& target);
  void WaitForArpAnswer();
  void RestoreCapture(TCaptureHandler* previous, bool reopen);
  std::vector<ComboBox*> AddressFields();
  bool AddressesValid() const;
  void SetField(ComboBox& field, const std::string& text);
  void TakeFieldsIntoLocalNetwork();
  void ShowModal();
  void EnsureTimers();
  void Wait(uint32_t ms);
  void RefuseWithoutAdapter(bool showErrors, const std::string& what);
  bool ResolveWithRetry(const std::string& displayName, const TIpAddress& target, bool showError);
  TMacAddress* NeighbourMacFor(const TIpAddress& ip, Edit** display);
  void ShowMac(Edit& display, const TMacAddress& mac);
  void TakeAnswer();
  void Notice(bool showErrors, MsgIcon icon, const std::string& text);

  Services services_;
  TChosenAdapterAccess& adapter_;
  TOsIpConfigSource& os_;
  TAdapterState& link_;
  std::string programDir_;
  TNetworkConfigTexts texts_;
  TArpReplyCatcher catcher_;
  std::unique_ptr<Timer> timerSendArp_;
  std::unique_ptr<Timer> timerWaitingForArp_;
  int lampPicture_ = -1;
  int lastStatus_ = -1;
  int subscription_ = 0;
  bool settingFields_ = false;
  bool resolving_ = false;
  int arpRequestsSent_ = 0;
  TIpAddress target_ = NoIp;
  uint8_t request_[64] = {};
  std::size_t requestLength_ = 0;
};

}  // namespace corv
