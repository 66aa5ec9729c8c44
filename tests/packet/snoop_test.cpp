// The capture engine's settings, the local network description and the adapter
// queries, without opening anything (no privileges needed).
#include <gtest/gtest.h>

#include <regex>

#include "packet/form_ndis_log.h"
#include "packet/os_adapter_table.h"
#include "packet/packet_log.h"
#include "packet/snoop.h"
#include "packet/snoop_adapter.h"
#include "packet/snoop_my_network.h"
#include "support/services_fixture.h"

namespace corv {
namespace {

// Three adapters, with a name and a description at the same index for each. The true flag and
// empty text mark a listing that worked, as the failed listing further down shows.
TAdapterList ThreeAdapters() {
  return TAdapterList{{"eth0", "eth1", "veth7"}, {"first", "second", "third"}, true, ""};
}

// Index, name and description are read together so that one comparison checks all three.
struct Selection {
  int index;
  std::string name;
  std::string description;
  bool operator==(const Selection&) const = default;
};

Selection SelectionOf(const TCustomSnoop& s) {
  return {s.AdapterIndex(), s.AdapterName(), s.AdapterDescription()};
}

// The snoop reports through the services of a fixture.
class Snoop : public testing::ServicesTest {};

TEST_F(Snoop, SettingsStartWithTheirDefaults) {
  TSnoop snoop(services_, ThreeAdapters());
  // No adapter is selected until one is set: index -1 with an empty name and description.
  EXPECT_EQ(SelectionOf(snoop), (Selection{-1, "", ""}));
  EXPECT_TRUE(snoop.CaptureEnabled());
  EXPECT_TRUE(snoop.ThreadSafe());
  EXPECT_EQ(snoop.Filter(), "");
  EXPECT_EQ(snoop.SnapLen(), 1600u);
  EXPECT_EQ(snoop.Flags(), 1u);
  EXPECT_EQ(snoop.ReadTimeOut(), 100);
  EXPECT_FALSE(snoop.Active());
  EXPECT_EQ(snoop.OnCapture(), nullptr);
}

TEST_F(Snoop, SelectingByIndexNameAndDescription) {
  struct Case {
    const char* what;
    std::function<void(TSnoop&)> act;
    Selection expected;
  };
  const std::vector<Case> cases = {
      {"index inside the list", [](TSnoop& s) { s.SetAdapterIndex(1); }, {1, "eth1", "second"}},
      {"negative index", [](TSnoop& s) { s.SetAdapterIndex(-5); }, {-1, "", "third"}},
      // The list's length is one past the end: no adapter (the description stays).
      {"index equal to the length", [](TSnoop& s) { s.SetAdapterIndex(3); }, {-1, "", "third"}},
      {"listed name", [](TSnoop& s) { s.SetAdapterName("eth0"); }, {0, "eth0", "first"}},
      {"unlisted name", [](TSnoop& s) { s.SetAdapterName("wlan0"); }, {-1, "", ""}},
      {"name in other case", [](TSnoop& s) { s.SetAdapterName("ETH0"); }, {-1, "", ""}},
      {"listed description", [](TSnoop& s) { s.SetAdapterDescription("second"); }, {1, "eth1", "second"}},
      {"unlisted description", [](TSnoop& s) { s.SetAdapterDescription("fourth"); }, {-1, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSnoop snoop(services_, ThreeAdapters());
    // Each case starts from index 2 (veth7, third) so clearing and keeping can be told apart. A
    // bad index clears the index and name but leaves the description, while an unlisted or
    // differently cased name clears all three.
    snoop.SetAdapterIndex(2);
    c.act(snoop);
    EXPECT_EQ(SelectionOf(snoop), c.expected);
  }
}

TEST_F(Snoop, AFailedListingKeepsTheLibrarysText) {
  // The false flag marks a failed listing: its text is what LastError reports, and no adapter
  // names are listed.
  TSnoop snoop(services_, TAdapterList{{}, {}, false, "no permission to list"});
  EXPECT_EQ(snoop.LastError(), "no permission to list");
  EXPECT_TRUE(snoop.AdapterNames().empty());
}

TEST_F(Snoop, SendingOnAClosedAdapterFails) {
  TSnoop snoop(services_, ThreeAdapters());
  const uint8_t frame[60] = {};
  // Only non-zero is checked: with nothing opened, the send reports failure.
  EXPECT_NE(snoop.Send(frame, sizeof(frame)), 0);
}

TEST(LinkSpeedFromReport, SwappedHalvesAreReadBack) {
  struct Case {
    uint64_t report, speed;
  };
  // Reports up to 10^10, and ones with a non-zero lower 32 bits, are expected back as given.
  // 100000000 << 32 carries 100 Mbit/s in the upper half with a zero lower half, and the expected
  // speed is that upper half.
  for (const Case c : {Case{0, 0}, Case{10000000, 10000000}, Case{1000000000, 1000000000},
                       Case{10000000000ull, 10000000000ull},       // exactly 10^10: unchanged
                       Case{100000000ull << 32, 100000000},        // 100 Mbit/s with swapped halves
                       Case{1000000000ull << 32, 1000000000},      // 1 Gbit/s swapped
                       Case{25000000000ull, 25000000000ull},       // a 25 Gbit/s port is no swapped report
                       Case{400000000000ull, 400000000000ull}}) {  // 400 Gbit/s
    EXPECT_EQ(LinkSpeedFromReport(c.report), c.speed) << c.report;
  }
}

TEST(OsAdapterTable, DefaultGatewaysAreReadFromTheRoutingTable) {
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
      "eth1\t00000000\t00000000\t0001\t0\t0\t100\t00000000\t0\t0\t0\n"  // default without gateway
      "veth3\t00000000\t FE00000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "broken line\n";
  const auto gateways = DefaultGatewaysFromRouteTable(table);
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(gateways, (std::vector<Pair>{{"eth0", "192.168.2.1"}, {"veth3", "10.0.0.254"}}));
  EXPECT_TRUE(DefaultGatewaysFromRouteTable("").empty());
}

class SnoopMyNetworkTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Trace lines are collected through the packet log hooks; the trace switch is turned on for
    // every test of this fixture.
    SetPacketLogHooks({{}, [this](const std::string& line) { traces_.push_back(line); }});
    SetSnoopTraceEnabled(true);
  }
  void TearDown() override {
    // The switch and hooks are global, so they are reset here; otherwise the hook capturing this
    // fixture would outlive it.
    SetSnoopTraceEnabled(false);
    SetPacketLogHooks({});
    ServicesTest::TearDown();
  }
  static std::vector<TOsAdapterEntry> Table() {
    // One entry per listed adapter name: eth0 fully configured, eth1 without any IPv4 setting,
    // veth7 without a gateway.
    return {{"eth0", {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}, "192.168.1.20", "255.255.255.0", "192.168.1.1"},
            {"eth1", {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}}, "", "", ""},
            {"veth7", {{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}}, "10.9.8.7", "255.0.0.0", ""}};
  }
  std::vector<std::string> traces_;
};

TEST_F(SnoopMyNetworkTest, DescribesTheSelectedAdapterFromTheSystemTable) {
  TSnoopMyNetwork net(services_, ThreeAdapters());
  net.SetTableReader(Table);
  // Before any selection, every value reads as zero in its dotted or MAC text form.
  EXPECT_EQ(net.StrIP(), "0.0.0.0");
  EXPECT_EQ(net.StrMac(), "000000-000000");
  EXPECT_EQ(net.StrSubnetMask(), "0.0.0.0");
  EXPECT_EQ(net.StrGateway(), "0.0.0.0");

  net.SetAdapterIndex(0);
  EXPECT_EQ(net.StrIP(), "192.168.1.20");
  // Ip() gives the address as a host-order number: C0 A8 01 14 is 192.168.1.20.
  EXPECT_EQ(net.Ip(), 0xC0A80114u);
  EXPECT_EQ(net.StrMac(), "001122-334455");
  EXPECT_EQ(net.StrSubnetMask(), "255.255.255.0");
  EXPECT_EQ(net.StrGateway(), "192.168.1.1");
  // Selecting the adapter writes exactly one trace line holding all four values.
  EXPECT_EQ(traces_, std::vector<std::string>{"IP=192.168.1.20 Mac=001122-334455 Gateway=192.168.1.1 "
                                              "SubnetMask=255.255.255.0"});

  // An adapter without IPv4 binding: address, mask and gateway 0.
  net.SetAdapterName("eth1");
  EXPECT_EQ(net.StrIP(), "0.0.0.0");
  EXPECT_EQ(net.StrSubnetMask(), "0.0.0.0");
  EXPECT_EQ(net.StrGateway(), "0.0.0.0");
  // The MAC still comes from the table entry even without IPv4 settings.
  EXPECT_EQ(net.StrMac(), "020000-000001");

  // The description picks the third listed adapter, veth7, and with it that table entry.
  net.SetAdapterDescription("third");
  EXPECT_EQ(net.StrIP(), "10.9.8.7");
  EXPECT_EQ(net.AdapterName(), "veth7");

  // No adapter: everything cleared.
  net.SetAdapterIndex(-1);
  EXPECT_EQ(net.StrIP(), "0.0.0.0");
  EXPECT_EQ(net.StrMac(), "000000-000000");
}

TEST_F(SnoopMyNetworkTest, TheIndexRefreshesOnlyWhenTheSelectionChanges) {
  TSnoopMyNetwork net(services_, ThreeAdapters());
  int reads = 0;
  net.SetTableReader([&] {
    ++reads;
    return Table();
  });
  net.SetAdapterIndex(0);
  net.SetAdapterIndex(0);
  // Setting the same index again does not read the table a second time.
  EXPECT_EQ(reads, 1);
  net.SetAdapterName("eth0");  // name and description always refresh
  net.SetAdapterDescription("first");
  EXPECT_EQ(reads, 3);
}

TEST_F(SnoopMyNetworkTest, WithoutAMatchingNameTheEntryAtTheSameIndexIsTaken) {
  TSnoopMyNetwork net(services_, TAdapterList{{"x0", "y1"}, {"", ""}, true, ""});
  net.SetTableReader(Table);
  // Neither x0 nor y1 is in the table, so index 1 takes the table's second entry, eth1, whose MAC
  // is shown.
  net.SetAdapterIndex(1);
  EXPECT_EQ(net.StrMac(), "020000-000001");
}

TEST_F(SnoopMyNetworkTest, TracesAreDroppedWhileTheSwitchIsOff) {
  // Turned off after SetUp, so the selection below produces no trace line.
  SetSnoopTraceEnabled(false);
  TSnoopMyNetwork net(services_, ThreeAdapters());
  net.SetTableReader(Table);
  net.SetAdapterIndex(0);
  EXPECT_TRUE(traces_.empty());
}

class SnoopAdapterTest : public testing::ServicesTest {};

TEST_F(SnoopAdapterTest, AnInterfaceThatDoesNotExistCannotBeOpened) {
  // A name with no interface behind it fails both the MAC query and the speed query with the same
  // text.
  EXPECT_EQ(TFormSnoopAdapter::QueryMacAddresses("corvnosuch0").Error, "Error opening Adapter");
  EXPECT_FALSE(TFormSnoopAdapter::QueryMacAddresses("corvnosuch0").Ok);
  EXPECT_EQ(TFormSnoopAdapter::QueryLinkSpeed("corvnosuch0").Error, "Error opening Adapter");
  EXPECT_EQ(TFormSnoopAdapter::QueryLinkSpeed("").Error, "Error opening Adapter");
  // Empty and overlong names fail the same way; Linux interface names hold at most 15 characters.
  EXPECT_EQ(TFormSnoopAdapter::QueryLinkSpeed("a-name-longer-than-fifteen").Error, "Error opening Adapter");
}

// The loopback interface has no link speed: the request fails with an errno, and the
// text names it.
TEST_F(SnoopAdapterTest, AFailedSpeedRequestNamesTheErrorCodeAndHandle) {
  const TLinkSpeedResult speed = TFormSnoopAdapter::QueryLinkSpeed("lo");
  ASSERT_FALSE(speed.Ok);
  // Errno 95 is EOPNOTSUPP on Linux. The handle is matched as any number, and the text ends in two
  // spaces.
  EXPECT_TRUE(std::regex_match(speed.Error, std::regex(R"(Error 95 - "EOPNOTSUPP" \(Adapter\.hFile: \d+\)  )")))
      << speed.Error;
}

TEST_F(SnoopAdapterTest, SelectAdapterCollectsTheProblemsAndFallsBackToTheSystemTable) {
  TFormNDISLog log(time_);
  const TAdapterList adapters{{"corvnosuch0", "lo"}, {"", ""}, true, ""};
  TFormSnoopAdapter adapter(services_, log, adapters);
  // The table reader is replaced, so the addresses SelectAdapter falls back on come from these two
  // entries.
  adapter.SnoopMyNetwork.SetTableReader([] {
    return std::vector<TOsAdapterEntry>{{"corvnosuch0", {{2, 0, 0, 0, 0, 9}}, "10.1.2.3", "255.255.0.0", "10.1.0.1"},
                                        {"lo", {{2, 0, 0, 0, 0, 8}}, "", "", ""}};
  });
  // A preset speed shows whether a failed speed query overwrites it.
  adapter.LinkSpeed = 12345;
  adapter.SelectAdapter(0);
  // Both failures are joined directly, the MAC query's text first, with no separator between them.
  EXPECT_EQ(adapter.AdapterError,
            "GetMacAddresses for Adapter 0 \"corvnosuch0\" Error opening Adapter"
            "GetLinkSpeed for Adapter 0 \"corvnosuch0\": Error opening Adapter");
  EXPECT_EQ(adapter.CurrentMac, (TMacAddress{{2, 0, 0, 0, 0, 9}}));  // the system table's address
  EXPECT_EQ(adapter.LinkSpeed, 12345u);                              // kept
  EXPECT_EQ(adapter.AdapterIp, (TIpAddress{{10, 1, 2, 3}}));
  EXPECT_EQ(adapter.AdapterMask, (TIpAddress{{255, 255, 0, 0}}));
  EXPECT_EQ(adapter.AdapterGateway, (TIpAddress{{10, 1, 0, 1}}));

  // For lo only the speed query fails, so the error holds just that part. lo's table entry has no
  // IPv4 address, so the address reads 0.0.0.0.
  adapter.SelectAdapter(1);
  EXPECT_TRUE(std::regex_match(
      adapter.AdapterError,
      std::regex(R"(GetLinkSpeed for Adapter 1 "lo": Error 95 - "EOPNOTSUPP" \(Adapter\.hFile: \d+\)  )")))
      << adapter.AdapterError;
  EXPECT_EQ(adapter.SelectedAdapter, 1);
  EXPECT_EQ(adapter.AdapterIp, (TIpAddress{{0, 0, 0, 0}}));
}

TEST_F(SnoopAdapterTest, TheCapturesSettingsAndPromiscuousSwitch) {
  TFormNDISLog log(time_);
  TFormSnoopAdapter adapter(services_, log, ThreeAdapters());
  EXPECT_EQ(adapter.Snoop.AdapterIndex(), -1);
  EXPECT_TRUE(adapter.Snoop.ThreadSafe());
  EXPECT_EQ(adapter.Snoop.SnapLen(), 1600u);
  EXPECT_EQ(adapter.Snoop.Flags(), 1u);
  // The adapter form sets its own read timeout of 50, where a plain TSnoop starts at 100.
  EXPECT_EQ(adapter.Snoop.ReadTimeOut(), 50);
  adapter.Snoop.SetFlags(0x11);
  adapter.SetPromiscuous(false);
  // The promiscuous switch changes only bit 0x01 and keeps the other flag bits.
  EXPECT_EQ(adapter.Snoop.Flags(), 0x10u);
  adapter.SetPromiscuous(true);
  EXPECT_EQ(adapter.Snoop.Flags(), 0x11u);
}

TEST_F(SnoopAdapterTest, OpeningAnAdapterThatCannotBeOpenedLeavesItClosed) {
  TFormNDISLog log(time_);
  TFormSnoopAdapter adapter(services_, log, TAdapterList{{"corvnosuch0"}, {""}, true, ""});
  // The index is set directly, so the name handed to the capture is one that no interface has.
  adapter.SelectedAdapter = 0;
  EXPECT_FALSE(adapter.OpenCapture());
  // After the failed open, ThreadSafe is expected to read false, unlike its default.
  EXPECT_FALSE(adapter.Snoop.ThreadSafe());
  EXPECT_EQ(adapter.Snoop.LastError(), "Snoop Error: Invalid AdapterName");
  const uint8_t frame[64] = {};
  EXPECT_FALSE(adapter.SendFrame(frame, sizeof(frame)));
  // A failed send leaves the capture closed rather than opening it.
  EXPECT_FALSE(adapter.Snoop.Active());
}

TEST_F(SnoopAdapterTest, InterfaceErrorsAreLoggedWithTheTimeAndShowTheLog) {
  TFormNDISLog log(time_);
  TFormSnoopAdapter adapter(services_, log, ThreeAdapters());
  // 61 s and 5 ms on the fixture's clock. The expected line reads 10:01:01, so the milliseconds
  // are not shown.
  time_.Advance(61 * 1000 + 5);
  adapter.ReportInterfaceError("SendPacket", "Couldn\u00B4t send Packet");
  // Reporting an error also makes the log visible.
  EXPECT_TRUE(log.Visible());
  EXPECT_EQ(log.MemoNDISLog.Lines(),
            std::vector<std::string>{"10:01:01 : Error in SendPacket : Couldn\u00B4t send Packet"});
}

}  // namespace
}  // namespace corv
