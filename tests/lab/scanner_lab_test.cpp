// The address scanner against real peers (scan_lab.h): a station S sweeps a range of a
// bridged link, where dnsmasq gives PTR names, nmbd NetBIOS names, socat and mirrix UDP
// echo, corv ECHO the MAC-layer echo and the peers' kernels ICMP echo, and a remote
// subnet behind a router. What the scan shows, the client lists and the address file it
// writes, and a sequence generated from those lists must equal the lab's ground truth;
// and S's own kernel must stay quiet: the peers' replies to our DNS, NetBIOS and UDP
// probes arrive, and none is met by an ICMP port-unreachable from S.
//
// Here the scanner's window runs in the test process, in real time, on a real capture
// in S's namespace.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "capture_recorder.h"
#include "common/clock.h"
#include "common/qt/qt_scheduler.h"
#include "common/text.h"
#include "common/wait_milliseconds.h"
#include "config/program_folders.h"
#include "frames/probe_frames.h"
#include "lab_process.h"
#include "packet/held_udp_ports.h"
#include "packet/snoop.h"
#include "realtime_lab.h"
#include "results/program_log.h"
#include "scan_lab.h"
#include "sequences/form_address_scan.h"
#include "sequences/form_generate_profile.h"
#include "sequences/form_profile_editor.h"
#include "sequences/form_test_type_edit.h"
#include "sequences/profile_editor_host.h"
#include "sequences/scan_table.h"
#include "sequences/test_types.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::lab {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// S's network as the scanner sees it, on a real capture of S's interface: the addresses
// the lab gave S, the gateway and DNS server whose MACs the look-ups find, and the reply
// ports held in S's namespace.
class TLabScannerNetwork final : public TScannerNetworkPort {
 public:
  TLabScannerNetwork(const Services& services, const TScanLab& lab) : local_(link_), lab_(lab) {
    local_.OwnMac = lab.S().Mac;
    local_.OwnIp = lab.S().Ip;
    local_.NetMask = TIpAddress{{255, 255, 255, 0}};
    local_.GatewayIp = lab.RouterLinkIp();
    local_.Dns1Ip = lab.DnsIp();
    TNetnsScope in(lab.S().Namespace);
    snoop_ = std::make_unique<TSnoop>(services);
    snoop_->SetThreadSafe(false);
    snoop_->SetAdapterName(lab.S().Interface);
  }
  ~TLabScannerNetwork() override { CloseAdapter(); }

  const TLocalNetwork& Local() const override { return local_; }
  bool CheckOwnIp() override { return true; }
  bool CheckNetMask() override { return true; }
  bool CheckGateway(bool) override {
    local_.GatewayMac = lab_.RouterLinkMac();
    return true;
  }
  bool CheckDnsServer(int n, bool) override {
    if (n != 1) return false;
    local_.Dns1Mac = lab_.DnsMac();
    return true;
  }
  void ShowNetworkConfigModal() override {}
  bool OpenAdapterWith(TCaptureHandler* handler) override {
    TNetnsScope in(lab_.S().Namespace);
    snoop_->SetOnCapture(handler);
    snoop_->Open();
    link_.AdapterOpen.store(snoop_->Active());
    return snoop_->Active();
  }
  void CloseAdapter() override {
    if (snoop_->Active()) snoop_->Close();
    link_.AdapterOpen.store(false);
  }
  bool AdapterOpen() const override { return link_.AdapterOpen.load(); }
  void SendPacket(const uint8_t* bytes, std::size_t length) override { snoop_->Send(bytes, length); }
  std::vector<TUdpPortHoldFailure> HoldReplyPorts(const std::vector<uint16_t>& ports) override {
    TNetnsScope in(lab_.S().Namespace);
    return held_.Hold(ports);
  }
  void ReleaseReplyPorts() override { held_.Release(); }
  std::string CantResolveMacText() const override { return "Unable to resolve MAC-address."; }
  std::string CantResolveRouterMacText() const override { return "Unable to resolve router MAC-address."; }
  bool ShowDnsReplyErrors() const override { return true; }

