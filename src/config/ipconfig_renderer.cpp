/*
 * Builds an ipconfig-style listing of this Linux station and writes it to a file.
 * ReadIpconfigSystemView fills an IpconfigSystemView from TIPInfo, the host name, /etc/resolv.conf
 * and the kernel's forwarding switch. RenderIpconfigListing turns that view into CR LF lines
 * through the label helpers. WriteIpconfigListing runs both steps and passes the text to
 * WriteFileAtomic. All labels come from LinuxListingLabels, so the writer and the parser use the
 * same words.
 */
#include "config/ipconfig_renderer.h"

#include <arpa/inet.h>
#include <net/if_arp.h>

#include <cstring>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/host_names.h"
#include "common/text.h"

namespace corv {

namespace {

constexpr std::size_t kValueColumn = 39;  // where a value starts, after ": "

// "   Label . . . . . . : value": dots on the odd columns up to the colon's column, as
// ipconfig aligns its labels.
std::string LabelLine(std::string_view label, std::string_view value) {
  std::string line = "   " + std::string(label);
  while (line.size() < kValueColumn - 2) line += (line.size() % 2 == 1) ? '.' : ' ';
  line += ": ";
  line += value;
  return line + "\r\n";
}

// A further value of the label above, under its value.
std::string ContinuationLine(std::string_view value) {
  return std::string(kValueColumn, ' ') + std::string(value) + "\r\n";
}

// A label with its values: the first on the label line, the others below it.
std::string LabelLines(std::string_view label, const std::vector<std::string>& values) {
  // With no values the label is still written, with an empty value, so each adapter block has a
  // Default Gateway line.
  std::string text = LabelLine(label, values.empty() ? std::string() : values.front());
  for (std::size_t i = 1; i < values.size(); ++i) text += ContinuationLine(values[i]);
  return text;
}

std::string AdapterKind(int type) {
  switch (type) {
    case ARPHRD_ETHER: return "Ethernet adapter";
    case ARPHRD_PPP: return "PPP adapter";
    default: return "Tunnel adapter";
  }
}

bool IsIPv4(std::string_view text) {
  in_addr a{};
  return ::inet_pton(AF_INET, std::string(text).c_str(), &a) == 1;
}

bool IsLoopback(const std::string& address) {
  // This is a prefix test, so any address written as "127.x.y.z" counts, not only 127.0.0.1.
  return address.rfind("127.", 0) == 0;
}

std::vector<std::string> WithoutLoopback(std::vector<std::string> servers) {
  std::vector<std::string> result;
  for (auto& s : servers) {
    if (!IsLoopback(s)) result.push_back(std::move(s));
  }
  return result;
}

}  // namespace

IpconfigLabels LinuxListingLabels() {
  IpconfigLabels l;
  l.Host = "Host Name";
  l.Dns = "DNS-Servers";
  l.Node = "Node Type";
  l.Scope = "NetBIOS Scope ID";
  l.Routing = "IP Routing Enabled";
  l.WinsProxy = "WINS Proxy Enabled";
  l.NetBios = "NetBIOS over Tcpip";
  l.Description = "Description";
  l.Mac = "Physical Address";
  l.Dhcp = "DHCP Enabled";
  l.Ip = "IP Address";
  l.Subnet = "Subnet Mask";
  l.Gateway = "Default Gateway";
  l.DhcpServer = "DHCP Server";
  l.PrimaryWins = "Primary WINS Server";
  l.SecondaryWins = "Secondary WINS Server";
  l.ValidFrom = "Lease Obtained";
  l.ValidUntil = "Lease Expires";
  return l;
}

std::string RenderIpconfigListing(const IpconfigSystemView& view) {
  const IpconfigLabels l = LinuxListingLabels();
  std::string text = "\r\nLinux IP Configuration\r\n\r\n";
  text += LabelLine(l.Host, view.HostName);
  text += LabelLine("Primary Dns Suffix", view.DnsSuffix);
  // Node type and WINS proxy have no Linux source and are written as fixed values.
  text += LabelLine(l.Node, "Unknown");
  text += LabelLine(l.Routing, view.IpRouting ? "Yes" : "No");
  text += LabelLine(l.WinsProxy, "No");
  for (const TAdapter& a : view.Adapters) {
    text += "\r\n" + AdapterKind(a.Type) + " " + a.AdapterName + ":\r\n\r\n";
    text += LabelLine("Connection-specific DNS Suffix", view.DnsSuffix);
    text += LabelLine(l.Description, a.Description);
    // Colons become dashes, so "00:1A:2B:3C:4D:5E" is listed as "00-1A-2B-3C-4D-5E".
    std::string mac = a.AddressText;
    for (char& c : mac) {
      if (c == ':') c = '-';
    }
    text += LabelLine(l.Mac, mac);
    text += LabelLine(l.Dhcp, a.DhcpEnabled ? "Yes" : "No");
    // Each IPv4 address gets its own address and mask pair, in list order; an adapter with none
    // has no address lines.
    for (const TInfoIPAddress& ip : a.IpAddressList) {
      text += LabelLine(l.Ip, ip.Address);
      text += LabelLine(l.Subnet, ip.Mask);
    }
    std::vector<std::string> gateways;
    for (const TInfoIPAddress& g : a.GatewayList) gateways.push_back(g.Address);
    text += LabelLines(l.Gateway, gateways);
    if (a.DhcpEnabled && !a.DhcpServer.Address.empty()) text += LabelLine(l.DhcpServer, a.DhcpServer.Address);
    // The station-wide name servers go only under adapters with an IPv4 address, and nothing is
    // written when the list is empty.
    if (!a.IpAddressList.empty() && !view.DnsServers.empty()) text += LabelLines(l.Dns, view.DnsServers);
  }
  return text;
}

std::vector<std::string> NameServersFromResolvConf(std::string_view content) {
  std::vector<std::string> servers;
  for (std::string_view line : SplitLines(content)) {
    // Carriage returns count as separators, so files with CR LF line ends still give clean words.
    // Lines with fewer than two words, other keywords, or non-IPv4 values such as IPv6 servers are
    // skipped.
    const auto words = SplitWords(line, " \t\r");
    if (words.size() >= 2 && words[0] == "nameserver" && IsIPv4(words[1])) servers.emplace_back(words[1]);
  }
  return servers;
}

std::vector<std::string> ChooseDnsServers(std::string_view resolvConf, std::string_view upstreamResolvConf) {
  std::vector<std::string> servers = WithoutLoopback(NameServersFromResolvConf(resolvConf));
  if (servers.empty()) servers = WithoutLoopback(NameServersFromResolvConf(upstreamResolvConf));
  return servers;
}

bool ReadIpconfigSystemView(IpconfigSystemView& view, std::string& failure) {
  const TIPInfo info;
  if (info.Error() != 0) {
    failure = "getifaddrs (" + std::string(std::strerror(info.Error())) + ")";
    return false;
  }
  // The view is reset only after the adapters were read, so on failure the caller's view is
  // untouched.
  view = {};
  view.Adapters = info.Adapters();
  view.HostName = ComputerName();
  // The file is read once and serves both the DNS suffix and the name servers.
  const std::string resolvConf = ReadWholeFile("/etc/resolv.conf");
  view.DnsSuffix = ResolvConfDomain(resolvConf);
  // Trim strips the trailing newline, so "1\n" means routing is on; any other content means off.
  view.IpRouting = Trim(ReadWholeFile("/proc/sys/net/ipv4/ip_forward")) == "1";
  view.DnsServers = ChooseDnsServers(resolvConf, ReadWholeFile("/run/systemd/resolve/resolv.conf"));
  return true;
}

bool WriteIpconfigListing(const std::string& path, std::string& failure) {
  IpconfigSystemView view;
  if (!ReadIpconfigSystemView(view, failure)) return false;
  std::string error;
  if (!WriteFileAtomic(path, RenderIpconfigListing(view), error)) {
    failure = "writing the IP configuration listing (" + error + ")";
    return false;
  }
  return true;
}

}  // namespace corv
