/*
 * Checks the probe-frame builders by reading fields back at fixed offsets: Ethernet at 0..13, the
 * IPv4 header at 14..33, and the transport part from 34. Each builder fills a TProbeFrame's Bytes
 * and Length. ExpectChecksumsVerify recomputes the IPv4, ICMP and UDP checksums with its own
 * folded sum, independent of InternetChecksum. The TOS byte that the IP builders read is
 * process-wide state, so any test that changes it holds a TosGuard to restore it. The last tests
 * patch bytes to turn built requests into replies, then run the classifiers and readers on copies
 * cut to exact lengths.
 */
#include "frames/probe_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frames/probe_checks.h"
#include "frames/test_frame.h"

namespace corv {
namespace {

// These addresses are shared by every test. Builders take them in different argument orders, so
// each test's expected bytes show which address lands in the source field and which in the
// destination field.
constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
constexpr TMacAddress kPeerMac{{0x02, 0x42, 0xAC, 0x11, 0x00, 0x07}};
constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};
constexpr TIpAddress kPeerIp{{192, 168, 1, 7}};

// Copies the frame's view, Length bytes long, into a vector so EXPECT_EQ can compare it and print
// it.
std::vector<uint8_t> Bytes(const TProbeFrame& f) {
  const auto v = f.View();
  return {v.begin(), v.end()};
}

// Views the string's characters as bytes without copying, so the span is valid only while the
// string's storage lives.
std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Reads a big-endian 16-bit field straight from Bytes, without checking Length. For example, bytes
// 0x03, 0xEA give 1002.
uint16_t Be16At(const TProbeFrame& f, std::size_t offset) {
  return static_cast<uint16_t>((f.Bytes[offset] << 8) | f.Bytes[offset + 1]);
}

// The plain 32-bit sum of big-endian words, folded: written here without the product's
// code, so the checksums are checked by a second implementation. A region whose stored
// checksum is right sums to 0xFFFF.
uint16_t FoldedSum(const std::vector<uint8_t>& bytes) {
  uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // An odd trailing byte counts as the high byte of a word whose low byte is zero.
    sum += static_cast<uint64_t>(bytes[i]) * 256 + (i + 1 < bytes.size() ? bytes[i + 1] : 0);
  }
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(sum);
}

// Half-open range [from, to) of Bytes, read without regard to Length.
std::vector<uint8_t> Slice(const TProbeFrame& f, std::size_t from, std::size_t to) {
  return {f.Bytes.begin() + from, f.Bytes.begin() + to};
}

// IPv4 header checksum, and ICMP or UDP checksum (with the pseudo header) of a frame.
void ExpectChecksumsVerify(const TProbeFrame& f) {
  // Bytes 14..33 are taken as a 20-byte IPv4 header, that is, one without options.
  EXPECT_EQ(FoldedSum(Slice(f, 14, 34)), 0xFFFF) << "IPv4 header checksum";
  // The transport part runs from 34 to Length, so any zero fill after the payload is covered as
  // well.
  std::vector<uint8_t> transport = Slice(f, 34, f.Length);
  // Byte 23 is the IPv4 protocol field. Only 17 is checked as UDP; any other value is checked as
  // ICMP.
  if (f.Bytes[23] == 17) {
    // Bytes 40..41 are the UDP checksum field.
    if (Be16At(f, 40) == 0) return;  // "no checksum"
    // Builds the pseudo header: source and destination addresses from bytes 26..33, a zero byte,
    // protocol 17, and the UDP length, taken here as the whole transport part.
    std::vector<uint8_t> pseudo = Slice(f, 26, 34);
    pseudo.push_back(0);
    pseudo.push_back(17);
    pseudo.push_back(static_cast<uint8_t>(transport.size() >> 8));
    pseudo.push_back(static_cast<uint8_t>(transport.size()));
    pseudo.insert(pseudo.end(), transport.begin(), transport.end());
    EXPECT_EQ(FoldedSum(pseudo), 0xFFFF) << "UDP checksum";
  } else {
    // The ICMP checksum covers only the ICMP bytes, with no pseudo header.
    EXPECT_EQ(FoldedSum(transport), 0xFFFF) << "ICMP checksum";
  }
}

