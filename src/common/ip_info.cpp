/*
 * Builds the list of network adapters from Linux sources: getifaddrs for names, hardware and IPv4
 * addresses, /proc/net/route for default gateways, and the lease files of systemd-networkd,
 * NetworkManager and dhclient for DHCP. The parsers take file contents as strings. BuildAdapters
 * joins their results through a lease lookup function, so the TIPInfo constructor only reads the
 * system and passes SystemLeasesOf. When getifaddrs fails, the constructor keeps its errno in
 * error_ and builds no adapters.
 */
#include "common/ip_info.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

// Lengths to which BuildAdapters cuts names, descriptions and hardware addresses.
constexpr std::size_t kMaxNameLength = 260;
constexpr std::size_t kMaxDescriptionLength = 132;
constexpr std::size_t kMaxHardwareAddressLength = 8;
// Gateways and servers are single hosts.
constexpr const char* kHostMask = "255.255.255.255";

std::vector<std::string_view> Fields(std::string_view line) {
  return SplitWords(line, " \t\r");
}

bool ParseHex32(std::string_view text, uint32_t& value) {
  // Base 16 without a "0x" prefix; the end check rejects trailing text, and a value above 32 bits
  // gives an error code, so both return false.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

// The kernel prints each address as the 32-bit word it holds in network byte order,
// read in the host's order: its bytes in memory are the address, first octet first.
std::string DottedFromKernelWord(uint32_t word) {
  in_addr a{};
  std::memcpy(&a.s_addr, &word, sizeof word);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::string Dotted(const sockaddr* sa) {
  // A null or non-IPv4 address, such as a missing netmask, gives an empty string.
  if (sa == nullptr || sa->sa_family != AF_INET) return {};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  return text;
}

bool IsDottedAddress(std::string_view text) {
  in_addr a{};
  // inet_pton needs a NUL-terminated string, hence the copy.
  return ::inet_pton(AF_INET, std::string(text).c_str(), &a) == 1;
}

// "key=value" of a networkd lease line.
std::string_view ValueOf(std::string_view line, std::string_view key) {
  // The key must be followed directly by "=", so key "ADDRESS" does not match an "ADDRESSES="
  // line.
  if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
    return line.substr(key.size() + 1);
  }
  return {};
}

std::vector<SystemInterface> ReadInterfaces(int& error) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    error = errno;
    return {};
  }
  // getifaddrs gives one entry per interface and address family, so entries are merged by name;
  // the map also orders the result by name.
  std::map<std::string, SystemInterface> byName;
  for (const ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
    if (ifa->ifa_name == nullptr) continue;
    SystemInterface& itf = byName[ifa->ifa_name];
    itf.Name = ifa->ifa_name;
    itf.Loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
    // The index is looked up only while it is still 0.
    if (itf.Index == 0) itf.Index = static_cast<int>(::if_nametoindex(ifa->ifa_name));
    // An entry without an address still registers the interface by name and flags.
    if (ifa->ifa_addr == nullptr) continue;
    if (ifa->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
      itf.Type = ll->sll_hatype;
      // sll_halen is capped at the size of sll_addr, so the copy cannot run past the array.
      const std::size_t length = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
      itf.HardwareAddress.assign(ll->sll_addr, ll->sll_addr + length);
    } else if (ifa->ifa_addr->sa_family == AF_INET) {
      // Each IPv4 address is kept with its own netmask.
      itf.Addresses.push_back({Dotted(ifa->ifa_addr), Dotted(ifa->ifa_netmask)});
    }
  }
  ::freeifaddrs(list);
  std::vector<SystemInterface> result;
  for (auto& entry : byName) result.push_back(std::move(entry.second));
  return result;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  // Sorted so leases are gathered in a fixed order; "." and ".." are listed too but never match a
  // lease suffix.
  std::sort(names.begin(), names.end());
  return names;
}

