// End to end on the network-namespace lab: the pause that a test sequence makes between
// two tests, as the far station sees it on the wire.
//
// Station A runs the sequence runner in this process, as the program wires it: the real
// single tests (sender and receiver on A's veth, with their capture side), the real
// results window model (table, log and files written into a temporary program folder,
// "Save results after each test as HTML" on), the runner's window model and the program
// log. B is the far station: its kernel answers the pings of an ICMP sequence (default),
// or `corv --headless --adapter IF ECHO` echoes the raw frames of a MAC-layer sequence
// (--mode mac). The sequence: 20 tests of one second each, G.711 (20ms).
//
// Between two tests the runner stops sender and receiver, writes the figures into the
// table and the results log, judges the row, saves the temporary results (page and
// CSV with all rows) and starts the next test. With a full table that save is the
// largest piece of work, so the table is made to hold 1000 rows: the runner empties it
// when the sequence starts, and a decorator of its results port fills 980 finished tests
// (cells and log lines as the runner leaves them) right after that reset, so that the 20
// tests become rows 981..1000. A second run with an empty table is the reference.
//
// The gap, from a capture in B (the capture's time stamps): from the last test frame of
// test k to the first frame of test k+1 (its start frame), for k = 1..19. Target: every
// gap below 100 ms. The decorators of the runner's ports stamp its steps on the same
// clock as the capture, which splits each gap into where the time went.
//
// Needs root (namespaces, veth, captures); no display:
//   sudo build-bench/bench/corv_lab_sequence_gap_bench [--mode icmp|mac] [path/to/corv]
// Exit status: 0 when the target was met with 1000 rows, 1 when it was missed or the lab
// or a run failed, 77 when skipped (not root).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/results_windows.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "config/form_conf.h"
#include "frames/test_frame.h"
#include "lab_bench.h"
#include "lab_net.h"
#include "lab_process.h"
#include "packet/snoop.h"
#include "results/form_profile_results.h"
#include "results/program_log.h"
#include "results/result_csv.h"
#include "results/result_file_names.h"
#include "results/result_settings.h"
#include "results/results_port.h"
#include "results/results_window_fixture.h"
#include "sequences/form_profile_editor.h"
#include "sequences/form_profile_mode.h"
#include "sequences/form_test_type_edit.h"
#include "sequences/profile_editor_host.h"
#include "sequences/results_window_link.h"
#include "sequences/runner_ports.h"
#include "sequences/test_types.h"
#include "single/capture_access.h"
#include "single/receiver_port.h"
#include "single/sender_port.h"
#include "single_station.h"

namespace {

using namespace corv;
using namespace corv::lab;

constexpr int kTests = 20;
constexpr int kFilledRows = 980;
constexpr double kTargetMs = 100;
constexpr const char* kTestType = "G.711 (20ms)";
constexpr int kPacketLength = 207;
constexpr int kDelayMs = 20;
constexpr const char* kSequenceName = "GapBench";

// ---------------------------------------------------------------------------------------
// The wire, as B captures it

enum class TWireKind { ArpRequest, ArpReply, Start, Data };

struct TWireFrame {
  int64_t TimeUs;
  TWireKind Kind;
};

// Keeps what station A put on the wire, its ARP requests and its test frames (start and
// data, raw or carried in IP), and B's ARP replies, with the capture's time stamps. Runs
// on B's capture thread (which sees B's own frames going out too).
class TWireRecorder final : public TCaptureHandler {
 public:
  TWireRecorder(const TMacAddress& a, const TMacAddress& b) : a_(a), b_(b) { frames_.reserve(1 << 16); }

  void OnCapture(TSnoop*, const TCapturedFrame& captured) noexcept override {
    const std::span<const uint8_t> frame = captured.Bytes;
    if (frame.size() < 22) return;
    const auto from = [&](const TMacAddress& mac) { return std::equal(mac.b.begin(), mac.b.end(), frame.begin() + 6); };
    const bool arp = frame[12] == 0x08 && frame[13] == 0x06;
    TWireKind kind;
    if (from(b_)) {
      if (!arp || frame[21] != 0x02) return;
      kind = TWireKind::ArpReply;
    } else if (!from(a_)) {
      return;
    } else if (arp) {
      kind = TWireKind::ArpRequest;
    } else {
      const TTestFrameForm form = ClassifyTestFrame(frame);
      if (form != TTestFrameForm::Raw && form != TTestFrameForm::IpCarried) return;
      kind = IsStartFrame(frame, FieldShift(form)) ? TWireKind::Start : TWireKind::Data;
    }
    std::lock_guard lock(mutex_);
    frames_.push_back({captured.TimeStamp.InMicroseconds(), kind});
  }

  std::vector<TWireFrame> Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
  }

 private:
  const TMacAddress a_;
  const TMacAddress b_;
  mutable std::mutex mutex_;
  std::vector<TWireFrame> frames_;
};

