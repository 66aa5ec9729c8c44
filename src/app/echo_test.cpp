/*
 * Runs one test from the sender to an echo destination for the command line, and renders its
 * result as plain text or JSON. TEchoTestRun takes the sender and receiver of TSingleTests. Start
 * turns the request into a sender setup, opens both windows and starts sending. Finish does
 * nothing unless Start succeeded; it stops both sides, takes the receiver's statistics and
 * call-quality estimate, and writes the graph pictures. SummaryText and JsonText are static and
 * read only a TEchoTestResult, so they also render a run that failed to start.
 */
#include "app/echo_test.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "common/text.h"
#include "frames/eth_addr.h"
#include "results/graph_windows.h"
#include "sequences/sequence_runner.h"
#include "single/single_tests.h"

namespace corv {

namespace {

// Maps the request's type name to the sender's destination type index. The comparison is
// case-sensitive, so "MAC" gives -1 and Start rejects it.
int TypeIndex(const std::string& type) {
  if (type == "mac") return 0;
  if (type == "ping") return 1;
  if (type == "udp") return 2;
  return -1;
}

// The inverse of TypeIndex. Any index other than 0 or 1 reads as "udp".
const char* TypeName(int index) {
  switch (index) {
    case 0: return "mac";
    case 1: return "ping";
    default: return "udp";
  }
}

// Fifteen significant digits avoid the default six-digit rounding, so 0.123456789 prints in full
// rather than as 0.123457.
std::string JsonNumber(double value) {
  std::ostringstream s;
  s.precision(15);
  s << value;
  return s.str();
}

// A minimum that has no sample yet is null, not its start value.
std::string Minimum(uint32_t value, bool none) {
  return none ? "null" : std::to_string(value);
}

// Writes the counts from index 1 onward as a JSON array and leaves index 0 out. For example,
// {5,1,2,3} gives "[1,2,3]", and a table of size 0 or 1 gives "[]".
std::string Classes(const TClassCounts& counts) {
  std::string out = "[";
  for (std::size_t i = 1; i < counts.size(); ++i) out += (i > 1 ? "," : "") + std::to_string(counts[i]);
  return out + "]";
}

// The summary's form of a delay: "---" when there is no sample, otherwise 12 becomes "12 ms".
std::string DelayText(uint32_t value, bool none) {
  return none ? "---" : std::to_string(value) + " ms";
}

}  // namespace

// The destination, duration and codec go into the result up front, so that even a run that fails
// in Start reports them. graphs may be null; that only turns off the pictures.
TEchoTestRun::TEchoTestRun(TSingleTests& tests, TGraphWindows* graphs, TEchoTestRequest request)
    : sender_(tests.Sender), receiver_(tests.Receiver), graphs_(graphs), request_(std::move(request)) {
  result_.Destination = request_.Destination;
  result_.DurationS = request_.DurationS;
  result_.Quality.Codec = request_.Codec;
}

bool TEchoTestRun::Start() {
  TSenderTestSetup setup;
  // An empty type keeps the sender's current destination type. An unknown type fails before
  // anything is set up or started.
  if (!request_.Type.empty()) {
    const int index = TypeIndex(request_.Type);
    if (index < 0) {
      result_.Error = "unknown destination type \"" + request_.Type + "\" (mac, ping or udp)";
      return false;
    }
    setup.DestinationType = index;
  }
  // A byte pattern: a file transfer would ask for its file.
  setup.PatternData = true;
  setup.Destination = request_.Destination;
  // A port, length or interval of 0 or less leaves the sender's own value in place. For example,
  // Length 0 keeps whatever packet length the sender already has.
  if (request_.Port > 0) setup.UdpPort = request_.Port;
  if (request_.Length > 0) setup.PacketLength = request_.Length;
  if (request_.IntervalMs > 0) setup.IntervalMs = request_.IntervalMs;
  sender_.SetUpTest(setup);
  // The result reports the setup as the sender took it back, not as requested, so the sender's
  // defaults appear. A missing value reads as 0, which means "mac" for the type.
  const TSenderTestSetup taken = sender_.TestSetup();
  result_.Type = TypeName(taken.DestinationType.value_or(0));
  result_.Length = taken.PacketLength.value_or(0);
  result_.IntervalMs = taken.IntervalMs.value_or(0);

  // The per-frame delay graph is fed only when asked for.
  if (!request_.GraphsDir.empty()) receiver_.SetDelayChartUpdates(true);
  // As "Test with Echo" leaves them: both windows open, so the sender starts the receiver.
  sender_.ShowSender();
  receiver_.ShowReceiver();
  // If sending does not start, the receiver is stopped again when it is running, so no capture is
  // left behind. The sender's own error text is preferred over the generic one.
  if (!sender_.StartSending()) {
    result_.Error = sender_.LastSenderError().empty() ? "the sender did not start" : sender_.LastSenderError();
    if (receiver_.Running()) receiver_.StopReceiving();
    return false;
  }
  // Ran gates Finish, and it chooses between the two output shapes of SummaryText and JsonText.
  result_.Ran = true;
  return true;
}

void TEchoTestRun::Finish() {
  if (!result_.Ran) return;
  result_.FramesSent = sender_.FramesSent();
  // Each stop is guarded by its running check, so Finish also works when a side has already
  // stopped on its own. The sent count is read before the sender stops.
  if (sender_.SenderRunning()) sender_.StopSending();
  if (receiver_.Running()) receiver_.StopReceiving();
  // The statistics are taken after both sides have stopped. The quality is then recomputed from
  // them, replacing the codec-only Quality set in the constructor.
  result_.Stats = receiver_.Stats();
  result_.Quality = TestQualityOf(result_.Stats, "1", result_.Destination, {}, request_.Codec, result_.IntervalMs);
  WritePictures();
}

void TEchoTestRun::WritePictures() {
  // Pictures are written only when a folder was requested and graph windows exist; otherwise both
  // picture lists stay empty.
  if (request_.GraphsDir.empty() || graphs_ == nullptr) return;
  std::string dir = request_.GraphsDir;
  // dir.back() is valid because the empty case returned above; for example, "out" becomes "out/".
  if (dir.back() != '/') dir += '/';
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A failed folder creation is recorded once and stops every picture. JsonText then shows one
  // GraphErrors entry and an empty Graphs list.
  if (ec) {
    result_.PictureErrors.push_back("Cannot create the folder " + dir + ": " + ec.message());
    return;
  }
  // Each picture lands in exactly one list: its path on success, or "path: error" on failure.
  const auto take = [this](bool ok, const std::string& file, const std::string& error) {
    if (ok) {
      result_.Pictures.push_back(file);
    } else {
      result_.PictureErrors.push_back(file + ": " + error);
    }
  };
  // One GIF is written per time graph, named after its window, followed by the two fixed-name
  // bitmaps of the delay and jitter pies.
  for (TGraphWindow* window : graphs_->TimeGraphs()) {
    const std::string file = dir + window->Name() + ".gif";
    std::string error;
    take(window->SaveGraphPageAsGif(file, error), file, error);
  }
  TFormGraphDelayAndJitterDistribution& pies = graphs_->DelayAndJitterDistribution;
  for (const auto& [chart, name] :
       {std::pair<const TPieChart*, const char*>{&pies.ChartDelayDistribution, "DelayDistribution.bmp"},
        {&pies.ChartJitterDistribution, "JitterDistribution.bmp"}}) {
    const std::string file = dir + name;
    std::string error;
    take(pies.SaveChartAsBitmap(*chart, file, error), file, error);
  }
}

std::string TEchoTestRun::SummaryText(const TEchoTestResult& r) {
  std::ostringstream out;
  // A run that never started prints only the error line.
  if (!r.Ran) {
    out << "corv: the test with echo could not run: " << r.Error << "\n";
    return out.str();
  }
  const TReceiverStats& s = r.Stats;
  // Without a round trip, all three delays print as "---". Jitter uses a separate test, MinJitter
  // still at NoJitter, because it can lack samples even when delays exist.
  const bool noDelay = s.DelayCount == 0;
  const bool noJitter = s.MinJitter == NoJitter;
  out << "Test with echo to " << r.Destination << " (" << r.Type << ", " << r.Length << " bytes every " << r.IntervalMs
      << " ms, " << r.DurationS << " s)\n"
      << "  Frames sent:          " << r.FramesSent << "\n"
      << "  Frames received:      " << s.FramesReceived << "\n"
      << "  Frames lost:          " << s.FramesLost << " (longest gap " << s.MaxLostInARow << ")\n"
      << "  Delay min/avg/max:    " << DelayText(s.MinDelay, noDelay) << " / " << DelayText(s.AvgDelay, noDelay)
      << " / " << DelayText(s.MaxDelay, noDelay) << " (" << s.DelayCount << " round trips)\n"
      << "  Jitter min/avg/max:   " << DelayText(s.MinJitter, noJitter) << " / " << DelayText(s.AvgJitter, noJitter)
      << " / " << DelayText(s.MaxJitter, noJitter) << "\n"
      << "  Max. broadcast rate:  " << s.MaxBroadcastRate << " frames/s\n";
  // The microsecond line appears only when microsecond samples were counted.
  if (s.DelayUsCount > 0) {
    out << "  Round trip min/avg/max: " << s.MinDelayUs << " / " << s.AvgDelayUs << " / " << s.MaxDelayUs
        << " \xC2\xB5s, jitter " << s.AvgJitterUs << " \xC2\xB5s (" << s.DelayUsCount << " round trips)\n";
  }
  const TTestQuality& q = r.Quality;
  if (q.Estimate) {
    const TCallQuality& e = *q.Estimate;
    // When the estimate lies outside the model's range, that reason replaces the band inside the
    // parentheses.
    out << "  Call quality:         R " << RFactorText(e.R) << " ("
        << (e.OutOfRange.empty() ? e.Band : "outside the model's range: " + e.OutOfRange) << "), MOS " << MosText(e.Mos)
        << ", one-way delay " << OneWayDelayText(e.OneWayDelayMs) << " ms (estimated, " << CodecText(q.Codec) << ")\n"
        << "                        " << CallQualityAssumptions(q.Codec) << "\n";
  } else {
    out << "  Call quality:         no estimate (" << q.NoEstimate << ")\n";
  }
  if (s.BoxResets > 0) out << "  Echo device resets:   " << s.BoxResets << "\n";
  if (!s.SourceText.empty()) out << "  Answered by:          " << AddressText(s.LastSourceMac, s.LastSourceIp) << "\n";
  if (!r.Pictures.empty()) {
    out << "  Graphs:               " << r.Pictures.size() << " pictures in "
        << r.Pictures.front().substr(0, r.Pictures.front().rfind('/') + 1) << "\n";
  }
  for (const std::string& e : r.PictureErrors) out << "  Not written: " << e << "\n";
  return out.str();
}

std::string TEchoTestRun::JsonText(const TEchoTestResult& r) {
  std::ostringstream out;
  out << "{\"Ok\":" << (r.Ran ? "true" : "false");
  // A run that failed yields a short object holding only Ok, Error and Destination, with none of
  // the statistics keys.
  if (!r.Ran) {
    out << ",\"Error\":" << JsonString(r.Error) << ",\"Destination\":" << JsonString(r.Destination) << "}\n";
    return out.str();
  }
  const TReceiverStats& s = r.Stats;
  const bool noDelay = s.DelayCount == 0;
  out << ",\"Destination\":" << JsonString(r.Destination) << ",\"Type\":" << JsonString(r.Type)
      << ",\"Length\":" << r.Length << ",\"Interval\":" << r.IntervalMs << ",\"Duration\":" << r.DurationS
      << ",\"FramesSent\":" << r.FramesSent << ",\"FramesReceived\":" << s.FramesReceived
      << ",\"FramesLost\":" << s.FramesLost << ",\"MaxLostInARow\":" << s.MaxLostInARow
      << ",\"LastLostInARow\":" << s.LastLostInARow << ",\"PseudoLossCount\":" << s.PseudoLossCount
      << ",\"LastDelay\":" << s.LastDelay << ",\"MinDelay\":" << Minimum(s.MinDelay, noDelay)
      << ",\"AvgDelay\":" << s.AvgDelay << ",\"MaxDelay\":" << s.MaxDelay << ",\"DelayCount\":" << s.DelayCount
      << ",\"MinJitter\":" << Minimum(s.MinJitter, s.MinJitter == NoJitter) << ",\"AvgJitter\":" << s.AvgJitter
      << ",\"MaxJitter\":" << s.MaxJitter << ",\"IntervalReceived\":" << s.IntervalReceived
      << ",\"IntervalLost\":" << s.IntervalLost
      << ",\"IntervalMinJitter\":" << Minimum(s.IntervalMinJitter, s.IntervalMinJitter == NoJitter)
      << ",\"IntervalAvgJitter\":" << s.IntervalAvgJitter << ",\"IntervalMaxJitter\":" << s.IntervalMaxJitter
      << ",\"DelayClasses\":" << Classes(s.DelayClasses) << ",\"JitterClasses\":" << Classes(s.JitterClasses)
      << ",\"MaxBroadcastRate\":" << s.MaxBroadcastRate << ",\"BroadcastLoss\":" << JsonNumber(s.BroadcastLoss)
      << ",\"BoxResets\":" << s.BoxResets << ",\"EchoedFrames\":" << s.EchoedFrames
      << ",\"LastFrameNumber\":" << s.LastFrameNumber << ",\"SourceText\":" << JsonString(s.SourceText)
      << ",\"LastSourceMac\":" << JsonString(s.LastSourceMac == NoMac ? "" : MacToText(s.LastSourceMac))
      << ",\"LastSourceIp\":" << JsonString(s.LastSourceIp == NoIp ? "" : IpToText(s.LastSourceIp))
      << CallQualityJsonMembers(r.Quality);
  // Graphs and GraphErrors are written together, and only when either list has an entry. A run
  // without a pictures folder therefore has neither key.
  if (!r.Pictures.empty() || !r.PictureErrors.empty()) {
    const auto list = [](const std::vector<std::string>& items) {
      std::string text = "[";
      for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + JsonString(items[i]);
      return text + "]";
    };
    out << ",\"Graphs\":" << list(r.Pictures) << ",\"GraphErrors\":" << list(r.PictureErrors);
  }
  out << "}\n";
  return out.str();
}

}  // namespace corv
