// corv --scan on the lab: corv in namespace A sweeps part of the lab's /24, where the
// kernel of namespace B answers for four of its addresses (ARP and ICMP echo), prints the
// table as JSON that Debian's Python reads back and ends with 0, having written the
// files the window writes; SIGTERM in the middle of a sweep prints what was found so far
// and ends with 143; and what keeps a scan from starting ends with 3 and the reason.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "lab_fixture.h"
#include "lab_process.h"

namespace corv::lab {
namespace {

class ScanCliLab : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    for (const int last : {5, 9, 30}) {
      ASSERT_TRUE(lab_->Ip(B(), {"addr", "add", Address(last) + "/24", "dev", B().Interface}));
    }
    ASSERT_EQ(RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_ratelimit=0"}), 0);
    std::filesystem::create_directories(TempPath("a"));
  }
  // The address of the lab's /24 with this last octet.
  std::string Address(int last) const {
    TIpAddress ip = B().Ip;
    ip.b[3] = static_cast<uint8_t>(last);
    return IpToText(ip);
  }
  // In A, or in the namespace ns.
  bool Start(TLabProcess& corv, const std::vector<std::string>& args, const std::string& ns = "") {
    std::vector<std::string> all{"--program-dir", TempPath("a")};
    all.insert(all.end(), args.begin(), args.end());
    std::string error;
    const bool started = corv.Start(ns.empty() ? A().Namespace : ns, ProgramBinDir() + "/corv", all,
                                    TempPath("corv.out"), error, TempPath("corv.err"));
    EXPECT_TRUE(started) << error;
    return started;
  }
  // Runs corv in A until it ends; its exit status.
  int RunCorv(const std::vector<std::string>& args, const std::string& ns = "") {
    TLabProcess corv;
    if (!Start(corv, args, ns)) return -1;
    WaitUntil([&] { return !corv.Running(); }, 90000);
    return corv.Stop();
  }
  // What Debian's Python reads of the JSON array on standard output: one line per
  // station, "Address Mac PingEcho UdpPort1", sorted. A's own address must not be among
  // them, although the capture also sees A's kernel answer B's ARP requests.
  std::string PythonReads() {
    WriteFile(TempPath("read.py"),
              "import json, sys\n"
              "rows = json.load(open(sys.argv[1]))\n"
              "for r in sorted(rows, key=lambda r: r['Address']):\n"
              "    print(r['Address'], r['Mac'], r['PingEcho'], r['UdpPort1'])\n");
    std::string printed;
    const int status = RunProgram({"/usr/bin/python3", TempPath("read.py"), TempPath("corv.out")}, &printed);
    return status == 0 ? printed : "python3 could not read it: " + ReadFile(TempPath("corv.out"));
  }
  std::string Expected(const std::vector<int>& lasts, bool ping = true) const {
    std::string out;
    std::vector<std::string> addresses;
    for (const int last : lasts) addresses.push_back(Address(last));
    std::sort(addresses.begin(), addresses.end());
    for (const std::string& a : addresses) out += a + " " + MacToText(B().Mac) + (ping ? " True" : " False") + " 7\n";
    return out;
  }
};

TEST_F(ScanCliLab, AScanPrintsTheStationsAsJsonWritesTheFilesAndEndsWithZero) {
  const int status = RunCorv({"--adapter", A().Interface, "--scan", Address(1) + "-" + Address(40), "--json"});
  EXPECT_EQ(status, 0) << ReadFile(TempPath("corv.err"));
  EXPECT_EQ(PythonReads(), Expected({2, 5, 9, 30}));
  EXPECT_EQ(ReadFile(TempPath("corv.err")), "");
  const std::string csv = ReadFile(TempPath("a") + "/ConfigFiles/ADDRESSES.CSV");
  EXPECT_NE(csv.find(Address(30)), std::string::npos) << csv;
  EXPECT_NE(ReadFile(TempPath("a") + "/ConfigFiles/AddrListPingTestOk.txt").find(Address(9)), std::string::npos);

  // Stopped in the middle of a longer sweep: what was found so far, and 128 + SIGTERM.
  std::filesystem::remove(TempPath("a") + "/ConfigFiles/ADDRESSES.CSV");
  TLabProcess corv;
  ASSERT_TRUE(Start(corv, {"--adapter", A().Interface, "--scan", Address(1) + "-" + Address(254), "--json"}));
  // The four answer in the first 30 of 254 addresses, at 50 ms each after start-up.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ASSERT_TRUE(corv.Running()) << "the sweep of 254 addresses ended too early to be stopped";
  EXPECT_EQ(corv.Stop(), 128 + SIGTERM) << ReadFile(TempPath("corv.err"));
  // Stopped in the sweep, before the echo probes: the stations without their marks.
  EXPECT_EQ(PythonReads(), Expected({2, 5, 9, 30}, false));
  EXPECT_NE(ReadFile(TempPath("a") + "/ConfigFiles/ADDRESSES.CSV").find(Address(30)), std::string::npos);
}

TEST_F(ScanCliLab, WhatKeepsTheScanFromStartingEndsWithThreeAndTheReason) {
  // A namespace of its own without any network adapter but loopback.
  const std::string bare = A().Namespace + "-e";
  ASSERT_EQ(RunProgram({"ip", "netns", "add", bare}), 0);
  const struct {
    std::vector<std::string> args;
    std::string reason;
    std::string ns;
  } cases[] = {
      {{"--scan"}, "No network adapter is available for capture.", bare},
      {{"--adapter", "corv-none0", "--scan"}, "No capture adapter \"corv-none0\": ", ""},
      {{"--adapter", A().Interface, "--scan", Address(9) + "-" + Address(3)},
       "the range \"" + Address(9) + "-" + Address(3) + "\" runs backwards",
       ""},
      {{"--adapter", A().Interface, "--scan", "--subnet", "10.0.0.0/16"}, "Invalid subnetstring: \"10.0.0.0/16\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(RunCorv(c.args, c.ns), 3);
    const std::string error = ReadFile(TempPath("corv.err"));
    EXPECT_EQ(error.rfind("corv: the scan could not start: " + c.reason, 0), 0u) << error;
    EXPECT_EQ(ReadFile(TempPath("corv.out")), "");
  }
  RunProgram({"ip", "netns", "del", bare});
}

}  // namespace
}  // namespace corv::lab