 private:
  TAdapterState link_;
  TLocalNetwork local_;
  const TScanLab& lab_;
  std::unique_ptr<TSnoop> snoop_;
  THeldUdpPorts held_;
};

class TNoScannerProgram final : public TScannerProgramPort {
 public:
  void SetRunnerWindowEnabled(bool) override {}
  void ShowClientFilter() override {}
  void AddSenderDestinations(const Strings&, const Strings&) override {}
};

class TGeneratorRunner final : public TGenerateProfileRunnerPort {
 public:
  int UdpPortNo1() const override { return TScanLab::kUdpPort1; }
  int UdpPortNo2() const override { return TScanLab::kUdpPort2; }
  void SetRunnerWindowEnabled(bool) override {}
  void SetRunnerSequenceName(const std::string& name) override { Name = name; }
  void ExecuteRunner() override {}
  bool StartWizardVisible() const override { return false; }
  std::string Name;
};

bool IsIpv4(std::span<const uint8_t> f) {
  return f.size() >= 42 && f[12] == 0x08 && f[13] == 0x00;
}
TIpAddress IpAt(std::span<const uint8_t> f, std::size_t at) {
  return {{f[at], f[at + 1], f[at + 2], f[at + 3]}};
}
uint16_t Port(std::span<const uint8_t> f, std::size_t at) {
  return static_cast<uint16_t>(f[at] << 8 | f[at + 1]);
}

std::string Mark(bool on) {
  return on ? "    X" : "    -";
}

// The client-list entry of a station.
std::string DisplayName(const TScanTruth& t) {
  const std::string name = !t.NetBiosName.empty() ? t.NetBiosName : t.DnsName;
  return name.empty() ? t.Address : name + "(" + t.Address + ")";
}

uint32_t Number(const std::string& ip) {
  TIpAddress a = NoIp;
  TextToIp(ip, a);
  return IpToNumber(a);
}

// The rows of a table as the scan shows them (without column 0), in address order.
std::vector<Strings> RowsOf(const TScanTable& table) {
  std::vector<Strings> rows;
  for (int r = 0; r < table.RowCount() && !table.Empty(); ++r) {
    rows.emplace_back(table.Row(r).Cells.begin() + 1, table.Row(r).Cells.end());
  }
  std::sort(rows.begin(), rows.end(), [](const Strings& a, const Strings& b) { return Number(a[0]) < Number(b[0]); });
  return rows;
}

std::vector<Strings> RowsOf(const std::vector<TScanTruth>& truth) {
  std::vector<Strings> rows;
  for (const TScanTruth& t : truth) {
    rows.push_back({t.Address, MacToText(t.Mac), t.DnsName, t.NetBiosName, Mark(t.MacLayerEcho), Mark(t.PingEcho),
                    Mark(t.UdpPort1Echo), Mark(t.UdpPort2Echo)});
  }
  return rows;
}

std::string HexLines(const std::vector<uint8_t>& bytes) {
  std::string text;
  char hex[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
    text += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  return text;
}

// The scan's rows from the command line's JSON: an array of objects, one per station;
// empty with the reason in error when the text is not of that form.
std::vector<Strings> RowsOfJson(const std::string& text, std::string& error) {
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parse);
  if (!doc.isArray()) {
    error = "no JSON array: " + parse.errorString().toStdString();
    return {};
  }
  std::vector<Strings> rows;
  for (const QJsonValue& value : doc.array()) {
    const QJsonObject o = value.toObject();
    for (const char* key : {"Address", "Mac", "DnsName", "NetBiosName"}) {
      if (!o.value(key).isString()) error += std::string(key) + " is no string; ";
    }
    for (const char* key : {"MacLayerEcho", "PingEcho", "UdpPort1Echo", "UdpPort2Echo"}) {
      if (!o.value(key).isBool()) error += std::string(key) + " is no boolean; ";
    }
    if (o.value("UdpPort1").toInt() != TScanLab::kUdpPort1 || o.value("UdpPort2").toInt() != TScanLab::kUdpPort2) {
      error += "ports " + std::to_string(o.value("UdpPort1").toInt()) + "/" +
               std::to_string(o.value("UdpPort2").toInt()) + "; ";
    }
    const auto text = [&](const char* key) { return o.value(key).toString().toStdString(); };
    rows.push_back({text("Address"), text("Mac"), text("DnsName"), text("NetBiosName"),
                    Mark(o.value("MacLayerEcho").toBool()), Mark(o.value("PingEcho").toBool()),
                    Mark(o.value("UdpPort1Echo").toBool()), Mark(o.value("UdpPort2Echo").toBool())});
  }
  std::sort(rows.begin(), rows.end(), [](const Strings& a, const Strings& b) { return Number(a[0]) < Number(b[0]); });
  return rows;
}

