// Writes the seed frames of the fuzz targets, made by our own builders, into
// <folder>/<target>/: a few small real frames of every kind each target reads.
// Usage: corv_fuzz_seed_writer <corpus folder>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frames/probe_frames.h"
#include "frames/test_frame.h"

namespace {

using namespace corv;
using Bytes = std::vector<uint8_t>;

constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
constexpr TMacAddress kPeerMac{{0x02, 0x42, 0xAC, 0x11, 0x00, 0x07}};
constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};
constexpr TIpAddress kPeerIp{{192, 168, 1, 7}};

// Copies the builder's view of the frame into a vector owned by the caller.
Bytes Of(const TProbeFrame& f) {
  const auto v = f.View();
  return {v.begin(), v.end()};
}

// The Ethernet destination and source are written before BuildTestFrame. A number of 0 leaves the
// frame number and send time as BuildTestFrame left them, which gives the "start" seeds; any other
// number sets both.
std::array<uint8_t, TestFrameBufferSize> TestFrame(bool fileMode, uint16_t length, uint32_t number) {
  std::array<uint8_t, TestFrameBufferSize> b{};
  std::memcpy(b.data(), kPeerMac.b.data(), 6);
  std::memcpy(b.data() + 6, kOwnMac.b.data(), 6);
  b[12] = 0x88;
  b[13] = 0xB5;
  BuildTestFrame(b, kOwnMac, fileMode, "results.csv", 5000, 0xAA);
  SetFrameLength(b, length);
  if (number > 0) {
    SetFrameNumber(b, number);
    SetSendTime(b, 123456);
  }
  return b;
}

// Keeps the first n bytes; n must not exceed TestFrameBufferSize.
Bytes Cut(const std::array<uint8_t, TestFrameBufferSize>& b, std::size_t n) {
  return {b.begin(), b.begin() + n};
}

// Builds a raw test frame numbered 42 and carries its IpTestData as the payload of either a UDP
// datagram or an ICMP echo, giving the two IP-carried forms.
Bytes IpCarried(bool udp, uint16_t length) {
  const auto b = TestFrame(false, length, 42);
  TProbeFrame f;
  if (udp) {
    BuildUdpDatagram64(f, kPeerMac, kOwnMac, kPeerIp, IpTestData(b, length), TestFrameUdpSourcePort, 7, kOwnIp);
  } else {
    BuildIcmpEchoData(f, kOwnMac, kOwnIp, kPeerMac, IpTestData(b, length), IcmpSequenceIpPing, kPeerIp);
  }
  return Of(f);
}

