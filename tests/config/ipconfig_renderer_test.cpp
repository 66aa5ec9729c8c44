/*
 * Tests the renderer that writes a station's network configuration as an English ipconfig-style
 * listing with CRLF lines, and checks that the parser with LinuxListingLabels reads it back. A
 * fixed IpconfigSystemView pins the exact text, and resolv.conf texts pin how DNS servers are
 * chosen. The live system's listing is then compared against an oracle parsed from the output of
 * the "ip" program. TIpConfigAdapterList tests run the whole chain from the shipped definitions
 * file, through the written output file, to the parsed records. They cover several languages, a
 * missing file, and a private network namespace holding a known veth pair.
 */
#include "config/ipconfig_renderer.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_dir.h"
#include "config/adapter_list.h"
#include "support/run_program.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// --- A rendered listing of a given view ---

TAdapter MakeAdapter(std::string name, std::vector<uint8_t> mac, std::vector<TInfoIPAddress> ips,
                     std::vector<std::string> gateways, int type = 1) {
  // Only the first address becomes CurrentIpAddress, and every gateway gets the mask
  // 255.255.255.255.
  TAdapter a;
  a.AdapterName = name;
  a.Description = name;
  a.Address = mac;
  a.AddressText = HardwareAddressText(mac);
  a.Type = type;
  a.IpAddressList = ips;
  if (!ips.empty()) a.CurrentIpAddress = ips.front();
  for (auto& g : gateways) a.GatewayList.push_back({g, "255.255.255.255"});
  return a;
}

// eth0 has two addresses, two gateways and DHCP. ifb0 has a MAC but no address. tun0 has no MAC
// and type 65534, which renders as "Tunnel adapter".
IpconfigSystemView SampleView() {
  IpconfigSystemView v;
  v.HostName = "station";
  v.DnsSuffix = "lab.example";
  v.DnsServers = {"192.0.2.53", "198.51.100.53"};
  TAdapter eth0 =
      MakeAdapter("eth0", {0x00, 0x0c, 0x29, 0xab, 0xcd, 0xef},
                  {{"192.0.2.2", "255.255.255.0"}, {"192.0.2.3", "255.255.255.128"}}, {"192.0.2.1", "192.0.2.254"});
  eth0.DhcpEnabled = true;
  eth0.DhcpServer = {"192.0.2.67", "255.255.255.255"};
  v.Adapters.push_back(eth0);
  v.Adapters.push_back(MakeAdapter("ifb0", {0x16, 0xbc, 0x17, 0x33, 0x42, 0x77}, {}, {}));
  v.Adapters.push_back(MakeAdapter("tun0", {}, {{"10.8.0.2", "255.255.255.255"}}, {}, 65534));
  return v;
}