// Reads length-prefixed labels from offset until a zero length byte or Length, joining them with
// '|'. For example, 2,'1','7',1,'1',0 gives "17|1".
std::string LabelsAt(const TProbeFrame& f, std::size_t offset) {
  std::string out;
  while (offset < f.Length && f.Bytes[offset] != 0) {
    const std::size_t n = f.Bytes[offset++];
    if (!out.empty()) out += '|';
    out.append(reinterpret_cast<const char*>(&f.Bytes[offset]), n);
    offset += n;
  }
  return out;
}

// Saves the process-wide TOS byte on construction and restores it on destruction, so a test that
// calls SetTosByte leaves later tests the value they started with.
class TosGuard {
 public:
  TosGuard() : saved_(TosByte()) {}
  ~TosGuard() { SetTosByte(saved_); }

 private:
  uint8_t saved_;
};

// ---- Checksums ----

TEST(ProbeChecksum, KnownValues) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t checksum;
  };
  const Case cases[] = {
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},  // the worked example of RFC 1071
      {{}, 0xFFFF},
      {{0x01}, 0xFEFF},  // an odd byte is the high byte of its word
      {{0xFF, 0xFF}, 0x0000},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}, 0xFFFE},  // end-around carry
      // A textbook IPv4 header (checksum field zeroed): 0xB861.
      {{0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
        0x00, 0x00, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8, 0x00, 0xC7},
       0xB861},
  };
  // InternetChecksum is the complement of the folded sum. {} sums to 0 and gives 0xFFFF; {0x01} is
  // the word 0x0100 and gives 0xFEFF. For the carry case, 0xFFFF + 0xFFFF + 0x0001 = 0x1FFFF folds
  // to 0x10000, then to 0x0001, giving 0xFFFE.
  for (const Case& c : cases) EXPECT_EQ(InternetChecksum(c.bytes), c.checksum);
  // Many 0xFFFF words must not overflow the sum.
  const std::vector<uint8_t> ones(1500, 0xFF);
  EXPECT_EQ(InternetChecksum(ones), 0x0000);
}

// ---- Builders ----

TEST(ProbeBuild, EthernetHeaderStartsAFreshFrame) {
  TProbeFrame f;
  // A stale Length shows that PutEthernetHeader restarts the frame at 14 bytes instead of
  // appending to it.
  f.Length = 900;
  // The destination comes first in the argument list and on the wire, then the source, then the
  // two EtherType bytes.
  PutEthernetHeader(f, kPeerMac, kOwnMac, TEtherType{0x12, 0x34});
  EXPECT_EQ(f.Length, 14);
  EXPECT_EQ(Bytes(f),
            (std::vector<uint8_t>{0x02, 0x42, 0xAC, 0x11, 0x00, 0x07, 0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E, 0x12, 0x34}));
}

TEST(ProbeBuild, Ipv4HeaderFields) {
  TosGuard tos;
  // 46 * 4 = 184 = 0xB8, which is expected at byte 15, the TOS position.
  SetTosByte(46 * 4);
  TProbeFrame f;
  PutEthernetHeader(f, kPeerMac, kOwnMac, EtherTypeIp);
  // Expected bytes: version/IHL 0x45, TOS 0xB8, total length left 0, identification 1002 = 0x03EA,
  // flags 0, TTL 128, protocol 17, checksum left 0, then source kOwnIp and destination kPeerIp.
  // Note that the destination is passed first.
  PutIpv4Header(f, kPeerIp, kOwnIp, 17, 128, 1002);
  EXPECT_EQ(f.Length, 34);
  EXPECT_EQ(Slice(f, 14, 34),
            (std::vector<uint8_t>{0x45, 0xB8, 0, 0, 0x03, 0xEA, 0, 0, 128, 17, 0, 0, 192, 168, 1, 20, 192, 168, 1, 7}));
}

// The scanner's ARP request for 192.168.1.7 from 192.168.1.20, byte by byte.
TEST(ProbeBuild, ArpRequest) {
  TProbeFrame f;
  // The last argument becomes the Ethernet destination. The target hardware address inside the
  // request stays zero.
  BuildArpFrame(f, kOwnMac, kOwnMac, kOwnIp, ArpOperationRequest, kPeerIp, BroadcastMac);
  std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x1B, 0x21, 0x3A, 0x4C,
                                   0x5E, 0x08, 0x06, 0x00, 0x01, 0x08, 0x00, 6,    4,    0x00, 0x01,  // operation
                                   0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E, 192,  168,  1,    20,          //
                                   0,    0,    0,    0,    0,    0,    192,  168,  1,    7};
  // The 42 bytes of header and ARP body are zero-padded to a 64-byte frame.
  expected.resize(64, 0);
  EXPECT_EQ(Bytes(f), expected);
}

