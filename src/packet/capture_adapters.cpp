/*
 * Asks the capture library for its device list, drops loopback devices and names that are not
 * Ethernet interfaces, and returns the kept names in library order with a parallel description
 * built from each name, the MAC read through an interface query and the device's first IPv4
 * address.
 */
#include "packet/capture_adapters.h"

#include <netinet/in.h>
#include <pcap/pcap.h>
#include <sys/socket.h>

#include "packet/interface_queries.h"

namespace corv {

namespace {

// Returns the first AF_INET address in the device's list, or NoIp when it has none.
TIpAddress FirstIpv4(const pcap_if_t* device) {
  for (const pcap_addr_t* a = device->addresses; a != nullptr; a = a->next) {
    if (a->addr != nullptr && a->addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->addr);
      return IpFromBytes(reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr));
    }
  }
  return NoIp;
}

}  // namespace

std::string AdapterDescriptionText(const std::string& name, const TMacAddress& mac, const TIpAddress& ip) {
  return name + " - " + MacToDashText(mac) + " - " + (ip == NoIp ? std::string("no IPv4 address") : IpToText(ip));
}

TAdapterList ListCaptureAdapters() {
  TAdapterList list;
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* devices = nullptr;
  // On failure the list comes back empty, with Ok false and the library's error text.
  if (pcap_findalldevs(&devices, error) != 0) {
    list.Ok = false;
    list.Error = error;
    return list;
  }
  for (const pcap_if_t* d = devices; d != nullptr; d = d->next) {
    if ((d->flags & PCAP_IF_LOOPBACK) != 0 || !IsEthernetInterface(d->name)) continue;
    TMacAddress mac{};
    TInterfaceQuery query(d->name);
    // When the query cannot open the interface, the all-zero MAC stays in the description.
    if (query.Opened()) query.CurrentMac(mac);
    list.Names.emplace_back(d->name);
    list.Descriptions.push_back(AdapterDescriptionText(d->name, mac, FirstIpv4(d)));
  }
  // Safe to free here because the names were already copied into strings.
  pcap_freealldevs(devices);
  return list;
}

}  // namespace corv
