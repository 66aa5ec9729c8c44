#pragma once
// The address scanner's window on virtual time with a fake network side: the station's
// addresses, the configuration's checks answered as the test sets them, an adapter that
// records every frame sent, and a small LAN of stations that answer those frames as
// real ones would (ARP, ICMP echo, UDP echo, the raw test-frame echo, NetBIOS node
// status), with a DNS server that knows their names. Answers reach the window through
// its capture handler, as the capture thread would hand them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "config/program_folders.h"
#include "frames/probe_frames.h"
#include "results/program_log.h"
#include "sequences/form_address_scan.h"
#include "sequences/scanner_ports.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {

inline constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x14}};
inline constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};
inline constexpr TIpAddress kMask{{255, 255, 255, 0}};
inline constexpr TIpAddress kGatewayIp{{192, 168, 1, 254}};
inline constexpr TMacAddress kGatewayMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0xFE}};
inline constexpr TIpAddress kDnsIp{{192, 168, 1, 1}};
inline constexpr TMacAddress kDnsMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};

inline TMacAddress StationMac(uint8_t last) {
  return {{0x02, 0x00, 0x00, 0x00, 0x00, last}};
}

// A station of the fake LAN and what it answers.
struct FakeStation {
  TIpAddress Ip = NoIp;
  TMacAddress Mac = NoMac;
  bool Arp = true;
  bool Ping = false;
  bool MacEcho = false;
  std::set<uint16_t> UdpPorts;
  std::string NetBiosName;
  std::string DnsName;
  // The echo replies (ICMP and UDP) are cut to this many bytes when not 0.
  std::size_t ReplyLength = 0;
};

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

inline void PutLabels(Bytes& v, const std::vector<std::string>& labels) {
  for (const std::string& l : labels) {
    v.push_back(static_cast<uint8_t>(l.size()));
    v.insert(v.end(), l.begin(), l.end());
  }
  v.push_back(0);
}

inline Bytes FrameBytes(const TProbeFrame& f) {
  const auto v = f.View();
  return {v.begin(), v.end()};
}

// The reply of a DNS server to our reverse query for ip: name as its PTR data.
inline Bytes DnsPtrReply(const TIpAddress& ip, const std::string& name) {
  Bytes m;
  Put16(m, DnsTransactionId);
  Put16(m, 0x8180);
  Put16(m, 1);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  const std::vector<std::string> question = {std::to_string(ip.b[3]),
                                             std::to_string(ip.b[2]),
                                             std::to_string(ip.b[1]),
                                             std::to_string(ip.b[0]),
                                             "in-addr",
                                             "arpa"};
  PutLabels(m, question);
  Put16(m, 12);
  Put16(m, 1);
  Put16(m, 0xC00C);
  Put16(m, 12);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 3600);
  Bytes data;
  std::vector<std::string> labels;
  for (std::string_view part : SplitWords(name, ".")) labels.emplace_back(part);
  PutLabels(data, labels);
  Put16(m, static_cast<uint16_t>(data.size()));
  m.insert(m.end(), data.begin(), data.end());
  TProbeFrame f;
  BuildUdpDatagram(f, kOwnMac, kDnsMac, kOwnIp, 0, m, DnsServerPort, DnsQuerySourcePort, kDnsIp);
  return FrameBytes(f);
}

// A station's answer to a node status query: its name as workstation and server.
inline Bytes NbnsStatusReply(const FakeStation& s) {
  Bytes m;
  Put16(m, NbnsTransactionId);
  Put16(m, 0x8400);
  Put16(m, 0);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  m.push_back(0x20);
  const std::string encoded = "CK" + std::string(30, 'A');
  m.insert(m.end(), encoded.begin(), encoded.end());
  m.push_back(0);
  Put16(m, 0x0021);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  Put16(m, static_cast<uint16_t>(1 + 18 * 2 + 6));
  m.push_back(2);
  for (uint8_t suffix : {uint8_t{0x00}, uint8_t{0x20}}) {
    std::string padded = s.NetBiosName;
    padded.resize(15, ' ');
    m.insert(m.end(), padded.begin(), padded.end());
    m.push_back(suffix);
    Put16(m, 0x0400);
  }
  m.insert(m.end(), s.Mac.b.begin(), s.Mac.b.end());
  TProbeFrame f;
  BuildUdpDatagram(f, kOwnMac, s.Mac, kOwnIp, 0, m, NbnsPort, NbnsPort, s.Ip);
  return FrameBytes(f);
}

// A request sent back with source and destination exchanged (MAC, and for IPv4 frames
// the addresses, and for UDP the ports), as an echoing station does.
inline Bytes Echoed(const Bytes& request) {
  Bytes r = request;
  std::swap_ranges(r.begin(), r.begin() + 6, r.begin() + 6);
  if (r[12] == 0x08 && r[13] == 0x00) {
    std::swap_ranges(r.begin() + 26, r.begin() + 30, r.begin() + 30);
    if (r[23] == IpProtocolIcmp) r[34] = 0;
    if (r[23] == IpProtocolUdp) std::swap_ranges(r.begin() + 34, r.begin() + 36, r.begin() + 36);
  }
  return r;
}

