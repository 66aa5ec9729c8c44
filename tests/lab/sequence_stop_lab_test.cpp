// A headless "PROFILE:" run stopped from outside: SIGTERM or SIGINT in the middle of a
// test writes that test as "Stop" does, tells it and the summary, and ends with 128 + the
// signal; with more than three rows the results are saved (the question's default) and
// their files named. A run that cannot start says why and ends with 3. Station A runs
// corv against B, whose kernel answers the pings.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frames/eth_addr.h"
#include "lab_fixture.h"
#include "lab_process.h"

namespace corv::lab {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class SequenceStopLab : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    home_ = TempPath("corv") + "/";
    std::filesystem::create_directories(home_ + "ConfigFiles");
    std::filesystem::create_directories(home_ + "Profiles");
    // The loopback delay of this station was measured before: the run starts at once.
    WriteFile(home_ + "ConfigFiles/CORV.INI", "[SystemPerformance]\r\nMaxDelayWithNetworkCard=1\r\n");
  }

  // A sequence of tests against B: short ones, then one of a minute that is stopped.
  void WriteSequence(int shortTests) {
    std::string text =
        "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|"
        "Graphics\r\n";
    int n = 1;
    for (; n <= shortTests; ++n)
      text += std::to_string(n) + "|" + IpToText(B().Ip) + "|ICMP|G.711 (20ms)|207|20|1|0|1|0|\r\n";
    text += std::to_string(n) + "|" + IpToText(B().Ip) + "|ICMP|G.711 (20ms)|207|20|60|0|1|0|\r\n";
    WriteFile(home_ + "Profiles/Stop.nts", text);
  }

  // Echo requests B's kernel has answered so far.
  long long EchoRequestsAtB() {
    std::string snmp;
    RunProgram({"ip", "netns", "exec", B().Namespace, "cat", "/proc/net/snmp"}, &snmp);
    return IcmpCounter(snmp, "InEchos");
  }

  std::string home_;
};

TEST_F(SequenceStopLab, ASignalStopsTheRunningTestWritesItAndEndsWithItsCode) {
  struct Case {
    const char* Name;
    int Signal;
    int ShortTests;
    bool Saved;  // more than three rows: "Save results to HTML file?" answered with its default
  };
  for (const Case& c : {Case{"SIGTERM, one row", SIGTERM, 0, false}, Case{"SIGINT, five rows", SIGINT, 4, true}}) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(home_ + "Profiles/Results");
    WriteSequence(c.ShortTests);
    const long long before = EchoRequestsAtB();
    TLabProcess corv;
    std::string error;
    const std::string out = TempPath(std::string("corv-") + std::to_string(c.Signal) + ".out");
    ASSERT_TRUE(corv.Start(A().Namespace, ProgramBinDir() + "/corv",
                           {"--headless", "--program-dir", home_, "--adapter", A().Interface, "PROFILE:Stop.nts"}, out,
                           error))
        << error;
    // The long test is running once its pings arrive at B after the short tests' lines.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return Lines(ReadText(out)).size() >= static_cast<std::size_t>(c.ShortTests) &&
                 EchoRequestsAtB() > before + 50LL * (c.ShortTests + 1);
        },
        60000))
        << ReadText(out);
    ASSERT_TRUE(corv.Signal(c.Signal));
    ASSERT_TRUE(WaitUntil([&] { return !corv.Running(); }, 20000)) << ReadText(out);
    EXPECT_EQ(corv.Stop(), 128 + c.Signal);

    const std::vector<std::string> lines = Lines(ReadText(out));
    ASSERT_GE(lines.size(), static_cast<std::size_t>(c.ShortTests + 2)) << ReadText(out);
    const std::string stopped = lines[c.ShortTests];
    const std::string head = "Test " + std::to_string(c.ShortTests + 1) + "/" + std::to_string(c.ShortTests + 1) + " " +
                             IpToText(B().Ip) + " ICMP \"Testsequence manually stopped.\" received ";
    EXPECT_EQ(stopped.rfind(head, 0), 0u) << stopped;
    EXPECT_GT(std::atol(stopped.substr(head.size()).c_str()), 0) << "the stopped test's figures: " << stopped;
    EXPECT_EQ(lines[c.ShortTests + 1].rfind("Testsequence manually stopped. ", 0), 0u) << lines[c.ShortTests + 1];
    const bool named = lines.size() > static_cast<std::size_t>(c.ShortTests + 2) &&
                       lines[c.ShortTests + 2].rfind("Results page: ", 0) == 0;
    EXPECT_EQ(named, c.Saved) << ReadText(out);
    if (named) {
      const std::string page = lines[c.ShortTests + 2].substr(std::string("Results page: ").size());
      EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
      const std::string csv = ReadText(std::filesystem::path(page).replace_extension(".CSV").string());
      EXPECT_NE(csv.find("Testsequence manually stopped."), std::string::npos) << "the stopped test's row is saved";
    }
  }
}

TEST_F(SequenceStopLab, ARunThatCannotStartSaysWhyAndEndsWithThree) {
  WriteSequence(0);
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Reason;
  };
  const std::vector<Case> cases{
      {"no such file", {"--adapter", A().Interface, "PROFILE:Nowhere.nts"}, "Nowhere.nts\" was not found."},
      {"no such adapter", {"--adapter", "corv-none0", "PROFILE:Stop.nts"}, "No capture adapter \"corv-none0\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args{"--headless", "--program-dir", home_};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    TLabProcess corv;
    std::string error;
    const std::string out = TempPath("cannot.out");
    ASSERT_TRUE(corv.Start(A().Namespace, ProgramBinDir() + "/corv", args, out, error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return !corv.Running(); }, 30000));
    EXPECT_EQ(corv.Stop(), 3);
    const std::string printed = ReadText(out);
    EXPECT_NE(printed.find("corv: the sequence could not start: "), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.Reason), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace corv::lab
