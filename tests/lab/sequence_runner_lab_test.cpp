// A test sequence run unattended on a lab of three stations on one bridge, end to end:
// corv in S runs "corv --headless --adapter IF PROFILE:<file>" with an ICMP test against
// B's kernel, a UDP test against mirrix in B (which drops a tenth of the datagrams), and
// a MAC-layer test against corv in echo mode in C. The run ends by itself with exit code
// 0, tells each test, the summary and its files on standard output, and leaves the
// results CSV and the results log behind, which are read back here and compared with
// what it told.
//
// mirrix draws its drops from a generator that is never seeded from the clock, so the
// datagrams it drops are known exactly: the test captures what reaches B, replays the
// same draws, and expects exactly those frames as lost.
//
// A second run sends 12 simulated connections and checks on the far side's capture that
// they leave as bursts of 12 frames about 1000 µs apart.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "capture_recorder.h"
#include "frames/test_frame.h"
#include "lab_bridge.h"
#include "lab_process.h"
#include "packet/snoop.h"
#include "responder/echo_random.h"
#include "results/result_csv.h"
#include "sequences/sequence_file.h"
#include "support/services_fixture.h"

namespace corv::lab {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMirrixPort = 1720;
constexpr int kDropPercentage = 10;

// One program run to its end in a namespace, standard output and error kept apart.
struct TRunResult {
  int Status = -1;  // exit code; -1 when it did not end in time or could not start
  std::string Out;
  std::string Err;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TRunResult RunToEnd(const std::string& ns, const std::string& program, const std::vector<std::string>& args,
                    const std::string& outFile, const std::string& errFile, int timeoutMs) {
  TRunResult result;
  TLabProcess run;
  std::string error;
  if (!run.Start(ns, program, args, outFile, error, errFile)) return result;
  if (!WaitUntil([&] { return !run.Running(); }, timeoutMs)) run.Signal(SIGKILL);
  result.Status = run.Stop();
  result.Out = ReadWholeFile(outFile);
  result.Err = ReadWholeFile(errFile);
  return result;
}

// The MAC address as a sequence names a MAC-layer client: 12 hexadecimal digits.
std::string MacDigits(const TMacAddress& mac) {
  char text[13];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac.b[0], mac.b[1], mac.b[2], mac.b[3], mac.b[4],
                mac.b[5]);
  return text;
}

uint32_t ReadLe32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool SameIp(const std::vector<uint8_t>& b, std::size_t at, const TIpAddress& ip) {
  return std::equal(ip.b.begin(), ip.b.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// A test frame carried in an IPv4 datagram (ICMP or UDP, 20-byte IP header) from one
// address to another.
struct TCarriedFrame {
  bool Start = false;
  uint32_t Number = 0;
  int64_t TimeUs = 0;
};

enum class TCarrier : uint8_t { Icmp = 1, Udp = 17 };

std::vector<TCarriedFrame> CarriedFrames(const std::vector<TCaptureRecorder::Frame>& frames, TCarrier carrier,
                                         const TIpAddress& from, const TIpAddress& to) {
  std::vector<TCarriedFrame> found;
  for (const auto& f : frames) {
    const auto& b = f.Bytes;
    if (b.size() < IpFrameNumberOffset + 4 || b[12] != 0x08 || b[13] != 0x00 || b[14] != 0x45) continue;
    if (b[23] != static_cast<uint8_t>(carrier) || !SameIp(b, IpSourceOffset, from) ||
        !SameIp(b, IpDestinationOffset, to)) {
      continue;
    }
    if (std::string_view(reinterpret_cast<const char*>(&b[IpTagOffset]), TestFrameTag.size()) != TestFrameTag) continue;
    TCarriedFrame frame;
    frame.Start =
        std::string_view(reinterpret_cast<const char*>(&b[IpCommandOffset]), StartCommand.size()) == StartCommand;
    frame.Number = frame.Start ? 0 : ReadLe32(b, IpFrameNumberOffset);
    frame.TimeUs = f.TimeUs;
    found.push_back(frame);
  }
  return found;
}

// Files below dir whose name ends (in any case) with extension and does not start with
// "LastResults".
std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& extension) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    if (name.rfind("LastResults", 0) == 0 || name.size() < extension.size()) continue;
    // The call-quality side file lies beside the results CSV under a name of its own.
    if (name.ends_with(".quality.csv") && extension != ".QUALITY.CSV") continue;
    std::string tail = name.substr(name.size() - extension.size());
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
    if (tail == extension) found.push_back(it->path().string());
  }
  return found;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

class SequenceRunnerLab : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    std::string error;
    lab_ = TLabBridge::Create(error);
    ASSERT_TRUE(lab_) << error;
  }
  void TearDown() override {
    // The stations' programs end before their namespaces go.
    mirrix_.Stop();
    echo_.Stop();
    lab_.reset();
    ServicesTest::TearDown();
  }

  const TLabStation& S() const { return lab_->S(); }
  const TLabStation& B() const { return lab_->B(); }
  const TLabStation& C() const { return lab_->C(); }

  // B: the kernel answers pings, mirrix echoes on kMirrixPort and drops dropPercentage %.
  void StartB(int dropPercentage) {
    ASSERT_TRUE(
        RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"}) == 0);
    std::string error;
    ASSERT_TRUE(
        StartMirrix(mirrix_, B().Namespace, TempPath("b"), kMirrixPort, dropPercentage, TempPath("mirrix.out"), error))
        << error << "\n"
        << ReadFile(TempPath("mirrix.out"));
  }

  // C: corv as an echo station; echo-only mode starts half a second after start-up.
  void StartC() {
    fs::create_directories(TempPath("c"));
    std::string error;
    ASSERT_TRUE(echo_.Start(C().Namespace, ProgramBinDir() + "/corv",
                            {"--headless", "--program-dir", TempPath("c"), "--adapter", C().Interface, "ECHO"},
                            TempPath("echo.out"), error))
        << error;
  }

  // Writes a sequence file of the given tests (cells 1 to 10 of each row) into S's folder.
  std::string WriteSequence(const std::string& name, const std::vector<std::vector<std::string>>& tests) {
    std::vector<TSequenceRow> rows{SequenceHeaderRow()};
    for (std::size_t i = 0; i < tests.size(); ++i) {
      TSequenceRow row;
      row[0] = std::to_string(i + 1);
      for (std::size_t c = 0; c < tests[i].size(); ++c) row[c + 1] = tests[i][c];
      rows.push_back(row);
    }
    fs::create_directories(TempPath("s"));
    const std::string path = TempPath(name);
    WriteFile(path, SequenceFileText(rows));
    return path;
  }

  TRunResult RunSequence(const std::string& sequenceFile, const std::vector<std::string>& more = {}) {
    fs::create_directories(TempPath("s"));
    std::vector<std::string> args{"--headless", "--program-dir", TempPath("s"),
                                  "--adapter",  S().Interface,   "PROFILE:" + sequenceFile};
    args.insert(args.end(), more.begin(), more.end());
    return RunToEnd(S().Namespace, ProgramBinDir() + "/corv", args, TempPath("corv.out"), TempPath("corv.err"), 120000);
  }

  // Where S's results go by default.
  std::string ResultsDir() const { return TempPath("s") + "/Profiles/Results"; }

  std::unique_ptr<TLabBridge> lab_;
  TLabProcess mirrix_;
  TLabProcess echo_;
};

