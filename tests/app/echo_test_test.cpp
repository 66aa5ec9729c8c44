// The test with echo from the command line: its options, and its output read back by an
// independent JSON parser (Debian's Python).
#include "app/echo_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/parse_options.h"
#include "sequences/sequence_runner.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// "--port=1720" carries its value after "=", while the other options take theirs as the next
// argument, so the parser must accept both forms. Headless comes out true although "--headless" is
// never given. The lower-case "g.729" is accepted here, while "G.711 (20ms)" below is refused.
TEST(EchoTestOptions, GivenTakenBadOnesNamed) {
  const CommandOptions ok =
      Parse({"--adapter", "eth0", "--echo-test", "10.0.0.2", "--type", "udp", "--port=1720", "--length", "214",
             "--interval", "20", "--duration", "30", "--json", "--codec", "g.729"});
  EXPECT_EQ(ok.Error, "");
  EXPECT_TRUE(ok.Headless);  // a test from the command line shows no windows
  EXPECT_EQ(ok.EchoTest, "10.0.0.2");
  EXPECT_EQ(ok.EchoTestType, "udp");
  EXPECT_EQ(ok.EchoTestPort, 1720);
  EXPECT_EQ(ok.EchoTestLength, 214);
  EXPECT_EQ(ok.EchoTestInterval, 20);
  EXPECT_EQ(ok.EchoTestDuration, 30);
  EXPECT_TRUE(ok.Json);
  EXPECT_EQ(ok.EchoTestCodec, "g.729");

  // Each bad command line is paired with the exact Error text it must give. Cases about another
  // rule keep "--adapter", so only the rule under test can fail.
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
      {{"--adapter", "eth0", "--json"}, "--json belongs to --echo-test, --scan or PROFILE:<sequence file>"},
      {{"--adapter", "eth0", "--echo-test", "x", "--codec", "G.722"}, "--codec is G.711 or G.729, not \"G.722\""},
      {{"--adapter", "eth0", "--echo-test", "x", "--codec", "G.711 (20ms)"},
       "--codec is G.711 or G.729, not \"G.711 (20ms)\""},
      {{"--adapter", "eth0", "--codec", "G.711"}, "--codec belongs to --echo-test"},
      {{"--duration", "5"}, "--type, --port, --length, --interval, --duration and --graphs belong to --echo-test"},
  };
  // The last argument is streamed with a failure to tell the cases apart, e.g. "70000" or
  // "--interval".
  for (const auto& c : bad) EXPECT_EQ(Parse(c.args).Error, c.error) << c.args.back();
}

// The helper hands the JSON to Python's json module, so the output is checked by a parser that
// shares no code with the writer.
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
    // The paths and the key list are each wrapped in single quotes for the shell, and the keys
    // reach the script as one comma-separated argument.
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "' '" + keys + "'";
    // Only standard output is read. If Python stops, e.g. on a key the JSON lacks, the text stops
    // short and the comparison fails instead of the test crashing. A failed popen leaves the
    // result empty.
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) pclose(pipe);
    return out;
  }
};

TEST_F(EchoTestOutput, JsonHasTheReceiverFieldsAndNullForMinimaWithoutSamples) {
  // A hand-filled result, not a run: 1001 frames sent, 899 received and 100 lost, with delay
  // figures but no jitter set. So MinJitter must come out null while MinDelay is 1.
  TEchoTestResult r;
  r.Ran = true;
  // The quotes in the destination test escaping: the writer must emit \", Python reads back a
  // plain quote, and json.dumps escapes it again, which is the \\\" in the C++ expectation.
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
  // Class 20 set to 7 shows as the twentieth and last entry of a 20-entry list.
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
  // The summary gives the error unescaped after a fixed prefix.
  EXPECT_EQ(TEchoTestRun::SummaryText(failed),
            "corv: the test with echo could not run: Couldn\u00B4t resolve Hostname \"x\"\n");
}

