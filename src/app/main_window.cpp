/*
 * Builds the main window's controls and routes their clicks to the sender, the receiver and the
 * other windows reached through MainWindowLinks. SetLinks decides what the user can use: a command
 * whose link exists is enabled with an empty hint, any other is disabled with a "Not available in
 * this version" hint. The constructor passes empty links, so every linked command starts disabled
 * until real links arrive. The click handlers drive the single tests through the sender and
 * receiver ports. Echo-only mode is kept in a shared atomic flag when one is linked, else in the
 * window's own field. StopSingleTests pauses on the services' clock between its steps.
 */
#include "app/main_window.h"

#include <utility>

#include "common/wait_milliseconds.h"

namespace corv {

namespace {
// The pause after each step StopSingleTests actually performs.
constexpr uint32_t kStopWaitMs = 250;
}

TFormCorvameterMain::TFormCorvameterMain(const Services& services)
    : Form("FormCorvameterMain", "Corvameter"),
      BtnTestWithEcho(*this, "BtnTestWithEcho", "&Test with Echo"),
      BtnSender(*this, "BtnSender", "&Sender"),
      BtnReceiver(*this, "BtnReceiver", "&Receiver"),
      BtnEcho(*this, "BtnEcho", "&Echo only"),
      BtnNetworkTests(*this, "BtnNetworkTests", "&Network Tests"),
      BtnInfo(*this, "BtnInfo", "&Info"),
      PanelLogo(*this, "PanelLogo", "Corv"),
      MenuItemNetworkTests(*this, "MenuItemNetworkTests", "&Network Tests"),
      MenuItemNetworkConfiguration(*this, "MenuItemNetworkConfiguration", "Network Configuration"),
      MenuItemConfig(*this, "MenuItemConfig", "&Configuration"),
      MenuItemAddressScanner(*this, "MenuItemAddressScanner", "Scan for Addresses able to echo"),
      MenuItemWebServerforMirrix(*this, "MenuItemWebServerforMirrix", "Web Server for Mirrix"),
      MenuItemExit(*this, "MenuItemExit", "&Exit"),
      MenuItemViewNDISInterfaceStatus(*this, "MenuItemViewNDISInterfaceStatus", "&NDIS Interface Status", true),
      MenuItemViewWizard(*this, "MenuItemViewWizard", "Program Wizard (in German)"),
      MenuItemViewLog(*this, "MenuItemViewLog", "Program Log"),
      MenuItemViewHTMLHelp(*this, "MenuItemViewHTMLHelp", "HTML &Helpfile"),
      MenuItemFirstStepsGerman(*this, "MenuItemFirstStepsGerman", "First Steps (German)"),
      MenuItemInfo(*this, "MenuItemInfo", "&Info"),
      StatusBarMain(*this, "StatusBarMain"),
      services_(services) {
  // These handlers are fixed; the commands in SetLinks' wire get their OnClick from the links
  // instead.
  BtnTestWithEcho.OnClick = [this] { BtnTestWithEchoClick(); };
  BtnSender.OnClick = [this] { BtnSenderClick(); };
  BtnReceiver.OnClick = [this] { BtnReceiverClick(); };
  BtnEcho.OnClick = [this] { BtnEchoClick(); };
  BtnNetworkTests.OnClick = [this] { BtnNetworkTestsClick(); };
  MenuItemNetworkTests.OnClick = [this] { BtnNetworkTestsClick(); };
  MenuItemViewNDISInterfaceStatus.OnClick = [this] { MenuItemViewNDISInterfaceStatusClick(); };
  MenuItemViewHTMLHelp.OnClick = [this] { MenuItemViewHTMLHelpClick(); };
  MenuItemFirstStepsGerman.OnClick = [this] { MenuItemFirstStepsGermanClick(); };
  PanelLogo.OnClick = [this] { PanelLogoClick(); };
  PanelLogo.SetHint("About Corv");
  SetLinks({});
}

// For example, "the sender window" gives the hint "Not available in this version: the sender
// window.".
void TFormCorvameterMain::NotYet(Control& control, const std::string& what) {
  control.SetEnabled(false);
  control.SetHint("Not available in this version: " + what + ".");
}

void TFormCorvameterMain::SetLinks(MainWindowLinks links) {
  // Links can be set again; a later call re-enables commands whose target has since appeared.
  links_ = std::move(links);
  // The windows of these commands come with later versions of the program.
  const bool sender = links_.Sender != nullptr;
  const bool receiver = links_.Receiver != nullptr;
  const auto offer = [this](Button& button, bool there, const std::string& what) {
    if (there) {
      button.SetEnabled(true);
      button.SetHint("");
    } else {
      NotYet(button, what);
    }
  };
  // Test with echo needs both ports, because its click opens the sender and then the receiver.
  offer(BtnTestWithEcho, sender && receiver, "the test with echo needs the sender and the receiver");
  offer(BtnSender, sender, "the sender window");
  offer(BtnReceiver, receiver, "the receiver window");
  offer(BtnEcho, receiver, "echo-only mode needs the receiver");
  // A std::function converts to true only when it holds a target.
  offer(BtnNetworkTests, static_cast<bool>(links_.ShowNetworkTests), "the test sequences window");
  if (links_.ShowNetworkTests) {
    MenuItemNetworkTests.SetEnabled(true);
    MenuItemNetworkTests.SetHint("");
  } else {
    NotYet(MenuItemNetworkTests, "the test sequences window");
  }
  NotYet(MenuItemViewWizard, "the program wizard");

  // The lambda takes auto so it serves both Buttons and MenuItems; it captures nothing, so the
  // window is passed in as self for NotYet.
  const auto wire = [](auto& control, const std::function<void()>& action, const std::string& what, auto* self) {
    if (action) {
      control.OnClick = action;
      control.SetEnabled(true);
      control.SetHint("");
    } else {
      self->NotYet(control, what);
    }
  };
  wire(MenuItemViewLog, links_.ShowLog, "the program log", this);
  wire(MenuItemConfig, links_.ShowConfiguration, "the configuration window", this);
  wire(MenuItemNetworkConfiguration, links_.ShowNetworkConfiguration, "the network configuration window", this);
  wire(BtnInfo, links_.ShowProductInfo, "the product information", this);
  wire(MenuItemInfo, links_.ShowProductInfo, "the product information", this);
  wire(MenuItemExit, links_.Exit, "exit", this);
  wire(MenuItemAddressScanner, links_.ShowAddressScanner, "the address scanner", this);
  wire(MenuItemWebServerforMirrix, links_.ShowWebServer, "the web server for mirrix", this);
  // This item keeps its constructor handler (which toggles the check mark) and is only enabled
  // here.
  MenuItemViewNDISInterfaceStatus.SetEnabled(static_cast<bool>(links_.ShowInterfaceStatus));
  MenuItemViewNDISInterfaceStatus.SetHint(
      links_.ShowInterfaceStatus ? "" : "Not available in this version: the interface status window.");
  // The help item and the logo both open the manual in a browser, so both depend on OpenInBrowser.
  MenuItemViewHTMLHelp.SetEnabled(static_cast<bool>(links_.OpenInBrowser));
  PanelLogo.SetEnabled(static_cast<bool>(links_.OpenInBrowser));
  MenuItemFirstStepsGerman.SetEnabled(static_cast<bool>(links_.OpenDocument));
}

void TFormCorvameterMain::StopSingleTests() {
  // A step whose condition is false costs no wait; for example, a receiver that is running and
  // shown, with the sender idle, makes two steps and waits 500 ms.
  const auto step = [this](bool condition, auto action) {
    if (!condition) return;
    action();
    WaitMilliseconds(services_.clock, services_.scheduler, kStopWaitMs);
  };
  // The adapter is closed first and without a pause; its open state is checked only when both
  // adapter links exist.
  if (links_.AdapterOpen && links_.CloseAdapter && links_.AdapterOpen()) links_.CloseAdapter();
  if (TReceiverPort* r = links_.Receiver) {
    step(r->Running(), [r] { r->StopReceiving(); });
    step(r->ReceiverShown(), [r] { r->CloseReceiver(); });
  }
  if (TSenderPort* s = links_.Sender) {
    step(s->SenderRunning(), [s] { s->StopSending(); });
    step(s->SenderShown(), [s] { s->CloseSender(); });
  }
}

void TFormCorvameterMain::SetEchoOnlyMode(bool on) {
  echoOnlyMode_ = on;
  // With a shared flag both places are written, and EchoOnlyMode reads the flag.
  if (links_.EchoOnlyModeFlag) links_.EchoOnlyModeFlag->store(on);
}

void TFormCorvameterMain::ResetButtonPictures() {
  BtnSender.SetColor(DefaultColor);
  BtnTestWithEcho.SetColor(DefaultColor);
}

void TFormCorvameterMain::BtnTestWithEchoClick() {
  // The sender's window comes first, so the receiver click below can see a running sender and
  // start receiving.
  BtnSenderClick();
  BtnReceiverClick();
}

void TFormCorvameterMain::BtnSenderClick() {
  if (links_.Sender) links_.Sender->ShowSender();
}

void TFormCorvameterMain::BtnReceiverClick() {
  TReceiverPort* receiver = links_.Receiver;
  if (receiver == nullptr) return;
  receiver->ShowReceiver();
  // Receiving starts automatically only when the sender already runs and the receiver is idle.
  if (links_.Sender && links_.Sender->SenderRunning() && !receiver->Running()) receiver->StartReceiving();
}

void TFormCorvameterMain::BtnEchoClick() {
  TSenderPort* sender = links_.Sender;
  TReceiverPort* receiver = links_.Receiver;
  // A running sender is stopped, so the station only echoes.
  if (sender && sender->SenderRunning()) {
    // The sender's window is shown around its stop, as a user would stop it.
    sender->ShowSender();
    sender->StopSending();
    sender->HideSender();
  }
  if (receiver && !receiver->Running()) {
    receiver->ShowReceiver();
    // Checked after the show: showing the receiver clears the switch while the sender is
    // set to an IP destination type, and an echo station must echo whatever that is.
    receiver->SetEcho(true);
    receiver->StartReceiving();
    receiver->HideReceiver();
  } else if (receiver) {
    receiver->SetEcho(true);
  }
  // The title becomes "<own MAC>: <echoed frames>", with 0 when no count is linked; nothing
  // changes when the adapter is closed.
  if (links_.AdapterOpen && links_.AdapterOpen()) {
    if (links_.MinimizeApplication) links_.MinimizeApplication();
    if (links_.SetApplicationTitle && links_.OwnMacText)
      links_.SetApplicationTitle(links_.OwnMacText() + ": " +
                                 std::to_string(links_.EchoedFrames ? links_.EchoedFrames() : 0));
  }
  // Set last: showing the windows above clears it.
  SetEchoOnlyMode(true);
}

void TFormCorvameterMain::BtnNetworkTestsClick() {
  // Without the link nothing is stopped or shown.
  if (!links_.ShowNetworkTests) return;
  // The runner drives the sender and the receiver itself: no single test may run beside it.
  StopSingleTests();
  links_.ShowNetworkTests();
}

void TFormCorvameterMain::MenuItemViewNDISInterfaceStatusClick() {
  if (!links_.ShowInterfaceStatus) return;
  // The check mark is toggled first, so the window receives the new state.
  MenuItemViewNDISInterfaceStatus.SetChecked(!MenuItemViewNDISInterfaceStatus.Checked());
  links_.ShowInterfaceStatus(MenuItemViewNDISInterfaceStatus.Checked());
}

void TFormCorvameterMain::MenuItemViewHTMLHelpClick() {
  // ProgramDir ends with "/", so appending the relative path gives a full path.
  if (links_.OpenInBrowser) links_.OpenInBrowser(links_.ProgramDir + "HELP/Corv-E.htm");
}

void TFormCorvameterMain::MenuItemFirstStepsGermanClick() {
  const std::string path = links_.ProgramDir + "HELP/Corvameter VoIP.pdf";
  // The document opens only when all three links exist and the file is there; otherwise the click
  // does nothing.
  if (links_.OpenDocument && links_.FileExists && links_.FileExists(path)) links_.OpenDocument(path);
}

void TFormCorvameterMain::PanelLogoClick() {
  // The maker's page is the manual's page about the product: it needs no network.
  if (links_.OpenInBrowser) links_.OpenInBrowser(links_.ProgramDir + "HELP/Corv-E.htm#About");
}

}  // namespace corv
