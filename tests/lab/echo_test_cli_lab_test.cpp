// corv --echo-test on the lab: corv in namespace A tests against mirrix in namespace B
// (which drops a tenth of the datagrams), prints its figures as JSON that Debian's
// Python reads back, and ends with 0; a destination that cannot be resolved ends with 3
// and says why in the JSON object.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lab_fixture.h"
#include "lab_process.h"

namespace corv::lab {
namespace {

class EchoTestCliLab : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
  }
  // Runs corv in A until it ends; returns its exit status and its standard output.
  int RunCorv(const std::vector<std::string>& args, std::string& output) {
    std::filesystem::create_directories(TempPath("a"));
    std::vector<std::string> all{"--program-dir", TempPath("a"), "--adapter", A().Interface};
    all.insert(all.end(), args.begin(), args.end());
    TLabProcess corv;
    std::string error;
    const std::string out = TempPath("corv.out");
    if (!corv.Start(A().Namespace, ProgramBinDir() + "/corv", all, out, error)) {
      output = error;
      return -1;
    }
    WaitUntil([&] { return !corv.Running(); }, 60000);
    const int status = corv.Stop();
    output = ReadFile(out);
    return status;
  }
  // The values of keys in the first line of output that is a JSON object, as Python reads them.
  std::map<std::string, std::string> JsonValues(const std::string& output, const std::vector<std::string>& keys) {
    std::istringstream lines(output);
    std::string line, json;
    while (std::getline(lines, line)) {
      if (!line.empty() && line[0] == '{') json = line;
    }
    WriteFile(TempPath("out.json"), json);
    WriteFile(TempPath("read.py"),
              "import json, sys\n"
              "d = json.load(open(sys.argv[1]))\n"
              "for k in sys.argv[2:]:\n"
              "    print('%s=%s' % (k, json.dumps(d.get(k))))\n");
    std::vector<std::string> argv{"/usr/bin/python3", TempPath("read.py"), TempPath("out.json")};
    argv.insert(argv.end(), keys.begin(), keys.end());
    std::string printed;
    RunProgram(argv, &printed);
    std::map<std::string, std::string> values;
    std::istringstream in(printed);
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }
};

TEST_F(EchoTestCliLab, UdpAgainstMirrixPrintsTheFiguresAsJson) {
  std::filesystem::create_directories(TempPath("m"));
  WriteFile(TempPath("m") + "/MIRRIX.INI",
            "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=1720\r\nSpinEditDropPacketsPercentage=10\r\n");
  TLabProcess mirrix;
  std::string error;
  ASSERT_TRUE(mirrix.Start(B().Namespace, ProgramBinDir() + "/mirrix",
                           {"--headless", "--program-dir", TempPath("m"), "GO"}, TempPath("mirrix.out"), error))
      << error;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string out;
        RunProgram({"ip", "netns", "exec", B().Namespace, "ss", "-Hlun", "sport = :1720"}, &out);
        return out.find("1720") != std::string::npos;
      },
      10000));

  std::string output;
  const int status = RunCorv({"--echo-test", IpToText(B().Ip), "--type", "udp", "--port", "1720", "--length", "214",
                              "--interval", "20", "--duration", "3", "--json", "--graphs", TempPath("graphs")},
                             output);
  EXPECT_EQ(status, 0) << output;
  // Headless, nothing but what was asked for: the window library's notes (on the
  // offscreen platform, while the graphs are drawn) stay off standard error.
  std::istringstream printed(output);
  std::string line;
  int lines = 0;
  while (std::getline(printed, line)) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_EQ(line[0], '{') << "not the figures: " << line;
  }
  EXPECT_EQ(lines, 1) << output;
  auto v = JsonValues(output, {"Ok", "Type", "Length", "Interval", "FramesSent", "FramesReceived", "FramesLost",
                               "MinDelay", "MaxDelay", "LastSourceIp"});
  EXPECT_EQ(v["Ok"], "true") << output;
  EXPECT_EQ(v["Type"], "\"udp\"");
  EXPECT_EQ(v["Length"], "214");
  EXPECT_EQ(v["Interval"], "20");
  EXPECT_EQ(v["LastSourceIp"], "\"" + IpToText(B().Ip) + "\"");
  const long sent = std::stol(v["FramesSent"]), received = std::stol(v["FramesReceived"]),
             lost = std::stol(v["FramesLost"]);
  EXPECT_GT(sent, 100);
  EXPECT_GT(received, 90);
  EXPECT_GT(lost, 0);  // a tenth was dropped
  EXPECT_LT(lost, (received + lost) / 4);
  EXPECT_LE(received + lost, sent);  // the start frame and frames in flight are not counted
  EXPECT_NE(v["MinDelay"], "null");
  // The graphs' pictures, read by ImageMagick: five GIF pages with their frame, two pies.
  for (const char* name : {"FormGraphReceivedSequence.gif", "FormGraphPacketDelays.gif",
                           "FormGraphReceivedPercentage.gif", "FormGraphJitterPerInterval.gif",
                           "FormGraphDelayPerInterval.gif", "DelayDistribution.bmp", "JitterDistribution.bmp"}) {
    std::string format;
    EXPECT_EQ(RunProgram({"identify", "-format", "%m %k", TempPath("graphs") + "/" + name}, &format), 0) << name;
    EXPECT_EQ(format.substr(0, 3), std::string(name).substr(std::string(name).size() - 3) == "gif" ? "GIF" : "BMP")
        << name << ": " << format;
    EXPECT_GT(std::atoi(format.substr(format.find(' ') + 1).c_str()), 2) << name << " looks blank: " << format;
  }

  const int failed = RunCorv({"--echo-test", "corv-no-such-host.invalid", "--type", "ping", "--json"}, output);
  EXPECT_EQ(failed, 3) << output;
  v = JsonValues(output, {"Ok", "Error"});
  EXPECT_EQ(v["Ok"], "false");
  EXPECT_EQ(v["Error"], "\"Couldn\\u00b4t resolve Hostname \\\"corv-no-such-host.invalid\\\"\"");
  mirrix.Stop();
}

}  // namespace
}  // namespace corv::lab
