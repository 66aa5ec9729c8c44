/*
 * Checks the pieces that turn Linux network state into adapter records: address and
 * hardware-address texts, default gateways read from the kernel route table, DHCP leases read from
 * networkd and dhclient files, and BuildAdapters, which merges interfaces, gateways and a lease
 * lookup into TAdapter values. Each parser is fed literal text, so the cases pin down what is
 * dropped as well as what is kept. A last test builds TIPInfo on the running machine and compares
 * its adapters, addresses and gateways with what the ip command prints. That test is skipped when
 * the command gives no output.
 */
#include "common/ip_info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corv {
namespace {

TEST(IpInfo, AddressTextsAndHardwareAddresses) {
  EXPECT_EQ((TInfoIPAddress{"192.0.2.7", "255.255.255.0"}.Text()), "192.0.2.7/255.255.255.0");
  // Both parts empty give an empty text, while an empty mask alone still leaves the slash, as the
  // next line shows.
  EXPECT_EQ((TInfoIPAddress{"", ""}.Text()), "");
  EXPECT_EQ((TInfoIPAddress{"192.0.2.7", ""}.Text()), "192.0.2.7/");
  // Each byte becomes two upper-case hex digits joined by colons; one byte has no colon, and no
  // bytes give an empty text.
  EXPECT_EQ(HardwareAddressText({0x00, 0x0c, 0x29, 0xab, 0xcd, 0xef}), "00:0C:29:AB:CD:EF");
  EXPECT_EQ(HardwareAddressText({0x0a}), "0A");
  EXPECT_EQ(HardwareAddressText({}), "");
}

TEST(IpInfo, DefaultGatewaysOfTheRouteTable) {
  // As the kernel writes it: words in host order of little-endian x86.
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      // A default route that is down, a route with a gateway to one net, a broken line.
      "eth1\t00000000\t01010A0A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
      "eth1\t0000000A\t01010A0A\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"
      "eth2\tnothex\t01010A0A\t0003\n"
      "eth3\t00000000\tZZ\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  // Gateway words are read byte-reversed: 010200C0 is C0 00 02 01, so 192.0.2.1. Only destination
  // 00000000 counts as a default route; eth1's first line lacks the up bit (flags 0002) and is
  // dropped, as are its non-default net, the short eth2 line and eth3's non-hex gateway.
  const auto gateways = DefaultGatewaysFromProcNetRoute(table);
  // Results keep the order of the table, and the header line gives no entry.
  ASSERT_EQ(gateways.size(), 2u);
  EXPECT_EQ(gateways[0].Interface, "eth0");
  EXPECT_EQ(gateways[0].Gateway, "192.0.2.1");
  EXPECT_EQ(gateways[1].Interface, "wlan0");
  EXPECT_EQ(gateways[1].Gateway, "192.168.1.1");
  EXPECT_TRUE(DefaultGatewaysFromProcNetRoute("").empty());
}

TEST(IpInfo, NetworkdLease) {
  // The comment line is skipped and the trailing \r on ADDRESS must not end up in the address.
  // SERVER_ADDRESS fills Server, while NETMASK and NEXT_SERVER feed neither checked field.
  const DhcpLease lease = LeaseFromNetworkdFile(
      "# This is private data. Do not parse.\n"
      "ADDRESS=192.0.2.50\r\n"
      "NETMASK=255.255.255.0\n"
      "SERVER_ADDRESS=192.0.2.1\n"
      "NEXT_SERVER=192.0.2.9\n");
  EXPECT_EQ(lease.Address, "192.0.2.50");
  EXPECT_EQ(lease.Server, "192.0.2.1");
  // A value that is not an IPv4 address is dropped, and a key must match whole, so
  // SERVER_ADDRESS_X leaves Server empty.
  const DhcpLease broken = LeaseFromNetworkdFile("ADDRESS=not-an-address\nSERVER_ADDRESS_X=1.2.3.4\n");
  EXPECT_EQ(broken.Address, "");
  EXPECT_EQ(broken.Server, "");
}

TEST(IpInfo, DhclientLeasesTakeTheLastBlockOfTheInterface) {
  // The brace inside the leading comment must not open a block, and the last eth0 block splits one
  // statement over two lines.
  const std::string leases = R"(# comment { with braces;
lease {
  interface "eth0";
  fixed-address 192.0.2.40;
  option subnet-mask 255.255.255.0;
  option dhcp-server-identifier 192.0.2.1;
  renew 4 2026/01/01 00:00:00;
}
lease {
  interface "eth1";
  fixed-address 198.51.100.7;
  option dhcp-server-identifier 198.51.100.1;
}
lease {
  interface "eth0";
  fixed-address 192.0.2.41;
  option dhcp-server-identifier
      192.0.2.2;
}
)";
  // With two eth0 blocks the later one wins, giving .41 and server .2 instead of .40 and .1.
  const DhcpLease eth0 = LeaseFromDhclientFile(leases, "eth0");
  EXPECT_EQ(eth0.Address, "192.0.2.41");
  EXPECT_EQ(eth0.Server, "192.0.2.2");
  const DhcpLease eth1 = LeaseFromDhclientFile(leases, "eth1");
  EXPECT_EQ(eth1.Address, "198.51.100.7");
  EXPECT_EQ(eth1.Server, "198.51.100.1");
  // No block for the interface, or a block never closed, gives an empty lease.
  EXPECT_EQ(LeaseFromDhclientFile(leases, "eth2").Address, "");
  EXPECT_EQ(LeaseFromDhclientFile("lease { interface \"eth0\"", "eth0").Address, "");
}

