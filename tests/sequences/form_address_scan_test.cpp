/*
 * Tests for the address scanner window, run against a fake LAN, a fake clock and fake message
 * boxes that the ScannerTest fixture provides. Most tests follow one path: fill the range or
 * subnet lines, call StartScan or RescanFoundAddresses, move time_ forward so the send timers
 * fire, then check the frames in network_.Sent, the table, the grid, the counters, the client list
 * files and the program log. Stations answer only as their FakeStation fields allow, so each probe
 * kind can be switched on or off per test. Later tests cover reply-port holding, saving and
 * loading CSV scans, closing the window, DNS server choice and routing through the gateway.
 */
#include "sequences/form_address_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scanner_fixture.h"
#include "support/recorded_frame.h"

namespace corv::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks the EtherType in bytes 12 and 13 of the Ethernet header; 0x0806 is ARP, and the scanner
// sends only requests of that type, so no opcode check is needed here.
bool IsArpRequest(const Bytes& f) {
  return f[12] == 0x08 && f[13] == 0x06;
}
// Reads the frame as Ethernet plus an IPv4 header without options: byte 23 is the protocol field
// (14 + 9) and bytes 36 and 37 are the UDP destination port (14 + 20 + 2), in big-endian order.
bool IsUdpTo(const Bytes& f, uint16_t port) {
  return f[12] == 0x08 && f[13] == 0x00 && f[23] == IpProtocolUdp && (f[36] << 8 | f[37]) == port;
}
// MAC-layer probes are told apart only by their EtherType, 0x88B5, with no other field checked.
bool IsMacProbe(const Bytes& f) {
  return f[12] == 0x88 && f[13] == 0xB5;
}

// Each case gives a line, whether it parses, and either the expected first and last address or the
// exact error text. The cases show that spaces around the parts are allowed, that a missing length
// or one above 32 means one address, that a length below 24 adds the length sentence, and that a
// bad number, an empty length, an octet above 255 or a host name get only the generic text.
TEST(ParseSubnetLine, Lines) {
  const std::string generic =
      "Invalid subnetstring: \"%\"\nPlease use <IP-Address>/<Length of network part>\n"
      "i.E. 192.168.0.1/24";
  const auto error = [&](const std::string& line, bool length) {
    std::string text = generic;
    text.replace(text.find('%'), 1, line);
    return length ? text + "\nLength of network part has to be at least 24!" : text;
  };
  struct Case {
    std::string line;
    bool ok;
    std::string start, end, error;
  } cases[] = {
      {"192.168.5.77/24", true, "192.168.5.0", "192.168.5.255", ""},
      {"  10.1.2.3 / 28 ", true, "10.1.2.0", "10.1.2.15", ""},
      {"10.0.0.1/40", true, "10.0.0.1", "10.0.0.1", ""},
      {"10.0.0.1/32", true, "10.0.0.1", "10.0.0.1", ""},
      {"10.0.0.1", true, "10.0.0.1", "10.0.0.1", ""},
      {"10.0.0.1/16", false, "", "", error("10.0.0.1/16", true)},
      {"10.0.0.1/23", false, "", "", error("10.0.0.1/23", true)},
      {"10.0.0.1/2x", false, "", "", error("10.0.0.1/2x", false)},
      {"10.0.0.1/", false, "", "", error("10.0.0.1/", false)},
      {"10.0.0.300/24", false, "", "", error("10.0.0.300/24", false)},
      {"host.lab", false, "", "", error("host.lab", false)},
  };
  for (const Case& c : cases) {
    TSubnetRange range;
    std::string text;
    // The line goes into the failure message so a failing case can be found in the table.
    EXPECT_EQ(ParseSubnetLine(c.line, range, text), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(IpToText(range.Start), c.start) << c.line;
      EXPECT_EQ(IpToText(range.End), c.end) << c.line;
    } else {
      EXPECT_EQ(text, c.error) << c.line;
    }
  }
}

// The /24 gives 256 addresses and the /28 gives 16, so 272 in all. Neither block is in the
// station's own network, which sets SubnetsOutside.
TEST_F(ScannerTest, SubnetLinesCountTheirAddressesDropBlankLinesAndStopAtTheFirstBadOne) {
  Scanner().MemoAdditionalSubnets.SetLines({"192.168.5.77/24", "   ", "10.1.2.3 / 28", ""});
  ASSERT_TRUE(Scanner().CheckSubnetLines());
  // CheckSubnetLines writes the memo back without the blank and whitespace-only lines, and the
  // remaining lines keep their spaces.
  EXPECT_EQ(Scanner().MemoAdditionalSubnets.Lines(), (std::vector<std::string>{"192.168.5.77/24", "10.1.2.3 / 28"}));
  EXPECT_EQ(Scanner().State().SubnetCount, 272u);
  // The 56.9 s in the caption below is cut to whole seconds, which gives 00:00:56 rather than 57.
  EXPECT_TRUE(Scanner().State().SubnetsOutside);
  // 272 x 202 ms = 54.9 s, + 2 s.
  EXPECT_EQ(Scanner().GroupBoxAdditionalSubnets.Caption(), "+ Subnets (272 Adressen - 00:00:56)");

  // The first line is valid and the second is not, so only the /16 line is reported. The check
  // never reaches "/2x", which is why exactly one message is expected.
  Scanner().MemoAdditionalSubnets.SetLines({"192.168.1.0/25", "10.0.0.1/16", "10.0.0.1/2x"});
  EXPECT_FALSE(Scanner().CheckSubnetLines());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("10.0.0.1/16"), std::string::npos);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
}

