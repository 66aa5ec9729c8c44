#pragma once
// The main window: five entry commands, the menu, the status bar, and the program-wide
// state it owns (echo-only mode, first start). Commands of windows this build does not
// have stay disabled and say so in their hint.
//
// Window thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "common/form.h"
#include "common/services.h"
#include "single/receiver_port.h"
#include "single/sender_port.h"

namespace corv {

// The windows and actions the main window's commands reach; empty ones are not built.
struct MainWindowLinks {
  std::function<void()> ShowLog;
  std::function<void()> ShowProductInfo;
  std::function<void(bool shown)> ShowInterfaceStatus;
  std::function<void()> ShowNetworkConfiguration;
  std::function<void()> ShowConfiguration;
  // The sequence runner's window ("Network Tests"), after the single tests have stopped.
  std::function<void()> ShowNetworkTests;
  // The address scanner, modally.
  std::function<void()> ShowAddressScanner;
  // The echo-agent web server's window (it starts serving when first shown).
  std::function<void()> ShowWebServer;
  std::function<void()> Exit;
  std::function<bool(const std::string& target)> OpenInBrowser;
  std::function<bool(const std::string& target)> OpenDocument;  // the desktop's handler
  std::function<bool(const std::string& path)> FileExists;
  std::string ProgramDir;  // ends with "/"

  // The single tests: without the sender and the receiver their commands stay disabled.
  TSenderPort* Sender = nullptr;
  TReceiverPort* Receiver = nullptr;
  // The capture adapter, closed before the network configuration changes.
  std::function<bool()> AdapterOpen;
  std::function<void()> CloseAdapter;
  std::function<void()> MinimizeApplication;
  std::function<void(const std::string& title)> SetApplicationTitle;
  // The own MAC address as 12 hex digits and the count of echoed frames.
  std::function<std::string()> OwnMacText;
  std::function<uint32_t()> EchoedFrames;
  // Where EchoOnlyMode lives when the capture side shares it (the single-test windows
  // clear it there when they are shown); else the window keeps its own.
  std::atomic<bool>* EchoOnlyModeFlag = nullptr;
};

class TFormCorvameterMain final : public Form {
 public:
  // Stopping the single tests waits on services' clock while the main loop runs.
  explicit TFormCorvameterMain(const Services& services);

  Button BtnTestWithEcho;
  Button BtnSender;
  Button BtnReceiver;
  Button BtnEcho;
  Button BtnNetworkTests;
  Button BtnInfo;
  Button PanelLogo;
  MenuItem MenuItemNetworkTests;
  MenuItem MenuItemNetworkConfiguration;
  MenuItem MenuItemConfig;
  MenuItem MenuItemAddressScanner;
  MenuItem MenuItemWebServerforMirrix;
  MenuItem MenuItemExit;
  MenuItem MenuItemViewNDISInterfaceStatus;
  MenuItem MenuItemViewWizard;
  MenuItem MenuItemViewLog;
  MenuItem MenuItemViewHTMLHelp;
  MenuItem MenuItemFirstStepsGerman;
  MenuItem MenuItemInfo;
  Label StatusBarMain;

  // Connects the commands to what exists; commands without a target stay disabled.
  void SetLinks(MainWindowLinks links);

  void ShowMainStatus(const std::string& text) { StatusBarMain.SetCaption(text); }
  // Closes the adapter and stops/closes receiver and sender, waiting 250 ms after each
  // step that happened (the main loop keeps running meanwhile).
  void StopSingleTests();

  bool EchoOnlyMode() const { return links_.EchoOnlyModeFlag ? links_.EchoOnlyModeFlag->load() : echoOnlyMode_; }
  void SetEchoOnlyMode(bool on);
  bool FirstStart = false;

  // The pictures of the entry buttons back to normal (sender and test with echo idle).
  void ResetButtonPictures();

  void BtnTestWithEchoClick();
  void BtnSenderClick();
  void BtnReceiverClick();
  void BtnEchoClick();
  void BtnNetworkTestsClick();
  void MenuItemViewNDISInterfaceStatusClick();
  void MenuItemViewHTMLHelpClick();
  void MenuItemFirstStepsGermanClick();
  void PanelLogoClick();

 private:
  void NotYet(Control& control, const std::string& what);
  Services services_;
  MainWindowLinks links_;
  bool echoOnlyMode_ = false;
};

}  // namespace corv