TEST(IpInfo, AdaptersFromInterfacesRoutesAndLeases) {
  // Fields are name, index, type, a flag set only for lo, the hardware address and the IPv4
  // addresses with masks.
  std::vector<SystemInterface> interfaces = {
      {"eth1", 3, 1, false, {0x02, 0, 0, 0, 0, 0x03}, {{"198.51.100.7", "255.255.255.0"}}},
      {"lo", 1, 772, true, {0, 0, 0, 0, 0, 0}, {{"127.0.0.1", "255.0.0.0"}}},
      {"eth0",
       2,
       1,
       false,
       {0x00, 0x0c, 0x29, 0xab, 0xcd, 0xef},
       {{"192.0.2.41", "255.255.255.0"}, {"192.0.2.99", "255.255.255.255"}}},
      {"ifb0", 4, 1, false, {0x16, 0xbc, 0x17, 0x33, 0x42, 0x77}, {}},
  };
  // Gateways attach to their adapter by interface name with a host mask, so the eth9 entry, which
  // no interface has, is lost.
  const std::vector<DefaultGateway> gateways = {{"eth0", "192.0.2.1"}, {"eth0", "192.0.2.254"}, {"eth9", "10.9.9.9"}};
  // The lookup may return several leases; as eth0 shows, the one naming an address the adapter
  // holds decides DhcpEnabled and DhcpServer, so server .1 is taken and .5 is not.
  const LeaseLookup leases = [](const SystemInterface& itf) -> std::vector<DhcpLease> {
    if (itf.Name == "eth0") return {{"192.0.2.40", "192.0.2.5"}, {"192.0.2.41", "192.0.2.1"}};
    // A lease for an address the adapter no longer has: configured by hand since.
    if (itf.Name == "eth1") return {{"198.51.100.8", "198.51.100.1"}};
    return {};
  };
  const auto adapters = BuildAdapters(interfaces, gateways, leases);
  // lo is left out, and the rest come out as eth0, eth1, ifb0 rather than in input order.
  ASSERT_EQ(adapters.size(), 3u);

  const TAdapter& eth0 = adapters[0];
  EXPECT_EQ(eth0.AdapterName, "eth0");
  EXPECT_EQ(eth0.Description, "eth0");
  EXPECT_EQ(eth0.AddressText, "00:0C:29:AB:CD:EF");
  EXPECT_EQ(eth0.Address.size(), 6u);
  EXPECT_EQ(eth0.Index, 2);
  EXPECT_EQ(eth0.Type, 1);
  // All addresses are kept, while CurrentIpAddress is the first of them.
  ASSERT_EQ(eth0.IpAddressList.size(), 2u);
  EXPECT_EQ(eth0.IpAddressList[1].Text(), "192.0.2.99/255.255.255.255");
  EXPECT_EQ(eth0.CurrentIpAddress.Text(), "192.0.2.41/255.255.255.0");
  ASSERT_EQ(eth0.GatewayList.size(), 2u);
  EXPECT_EQ(eth0.GatewayList[0].Text(), "192.0.2.1/255.255.255.255");
  EXPECT_EQ(eth0.GatewayList[1].Address, "192.0.2.254");
  EXPECT_TRUE(eth0.DhcpEnabled);
  EXPECT_EQ(eth0.DhcpServer.Text(), "192.0.2.1/255.255.255.255");
  EXPECT_FALSE(eth0.HaveWins);

  const TAdapter& eth1 = adapters[1];
  EXPECT_EQ(eth1.AdapterName, "eth1");
  EXPECT_FALSE(eth1.DhcpEnabled);
  EXPECT_EQ(eth1.DhcpServer.Text(), "");
  EXPECT_TRUE(eth1.GatewayList.empty());

  const TAdapter& ifb0 = adapters[2];
  EXPECT_TRUE(ifb0.IpAddressList.empty());
  EXPECT_EQ(ifb0.CurrentIpAddress.Text(), "");

  // Hardware addresses longer than 8 bytes are cut; names to their capacities.
  SystemInterface odd{std::string(300, 'n'), 9, 32, false, std::vector<uint8_t>(20, 0xff), {}};
  // A null lease lookup is accepted. The 20-byte hardware address keeps 8 bytes, and the
  // 300-character name becomes 260 characters in AdapterName and 132 in Description.
  const auto cut = BuildAdapters({odd}, {}, nullptr);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].Address.size(), 8u);
  EXPECT_EQ(cut[0].AdapterName.size(), 260u);
  EXPECT_EQ(cut[0].Description.size(), 132u);
}