TEST_F(ScannerTest, DefaultRangeAndItsCaption) {
  struct Case {
    TIpAddress mask;
    std::string start, stop, caption;
  } cases[] = {
      {kMask, "192.168.1.0", "192.168.1.255", "Scan Range (256 Adressen - 00:00:15)"},
      {NoIp, "192.168.1.0", "192.168.1.255", "Scan Range (256 Adressen - 00:00:15)"},
      {TIpAddress{{255, 255, 255, 240}}, "192.168.1.16", "192.168.1.31", "Scan Range (16 Adressen - 00:00:02)"},
  };
  for (const Case& c : cases) {
    network_.Net().NetMask = c.mask;
    Scanner().SetDefaultScanRange();
    EXPECT_EQ(Scanner().EditStartScanIPAddr.Text(), c.start);
    EXPECT_EQ(Scanner().EditStopScanIPAddr.Text(), c.stop);
    EXPECT_EQ(Scanner().GroupBoxScanCommands.Caption(), c.caption);
    // A valid range leaves the caption black; only a reversed range turns it red, as checked
    // below.
    EXPECT_EQ(Scanner().GroupBoxScanCommands.Color(), 0x000000u);
  }

  // A start above the stop replaces the count with a warning caption in red.
  SetRange("192.168.1.9", "192.168.1.3");
  Scanner().UpdateRangeCaption();
  EXPECT_EQ(Scanner().GroupBoxScanCommands.Caption(), "192.168.1.9 > 192.168.1.3 !");
  EXPECT_EQ(Scanner().GroupBoxScanCommands.Color(), 0xFF0000u);
  // An unreadable field leaves the caption as it was.
  SetRange("192.168.1.x", "192.168.1.3");
  Scanner().UpdateRangeCaption();
  EXPECT_EQ(Scanner().GroupBoxScanCommands.Caption(), "192.168.1.9 > 192.168.1.3 !");

  // "D" asks first; only Yes replaces the fields.
  network_.Net().NetMask = kMask;
  // The fields are set away from the default so that a replacement shows.
  SetRange("192.168.1.9", "192.168.1.30");
  // The fake dialogs hand out these answers in order, one per question: the first click gets No
  // and the second gets Yes.
  dialogs_.Answers = {MsgResult::No, MsgResult::Yes};
  Scanner().BtnSetDefaultRange.Click();
  EXPECT_EQ(Scanner().EditStartScanIPAddr.Text(), "192.168.1.9");
  Scanner().BtnSetDefaultRange.Click();
  EXPECT_EQ(Scanner().EditStartScanIPAddr.Text(), "192.168.1.0");
  EXPECT_EQ(Scanner().EditStopScanIPAddr.Text(), "192.168.1.255");
  // Both clicks asked the question, so there are two messages even though only one changed the
  // fields.
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Set Address Range to Default (determined by IP Address and Netmask)");
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
}

TEST_F(ScannerTest, ADefaultSweepProbesEveryAddressButTheOwnAndEndsItsStatusOnTheLast) {
  // Records every caption the status bar takes, so the test can find the last "Testing:" one even
  // after the scan has ended and written other texts.
  std::vector<std::string> statuses;
  Scanner().Subscribe([&](Control* c, ControlChange, int) {
    if (c == &Scanner().StatusBar0) statuses.push_back(Scanner().StatusBar0.Caption());
  });
  Scanner().Show();
  EXPECT_EQ(Scanner().EditStartScanIPAddr.Text(), "192.168.1.0");
  EXPECT_EQ(Scanner().EditStopScanIPAddr.Text(), "192.168.1.255");
  Scanner().StartScan();
  // One simulated minute is enough for the whole 256-address sweep, its closing delay and its
  // summary.
  time_.Advance(60000);

  const std::vector<Bytes> arp = network_.SentWhere(IsArpRequest);
  // The range holds 256 addresses and only the station's own one is skipped, so 255 requests go
  // out.
  ASSERT_EQ(arp.size(), 255u);
  // Bytes 38 to 41 are the ARP target protocol address (14-byte Ethernet header + 24).
  for (const Bytes& f : arp) EXPECT_NE(IpFromBytes(&f[38]), kOwnIp);
  EXPECT_EQ(Scanner().Sent(ScanArp), 255u);
  std::string lastTesting;
  for (const std::string& s : statuses) {
    if (s.rfind("Testing: ", 0) == 0) lastTesting = s;
  }
  EXPECT_EQ(lastTesting, "Testing: 192.168.1.255");
  // No station answers on this empty LAN, so the table stays empty. The scan still logs its
  // summary exactly once.
  EXPECT_TRUE(Scanner().Table().Empty());
  EXPECT_EQ(EntriesOfType("Prg_Status").size(), 1u);
}

// The LAN of the sweep tests: a station that answers everything, one that answers ARP
// and the second UDP port only, and silence elsewhere.
void AddStations(FakeScannerNetwork& network) {
  FakeStation full;
  full.Ip = {{192, 168, 1, 3}};
  full.Mac = StationMac(3);
  full.Ping = true;
  full.MacEcho = true;
  // These are the ports of the two UDP columns (titles "UDP Port 7 Ok" and "UDP Port 1720 Ok"), so
  // this station sets every mark and the printer sets only the last one.
  full.UdpPorts = {7, 1720};
  full.NetBiosName = "PC3";
  full.DnsName = "pc3.lab.example";
  FakeStation printer;
  printer.Ip = {{192, 168, 1, 6}};
  printer.Mac = StationMac(6);
  printer.UdpPorts = {1720};
  printer.DnsName = "printer.lab";
  network.Stations = {full, printer};
}

