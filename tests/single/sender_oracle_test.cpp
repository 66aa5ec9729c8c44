// The sender's IP-carried frames read by a real dissector (scapy, through Debian's
// /usr/bin/python3): addresses, ports, ICMP identifier and sequence, lengths, checksums
// and the test data must be what the dissector reads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sender_fixture.h"

extern char** environ;

namespace corv::testing {
namespace {

// Writes the low `bytes` bytes of v with the least significant byte first. For example, v = 0x0102
// with bytes = 2 appends 0x02 and then 0x01.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A pcap file (microsecond time stamps, Ethernet) of the frames.
void WritePcap(const std::string& path, const std::vector<std::vector<uint8_t>>& frames) {
  std::string out;
  // The pcap global header: magic number, version 2.4, zero time zone and accuracy, a snapshot
  // length of 65535, and link type 1 for Ethernet.
  PutLe(out, 0xA1B2C3D4, 4);
  PutLe(out, 2, 2);
  PutLe(out, 4, 2);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 65535, 4);
  PutLe(out, 1, 4);
  // Each record gets its own whole second and zero microseconds, so the frames appear in sending
  // order one second apart.
  uint32_t second = 1700000000;
  for (const auto& f : frames) {
    PutLe(out, second++, 4);
    PutLe(out, 0, 4);
    // The captured and original lengths are the same, so every frame is stored whole.
    PutLe(out, static_cast<uint32_t>(f.size()), 4);
    PutLe(out, static_cast<uint32_t>(f.size()), 4);
    out.append(reinterpret_cast<const char*>(f.data()), f.size());
  }
  std::ofstream(path, std::ios::binary) << out;
}

// Runs the dissector with an argument vector (no shell); its exit code and output.
std::pair<int, std::string> Dissect(const std::string& pcap) {
  const std::string script =
      (std::filesystem::path(CORV_SOURCE_DIR) / "tests" / "frames" / "dissect_frames.py").string();
  std::vector<std::string> args = {"/usr/bin/python3", script, pcap};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  // If no pipe can be made, the result is -1 with empty output, the same as a failed spawn.
  if (pipe(fds) != 0) return {-1, {}};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the write end becomes stdout, and both original descriptors are closed so that
  // only stdout holds the pipe open.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end before reading. Otherwise read would never see end-of-file
  // after the child exits and would block forever.
  close(fds[1]);
  std::string output;
  int code = -1;
  if (rc == 0) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that was killed or did not exit normally is reported as -1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return {code, output};
}

// "<index>\t<field>\t<value>" lines by index and field.
std::map<std::pair<int, std::string>, std::string> ParseFields(const std::string& output) {
  std::map<std::pair<int, std::string>, std::string> fields;
  std::istringstream in(output);
  std::string line;
  // Lines without two tabs are skipped. A non-numeric index makes std::stoi throw, and a repeated
  // index and field keeps the last value.
  while (std::getline(in, line)) {
    const auto a = line.find('\t');
    const auto b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    fields[{std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1)}] = line.substr(b + 1);
  }
  return fields;
}

using SenderOracleTest = SenderTest;

TEST_F(SenderOracleTest, IpPingAndIpUdpFramesAsADissectorReadsThem) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  std::vector<std::vector<uint8_t>> frames;
  // Type 1 sends an ICMP echo and type 2 a UDP datagram. Each run keeps its start frame and data
  // frame 0, so frames 0 and 1 are ICMP and frames 2 and 3 are UDP.
  for (int type : {1, 2}) {
    form_->RadioGroupTypeOfDestination.SetItemIndex(type);
    form_->ComboBoxDestIPAddr.SetText("127.0.0.1");
    form_->EditUDPPort.SetText("1720");
    form_->SpinEditPacketLength.SetValue(200);
    form_->EditPacketFillByte.SetText("5A");
    // Clears the frames of the previous type so that each run contributes exactly its own two.
    access_->ClearSent();
    StartAndArm();
    form_->HrTimerSendTimer();
    form_->BtnStopSENDClick();
    const auto sent = access_->Sent();
    ASSERT_EQ(sent.size(), 2u);  // start frame and data frame 0
    for (const auto& f : sent) frames.push_back(f.Bytes);
  }
  const std::string pcap = TempPath("sender.pcap");
  WritePcap(pcap, frames);
  const auto [code, output] = Dissect(pcap);
  // Exit code 77 means the script could not use scapy, so the test is skipped rather than failed.
  if (code == 77) GTEST_SKIP() << "scapy is not available";
  ASSERT_EQ(code, 0) << output;
  const auto fields = ParseFields(output);
  const auto field = [&](int index, const std::string& name) {
    const auto it = fields.find({index, name});
    return it == fields.end() ? std::string("<missing>") : it->second;
  };
  const std::string own = "02:00:00:00:00:0a";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool udp = i >= 2;
    EXPECT_EQ(field(i, "frame.length"), "200");
    EXPECT_EQ(field(i, "Ether.dst"), own);
    EXPECT_EQ(field(i, "Ether.src"), own);
    EXPECT_EQ(field(i, "IP.src"), "192.168.7.10");
    EXPECT_EQ(field(i, "IP.dst"), "192.168.7.10");
    // The worked lengths are a 200-byte frame minus the 14-byte Ethernet header, giving 186 for
    // IP, and minus the 20-byte IP header, giving 166 for UDP.
    EXPECT_EQ(field(i, "IP.len"), "186");
    EXPECT_EQ(field(i, "IP.id"), "1002");
    EXPECT_EQ(field(i, "IP.proto"), udp ? "17" : "1");
    // Each checksum must equal the one the dissector computes itself over the same bytes.
    EXPECT_EQ(field(i, "IP.chksum"), field(i, "IP.chksum_recomputed"));
    if (udp) {
      EXPECT_EQ(field(i, "UDP.sport"), "8738");
      EXPECT_EQ(field(i, "UDP.dport"), "1720");
      EXPECT_EQ(field(i, "UDP.len"), "166");
      EXPECT_EQ(field(i, "UDP.chksum"), field(i, "UDP.chksum_recomputed"));
    } else {
      EXPECT_EQ(field(i, "ICMP.type"), "8");
      EXPECT_EQ(field(i, "ICMP.id"), std::to_string(0xAD0C));
      EXPECT_EQ(field(i, "ICMP.seq"), std::to_string(0x0600));
      EXPECT_EQ(field(i, "ICMP.chksum"), field(i, "ICMP.chksum_recomputed"));
    }
    EXPECT_EQ(field(i, "TestFrame.tag"), "*Corv*");
    // Even indexes are start frames and odd indexes are data frames.
    EXPECT_EQ(field(i, "TestFrame.command"), i % 2 == 0 ? "*START*" : " Fr.No:");
    EXPECT_EQ(field(i, "TestFrame.length"), "200");
    EXPECT_EQ(field(i, "TestFrame.originator"), "02000000000a");
  }
  EXPECT_EQ(field(1, "TestFrame.number"), "0");
  EXPECT_EQ(field(3, "TestFrame.number"), "0");
  EXPECT_EQ(field(1, "TestFrame.fill").substr(0, 4), "5a5a");
}

}  // namespace
}  // namespace corv::testing