TEST(ProbeBuild, ArpOperations) {
  struct Case {
    uint16_t operation;
    std::array<uint8_t, 2> type;
    TMacAddress targetMac;
  };
  const Case cases[] = {
      {1, {0x08, 0x06}, TMacAddress{}},
      {2, {0x08, 0x06}, TMacAddress{}},
      {3, {0x80, 0x35}, kPeerMac},  // reverse ARP asks about the Ethernet destination
      {4, {0x80, 0x35}, TMacAddress{}},
  };
  for (const Case& c : cases) {
    TProbeFrame f;
    // Each of the four operations gives 64 bytes with the operation at 20..21. The target hardware
    // address at 32..37 is filled only for operation 3, although kPeerMac is passed for all four.
    BuildArpFrame(f, kOwnMac, kOwnMac, kOwnIp, c.operation, kPeerIp, kPeerMac);
    EXPECT_EQ(f.Length, 64);
    EXPECT_EQ(f.Bytes[12], c.type[0]) << c.operation;
    EXPECT_EQ(f.Bytes[13], c.type[1]) << c.operation;
    EXPECT_EQ(Be16At(f, 20), c.operation);
    EXPECT_EQ(MacFromBytes(&f.Bytes[32]), c.targetMac) << c.operation;
  }
}

TEST(ProbeBuild, IcmpEcho) {
  TProbeFrame f;
  BuildIcmpEcho(f, kOwnMac, kOwnIp, kPeerMac, 0x0102, kPeerIp);
  // 66 = 14 Ethernet + 20 IPv4 + 8 ICMP header + 24 data bytes.
  ASSERT_EQ(f.Length, 66);
  EXPECT_EQ(Slice(f, 12, 14), (std::vector<uint8_t>{0x08, 0x00}));
  // The IPv4 total length is Length - 14 = 52.
  EXPECT_EQ(Be16At(f, 16), 52);  // total length
  EXPECT_EQ(f.Bytes[23], 1);
  // ICMP type 8 and code 0 sit at bytes 34 and 35.
  EXPECT_EQ(f.Bytes[34], 8);
  EXPECT_EQ(f.Bytes[35], 0);
  // Bytes 38..41 hold the fixed identifier 0xAD0C, then the sequence 0x0102 that was passed in,
  // both big-endian.
  EXPECT_EQ(Slice(f, 38, 42), (std::vector<uint8_t>{0xAD, 0x0C, 0x01, 0x02}));
  // The data bytes count 1..24 starting at offset 42.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(f.Bytes[42 + i], i + 1);
  ExpectChecksumsVerify(f);
}

TEST(ProbeBuild, IcmpEchoTaggedLengths) {
  struct Case {
    std::size_t minLength;
    std::size_t payload;
    std::size_t length;
  };
  // The cases show a 65-byte floor. A 6-byte payload ends at 48, and a minLength below 65 (even 0
  // with no payload) still gives 65, while a larger minLength is met exactly. A 40-byte payload
  // ends at 42 + 40 = 82, beyond minLength 50.
  const Case cases[] = {
      {50, 6, 65},     {64, 6, 65}, {65, 6, 65},  {66, 6, 66}, {1024, 6, 1024},
      {1500, 6, 1500}, {0, 0, 65},  {50, 40, 82},  // a payload that already reaches the length gets no fill
  };
  for (const Case& c : cases) {
    TProbeFrame f;
    const std::vector<uint8_t> payload(c.payload, 0xEE);
    ASSERT_TRUE(BuildIcmpEchoTagged(f, kOwnMac, kOwnIp, kPeerMac, c.minLength, payload, 0, kPeerIp));
    EXPECT_EQ(f.Length, c.length) << c.minLength << "/" << c.payload;
    ExpectChecksumsVerify(f);
  }
}