TEST(IpconfigRenderer, ListingText) {
  const std::string text = RenderIpconfigListing(SampleView());
  // Extra gateways and DNS servers continue on indented lines without a label. ifb0, which has no
  // address, gets no IP lines and no DNS-Servers line, but it still gets an empty Default Gateway
  // line.
  const std::string expected =
      "\r\n"
      "Linux IP Configuration\r\n"
      "\r\n"
      "   Host Name . . . . . . . . . . . . : station\r\n"
      "   Primary Dns Suffix. . . . . . . . : lab.example\r\n"
      "   Node Type . . . . . . . . . . . . : Unknown\r\n"
      "   IP Routing Enabled. . . . . . . . : No\r\n"
      "   WINS Proxy Enabled. . . . . . . . : No\r\n"
      "\r\n"
      "Ethernet adapter eth0:\r\n"
      "\r\n"
      "   Connection-specific DNS Suffix. . : lab.example\r\n"
      "   Description . . . . . . . . . . . : eth0\r\n"
      "   Physical Address. . . . . . . . . : 00-0C-29-AB-CD-EF\r\n"
      "   DHCP Enabled. . . . . . . . . . . : Yes\r\n"
      "   IP Address. . . . . . . . . . . . : 192.0.2.2\r\n"
      "   Subnet Mask . . . . . . . . . . . : 255.255.255.0\r\n"
      "   IP Address. . . . . . . . . . . . : 192.0.2.3\r\n"
      "   Subnet Mask . . . . . . . . . . . : 255.255.255.128\r\n"
      "   Default Gateway . . . . . . . . . : 192.0.2.1\r\n"
      "                                       192.0.2.254\r\n"
      "   DHCP Server . . . . . . . . . . . : 192.0.2.67\r\n"
      "   DNS-Servers . . . . . . . . . . . : 192.0.2.53\r\n"
      "                                       198.51.100.53\r\n"
      "\r\n"
      "Ethernet adapter ifb0:\r\n"
      "\r\n"
      "   Connection-specific DNS Suffix. . : lab.example\r\n"
      "   Description . . . . . . . . . . . : ifb0\r\n"
      "   Physical Address. . . . . . . . . : 16-BC-17-33-42-77\r\n"
      "   DHCP Enabled. . . . . . . . . . . : No\r\n"
      "   Default Gateway . . . . . . . . . : \r\n"
      "\r\n"
      "Tunnel adapter tun0:\r\n"
      "\r\n"
      "   Connection-specific DNS Suffix. . : lab.example\r\n"
      "   Description . . . . . . . . . . . : tun0\r\n"
      "   Physical Address. . . . . . . . . : \r\n"
      "   DHCP Enabled. . . . . . . . . . . : No\r\n"
      "   IP Address. . . . . . . . . . . . : 10.8.0.2\r\n"
      "   Subnet Mask . . . . . . . . . . . : 255.255.255.255\r\n"
      "   Default Gateway . . . . . . . . . : \r\n"
      "   DNS-Servers . . . . . . . . . . . : 192.0.2.53\r\n"
      "                                       198.51.100.53\r\n";
  EXPECT_EQ(text, expected);
}

TEST(IpconfigRenderer, ParserReadsTheListingWithTheLinuxLabels) {
  const IpconfigListing l =
      ParseIpconfigListing(ListingLines(RenderIpconfigListing(SampleView())), LinuxListingLabels());
  EXPECT_EQ(l.HostName, "station");
  EXPECT_EQ(l.NodeType, "Unknown");
  ASSERT_EQ(l.AdapterCount, 3);
  const TAdapterRecord& a = l.Adapters[0];
  EXPECT_EQ(a.Description, "eth0");
  EXPECT_EQ(a.Mac, "000C29ABCDEF");
  // Only the first address pair and the first gateway reach the record.
  EXPECT_EQ(a.Ip, "192.0.2.2");
  EXPECT_EQ(a.SubnetMask, "255.255.255.0");
  EXPECT_EQ(a.Gateway, "192.0.2.1");
  EXPECT_EQ(a.DhcpServer, "192.0.2.67");
  EXPECT_EQ(a.DnsServer, "192.0.2.53");
  EXPECT_EQ(a.PrimaryWins, "");
  const TAdapterRecord& b = l.Adapters[1];  // nothing of eth0's or tun0's block leaks in
  EXPECT_EQ(b.Mac, "16BC17334277");
  EXPECT_EQ(b.Ip, "");
  EXPECT_EQ(b.SubnetMask, "");
  EXPECT_EQ(b.Gateway, "");
  EXPECT_EQ(b.DhcpServer, "");
  EXPECT_EQ(b.DnsServer, "");
  const TAdapterRecord& c = l.Adapters[2];
  // tun0's empty hardware address gives an empty Mac, and its DNS line still yields the first
  // server.
  EXPECT_EQ(c.Mac, "");
  EXPECT_EQ(c.Ip, "10.8.0.2");
  EXPECT_EQ(c.DnsServer, "192.0.2.53");
}

TEST(IpconfigRenderer, NoAdaptersAtAll) {
  IpconfigSystemView v;
  v.HostName = "alone";
  // A listing without any adapter block still gives the host name and a count of zero.
  const IpconfigListing l = ParseIpconfigListing(ListingLines(RenderIpconfigListing(v)), LinuxListingLabels());
  EXPECT_EQ(l.AdapterCount, 0);
  EXPECT_EQ(l.HostName, "alone");
}