// The summary line as the runner writes it from its counters.
std::string SummaryLine(int successful, int failed, int loss, int delay, int jitter, int notCompleted, int noAnswer) {
  std::string text = std::to_string(successful) + " Test(s) successful, " + std::to_string(failed) + " failed.";
  if (failed > 0) {
    text += " Failures reasons: ";
    if (loss > 0) text += "Loss: " + std::to_string(loss) + "  ";
    if (delay > 0) text += "Delay: " + std::to_string(delay) + "  ";
    if (jitter > 0) text += "Jitter: " + std::to_string(jitter) + "  ";
    if (notCompleted > 0) text += "Not completed: " + std::to_string(notCompleted) + "  ";
    if (noAnswer > 0) text += "No answer packet: " + std::to_string(noAnswer);
  }
  return text;
}

TEST_F(SequenceRunnerLab, IcmpUdpAndMacTestsRunUnattendedAndLoseExactlyWhatMirrixDropped) {
  StartB(kDropPercentage);
  StartC();
  if (HasFatalFailure()) return;
  TStationCapture atB(services_, B());
  ASSERT_TRUE(atB.Active()) << atB.LastError();

  const std::string sequence =
      WriteSequence("Lab.nts", {
                                   {IpToText(B().Ip), "ICMP", "G.729 (30ms)", "121", "30", "4", "5", "1", "0", " "},
                                   {IpToText(B().Ip), "UDP:" + std::to_string(kMirrixPort), "G.711 (20ms)", "249", "20",
                                    "4", "5", "1", "0", " "},
                                   {MacDigits(C().Mac), "MAC", "G.729 (20ms)", "109", "20", "4", "5", "1", "0", " "},
                               });
  const TRunResult run = RunSequence(sequence);
  atB.Stop();
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;

  // --- The results CSV: three judged rows with their figures.
  const auto csvFiles = FilesEndingWith(ResultsDir(), ".CSV");
  ASSERT_EQ(csvFiles.size(), 1u) << "results CSV files below " << ResultsDir();
  std::vector<TResultCells> rows;
  std::string error;
  ASSERT_TRUE(ParseResultsCsv(ReadFile(csvFiles[0]), rows, error)) << error;
  ASSERT_EQ(rows.size(), 5u) << "header, three tests, summary";
  const struct {
    std::string Client, Mode, Type;
  } expected[3] = {{IpToText(B().Ip), "ICMP", "G.729 (30ms)"},
                   {IpToText(B().Ip), "UDP:" + std::to_string(kMirrixPort), "G.711 (20ms)"},
                   {MacDigits(C().Mac), "MAC", "G.729 (20ms)"}};
  for (int t = 0; t < 3; ++t) {
    const TResultCells& row = rows[static_cast<std::size_t>(t + 1)];
    SCOPED_TRACE("test " + std::to_string(t + 1));
    EXPECT_EQ(row[TResultRow::TestNumber], std::to_string(t + 1));
    EXPECT_EQ(row[TResultRow::ClientAddress], expected[t].Client);
    EXPECT_EQ(row[TResultRow::TestMode], expected[t].Mode);
    EXPECT_EQ(row[TResultRow::TestTypeName], expected[t].Type);
    EXPECT_EQ(row[TResultRow::StationAddress], IpToText(S().Ip));
    // Judged: completed, and marked with what failed when a limit was missed.
    EXPECT_TRUE(StartsWith(row[TResultRow::ResultText], "Completed.")) << row[TResultRow::ResultText];
    // A 4-second test of 20 or 30 ms frames brings back well over a hundred frames.
    EXPECT_GT(std::stoi(row[TResultRow::FramesOk]), 100) << row[TResultRow::FramesOk];
    for (int cell : {TResultRow::FramesLost, TResultRow::LossPercent, TResultRow::MinDelay, TResultRow::AvgDelay,
                     TResultRow::MaxDelay, TResultRow::AvgJitter, TResultRow::MaxJitter}) {
      EXPECT_FALSE(row[static_cast<std::size_t>(cell)].empty()) << "cell " << cell;
    }
  }
  // The ICMP and MAC tests lose nothing on a bridge; the UDP test fails on its loss.
  EXPECT_EQ(rows[1][TResultRow::FramesLost], "0");
  EXPECT_EQ(rows[3][TResultRow::FramesLost], "0");
  EXPECT_NE(rows[2][TResultRow::ResultText].find("Loss!"), std::string::npos) << rows[2][TResultRow::ResultText];

  // --- The UDP test's loss: mirrix's draws replayed over the datagrams that reached B.
  const auto frames = atB.Frames();
  const auto toMirrix = CarriedFrames(frames, TCarrier::Udp, S().Ip, B().Ip);
  const auto fromMirrix = CarriedFrames(frames, TCarrier::Udp, B().Ip, S().Ip);
  ASSERT_GT(toMirrix.size(), 150u);
  ASSERT_TRUE(toMirrix[0].Start) << "the sender announces itself first";
  EchoRandom mirrixDraws;
  std::vector<uint32_t> echoed;  // frame numbers mirrix sent back, in order
  std::set<uint32_t> dropped;
  for (const TCarriedFrame& f : toMirrix) {
    const bool drop = mirrixDraws.Random(100) < static_cast<uint32_t>(kDropPercentage);
    if (f.Start) continue;
    if (drop) {
      dropped.insert(f.Number);
    } else {
      echoed.push_back(f.Number);
    }
  }
  // What mirrix sent back is exactly what the replayed draws kept.
  std::vector<uint32_t> seenEchoed;
  for (const TCarriedFrame& f : fromMirrix) {
    if (!f.Start) seenEchoed.push_back(f.Number);
  }
  ASSERT_EQ(seenEchoed, echoed);
  ASSERT_GT(dropped.size(), 5u);
  // The receiver takes the first frame back as its reference and counts the frames after
  // it; frames still on their way when the test ended are not counted. The counted
  // frames are therefore the first ok + 1 frames mirrix sent back, and the lost ones the
  // drops between the first and the last of them.
  const auto ok = static_cast<std::size_t>(std::stoul(rows[2][TResultRow::FramesOk]));
  ASSERT_LT(ok, echoed.size());
  const uint32_t first = echoed[0], last = echoed[ok];
  const auto lostExpected =
      std::count_if(dropped.begin(), dropped.end(), [&](uint32_t n) { return n > first && n < last; });
  EXPECT_EQ(rows[2][TResultRow::FramesLost], std::to_string(lostExpected));
  EXPECT_GE(ok + 8, echoed.size() - 1) << "most frames mirrix sent back were counted";

  // --- The results log.
  const auto logFiles = FilesEndingWith(ResultsDir(), ".LOG");
  ASSERT_EQ(logFiles.size(), 1u) << "results logs below " << ResultsDir();
  const auto log = Lines(ReadFile(logFiles[0]));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "Profile LAB.NTS:");
  std::size_t at = 1;
  auto next = [&](const std::string& prefix) -> std::string {
    while (at < log.size() && !StartsWith(log[at], prefix)) ++at;
    return at < log.size() ? log[at++] : std::string();
  };
  const std::string descriptions[3] = {
      "Test 1/3 with " + IpToText(B().Ip) + ", Testtype: G.729 (30ms), Testlength: 4sec",
      "Test 2/3 with " + IpToText(B().Ip) + " UDP Port " + std::to_string(kMirrixPort) +
          ", Testtype: G.711 (20ms), Testlength: 4sec",
      "Test 3/3 with " + MacDigits(C().Mac) + ", Testtype: G.729 (20ms), Testlength: 4sec"};
  int successful = 0, failed = 0, loss = 0, delay = 0, jitter = 0;
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE("test " + std::to_string(t + 1));
    const TResultCells& row = rows[static_cast<std::size_t>(t + 1)];
    EXPECT_EQ(next("Test " + std::to_string(t + 1) + "/3 with "), descriptions[t]);
    // The start is logged a moment before the row gets it: only its form is compared.
    const std::string start = next("Test Start at ");
    EXPECT_EQ(start.size(), std::string("Test Start at dd.mm.yyyy hh:mm:ss").size()) << start;
    EXPECT_EQ(start.substr(0, 24), "Test Start at " + row[TResultRow::StartTime].substr(0, 10)) << start;
    EXPECT_EQ(next("Test ended at "), "Test ended at " + row[TResultRow::EndTime] + " Completed.");
    EXPECT_EQ(next("Real Testlength: "), "Real Testlength: " + row[TResultRow::DurationSecs] + " secs");
    EXPECT_EQ(next("Received: "), "Received: " + row[TResultRow::FramesOk] + "    Loss: " +
                                      row[TResultRow::FramesLost] + " (" + row[TResultRow::LossPercent] + ")");
    EXPECT_EQ(next("Pseudo loss: "),
              "Pseudo loss: " + row[TResultRow::PseudoLoss] + " (" + row[TResultRow::PseudoLossPercent] + ")");
    EXPECT_EQ(next("Min/Average/Max. Delay: "), "Min/Average/Max. Delay: " + row[TResultRow::MinDelay] + "/" +
                                                    row[TResultRow::AvgDelay] + "/" + row[TResultRow::MaxDelay] +
                                                    " msec");
    EXPECT_EQ(next("Average/Max. Jitter: "),
              "Average/Max. Jitter: " + row[TResultRow::AvgJitter] + "/" + row[TResultRow::MaxJitter] + " msec");
    const std::string judgement = next("Test completed. Result: ");
    if (judgement == "Test completed. Result: successfull.") {
      ++successful;
      EXPECT_EQ(row[TResultRow::ResultText], "Completed.");
    } else {
      EXPECT_EQ(judgement, "Test completed. Result: not successfull.");
      ++failed;
      // The reasons follow, one line each, until the test's empty closing line.
      for (; at < log.size() && StartsWith(log[at], "   maximum "); ++at) {
        if (log[at] == "   maximum packet loss (real + pseudo loss) exceeded.") ++loss;
        if (log[at] == "   maximum average packet delay exceeded.") ++delay;
        if (log[at] == "   maximum average packet jitter exceeded.") ++jitter;
      }
      EXPECT_NE(row[TResultRow::ResultText], "Completed.");
    }
  }
  EXPECT_GE(loss, 1) << "the UDP test's loss is over its limit";
  const std::string summary = SummaryLine(successful, failed, loss, delay, jitter, 0, 0);
  EXPECT_EQ(next("Sequence finished. "), "Sequence finished. " + summary);
  EXPECT_EQ(rows[4][TResultRow::ResultText].find("Sequence finished"), std::string::npos)
      << "the summary row holds averages, not the summary text: " << rows[4][TResultRow::ResultText];

  // --- Standard output: a line per test as the CSV has it, the summary, the three files.
  const auto printed = Lines(run.Out);
  ASSERT_EQ(printed.size(), 7u) << run.Out;
  const auto quality = Lines(ReadFile(FilesEndingWith(ResultsDir(), ".QUALITY.CSV").at(0)));
  ASSERT_EQ(quality.size(), 4u) << "header and three tests";
  for (int t = 0; t < 3; ++t) {
    const TResultCells& row = rows[static_cast<std::size_t>(t + 1)];
    const std::string& line = printed[static_cast<std::size_t>(t)];
    const std::string start = "Test " + std::to_string(t + 1) + "/3 " + row[TResultRow::ClientAddress] + " " +
                              row[TResultRow::TestMode] + " \"" + row[TResultRow::ResultText] + "\" received " +
                              row[TResultRow::FramesOk] + " lost " + row[TResultRow::FramesLost] + " avg delay " +
                              row[TResultRow::AvgDelay] + " ms avg jitter " + row[TResultRow::AvgJitter] + " ms";
    EXPECT_TRUE(StartsWith(line, start)) << line;
    // The estimate last, as the side file keeps it: number, client, type, codec, R, MOS.
    std::vector<std::string> cells;
    std::istringstream side(quality[static_cast<std::size_t>(t + 1)]);
    for (std::string cell; std::getline(side, cell, '|');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 6u) << quality[static_cast<std::size_t>(t + 1)];
    EXPECT_EQ(cells[0], std::to_string(t + 1));
    EXPECT_EQ(cells[3], t == 1 ? "G.711" : "G.729");
    EXPECT_EQ(line.substr(start.size()).rfind(" R " + cells[4] + " MOS " + cells[5], 0), 0u) << line;
  }
  std::string trimmedSummary = "Sequence finished. " + summary;
  trimmedSummary.erase(trimmedSummary.find_last_not_of(' ') + 1);
  EXPECT_EQ(printed[3], trimmedSummary);
  const auto pages = FilesEndingWith(ResultsDir(), ".HTM");
  ASSERT_EQ(pages.size(), 1u);
  const struct {
    std::string Label, Path;
  } files[3] = {{"Results page: ", pages[0]}, {"Results CSV: ", csvFiles[0]}, {"Results log: ", logFiles[0]}};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = printed[static_cast<std::size_t>(4 + i)];
    ASSERT_TRUE(StartsWith(line, files[i].Label)) << line;
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(line.substr(files[i].Label.size()), files[i].Path, ec)) << line;
  }
  EXPECT_EQ(run.Err, "");
}

