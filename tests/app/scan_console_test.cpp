// The address scan from the command line: its options, the range and subnet lines it is
// given, the start of the scanner's automatic scan with them (on the scanner's fake
// network side: nothing reaches a network) and the table it prints, read back by Qt's
// own JSON parser.
#include "app/scan_console.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/parse_options.h"
#include "common/text.h"
#include "sequences/scanner_fixture.h"

namespace corv::testing {
namespace {

TEST(ScanOptions, GoodFormsAreTakenBadOnesNamed) {
  const struct {
    std::vector<std::string> args;
    std::string range;
    std::vector<std::string> subnets;
    bool json;
    std::vector<std::string> params;
  } good[] = {
      {{"--scan"}, "", {}, false, {}},
      {{"--adapter", "eth0", "--scan", "10.0.0.1-10.0.0.254", "--json"}, "10.0.0.1-10.0.0.254", {}, true, {}},
      {{"--scan=10.0.0.1-10.0.0.9", "--subnet", "10.1.2.0/24", "--subnet=10.1.3.5"},
       "10.0.0.1-10.0.0.9",
       {"10.1.2.0/24", "10.1.3.5"},
       false,
       {}},
      // Without a range the next argument is read on its own: a start parameter stays one.
      {{"--scan", "/INI:/x/A.ini", "--json"}, "", {}, true, {"/INI:/x/A.ini"}},
      // The range's form is checked when the scan starts (exit code 3), not here.
      {{"--scan", "1-2"}, "1-2", {}, false, {}},
  };
  for (const auto& c : good) {
    // The trace names the first and last argument, for example "--scan ... --json", so a failing
    // row can be told apart from the others.
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    // Parse takes the arguments without a program name. Each good row must give no error, set both
    // Scan and Headless, and give exactly the range, subnet list, JSON flag and start parameters
    // written in its row.
    const CommandOptions o = Parse(c.args);
    EXPECT_EQ(o.Error, "");
    EXPECT_TRUE(o.Scan);
    EXPECT_TRUE(o.Headless) << "a scan from the command line shows no windows";
    EXPECT_EQ(o.ScanRange, c.range);
    EXPECT_EQ(o.ScanSubnets, c.subnets);
    EXPECT_EQ(o.Json, c.json);
    EXPECT_EQ(o.Params, c.params);
  }

  // Each bad row is judged only by its error text. The cases cover a --subnet or --json with no
  // run to belong to, a --subnet with no value, an echo-test option under --scan, both runs at
  // once, and an unknown option.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"--subnet", "10.1.2.0/24"}, "--subnet belongs to --scan"},
      {{"--json"}, "--json belongs to --echo-test, --scan or PROFILE:<sequence file>"},
      {{"--scan", "--subnet"}, "--subnet needs a value"},
      {{"--scan", "--type", "udp"},
       "--type, --port, --length, --interval, --duration and --graphs belong to --echo-test"},
      {{"--adapter", "eth0", "--echo-test", "10.0.0.2", "--scan"}, "--echo-test and --scan are separate runs"},
      {{"--scan", "--colour"}, "unknown option --colour"},
  };
  for (const auto& c : bad) EXPECT_EQ(Parse(c.args).Error, c.error) << c.args.front() << " " << c.args.back();
}

TEST(ScanRequest, RangesAndSubnetLinesAreCheckedBeforeTheScan) {
  TScanRequest request;
  std::string error;
  ASSERT_TRUE(ReadScanRequest("010.0.0.1-10.0.0.254", {"10.1.2.0/24", " 10.1.3.5 ", "10.1.4.9/32"}, request, error))
      << error;
  EXPECT_EQ(request.First, "10.0.0.1");
  EXPECT_EQ(request.Last, "10.0.0.254");
  EXPECT_EQ(request.SubnetLines, (std::vector<std::string>{"10.1.2.0/24", " 10.1.3.5 ", "10.1.4.9/32"}));
  // The same request object is read into again. The empty range and empty list replace the first
  // call's values rather than keeping them.
  ASSERT_TRUE(ReadScanRequest("", {}, request, error));
  EXPECT_EQ(request.First, "");  // the stored range applies
  EXPECT_TRUE(request.SubnetLines.empty());
  ASSERT_TRUE(ReadScanRequest("10.0.0.7-10.0.0.7", {}, request, error)) << "one address is a range too";

  const struct {
    std::string range;
    std::vector<std::string> subnets;
    std::string error;
  } bad[] = {
      {"10.0.0.1", {}, "the range \"10.0.0.1\" is not FIRST-LAST, two IPv4 addresses."},
      {"10.0.0.1-", {}, "the range \"10.0.0.1-\" is not FIRST-LAST, two IPv4 addresses."},
      {"10.0.0.1-10.0.0.256", {}, "the range \"10.0.0.1-10.0.0.256\" is not FIRST-LAST, two IPv4 addresses."},
      {"10.0.0.1 - 10.0.0.9", {}, "the range \"10.0.0.1 - 10.0.0.9\" is not FIRST-LAST, two IPv4 addresses."},
      {"10.0.0.9-10.0.0.1", {}, "the range \"10.0.0.9-10.0.0.1\" runs backwards (10.0.0.9 > 10.0.0.1)."},
      {"0.0.0.0-10.0.0.1", {}, "the range \"0.0.0.0-10.0.0.1\" cannot begin or end at 0.0.0.0."},
      {"10.0.0.1-255.255.255.255",
       {},
       "the range \"10.0.0.1-255.255.255.255\" cannot begin or end at 255.255.255.255."},
      {"",
       {"10.1.2.0/24", "10.1.0.0/16"},
       "Invalid subnetstring: \"10.1.0.0/16\" Please use <IP-Address>/<Length of network part> i.E. "
       "192.168.0.1/24 Length of network part has to be at least 24!"},
      {"",
       {"host.lab"},
       "Invalid subnetstring: \"host.lab\" Please use <IP-Address>/<Length of network part> i.E. 192.168.0.1/24"},
  };
  // The request and error are reused across rows. Only the returned false and the error text are
  // compared, not what is left in the request.
  for (const auto& c : bad) {
    EXPECT_FALSE(ReadScanRequest(c.range, c.subnets, request, error)) << c.range;
    EXPECT_EQ(error, c.error);
  }
}

class CommandLineScanTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    // The count of ended scans lets a test tell a scan that ran to its end from one that never
    // started.
    Scanner().OnScanEnded = [this] { ++ended_; };
  }
  // The addresses asked for by ARP, as texts, in order.
  std::vector<std::string> ArpTargets() const {
    std::vector<std::string> out;
    // The frame is Ethernet with EtherType 0x0806 (ARP), and byte 21 is the low byte of the ARP
    // operation, 1 for a request. Byte 38 is where the target IPv4 address starts: 14 header bytes
    // plus 24 bytes of ARP fields.
    const auto arpRequest = [](const Bytes& f) {
      return f.size() > 21 && f[12] == 0x08 && f[13] == 0x06 && f[21] == 1;
    };
    for (const Bytes& f : network_.SentWhere(arpRequest)) out.push_back(IpToText(IpFromBytes(&f[38])));
    return out;
  }
  int ended_ = 0;
};