TEST(ProbeBuild, IcmpEchoTaggedCountingFill) {
  TProbeFrame f;
  // After the 6-byte tag, the fill counts from 1 at byte 48, so byte 48 + k holds (k + 1) mod 256.
  // At byte 302, k = 254 gives 255; at 303, k = 255 wraps to 0; byte 304 goes on with 1.
  ASSERT_TRUE(BuildIcmpEchoTagged(f, kOwnMac, kOwnIp, kPeerMac, 1024, AsBytes(TestFrameTag), 0, kPeerIp));
  ASSERT_EQ(f.Length, 1024);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f.Bytes[42]), 6), "*Corv*");
  EXPECT_EQ(f.Bytes[48], 1);
  EXPECT_EQ(f.Bytes[49], 2);
  EXPECT_EQ(f.Bytes[302], 255);
  EXPECT_EQ(f.Bytes[303], 0);
  EXPECT_EQ(f.Bytes[304], 1);
  EXPECT_EQ(Be16At(f, 40), 0);  // the scanner's sequence number
}

TEST(ProbeBuild, IcmpEchoDataCarriesIpTestFrames) {
  TProbeFrame f;
  ASSERT_TRUE(BuildIcmpEchoData(f, kOwnMac, kOwnIp, kPeerMac, AsBytes("*Corv*"), IcmpSequenceIpPing, kPeerIp));
  // A 6-byte data part ends at 48 and is zero-padded to 66 bytes.
  EXPECT_EQ(f.Length, 66);
  // IcmpSequenceIpPing is written big-endian into the sequence field at 40..41.
  EXPECT_EQ(Slice(f, 40, 42), (std::vector<uint8_t>{0x06, 0x00}));
  for (std::size_t i = 48; i < 66; ++i) EXPECT_EQ(f.Bytes[i], 0) << i;
  ExpectChecksumsVerify(f);

  // A 111-byte IP-Ping test frame: 69 bytes of test data give a 111-byte frame.
  std::array<uint8_t, TestFrameBufferSize> tf{};
  ASSERT_TRUE(BuildTestFrame(tf, kOwnMac, false, "", 0, 0xAA));
  ASSERT_TRUE(SetFrameNumber(tf, 3));
  ASSERT_TRUE(SetFrameLength(tf, 111));
  // IpTestData hands over the 69 buffer bytes 14..82, which follow the 42 header bytes to make
  // 111. Every test-frame field then lies IpDataShift bytes later than in the raw form.
  ASSERT_TRUE(BuildIcmpEchoData(f, kOwnMac, kOwnIp, kPeerMac, IpTestData(tf, 111), IcmpSequenceIpPing, kPeerIp));
  EXPECT_EQ(f.Length, 111);
  EXPECT_EQ(ClassifyTestFrame(f.View()), TTestFrameForm::IpCarried);
  EXPECT_EQ(ReadFrameNumber(f.View(), IpDataShift), 3u);
  EXPECT_EQ(ReadOriginatorMac(f.View(), IpDataShift), kOwnMac);
  ExpectChecksumsVerify(f);
}

TEST(ProbeBuild, UdpDatagramLengths) {
  struct Case {
    std::size_t minLength;
    std::size_t payload;
    std::size_t length;
  };
  // UDP has a 64-byte floor: a 6-byte payload (42 + 6 = 48) and an empty payload both give 64. A
  // 100-byte payload gives 42 + 100 = 142.
  const Case cases[] = {{1024, 6, 1024}, {50, 6, 64},     {0, 0, 64},    {64, 6, 64},
                        {65, 6, 65},     {1500, 6, 1500}, {64, 100, 142}};
  for (const Case& c : cases) {
    TProbeFrame f;
    const std::vector<uint8_t> payload(c.payload, 0x3C);
    ASSERT_TRUE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, c.minLength, payload, 55555, 1720, kOwnIp));
    ASSERT_EQ(f.Length, c.length);
    // For the 1024-byte case this is 1010.
    EXPECT_EQ(Be16At(f, 16), c.length - 14);  // IPv4 total length
    // For the 1024-byte case this is 990.
    EXPECT_EQ(Be16At(f, 38), c.length - 34);  // UDP length covers the zero fill
    for (std::size_t i = 42 + c.payload; i < c.length; ++i) ASSERT_EQ(f.Bytes[i], 0);
    ExpectChecksumsVerify(f);
  }
}