// One test of the sequence on the wire.
struct TWireTest {
  int64_t StartUs = 0;                 // its start frame
  std::optional<int64_t> ArpBeforeUs;  // the first ARP request after the test before
  int ArpRequests = 0;                 // ... and how many there were
  std::optional<int64_t> ReplyUs;      // B's first ARP reply to them
  std::optional<int64_t> FirstDataUs;
  std::optional<int64_t> LastDataUs;
  int DataFrames = 0;
};

// Splits what A sent into tests: each begins with its start frame.
std::vector<TWireTest> SplitIntoTests(const std::vector<TWireFrame>& frames) {
  std::vector<TWireTest> tests;
  std::optional<int64_t> arp, reply;
  int requests = 0;
  for (const TWireFrame& f : frames) {
    switch (f.Kind) {
      case TWireKind::ArpRequest:
        if (!arp) arp = f.TimeUs;
        ++requests;
        break;
      case TWireKind::ArpReply:
        if (arp && !reply) reply = f.TimeUs;
        break;
      case TWireKind::Start:
        tests.push_back({f.TimeUs, arp, requests, reply, {}, {}, 0});
        arp.reset();
        reply.reset();
        requests = 0;
        break;
      case TWireKind::Data:
        if (tests.empty()) break;
        if (!tests.back().FirstDataUs) tests.back().FirstDataUs = f.TimeUs;
        tests.back().LastDataUs = f.TimeUs;
        ++tests.back().DataFrames;
        arp.reset();
        reply.reset();
        requests = 0;
        break;
    }
  }
  return tests;
}

// ---------------------------------------------------------------------------------------
// The runner's steps, stamped by decorators of its ports

// The moments of one test's end and the next test's start, in the order the runner
// reaches them; each vector is indexed by the test (from 0).
struct TSteps {
  // EndTest stops the sender, which stops the receiver it started with it and closes the
  // adapter that nobody needs then; the runner's own stop of the receiver follows.
  std::vector<int64_t> StopBegin;
  std::vector<int64_t> SenderStopped;
  std::vector<int64_t> ReceiverStopped;
  // WriteTestResults saves the temporary results.
  std::vector<int64_t> SaveBegin;
  std::vector<int64_t> SaveEnd;
  // StartTest starts the sender (ARP for an IP test, the adapter, the start frame).
  std::vector<int64_t> StartBegin;
  std::vector<int64_t> StartEnd;
  // Whether the adapter was still open when the sender was started.
  std::vector<bool> AdapterOpenAtStart;
};

class TTimedSender final : public TSenderPort {
 public:
  TTimedSender(TSenderPort& inner, const TCaptureAccess& access, TSteps& steps)
      : inner_(inner), access_(access), steps_(steps) {}
  void SetUpTest(const TSenderTestSetup& setup) override { inner_.SetUpTest(setup); }
  TSenderTestSetup TestSetup() const override { return inner_.TestSetup(); }
  bool StartSending() override {
    steps_.AdapterOpenAtStart.push_back(access_.AdapterOpen());
    steps_.StartBegin.push_back(WallMicroseconds());
    const bool started = inner_.StartSending();
    steps_.StartEnd.push_back(WallMicroseconds());
    return started;
  }
  void StopSending() override {
    steps_.StopBegin.push_back(WallMicroseconds());
    inner_.StopSending();
    steps_.SenderStopped.push_back(WallMicroseconds());
  }
  bool SenderRunning() const override { return inner_.SenderRunning(); }
  const std::string& LastSenderError() const override { return inner_.LastSenderError(); }
  void SetLastSenderError(const std::string& text) override { inner_.SetLastSenderError(text); }
  uint32_t FramesSent() const override { return inner_.FramesSent(); }
  bool IpDestinationType() const override { return inner_.IpDestinationType(); }
  bool SenderShown() const override { return inner_.SenderShown(); }
  void ShowSender() override { inner_.ShowSender(); }
  void HideSender() override { inner_.HideSender(); }
  void CloseSender() override { inner_.CloseSender(); }
  void SetActivityPhase(int phase) override { inner_.SetActivityPhase(phase); }
  void LockForSequence(bool locked) override { inner_.LockForSequence(locked); }
  void MeasureLoopSpeed() override { inner_.MeasureLoopSpeed(); }

 private:
  TSenderPort& inner_;
  const TCaptureAccess& access_;
  TSteps& steps_;
};

class TTimedReceiver final : public TReceiverPort {
 public:
  TTimedReceiver(TReceiverPort& inner, TSteps& steps) : inner_(inner), steps_(steps) {}
  void StartReceiving() override { inner_.StartReceiving(); }
  void StopReceiving() override {
    inner_.StopReceiving();
    steps_.ReceiverStopped.push_back(WallMicroseconds());
  }
  bool Running() const override { return inner_.Running(); }
  const TReceiverStats& Stats() const override { return inner_.Stats(); }
  void SetStatisticsInterval(int seconds) override { inner_.SetStatisticsInterval(seconds); }
  bool TakeSomethingReceived() override { return inner_.TakeSomethingReceived(); }
  void SetDelayChartUpdates(bool on) override { inner_.SetDelayChartUpdates(on); }
  void SetEcho(bool on) override { inner_.SetEcho(on); }
  void UpdateReceiverLabels() override { inner_.UpdateReceiverLabels(); }
  void SetReceiverStatus(const std::string& text) override { inner_.SetReceiverStatus(text); }
  void SetEchoImage(bool echoOn) override { inner_.SetEchoImage(echoOn); }
  bool ReceiverShown() const override { return inner_.ReceiverShown(); }
  void ShowReceiver() override { inner_.ShowReceiver(); }
  void HideReceiver() override { inner_.HideReceiver(); }
  void CloseReceiver() override { inner_.CloseReceiver(); }

