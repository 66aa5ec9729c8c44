#pragma once
// The Linux stand-in for "ipconfig /all": the station's IP configuration written as
// ipconfig writes it, English "label . . . : value" lines, a global block with the host
// name first and then one block per adapter, so that the listing parser
// (ipconfig_parser.h) reads it unchanged with the labels of the definitions file's
// "Linux|..." sections (LinuxListingLabels below; resources/IPCONFIG_language_strings.txt).
//
// Sources: TIPInfo (getifaddrs, /proc/net/route, the DHCP lease files) for the
// adapters; the host name up to its first "."; the DNS suffix of /etc/resolv.conf;
// /proc/sys/net/ipv4/ip_forward for "IP Routing Enabled"; the name servers of
// /etc/resolv.conf. Nothing is asked of the network and no program is started.
//
// Per adapter (loopback left out, in interface-index order): Description (the
// interface name), Physical Address (bytes as two upper-case hex digits joined by
// "-"), DHCP Enabled, one IP Address / Subnet Mask pair per IPv4 address, Default
// Gateway (further gateways on continuation lines, as ipconfig lists them), DHCP Server
// (when a lease is known) and DNS-Servers. Linux keeps one list of name servers for
// the station, so every adapter with an IPv4 address lists it. The DNS label is written
// "DNS-Servers" because the parser finds an adapter's DNS server by the fixed label
// "DNS-Server". An adapter without IPv4 address has no address lines; WINS does not
// exist here and has no lines.
//
// Any thread.
#include <string>
#include <string_view>
#include <vector>

#include "common/ip_info.h"
#include "config/ipconfig_parser.h"

namespace corv {

// The English labels this listing is written with (the "Linux|..." sections).
IpconfigLabels LinuxListingLabels();

struct IpconfigSystemView {
  std::string HostName;
  std::string DnsSuffix;
  bool IpRouting = false;
  std::vector<TAdapter> Adapters;
  std::vector<std::string> DnsServers;  // IPv4, in order
};

// The listing of view, lines ending with CR LF; line 0 is empty.
std::string RenderIpconfigListing(const IpconfigSystemView& view);

// The IPv4 "nameserver" entries of resolv.conf content, in order.
std::vector<std::string> NameServersFromResolvConf(std::string_view content);
// The name servers to list: those of /etc/resolv.conf that are not loopback
// addresses; when there are none (only a local stub such as systemd-resolved's
// 127.0.0.53), those of the stub's own upstream file
// (/run/systemd/resolve/resolv.conf), again without loopback addresses.
std::vector<std::string> ChooseDnsServers(std::string_view resolvConf, std::string_view upstreamResolvConf);

// Reads this station's view. False, with the reason, when the adapters cannot be read.
bool ReadIpconfigSystemView(IpconfigSystemView& view, std::string& failure);

// RunIpconfig on Linux: writes the listing of this station to path (atomically).
// False, with the failed step and its reason, when the view cannot be read or the file
// cannot be written (no file is left then).
bool WriteIpconfigListing(const std::string& path, std::string& failure);

}  // namespace corv