TEST(ProbeBuild, UdpPortsAndTaggedProbe) {
  TProbeFrame f;
  // A destination port of 70000 keeps only its low 16 bits: 70000 & 0xFFFF = 4464.
  ASSERT_TRUE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, 1024, AsBytes("*Corv*"), 55555, 70000, kOwnIp));
  EXPECT_EQ(Be16At(f, 34), 55555);
  EXPECT_EQ(Be16At(f, 36), 70000 & 0xFFFF);  // low 16 bits
  // 990 = 1024 - 34: the UDP header, the tag and the fill.
  EXPECT_EQ(Be16At(f, 38), 990);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f.Bytes[42]), 6), "*Corv*");
  EXPECT_EQ(Slice(f, 0, 6), std::vector<uint8_t>(kPeerMac.b.begin(), kPeerMac.b.end()));
  EXPECT_EQ(Slice(f, 6, 12), std::vector<uint8_t>(kOwnMac.b.begin(), kOwnMac.b.end()));
  // Source kOwnIp sits at 26..29 and destination kPeerIp at 30..33, even though kPeerIp is passed
  // before kOwnIp.
  EXPECT_EQ(Slice(f, 26, 34), (std::vector<uint8_t>{192, 168, 1, 20, 192, 168, 1, 7}));

  TProbeFrame g;
  // No minLength is passed; the frame comes out at 64 bytes, and TestFrameUdpSourcePort lands in
  // the source port field as 8738.
  ASSERT_TRUE(BuildUdpDatagram64(g, kPeerMac, kOwnMac, kPeerIp, AsBytes("*Corv*"), TestFrameUdpSourcePort, 7, kOwnIp));
  EXPECT_EQ(g.Length, 64);
  EXPECT_EQ(Be16At(g, 34), 8738);
  EXPECT_EQ(Be16At(g, 36), 7);
}

// A sum of 0xFFFF gives the checksum 0, which goes on the wire as 0.
TEST(ProbeBuild, UdpChecksumThatComesOutZero) {
  TProbeFrame f;
  std::vector<uint8_t> payload = {0, 0, 0, 0};
  // An all-zero payload gives a nonzero checksum c, the complement of the datagram's sum S.
  ASSERT_TRUE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, 0, payload, 1, 2, kOwnIp));
  const uint16_t c = Be16At(f, 40);
  ASSERT_NE(c, 0);
  // Adding a word equal to the checksum brings the sum to 0xFFFF.
  payload[0] = static_cast<uint8_t>(c >> 8);
  payload[1] = static_cast<uint8_t>(c);
  ASSERT_TRUE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, 0, payload, 1, 2, kOwnIp));
  EXPECT_EQ(Be16At(f, 40), 0);
  // Recomputing over the built datagram from byte 34 onward, with the checksum field now 0 and the
  // same addresses, also gives 0.
  EXPECT_EQ(UdpChecksum(kOwnIp, kPeerIp, f.View().subspan(34)), 0);
}

TEST(ProbeBuild, BuildersRefuseWhatDoesNotFit) {
  TProbeFrame f;
  // The ICMP and UDP headers end at byte 42, so Capacity - 42 payload bytes fill the frame exactly
  // and one byte more is refused.
  const std::vector<uint8_t> big(ProbeFrameCapacity - 41, 1);
  const std::vector<uint8_t> fits(ProbeFrameCapacity - 42, 1);
  EXPECT_FALSE(BuildIcmpEchoData(f, kOwnMac, kOwnIp, kPeerMac, big, 0, kPeerIp));
  // A refused build leaves Length at 0 rather than a partial frame.
  EXPECT_EQ(f.Length, 0);
  EXPECT_TRUE(BuildIcmpEchoData(f, kOwnMac, kOwnIp, kPeerMac, fits, 0, kPeerIp));
  EXPECT_EQ(f.Length, ProbeFrameCapacity);
  EXPECT_FALSE(BuildIcmpEchoTagged(f, kOwnMac, kOwnIp, kPeerMac, 0, big, 0, kPeerIp));
  EXPECT_FALSE(BuildIcmpEchoTagged(f, kOwnMac, kOwnIp, kPeerMac, ProbeFrameCapacity + 1, {}, 0, kPeerIp));
  EXPECT_FALSE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, 0, big, 1, 2, kOwnIp));
  EXPECT_FALSE(BuildUdpDatagram(f, kPeerMac, kOwnMac, kPeerIp, 1u << 20, {}, 1, 2, kOwnIp));
  // Length drops from ProbeFrameCapacity to 0 after the refused builds above.
  EXPECT_EQ(f.Length, 0);
  // 32 bytes is refused as too short, and Capacity + 1 as too long.
  EXPECT_FALSE(BuildMacEchoProbe(f, kPeerMac, kOwnMac, 32));
  EXPECT_FALSE(BuildMacEchoProbe(f, kPeerMac, kOwnMac, ProbeFrameCapacity + 1));

  TProbePayload p;
  // TProbePayload holds at most 1500 bytes.
  EXPECT_FALSE(p.Assign(std::vector<uint8_t>(1501, 0)));
  EXPECT_TRUE(p.Assign("*Corv*"));
  EXPECT_EQ(p.Length, 6);
}