// Writes big-endian, so 0xC00C becomes 0xC0 then 0x0C, as DNS and NetBIOS fields need.
void Put16(Bytes& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

// Each label gets a length byte and then its characters, and a zero byte ends the name. For
// example, "in-addr" becomes 7 followed by seven bytes.
void PutLabels(Bytes& v, std::initializer_list<const char*> labels) {
  for (const char* l : labels) {
    v.push_back(static_cast<uint8_t>(std::strlen(l)));
    v.insert(v.end(), l, l + std::strlen(l));
  }
  v.push_back(0);
}

Bytes Udp(uint16_t sourcePort, uint16_t destinationPort, const Bytes& message) {
  TProbeFrame f;
  BuildUdpDatagram(f, kOwnMac, kPeerMac, kOwnIp, 0, message, sourcePort, destinationPort, kPeerIp);
  return Of(f);
}

// A reply to our reverse query for 192.168.1.17; the PTR data as given.
Bytes DnsReply(uint16_t flags, bool answerAsPointer, const Bytes& ptrData) {
  // The header is the ID, the flags, one question, one answer, and no authority or additional
  // records.
  Bytes m;
  Put16(m, 0x5555);
  Put16(m, flags);
  Put16(m, 1);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  PutLabels(m, {"17", "1", "168", "192", "in-addr", "arpa"});
  // Type 12 (PTR) and class 1 (IN) follow the question name.
  Put16(m, 12);
  Put16(m, 1);
  // 0xC00C is a DNS compression pointer to offset 12, where the question name starts after the
  // 12-byte header; the other form repeats the name in full.
  if (answerAsPointer) {
    Put16(m, 0xC00C);
  } else {
    PutLabels(m, {"17", "1", "168", "192", "in-addr", "arpa"});
  }
  Put16(m, 12);
  Put16(m, 1);
  // The TTL is written as two 16-bit halves, 0 then 3600, which makes a TTL of 3600. The data
  // length is taken from ptrData, so an empty ptrData gives a zero-length answer.
  Put16(m, 0);
  Put16(m, 3600);
  Put16(m, static_cast<uint16_t>(ptrData.size()));
  m.insert(m.end(), ptrData.begin(), ptrData.end());
  // Sent from port 53 to port 4660, the two ports the DNS check in fuzz_reply_checks requires.
  return Udp(53, 4660, m);
}

Bytes NbnsReply(uint16_t type) {
  Bytes m;
  Put16(m, 0x6666);
  Put16(m, 0x8400);
  Put16(m, 0);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  // The question name is one 32-byte label followed by the zero terminator.
  m.push_back(0x20);
  m.push_back('C');
  m.push_back('K');
  m.insert(m.end(), 30, 'A');
  m.push_back(0);
  // The type is a parameter, so the same reply can be made as 0x21 ("node_status") or 0x20
  // ("not_node_status").
  Put16(m, type);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  const char* names[] = {"WS-17          ", "WORKGROUP      ", "WS-17          "};
  const uint8_t suffixes[] = {0x00, 0x00, 0x20};
  const uint16_t flags[] = {0x0400, 0x8400, 0x0400};
  // The data length is 1 + 3 * 18 + 6 = 61: a count byte, three entries of a 15-character name, a
  // suffix byte and 2 flag bytes, then the 6-byte MAC.
  Put16(m, 1 + 3 * 18 + 6);
  m.push_back(3);
  for (int i = 0; i < 3; ++i) {
    m.insert(m.end(), names[i], names[i] + 15);
    m.push_back(suffixes[i]);
    Put16(m, flags[i]);
  }
  m.insert(m.end(), kPeerMac.b.begin(), kPeerMac.b.end());
  return Udp(137, 137, m);
}

Bytes ArpReply() {
  TProbeFrame f;
  // The peer's MAC is passed twice and the peer's IP once, with our own IP and MAC as the other
  // pair.
  BuildArpFrame(f, kPeerMac, kPeerMac, kPeerIp, ArpOperationReply, kOwnIp, kOwnMac);
  return Of(f);
}

Bytes EchoReply() {
  TProbeFrame f;
  BuildIcmpEchoTagged(
      f, kPeerMac, kPeerIp, kOwnMac, 100,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(TestFrameTag.data()), TestFrameTag.size()), 0, kOwnIp);
  // The existing tagged echo builder is reused, and only this one byte is overwritten.
  f.Bytes[34] = 0;  // echo reply
  return Of(f);
}

Bytes ResetFrame() {
  // A 60-byte zeroed frame, sent from the peer to our MAC, carrying "STOP" right after the type
  // bytes.
  Bytes b(60, 0);
  std::memcpy(b.data(), kOwnMac.b.data(), 6);
  std::memcpy(b.data() + 6, kPeerMac.b.data(), 6);
  b[12] = 0x88;
  b[13] = 0xB5;
  std::memcpy(b.data() + 14, "STOP", 4);
  return b;
}

// ---- The address scanner's handler: a probe length, then frames with their lengths ----

constexpr TIpAddress kNamedIp{{192, 168, 1, 17}};  // the address DnsReply answers for
// Paired with kNamedIp in the dns_ptr_reply scan seed, so the scanner has learned that station
// from an ARP reply before the DNS answer for it arrives.
constexpr TMacAddress kNamedMac{{0x02, 0x42, 0xAC, 0x11, 0x00, 0x11}};

Bytes ArpReplyFrom(const TIpAddress& ip, const TMacAddress& mac) {
  TProbeFrame f;
  BuildArpFrame(f, mac, mac, ip, ArpOperationReply, kOwnIp, kOwnMac);
  return Of(f);
}

// Views the tag string's characters as bytes, without copying them.
std::span<const uint8_t> Tag() {
  return {reinterpret_cast<const uint8_t*>(TestFrameTag.data()), TestFrameTag.size()};
}

// The peer echoes our UDP probe of length bytes from port.
Bytes UdpEcho(uint16_t port, uint16_t length) {
  TProbeFrame f;
  // Our source port is ScannerUdpSourcePort and the probed port is given, so each echo seed
  // matches one probe.
  BuildUdpDatagram(f, kOwnMac, kPeerMac, kOwnIp, length, Tag(), port, ScannerUdpSourcePort, kPeerIp);
  return Of(f);
}

// The peer echoes our raw probe.
Bytes MacEcho(uint16_t length) {
  TProbeFrame f;
  BuildMacEchoProbe(f, kOwnMac, kPeerMac, length);
  return Of(f);
}