TEST(IpconfigRenderer, NameServers) {
  const std::string conf =
      "# generated\n"
      "search lab.example\n"
      "nameserver 127.0.0.53\n"
      "nameserver\t192.0.2.53  \r\n"
      "nameserver 2001:db8::1\n"
      "nameserver not-an-address\n"
      "  nameserver 198.51.100.53\n"
      "options edns0\n";
  // The IPv6 entry and the non-address entry are dropped. The tab, leading blanks and the CR are
  // tolerated, and NameServersFromResolvConf keeps 127.0.0.53.
  EXPECT_EQ(NameServersFromResolvConf(conf), (std::vector<std::string>{"127.0.0.53", "192.0.2.53", "198.51.100.53"}));
  // Once the loopback entry is dropped from the first text and servers remain, the second text is
  // not used.
  EXPECT_EQ(ChooseDnsServers(conf, "nameserver 203.0.113.1\n"),
            (std::vector<std::string>{"192.0.2.53", "198.51.100.53"}));
  // Only the local stub: its upstream servers.
  EXPECT_EQ(ChooseDnsServers("nameserver 127.0.0.53\n", "nameserver 203.0.113.1\nnameserver 127.0.0.1\n"),
            std::vector<std::string>{"203.0.113.1"});
  EXPECT_TRUE(ChooseDnsServers("nameserver 127.0.0.53\n", "").empty());
  EXPECT_TRUE(ChooseDnsServers("", "").empty());
}

// --- This station's configuration against an independent oracle: the output of the
// system's "ip" program, parsed here ---

std::vector<std::string> Words(const std::string& line) {
  // Splits on any run of whitespace.
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

std::string MaskOfPrefix(int prefix) {
  // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. Prefix 25 gives
  // 0xFFFFFF80, which is 255.255.255.128.
  const uint32_t mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
  return std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
         std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
}

// The hardware address "ip" shows, as the 12 (or so) hex digits the listing gives: a
// colon-separated address ("02:fc:00:00:00:01"), or the dotted one of an IP tunnel
// ("0.0.0.0", 4 bytes); at most 8 bytes, as TIPInfo keeps them.
std::string HexOfLinkAddress(const std::string& text) {
  // Each part is read as hex, or as decimal when the address is dotted, and written as two
  // upper-case digits. For example, "02:fc:00:00:00:01" gives "02FC00000001".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<unsigned> bytes;
  const bool dotted = text.find('.') != std::string::npos;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, dotted ? '.' : ':');) {
    bytes.push_back(static_cast<unsigned>(std::stoul(part, nullptr, dotted ? 10 : 16)));
  }
  std::string hex;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
    hex += kHex[(bytes[i] >> 4) & 0xF];
    hex += kHex[bytes[i] & 0xF];
  }
  return hex;
}

// Index is the interface index that "ip" prints. Addresses holds pairs of address and dotted mask,
// and Gateway is the first default "via" seen for the device.
struct OracleAdapter {
  int Index = 0;
  std::string Name;
  std::string Mac;  // 12 upper-case hex digits, or empty
  std::vector<std::pair<std::string, std::string>> Addresses;
  std::string Gateway;
};