// The estimate of the test with "--codec G.729": 10 % loss (100 of 999), the sender's 20 ms
// interval, the microsecond round trips when the receiver has them, else the milliseconds:
// Ta = 5.8 + 3.6 + 20 + 5 = 34.4, Ie,eff = 11 + 84 * 10.01 / 29.01: R 52.390, MOS 2.7008.
TEST_F(EchoTestOutput, JsonAndSummaryCarryTheCallQualityAndTheMicrosecondRoundTrips) {
  TEchoTestResult r;
  r.Ran = true;
  r.Destination = "10.0.0.2";
  r.Type = "udp";
  r.IntervalMs = 20;
  r.Stats.FramesReceived = 899;
  r.Stats.FramesLost = 100;
  r.Stats.DelayCount = 899;
  r.Stats.AvgDelay = 12;
  r.Stats.AvgJitter = 2;
  r.Stats.DelayUsCount = 899;
  r.Stats.MinDelayUs = 900;
  r.Stats.AvgDelayUs = 11600;
  r.Stats.MaxDelayUs = 60000;
  r.Stats.AvgJitterUs = 1800;
  // The estimate is computed here, not set by hand. The JSON rounds R 52.390 to 52.4 and MOS
  // 2.7008 to 2.7, while the summary prints MOS with two decimals, 2.70.
  r.Quality = TestQualityOf(r.Stats, "1", r.Destination, {}, TCodec::G729, r.IntervalMs);
  EXPECT_EQ(PythonReads(TEchoTestRun::JsonText(r),
                        "Codec,RFactor,MOS,RatingBand,OneWayDelayMs,OutOfRange,MinDelayUs,AvgDelayUs,MaxDelayUs,"
                        "AvgJitterUs,AvgDelay,FramesLost"),
            "Codec=\"G.729\"\nRFactor=52.4\nMOS=2.7\nRatingBand=\"poor\"\nOneWayDelayMs=34.4\nOutOfRange=null\n"
            "MinDelayUs=900\nAvgDelayUs=11600\nMaxDelayUs=60000\nAvgJitterUs=1800\nAvgDelay=12\nFramesLost=100\n");
  // Only one phrase of the long assumptions text is searched for.
  EXPECT_NE(PythonReads(TEchoTestRun::JsonText(r), "QualityAssumptions").find("G.729A with voice activity detection"),
            std::string::npos);
  const std::string summary = TEchoTestRun::SummaryText(r);
  // The round-trip line uses the microsecond figures, and its count of 899 comes from
  // DelayUsCount.
  EXPECT_NE(summary.find("  Round trip min/avg/max: 900 / 11600 / 60000 \xC2\xB5s, jitter 1800 \xC2\xB5s (899 round "
                         "trips)\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("  Call quality:         R 52.4 (poor), MOS 2.70, one-way delay 34.4 ms (estimated, "
                         "G.729)\n                        estimated, for comparing tests: "),
            std::string::npos)
      << summary;

  // Without microsecond samples: the millisecond figures (Ta 35) and nulls for the rest.
  r.Stats.DelayUsCount = 0;
  // With DelayUsCount at 0 the microsecond fields count as absent, although MinDelayUs and the
  // others still hold values. The estimate falls back to the milliseconds (Ta 35, written 35.0),
  // the JSON gives nulls, and the summary drops its round-trip line.
  r.Quality = TestQualityOf(r.Stats, "1", r.Destination, {}, TCodec::G729, r.IntervalMs);
  EXPECT_EQ(PythonReads(TEchoTestRun::JsonText(r), "OneWayDelayMs,MinDelayUs,AvgDelayUs,MaxDelayUs,AvgJitterUs"),
            "OneWayDelayMs=35.0\nMinDelayUs=null\nAvgDelayUs=null\nMaxDelayUs=null\nAvgJitterUs=null\n");
  EXPECT_EQ(TEchoTestRun::SummaryText(r).find("Round trip"), std::string::npos);

  // Nothing came back: no estimate, said so.
  r.Stats = TReceiverStats{};
  // Default stats mean no round trip at all. The codec, here G.711, is still written, while R, MOS
  // and the band are null.
  r.Quality = TestQualityOf(r.Stats, "1", r.Destination, {}, TCodec::G711, r.IntervalMs);
  EXPECT_EQ(PythonReads(TEchoTestRun::JsonText(r), "Codec,RFactor,MOS,RatingBand"),
            "Codec=\"G.711\"\nRFactor=null\nMOS=null\nRatingBand=null\n");
  EXPECT_NE(TEchoTestRun::SummaryText(r).find("  Call quality:         no estimate (no round trip measured)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace corv::testing