 private:
  TReceiverPort& inner_;
  TSteps& steps_;
};

// The results window as the runner's results port, with the table of a long run: right
// after the runner's reset it holds `rows` finished tests, made through the same port
// calls (row, cells, judgement, log lines) that the runner makes at the end of a test.
// Everything else is forwarded; the temporary saves are stamped.
class TFilledResults final : public TResultsPort {
 public:
  TFilledResults(TFormProfileResults& window, int rows, std::string ownIp, std::string clientIp, std::string mode,
                 TSteps& steps)
      : window_(window),
        rows_(rows),
        ownIp_(std::move(ownIp)),
        clientIp_(std::move(clientIp)),
        mode_(std::move(mode)),
        steps_(steps) {}

  void ResetResults(const std::string& sequenceName, const std::string& deviceName,
                    const LocalDateTime& start) override {
    window_.ResetResults(sequenceName, deviceName, start);
    const auto begin = std::chrono::steady_clock::now();
    Fill();
    FillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  bool AppendResultRow() override { return window_.AppendResultRow(); }
  void SetResultCell(int column, const std::string& text) override { window_.SetResultCell(column, text); }
  std::string GetResultCell(int column) const override { return window_.GetResultCell(column); }
  bool IsResultTableEmpty() const override { return window_.IsResultTableEmpty(); }
  void AddResultLogLine(const std::string& text) override { window_.AddResultLogLine(text); }
  void SetTestQuality(const TTestQuality& quality) override { window_.SetTestQuality(quality); }
  TRowJudgement JudgeCurrentRow() override { return window_.JudgeCurrentRow(); }
  LocalDateTime UpdateTestTimeRange() override { return window_.UpdateTestTimeRange(); }
  void SetResultSummary(const std::string& text) override { window_.SetResultSummary(text); }
  void CalculateAverages() override { window_.CalculateAverages(); }
  std::string GetResultsFileName() const override { return window_.GetResultsFileName(); }
  std::string CurrentRowTableHtml() override { return window_.CurrentRowTableHtml(); }
  bool SaveResults() override { return window_.SaveResults(); }
  bool SaveTempResults() override {
    steps_.SaveBegin.push_back(WallMicroseconds());
    const bool saved = window_.SaveTempResults();
    steps_.SaveEnd.push_back(WallMicroseconds());
    if (!saved) ++SaveFailures;
    return saved;
  }
  bool SaveResultsLog() override { return window_.SaveResultsLog(); }

  double FillSeconds = 0;
  int SaveFailures = 0;

 private:
  // Tests of 60 s one after the other, ending before the sequence starts. Most pass;
  // every 7th misses the jitter limit, every 50th had no answer, as on a real network,
  // so that the page has its colours and failure marks to work out.
  void Fill() {
    const TResultTable& table = window_.Table;
    const auto fixed1 = [&](double v, int digits) { return table.FormatFixed1(v, digits); };
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int n = 1; n <= rows_; ++n) {
      const int64_t startAt = now - static_cast<int64_t>(rows_ - n + 1) * 61;
      const std::string start = LocalDateTimeFromEpoch(startAt).DateTimeText();
      const std::string end = LocalDateTimeFromEpoch(startAt + 60).DateTimeText();
      const bool answered = n % 50 != 0;
      const bool jittery = n % 7 == 0;
      const uint32_t lost = static_cast<uint32_t>(n % 4);
      const uint32_t ok = answered ? 3000 - lost : 0;
      const uint32_t pseudo = static_cast<uint32_t>(n % 3);
      const uint32_t minDelay = 1, avgDelay = 2 + n % 5, maxDelay = 11 + n % 9;
      const uint32_t avgJitter = jittery ? 120 : 1 + n % 3, maxJitter = jittery ? 180 : 4 + n % 6;
      const double total = static_cast<double>(ok) + lost;
      const std::string lossPercent = table.FormatPercent(lost, total);

      window_.AppendResultRow();
      window_.SetResultCell(TResultRow::TestNumber, std::to_string(n));
      window_.SetResultCell(TResultRow::StationAddress, ownIp_);
      window_.SetResultCell(TResultRow::ClientAddress, clientIp_);
      window_.SetResultCell(TResultRow::TestMode, mode_);
      window_.SetResultCell(TResultRow::TestTypeName, kTestType);
      window_.SetResultCell(TResultRow::Dscp, "0");
      window_.SetResultCell(TResultRow::SimulConnections, "1");
      window_.SetResultCell(TResultRow::StartTime, start);
      window_.SetResultCell(TResultRow::EndTime, end);
      window_.SetResultCell(TResultRow::DurationSecs, fixed1(60.0, 5));
      window_.SetResultCell(TResultRow::ResultText, answered ? "Completed." : "No packet rcvd.");
      window_.SetResultCell(TResultRow::FramesOk, std::to_string(ok));
      window_.AddResultLogLine("Test " + std::to_string(n) + "/" + std::to_string(rows_) + " with " + clientIp_ +
                               ", Testtype: " + kTestType + ", Testlength: 60sec");
      window_.AddResultLogLine("Test Start at " + start);
      window_.AddResultLogLine("Test ended at " + end + (answered ? " Completed." : " No packet rcvd."));
      window_.AddResultLogLine("Real Testlength: " + fixed1(60.0, 5) + " secs");
      window_.AddResultLogLine("Average: " + fixed1(total / 60, 6) + " Packets/Sec  " +
                               fixed1(kPacketLength * total / 60 / 1024, 6) + " kBytes/Sec  ");
      window_.AddResultLogLine("Received: " + std::to_string(ok) + "    Loss: " + std::to_string(lost) + " (" +
                               lossPercent + ")");
      if (answered) {
        window_.SetResultCell(TResultRow::FramesLost, std::to_string(lost));
        window_.SetResultCell(TResultRow::LossPercent, lossPercent);
        window_.SetResultCell(TResultRow::PseudoLoss, std::to_string(pseudo));
        window_.SetResultCell(TResultRow::PseudoLossPercent, table.FormatPercent(pseudo, total));
        window_.SetResultCell(TResultRow::MinDelay, std::to_string(minDelay));
        window_.SetResultCell(TResultRow::AvgDelay, std::to_string(avgDelay));
        window_.SetResultCell(TResultRow::MaxDelay, std::to_string(maxDelay));
        window_.SetResultCell(TResultRow::AvgJitter, std::to_string(avgJitter));
        window_.SetResultCell(TResultRow::MaxJitter, std::to_string(maxJitter));
        window_.SetResultCell(TResultRow::MaxGapPackets, lost > 0 ? "1" : "0");
        window_.SetResultCell(TResultRow::MaxGapMsecs, lost > 0 ? std::to_string(kDelayMs) : "0");
        window_.SetResultCell(TResultRow::BroadcastsAvgPerSec, std::to_string(n % 4));
        window_.SetResultCell(TResultRow::BroadcastsMaxPerSec, std::to_string(3 + n % 11));
        window_.SetResultCell(TResultRow::BroadcastLoss, "0");
        window_.SetResultCell(TResultRow::BroadcastLossPercent, table.FormatPercent(0, total));
        window_.AddResultLogLine("Pseudo loss: " + std::to_string(pseudo) + " (" + table.FormatPercent(pseudo, total) +
                                 ")");
        window_.AddResultLogLine("Min/Average/Max. Delay: " + std::to_string(minDelay) + "/" +
                                 std::to_string(avgDelay) + "/" + std::to_string(maxDelay) + " msec");
        window_.AddResultLogLine("Average/Max. Jitter: " + std::to_string(avgJitter) + "/" + std::to_string(maxJitter) +
                                 " msec");
        const TRowJudgement j = window_.JudgeCurrentRow();
        window_.AddResultLogLine(j.Completed && j.Passed() ? "Test completed. Result: successfull."
                                                           : "Test completed. Result: not successfull.");
      } else {
        window_.AddResultLogLine("No answer packet received!");
      }
      window_.AddResultLogLine("");
    }
  }

