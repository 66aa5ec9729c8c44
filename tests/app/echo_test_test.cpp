// The test with echo from the command line: its options, and its output read back by an
// independent JSON parser (Debian's Python).
#include "app/echo_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

CommandOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "corv");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandOptions(static_cast<int>(argv.size()), argv.data(), true);
}

TEST(EchoTestOptions, GivenTakenBadOnesNamed) {
  const CommandOptions ok = Parse({"--adapter", "eth0", "--echo-test", "10.0.0.2", "--type", "udp", "--port=1720",
                                   "--length", "214", "--interval", "20", "--duration", "30", "--json"});
  EXPECT_EQ(ok.Error, "");
  EXPECT_TRUE(ok.Headless);  // a test from the command line shows no windows
  EXPECT_EQ(ok.EchoTest, "10.0.0.2");
  EXPECT_EQ(ok.EchoTestType, "udp");
  EXPECT_EQ(ok.EchoTestPort, 1720);
  EXPECT_EQ(ok.EchoTestLength, 214);
  EXPECT_EQ(ok.EchoTestInterval, 20);
  EXPECT_EQ(ok.EchoTestDuration, 30);
  EXPECT_TRUE(ok.Json);

  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"--echo-test", "10.0.0.2"}, "--echo-test needs --adapter IFNAME"},
      {{"--adapter", "eth0", "--echo-test", "x", "--type", "tcp"}, "--type is mac, ping or udp, not \"tcp\""},
      {{"--adapter", "eth0", "--echo-test", "x", "--port", "70000"},
       "--port needs a whole number from 1 to 65535, not \"70000\""},
      {{"--adapter", "eth0", "--echo-test", "x", "--length", "12x"},
       "--length needs a whole number from 64 to 1514, not \"12x\""},
      {{"--adapter", "eth0", "--echo-test", "x", "--interval"}, "--interval needs a value"},
      {{"--adapter", "eth0", "--json"}, "--json belongs to --echo-test or --scan"},
      {{"--duration", "5"}, "--type, --port, --length, --interval, --duration and --graphs belong to --echo-test"},
  };
  for (const auto& c : bad) EXPECT_EQ(Parse(c.args).Error, c.error) << c.args.back();
}

class EchoTestOutput : public ServicesTest {
 protected:
  // What Debian's Python reads from the text: "key=value" lines of the given keys.
  std::string PythonReads(const std::string& json, const std::string& keys) {
    const std::string file = TempPath("out.json");
    WriteFile(file, json);
    const std::string script = TempPath("read.py");
    WriteFile(script,
              "import json, sys\n"
              "d = json.load(open(sys.argv[1]))\n"
              "for k in sys.argv[2].split(','):\n"
              "    print('%s=%s' % (k, json.dumps(d[k])))\n");
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "' '" + keys + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) pclose(pipe);
    return out;
  }
};

TEST_F(EchoTestOutput, JsonHasTheReceiverFieldsAndNullForMinimaWithoutSamples) {
  TEchoTestResult r;
  r.Ran = true;
  r.Destination = "far \"station\"";
  r.Type = "udp";
  r.Length = 214;
  r.IntervalMs = 20;
  r.DurationS = 20;
  r.FramesSent = 1001;
  r.Stats.FramesReceived = 899;
  r.Stats.FramesLost = 100;
  r.Stats.MaxLostInARow = 3;
  r.Stats.DelayCount = 899;
  r.Stats.MinDelay = 1;
  r.Stats.AvgDelay = 12;
  r.Stats.MaxDelay = 61;
  r.Stats.BroadcastLoss = 2.5;
  r.Stats.DelayClasses[20] = 7;
  EXPECT_EQ(PythonReads(TEchoTestRun::JsonText(r),
                        "Ok,Destination,FramesSent,FramesReceived,FramesLost,MaxLostInARow,MinDelay,AvgDelay,MaxDelay,"
                        "MinJitter,PseudoLossCount,BoxResets,BroadcastLoss,DelayClasses"),
            "Ok=true\nDestination=\"far \\\"station\\\"\"\nFramesSent=1001\nFramesReceived=899\nFramesLost=100\n"
            "MaxLostInARow=3\nMinDelay=1\nAvgDelay=12\nMaxDelay=61\nMinJitter=null\nPseudoLossCount=0\n"
            "BoxResets=0\nBroadcastLoss=2.5\n"
            "DelayClasses=[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7]\n");

  TEchoTestResult failed;
  failed.Error = "Couldn\u00B4t resolve Hostname \"x\"";
  EXPECT_EQ(PythonReads(TEchoTestRun::JsonText(failed), "Ok,Error"),
            "Ok=false\nError=\"Couldn\\u00b4t resolve Hostname \\\"x\\\"\"\n");
  EXPECT_EQ(TEchoTestRun::SummaryText(failed),
            "corv: the test with echo could not run: Couldn\u00B4t resolve Hostname \"x\"\n");
}

}  // namespace
}  // namespace corv::testing
