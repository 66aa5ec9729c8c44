/*
 * Builds the adapter table from getifaddrs and the text of the routing table. The first pass makes
 * one entry per non-loopback Ethernet link-layer address, keyed by interface index. The second
 * fills in the first IPv4 address and mask, found by interface name. Last comes the first default
 * gateway that DefaultGatewaysFromRouteTable finds for that name. The index-keyed map gives the
 * result its order.
 */
#include "packet/os_adapter_table.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "common/file_routines.h"

namespace corv {

namespace {

std::string IpText(const sockaddr* sa) {
  const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
  // The sockaddr holds the address in network order, which is dotted order, so it is read as bytes
  // rather than as a number.
  return IpToText(IpFromBytes(reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr)));
}

std::string ReadRouteTable() {
  // The thread-self file follows the calling thread's namespace, and the process-wide file is the
  // fallback. If neither can be read, the empty text yields no gateways.
  for (const char* path : {"/proc/thread-self/net/route", "/proc/self/net/route"}) {
    WholeFile table = ReadWholeFileChecked(path);
    if (table.Ok()) return std::move(table.Content);
  }
  return {};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DefaultGatewaysFromRouteTable(const std::string& table) {
  constexpr unsigned long kRouteGateway = 0x2;  // RTF_GATEWAY
  std::vector<std::pair<std::string, std::string>> result;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags;
    if (!(fields >> name >> destination >> gateway >> flags)) continue;
    char* end = nullptr;
    const unsigned long dest = std::strtoul(destination.c_str(), &end, 16);
    // Only default routes (destination 0) count. A field that is not entirely hexadecimal skips
    // the line.
    if (*end != '\0' || dest != 0) continue;
    const unsigned long via = std::strtoul(gateway.c_str(), &end, 16);
    if (*end != '\0') continue;
    const unsigned long bits = std::strtoul(flags.c_str(), &end, 16);
    if (*end != '\0' || (bits & kRouteGateway) == 0 || via == 0) continue;
    // The kernel prints the address as the number its four bytes in network order make
    // in this machine's byte order; laying the number back into memory gives the bytes.
    const uint32_t raw = static_cast<uint32_t>(via);
    TIpAddress ip{};
    std::memcpy(ip.b.data(), &raw, 4);
    result.emplace_back(name, IpToText(ip));
  }
  return result;
}

std::vector<TOsAdapterEntry> ReadOsAdapterTable() {
  std::map<int, TOsAdapterEntry> byIndex;
  std::map<std::string, int> indexOf;
  ifaddrs* list = nullptr;
  // If getifaddrs fails, the table is empty.
  if (getifaddrs(&list) != 0) return {};
  // First the link-layer entries: they give the adapters, their index and MAC.
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_hatype != ARPHRD_ETHER) continue;
    TOsAdapterEntry entry;
    entry.AdapterName = a->ifa_name;
    // Other address lengths leave Mac all zero.
    if (ll->sll_halen == 6) entry.Mac = MacFromBytes(ll->sll_addr);
    byIndex[ll->sll_ifindex] = entry;
    indexOf[entry.AdapterName] = ll->sll_ifindex;
  }
  // Then the first IPv4 address of each.
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    // AF_INET entries carry no index, so the name recorded in the first pass leads to the entry.
    // Addresses of interfaces skipped there are ignored.
    const auto found = indexOf.find(a->ifa_name);
    if (found == indexOf.end()) continue;
    TOsAdapterEntry& entry = byIndex[found->second];
    // A later IPv4 address of the same interface is skipped, so the first one listed wins.
    if (!entry.IpAddress.empty()) continue;
    entry.IpAddress = IpText(a->ifa_addr);
    if (a->ifa_netmask != nullptr) entry.IpMask = IpText(a->ifa_netmask);
  }
  freeifaddrs(list);
  for (const auto& [name, gateway] : DefaultGatewaysFromRouteTable(ReadRouteTable())) {
    const auto found = indexOf.find(name);
    if (found == indexOf.end()) continue;
    TOsAdapterEntry& entry = byIndex[found->second];
    // Only the first default gateway listed for an interface is kept.
    if (entry.Gateway.empty()) entry.Gateway = gateway;
  }
  std::vector<TOsAdapterEntry> table;
  table.reserve(byIndex.size());
  for (auto& [index, entry] : byIndex) table.push_back(std::move(entry));
  return table;
}

}  // namespace corv