  TFormProfileResults& window_;
  const int rows_;
  const std::string ownIp_;
  const std::string clientIp_;
  const std::string mode_;
  TSteps& steps_;
};

// ---------------------------------------------------------------------------------------
// What the runner reaches beyond the single tests and the results, as a station without
// windows answers it

class TQuietProgram final : public TRunnerProgramPort {
 public:
  void ShowSettings(bool) override {}
  void ToggleProgramLog() override {}
  void OpenTestWithEchoWindows() override {}
  void SetMainWindowEnabled(bool) override {}
  void EndProgram() override {}
  std::string DomainOrWorkgroup() const override { return "LAB"; }
  std::string LocalHostName() const override { return "station-a"; }
};

class TQuietStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string&) override {}
};

// The runner's window with everything it is linked to, made for one run.
class TRunnerStack {
 public:
  TRunnerStack(const Services& services, TSingleStation& station, int filledRows, const std::string& clientIp,
               const std::string& mode, TSteps& steps)
      : folders_(station.Window.Folders),
        types_(services, folders_.ConfigDir + TTestTypeTable::FileName),
        typeEditor_(services, types_),
        editorHost_(folders_.ConfigDir, folders_.ProfilesDir),
        editor_(services, types_, typeEditor_, editorHost_),

        resultSettings_([&] {
          TResultSettings settings;
          FillResultSettings(*station.Window.Conf, settings);
          return settings;
        }()),
        store_(folders_.ConfigDir + "results-window.ini"),
        results_(services, types_, resultSettings_, status_, store_, "Corv"),
        link_(results_),
        filled_(results_, filledRows, IpToText(station.Local.OwnIp), clientIp, mode, steps),
        sender_(station.Tests->Sender, station.Access, steps),
        receiver_(station.Tests->Receiver, steps) {
    TSequenceRunnerLinks links;
    links.Sender = &sender_;
    links.Receiver = &receiver_;
    links.Capture = &station.Access;
    links.Published = &station.Tests->Runner;
    links.Results = &filled_;
    links.ResultsWindow = &link_;
    links.TestTypes = &types_;
    links.Conf = station.Window.Conf.get();
    links.Local = &station.Local;
    links.Disk = &disk_;
    links.Program = &program_;
    form_ = std::make_unique<TFormProfileMode>(services, links, folders_, editor_, TNoRunnerPorts::Instance());
    results_.SetSequenceState(&form_->Runner());
  }
  ~TRunnerStack() {
    results_.SetSequenceState(nullptr);
    form_.reset();
  }