// The client lists of the ground truth, by file name.
std::map<std::string, Strings> ListsOf(const std::vector<TScanTruth>& truth) {
  std::map<std::string, Strings> lists;
  for (const TScanTruth& t : truth) {
    const bool any = t.MacLayerEcho || t.PingEcho || t.UdpPort1Echo || t.UdpPort2Echo;
    const std::pair<bool, const char*> kinds[] = {{!any, "AddrListNoTestOk.txt"},
                                                  {t.MacLayerEcho, "AddrListMacLayerTestOk.txt"},
                                                  {t.PingEcho, "AddrListPingTestOk.txt"},
                                                  {t.UdpPort1Echo, "AddrListUDPPortNo1TestOk.txt"},
                                                  {t.UdpPort2Echo, "AddrListUDPPortNo2TestOk.txt"}};
    for (const auto& [in, file] : kinds) {
      if (in) lists[file].push_back(DisplayName(t));
    }
  }
  for (auto& [file, entries] : lists) std::sort(entries.begin(), entries.end());
  return lists;
}

class ScannerLab : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    EnsureCoreApplication();
    scheduler_ = std::make_unique<QtScheduler>();
    realTime_.emplace(Services{clock_, *scheduler_, dialogs_, browser_});
    fs::create_directories(TempPath("lab"));
    std::string error;
    lab_ = TScanLab::Create(TempPath("lab"), error);
    ASSERT_TRUE(lab_) << error;
    ASSERT_TRUE(lab_->StartPeers(error)) << error;
    truth_ = lab_->GroundTruth();
  }
  void TearDown() override {
    if (scheduler_) scheduler_->ProcessPending();
    capture_.reset();
    lab_.reset();
    realTime_.reset();
    scheduler_.reset();
    ServicesTest::TearDown();
  }

  template <typename Condition>
  bool PumpUntil(Condition condition, uint32_t timeoutMs) {
    const uint64_t end = clock_.TickCount() + timeoutMs;
    while (!condition()) {
      if (clock_.TickCount() >= end) return false;
      WaitMilliseconds(clock_, *scheduler_, 20);
    }
    return true;
  }

  // The folders of a program folder as the program fixes them.
  ProgramFolders FoldersIn(const std::string& dir) const {
    ProgramFolders folders;
    folders.ProgramDir = TempPath(dir + "/");
    folders.ConfigDir = folders.ProgramDir + "ConfigFiles/";
    folders.ProfilesDir = folders.ProgramDir + "Profiles/";
    folders.ResultsDir = folders.ProfilesDir + "Results/";
    for (const std::string& d : {folders.ConfigDir, folders.ResultsDir}) fs::create_directories(d);
    return folders;
  }

  // A capture on S and S's count of ICMP unreachables sent, from before the scan.
  void StartWatchingS() {
    capture_ = std::make_unique<TStationCapture>(*realTime_, lab_->S());
    ASSERT_TRUE(capture_->Active());
    unreachablesBefore_ = lab_->SIcmpCounter("OutDestUnreachs");
    ASSERT_GE(unreachablesBefore_, 0);
  }

  // S's kernel stayed quiet while the peers' replies to our DNS, NetBIOS and UDP probes
  // arrived. The first node-status reply is written to CORV_LAB_RECORD_DIR when it is set.
  void ExpectQuietKernelAndReplies() {
    // Late answers still reach the capture before it is read.
    WaitMilliseconds(clock_, *scheduler_, 300);
    capture_->Stop();
    EXPECT_EQ(lab_->SIcmpCounter("OutDestUnreachs"), unreachablesBefore_) << "ICMP destination-unreachables sent by S";
    const TIpAddress s = lab_->S().Ip;
    std::map<std::string, int> replies;
    std::optional<std::vector<uint8_t>> nbnsReply;
    for (const TCaptureRecorder::Frame& f : capture_->Frames()) {
      const std::span<const uint8_t> b(f.Bytes);
      if (!IsIpv4(b)) continue;
      if (b[23] == IpProtocolIcmp && IpAt(b, 26) == s && b[34] == 3) {
        ADD_FAILURE() << "S sent an ICMP unreachable (code " << int(b[35]) << ")";
      }
      if (b[23] != IpProtocolUdp || IpAt(b, 30) != s) continue;
      ++replies[IpToText(IpAt(b, 26)) + ":" + std::to_string(Port(b, 34)) + ">" + std::to_string(Port(b, 36))];
      if (Port(b, 34) == NbnsPort && !nbnsReply) nbnsReply = f.Bytes;
    }
    for (const char* key : {"10.77.1.2:53>4660", "10.77.1.20:137>137", "10.77.1.40:137>137", "10.77.1.11:7>55555",
                            "10.77.2.5:7>55555", "10.77.1.20:1720>55555"}) {
      EXPECT_GT(replies[key], 0) << key;
    }
    ASSERT_TRUE(nbnsReply);
    if (const char* dir = std::getenv("CORV_LAB_RECORD_DIR")) {
      WriteFile(std::string(dir) + "/nbns_status_reply_nmbd.hex", HexLines(*nbnsReply));
    }
  }

  // The five client lists and ADDRESSES.CSV of a program folder hold the ground truth;
  // the address columns' titles are the language's (the built-in ones are German).
  void ExpectFiles(const ProgramFolders& folders, const std::string& ipTitle, const std::string& macTitle) {
    std::map<std::string, Strings> lists = ListsOf(truth_);
    for (const char* file : {"AddrListNoTestOk.txt", "AddrListMacLayerTestOk.txt", "AddrListPingTestOk.txt",
                             "AddrListUDPPortNo1TestOk.txt", "AddrListUDPPortNo2TestOk.txt"}) {
      std::string expected;
      for (const std::string& e : lists[file]) expected += e + "\r\n";
      EXPECT_EQ(ReadFile(folders.ConfigDir + file), expected) << file;
    }
    Strings csvLines;
    std::istringstream csv(ReadFile(folders.ConfigDir + "ADDRESSES.CSV"));
    for (std::string line; std::getline(csv, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      csvLines.push_back(line);
    }
    ASSERT_FALSE(csvLines.empty());
    EXPECT_EQ(csvLines[0], "," + ipTitle + "," + macTitle +
                               ",DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok");
    Strings expectedCsv;
    for (const Strings& row : RowsOf(truth_)) {
      std::string line = "Y";
      for (const std::string& cell : row) line += "," + cell;
      expectedCsv.push_back(line);
    }
    Strings gotCsv(csvLines.begin() + 1, csvLines.end());
    std::sort(gotCsv.begin(), gotCsv.end());
    std::sort(expectedCsv.begin(), expectedCsv.end());
    EXPECT_EQ(gotCsv, expectedCsv);
  }

  // The sequence editor and the generator over the program folder: one test type, length
  // and stream, all kinds of clients: the tests name exactly the listed clients, each in
  // the mode of its list.
  void ExpectGeneratedSequence(const ProgramFolders& folders) {
    std::map<std::string, Strings> lists = ListsOf(truth_);
    TTestTypeTable types(*realTime_, folders.ConfigDir + "TEST_TYPES.CSV");
    TFormTestTypeEdit typeEditor(*realTime_, types);
    TNoProfileEditorHost host(folders.ConfigDir, folders.ProfilesDir);
    TFormProfileEditor editor(*realTime_, types, typeEditor, host);
    TGeneratorRunner runner;
    TFormGenerateProfile generator(*realTime_, types, editor, runner);
    generator.Show();
    generator.ComboBoxGenerateTestType.SetItemIndex(0);
    generator.RadioGroupGenerateSecMinHour.SetItemIndex(0);
    generator.SpinEditGenerateTestLength.SetValue(30);
    generator.SpinEditGenerateNoOfSimulatedConnections.SetValue(1);
    for (CheckBox* box : {&generator.CheckBoxAllICMPClients, &generator.CheckBoxAllUDPPortNo1Clients,
                          &generator.CheckBoxAllUDPPortNo2Clients}) {
      box->SetChecked(true);
    }
    const std::string type = generator.ComboBoxGenerateTestType.Text();
    dialogs_.Answers = {MsgResult::No};
    generator.BtnGenerateProfile.Click();
    ASSERT_FALSE(runner.Name.empty());
    std::vector<std::pair<std::string, std::string>> tests;
    bool header = true;
    ForEachLine(ReadFile(folders.ProfilesDir + runner.Name + ".nts"), [&](std::string_view line) {
      if (std::exchange(header, false) || line.empty()) return;
      Strings cells;
      for (std::string_view cell : SplitWords(line, "|")) cells.emplace_back(cell);
      ASSERT_GE(cells.size(), 4u) << line;
      EXPECT_EQ(cells[3], type);
      tests.emplace_back(cells[1], cells[2]);
    });
    std::vector<std::pair<std::string, std::string>> expected;
    for (const std::string& c : lists["AddrListPingTestOk.txt"]) expected.emplace_back(c, "ICMP");
    for (const std::string& c : lists["AddrListUDPPortNo1TestOk.txt"]) expected.emplace_back(c, "UDP:7");
    for (const std::string& c : lists["AddrListUDPPortNo2TestOk.txt"]) expected.emplace_back(c, "UDP:1720");
    std::sort(tests.begin(), tests.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tests, expected);
  }

  // The scanner's window in the test process, its network side on a real capture in S:
  // a scan of the lab's range and remote subnet, then a rescan; the table equals the
  // ground truth after each, and no dialog was shown. The program log's entries.
  std::vector<corv::testing::LogEntry> ScanInWindow(const ProgramFolders& folders) {
    ProgramLog log(*realTime_, folders.ProgramDir);
    InstallProgramLog(&log);
    TLabScannerNetwork network(*realTime_, *lab_);
    TNoScannerProgram program;
    {
      TFormAddressScan scanner(*realTime_, network, program, folders);
      scanner.Show();
      EXPECT_TRUE(network.AdapterOpen());
      scanner.EditStopScanIPAddr.SetText(lab_->RangeEnd());
      scanner.EditStartScanIPAddr.SetText(lab_->RangeStart());
      scanner.MemoAdditionalSubnets.SetLines({lab_->RemoteSubnet()});
      scanner.StartScan();
      EXPECT_TRUE(scanner.BtnStopScan.Enabled());
      EXPECT_TRUE(PumpUntil([&] { return !scanner.State().ScanSummary.empty(); }, 120000))
          << scanner.StatusBar0.Caption();
      EXPECT_EQ(RowsOf(scanner.Table()), RowsOf(truth_));
      // A rescan asks the same stations again, with its own hold on the reply ports.
      scanner.RescanFoundAddresses();
      WaitMilliseconds(clock_, *scheduler_, 200);
      EXPECT_EQ(RowsOf(scanner.Table()), RowsOf(truth_)) << "after the rescan";
      scanner.Hide();
    }
    InstallProgramLog(nullptr);
    EXPECT_TRUE(dialogs_.Messages.empty()) << dialogs_.Messages[0].Text;
    return corv::testing::ProgramLogEntries(log);
  }

  SystemClock clock_;
  std::unique_ptr<QtScheduler> scheduler_;
  std::optional<Services> realTime_;
  std::unique_ptr<TScanLab> lab_;
  std::vector<TScanTruth> truth_;
  std::unique_ptr<TStationCapture> capture_;
  long long unreachablesBefore_ = -1;
};