// The adapters as "ip" shows them: every interface but loopback, in index order.
bool OracleAdapters(std::vector<OracleAdapter>& adapters, std::string& why) {
  std::string links, addrs, routes;
  if (!RunForOutput({"ip", "-o", "link", "show"}, links) || !RunForOutput({"ip", "-o", "-4", "addr", "show"}, addrs) ||
      !RunForOutput({"ip", "-4", "route", "show", "default"}, routes)) {
    why = "the program \"ip\" (iproute2) cannot be run";
    return false;
  }
  std::map<std::string, OracleAdapter> byName;
  std::istringstream linkLines(links);
  for (std::string line; std::getline(linkLines, line);) {
    const auto w = Words(line);
    if (w.size() < 3) continue;
    OracleAdapter a;
    // An "ip -o link" line starts with "N:", and stoi stops at the colon.
    a.Index = std::stoi(w[0]);
    a.Name = w[1].substr(0, w[1].size() - 1);     // "eth0:"
    a.Name = a.Name.substr(0, a.Name.find('@'));  // "veth0@if5"
    // The "link/..." word names the link type. Loopback is left out to match the listing.
    const auto type = std::find_if(w.begin(), w.end(), [](const std::string& s) { return s.rfind("link/", 0) == 0; });
    if (type == w.end() || *type == "link/loopback") continue;
    // The word after the link type is the hardware address, and "link/none" has none.
    if (type + 1 != w.end() && *type != "link/none") a.Mac = HexOfLinkAddress(*(type + 1));
    byName[a.Name] = a;
  }
  std::istringstream addrLines(addrs);
  for (std::string line; std::getline(addrLines, line);) {
    const auto w = Words(line);
    // Lines of "ip -o -4 addr" read index, name, "inet", address/prefix. Loopback addresses find
    // no entry in the map and are skipped.
    if (w.size() < 4 || w[2] != "inet") continue;
    auto it = byName.find(w[1]);
    if (it == byName.end()) continue;
    const std::string& cidr = w[3];
    const std::size_t slash = cidr.find('/');
    it->second.Addresses.emplace_back(
        cidr.substr(0, slash), MaskOfPrefix(slash == std::string::npos ? 32 : std::stoi(cidr.substr(slash + 1))));
  }
  std::istringstream routeLines(routes);
  for (std::string line; std::getline(routeLines, line);) {
    const auto w = Words(line);
    std::string via, dev;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
      if (w[i] == "via") via = w[i + 1];
      if (w[i] == "dev") dev = w[i + 1];
    }
    auto it = byName.find(dev);
    // Only the first default route per device is kept.
    if (!via.empty() && it != byName.end() && it->second.Gateway.empty()) it->second.Gateway = via;
  }
  adapters.clear();
  for (auto& entry : byName) adapters.push_back(entry.second);
  // The map is ordered by name, so the list is re-sorted by interface index, the order the listing
  // uses.
  std::sort(adapters.begin(), adapters.end(),
            [](const OracleAdapter& a, const OracleAdapter& b) { return a.Index < b.Index; });
  return true;
}

// Returns the first IPv4 name server outside 127/8, trying /etc/resolv.conf before systemd's
// upstream file, or empty when there is none.
std::string FirstUpstreamNameServer() {
  // The oracle's own reading of the resolver's files.
  for (const char* file : {"/etc/resolv.conf", "/run/systemd/resolve/resolv.conf"}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const auto w = Words(line);
      if (w.size() >= 2 && w[0] == "nameserver" && w[1].find(':') == std::string::npos && w[1].rfind("127.", 0) != 0) {
        return w[1];
      }
    }
  }
  return {};
}

void ExpectMatchesOracle(const std::vector<TAdapterRecord>& records, const std::vector<OracleAdapter>& oracle) {
  ASSERT_EQ(records.size(), oracle.size());
  const std::string dns = FirstUpstreamNameServer();
  for (std::size_t i = 0; i < oracle.size(); ++i) {
    const OracleAdapter& o = oracle[i];
    const TAdapterRecord& r = records[i];
    SCOPED_TRACE(o.Name);
    // Index is the record's position, not the kernel's interface index.
    EXPECT_EQ(r.Index, static_cast<int>(i));
    EXPECT_EQ(r.Description, o.Name);
    EXPECT_EQ(r.Mac, o.Mac);
    EXPECT_EQ(r.Ip, o.Addresses.empty() ? "" : o.Addresses.front().first);
    EXPECT_EQ(r.SubnetMask, o.Addresses.empty() ? "" : o.Addresses.front().second);
    EXPECT_EQ(r.Gateway, o.Gateway);
    // The listing gives a DNS server only to adapters that have an address.
    EXPECT_EQ(r.DnsServer, o.Addresses.empty() ? "" : dns);
    EXPECT_EQ(r.PrimaryWins, "");
    EXPECT_EQ(r.SecondaryWins, "");
  }
}

std::string ShortHostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  std::string n = name;
  // The short name stops at the first dot.
  return n.substr(0, n.find('.'));
}