TEST_F(ScannerTest, ASweepFillsTheTableAndTheClientListsFromTheAnswers) {
  AddStations(network_);
  Scanner().Show();
  // A range of 8 addresses takes in both stations and six silent ones.
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  time_.Advance(20000);

  // The four mark columns are MAC layer, ping, UDP port 1 and UDP port 2. The printer has no
  // NetBIOS name, so its cell stays empty.
  EXPECT_EQ(TableRows(),
            (Rows{
                {"[x]", "192.168.1.3", "020000000003", "pc3.lab.example", "PC3", "    X", "    X", "    X", "    X"},
                {"[x]", "192.168.1.6", "020000000006", "printer.lab", "", "    -", "    -", "    -", "    X"},
            }));
  EXPECT_EQ(Scanner().Table().TaggedCount(), 2);
  EXPECT_EQ(Scanner().LblAddrCount.Caption(), "2");
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), "2");
  // Each list file holds one ticked row per CRLF line, for the rows with that mark set. An entry
  // is written as name(ip), where the NetBIOS name wins and the DNS name stands in when it is
  // missing. "No Test Ok" stays empty because both stations passed at least one test.
  EXPECT_EQ(ReadFile(Config("AddrListNoTestOk.txt")), "");
  EXPECT_EQ(ReadFile(Config("AddrListMacLayerTestOk.txt")), "PC3(192.168.1.3)\r\n");
  EXPECT_EQ(ReadFile(Config("AddrListPingTestOk.txt")), "PC3(192.168.1.3)\r\n");
  EXPECT_EQ(ReadFile(Config("AddrListUDPPortNo1TestOk.txt")), "PC3(192.168.1.3)\r\n");
  EXPECT_EQ(ReadFile(Config("AddrListUDPPortNo2TestOk.txt")), "PC3(192.168.1.3)\r\nprinter.lab(192.168.1.6)\r\n");
  EXPECT_EQ(Scanner().LblCountAddrListUDPPortNo2Ok.Caption(), "(2)");
  EXPECT_EQ(Scanner().ComboBoxAddrListUDPPortNo2Ok.Text(), "PC3(192.168.1.3)");

  // 8 ARP requests; per station a DNS and an NBNS query, a MAC, a ping and two UDP probes.
  const struct {
    TScanCounter kind;
    uint32_t sent, received;
  } counts[] = {{ScanArp, 8, 2},  {ScanDns, 2, 2}, {ScanNbns, 2, 1}, {ScanMac, 2, 1},
                {ScanPing, 2, 1}, {ScanUdp, 4, 3}, {ScanAll, 20, 10}};
  for (const auto& c : counts) {
    EXPECT_EQ(Scanner().Sent(c.kind), c.sent) << c.kind;
    EXPECT_EQ(Scanner().Received(c.kind), c.received) << c.kind;
  }
  EXPECT_EQ(Scanner().LblUDPCount.Caption(), "UDP: 4/3");

  // Within the window the summary lines are separated by '\r'. The log entry below joins them with
  // ", " instead and drops the leading spaces.
  const std::string summary =
      "Network Scan Result:\r     No Test Ok: 0\r     MAC Test Ok:1\r     Ping Test Ok:1\r     UDP 7 Ok:1\r"
      "     UDP 1720 Ok:2";
  EXPECT_EQ(Scanner().State().ScanSummary, summary);
  EXPECT_EQ(EntriesOfType("Prg_Status"),
            (std::vector<LogEntry>{{"Prg_Status", "",
                                    "Network Scan Result:, No Test Ok: 0, MAC Test Ok:1, Ping Test Ok:1, UDP 7 Ok:1, "
                                    "UDP 1720 Ok:2"}}));
  EXPECT_FALSE(Scanner().TimerSendScanPackets().Active());
  EXPECT_FALSE(Scanner().TimerStopScan().Active());
  EXPECT_TRUE(Scanner().BtnStartScan.Enabled());
  EXPECT_TRUE(Scanner().BtnRecheckFoundAddresses.Enabled());
  EXPECT_EQ(Scanner().LblActive.Caption(), "--- inaktiv ---");
  // The grid shows the table under its titles, coloured by the addresses and marks.
  const Grid& grid = Scanner().StringGridAddresses;
  // Row 0 of the grid holds the titles, so two stations make three rows. Cell takes the column
  // first and the row second.
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(1, 0), "IP-Adresse");
  EXPECT_EQ(grid.Cell(8, 0), "UDP Port 1720 Ok");
  EXPECT_EQ(grid.Cell(3, 2), "printer.lab");
  EXPECT_EQ(grid.Cell(8, 2), "    X");
  EXPECT_EQ(Scanner().CellColor(1, 1), 0xF9FAF4u);
  EXPECT_EQ(Scanner().CellColor(5, 1), 0x008000u);
  // The lookup answers from the scanned table: it returns the printer's MAC, and nullopt for an
  // address with no row.
  EXPECT_EQ(Scanner().LookupScannedMac({{192, 168, 1, 6}}), StationMac(6));
  EXPECT_EQ(Scanner().LookupScannedMac({{192, 168, 1, 7}}), std::nullopt);
}

TEST_F(ScannerTest, RepliesOfAnotherLengthAddTheStationButSetNoMark) {
  AddStations(network_);
  // With every reply at 100 bytes the station still answers ARP, names and the MAC-layer probe.
  // Only the ping and UDP marks are refused, because their replies do not match the probe length.
  network_.Stations[0].ReplyLength = 100;
  Scanner().Show();
  SetRange("192.168.1.3", "192.168.1.3");
  Scanner().StartScan();
  time_.Advance(20000);
  ASSERT_EQ(Scanner().Table().RowCount(), 1);
  EXPECT_EQ(TableRows()[0], (std::vector<std::string>{"[x]", "192.168.1.3", "020000000003", "pc3.lab.example", "PC3",
                                                      "    X", "    -", "    -", "    -"}));
  // The short ping reply still counts as a ping received; the UDP replies do not count.
  EXPECT_EQ(Scanner().Received(ScanPing), 1u);
  EXPECT_EQ(Scanner().Received(ScanUdp), 0u);
}

TEST_F(ScannerTest, ProbesShorterThanTheirHeadersAllowAreMatchedOnTheLengthSent) {
  AddStations(network_);
  // A 50-byte ping setting makes probes shorter than their protocol headers would suggest. The
  // marks below show that replies are compared with the length actually sent.
  Scanner().SpinEditLengthOfPingPackets.SetValue(50);
  Scanner().Show();
  SetRange("192.168.1.3", "192.168.1.3");
  Scanner().StartScan();
  time_.Advance(20000);
  // Byte 23 selects ICMP and byte 34 is the ICMP type, where 8 is an echo request. The frame sizes
  // come from the last probe of each kind.
  EXPECT_EQ(network_.SentWhere([](const Bytes& f) { return f[23] == IpProtocolIcmp && f[34] == 8; }).back().size(),
            65u);
  EXPECT_EQ(network_.SentWhere([](const Bytes& f) { return IsUdpTo(f, 7); }).back().size(), 64u);
  EXPECT_EQ(TableRows()[0], (std::vector<std::string>{"[x]", "192.168.1.3", "020000000003", "pc3.lab.example", "PC3",
                                                      "    X", "    X", "    X", "    X"}));
}

TEST_F(ScannerTest, APortAbove65535IsSentAndMatchedAsItsLow16Bits) {
  AddStations(network_);
  // 70000 - 65536 = 4464, the port the probe actually reaches. The station listens only there.
  network_.Stations[0].UdpPorts = {4464};
  Scanner().SpinEditUDPPortNo1.SetValue(70000);
  Scanner().Show();
  SetRange("192.168.1.3", "192.168.1.3");
  Scanner().StartScan();
  time_.Advance(20000);
  EXPECT_EQ(network_.SentWhere([](const Bytes& f) { return IsUdpTo(f, 4464); }).size(), 1u);
  EXPECT_EQ(Scanner().Table().Cell(ScanColUdp1, 0), "    X");
  // Only the wire port is cut to 16 bits; the column title and the list label still show the value
  // as entered.
  EXPECT_EQ(Scanner().Table().Titles()[ScanColUdp1], "UDP Port 70000 Ok");
  EXPECT_EQ(Scanner().LblAddrListUDPPortNo1.Caption(), "UDP 70000 Ok:");
}

TEST_F(ScannerTest, WhatTheCaptureThreadFindsReachesTheTableOnlyOnTheWindowThread) {
  Scanner().Show();
  TProbeFrame reply;
  BuildArpFrame(reply, StationMac(9), StationMac(9), {{192, 168, 1, 9}}, ArpOperationReply, kOwnIp, kOwnMac);
  // The capture thread updates the counters at once, but the table only changes when the posted
  // work runs on the test thread in RunPosted.
  std::thread capture([&] { network_.Deliver(FrameBytes(reply)); });
  capture.join();
  EXPECT_EQ(Scanner().Received(ScanArp), 1u);
  EXPECT_TRUE(Scanner().Table().Empty());
  time_.RunPosted();
  ASSERT_FALSE(Scanner().Table().Empty());
  EXPECT_EQ(Scanner().Table().Cell(ScanColIp, 0), "192.168.1.9");
  // Nothing posted survives the window.
  std::thread late([&] { network_.Deliver(FrameBytes(reply)); });
  late.join();
  scanner_.reset();
  time_.RunPosted();
}