TEST_F(ScannerLab, TheScannerWindowFindsTheGroundTruthOfRealPeersAndItsKernelStaysQuiet) {
  const ProgramFolders folders = FoldersIn("window");
  StartWatchingS();
  for (const corv::testing::LogEntry& e : ScanInWindow(folders)) {
    EXPECT_NE(std::get<0>(e), "Prg_Warning") << std::get<2>(e);
  }
  ExpectQuietKernelAndReplies();
  ExpectFiles(folders, "IP-Adresse", "MAC-Adresse");
  ExpectGeneratedSequence(folders);
}

// A NetBIOS server on the scanner's own station has its port 137: each scan says so
// once in the program log and goes on, and that server takes the NetBIOS replies, so
// the kernel stays quiet all the same.
TEST_F(ScannerLab, WithANetBiosServerOnTheScannersStationTheScanGoesOnAndSaysSoOnce) {
  std::string error;
  ASSERT_TRUE(lab_->StartNmbdOnS(error)) << error;
  const ProgramFolders folders = FoldersIn("window");
  StartWatchingS();
  std::vector<corv::testing::LogEntry> warnings;
  for (const corv::testing::LogEntry& e : ScanInWindow(folders)) {
    if (std::get<0>(e) == "Prg_Warning") warnings.push_back(e);
  }
  const corv::testing::LogEntry inUse{"Prg_Warning", "",
                                      "UDP port 137 cannot be held during the scan (Address already in use): whoever "
                                      "holds it receives the replies to it."};
  EXPECT_EQ(warnings, (std::vector<corv::testing::LogEntry>{inUse, inUse})) << "one for the scan, one for the rescan";
  ExpectQuietKernelAndReplies();
  ExpectFiles(folders, "IP-Adresse", "MAC-Adresse");
}

