/*
 * Builds the information window's buttons and fills its list. The button's caption and picture
 * follow whether the autostart entry exists: they are read from the entry on every show and
 * flipped after each successful change, and OnViewChange tells the view each time. MirrixInfoLines
 * turns the station's names and adapters into the text lines the main window puts into
 * ListBoxInfo.
 */
#include "responder/form_info.h"

#include <utility>

namespace corv {

TFormInfo::TFormInfo(Autostart autostart, std::function<void(const std::string&)> onException)
    : Form("FormInfo", "Corvameter UDP Echo Info"),
      ListBoxInfo(*this, "ListBoxInfo"),
      BtnAutoStart(*this, "BtnAutoStart", kPutInAutostart),
      BtnClose(*this, "BtnClose", "OK"),
      autostart_(std::move(autostart)),
      onException_(std::move(onException)) {
  BtnAutoStart.OnClick = [this] { BtnAutoStartClick(); };
  BtnClose.OnClick = [this] { BtnCloseClick(); };
}

void TFormInfo::ShowAutostartState(bool exists) {
  BtnAutoStart.SetCaption(exists ? kRemoveFromAutostart : kPutInAutostart);
  autoStartPicture_ = exists ? 0 : 1;
  if (OnViewChange) OnViewChange();
}

void TFormInfo::OnShow() {
  ShowAutostartState(autostart_.AutostartExists());
}

void TFormInfo::BtnAutoStartClick() {
  const bool exists = autostart_.AutostartExists();
  // An empty text means success; any other text is the reason the add or remove failed.
  const std::string error = exists ? autostart_.AutostartRemove() : autostart_.AutostartAdd();
  if (!error.empty()) {
    // The button keeps its caption: nothing changed.
    if (onException_) onException_(error);
    return;
  }
  // On success the new state is taken as the opposite of the one read before the change; the entry
  // is not asked again.
  ShowAutostartState(!exists);
}

std::vector<std::string> MirrixInfoLines(const std::string& computerName, const std::string& userName,
                                         const TIPInfo& adapters) {
  std::vector<std::string> lines = {
      "Corvameter UDP Echo - Version 1.03 08.11.2004", "", "Computername: " + computerName, "User: " + userName, "",
  };
  const std::string rule(75, '-');
  // The rule and the "Mirrix GO" hint are pushed inside this loop, so they follow each adapter's
  // block; with no adapters the list holds only the five heading lines.
  for (const TAdapter& a : adapters.Adapters()) {
    lines.push_back("Name: " + a.Description);
    lines.push_back("HWAddress: " + a.AddressText);
    std::string addresses = "IP Address(es): ";
    for (const TInfoIPAddress& ip : a.IpAddressList) addresses += "   " + ip.Text();
    lines.push_back(addresses);
    std::string gateways = "Gateway(s): ";
    for (const TInfoIPAddress& g : a.GatewayList) gateways += "   " + g.Text();
    lines.push_back(gateways);
    if (a.DhcpEnabled) lines.push_back("DHCP Server: " + a.DhcpServer.Text());
    lines.push_back("");
    lines.push_back(rule);
    lines.push_back("Use \"Mirrix GO\" to start echoing packets");
    lines.push_back("automatically on program start.");
    lines.push_back(rule);
  }
  return lines;
}

}  // namespace corv