// Every lease this station's DHCP clients keep for the interface.
std::vector<DhcpLease> SystemLeasesOf(const SystemInterface& itf) {
  std::vector<DhcpLease> leases;
  auto add = [&leases](DhcpLease lease) {
    // A lease without an address is dropped, so a missing or unreadable file adds nothing.
    if (!lease.Address.empty()) leases.push_back(std::move(lease));
  };
  // systemd-networkd: one file per interface index.
  add(LeaseFromNetworkdFile(ReadWholeFile("/run/systemd/netif/leases/" + std::to_string(itf.Index))));
  // NetworkManager: "internal-<uuid>-<ifname>.lease" (its own client, networkd form) or
  // "dhclient-<uuid>-<ifname>.lease".
  const std::string nm = "/var/lib/NetworkManager/";
  for (const std::string& name : FilesIn(nm)) {
    // The "-" in front of the name keeps a file for "veth0" from matching "eth0".
    if (!EndsWith(name, "-" + itf.Name + ".lease")) continue;
    if (name.rfind("internal-", 0) == 0) add(LeaseFromNetworkdFile(ReadWholeFile(nm + name)));
    if (name.rfind("dhclient-", 0) == 0) add(LeaseFromDhclientFile(ReadWholeFile(nm + name), itf.Name));
  }
  // ifupdown's dhclient.
  for (const char* folder : {"/var/lib/dhcp/", "/var/lib/dhclient/"}) {
    // The shared dhclient.leases is read as well; LeaseFromDhclientFile keeps only leases whose
    // interface statement names this interface.
    for (const std::string& name : {"dhclient." + itf.Name + ".leases", std::string("dhclient.leases")}) {
      add(LeaseFromDhclientFile(ReadWholeFile(folder + name), itf.Name));
    }
  }
  return leases;
}

}  // namespace

std::string TInfoIPAddress::Text() const {
  if (Address.empty() && Mask.empty()) return {};
  return Address + "/" + Mask;
}