  TFormProfileMode& Window() { return *form_; }
  TSequenceRunner& Runner() { return form_->Runner(); }
  TFormProfileResults& Results() { return results_; }
  TFilledResults& Filled() { return filled_; }

 private:
  ProgramFolders folders_;
  TTestTypeTable types_;
  TFormTestTypeEdit typeEditor_;
  TNoProfileEditorHost editorHost_;
  TFormProfileEditor editor_;
  TResultSettings resultSettings_;
  TQuietStatus status_;
  // The results window's own keys (column choice, print setup) in a file of the run.
  testing::FileSettingsAccess store_;
  TFormProfileResults results_;
  TResultsWindowLink link_;
  TFilledResults filled_;
  TTimedSender sender_;
  TTimedReceiver receiver_;
  TQuietProgram program_;
  TStatvfsDiskSpace disk_;
  std::unique_ptr<TFormProfileMode> form_;
};

// ---------------------------------------------------------------------------------------
// Figures

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One of the parts a gap is made of, over all gaps of a run.
struct TPart {
  std::string Name;
  std::vector<double> Ms;
};

struct TRun {
  std::string Name;
  bool Ran = false;
  std::string Error;
  std::vector<double> GapMs;     // last frame of test k -> start frame of test k+1
  std::vector<double> ToDataMs;  // ... -> first data frame of test k+1
  std::vector<TPart> Parts;      // where the time of each gap went
  int TestsOnWire = 0;
  int RowsInTable = 0;
  int RowsInCsv = 0;
  int JudgedRows = 0;  // of the sequence's own rows: completed with frames
  int SaveFailures = 0;
  int AdapterReopened = 0;
  int RepeatedArp = 0;  // starts before which the sender sent more than one ARP request
  std::vector<double>
      ArpReplyMs;  // first ARP request -> B's reply  // gaps at whose end the sender had to open the adapter again
  int FilledRows = 0;
  double FillSeconds = 0;
  // The temporary save of the full table taken apart after the run (ms, median of 5):
  // making the page's text, the CSV's text, and writing each atomically.
  double PageTextMs = 0, CsvTextMs = 0, PageWriteMs = 0, CsvWriteMs = 0;
  std::string SaveNote;
  bool Met() const { return Ran && Error.empty() && !GapMs.empty() && Max(GapMs) < kTargetMs; }
};

// Lines of a text file (0 when it cannot be read).
int CountLines(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}

// ---------------------------------------------------------------------------------------
// The bench

// Runs the Qt main loop for ms milliseconds of real time, as the window thread would.
void Pump(uint32_t ms) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

class TBench {
 public:
  TBench(const Services& services, TLabNetwork& lab, std::string dir, bool mac, std::string corv)
      : services_(services),
        lab_(lab),
        dir_(std::move(dir)),
        mac_(mac),
        corv_(std::move(corv)),
        wire_(lab.A().Mac, lab.B().Mac),
        watchB_(services, lab.B(), wire_) {
    std::filesystem::create_directories(dir_ + "/a");
    station_ = std::make_unique<TSingleStation>(services, lab.A(), dir_ + "/a/");
    // As the program starts: the receiver keeps no frame-number log.
    station_->Receiver().MenuItemLogFrameNumbers.SetChecked(false);
    log_ = std::make_unique<ProgramLog>(services, station_->Window.Folders.ProgramDir);
    InstallProgramLog(log_.get());
    TFormConf& conf = *station_->Window.Conf;
    conf.EditProfileResultsDirectory.SetText(station_->Window.Folders.ResultsDir);
    conf.CheckBoxSaveResultsAfterEachTestToHTML.SetChecked(true);
  }
  ~TBench() {
    station_.reset();
    InstallProgramLog(nullptr);
    if (echo_) echo_->Stop();
  }

  bool Ready(std::string& error) {
    if (!watchB_.Ok()) {
      error = "cannot capture in B: " + watchB_.Error();
      return false;
    }
    if (mac_) return StartEcho(error);
    return true;
  }