TEST_F(CommandLineScanTest, WhatTheScannerRefusesComesBackAsTheReasonAndTheStoredLinesStay) {
  // The first line is accepted and the second refused, so the reason quotes the "/16" line.
  const std::string storedSubnets = "192.168.1.40\r\n10.1.0.0/16\r\n";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"the adapter cannot be opened", [this] { network_.CanOpen = false; },
       "the capture adapter could not be opened for the scan (the program log says why)."},
      {"no own address", [this] { network_.OwnIpValid = false; },
       "the network configuration has no valid IP address of this station."},
      {"a stored subnet line the memo refuses",
       [&] { WriteFile(Config(TFormAddressScan::kSubnetsFileName), storedSubnets); },
       "Invalid subnetstring: \"10.1.0.0/16\" Please use <IP-Address>/<Length of network part> i.E. "
       "192.168.0.1/24 Length of network part has to be at least 24!"},
      {"a stored range that runs backwards", [this] { SetRange("192.168.1.9", "192.168.1.3"); },
       "the stored range runs backwards (192.168.1.9 > 192.168.1.3)."},
      {"a range beyond the own subnet without a net mask",
       [this] {
         network_.MaskValid = false;
         SetRange("192.168.2.1", "192.168.2.9");
       },
       "the network configuration has no valid net mask (needed beyond the own subnet)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chained assignment sets all three flags back to true. An earlier case's arrange may have
    // cleared one, and without this its failure would hide the next case's reason.
    network_.CanOpen = network_.OwnIpValid = network_.MaskValid = true;
    WriteFile(Config(TFormAddressScan::kSubnetsFileName), "192.168.1.40\r\n");
    SetRange("192.168.1.1", "192.168.1.8");
    c.arrange();
    // The file is read after arrange, so the case that writes its own subnet lines is compared
    // with those lines.
    const std::string before = ReadFile(Config(TFormAddressScan::kSubnetsFileName));
    EXPECT_EQ(StartCommandLineScan(Scanner(), {}), c.reason);
    EXPECT_FALSE(Scanner().Visible());
    EXPECT_FALSE(network_.AdapterOpen());
    // Five virtual seconds give any timer-driven sending the chance to show up among the sent
    // frames.
    time_.Advance(5000);
    EXPECT_TRUE(ArpTargets().empty());
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(ReadFile(Config(TFormAddressScan::kSubnetsFileName)), before);
  }
}

