// Every kind of frame the program builds, written to a pcap file and read back by a real
// dissector (scapy, through Debian's /usr/bin/python3): the fields and checksums must be
// what the dissector reads, not what our own readers think.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frames/probe_frames.h"
#include "frames/test_frame.h"
#include "support/services_fixture.h"

// Builds one frame of each kind the probe builders produce and writes them all to a pcap file. An
// external Python script then dissects that file with scapy, so the bytes are judged by an
// independent reader. AllFrameKinds pairs each frame with the field values scapy should report,
// worked out by hand from the builder inputs. RunProgram starts the interpreter without a shell
// and collects its standard output as tab-separated lines of frame index, field name and value.
// The test compares each expected field and, for listed layers, the stored checksum against
// scapy's recomputed one.
extern char** environ;

namespace corv {
namespace {

constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
constexpr TMacAddress kPeerMac{{0x02, 0x42, 0xAC, 0x11, 0x00, 0x07}};
constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};
constexpr TIpAddress kPeerIp{{192, 168, 1, 7}};
constexpr const char* kPython = "/usr/bin/python3";

// ---- pcap file (linktype 1, Ethernet) ----

void PutLe(std::string& out, uint32_t v, int bytes) {
  // Appends the low `bytes` bytes of v, least significant first, so 0x01020304 with 4 bytes
  // appends 04 03 02 01.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Lays out the classic pcap format: a 24-byte file header, then for each frame a 16-byte record
// header (seconds, microseconds, captured length, original length) and the frame bytes unchanged.
void WritePcap(const std::string& path, const std::vector<std::vector<uint8_t>>& frames) {
  std::string out;
  PutLe(out, 0xA1B2C3D4, 4);  // magic: microsecond time stamps, our byte order
  PutLe(out, 2, 2);           // version 2.4
  PutLe(out, 4, 2);
  PutLe(out, 0, 4);  // time zone
  PutLe(out, 0, 4);  // accuracy
  PutLe(out, 65535, 4);
  PutLe(out, 1, 4);  // Ethernet
  // Each record time stamp is one second after the one before, with zero microseconds.
  uint32_t second = 1700000000;
  for (const auto& f : frames) {
    PutLe(out, second++, 4);
    PutLe(out, 0, 4);
    // Captured and original length are equal because frames are stored whole; the largest frame
    // here, 1024 bytes, is well under the 65535 snap length above.
    PutLe(out, static_cast<uint32_t>(f.size()), 4);
    PutLe(out, static_cast<uint32_t>(f.size()), 4);
    out.append(reinterpret_cast<const char*>(f.data()), f.size());
  }
  // The whole file is built in memory and written once; operator<< writes the string by its size,
  // so zero bytes inside frames are kept.
  std::ofstream file(path, std::ios::binary);
  file << out;
  // A fatal assertion here only returns from this helper; the calling test goes on and runs the
  // dissector on whatever was written.
  ASSERT_TRUE(file.good()) << path;
}

// ---- running the dissector (argument vector, no shell) ----

struct RunResult {
  // Stays -1 when the pipe or the spawn fails, or when the child ends by a signal, so these cases
  // can't be mistaken for a normal exit code.
  int exitCode = -1;
  // Holds only the child's standard output; its standard error is not redirected and goes to the
  // test's own stderr.
  std::string output;
};

// Runs args[0] by its exact path, since posix_spawn does no PATH search, with args as argv and the
// test's environment. Returns the exit code and everything the child wrote to stdout.
RunResult RunProgram(const std::vector<std::string>& args) {
  RunResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the write end becomes stdout and both original pipe descriptors are closed, so fd
  // 1 is the child's only open copy of the pipe.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  // posix_spawn takes char* const[]; the pointers point into args, which the caller keeps alive
  // for the whole call, and the list ends with the required null entry.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its copy of the write end before reading; otherwise read never sees end
  // of file and the loop below waits forever.
  close(fds[1]);
  if (rc == 0) {
    // Output is drained completely before waitpid, because waiting first could block if the child
    // filled the pipe buffer and stalled on its write. A read error ends the loop like end of
    // file.
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return result;
}

// ---- expected values, written from the inputs of each builder ----

std::string MacText(const TMacAddress& m) {
  // Lowercase and colon-separated, the form the expected fields use. 17 characters plus the
  // terminating zero fit the 18-byte buffer; kOwnMac gives 00:1b:21:3a:4c:5e.
  char s[18];
  std::snprintf(s, sizeof s, "%02x:%02x:%02x:%02x:%02x:%02x", m.b[0], m.b[1], m.b[2], m.b[3], m.b[4], m.b[5]);
  return s;
}

// Lowercase hex with no separators, two characters per byte, so {0x2A, 0x00} gives "2a00"; an
// empty vector gives an empty string.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    s += two;
  }
  return s;
}

using Fields = std::map<std::string, std::string>;

// One frame to check. what names it in failure messages, bytes is the exact frame written to the
// pcap, and expected maps dissector field names (Layer.field) to the text scapy must print.
struct OracleFrame {
  std::string what;
  std::vector<uint8_t> bytes;
  Fields expected;
  std::vector<std::string> checksummed;  // layers whose checksum scapy recomputes
};

// Copies the built frame's bytes into a vector the OracleFrame owns.
std::vector<uint8_t> Bytes(const TProbeFrame& f) {
  const auto v = f.View();
  return {v.begin(), v.end()};
}

// The Ethernet type is compared as a decimal number, so 0x0800 becomes "2048".
Fields EtherFields(const TMacAddress& dst, const TMacAddress& src, uint16_t type) {
  return {{"Ether.dst", MacText(dst)}, {"Ether.src", MacText(src)}, {"Ether.type", std::to_string(type)}};
}

// Expected IPv4 header for a frame of frameLength bytes. The total length leaves out only the
// 14-byte Ethernet header, so 111 gives IP.len 97. Identifier 1002, TTL 128 and no fragmentation
// are expected of every builder here.
Fields IpFields(std::size_t frameLength, int proto, const char* src, const char* dst, int tos = 0) {
  return {{"IP.version", "4"},
          {"IP.ihl", "5"},
          {"IP.tos", std::to_string(tos)},
          {"IP.len", std::to_string(frameLength - 14)},
          {"IP.id", "1002"},
          {"IP.flags", "0"},
          {"IP.frag", "0"},
          {"IP.ttl", "128"},
          {"IP.proto", std::to_string(proto)},
          {"IP.src", src},
          {"IP.dst", dst}};
}

// std::map::insert keeps keys already present, so fields in `from` never override `into`;
// overrides below go through operator[] after merging.
void Merge(Fields& into, const Fields& from) {
  into.insert(from.begin(), from.end());
}

// The test-data fields of a byte-pattern data frame as the dissection script reads them.
Fields PatternFields(uint32_t number, uint16_t length, uint32_t sendTime, std::size_t fillBytes) {
  // The originator is kOwnMac in hex because DataFrame always builds from kOwnMac. fill is
  // fillBytes bytes of 0xAA in hex, so fillBytes 0 gives an empty string.
  return {{"TestFrame.tag", "*Corv*"},
          {"TestFrame.command", " Fr.No:"},
          {"TestFrame.number", std::to_string(number)},
          {"TestFrame.length", std::to_string(length)},
          {"TestFrame.zeros", std::string(70, '0')},
          {"TestFrame.originator", "001b213a4c5e"},
          {"TestFrame.time_marker", "TIME:"},
          {"TestFrame.send_time", std::to_string(sendTime)},
          {"TestFrame.bytes_marker", "BYTES"},
          {"TestFrame.fill", Hex(std::vector<uint8_t>(fillBytes, 0xAA))}};
}

// The sender's buffer for an L-byte data frame (Ethernet header, start frame, data fields).
std::array<uint8_t, TestFrameBufferSize> DataFrame(uint16_t length, uint32_t number, uint32_t sendTime,
                                                   TEtherType type) {
  // Destination is the peer and source our own address, matching the EtherFields(kPeerMac,
  // kOwnMac, ...) the cases expect.
  std::array<uint8_t, TestFrameBufferSize> b{};
  std::memcpy(b.data(), kPeerMac.b.data(), 6);
  std::memcpy(b.data() + 6, kOwnMac.b.data(), 6);
  b[12] = type[0];
  b[13] = type[1];
  // EXPECT rather than ASSERT: a failing step is recorded and the buffer is still returned, so the
  // remaining frames are still built and checked.
  EXPECT_TRUE(BuildTestFrame(b, kOwnMac, false, "", 0, 0xAA));
  EXPECT_TRUE(SetFrameLength(b, length));
  EXPECT_TRUE(SetFrameNumber(b, number));
  EXPECT_TRUE(SetSendTime(b, sendTime));
  return b;
}

std::vector<OracleFrame> AllFrameKinds() {
  std::vector<OracleFrame> frames;
  // TestFrameTag's characters as bytes, the payload prefix given to the tagged ICMP and UDP
  // builders.
  const std::span<const uint8_t> tag(reinterpret_cast<const uint8_t*>(TestFrameTag.data()), TestFrameTag.size());

  {  // raw test frame, byte pattern
    // 100 bytes with 12 bytes of fill, so the Ethernet header and test fields take the first 88.
    // The expected type 0x88B5 holds only while DefaultTestFrameType has that value.
    const auto b = DataFrame(100, 7, 0x01020304, DefaultTestFrameType);
    // Only the first 100 bytes of the larger buffer form the frame.
    OracleFrame f{"raw test frame", {b.begin(), b.begin() + 100}, EtherFields(kPeerMac, kOwnMac, 0x88B5), {}};
    Merge(f.expected, PatternFields(7, 100, 0x01020304, 12));
    f.expected["frame.length"] = "100";
    frames.push_back(f);
  }
  {  // raw start frame of 64 bytes: ends before the originator address
    std::array<uint8_t, TestFrameBufferSize> b{};
    std::memcpy(b.data(), kPeerMac.b.data(), 6);
    std::memcpy(b.data() + 6, kOwnMac.b.data(), 6);
    b[12] = 0x12;
    b[13] = 0x34;
    EXPECT_TRUE(BuildTestFrame(b, kOwnMac, false, "", 0, 0xAA));
    EXPECT_TRUE(SetFrameLength(b, 64));
    OracleFrame f{"raw start frame", {b.begin(), b.begin() + 64}, EtherFields(kPeerMac, kOwnMac, 0x1234), {}};
    // No frame number or send time is set, so the command must still read *START* rather than the
    // Fr.No: text of a data frame.
    f.expected["TestFrame.command"] = "*START*";
    f.expected["TestFrame.length"] = "64";
    f.expected["frame.length"] = "64";
    frames.push_back(f);
  }
  {  // IP-Ping test frame of 111 bytes
    // The frame number is the largest uint32 value, so a signed reading would show up as a
    // mismatch.
    const auto b = DataFrame(111, 4294967295u, 99, DefaultTestFrameType);
    TProbeFrame p;
    EXPECT_TRUE(BuildIcmpEchoData(p, kOwnMac, kOwnIp, kPeerMac, IpTestData(b, 111), IcmpSequenceIpPing, kPeerIp));
    OracleFrame f{"IP-Ping test frame", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "ICMP"}};
    Merge(f.expected, IpFields(111, 1, "192.168.1.20", "192.168.1.7"));
    Merge(f.expected, {{"ICMP.type", "8"}, {"ICMP.code", "0"}, {"ICMP.id", "44300"}, {"ICMP.seq", "1536"}});
    Merge(f.expected, PatternFields(4294967295u, 111, 99, 0));
    f.expected.erase("TestFrame.bytes_marker");  // the frame ends with the send time
    f.expected.erase("TestFrame.fill");
    f.expected["frame.length"] = "111";
    frames.push_back(f);
  }
  {  // IP-UDP test frame of 200 bytes, inside a sequence with DSCP 46
    // The TOS byte is global state read by the builder. It is saved and put back right after
    // building, so later frames and tests keep the old value. 46 * 4 = 184 puts DSCP 46 in the top
    // six bits, which is why IpFields gets tos 184.
    const uint8_t saved = TosByte();
    SetTosByte(46 * 4);
    const auto b = DataFrame(200, 12345, 0xFFFFFFF0u, DefaultTestFrameType);
    TProbeFrame p;
    EXPECT_TRUE(
        BuildUdpDatagram64(p, kPeerMac, kOwnMac, kPeerIp, IpTestData(b, 200), TestFrameUdpSourcePort, 7, kOwnIp));
    SetTosByte(saved);
    OracleFrame f{"IP-UDP test frame", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "UDP"}};
    Merge(f.expected, IpFields(200, 17, "192.168.1.20", "192.168.1.7", 184));
    // UDP.len is the frame minus the Ethernet and IP headers: 200 - 34 = 166.
    Merge(f.expected, {{"UDP.sport", "8738"}, {"UDP.dport", "7"}, {"UDP.len", "166"}});
    // 28 + 88 = 116 bytes come before the fill: 42 bytes of Ethernet, IP and UDP headers plus the
    // same 74 bytes of test fields as the raw frame. That leaves 84 bytes of 0xAA.
    Merge(f.expected, PatternFields(12345, 200, 0xFFFFFFF0u, 200 - 28 - 88));
    f.expected["frame.length"] = "200";
    frames.push_back(f);
  }
  {  // ARP request
    TProbeFrame p;
    // The ARP message is 42 bytes and the frame must be 64, so 22 zero padding bytes follow, which
    // are the 44 zero characters of Padding.load.
    BuildArpFrame(p, kOwnMac, kOwnMac, kOwnIp, ArpOperationRequest, kPeerIp, BroadcastMac);
    OracleFrame f{"ARP request", Bytes(p), EtherFields(BroadcastMac, kOwnMac, 0x0806), {}};
    Merge(f.expected, {{"ARP.hwtype", "1"},
                       {"ARP.ptype", "2048"},
                       {"ARP.hwlen", "6"},
                       {"ARP.plen", "4"},
                       {"ARP.op", "1"},
                       {"ARP.hwsrc", MacText(kOwnMac)},
                       {"ARP.psrc", "192.168.1.20"},
                       {"ARP.hwdst", "00:00:00:00:00:00"},
                       {"ARP.pdst", "192.168.1.7"},
                       {"Padding.load", std::string(44, '0')},
                       {"frame.length", "64"}});
    frames.push_back(f);
  }
  {  // ICMP echo request without tag
    TProbeFrame p;
    BuildIcmpEcho(p, kOwnMac, kOwnIp, kPeerMac, 0x0102, TIpAddress{{10, 1, 2, 3}});
    OracleFrame f{"ICMP echo", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "ICMP"}};
    Merge(f.expected, IpFields(66, 1, "192.168.1.20", "10.1.2.3"));
    std::vector<uint8_t> data;
    // 66 bytes minus 42 header bytes leave 24 data bytes, expected to count from 1 to 24.
    for (int i = 1; i <= 24; ++i) data.push_back(static_cast<uint8_t>(i));
    Merge(f.expected, {{"ICMP.type", "8"},
                       {"ICMP.code", "0"},
                       {"ICMP.id", "44300"},
                       {"ICMP.seq", "258"},
                       {"Raw.load", Hex(data)},
                       {"frame.length", "66"}});
    frames.push_back(f);
  }
  {  // ICMP echo request with tag and counting fill
    TProbeFrame p;
    EXPECT_TRUE(BuildIcmpEchoTagged(p, kOwnMac, kOwnIp, kPeerMac, 1024, tag, 0, kPeerIp));
    OracleFrame f{"ICMP echo with tag", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "ICMP"}};
    Merge(f.expected, IpFields(1024, 1, "192.168.1.20", "192.168.1.7"));
    std::vector<uint8_t> data(TestFrameTag.begin(), TestFrameTag.end());
    // After the tag the fill counts from 1 and wraps from 255 to 0, until the data reaches 1024 -
    // 42 = 982 bytes.
    for (int i = 0; data.size() < 1024 - 42; ++i) data.push_back(static_cast<uint8_t>((i + 1) % 256));
    Merge(f.expected, {{"ICMP.type", "8"},
                       {"ICMP.seq", "0"},
                       {"ICMP.id", "44300"},
                       {"Raw.load", Hex(data)},
                       {"TestFrame.tag", "*Corv*"},
                       {"frame.length", "1024"}});
    frames.push_back(f);
  }
  {  // the scanner's UDP probe
    TProbeFrame p;
    EXPECT_TRUE(BuildUdpDatagram(p, kPeerMac, kOwnMac, kPeerIp, 1024, tag, ScannerUdpSourcePort, 1720, kOwnIp));
    OracleFrame f{"UDP probe", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "UDP"}};
    Merge(f.expected, IpFields(1024, 17, "192.168.1.20", "192.168.1.7"));
    std::vector<uint8_t> data(TestFrameTag.begin(), TestFrameTag.end());
    // The tag is followed by zeros up to 982 bytes; UDP.len 990 is those plus the 8-byte UDP
    // header.
    data.resize(1024 - 42, 0);
    Merge(f.expected, {{"UDP.sport", "55555"},
                       {"UDP.dport", "1720"},
                       {"UDP.len", "990"},
                       {"Raw.load", Hex(data)},
                       {"frame.length", "1024"}});
    frames.push_back(f);
  }
  {  // reverse DNS query
    TProbeFrame p;
    BuildDnsPtrQuery(p, kOwnMac, kOwnIp, kPeerMac, TIpAddress{{192, 168, 1, 17}}, TIpAddress{{192, 168, 1, 1}});
    OracleFrame f{"reverse DNS query", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "UDP"}};
    Merge(f.expected, IpFields(85, 17, "192.168.1.20", "192.168.1.1"));
    Merge(f.expected, {{"UDP.sport", "4660"},
                       {"UDP.dport", "53"},
                       {"UDP.len", "51"},
                       {"DNS.id", "21845"},
                       {"DNS.qr", "0"},
                       {"DNS.opcode", "0"},
                       {"DNS.rd", "1"},
                       {"DNS.qdcount", "1"},
                       {"DNS.ancount", "0"},
                       {"DNS.nscount", "0"},
                       {"DNS.arcount", "0"},
                       {"DNS.qd[0].qname", "17.1.168.192.in-addr.arpa."},
                       {"DNS.qd[0].qtype", "12"},
                       {"DNS.qd[0].qclass", "1"},
                       {"frame.length", "85"}});
    frames.push_back(f);
  }
  {  // NetBIOS node status query
    TProbeFrame p;
    BuildNbnsStatusQuery(p, kOwnMac, kOwnIp, kPeerMac, kPeerIp);
    OracleFrame f{"NBNS status query", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x0800), {"IP", "UDP"}};
    // 92 bytes = 42 header bytes + 12-byte NBNS header + 34-byte encoded name (length byte, 32
    // characters, terminator) + 4 bytes of type and class.
    Merge(f.expected, IpFields(92, 17, "192.168.1.20", "192.168.1.7"));
    Merge(f.expected, {{"UDP.sport", "137"},
                       {"UDP.dport", "137"},
                       {"UDP.len", "58"},
                       {"NBNSHeader.NAME_TRN_ID", "26214"},
                       {"NBNSHeader.QDCOUNT", "1"},
                       {"NBNSHeader.ANCOUNT", "0"},
                       // "*" and 14 zero bytes, then the 16th byte (0) still encoded: "AA".
                       {"NBNSNodeStatusRequest.QUESTION_NAME", "2a" + std::string(28, '0')},
                       {"NBNSNodeStatusRequest.SUFFIX", std::to_string(0x4141)},
                       {"NBNSNodeStatusRequest.QUESTION_TYPE", "33"},
                       {"NBNSNodeStatusRequest.QUESTION_CLASS", "1"},
                       {"frame.length", "92"}});
    frames.push_back(f);
  }
  {  // the scanner's MAC echo probe
    TProbeFrame p;
    EXPECT_TRUE(BuildMacEchoProbe(p, kPeerMac, kOwnMac, 300));
    OracleFrame f{"MAC echo probe", Bytes(p), EtherFields(kPeerMac, kOwnMac, 0x88B5), {}};
    std::vector<uint8_t> load(TestFrameTag.begin(), TestFrameTag.end());
    load.insert(load.end(), StartCommand.begin(), StartCommand.end());
    // The payload after the 14-byte Ethernet header is 286 bytes: the tag, the start command, then
    // zeros. 300 is 0x012C, so payload bytes 17 and 18 must read 2c 01.
    load.resize(300 - 14, 0);
    load[17] = 300 & 0xFF;  // the length at 31, little-endian
    load[18] = 300 >> 8;
    Merge(f.expected, {{"Raw.load", Hex(load)}, {"TestFrame.length", "300"}, {"frame.length", "300"}});
    frames.push_back(f);
  }
  return frames;
}