  TRun Run(const std::string& name, int filledRows) {
    TRun r;
    r.Name = name;
    const std::string client = mac_ ? MacDigits(lab_.B().Mac) : IpToText(lab_.B().Ip);
    const std::string mode = mac_ ? "MAC" : "ICMP";
    WriteSequence(client, mode);
    TSteps steps;
    auto stack = std::make_unique<TRunnerStack>(services_, *station_, filledRows, client, mode, steps);
    stack->Window().EditProfilename.SetText(kSequenceName);
    wire_.Clear();
    std::printf("%s: %d tests of 1 s (%s %s to %s) ...\n", name.c_str(), kTests, mode.c_str(), kTestType,
                client.c_str());
    std::fflush(stdout);
    // Shown as a station shows it for an unattended run: the window holds the adapter
    // open for its tests, and it asks no questions about echo clients.
    if (station_->Window.Conf->MaxDelayWithNetworkCard == 0) station_->Window.Conf->MaxDelayWithNetworkCard = 1;
    stack->Runner().Unattended = true;
    stack->Window().Show();
    stack->Window().BtnExecuteStopClick();
    if (!stack->Runner().Running) {
      r.Error = "the sequence did not start";
      return r;
    }
    r.Ran = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kTests * 3 + 30);
    while (stack->Runner().Running && std::chrono::steady_clock::now() < until) Pump(100);
    if (stack->Runner().Running) {
      r.Error = "the sequence did not end in time";
      stack->Runner().StopManually(TSequenceRunner::kManualStop);
    }
    Pump(300);  // the last frames, for the capture
    stack->Window().Hide();

    TFormProfileResults& results = stack->Results();
    r.FilledRows = filledRows;
    r.FillSeconds = stack->Filled().FillSeconds;
    r.SaveFailures = stack->Filled().SaveFailures;
    r.RowsInTable = results.Table.TestRowCount();
    for (int row = filledRows + 1; row <= r.RowsInTable; ++row) {
      if (results.Table.Cell(TResultRow::ResultText, row).rfind("Completed.", 0) == 0 &&
          results.Table.ParseResultNumber(results.Table.Cell(TResultRow::FramesOk, row)) > 0) {
        ++r.JudgedRows;
      }
    }
    // The CSV of the last temporary save: one line per row, the header and summary rows
    // included.
    const std::string csv = ChangeFileExt(results.Files.GetLastResultsFileName(), ".CSV");
    r.RowsInCsv = CountLines(csv) - 2;
    std::error_code ec;
    const auto pageSize = std::filesystem::file_size(results.Files.GetLastResultsFileName(), ec);
    const auto csvSize = std::filesystem::file_size(csv, ec);
    char note[200];
    std::snprintf(note, sizeof(note), "each save writes %s (%.0f KiB), %s (%.0f KiB) and the INI side file",
                  FileNamePart(results.Files.GetLastResultsFileName()).c_str(), pageSize / 1024.0,
                  FileNamePart(csv).c_str(), csvSize / 1024.0);
    r.SaveNote = note;
    TakeSaveApart(results, r);
    stack.reset();