// A real capture hands over what the station sends too: its probes, and its kernel's
// ARP replies to the stations that answer them. Neither is an answer: the station does
// not list itself, nor mark itself with its own MAC-layer probes.
TEST_F(ScannerTest, WhatTheStationSendsItselfIsNoAnswer) {
  AddStations(network_);
  // Every frame the scanner sends is fed back to it as received, as a capture on the station
  // itself would do.
  network_.OnSent = [this](const Bytes& f) { network_.Deliver(f); };
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  TProbeFrame ownArpReply;
  // The station's own ARP reply to PC3 carries kOwnIp and kOwnMac as its sender. It must not add a
  // row for the station or count as an ARP answer.
  BuildArpFrame(ownArpReply, kOwnMac, kOwnMac, kOwnIp, ArpOperationReply, {{192, 168, 1, 3}}, StationMac(3));
  network_.Deliver(FrameBytes(ownArpReply));
  time_.Advance(20000);

  EXPECT_EQ(TableRows(),
            (Rows{
                {"[x]", "192.168.1.3", "020000000003", "pc3.lab.example", "PC3", "    X", "    X", "    X", "    X"},
                {"[x]", "192.168.1.6", "020000000006", "printer.lab", "", "    -", "    -", "    -", "    X"},
            }));
  EXPECT_EQ(ReadFile(Config("AddrListMacLayerTestOk.txt")), "PC3(192.168.1.3)\r\n");
  // Only PC3's echo counts; the looped-back probes add nothing. ARP stays at the two stations'
  // replies.
  EXPECT_EQ(Scanner().Received(ScanMac), 1u);
  EXPECT_EQ(Scanner().Received(ScanArp), 2u);
}

// nmbd, as recorded in the lab, leaves the MAC field of its node status reply zero: the
// name goes to the row of the frame's source address, whose MAC stays the one its ARP
// reply gave; a reply from a station not in the table adds no row.
TEST_F(ScannerTest, ARecordedNmbdReplyNamesTheStationWithoutTouchingItsMac) {
  const Bytes reply = ReadRecordedFrame("tests/frames/fixtures/nbns_status_reply_nmbd.hex");
  ASSERT_FALSE(reply.empty());
  // The lab's scanner, to which the reply was sent.
  network_.Net().OwnIp = {{10, 77, 1, 1}};
  network_.Net().OwnMac = MacFromBytes(&reply[0]);
  network_.Net().NetMask = kMask;
  Scanner().Show();
  network_.Deliver(reply);
  time_.RunPosted();
  // Before any ARP reply there is no row to name, so the first NBNS reply is dropped, though it is
  // still counted.
  EXPECT_TRUE(Scanner().Table().Empty());

  // Bytes 6 to 11 are the Ethernet source, the MAC of the station that answered.
  const TMacAddress nmbdMac = MacFromBytes(&reply[6]);
  TProbeFrame arp;
  BuildArpFrame(arp, nmbdMac, nmbdMac, {{10, 77, 1, 20}}, ArpOperationReply, network_.Net().OwnIp,
                network_.Net().OwnMac);
  network_.Deliver(FrameBytes(arp));
  network_.Deliver(reply);
  time_.RunPosted();
  EXPECT_EQ(TableRows(),
            (Rows{{"[x]", "10.77.1.20", MacToText(nmbdMac), "", "MIRRIXPC", "    -", "    -", "    -", "    -"}}));
  // Both deliveries of the reply are counted, including the one that found no row.
  EXPECT_EQ(Scanner().Received(ScanNbns), 2u);
}

TEST_F(ScannerTest, ARemoteRangeWithoutTheGatewaysMacWaitsOnItsFirstRemoteAddress) {
  // The range crosses into 192.168.2.x, which is outside the own /24 and so needs the gateway's
  // MAC.
  network_.GatewayResolvable = false;
  Scanner().Show();
  SetRange("192.168.1.254", "192.168.2.3");
  Scanner().StartScan();
  // The gateway is checked once, when the scan starts.
  EXPECT_EQ(network_.GatewayChecks, 1);
  time_.Advance(5000);
  EXPECT_EQ(Scanner().State().StatusText, "Testing: 192.168.1.255");
  // Only .254 and .255 were probed; the sweep stops before the first remote address.
  EXPECT_EQ(Scanner().Sent(ScanAll), 2u);
  time_.Advance(5000);
  EXPECT_EQ(Scanner().Sent(ScanAll), 2u);
  EXPECT_EQ(IpToText(Scanner().State().CurrentAddress), "192.168.2.0");
  EXPECT_TRUE(Scanner().TimerSendScanPackets().Active());

  Scanner().BtnStopScan.Click();
  EXPECT_FALSE(Scanner().TimerSendScanPackets().Active());
  // Stopping still writes the summary to the log exactly once.
  EXPECT_TRUE(Scanner().State().StoppedByUser);
  EXPECT_EQ(EntriesOfType("Prg_Status").size(), 1u);
}

TEST_F(ScannerTest, StoppingDuringTheNameAndEchoPhaseEndsTheScanOnce) {
  AddStations(network_);
  network_.OnSent = [this](const Bytes& f) {
    // The click is posted rather than made inside the send callback, so it runs between clock
    // steps, just after the first MAC probe of the name and echo phase.
    if (IsMacProbe(f)) time_.Post([this] { Scanner().BtnStopScan.Click(); });
  };
  std::vector<std::string> statuses;
  Scanner().Subscribe([&](Control* c, ControlChange, int) {
    if (c == &Scanner().StatusBar0) statuses.push_back(Scanner().StatusBar0.Caption());
  });
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  time_.Advance(20000);

  // The stop came after the first MAC probe, so no second MAC probe and no UDP probe went out.
  EXPECT_EQ(Scanner().Sent(ScanMac), 1u);
  EXPECT_EQ(Scanner().Sent(ScanUdp), 0u);
  EXPECT_EQ(EntriesOfType("Prg_Status").size(), 1u);
  EXPECT_NE(Scanner().State().ScanSummary, "");
  // This stop ends the scan directly. The closing timer never starts and its "Beenden" status
  // never shows, yet the summary is still written once.
  EXPECT_FALSE(Scanner().TimerStopScan().Active());
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Beenden ....."), 0);
  EXPECT_TRUE(Scanner().BtnStartScan.Enabled());
  EXPECT_FALSE(Scanner().BtnStopScan.Enabled());
}