// With --json the same run prints JSON Lines: one object per test with the results row's
// fields and the call-quality estimate, then the summary with the files; Debian's Python
// reads them.
TEST_F(SequenceRunnerLab, WithJsonEachTestIsOneJsonObjectAndTheSummaryComesLast) {
  ASSERT_EQ(RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"}), 0);
  const std::string sequence =
      WriteSequence("Json.nts", {{IpToText(B().Ip), "ICMP", "G.711 (20ms)", "207", "20", "2", "5", "1", "0", " "}});
  const TRunResult run = RunSequence(sequence, {"--json"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  WriteFile(TempPath("lines.json"), run.Out);
  const std::string script =
      "import json, sys\n"
      "lines = open(sys.argv[1]).read().split('\\n')\n"
      "assert lines[-1] == '', 'the output ends with a line feed'\n"
      "objects = [json.loads(l) for l in lines[:-1]]\n"
      "test, end = objects[0], objects[-1]\n"
      "print(len(objects))\n"
      "print(len(test), test['TestNumber'], test['ClientAddress'], test['TestTypeName'], test['Codec'])\n"
      "print(type(test['RFactor']).__name__, 0 < test['RFactor'] <= 93.2, 1 <= test['MOS'] <= 4.5, "
      "test['RatingBand'])\n"
      "print(test['FramesOk'] == str(int(test['FramesOk'])), test['OutOfRange'], 'AvgDelayUs' in test)\n"
      "print(end['Summary'], end['RanToEnd'], end['ResultsQuality'].endswith('.quality.csv'))\n";
  WriteFile(TempPath("read.py"), script);
  std::string out;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", TempPath("read.py"), TempPath("lines.json")}, &out), 0) << out << run.Out;
  EXPECT_EQ(out, "2\n41 1 " + IpToText(B().Ip) +
                     " G.711 (20ms) G.711\n"
                     "float True True best\n"
                     "True None True\n"
                     "Sequence finished. 1 Test(s) successful, 0 failed. True True\n")
      << run.Out;
  EXPECT_EQ(run.Err, "");
}

// A sequence file that is not there: nothing runs, standard output stays empty, and the
// reason goes to standard error with exit code 3.
TEST_F(SequenceRunnerLab, AMissingSequenceFileEndsWithThreeAndTheReasonOnStandardError) {
  const TRunResult run = RunSequence(TempPath("Nowhere.nts"));
  EXPECT_EQ(run.Status, 3) << run.Out << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(StartsWith(run.Err, "corv: ")) << run.Err;
  EXPECT_NE(run.Err.find("Nowhere.nts"), std::string::npos) << run.Err;
  EXPECT_TRUE(FilesEndingWith(ResultsDir(), ".CSV").empty());
}

// 12 simulated connections: every send interval a burst of 12 frames, 1000 µs apart,
// as B's capture sees them arrive. The bound on the spacing is wide on purpose: this
// checks the shape on the wire, not the pacing's precision on a busy machine.
TEST_F(SequenceRunnerLab, TwelveSimulatedConnectionsLeaveAsBurstsOfTwelve) {
  ASSERT_EQ(RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"}), 0);
  TStationCapture atB(services_, B());
  ASSERT_TRUE(atB.Active()) << atB.LastError();
  const std::string sequence =
      WriteSequence("Bursts.nts", {{IpToText(B().Ip), "ICMP", "G.711 (30ms)", "332", "30", "3", "5", "12", "0", " "}});
  const TRunResult run = RunSequence(sequence);
  atB.Stop();
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;

  const auto requests = CarriedFrames(atB.Frames(), TCarrier::Icmp, S().Ip, B().Ip);
  std::map<uint32_t, std::vector<int64_t>> bursts;  // burst index -> arrival times
  uint32_t firstNumber = UINT32_MAX;
  for (const TCarriedFrame& f : requests) {
    if (!f.Start) firstNumber = std::min(firstNumber, f.Number);
  }
  for (const TCarriedFrame& f : requests) {
    if (!f.Start) bursts[(f.Number - firstNumber) / 12].push_back(f.TimeUs);
  }
  ASSERT_GT(bursts.size(), 40u) << "3 s of bursts every 30 ms";
  bursts.erase(std::prev(bursts.end()));  // the sender may have been stopped within the last
  std::vector<int64_t> within, between;
  int64_t previousEnd = -1;
  for (auto& [index, times] : bursts) {
    EXPECT_EQ(times.size(), 12u) << "burst " << index;
    std::sort(times.begin(), times.end());
    for (std::size_t i = 1; i < times.size(); ++i) within.push_back(times[i] - times[i - 1]);
    if (previousEnd >= 0) between.push_back(times.front() - previousEnd);
    previousEnd = times.back();
  }
  std::nth_element(within.begin(), within.begin() + static_cast<std::ptrdiff_t>(within.size() / 2), within.end());
  const int64_t medianWithin = within[within.size() / 2];
  EXPECT_GE(medianWithin, 700);
  EXPECT_LE(medianWithin, 1500);
  // The bursts stand apart: 11 ms of burst in a 30 ms interval leaves about 19 ms between.
  std::nth_element(between.begin(), between.begin() + static_cast<std::ptrdiff_t>(between.size() / 2), between.end());
  EXPECT_GT(between[between.size() / 2], 5 * medianWithin);
}

}  // namespace
}  // namespace corv::lab
