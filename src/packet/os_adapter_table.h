#pragma once
// The operating system's table of network adapters as the local network description
// reads it: per Ethernet adapter its name, MAC address, first IPv4 address with its
// subnet mask, and first default gateway, the addresses as dotted texts (empty when
// there is none).
//
// Read from the kernel through netlink (getifaddrs) and the routing table of the
// calling thread's network namespace (/proc/thread-self/net/route), so it follows
// setns(). The loopback interface is left out.
//
// Any thread.
#include <string>
#include <vector>

#include "frames/eth_addr.h"

namespace corv {

struct TOsAdapterEntry {
  std::string AdapterName;
  TMacAddress Mac{};
  std::string IpAddress;  // "10.0.0.1"
  std::string IpMask;     // "255.255.255.0"
  std::string Gateway;    // "10.0.0.254"
};

// The adapters in the order of their interface index.
std::vector<TOsAdapterEntry> ReadOsAdapterTable();

// The default gateway of each interface from the text of a Linux routing table
// (/proc/net/route): pairs of interface name and dotted gateway text, in table order.
std::vector<std::pair<std::string, std::string>> DefaultGatewaysFromRouteTable(const std::string& table);

}  // namespace corv