class FrameOracle : public testing::ServicesTest {};

TEST_F(FrameOracle, ScapyReadsEveryFrameKindAsBuilt) {
  // Skips rather than fails when the interpreter is absent.
  if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is missing: install python3 (scripts/install-deps.sh)";
  const std::string script =
      (std::filesystem::path(CORV_SOURCE_DIR) / "tests" / "frames" / "dissect_frames.py").string();
  ASSERT_TRUE(std::filesystem::exists(script)) << script;

  const std::vector<OracleFrame> frames = AllFrameKinds();
  std::vector<std::vector<uint8_t>> bytes;
  for (const OracleFrame& f : frames) bytes.push_back(f.bytes);
  // TempPath comes from the ServicesTest fixture.
  const std::string pcap = TempPath("frames.pcap");
  WritePcap(pcap, bytes);

  const RunResult run = RunProgram({kPython, script, pcap});
  // Exit code 77 is the script's sign that scapy is missing. Any other nonzero code fails the test
  // and shows the script's output.
  if (run.exitCode == 77) GTEST_SKIP() << "scapy is missing: install python3-scapy (scripts/install-deps.sh)";
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // One field map per frame, indexed by its position in the pcap, which is its position in frames.
  std::vector<Fields> dissected(frames.size());
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // Each line is index TAB field TAB value. The value is everything after the second tab, so it
    // may hold more tabs. A line without two tabs ends the test.
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = line.find('\t', t1 + 1);
    ASSERT_NE(t2, std::string::npos) << line;
    // std::stoul throws on a non-numeric index, which gtest reports as a test failure.
    const std::size_t index = std::stoul(line.substr(0, t1));
    ASSERT_LT(index, frames.size()) << line;
    // A field reported twice keeps its last value.
    dissected[index][line.substr(t1 + 1, t2 - t1 - 1)] = line.substr(t2 + 1);
  }

  for (std::size_t i = 0; i < frames.size(); ++i) {
    const OracleFrame& f = frames[i];
    const Fields& got = dissected[i];
    // Only expected fields are checked; anything else the dissector prints is ignored.
    for (const auto& [field, value] : f.expected) {
      const auto it = got.find(field);
      if (it == got.end()) {
        ADD_FAILURE() << f.what << ": the dissector shows no " << field;
        continue;
      }
      EXPECT_EQ(it->second, value) << f.what << ": " << field;
    }
    // Each listed layer must report both its stored checksum and scapy's recomputed one; a missing
    // pair stops the whole test.
    for (const std::string& layer : f.checksummed) {
      const auto stored = got.find(layer + ".chksum");
      const auto computed = got.find(layer + ".chksum_recomputed");
      ASSERT_TRUE(stored != got.end() && computed != got.end()) << f.what << ": no " << layer << " checksum";
      // A UDP sum that comes out 0 is sent as 0 ("no checksum"); scapy writes 0xFFFF.
      if (layer == "UDP" && stored->second == "0") {
        EXPECT_EQ(computed->second, "65535") << f.what;
      } else {
        EXPECT_EQ(stored->second, computed->second) << f.what << ": " << layer << " checksum";
      }
    }
  }
}

}  // namespace
}  // namespace corv