class FakeScannerNetwork final : public TScannerNetworkPort {
 public:
  FakeScannerNetwork() : local_(link_) {
    local_.OwnMac = kOwnMac;
    local_.OwnIp = kOwnIp;
    local_.NetMask = kMask;
    local_.GatewayIp = kGatewayIp;
    local_.Dns1Ip = kDnsIp;
    local_.Dns1Mac = kDnsMac;
  }

  TLocalNetwork& Net() { return local_; }
  std::vector<FakeStation> Stations;
  bool OwnIpValid = true;
  bool MaskValid = true;
  bool GatewayResolvable = true;
  bool CanOpen = true;
  int GatewayChecks = 0;
  int ConfigShown = 0;
  std::vector<Bytes> Sent;
  // The reply ports held now, and those that another socket holds (they cannot be bound).
  std::set<uint16_t> Held;
  std::set<uint16_t> TakenByOthers;
  // The ports held when each frame in Sent went out.
  std::vector<std::set<uint16_t>> HeldWhenSent;
  // Called for each frame sent, after the LAN has answered it.
  std::function<void(const Bytes&)> OnSent;
  TCaptureHandler* Handler = nullptr;

  const TLocalNetwork& Local() const override { return local_; }
  bool CheckOwnIp() override { return OwnIpValid; }
  bool CheckNetMask() override { return MaskValid; }
  bool CheckGateway(bool) override {
    ++GatewayChecks;
    if (GatewayResolvable) local_.GatewayMac = kGatewayMac;
    return local_.GatewayMac != NoMac;
  }
  bool CheckDnsServer(int n, bool) override { return (n == 1 ? local_.Dns1Mac : local_.Dns2Mac) != NoMac; }
  void ShowNetworkConfigModal() override { ++ConfigShown; }
  bool OpenAdapterWith(TCaptureHandler* handler) override {
    Handler = handler;
    link_.AdapterOpen.store(CanOpen);
    return CanOpen;
  }
  void CloseAdapter() override { link_.AdapterOpen.store(false); }
  bool AdapterOpen() const override { return link_.AdapterOpen.load(); }
  void SendPacket(const uint8_t* bytes, std::size_t length) override {
    Sent.emplace_back(bytes, bytes + length);
    HeldWhenSent.push_back(Held);
    const Bytes frame = Sent.back();
    Answer(frame);
    if (OnSent) OnSent(frame);
  }
  std::vector<TUdpPortHoldFailure> HoldReplyPorts(const std::vector<uint16_t>& ports) override {
    std::vector<TUdpPortHoldFailure> failures;
    for (const uint16_t port : ports) {
      if (TakenByOthers.count(port) > 0) {
        failures.push_back({port, "Address already in use"});
      } else {
        Held.insert(port);
      }
    }
    return failures;
  }
  void ReleaseReplyPorts() override { Held.clear(); }
  std::string CantResolveMacText() const override { return "Unable to resolve MAC-address."; }
  std::string CantResolveRouterMacText() const override { return "Unable to resolve router MAC-address."; }
  bool ShowDnsReplyErrors() const override { return false; }

  // A frame captured on the wire, handed to the installed handler as the capture
  // thread does.
  void Deliver(const Bytes& frame, uint32_t wireLength = 0) {
    ASSERT_NE(Handler, nullptr);
    TCapturedFrame captured;
    captured.Bytes = frame;
    captured.WireLength = wireLength != 0 ? wireLength : static_cast<uint32_t>(frame.size());
    Handler->OnCapture(nullptr, captured);
  }

  // The frames sent of one kind.
  std::vector<Bytes> SentWhere(const std::function<bool(const Bytes&)>& pick) const {
    std::vector<Bytes> out;
    std::copy_if(Sent.begin(), Sent.end(), std::back_inserter(out), pick);
    return out;
  }