// --- This station against iproute2's view of it ---

std::vector<std::string> OutputLines(const char* command) {
  // Runs the command through the shell and returns its output lines without line ends; an unopened
  // pipe or a command that prints nothing gives an empty list.
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command, "r");
  if (pipe == nullptr) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string MaskOfPrefix(int prefix) {
  // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. Prefix 20 gives
  // 0xFFFFF000, printed as 255.255.240.0.
  const uint32_t mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
  return std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
         std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
}

TEST(IpInfo, ThisStationAsIproute2SeesIt) {
  const auto links = OutputLines("ip -o link show 2>/dev/null");
  if (links.empty()) GTEST_SKIP() << "the ip command (iproute2) is missing";
  // "4: eth0: <...> mtu 1400 ... link/ether 02:fc:00:00:00:01 brd ..."
  std::map<std::string, std::string> expectedMac;  // name -> upper-case MAC
  for (const auto& line : links) {
    const auto w = Words(line);
    if (w.size() < 2) continue;
    // A name such as eth0@if5: ends at the @ or the colon, giving eth0.
    std::string name = w[1].substr(0, w[1].find_first_of(":@"));
    for (std::size_t i = 2; i + 1 < w.size(); ++i) {
      // Clearing the name keeps the loopback out of expectedMac, as BuildAdapters leaves it out.
      if (w[i] == "link/loopback") name.clear();
      if (w[i].rfind("link/", 0) == 0 && !name.empty()) {
        std::string mac = w[i + 1];
        for (char& c : mac) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // link/none carries no address, so an empty text is expected for it.
        expectedMac[name] = w[i] == "link/none" ? "" : mac;
        break;
      }
    }
  }
  // "4: eth0    inet 192.0.2.2/24 brd ..."
  std::map<std::string, std::set<std::string>> expectedAddresses;
  for (const auto& line : OutputLines("ip -o -4 addr show 2>/dev/null")) {
    const auto w = Words(line);
    if (w.size() < 4 || w[2] != "inet") continue;
    const std::string name = w[1];
    const std::string cidr = w[3];
    const std::size_t slash = cidr.find('/');
    // A missing prefix means a single host, /32; the CIDR is rewritten as address/dotted mask to
    // match TInfoIPAddress::Text.
    const int prefix = slash == std::string::npos ? 32 : std::stoi(cidr.substr(slash + 1));
    expectedAddresses[name].insert(cidr.substr(0, slash) + "/" + MaskOfPrefix(prefix));
  }
  // "default via 192.0.2.1 dev eth0 ..."
  std::map<std::string, std::set<std::string>> expectedGateways;
  for (const auto& line : OutputLines("ip -4 route show default table main 2>/dev/null")) {
    const auto w = Words(line);
    std::string via, dev;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
      if (w[i] == "via") via = w[i + 1];
      if (w[i] == "dev") dev = w[i + 1];
    }
    // Default routes without a via word add nothing; the host mask matches how BuildAdapters
    // writes gateways.
    if (!via.empty() && !dev.empty()) expectedGateways[dev].insert(via + "/255.255.255.255");
  }

  const TIPInfo info;
  ASSERT_EQ(info.Error(), 0);
  std::set<std::string> names;
  for (const TAdapter& a : info.Adapters()) {
    names.insert(a.AdapterName);
    SCOPED_TRACE(a.AdapterName);
    // ASSERT stops the whole test at the first unknown adapter, since the comparisons below would
    // mean nothing for it.
    ASSERT_TRUE(expectedMac.count(a.AdapterName)) << "not an interface iproute2 knows (or the loopback)";
    // Link types without a hardware address (tunnels) show "00:00:00:00" there.
    if (!a.AddressText.empty()) {
      EXPECT_EQ(a.AddressText, expectedMac[a.AdapterName]);
    }
    std::set<std::string> addresses;
    for (const auto& ip : a.IpAddressList) addresses.insert(ip.Text());
    // operator[] yields an empty set for an adapter iproute2 shows without IPv4 addresses, so the
    // adapter must then have none.
    EXPECT_EQ(addresses, expectedAddresses[a.AdapterName]);
    std::set<std::string> gateways;
    for (const auto& g : a.GatewayList) gateways.insert(g.Text());
    EXPECT_EQ(gateways, expectedGateways[a.AdapterName]);
  }
  std::set<std::string> expectedNames;
  for (const auto& entry : expectedMac) expectedNames.insert(entry.first);
  // Checks the other direction: every non-loopback link iproute2 lists must also appear as an
  // adapter.
  EXPECT_EQ(names, expectedNames);
}

}  // namespace
}  // namespace corv