// The source ports of the DNS, NBNS and UDP probes, on which their replies arrive.
const std::set<uint16_t> kReplyPorts{DnsQuerySourcePort, NbnsPort, ScannerUdpSourcePort};

// The station's kernel must not answer the replies to our probes with port-unreachables:
// the ports they come to are held from the start of a scan to its end, however it ends,
// and never outside a scan.
TEST_F(ScannerTest, TheReplyPortsAreHeldExactlyWhileAScanRuns) {
  AddStations(network_);
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  EXPECT_TRUE(network_.Held.empty());
  Scanner().StartScan();
  EXPECT_EQ(network_.Held, kReplyPorts);
  // Late replies still arrive during the closing delay.
  for (int i = 0; i < 2000 && !Scanner().TimerStopScan().Active(); ++i) time_.Advance(10);
  ASSERT_TRUE(Scanner().TimerStopScan().Active());
  EXPECT_EQ(network_.Held, kReplyPorts);
  time_.Advance(20000);
  EXPECT_TRUE(network_.Held.empty());
  // 8 ARP requests, then per station a DNS, an NBNS, a MAC, a ping and two UDP probes.
  ASSERT_EQ(network_.Sent.size(), 20u);
  // HeldWhenSent records the held set at the moment each frame went out, so this proves the ports
  // were held before every probe, not just at some point.
  for (std::size_t i = 0; i < network_.Sent.size(); ++i) EXPECT_EQ(network_.HeldWhenSent[i], kReplyPorts) << i;

  // A rescan holds them for its own time.
  const std::size_t before = network_.Sent.size();
  Scanner().RescanFoundAddresses();
  // The rescan runs to its end inside the call, so the ports are already released when it returns.
  EXPECT_TRUE(network_.Held.empty());
  // A rescan sends no ARP requests: only the 6 probes for each of the 2 rows in the table.
  ASSERT_EQ(network_.Sent.size(), before + 12);
  for (std::size_t i = before; i < network_.Sent.size(); ++i) EXPECT_EQ(network_.HeldWhenSent[i], kReplyPorts) << i;
}

TEST_F(ScannerTest, TheReplyPortsAreReleasedWhenTheScanIsStoppedOrTheWindowGoes) {
  const struct {
    const char* how;
    // Each ending runs while a scan is active, and afterwards the held set must be empty.
    std::function<void()> end;
  } endings[] = {
      {"stop button", [this] { Scanner().BtnStopScan.Click(); }},
      {"window closed", [this] { Scanner().Hide(); }},
      {"window destroyed", [this] { scanner_.reset(); }},
      {"stopped in the name and echo phase",
       [this] {
         // The hook is set only after the scan has started. Advancing the clock runs the sweep
         // into the name and echo phase, where the posted stop lands.
         network_.OnSent = [this](const Bytes& f) {
           if (IsMacProbe(f)) time_.Post([this] { Scanner().BtnStopScan.Click(); });
         };
         time_.Advance(20000);
         EXPECT_EQ(Scanner().Sent(ScanMac), 1u);
       }},
  };
  AddStations(network_);
  for (const auto& e : endings) {
    SCOPED_TRACE(e.how);
    // Each ending gets a new window and no send hook, so that state from the previous ending
    // cannot leak into the next.
    scanner_.reset();
    network_.OnSent = nullptr;
    scanner_ = std::make_unique<TFormAddressScan>(services_, network_, program_, folders_);
    Scanner().Show();
    SetRange("192.168.1.1", "192.168.1.8");
    Scanner().StartScan();
    // 120 ms is enough for the scan to be under way with its ports held.
    time_.Advance(120);
    ASSERT_EQ(network_.Held, kReplyPorts);
    e.end();
    EXPECT_TRUE(network_.Held.empty());
  }
}

// A local Samba, say, has port 137: the scan goes on with the others, says so once in
// the program log, and that server answers the NetBIOS replies instead.
TEST_F(ScannerTest, AReplyPortInUseIsLoggedOnceAndTheScanGoesOn) {
  AddStations(network_);
  // The fake refuses NBNS port 137 as in use, so the scan holds only the other two.
  network_.TakenByOthers = {NbnsPort};
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  EXPECT_EQ(network_.Held, (std::set<uint16_t>{DnsQuerySourcePort, ScannerUdpSourcePort}));
  time_.Advance(20000);
  // The warning appears once, with the system's error text, even though both stations are sent
  // NBNS probes.
  EXPECT_EQ(EntriesOfType("Prg_Warning"),
            (std::vector<LogEntry>{{"Prg_Warning", "",
                                    "UDP port 137 cannot be held during the scan (Address already in use): whoever "
                                    "holds it receives the replies to it."}}));
  ASSERT_EQ(Scanner().Table().RowCount(), 2);
  // The NetBIOS name still arrives because the fake network delivers the reply regardless of who
  // holds the port.
  EXPECT_EQ(Scanner().Table().Cell(ScanColNetBiosName, 0), "PC3");
  EXPECT_TRUE(network_.Held.empty());
}

