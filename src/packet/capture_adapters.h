#pragma once
// The adapters the capture engine offers: the packet-capture library's device list,
// reduced to the machine's real Ethernet interfaces.
//
// The library also lists pseudo-devices (any, nflog, nfqueue, dbus-*, bluetooth-monitor,
// usbmon*), the loopback interface and, after setns() into another network namespace,
// interfaces of the namespace the process started in (the library reads
// /sys/class/net, which does not follow setns()). None of them can carry test frames, so
// an entry is kept only when an Ethernet interface of that name exists in the calling
// thread's namespace. The library gives no description for real interfaces; each kept
// entry gets a readable one built from its name, MAC address and IPv4 address.
//
// Any thread; the answer is for the calling thread's network namespace.
#include <string>
#include <vector>

#include "frames/eth_addr.h"

namespace corv {

struct TAdapterList {
  std::vector<std::string> Names;         // capture-library names (the interface names)
  std::vector<std::string> Descriptions;  // parallel to Names
  bool Ok = true;
  std::string Error;  // the library's error text when the listing failed
};

// Lists the adapters in the library's order.
TAdapterList ListCaptureAdapters();

// "veth0 - 02-00-0a-00-00-01 - 10.0.0.1"; without an IPv4 address the last part reads
// "no IPv4 address".
std::string AdapterDescriptionText(const std::string& name, const TMacAddress& mac, const TIpAddress& ip);

}  // namespace corv