 private:
  const FakeStation* StationAt(const TIpAddress& ip) const {
    for (const FakeStation& s : Stations) {
      if (s.Ip == ip) return &s;
    }
    return nullptr;
  }
  const FakeStation* StationWithMac(const TMacAddress& mac) const {
    for (const FakeStation& s : Stations) {
      if (s.Mac == mac) return &s;
    }
    return nullptr;
  }
  void DeliverCut(const Bytes& frame, std::size_t length) {
    Deliver(length == 0 ? frame : Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length)));
  }

  void Answer(const Bytes& f) {
    if (f.size() < 42) return;
    if (f[12] == 0x08 && f[13] == 0x06 && f[21] == ArpOperationRequest) {
      const FakeStation* s = StationAt(IpFromBytes(&f[38]));
      if (s == nullptr || !s->Arp) return;
      TProbeFrame reply;
      BuildArpFrame(reply, s->Mac, s->Mac, s->Ip, ArpOperationReply, kOwnIp, kOwnMac);
      return Deliver(FrameBytes(reply));
    }
    if (f[12] == ScannerProbeType[0] && f[13] == ScannerProbeType[1]) {
      const FakeStation* s = StationWithMac(MacFromBytes(&f[0]));
      if (s != nullptr && s->MacEcho) Deliver(Echoed(f));
      return;
    }
    if (f[12] != 0x08 || f[13] != 0x00) return;
    const TIpAddress destination = IpFromBytes(&f[30]);
    const uint16_t port = static_cast<uint16_t>(f[36] << 8 | f[37]);
    if (f[23] == IpProtocolUdp && port == DnsServerPort && destination == kDnsIp) {
      // The question's labels are the address backwards: "5.1.168.192.in-addr.arpa".
      std::vector<int> octets;
      for (std::size_t at = 42 + 12; at < f.size() && f[at] != 0 && octets.size() < 4; at += f[at] + 1u) {
        octets.push_back(std::stoi(std::string(f.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                               f.begin() + static_cast<std::ptrdiff_t>(at) + 1 + f[at])));
      }
      const TIpAddress asked{{static_cast<uint8_t>(octets[3]), static_cast<uint8_t>(octets[2]),
                              static_cast<uint8_t>(octets[1]), static_cast<uint8_t>(octets[0])}};
      const FakeStation* s = StationAt(asked);
      if (s != nullptr && !s->DnsName.empty()) Deliver(DnsPtrReply(asked, s->DnsName));
      return;
    }
    const FakeStation* s = StationAt(destination);
    if (s == nullptr) return;
    if (f[23] == IpProtocolIcmp && f[34] == 8 && s->Ping) return DeliverCut(Echoed(f), s->ReplyLength);
    if (f[23] != IpProtocolUdp) return;
    if (port == NbnsPort && !s->NetBiosName.empty()) return Deliver(NbnsStatusReply(*s));
    if (s->UdpPorts.count(port) > 0) DeliverCut(Echoed(f), s->ReplyLength);
  }

  TAdapterState link_;
  TLocalNetwork local_;
};

class FakeScannerProgram final : public TScannerProgramPort {
 public:
  void SetRunnerWindowEnabled(bool enabled) override { RunnerEnabled.push_back(enabled); }
  void ShowClientFilter() override { ++FilterShown; }
  void AddSenderDestinations(const std::vector<std::string>& ips, const std::vector<std::string>& macs) override {
    IpDestinations.insert(IpDestinations.end(), ips.begin(), ips.end());
    MacDestinations.insert(MacDestinations.end(), macs.begin(), macs.end());
    ++DestinationCalls;
  }
  std::vector<bool> RunnerEnabled;
  int FilterShown = 0;
  int DestinationCalls = 0;
  std::vector<std::string> IpDestinations;
  std::vector<std::string> MacDestinations;
};

class ScannerTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    folders_.ProgramDir = TempPath("");
    folders_.ConfigDir = TempPath("ConfigFiles/");
    std::filesystem::create_directories(folders_.ConfigDir);
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    scanner_ = std::make_unique<TFormAddressScan>(services_, network_, program_, folders_);
  }
  void TearDown() override {
    scanner_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }

  TFormAddressScan& Scanner() { return *scanner_; }
  std::string Config(const std::string& name) const { return folders_.ConfigDir + name; }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }
  std::vector<LogEntry> EntriesOfType(const std::string& type) {
    std::vector<LogEntry> out;
    for (const LogEntry& e : Entries()) {
      if (std::get<0>(e) == type) out.push_back(e);
    }
    return out;
  }
  // The rows of the table as their cells, column 0 showing the check box ("[x]"/"[ ]").
  std::vector<std::vector<std::string>> TableRows() const {
    std::vector<std::vector<std::string>> rows;
    const TScanTable& t = scanner_->Table();
    for (int r = 0; r < t.RowCount(); ++r) {
      std::vector<std::string> cells(t.Row(r).Cells.begin(), t.Row(r).Cells.end());
      if (t.Row(r).Check != TScanCheck::None) cells[0] = t.Tagged(r) ? "[x]" : "[ ]";
      rows.push_back(cells);
    }
    return rows;
  }
  void SetRange(const std::string& start, const std::string& stop) {
    scanner_->EditStartScanIPAddr.SetText(start);
    scanner_->EditStopScanIPAddr.SetText(stop);
  }

  ProgramFolders folders_;
  FakeScannerNetwork network_;
  FakeScannerProgram program_;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TFormAddressScan> scanner_;
};

}  // namespace corv::testing