// The layout is a 2-byte big-endian probe length, then for each frame a 2-byte big-endian length
// and its bytes. For example, {peer} with 1024 gives 0x04 0x00, the size of peer, then peer.
Bytes ScanInput(uint16_t probeLength, std::initializer_list<Bytes> frames) {
  Bytes v;
  Put16(v, probeLength);
  for (const Bytes& f : frames) {
    Put16(v, static_cast<uint16_t>(f.size()));
    v.insert(v.end(), f.begin(), f.end());
  }
  return v;
}

// Creates the target folder on every call. The result is whether the stream is still good after
// the write, and main combines these with &=.
bool Write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2. A failed seed write exits with 1, after every write has
  // been tried.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool ok = true;

  // The seven frames and the seven names below are matched by index, so both arrays must keep the
  // same order and length.
  const Bytes testFrames[] = {Cut(TestFrame(false, 100, 7), 100),
                              Cut(TestFrame(false, 64, 0), 64),
                              Cut(TestFrame(true, 120, 0), 120),
                              Cut(TestFrame(true, 120, 3), 120),
                              IpCarried(false, 111),
                              IpCarried(true, 200),
                              ResetFrame()};
  const char* testFrameNames[] = {"raw_data_100", "raw_start_64", "file_start_120", "file_data_120",
                                  "ip_ping_111",  "ip_udp_200",   "reset_notice_60"};
  for (int i = 0; i < 7; ++i) {
    ok &= Write(root / "fuzz_test_frame", testFrameNames[i], testFrames[i]);
    // The same frames seed the dispatcher's classification.
    ok &= Write(root / "fuzz_snoop_capture", testFrameNames[i], testFrames[i]);
  }
  ok &= Write(root / "fuzz_snoop_capture", "arp_reply", ArpReply());

  // A good answer whose PTR data is the three labels a1, b2 and c3. It is reused for the reply
  // checks, the DNS decoder and the scanner.
  const Bytes good = DnsReply(0x8180, true, {2, 'a', '1', 2, 'b', '2', 2, 'c', '3', 0});
  ok &= Write(root / "fuzz_reply_checks", "arp_reply", ArpReply());
  ok &= Write(root / "fuzz_reply_checks", "icmp_echo_reply", EchoReply());
  ok &= Write(root / "fuzz_reply_checks", "dns_reply", good);
  ok &= Write(root / "fuzz_reply_checks", "nbns_reply", NbnsReply(0x21));

  ok &= Write(root / "fuzz_dns_decoder", "ptr_a1_b2_c3", good);
  // The flags differ from the good reply only in their low bits, and the PTR data is empty.
  ok &= Write(root / "fuzz_dns_decoder", "no_such_name", DnsReply(0x8183, true, {}));
  ok &= Write(root / "fuzz_dns_decoder", "answer_name_written_out", DnsReply(0x8180, false, {2, 'a', '1', 0}));
  ok &=
      Write(root / "fuzz_dns_decoder", "pointer_in_data", DnsReply(0x8180, true, {4, 'h', 'o', 's', 't', 0xC0, 0x36}));

  ok &= Write(root / "fuzz_nbns_decoder", "node_status", NbnsReply(0x21));
  ok &= Write(root / "fuzz_nbns_decoder", "not_node_status", NbnsReply(0x20));

  // The scanner learns a station from an ARP or ping reply first; its names and marks
  // follow in the same input.
  const std::filesystem::path scan = root / "fuzz_scan_frame";
  // Most scan seeds put this ARP reply first, so the scanner already knows the peer when the
  // frames that follow are read.
  const Bytes peer = ArpReplyFrom(kPeerIp, kPeerMac);
  ok &= Write(scan, "arp_reply", ScanInput(1024, {peer}));
  ok &= Write(scan, "icmp_echo_reply", ScanInput(100, {EchoReply()}));
  ok &= Write(scan, "dns_ptr_reply", ScanInput(1024, {ArpReplyFrom(kNamedIp, kNamedMac), good}));
  ok &= Write(scan, "nbns_node_status_reply", ScanInput(1024, {peer, NbnsReply(0x21)}));
  ok &= Write(scan, "udp_echo_replies", ScanInput(100, {peer, UdpEcho(7, 100), UdpEcho(1720, 100)}));
  ok &= Write(scan, "mac_layer_echo", ScanInput(100, {peer, MacEcho(100)}));
  if (!ok) std::fprintf(stderr, "could not write every seed below %s\n", root.c_str());
  return ok ? 0 : 1;
}
