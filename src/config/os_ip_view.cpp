/*
 * Builds the window's plain view of the system's IP configuration from the kernel adapter table
 * and /etc/resolv.conf, and finds adapters in it. TIpInfoSource rebuilds the whole view on each
 * refresh, so earlier error lines and anything set on the old view are dropped.
 */
#include "config/os_ip_view.h"

#include <algorithm>

#include "common/file_routines.h"
#include "common/host_names.h"
#include "common/text.h"
#include "frames/eth_addr.h"

namespace corv {

bool TOsIpView::HasErrorKind(int kind) const {
  return std::find(ErrorKinds.begin(), ErrorKinds.end(), kind) != ErrorKinds.end();
}

int TOsIpView::IndexOfMac(const std::string& macText) const {
  // An empty text never matches, not even an adapter whose hardware address is empty.
  if (macText.empty()) return -1;
  for (std::size_t i = 0; i < Adapters.size(); ++i) {
    if (EqualsNoCase(Adapters[i].HardwareAddress, macText)) return static_cast<int>(i);
  }
  return -1;
}

int TOsIpView::IndexOfDescription(const std::string& description) const {
  const std::string wanted = Trim(description);
  for (std::size_t i = 0; i < Adapters.size(); ++i) {
    if (Trim(Adapters[i].Description) == wanted) return static_cast<int>(i);
  }
  return -1;
}

TOsIpView OsIpViewFromIpInfo(const TIPInfo& info, const std::string& dnsServer) {
  TOsIpView view;
  for (const TAdapter& a : info.Adapters()) {
    // Only adapters with a six-byte hardware address are kept; removing the colons gives 12 hex
    // digits.
    if (a.Address.size() != 6) continue;
    TOsIpAdapter entry;
    entry.Description = a.AdapterName;
    entry.HardwareAddress = RemoveChar(a.AddressText, ':');
    if (!a.IpAddressList.empty()) {
      entry.IpAddress = a.IpAddressList.front().Address;
      entry.SubnetMask = a.IpAddressList.front().Mask;
    }
    if (!a.GatewayList.empty()) entry.Gateway = a.GatewayList.front().Address;
    if (a.DhcpEnabled) entry.DhcpServer = a.DhcpServer.Address;
    // The name server goes only to adapters that got an IPv4 address.
    if (!entry.IpAddress.empty()) entry.DnsServer = dnsServer;
    view.Adapters.push_back(std::move(entry));
  }
  view.VersionName = "Linux";
  return view;
}

std::string FirstIpv4Nameserver(std::string_view resolvConf) {
  for (std::string_view line : SplitLines(resolvConf)) {
    const auto words = SplitWords(line);
    if (words.size() < 2 || words[0] != "nameserver") continue;
    TIpAddress ip{};
    if (TextToIp(words[1], ip)) return std::string(words[1]);
  }
  return {};
}

void TIpInfoSource::RefreshIPConfig() {
  const TIPInfo info;
  view_ = OsIpViewFromIpInfo(info, FirstIpv4Nameserver(ReadWholeFile("/etc/resolv.conf")));
  view_.HostName = ComputerName();
  // The view is built even when the table could not be read. The errno is then added as an error
  // line, with no error kind.
  if (info.Error() != 0) {
    view_.ErrorLines.push_back("The adapter table of the system could not be read (errno " +
                               std::to_string(info.Error()) + ")");
  }
}

}  // namespace corv