TEST_F(CommandLineScanTest, TheGivenRangeAndSubnetsServeThisScanOnlyAndTheWindowsFilesAreWritten) {
  // Three stations answer pings, at .3, .6 and .49. The stored line .40 and the stored range .100
  // to .110 differ on purpose from what the request asks for.
  for (const uint8_t last : {3, 6, 49}) {
    FakeStation station;
    station.Ip = {{192, 168, 1, last}};
    station.Mac = StationMac(last);
    station.Ping = true;
    network_.Stations.push_back(station);
  }
  WriteFile(Config(TFormAddressScan::kSubnetsFileName), "192.168.1.40\r\n");
  SetRange("192.168.1.100", "192.168.1.110");

  TScanRequest request;
  std::string error;
  // A /30 covers four addresses, .48 to .51. The expected ARP list shows that all four are asked,
  // after the range's eight.
  ASSERT_TRUE(ReadScanRequest("192.168.1.1-192.168.1.8", {"192.168.1.48/30"}, request, error));
  ASSERT_EQ(StartCommandLineScan(Scanner(), request), "");
  EXPECT_TRUE(Scanner().State().AutomaticMode);
  // Thirty virtual seconds are enough for the automatic scan to reach its end, which the ended
  // count of 1 confirms.
  time_.Advance(30000);

  EXPECT_EQ(ended_, 1);
  EXPECT_FALSE(Scanner().Visible()) << "the automatic scan closes the window at its end";
  EXPECT_EQ(ArpTargets(), (std::vector<std::string>{"192.168.1.1", "192.168.1.2", "192.168.1.3", "192.168.1.4",
                                                    "192.168.1.5", "192.168.1.6", "192.168.1.7", "192.168.1.8",
                                                    "192.168.1.48", "192.168.1.49", "192.168.1.50", "192.168.1.51"}));
  std::vector<std::string> found;
  // Only the IP column is read, row by row, so the found stations are compared in table order.
  for (int r = 0; r < Scanner().Table().RowCount(); ++r) found.push_back(Scanner().Table().Cell(ScanColIp, r));
  EXPECT_EQ(found, (std::vector<std::string>{"192.168.1.3", "192.168.1.6", "192.168.1.49"}));
  EXPECT_EQ(ReadFile(Config(TFormAddressScan::kSubnetsFileName)), "192.168.1.40\r\n");
  const LocalDateTime now = time_.Now();
  char dated[32];
  // The dated name comes from the fake clock. "ADDRESSES" plus the date and ".CSV" is 23
  // characters, within the 32-byte buffer.
  std::snprintf(dated, sizeof dated, "ADDRESSES%04d-%02d-%02d.CSV", now.Year, now.Month, now.Day);
  for (const std::string name : {"ADDRESSES.CSV", "ADDRESSES.ADV", "AddrListPingTestOk.txt"}) {
    EXPECT_NE(ReadFile(Config(name)).find("192.168.1.49"), std::string::npos) << name;
  }
  EXPECT_EQ(ReadFile(Config(dated)), ReadFile(Config("ADDRESSES.CSV")));
  EXPECT_EQ(program_.DestinationCalls, 1) << "the sender's destination lists get the ticked stations";

  // Without lines of its own the stored ones apply, as in the window; the table starts
  // empty again.
  network_.Sent.clear();
  ASSERT_EQ(StartCommandLineScan(Scanner(), {}), "");
  time_.Advance(30000);
  EXPECT_EQ(ended_, 2);
  const std::vector<std::string> targets = ArpTargets();
  // Nine targets run from .1 to the stored line .40. This fits the eight addresses .1 to .8 plus
  // .40. Of the answering stations, only .3 and .6 fall in those, hence two rows, and .49 is left
  // out.
  ASSERT_EQ(targets.size(), 9u);
  EXPECT_EQ(targets.front(), "192.168.1.1");
  EXPECT_EQ(targets.back(), "192.168.1.40");
  EXPECT_EQ(Scanner().Table().RowCount(), 2);
}