    Analyse(wire_.Frames(), steps, r);
    if (r.Error.empty() && r.TestsOnWire != kTests) {
      r.Error = std::to_string(r.TestsOnWire) + " tests seen on the wire instead of " + std::to_string(kTests);
    }
    if (r.Error.empty() && r.RowsInTable != filledRows + kTests) {
      r.Error = "the table holds " + std::to_string(r.RowsInTable) + " rows";
    }
    if (r.Error.empty() && r.JudgedRows != kTests) {
      r.Error = "only " + std::to_string(r.JudgedRows) + " of the tests completed with frames echoed";
    }
    if (r.Error.empty() && r.SaveFailures > 0) r.Error = "a temporary save failed (see the program log)";
    return r;
  }

 private:
  static std::string MacDigits(const TMacAddress& mac) {
    std::string text;
    char hex[3];
    for (uint8_t b : mac.b) {
      std::snprintf(hex, sizeof(hex), "%02X", b);
      text += hex;
    }
    return text;
  }

  // Times the pieces of a temporary save of the table as the run left it: its texts, and
  // the atomic writes of them to a scratch name beside the temporary results.
  static void TakeSaveApart(TFormProfileResults& results, TRun& r) {
    const auto median5 = [](auto&& piece) {
      std::vector<double> ms;
      for (int i = 0; i < 5; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        piece();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
      }
      return Median(ms);
    };
    std::string page, csv, error;
    r.PageTextMs = median5([&] { page = results.Files.ResultsPageHtml(); });
    r.CsvTextMs = median5([&] { csv = ResultsCsvText(results.Table); });
    const std::string scratch = FolderPart(results.Files.GetLastResultsFileName()) + "gap-bench-scratch";
    r.PageWriteMs = median5([&] { WriteFileAtomic(scratch + ".htm", page, error); });
    r.CsvWriteMs = median5([&] { WriteFileAtomic(scratch + ".CSV", csv, error); });
    std::error_code ignored;
    std::filesystem::remove(scratch + ".htm", ignored);
    std::filesystem::remove(scratch + ".CSV", ignored);
  }

  void WriteSequence(const std::string& client, const std::string& mode) {
    const std::string& dir = station_->Window.Folders.ProfilesDir;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir + kSequenceName + ".nts", std::ios::binary);
    out << "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|"
           "Graphics\r\n";
    // Cancel time 0: every test runs its full second, whatever comes back.
    for (int n = 1; n <= kTests; ++n) {
      out << n << "|" << client << "|" << mode << "|" << kTestType << "|" << kPacketLength << "|" << kDelayMs
          << "|1|0|1|0|\r\n";
    }
  }

  void Analyse(const std::vector<TWireFrame>& frames, const TSteps& steps, TRun& r) {
    const std::vector<TWireTest> tests = SplitIntoTests(frames);
    r.TestsOnWire = static_cast<int>(tests.size());
    r.Parts = {{"last frame -> test timer ends the test", {}},   {"sender stop (with the receiver)", {}},
               {"runner's receiver stop (already stopped)", {}}, {"row written, judged, log lines", {}},
               {"temporary save (page, CSV, INI)", {}},          {"summary, next row, sender set up", {}},
               {"sender start -> its first frame", {}}};
    TPart arpWait{"  of which: sender start -> ARP request", {}};
    TPart arpToStart{"  of which: ARP request -> start frame", {}};
    const auto ms = [](int64_t from, int64_t to) { return static_cast<double>(to - from) / 1000.0; };
    for (std::size_t k = 0; k + 1 < tests.size(); ++k) {
      if (!tests[k].LastDataUs) continue;
      const int64_t last = *tests[k].LastDataUs;
      r.GapMs.push_back(ms(last, tests[k + 1].StartUs));
      if (tests[k + 1].FirstDataUs) r.ToDataMs.push_back(ms(last, *tests[k + 1].FirstDataUs));
      // The steps of test k's end and test k+1's start, when every one was stamped.
      const std::size_t next = k + 1;
      if (k >= steps.StopBegin.size() || k >= steps.SenderStopped.size() || k >= steps.ReceiverStopped.size() ||
          k >= steps.SaveBegin.size() || k >= steps.SaveEnd.size() || next >= steps.StartBegin.size()) {
        continue;
      }
      if (!steps.AdapterOpenAtStart[next]) ++r.AdapterReopened;
      const int64_t marks[] = {last,
                               steps.StopBegin[k],
                               steps.SenderStopped[k],
                               steps.ReceiverStopped[k],
                               steps.SaveBegin[k],
                               steps.SaveEnd[k],
                               steps.StartBegin[next],
                               tests[k + 1].StartUs};
      for (std::size_t p = 0; p < r.Parts.size(); ++p) r.Parts[p].Ms.push_back(ms(marks[p], marks[p + 1]));
      if (tests[k + 1].ArpRequests > 1) ++r.RepeatedArp;
      if (tests[k + 1].ArpBeforeUs && tests[k + 1].ReplyUs) {
        r.ArpReplyMs.push_back(ms(*tests[k + 1].ArpBeforeUs, *tests[k + 1].ReplyUs));
      }
      if (tests[k + 1].ArpBeforeUs) {
        arpWait.Ms.push_back(ms(steps.StartBegin[next], *tests[k + 1].ArpBeforeUs));
        arpToStart.Ms.push_back(ms(*tests[k + 1].ArpBeforeUs, tests[k + 1].StartUs));
      }
    }
    if (!arpWait.Ms.empty()) {
      r.Parts.push_back(arpWait);
      r.Parts.push_back(arpToStart);
    }
  }

  bool StartEcho(std::string& error) {
    if (corv_.empty() || !std::filesystem::exists(corv_)) {
      error = "--mode mac needs corv in B (build the target corv, or give its path)";
      return false;
    }
    std::filesystem::create_directories(dir_ + "/b/ConfigFiles");
    echo_ = std::make_unique<TLabProcess>();
    if (!echo_->Start(lab_.B().Namespace, corv_,
                      {"--headless", "--program-dir", dir_ + "/b/", "--adapter", lab_.B().Interface, "ECHO"},
                      dir_ + "/corv.out", error)) {
      return false;
    }
    // The sender and receiver at 20 ms until the echo answers (corv is up).
    TSingleStation& a = *station_;
    a.SetUpStream(0, MacToText(lab_.B().Mac), kDelayMs, kPacketLength);
    a.StartTestWithEcho();
    const auto upBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (a.Stats().FramesReceived <= 3 && std::chrono::steady_clock::now() < upBy) Pump(50);
    const bool up = a.Stats().FramesReceived > 3;
    a.Sender().BtnStopSENDClick();
    a.Receiver().Hide();
    a.Sender().Hide();
    Pump(300);
    if (!up) error = "no echo from corv ECHO in B (see " + dir_ + "/corv.out)";
    return up;
  }

  const Services& services_;
  TLabNetwork& lab_;
  std::string dir_;
  bool mac_;
  std::string corv_;
  TWireRecorder wire_;
  TWatch watchB_;
  std::unique_ptr<TSingleStation> station_;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TLabProcess> echo_;
};