TEST_F(ScannerTest, LoadingAFileDropsRowsWithInvalidAddressesWithAWarning) {
  // The file name's digits are shown again in the window caption below, without the folder.
  const std::string file = Config("ADDRESSES2026-12-01.CSV");
  WriteFile(file,
            ",IP-Adresse,MAC-Adresse,DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok\r\n"
            "Y,10.0.0.10,001B21000010,,,    -,    X,    -,    -\r\n"
            "N,10.0.0.300,001B21000011,,,    -,    -,    -,    -\r\n"
            "Y,10.0.0.9,001B21000009,,PC9,    -,    -,    -,    X\r\n"
            "N,10.0.0.8,001B21000008,,,    -,    X,    -,    -\r\n");
  ASSERT_TRUE(Scanner().LoadAddressScan(file));
  EXPECT_EQ(TableRows(), (Rows{
                             {"[ ]", "10.0.0.8", "001B21000008", "", "", "    -", "    X", "    -", "    -"},
                             {"[x]", "10.0.0.9", "001B21000009", "", "PC9", "    -", "    -", "    -", "    X"},
                             {"[x]", "10.0.0.10", "001B21000010", "", "", "    -", "    X", "    -", "    -"},
                         }));
  EXPECT_EQ(Scanner().Table().TaggedCount(), 2);
  EXPECT_EQ(
      EntriesOfType("Prg_Warning"),
      (std::vector<LogEntry>{
          {"Prg_Warning", "", "Invalid address in file " + file + " MAC: 001B21000011 IP: 10.0.0.300 (line: 2)"}}));
  EXPECT_EQ(Scanner().Caption(), "Corvameter Address Scanner File: ADDRESSES2026-12-01.CSV");
  EXPECT_EQ(ReadFile(Config("AddrListPingTestOk.txt")), "10.0.0.10\r\n");
  // Header clicks sort the grid, a second click the other way round.
  const auto shownIps = [this] {
    std::vector<std::string> ips;
    for (int r = 1; r < Scanner().StringGridAddresses.RowCount(); ++r) {
      ips.push_back(Scanner().StringGridAddresses.Cell(1, r));
    }
    return ips;
  };
  // Column 4 is the NetBIOS name. The two rows without a name come first, in their previous order,
  // and PC9 comes after them.
  Scanner().StringGridAddressesClickSort(4);
  EXPECT_EQ(shownIps(), (std::vector<std::string>{"10.0.0.8", "10.0.0.10", "10.0.0.9"}));
  Scanner().StringGridAddressesClickSort(1);
  EXPECT_EQ(shownIps(), (std::vector<std::string>{"10.0.0.8", "10.0.0.9", "10.0.0.10"}));
  Scanner().StringGridAddressesClickSort(1);
  EXPECT_EQ(shownIps(), (std::vector<std::string>{"10.0.0.10", "10.0.0.9", "10.0.0.8"}));
  EXPECT_EQ(Scanner().StatusBar0.Caption(), "Sortieren beendet");
  // Ticking the third grid row makes all three rows ticked.
  Scanner().StringGridAddressesCheckBoxClick(3, true);
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), "3");
  EXPECT_TRUE(Scanner().BtnRecheckFoundAddresses.Enabled());

  // A damaged file is refused with a message and changes nothing.
  const std::string damaged = Config("ADDRESSES-damaged.CSV");
  // The unclosed quote makes the file unreadable. Loading refuses it as a whole and keeps the
  // earlier table and caption.
  WriteFile(damaged, "title\r\nY,\"10.0.0.1,001B21000001\r\n");
  EXPECT_FALSE(Scanner().LoadAddressScan(damaged));
  EXPECT_EQ(Scanner().Table().RowCount(), 3);
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_NE(dialogs_.Messages.back().Text.find(damaged), std::string::npos);
  EXPECT_EQ(Scanner().Caption(), "Corvameter Address Scanner File: ADDRESSES2026-12-01.CSV");
}

// Lists the plain file names in a folder, sorted so the comparison does not depend on directory
// order.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScannerTest, ClosingWithAnEmptyTableWritesOnlyTheSubnetLines) {
  Scanner().Show();
  Scanner().MemoAdditionalSubnets.SetLines({"10.1.2.0/28"});
  Scanner().Hide();
  // With an empty table, closing writes only the subnet file and no scan CSV or client lists.
  EXPECT_EQ(FilesIn(folders_.ConfigDir), (std::vector<std::string>{"AddSubnetsToScan.txt"}));
  EXPECT_EQ(ReadFile(Config("AddSubnetsToScan.txt")), "10.1.2.0/28\r\n");
  EXPECT_EQ(program_.DestinationCalls, 0);
  // The runner is switched off while the window shows and back on when it closes, which gives two
  // calls in order.
  EXPECT_EQ(program_.RunnerEnabled, (std::vector<bool>{false, true}));
  EXPECT_FALSE(network_.AdapterOpen());
}

TEST_F(ScannerTest, ClosingWithNoTickedRowKeepsTheClientListFiles) {
  // Each list file is filled beforehand, so the test can tell whether closing rewrote it.
  for (const char* name : ClientListFileNames) WriteFile(Config(name), "OLD\r\n");
  AddStations(network_);
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  // Untick the stations before the last sweep tick (at 400 ms) runs the name and echo
  // phase, which writes the lists.
  time_.Advance(360);
  ASSERT_EQ(Scanner().Table().RowCount(), 2);
  Scanner().StringGridAddressesCheckBoxClick(1, false);
  Scanner().StringGridAddressesCheckBoxClick(2, false);
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), "0");
  time_.Advance(20000);
  Scanner().Hide();
  for (const char* name : ClientListFileNames) EXPECT_EQ(ReadFile(Config(name)), "OLD\r\n") << name;
  // The unticked printer row is still saved in ADDRESSES.CSV, marked N.
  EXPECT_NE(ReadFile(Config("ADDRESSES.CSV")).find("N,192.168.1.6,"), std::string::npos);
  EXPECT_EQ(program_.DestinationCalls, 0);
}

TEST_F(ScannerTest, ClosingSavesTheScanAddsTheSenderDestinationsAndTheNextShowingRestoresIt) {
  AddStations(network_);
  Scanner().Show();
  SetRange("192.168.1.1", "192.168.1.8");
  Scanner().StartScan();
  time_.Advance(20000);
  // Grid row 1 is PC3. Unticking it leaves only the printer as a sender destination.
  Scanner().StringGridAddressesCheckBoxClick(1, false);
  Scanner().Hide();

  // Destinations use the same name(ip) form as the client lists. The MAC destination list is
  // empty.
  EXPECT_EQ(program_.IpDestinations, (std::vector<std::string>{"printer.lab(192.168.1.6)"}));
  EXPECT_EQ(program_.MacDestinations, (std::vector<std::string>{}));
  const std::string csv = ReadFile(Config("ADDRESSES.CSV"));
  // A dated copy with the same content is written next to ADDRESSES.CSV.
  EXPECT_EQ(ReadFile(Config("ADDRESSES2026-12-15.CSV")), csv);
  EXPECT_NE(csv.find("N,192.168.1.3,020000000003,pc3.lab.example,PC3,    X,    X,    X,    X\r\n"), std::string::npos);

  const Rows before = TableRows();
  // A new window restores the last table and its ticks when it is shown.
  scanner_ = std::make_unique<TFormAddressScan>(services_, network_, program_, folders_);
  Scanner().Show();
  EXPECT_EQ(TableRows(), before);
  EXPECT_EQ(Scanner().Table().TaggedCount(), 1);

  // A damaged snapshot is reported and left alone; the table stays empty.
  Scanner().Hide();
  // The snapshot that Show reads back is overwritten with text it cannot parse.
  WriteFile(Config("ADDRESSES.ADV"), "garbage\r\n");
  scanner_ = std::make_unique<TFormAddressScan>(services_, network_, program_, folders_);
  dialogs_.Messages.clear();
  Scanner().Show();
  EXPECT_TRUE(Scanner().Table().Empty());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("ADDRESSES.ADV"), std::string::npos);
  // The damaged snapshot is reported by name but not deleted or overwritten.
  EXPECT_EQ(ReadFile(Config("ADDRESSES.ADV")), "garbage\r\n");
}

