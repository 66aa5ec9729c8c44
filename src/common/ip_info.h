#pragma once
// The station's network adapters as the operating system has configured them: name,
// hardware address, IPv4 addresses with their masks, default gateways and, where the
// system keeps a DHCP lease for the adapter, its DHCP server.
//
// Sources: getifaddrs for the interfaces, their link-layer addresses and IPv4
// addresses; /proc/net/route for the default gateways; the lease files of
// systemd-networkd, NetworkManager and dhclient for DHCP. Linux has no adapter
// description, so the description is the interface name. The loopback interface is
// not an adapter and is left out. WINS does not exist here: HaveWins stays false.
//
// Any thread: construction reads the system; the object is then plain data.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corv {

// An IPv4 address and its mask as dotted texts (each at most 16 characters).
struct TInfoIPAddress {
  std::string Address;
  std::string Mask;
  // Address "/" Mask; empty when both are empty.
  std::string Text() const;
};

struct TAdapter {
  std::string AdapterName;          // the interface name ("eth0"), at most 260 characters
  std::string Description;          // at most 132 characters
  std::vector<uint8_t> Address;     // hardware address, at most 8 bytes (6 for Ethernet)
  std::string AddressText;          // two upper-case hex digits per byte joined by ":"
  int Index = 0;                    // the interface index
  int Type = 0;                     // the link type (ARPHRD_*, 1 = Ethernet)
  bool DhcpEnabled = false;         // a current DHCP lease is known for an address of the adapter
  TInfoIPAddress CurrentIpAddress;  // the first of IpAddressList, empty when none
  std::vector<TInfoIPAddress> IpAddressList;
  std::vector<TInfoIPAddress> GatewayList;
  TInfoIPAddress DhcpServer;  // with mask 255.255.255.255; empty unless DhcpEnabled
  bool HaveWins = false;
  TInfoIPAddress PrimaryWinsServer;
  TInfoIPAddress SecondaryWinsServer;
};

class TIPInfo {
 public:
  // Reads the adapters of this station. When the interface list cannot be read the
  // list stays empty and Error() gives the errno.
  TIPInfo();
  explicit TIPInfo(std::vector<TAdapter> adapters) : adapters_(std::move(adapters)) {}

  const std::vector<TAdapter>& Adapters() const { return adapters_; }
  int Error() const { return error_; }

 private:
  std::vector<TAdapter> adapters_;
  int error_ = 0;
};

// --- The pieces, with the system's answers given, for tests ---

// "02:FC:00:00:00:01"
std::string HardwareAddressText(const std::vector<uint8_t>& bytes);

// One interface as getifaddrs shows it.
struct SystemInterface {
  std::string Name;
  int Index = 0;
  int Type = 0;
  bool Loopback = false;
  std::vector<uint8_t> HardwareAddress;
  std::vector<TInfoIPAddress> Addresses;
};

// A default route of /proc/net/route: the interface and the gateway's dotted address.
struct DefaultGateway {
  std::string Interface;
  std::string Gateway;
};
// The default routes (destination and mask 0, flags up and gateway) in file order.
// Lines that do not parse are skipped.
std::vector<DefaultGateway> DefaultGatewaysFromProcNetRoute(std::string_view content);

// What a lease file says: the address leased and the server that leased it.
struct DhcpLease {
  std::string Address;
  std::string Server;
};
// A systemd-networkd (or NetworkManager internal client) lease file: the ADDRESS= and
// SERVER_ADDRESS= lines. Empty fields when missing.
DhcpLease LeaseFromNetworkdFile(std::string_view content);
// A dhclient lease file: the last "lease { ... }" block for interfaceName, its
// "fixed-address" and "option dhcp-server-identifier". Empty fields when none.
DhcpLease LeaseFromDhclientFile(std::string_view content, std::string_view interfaceName);

// The adapters from the interfaces (loopback left out, in index order), their default
// gateways, and the leases that leaseOf finds for an interface. A lease counts only
// when its address is one of the interface's addresses now (an old lease file of an
// adapter configured by hand since is no DHCP).
using LeaseLookup = std::function<std::vector<DhcpLease>(const SystemInterface&)>;
std::vector<TAdapter> BuildAdapters(std::vector<SystemInterface> interfaces,
                                    const std::vector<DefaultGateway>& gateways, const LeaseLookup& leaseOf);

}  // namespace corv