void PrintRun(const TRun& r) {
  std::printf("\n%s\n", r.Name.c_str());
  if (!r.Ran) {
    std::printf("   not run: %s\n", r.Error.c_str());
    return;
  }
  std::printf(
      "   %d tests on the wire; the table holds %d rows, the last CSV %d; %d of the sequence's rows "
      "completed with echoes\n",
      r.TestsOnWire, r.RowsInTable, r.RowsInCsv, r.JudgedRows);
  if (r.FilledRows > 0) {
    std::printf("   (the %d rows before them and their log lines were filled in %.1f s)\n", r.FilledRows,
                r.FillSeconds);
  }
  std::printf("   %s\n", r.SaveNote.c_str());
  if (!r.Error.empty()) std::printf("   RUN FAILED: %s\n", r.Error.c_str());
  std::printf("   gaps (%zu): ", r.GapMs.size());
  for (double g : r.GapMs) std::printf("%.1f ", g);
  std::printf("ms\n");
  std::printf("   where the time went (ms)                   %8s %8s\n", "median", "max");
  for (const TPart& p : r.Parts) {
    std::printf("   %-42s %8.1f %8.1f\n", p.Name.c_str(), Median(p.Ms), Max(p.Ms));
  }
  std::printf("   the sender opened the adapter again at %d of %zu starts\n", r.AdapterReopened, r.GapMs.size());
  if (!r.ArpReplyMs.empty()) {
    std::printf(
        "   B answered the first ARP request after median %.2f ms, max %.2f ms; the sender asked more than once "
        "before %d starts\n",
        Median(r.ArpReplyMs), Max(r.ArpReplyMs), r.RepeatedArp);
  }
  std::printf(
      "   the save taken apart after the run: page text %.1f ms, CSV text %.1f ms, atomic write (with fsync) of the "
      "page %.1f ms, of the CSV %.1f ms\n",
      r.PageTextMs, r.CsvTextMs, r.PageWriteMs, r.CsvWriteMs);
  std::printf(
      "   last frame -> first data frame of the next test (after the sender's start delay): median %.1f ms, "
      "max %.1f ms\n",
      Median(r.ToDataMs), Max(r.ToDataMs));
  std::printf("   gap median %.1f ms, max %.1f ms (target < %.0f ms): %s\n", Median(r.GapMs), Max(r.GapMs), kTargetMs,
              r.Met() ? "met" : "MISSED");
  if (!r.Error.empty()) std::printf("   (no verdict stands: the run failed)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!IsRoot()) {
    std::fprintf(stderr, "corv_lab_sequence_gap_bench: skipped, %s\n", SkipReason().c_str());
    return 77;
  }
  bool mac = false;
  std::string corv = ProgramBinDir().empty() ? std::string() : ProgramBinDir() + "/corv";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mode" && i + 1 < argc) {
      const std::string mode = argv[++i];
      if (mode != "icmp" && mode != "mac") {
        std::fprintf(stderr, "corv_lab_sequence_gap_bench: --mode is icmp or mac, not \"%s\"\n", mode.c_str());
        return 1;
      }
      mac = mode == "mac";
    } else if (!arg.empty() && arg[0] != '-') {
      corv = arg;
    } else {
      std::fprintf(stderr, "usage: corv_lab_sequence_gap_bench [--mode icmp|mac] [path/to/corv]\n");
      return 1;
    }
  }

  QCoreApplication app(argc, argv);
  TLabBenchServices bench;
  const Services& services = bench.services;

  std::string error;
  auto lab = TLabNetwork::Create(error);
  if (!lab) {
    std::fprintf(stderr, "corv_lab_sequence_gap_bench: no lab: %s\n", error.c_str());
    return 1;
  }
  char pattern[] = "/tmp/corv-gap-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "corv_lab_sequence_gap_bench: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string dir = pattern;
  std::printf("lab %s (%s) -> %s (%s), B %s; load average at the start %s\n", lab->A().Interface.c_str(),
              lab->A().Namespace.c_str(), lab->B().Interface.c_str(), lab->B().Namespace.c_str(),
              mac ? "runs corv --headless ECHO" : "answers pings with its kernel", LoadAverage().c_str());

  TRun full, empty;
  {
    TNetnsScope inA(lab->A().Namespace);  // the window thread is station A
    if (!inA.Ok()) {
      std::fprintf(stderr, "corv_lab_sequence_gap_bench: cannot enter %s\n", lab->A().Namespace.c_str());
      return 1;
    }
    TBench bench(services, *lab, dir, mac, corv);
    if (!bench.Ready(error)) {
      std::fprintf(stderr, "corv_lab_sequence_gap_bench: %s\n", error.c_str());
      return 1;
    }
    full = bench.Run("1000 rows in the table (980 filled + 20 tests)", kFilledRows);
    empty = bench.Run("reference: empty table (20 tests)", 0);
  }
  PrintRun(full);
  PrintRun(empty);
  std::printf("\nload average at the end %s\n", LoadAverage().c_str());
  if (full.Met() && empty.Ran && empty.Error.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::printf("(the program folder with the results and the program log is kept in %s)\n", dir.c_str());
  }
  return full.Met() && empty.Error.empty() ? 0 : 1;
}