// The command line a user runs in S, with the network configuration the program finds
// itself: S's default route to the router and the DNS server of its resolv.conf, whose
// MACs it looks up on the wire.
TEST_F(ScannerLab, TheCommandLineScanFindsTheGroundTruthOfRealPeersAndItsKernelStaysQuiet) {
  const ProgramFolders folders = FoldersIn("cli");
  StartWatchingS();
  TLabProcess corv;
  std::string error;
  const std::string out = TempPath("scan.out");
  const std::string err = TempPath("scan.err");
  ASSERT_TRUE(corv.Start(lab_->S().Namespace, ProgramBinDir() + "/corv",
                         {"--headless", "--program-dir", TempPath("cli"), "--adapter", lab_->S().Interface, "--scan",
                          lab_->RangeStart() + "-" + lab_->RangeEnd(), "--subnet", lab_->RemoteSubnet(), "--json"},
                         out, error, err))
      << error;
  ASSERT_TRUE(WaitUntil([&] { return !corv.Running(); }, 120000)) << ReadFile(err);
  ASSERT_EQ(corv.Stop(), 0) << ReadFile(err);
  const std::vector<Strings> rows = RowsOfJson(ReadFile(out), error);
  EXPECT_EQ(error, "") << ReadFile(out);
  EXPECT_EQ(rows, RowsOf(truth_)) << ReadFile(err);
  ExpectQuietKernelAndReplies();
  // corv reads the English language file it ships.
  ExpectFiles(folders, "IP address", "MAC address");
  ExpectGeneratedSequence(folders);
}

}  // namespace
}  // namespace corv::lab