TEST(ProbeBuild, MacEchoProbe) {
  TProbeFrame f;
  f.Bytes.fill(0x77);  // left over from an earlier frame
  ASSERT_TRUE(BuildMacEchoProbe(f, kPeerMac, kOwnMac, 1500));
  ASSERT_EQ(f.Length, 1500);
  EXPECT_EQ(Slice(f, 12, 14), (std::vector<uint8_t>{0x88, 0xB5}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f.Bytes[14]), 13), "*Corv**START*");
  // The frame length 1500 = 0x05DC is written low byte first at 31..32.
  EXPECT_EQ(Slice(f, 31, 33), (std::vector<uint8_t>{0xDC, 0x05}));  // 1500, little-endian
  // The frame number field at 27..30 stays zero.
  for (std::size_t i = 27; i < 31; ++i) EXPECT_EQ(f.Bytes[i], 0);
  // Everything past the fields is zeroed, even though the buffer started as 0x77.
  for (std::size_t i = 33; i < 1500; ++i) ASSERT_EQ(f.Bytes[i], 0) << i;
  // It reads as a start frame without transfer name.
  EXPECT_EQ(ClassifyTestFrame(f.View()), TTestFrameForm::Raw);
  EXPECT_TRUE(IsStartFrame(f.View(), 0));
  EXPECT_TRUE(ReadTransferFileName(f.View()).Empty());
  EXPECT_EQ(ReadFrameLength(f.View(), 0), 1500);
}