TEST(IpconfigRendererOnThisStation, ListingMatchesTheIpProgram) {
  std::vector<OracleAdapter> oracle;
  std::string why;
  // The test is skipped, not failed, when "ip" cannot run.
  if (!OracleAdapters(oracle, why)) GTEST_SKIP() << why;
  IpconfigSystemView view;
  std::string failure;
  ASSERT_TRUE(ReadIpconfigSystemView(view, failure)) << failure;
  const IpconfigListing l = ParseIpconfigListing(ListingLines(RenderIpconfigListing(view)), LinuxListingLabels());
  EXPECT_EQ(l.HostName, ShortHostName());
  EXPECT_EQ(l.AdapterCount, static_cast<int>(oracle.size()));
  ExpectMatchesOracle(l.Adapters, oracle);
}

// The full round trip as the program runs it: the shipped definitions file in the
// program folder, the renderer writing the output file, the parser reading it.
class AdapterListOnThisStation : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // SetUp copies the shipped definitions file from the share folder into the fixture's folder,
    // which MakeList then passes as ProgramDir.
    const std::string share = ShareDir("corv");
    ASSERT_FALSE(share.empty());
    std::filesystem::copy_file(share + kIpconfigDefinitionsFileName, TempPath(kIpconfigDefinitionsFileName));
  }
  TIpConfigAdapterList MakeList(std::string language) {
    TIpConfigAdapterList::Setup s;
    s.ProgramDir = dir_.string() + "/";
    // The language callback returns the given name, whatever it is.
    s.LanguageName = [language] { return language; };
    return TIpConfigAdapterList(std::move(s));  // the version and the listing of the system
  }
};

TEST_F(AdapterListOnThisStation, RoundTripInEveryLanguage) {
  std::vector<OracleAdapter> oracle;
  std::string why;
  if (!OracleAdapters(oracle, why)) GTEST_SKIP() << why;
  const std::string file = TempPath(kIpconfigDefinitionsFileName);
  // ".French" has no section in the definitions file.
  for (const char* language : {"English", "Deutsch", ".French"}) {
    SCOPED_TRACE(language);
    TIpConfigAdapterList list = MakeList(language);
    list.Refresh();
    EXPECT_EQ(list.Version(), "Linux");
    EXPECT_EQ(list.HostName(), ShortHostName());
    EXPECT_EQ(list.NodeType(), "Unknown");
    EXPECT_EQ(list.AdapterCount(), static_cast<int>(oracle.size()));
    ExpectMatchesOracle(list.Adapters(), oracle);
    EXPECT_TRUE(std::filesystem::exists(TempPath("ipconfig_out.txt")));
    // Whether the Linux section of the language is loaded or the English one as fallback, the
    // gateway label is "Default Gateway".
    EXPECT_EQ(list.Labels().Gateway, "Default Gateway");
    if (std::string(language) == ".French" && !oracle.empty()) {
      // No section for it: the English one is tried and parses.
      EXPECT_EQ(list.Language(), "English");
      EXPECT_EQ(list.Errors(), (std::vector<std::string>{"Sprache konnte nicht erkannt werden (.French)",
                                                         "Sprachdatei nicht erkannt (" + file + ",Linux|.French)"}));
      EXPECT_TRUE(std::filesystem::exists(TempPath("ipcg.tx2")));
    } else if (std::string(language) != ".French") {
      EXPECT_EQ(list.Language(), language);
      EXPECT_TRUE(list.Errors().empty()) << list.Errors().front();
    }
    for (std::size_t i = 0; i < oracle.size(); ++i) {
      // Looking up each oracle adapter by description, and by MAC when it has one, gives back the
      // record's position.
      EXPECT_EQ(list.IndexOfDescription(oracle[i].Name), static_cast<int>(i));
      if (!oracle[i].Mac.empty()) {
        EXPECT_EQ(list.IndexOfMac(oracle[i].Mac), static_cast<int>(i));
      }
    }
  }
}