std::string HardwareAddressText(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += ':';
    // Upper-case hex pairs joined by ":", so bytes 0x00 0x1A give "00:1A".
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

std::vector<DefaultGateway> DefaultGatewaysFromProcNetRoute(std::string_view content) {
  constexpr uint32_t kRouteUp = 0x0001;
  constexpr uint32_t kRouteGateway = 0x0002;
  std::vector<DefaultGateway> result;
  // The first line from ForEachLine is taken as the header and skipped.
  bool header = true;
  ForEachLine(content, [&](std::string_view line) {
    if (header) {  // "Iface Destination Gateway Flags ..."
      header = false;
      return;
    }
    const auto f = Fields(line);
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    if (f.size() < 8) return;
    uint32_t destination = 0, gateway = 0, flags = 0, mask = 0;
    if (!ParseHex32(f[1], destination) || !ParseHex32(f[2], gateway) || !ParseHex32(f[3], flags) ||
        !ParseHex32(f[7], mask)) {
      return;
    }
    // Only a default route counts: destination and mask both zero, marked up and routed through a
    // gateway. Each such line adds one entry, so several default routes give several gateways.
    if (destination != 0 || mask != 0 || (flags & kRouteUp) == 0 || (flags & kRouteGateway) == 0) return;
    result.push_back({std::string(f[0]), DottedFromKernelWord(gateway)});
  });
  return result;
}

DhcpLease LeaseFromNetworkdFile(std::string_view content) {
  DhcpLease lease;
  ForEachLine(content, [&](std::string_view line) {
    // Text from a CR onward is cut, so files with CR LF endings still match.
    line = line.substr(0, line.find('\r'));
    // Each later matching line overwrites the field, and a value that is not an IPv4 address is
    // ignored.
    if (auto v = ValueOf(line, "ADDRESS"); !v.empty() && IsDottedAddress(v)) lease.Address = v;
    if (auto v = ValueOf(line, "SERVER_ADDRESS"); !v.empty() && IsDottedAddress(v)) lease.Server = v;
  });
  return lease;
}

DhcpLease LeaseFromDhclientFile(std::string_view content, std::string_view interfaceName) {
  // Statements end with ";", blocks are "lease { ... }"; later leases are newer.
  DhcpLease last;
  // current collects the lease block being read; last keeps the latest complete lease for
  // interfaceName, so the file's last matching lease wins.
  DhcpLease current;
  std::string currentInterface;
  bool inLease = false;
  std::string statement;
  auto finishStatement = [&] {
    const auto words = Fields(statement);
    statement.clear();
    // Statements outside a lease block are ignored.
    if (!inLease || words.empty()) return;
    auto unquoted = [](std::string_view w) {
      if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
      return std::string(w);
    };
    // The interface name is usually quoted, as in interface "eth0";, and the quotes are stripped
    // before comparing.
    if (words[0] == "interface" && words.size() >= 2) currentInterface = unquoted(words[1]);
    if (words[0] == "fixed-address" && words.size() >= 2 && IsDottedAddress(words[1])) current.Address = words[1];
    if (words[0] == "option" && words.size() >= 3 && words[1] == "dhcp-server-identifier" &&
        IsDottedAddress(words[2])) {
      current.Server = words[2];
    }
  };
  bool inComment = false;
  // A single pass over the characters: "#" starts a comment that runs to the end of the line, "{"
  // ends a block header, "}" ends a block and ";" ends a statement. Any other character extends
  // the statement, with newlines and tabs turned into blanks.
  for (char c : content) {
    if (inComment) {
      if (c == '\n') inComment = false;
      continue;
    }
    if (c == '#') {
      inComment = true;
    } else if (c == '{') {
      const auto words = Fields(statement);
      statement.clear();
      // Only a header whose last word is "lease" starts a new lease and clears the collected
      // fields.
      if (!words.empty() && words.back() == "lease") {
        inLease = true;
        current = {};
        currentInterface.clear();
      }
    } else if (c == '}') {
      // A last statement lacking its ";" is still finished. The lease is kept only with an address
      // and a matching interface statement.
      finishStatement();
      if (inLease && currentInterface == interfaceName && !current.Address.empty()) last = current;
      inLease = false;
    } else if (c == ';') {
      finishStatement();
    } else {
      statement += (c == '\n' || c == '\t') ? ' ' : c;
    }
  }
  return last;
}

std::vector<TAdapter> BuildAdapters(std::vector<SystemInterface> interfaces,
                                    const std::vector<DefaultGateway>& gateways, const LeaseLookup& leaseOf) {
  // Sorting by index puts adapters in the system's order, and stable_sort keeps the name order
  // among equal indexes.
  std::stable_sort(interfaces.begin(), interfaces.end(),
                   [](const SystemInterface& a, const SystemInterface& b) { return a.Index < b.Index; });
  std::vector<TAdapter> adapters;
  for (const SystemInterface& itf : interfaces) {
    // Loopback interfaces are not listed as adapters.
    if (itf.Loopback) continue;
    TAdapter a;
    a.AdapterName = Utf8Left(itf.Name, kMaxNameLength);
    a.Description = Utf8Left(itf.Name, kMaxDescriptionLength);
    a.Address.assign(itf.HardwareAddress.begin(),
                     itf.HardwareAddress.begin() +
                         static_cast<std::ptrdiff_t>(std::min(itf.HardwareAddress.size(), kMaxHardwareAddressLength)));
    a.AddressText = HardwareAddressText(a.Address);
    a.Index = itf.Index;
    a.Type = itf.Type;
    a.IpAddressList = itf.Addresses;
    // The first IPv4 address is taken as the current one.
    if (!a.IpAddressList.empty()) a.CurrentIpAddress = a.IpAddressList.front();
    for (const DefaultGateway& g : gateways) {
      // Each default gateway on this interface is added with the single-host mask.
      if (g.Interface == itf.Name) a.GatewayList.push_back({g.Gateway, kHostMask});
    }
    if (leaseOf) {
      for (const DhcpLease& lease : leaseOf(itf)) {
        // A lease counts only while its address is still on the interface, so a stale lease file
        // does not mark a statically set adapter as DHCP; the first such lease is used.
        const bool current = std::any_of(itf.Addresses.begin(), itf.Addresses.end(),
                                         [&lease](const TInfoIPAddress& ip) { return ip.Address == lease.Address; });
        if (!current) continue;
        a.DhcpEnabled = true;
        // A lease without a server gives an empty TInfoIPAddress, whose Text is empty.
        a.DhcpServer = lease.Server.empty() ? TInfoIPAddress{} : TInfoIPAddress{lease.Server, kHostMask};
        break;
      }
    }
    adapters.push_back(std::move(a));
  }
  return adapters;
}

TIPInfo::TIPInfo() {
  // ReadInterfaces writes error_ only when getifaddrs fails, and then no adapters are built.
  std::vector<SystemInterface> interfaces = ReadInterfaces(error_);
  if (error_ != 0) return;
  adapters_ = BuildAdapters(std::move(interfaces), DefaultGatewaysFromProcNetRoute(ReadWholeFile("/proc/net/route")),
                            SystemLeasesOf);
}

}  // namespace corv