TEST(ProbeBuild, ReverseDnsQuery) {
  struct Case {
    TIpAddress address;
    const char* labels;
    std::size_t length;
  };
  const Case cases[] = {
      {{{192, 168, 1, 17}}, "17|1|168|192|in-addr|arpa", 85},
      {{{10, 0, 0, 1}}, "1|0|0|10|in-addr|arpa", 81},
      {{{255, 255, 255, 255}}, "255|255|255|255|in-addr|arpa", 88},
  };
  for (const Case& c : cases) {
    TProbeFrame f;
    // The fourth argument is the address being looked up; its octets appear as labels in reverse
    // order. The Ethernet destination is kPeerMac.
    BuildDnsPtrQuery(f, kOwnMac, kOwnIp, kPeerMac, c.address, TIpAddress{{192, 168, 1, 1}});
    ASSERT_EQ(f.Length, c.length);
    // Source port 4660 (0x1234), destination port 53. ProbeChecks.Table matches replies on 4660.
    EXPECT_EQ(Be16At(f, 34), 4660);
    EXPECT_EQ(Be16At(f, 36), 53);
    // Header: id 0x5555, flags 0x0100, one question, and zero for the other three counts.
    EXPECT_EQ(Slice(f, 42, 54), (std::vector<uint8_t>{0x55, 0x55, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LabelsAt(f, 54), c.labels);
    // The question ends with type 12 and class 1.
    EXPECT_EQ(Slice(f, c.length - 4, c.length), (std::vector<uint8_t>{0, 12, 0, 1}));
    EXPECT_EQ(Slice(f, 0, 6), std::vector<uint8_t>(kPeerMac.b.begin(), kPeerMac.b.end()));
    ExpectChecksumsVerify(f);
  }
}

TEST(ProbeBuild, NbnsStatusQuery) {
  TProbeFrame f;
  BuildNbnsStatusQuery(f, kOwnMac, kOwnIp, kPeerMac, kPeerIp);
  // 92 = 42 + 12 header bytes + length byte 0x20 + 32 name bytes + a terminating zero + 4 bytes of
  // type and class.
  ASSERT_EQ(f.Length, 92);
  EXPECT_EQ(Be16At(f, 34), 137);
  EXPECT_EQ(Be16At(f, 36), 137);
  EXPECT_EQ(Slice(f, 42, 55), (std::vector<uint8_t>{0x66, 0x66, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x20}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f.Bytes[55]), 32), "CK" + std::string(30, 'A'));
  EXPECT_EQ(Slice(f, 87, 92), (std::vector<uint8_t>{0, 0x00, 0x21, 0, 1}));
  ExpectChecksumsVerify(f);
}

TEST(ProbeBuild, TosByteGoesIntoEveryIpHeader) {
  TosGuard tos;
  // Values tried: 0, 184 and 0xFC.
  for (uint8_t value : {uint8_t{0}, uint8_t{46 * 4}, uint8_t{0xFC}}) {
    SetTosByte(value);
    TProbeFrame frames[4];
    BuildIcmpEcho(frames[0], kOwnMac, kOwnIp, kPeerMac, 1, kPeerIp);
    ASSERT_TRUE(BuildUdpDatagram64(frames[1], kPeerMac, kOwnMac, kPeerIp, AsBytes("x"), 1, 2, kOwnIp));
    BuildDnsPtrQuery(frames[2], kOwnMac, kOwnIp, kPeerMac, kPeerIp, kPeerIp);
    BuildNbnsStatusQuery(frames[3], kOwnMac, kOwnIp, kPeerMac, kPeerIp);
    for (const TProbeFrame& f : frames) {
      // Byte 15 is the TOS field. Each of the four builders must pick up the value set just before
      // it runs.
      EXPECT_EQ(f.Bytes[15], value);
      ExpectChecksumsVerify(f);
    }
  }
}

TEST(ProbeFrame, AssignKeepsOnlyWhatWasCaptured) {
  TProbeFrame f;
  const std::vector<uint8_t> jumbo(3000, 0x42);
  // A 3000-byte capture is cut to ProbeFrameCapacity.
  f.Assign(jumbo);
  EXPECT_EQ(f.Length, ProbeFrameCapacity);
  EXPECT_EQ(f.View().size(), ProbeFrameCapacity);
  f.Assign(std::span<const uint8_t>(jumbo).first(60));
  EXPECT_EQ(f.View().size(), 60u);
  f.Length = 60000;  // whatever a caller stored, the view stays inside the storage
  EXPECT_EQ(f.View().size(), ProbeFrameCapacity);
}

// ---- Checks and readers ----

TProbeFrame Reply(TProbeFrame f, std::size_t offset, std::vector<uint8_t> bytes) {
  std::memcpy(&f.Bytes[offset], bytes.data(), bytes.size());
  return f;
}

TEST(ProbeChecks, Table) {
  TProbeFrame arpRequest;
  BuildArpFrame(arpRequest, kPeerMac, kPeerMac, kPeerIp, ArpOperationRequest, kOwnIp, BroadcastMac);
  // Sets the operation field at 20..21 to 2.
  const TProbeFrame arpReply = Reply(arpRequest, 20, {0x00, 0x02});
  TProbeFrame echo;
  BuildIcmpEcho(echo, kPeerMac, kPeerIp, kOwnMac, 0, kOwnIp);
  // Sets the ICMP type at 34 to 0.
  const TProbeFrame echoReply = Reply(echo, 34, {0});
  TProbeFrame dnsQuery;
  BuildDnsPtrQuery(dnsQuery, kOwnMac, kOwnIp, kPeerMac, kPeerIp, kPeerIp);
  // Swaps the ports: source 53 (0x0035), destination 4660 (0x1234), which was the query's source
  // port.
  const TProbeFrame dnsReply = Reply(dnsQuery, 34, {0x00, 0x35, 0x12, 0x34});
  // Destination 0x1235 no longer matches the query's port.
  const TProbeFrame dnsToOtherPort = Reply(dnsQuery, 34, {0x00, 0x35, 0x12, 0x35});
  TProbeFrame nbns;
  BuildNbnsStatusQuery(nbns, kOwnMac, kOwnIp, kPeerMac, kPeerIp);
  // Source port 0x1388 = 5000.
  const TProbeFrame nbnsFrom5000 = Reply(nbns, 34, {0x13, 0x88});
  // Sets protocol byte 23 to 6.
  TProbeFrame tcpLike = Reply(nbns, 23, {6});

  struct Case {
    const char* what;
    const TProbeFrame* frame;
    std::size_t length;  // 0: the whole frame
    bool arp, icmp, udp, nbnsReply, dns;
  };
  // Boundaries the table pins down: IsArpReply needs 23 bytes, IsIcmpEchoReply 35, IsUdpFrame 37,
  // and IsDnsReply 38, because both ports are read. Shorter copies must give false. Only source
  // port 137 makes an NBNS reply.
  const Case cases[] = {
      {"ARP request", &arpRequest, 0, false, false, false, false, false},
      {"ARP reply", &arpReply, 0, true, false, false, false, false},
      {"ARP reply, 23 bytes", &arpReply, 23, true, false, false, false, false},
      {"ARP reply, 22 bytes", &arpReply, 22, false, false, false, false, false},
      {"echo request", &echo, 0, false, false, false, false, false},
      {"echo reply", &echoReply, 0, false, true, false, false, false},
      {"echo reply, 35 bytes", &echoReply, 35, false, true, false, false, false},
      {"echo reply, 34 bytes (no ICMP type)", &echoReply, 34, false, false, false, false, false},
      {"echo reply, 25 bytes", &echoReply, 25, false, false, false, false, false},
      {"DNS query", &dnsQuery, 0, false, false, true, false, false},
      {"DNS reply", &dnsReply, 0, false, false, true, false, true},
      {"DNS reply, 38 bytes", &dnsReply, 38, false, false, true, false, true},
      {"DNS reply, 37 bytes (port cut)", &dnsReply, 37, false, false, true, false, false},
      {"DNS reply, 36 bytes", &dnsReply, 36, false, false, false, false, false},
      {"DNS reply to another port", &dnsToOtherPort, 0, false, false, true, false, false},
      {"NBNS (from 137)", &nbns, 0, false, false, true, true, false},
      {"UDP from 5000", &nbnsFrom5000, 0, false, false, true, false, false},
      {"protocol 6", &tcpLike, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A copy of exactly the frame's bytes, so that any read beyond them is caught by the
    // address sanitizer.
    const auto view = c.frame->View();
    // A length of 0 stands for the whole view.
    const std::vector<uint8_t> exact(view.begin(), view.begin() + (c.length ? c.length : view.size()));
    EXPECT_EQ(IsArpReply(exact), c.arp) << c.what;
    EXPECT_EQ(IsIcmpEchoReply(exact), c.icmp) << c.what;
    EXPECT_EQ(IsUdpFrame(exact), c.udp) << c.what;
    EXPECT_EQ(IsNbnsReply(exact), c.nbnsReply) << c.what;
    EXPECT_EQ(IsDnsReply(exact), c.dns) << c.what;
  }
}

TEST(ProbeChecks, Readers) {
  TProbeFrame arp;
  // An ArpOperationReply from the peer, sent to kOwnMac.
  BuildArpFrame(arp, kPeerMac, kPeerMac, kPeerIp, ArpOperationReply, kOwnIp, kOwnMac);
  EXPECT_EQ(ReadArpSenderMac(arp.View()), kPeerMac);
  EXPECT_EQ(ReadArpSenderIp(arp.View()), kPeerIp);
  EXPECT_EQ(ReadEthernetSource(arp.View()), kPeerMac);
  // Sender MAC at 22..27 needs 28 bytes, sender IP at 28..31 needs 32, and the Ethernet source at
  // 6..11 needs 12. One byte fewer gives an empty optional.
  EXPECT_FALSE(ReadArpSenderMac(arp.View().first(27)).has_value());
  EXPECT_FALSE(ReadArpSenderIp(arp.View().first(31)).has_value());
  EXPECT_FALSE(ReadEthernetSource(arp.View().first(11)).has_value());

  TProbeFrame udp;
  // Built with kPeerIp as source and kOwnIp as destination, with ports 1720 to 55555.
  ASSERT_TRUE(BuildUdpDatagram(udp, kOwnMac, kPeerMac, kOwnIp, 0, AsBytes("*Corv*"), 1720, 55555, kPeerIp));
  EXPECT_EQ(ReadUdpSourcePort(udp.View()), 1720);
  EXPECT_EQ(ReadUdpDestinationPort(udp.View()), 55555);
  EXPECT_EQ(ReadIpSource(udp.View()), kPeerIp);
  EXPECT_EQ(ReadIpDestination(udp.View()), kOwnIp);
  // The source port at 34..35 needs 36 bytes; the destination port at 36..37 needs 38.
  EXPECT_FALSE(ReadUdpSourcePort(udp.View().first(35)).has_value());
  EXPECT_FALSE(ReadUdpDestinationPort(udp.View().first(37)).has_value());
}

}  // namespace
}  // namespace corv