TEST_F(AdapterListOnThisStation, WithoutDefinitionsFileNothingIsFound) {
  // Without the definitions file, no labels can be loaded, and error kind 23 is recorded for each
  // language tried.
  std::filesystem::remove(TempPath(kIpconfigDefinitionsFileName));
  TIpConfigAdapterList list = MakeList("English");
  list.Refresh();
  EXPECT_EQ(list.AdapterCount(), 0);
  EXPECT_TRUE(list.HasErrorKind(23));
  EXPECT_EQ(list.Errors().size(), 2u);  // once per language tried
}

// A station whose configuration is known: a network namespace of the test's own (in a
// child process) with two dummy adapters, one with two addresses and a default route,
// one without address. Skipped without the rights to make one.
TEST_F(AdapterListOnThisStation, KnownConfigurationInANetworkNamespace) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string programDir = dir_.string() + "/";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    auto answer = [&](const std::string& text) {
      (void)!::write(fds[1], text.data(), text.size());
      ::_exit(0);
    };
    // Only the child moves into the new network namespace, so the parent's view is unchanged.
    if (::unshare(CLONE_NEWNET) != 0) answer("skip: no network namespace (unshare: needs root)");
    // This builds a veth pair with fixed MACs. corv0 gets a /24 and a /25 address and the default
    // route, and corv1 gets no address.
    const std::vector<std::vector<std::string>> setup = {
        {"ip", "link", "add", "corv0", "address", "02:00:00:00:00:0a", "type", "veth", "peer", "name", "corv1",
         "address", "02:00:00:00:00:0b"},
        {"ip", "addr", "add", "192.0.2.10/24", "dev", "corv0"},
        {"ip", "addr", "add", "198.51.100.10/25", "dev", "corv0"},
        {"ip", "link", "set", "corv0", "up"},
        {"ip", "link", "set", "corv1", "up"},
        {"ip", "route", "add", "default", "via", "192.0.2.1", "dev", "corv0"},
    };
    for (const auto& argv : setup) {
      std::string out;
      // Any failing setup command answers "skip:" and exits, like the failed unshare above.
      if (!RunForOutput(argv, out)) answer("skip: cannot configure the namespace: " + argv[1] + " " + argv[2]);
    }
    TIpConfigAdapterList::Setup s;
    s.ProgramDir = programDir;
    s.LanguageName = [] { return std::string("English"); };
    TIpConfigAdapterList list(std::move(s));
    list.Refresh();
    // The adapters come in interface-index order; the veth pair's two ends may be made in
    // either order.
    const bool firstIsCorv0 = if_nametoindex("corv0") < if_nametoindex("corv1");
    // The first line gives the adapter count, the error count and which end has the lower index,
    // so the parent can choose the expected order.
    std::string text = std::to_string(list.AdapterCount()) + " " + std::to_string(list.Errors().size()) +
                       (firstIsCorv0 ? " corv0" : " corv1") + "\n";
    for (const TAdapterRecord& r : list.Adapters()) {
      text += std::to_string(r.Index) + "|" + r.Description + "|" + r.Mac + "|" + r.Ip + "|" + r.SubnetMask + "|" +
              r.Gateway + "|" + r.DhcpServer + "|" + r.DnsServer + "\n";
    }
    answer(text);
  }
  ::close(fds[1]);
  std::string result;
  char buffer[1024];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  // Only the network is private to the child, so it reads the same resolver files that the oracle
  // reads here.
  const std::string dns = FirstUpstreamNameServer();
  // corv0 gets its first address with the /24 mask, the default gateway, no DHCP server and the
  // upstream DNS server. corv1 has no address, so all of its fields after the MAC are empty.
  const std::string corv0 = "|corv0|02000000000A|192.0.2.10|255.255.255.0|192.0.2.1||" + dns + "\n";
  const std::string corv1 = "|corv1|02000000000B|||||\n";
  if (result.rfind("2 0 corv0\n", 0) == 0) {
    EXPECT_EQ(result, "2 0 corv0\n0" + corv0 + "1" + corv1);
  } else {
    EXPECT_EQ(result, "2 0 corv1\n0" + corv1 + "1" + corv0);
  }
}

}  // namespace
}  // namespace corv::testing