TEST_F(ScannerTest, TheAutomaticScanRunsAsTheWindowOpensAndClosesItAtTheEnd) {
  AddStations(network_);
  Scanner().EditStartScanIPAddr.SetText("192.168.1.1");
  Scanner().EditStopScanIPAddr.SetText("192.168.1.4");
  TScannerWindowLink link(Scanner());
  // The link shows the window and starts the scan over the range set above without a click.
  link.RunAutomaticScan(true);
  EXPECT_TRUE(Scanner().Visible());
  time_.Advance(20000);
  // When the scan ends, the window closes itself and leaves automatic mode. Its last message is
  // the result summary.
  EXPECT_FALSE(Scanner().Visible());
  EXPECT_FALSE(Scanner().State().AutomaticMode);
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Text.rfind("Network Scan Result:", 0), 0u);
  EXPECT_EQ(ReadFile(Config("AddrListPingTestOk.txt")), "PC3(192.168.1.3)\r\n");
}

}  // namespace
}  // namespace corv::testing

namespace corv::testing {
namespace {

// The title row of a saved scan, the same as in the loading test.
const char* kTitleRow =
    ",IP-Adresse,MAC-Adresse,DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok\r\n";

// A table of the stations at these addresses (their MACs end in the last octet), loaded
// as a saved scan.
void LoadStations(TFormAddressScan& scanner, const std::string& path, const std::vector<std::string>& ips) {
  std::string csv = kTitleRow;
  for (const std::string& ip : ips) {
    TIpAddress a = NoIp;
    ASSERT_TRUE(TextToIp(ip, a));
    // MacToText(StationMac(7)) gives "020000000007", the form the table shows. A failed ASSERT
    // only leaves this helper, and the caller's next check then fails.
    csv += "Y," + ip + "," + MacToText(StationMac(a.b[3])) + ",,,    -,    -,    -,    -\r\n";
  }
  // The file is written in binary so the CRLF line ends reach the loader unchanged.
  std::ofstream(path, std::ios::binary) << csv;
  ASSERT_TRUE(scanner.LoadAddressScan(path));
}

TEST_F(ScannerTest, TheDnsServerChoice) {
  const TMacAddress dns2Mac = StationMac(2);
  const TIpAddress dns2Ip{{192, 168, 1, 2}};
  struct Case {
    std::string what;
    TIpAddress dns1Ip;
    TMacAddress dns1Mac;
    TIpAddress dns2Ip;
    TMacAddress dns2Mac;
    std::vector<std::string> warnings;
    // Each case sets both servers' addresses and MACs, then gives the warnings in order and the
    // destination MAC of the one DNS query expected.
    TMacAddress queriedMac;  // NoMac: no query
  } cases[] = {
      {"first known", kDnsIp, kDnsMac, NoIp, NoMac, {}, kDnsMac},
      {"none set",
       NoIp,
       NoMac,
       NoIp,
       NoMac,
       {"DNS requests not possible, no DNS Server specified in network configuration."},
       NoMac},
      {"only the second set",
       NoIp,
       NoMac,
       dns2Ip,
       dns2Mac,
       {"DNS Server 1 not specified.", "Switched to DNS Server 2."},
       dns2Mac},
      {"first unresolvable",
       kDnsIp,
       NoMac,
       dns2Ip,
       dns2Mac,
       {"DNS Server 1: 192.168.1.1 Unable to resolve MAC-address.", "Switched to DNS Server 2."},
       dns2Mac},
      {"first unresolvable, no second",
       kDnsIp,
       NoMac,
       NoIp,
       NoMac,
       {"DNS Server 1: 192.168.1.1 Unable to resolve MAC-address.",
        "Could not switch to DNS Server 2 No IP-address specified in network configuration."},
       NoMac},
      {"neither resolvable",
       kDnsIp,
       NoMac,
       dns2Ip,
       NoMac,
       {"DNS Server 1: 192.168.1.1 Unable to resolve MAC-address.",
        "Could not switch to DNS Server 2 Unable to resolve MAC-address."},
       NoMac},
  };
  // A single station in the table makes each rescan send one probe of each kind.
  LoadStations(Scanner(), Config("ADDRESSES-dns.CSV"), {"192.168.1.7"});
  for (const Case& c : cases) {
    TLocalNetwork& net = network_.Net();
    net.Dns1Ip = c.dns1Ip;
    net.Dns1Mac = c.dns1Mac;
    net.Dns2Ip = c.dns2Ip;
    net.Dns2Mac = c.dns2Mac;
    dialogs_.Messages.clear();
    // The dialogs, log and sent frames are cleared per case, so each case sees only its own
    // warnings and frames.
    log_->ResetProgramLog();
    network_.Sent.clear();
    Scanner().RescanFoundAddresses();

    std::vector<std::string> shown;
    for (const auto& m : dialogs_.Messages) {
      // Every message in these cases is a warning box, and the same texts go to the program log
      // with an empty second field.
      EXPECT_EQ(m.Icon, MsgIcon::Warning) << c.what;
      shown.push_back(m.Text);
    }
    EXPECT_EQ(shown, c.warnings) << c.what;
    std::vector<LogEntry> logged;
    for (const std::string& w : c.warnings) logged.emplace_back("Prg_Warning", "", w);
    EXPECT_EQ(EntriesOfType("Prg_Warning"), logged) << c.what;
    const std::vector<Bytes> queries = network_.SentWhere([](const Bytes& f) { return IsUdpTo(f, DnsServerPort); });
    if (c.queriedMac == NoMac) {
      EXPECT_TRUE(queries.empty()) << c.what;
    } else {
      ASSERT_EQ(queries.size(), 1u) << c.what;
      // Bytes 0 to 5 are the destination MAC, which shows which server the query went to. Server 1
      // is used when both its address and MAC are known; otherwise server 2 is used only if both
      // of its are known.
      EXPECT_EQ(MacFromBytes(&queries[0][0]), c.queriedMac) << c.what;
    }
    // The other probes go out whatever the DNS servers are.
    EXPECT_EQ(network_.SentWhere(IsMacProbe).size(), 1u) << c.what;
    EXPECT_EQ(network_.SentWhere([](const Bytes& f) { return IsUdpTo(f, NbnsPort); }).size(), 1u) << c.what;
  }
}

TEST_F(ScannerTest, ProbesOfRemoteStationsGoThroughTheGateway) {
  LoadStations(Scanner(), Config("ADDRESSES-remote.CSV"), {"10.0.0.5", "192.168.1.7", "192.168.1.20"});
  // Collects the destination MAC of each IPv4 frame whose destination address (bytes 30 to 33) is
  // ip. DNS queries are left out, so only the NBNS, ping and UDP probes are counted.
  const auto sentTo = [this](const TIpAddress& ip) {
    std::vector<std::string> macs;
    for (const Bytes& f : network_.Sent) {
      const bool ipFrame = f[12] == 0x08 && f[13] == 0x00;
      const bool dns = IsUdpTo(f, DnsServerPort);
      if (ipFrame && !dns && IpFromBytes(&f[30]) == ip) macs.push_back(MacToText(MacFromBytes(&f[0])));
    }
    return macs;
  };
  const TIpAddress remote{{10, 0, 0, 5}};

  // The gateway answers: NBNS, ping and both UDP probes go to its MAC.
  Scanner().RescanFoundAddresses();
  const std::string gw = MacToText(kGatewayMac);
  EXPECT_EQ(sentTo(remote), (std::vector<std::string>{gw, gw, gw, gw}));
  EXPECT_EQ(sentTo({{192, 168, 1, 7}}), (std::vector<std::string>(4, "020000000007")));
  // Nothing but the DNS query and the MAC probe for the own station.
  EXPECT_TRUE(sentTo(kOwnIp).empty());
  // Each of the three rows, the station's own included, gets a MAC-layer probe.
  EXPECT_EQ(network_.SentWhere(IsMacProbe).size(), 3u);

  // The gateway does not answer: one box per scan, a warning per probe.
  network_.Net().GatewayMac = NoMac;
  network_.GatewayResolvable = false;
  network_.Sent.clear();
  dialogs_.Messages.clear();
  Scanner().RescanFoundAddresses();
  EXPECT_TRUE(sentTo(remote).empty());
  // Only the first failed remote probe shows a box. All four are logged, each with the gateway
  // address in the second field.
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Unable to resolve router MAC-address. (NBNS request -> 10.0.0.5");
  const std::vector<LogEntry> expected = {
      {"Prg_Warning", "192.168.1.254", "Unable to resolve router MAC-address. (NBNS request -> 10.0.0.5"},
      {"Prg_Warning", "192.168.1.254", "Unable to resolve router MAC-address. (Ping request -> 10.0.0.5"},
      {"Prg_Warning", "192.168.1.254", "Unable to resolve router MAC-address. (UDP request -> 10.0.0.5"},
      {"Prg_Warning", "192.168.1.254", "Unable to resolve router MAC-address. (UDP request -> 10.0.0.5"},
  };
  EXPECT_EQ(EntriesOfType("Prg_Warning"), expected);

  // No gateway at all: a box for every remote probe.
  network_.Net().GatewayIp = NoIp;
  network_.Sent.clear();
  dialogs_.Messages.clear();
  Scanner().RescanFoundAddresses();
  EXPECT_TRUE(sentTo(remote).empty());
  std::vector<std::string> shown;
  for (const auto& m : dialogs_.Messages) shown.push_back(m.Text);
  const std::string tail = " packet to remote host in external network. No gateway address specified.";
  EXPECT_EQ(shown, (std::vector<std::string>{"Can´t send NetBios NBNS" + tail, "Can´t send ICMP Ping" + tail,
                                             "Can´t send UDP" + tail, "Can´t send UDP" + tail}));
  // The rescan leaves both buttons usable even after all these failures.
  EXPECT_TRUE(Scanner().BtnStartScan.Enabled());
  EXPECT_TRUE(Scanner().BtnRecheckFoundAddresses.Enabled());
}

TEST_F(ScannerTest, AStartThatCannotScanChangesNothing) {
  enum Fault { NoOwnAddress, BadSubnetLine, RemoteRangeWithoutMask };
  struct Case {
    Fault fault;
    // configShown is how often the network configuration dialog should be opened. A missing own
    // address or mask opens it once, while a bad subnet line shows its parse error instead.
    int configShown;
    std::string message;
  } cases[] = {
      {NoOwnAddress, 1, ""},
      {BadSubnetLine, 0,
       "Invalid subnetstring: \"10.0.0.1/16\"\nPlease use <IP-Address>/<Length of network part>\ni.E. "
       "192.168.0.1/24\nLength of network part has to be at least 24!"},
      {RemoteRangeWithoutMask, 1, ""},
  };
  for (const Case& c : cases) {
    // A new window per case keeps the subnet memo and range of the previous case out of it.
    scanner_ = std::make_unique<TFormAddressScan>(services_, network_, program_, folders_);
    network_.OwnIpValid = c.fault != NoOwnAddress;
    network_.MaskValid = c.fault != RemoteRangeWithoutMask;
    network_.ConfigShown = 0;
    dialogs_.Messages.clear();
    Scanner().Show();
    if (c.fault == BadSubnetLine) Scanner().MemoAdditionalSubnets.SetLines({"10.0.0.1/16"});
    // A range outside the own network needs a valid mask to tell that it is remote.
    if (c.fault == RemoteRangeWithoutMask) SetRange("10.0.0.1", "10.0.0.4");
    Scanner().StartScan();
    EXPECT_EQ(network_.ConfigShown, c.configShown) << c.fault;
    EXPECT_FALSE(Scanner().TimerSendScanPackets().Active()) << c.fault;
    EXPECT_TRUE(Scanner().BtnStartScan.Enabled()) << c.fault;
    // Five more seconds show that no timer was left running to send anything later.
    time_.Advance(5000);
    EXPECT_TRUE(network_.Sent.empty()) << c.fault;
    if (!c.message.empty()) {
      ASSERT_EQ(dialogs_.Messages.size(), 1u) << c.fault;
      EXPECT_EQ(dialogs_.Messages[0].Text, c.message) << c.fault;
    }
  }
}

TEST_F(ScannerTest, AStartAboveTheEndProbesTheStartAndThenTheSubnetLines) {
  Scanner().Show();
  SetRange("192.168.1.9", "192.168.1.3");
  // "/30" expands to four addresses, and a line without a length adds one address.
  Scanner().MemoAdditionalSubnets.SetLines({"192.168.1.100/30", "192.168.1.50"});
  Scanner().StartScan();
  time_.Advance(20000);
  std::vector<std::string> targets;
  for (const Bytes& f : network_.SentWhere(IsArpRequest)) targets.push_back(IpToText(IpFromBytes(&f[38])));
  // With the start above the stop, only the start address is probed. The subnet lines follow in
  // memo order, each block from its lowest address.
  EXPECT_EQ(targets, (std::vector<std::string>{"192.168.1.9", "192.168.1.100", "192.168.1.101", "192.168.1.102",
                                               "192.168.1.103", "192.168.1.50"}));
  EXPECT_EQ(EntriesOfType("Prg_Status").size(), 1u);
}

}  // namespace
}  // namespace corv::testing