// A table whose names came from the network with whatever bytes they held.
TScanTable HostileTable() {
  TScanTable table;
  const TIpAddress a{{10, 0, 0, 5}};
  const TIpAddress b{{10, 0, 0, 17}};
  table.AddOrUpdateScanRow(a, StationMac(0xAB));
  table.AddOrUpdateScanRow(b, StationMac(0x11));
  // The DNS name of a holds a quote, a backslash, a newline, a tab, the control bytes 0x01 and
  // 0x1F, and DEL.
  table.SetDnsName(a, "q\"uote\\back\nline\t\x01\x1F\x7F.lab");
  table.SetNetBiosName(a, "\xC4\xFF\xC3");  // Latin-1 bytes, the last a cut UTF-8 lead
  table.SetDnsName(b, "zo\xC3\xAB.lab");    // UTF-8 "zoë"
  table.SetMarkByIp(a, ScanColPing);
  table.SetMarkByIp(a, ScanColUdp2);
  // The MAC-layer mark is set through the MAC, not the IP, and lands on b's row.
  table.SetMacLayerMark(StationMac(0x11));
  return table;
}

TEST(ScanTableText, HostileNamesGiveValidJsonAndStayOnTheirLine) {
  const TScanTable table = HostileTable();
  const std::string json = ScanTableJson(table, 7, 1720);
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
  ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString() << "\n" << json;
  ASSERT_TRUE(document.isArray());
  const QJsonArray rows = document.array();
  ASSERT_EQ(rows.size(), 2);
  const QJsonObject first = rows[0].toObject();
  // Ten keys per row: address, MAC, two names, four echo flags and the two port numbers.
  EXPECT_EQ(first.keys().size(), 10);
  EXPECT_EQ(first["Address"].toString().toStdString(), "10.0.0.5");
  EXPECT_EQ(first["Mac"].toString().toStdString(), "0200000000AB");
  EXPECT_EQ(first["DnsName"].toString(), QString::fromUtf8("q\"uote\\back\nline\t\x01\x1F\x7F.lab"));
  // The bytes that are not valid UTF-8 come back as the Latin-1 characters of the same byte
  // values.
  EXPECT_EQ(first["NetBiosName"].toString(), QString::fromLatin1("\xC4\xFF\xC3"));
  // Each toBool default is the opposite of the expected value, so a missing or non-boolean key
  // fails the check.
  EXPECT_FALSE(first["MacLayerEcho"].toBool(true));
  EXPECT_TRUE(first["PingEcho"].toBool(false));
  EXPECT_FALSE(first["UdpPort1Echo"].toBool(true));
  EXPECT_TRUE(first["UdpPort2Echo"].toBool(false));
  EXPECT_EQ(first["UdpPort1"].toInt(), 7);
  EXPECT_EQ(first["UdpPort2"].toInt(), 1720);
  const QJsonObject second = rows[1].toObject();
  EXPECT_EQ(second["DnsName"].toString(), QString::fromUtf8("zo\xC3\xAB.lab"));
  EXPECT_EQ(second["NetBiosName"].toString(), QString()) << "unknown: empty text";
  EXPECT_TRUE(second["MacLayerEcho"].toBool(false));
  EXPECT_TRUE(second["MacLayerEcho"].isBool());

  EXPECT_EQ(ScanTableJson(TScanTable{}, 7, 1720), "[]\n");
  EXPECT_EQ(JsonString(std::string("\0", 1)), "\"\\u0000\"");
}

TEST(ScanTableText, OneAlignedLinePerStationWithTheNamesMadeHarmless) {
  const std::string text = ScanTableLines(HostileTable(), 7, 1720);
  const std::vector<std::string_view> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(std::string(lines[0]).rfind("Address", 0), 0u);
  EXPECT_NE(lines[0].find("UDP 7"), std::string::npos);
  EXPECT_NE(lines[0].find("UDP 1720"), std::string::npos);
  // The backslash itself becomes \x5C, so an escape in the output cannot be confused with a
  // backslash from the name. The valid UTF-8 "zoë" in the next line is kept as it is.
  EXPECT_EQ(std::string(lines[1]),
            "10.0.0.5   0200000000AB  q\"uote\\x5Cback\\x0Aline\\x09\\x01\\x1F\\x7F.lab  \\xC4\\xFF\\xC3  -    X     "
            "-      X");
  // The columns line up: each starts where the title's does.
  const std::size_t macAt = lines[0].find("MAC");
  EXPECT_EQ(lines[1].substr(macAt, 12), "0200000000AB");
  EXPECT_EQ(lines[2].substr(macAt, 12), "020000000011");
  EXPECT_EQ(lines[2].find("zo\xC3\xAB.lab"), lines[0].find("DNS name"));
  // An unknown name is shown as "-" (the line has one character of two bytes before it).
  EXPECT_EQ(lines[2].substr(lines[0].find("NetBIOS name") + 1, 2), "- ");
  // After escaping, no byte below 0x20 and no DEL may remain apart from the line breaks.
  for (char c : text) {
    if (c == '\n') continue;
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << text;
  }
  // An empty table prints nothing, not even the title line.
  EXPECT_EQ(ScanTableLines(TScanTable{}, 7, 1720), "");
}

}  // namespace
}  // namespace corv::testing
