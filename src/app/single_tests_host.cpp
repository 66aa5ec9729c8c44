/*
 * Adapts the main window form, the network configuration window and the run-kind UI to the ports
 * the single tests call, with each port method forwarding to one of the three references held
 * since construction. Ports hands out this one object as both the main-window port and the
 * network-configuration port, next to the frame-number log the caller passes in.
 */
#include "app/single_tests_host.h"

namespace corv {

namespace {

// Each listed picture has a fixed colour for a main window button; any other picture value falls
// to DefaultColor.
Rgb PictureColour(TButtonPicture picture) {
  switch (picture) {
    case TButtonPicture::Green: return 0x00C000;
    case TButtonPicture::Red: return 0xFF0000;
    case TButtonPicture::Grey: return 0xA0A0A0;
    default: return DefaultColor;
  }
}

}  // namespace

TCorvSingleTestsHost::TCorvSingleTestsHost(TFormCorvameterMain& main, TFormNetworkConfigSnoop& networkConfig,
                                           RunKindUi& ui)
    : main_(main), networkConfig_(networkConfig), ui_(ui) {}

TSingleTestsHost TCorvSingleTestsHost::Ports(TFrameNumLogPort& frameNumLog) {
  TSingleTestsHost ports;
  // One object serves both ports because it implements both interfaces; frameNumLog is stored only
  // by address, so it must outlive the returned ports.
  ports.Main = this;
  ports.NetworkConfig = this;
  ports.FrameNumLog = &frameNumLog;
  return ports;
}

void TCorvSingleTestsHost::ResetMainButtons() {
  main_.ResetButtonPictures();
}

void TCorvSingleTestsHost::SetMainButtonPictures(const TMainButtonPictures& pictures) {
  main_.BtnSender.SetColor(PictureColour(pictures.Sender));
  main_.BtnReceiver.SetColor(PictureColour(pictures.Receiver));
  main_.BtnEcho.SetColor(PictureColour(pictures.Echo));
  main_.BtnTestWithEcho.SetColor(PictureColour(pictures.TestWithEcho));
}

void TCorvSingleTestsHost::SetMainMenuLocked(bool locked) {
  // The lock only takes effect while the menu item's hint is empty; with a hint set, the item's
  // enabled state is left as it is, whatever locked says.
  if (main_.MenuItemNetworkConfiguration.Hint().empty()) main_.MenuItemNetworkConfiguration.SetEnabled(!locked);
}

void TCorvSingleTestsHost::SetApplicationTitle(const std::string& title) {
  ui_.SetApplicationTitle(title);
}

void TCorvSingleTestsHost::ShowNetworkConfigModal() {
  ui_.RunNetworkConfigModal(networkConfig_);
}

bool TCorvSingleTestsHost::ResolveGateway() {
  networkConfig_.CheckGateway(false);
  // The result is read from the gateway MAC that the check leaves in the local network settings:
  // true only when it differs from NoMac.
  return networkConfig_.LocalNetwork.GatewayMac != NoMac;
}

}  // namespace corv
