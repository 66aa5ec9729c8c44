/*
 * Runs a loaded test sequence one test after another against the sender, receiver and results
 * ports. ExecuteOrStop checks folders and loads the profile into Tests through
 * LoadTestSequenceFile and CheckSequenceTest; StartSequence resets counters and results and calls
 * StartTest, which fills a result row, configures and starts the sender and arms the single-shot
 * test timer. The periodic display timer shows progress, rolls the log over at midnight and
 * applies the cancel time; the test timer or a cancel calls EndTest, which writes results and
 * either starts the next test or calls EndOfPass to loop or finish. nextTestTimer_ bridges a test
 * whose sender did not start, and Publish mirrors Running and the thresholds into the shared state
 * the single tests read.
 */
#include "sequences/sequence_runner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/file_routines.h"
#include "common/help.h"
#include "common/rounding.h"
#include "common/text.h"
#include "common/wait_milliseconds.h"
#include "config/form_conf.h"
#include "config/local_network.h"
#include "frames/eth_addr.h"
#include "results/call_quality.h"
#include "results/html_pages.h"
#include "results/program_log.h"
#include "results/result_file_names.h"
#include "sequences/sequence_file.h"
#include "sequences/test_types.h"
#include "single/capture_access.h"
#include "single/receiver_port.h"
#include "single/receiver_stats.h"
#include "single/sender_port.h"

namespace corv {

namespace {

// Indexed by ModeKind, which CheckSequenceTest sets to 0 for MAC, 1 for ICMP and 2 for UDP.
constexpr const char* kModeTexts[3] = {"MAC", "ICMP", "UDP"};
// Compared with the alarm radio group's selected text to tell mail after each failed test from one
// mail at the end of a pass.
constexpr const char* kMailImmediately = "send Email immediately after each test with negative result";
constexpr const char* kAlarmSubject = "Corvameter VoIP Alarm";
constexpr const char* kDiskMessage = "Less than %s MB free on drive, where data should be saved.";

// A blank after every character but the last: how the window shows its main states.
std::string LetterSpaced(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Only between whole characters: continuation bytes of UTF-8 stay together.
    const bool nextStartsCharacter = i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80;
    if (nextStartsCharacter) out += ' ';
  }
  return out;
}

// Exactly twelve hex digits with no separators; "00:11:22:33:44:55" does not match and the client
// is then treated as an IP address or name.
bool IsMacText(const std::string& text) {
  return text.size() == 12 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Fixed-point with one decimal; in exponent form when the integer part needs more
// digits than significantDigits, as the results table writes its figures.
std::string Fixed1(double value, int significantDigits) {
  if (!std::isfinite(value)) value = 0;
  char text[64];
  // Integer digits are counted on the absolute value so a minus sign does not count: 123456.7 has
  // 6 digits, more than 5, and is written as "1.2346E+05".
  std::snprintf(text, sizeof text, "%.1f", std::fabs(value));
  const int integerDigits = static_cast<int>(std::string_view(text).find('.'));
  if (integerDigits > significantDigits) {
    std::snprintf(text, sizeof text, "%.*E", std::max(significantDigits - 1, 0), value);
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  std::string out = text;
  // A small negative value rounded to "-0.0" is written as "0.0".
  if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-') out.erase(0, 1);
  return out;
}

std::string PercentText(double total, double part) {
  // Four significant digits: up to 9999.9 stays fixed-point, which covers every share up to 100 %.
  return Fixed1(Percentage(total, part), 4);
}

LocalDateTime AddSeconds(LocalDateTime t, int64_t seconds) {
  t.Millisecond = 0;
  // The offset is split into fields and NormalizeDateTime carries overflow: adding 3661 s to
  // 10:59:59 gives 12:01:00.
  t.Second += static_cast<int>(seconds % 60);
  t.Minute += static_cast<int>(seconds / 60 % 60);
  t.Hour += static_cast<int>(seconds / 3600 % 24);
  t.Day += static_cast<int>(seconds / 86400);
  return NormalizeDateTime(t);
}

bool SameDay(const LocalDateTime& a, const LocalDateTime& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

// "hh:mm:ss", with "1 day " or "n days " in front when a day or more remains.
std::string RemainingText(int64_t seconds) {
  // An overdue remainder is shown as 00:00:00 instead of a negative time.
  if (seconds < 0) seconds = 0;
  LocalDateTime t;
  t.Hour = static_cast<int>(seconds / 3600 % 24);
  t.Minute = static_cast<int>(seconds / 60 % 60);
  t.Second = static_cast<int>(seconds % 60);
  const int64_t days = seconds / 86400;
  if (days == 0) return t.TimeText();
  // 90000 s gives "1 day 01:00:00"; 180000 s gives "2 days 02:00:00".
  return (days == 1 ? std::string("1 day") : std::to_string(days) + " days") + " " + t.TimeText();
}

int ProgressPercent(double elapsed, double total) {
  if (total <= 0) return 0;
  // Clamped so a test that runs past its planned length shows 100, never more.
  return static_cast<int>(std::clamp(elapsed / total * 100.0, 0.0, 100.0));
}

// The pause between the frames of a burst that simulates parallel connections: the more
// connections, the closer together, so that a burst always fits well inside 20 ms.
int BurstGapFor(int connections) {
  // Microseconds, as the sender's BurstGapUs takes them: 10 connections get 1500 µs, nine gaps or
  // 13.5 ms per burst.
  if (connections <= 1) return 2000;
  if (connections == 2) return 5000;
  if (connections == 3) return 3500;
  if (connections == 4) return 2500;
  if (connections <= 6) return 2000;
  if (connections <= 10) return 1500;
  if (connections <= 20) return 1000;
  if (connections <= 30) return 500;
  return 250;
}

std::string DiskMessage(const char* megabytes) {
  std::string text = kDiskMessage;
  text.replace(text.find("%s"), 2, megabytes);
  return text;
}

// The test type's cell of a test's row.
std::string TestTypeCell(const TSequenceTest& test) {
  // Without a test type name the cell describes the raw settings, e.g. "Delay: 20 Pktlen: 200".
  return test.TestTypeName.empty()
             ? "Delay: " + std::to_string(test.Delay) + " Pktlen: " + std::to_string(test.PacketLength)
             : test.TestTypeName;
}

std::string FolderOfPath(const std::string& path) {
  const std::string native = NativePath(path);
  const std::size_t slash = native.find_last_of('/');
  // The folder keeps its trailing slash; a bare file name gives the current folder ".".
  return slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
}

}  // namespace

TMeasuredRoundTrips MeasuredRoundTrips(const TReceiverStats& stats) {
  TMeasuredRoundTrips m;
  // Millisecond figures count only when delay samples exist; the microsecond set is filled only
  // when microsecond samples were taken.
  m.HasMs = stats.DelayCount > 0;
  m.AvgDelayMs = stats.AvgDelay;
  m.AvgJitterMs = stats.AvgJitter;
  if (stats.DelayUsCount > 0)
    m.Us = TRoundTripsUs{stats.MinDelayUs, stats.AvgDelayUs, stats.MaxDelayUs, stats.AvgJitterUs};
  return m;
}

TTestQuality TestQualityOf(const TReceiverStats& stats, const std::string& testNumber, const std::string& client,
                           const std::string& testType, TCodec codec, double packetisationMs) {
  TTestQualityInput in;
  in.TestNumber = testNumber;
  in.Client = client;
  in.TestType = testType;
  in.Codec = codec;
  in.PacketisationMs = packetisationMs;
  const double total = static_cast<double>(stats.FramesReceived) + stats.FramesLost;
  // Real and pseudo loss are each taken against received plus lost frames and then added into one
  // loss figure.
  in.LossPercent = Percentage(total, stats.FramesLost) + Percentage(total, stats.PseudoLossCount);
  in.RoundTrips = MeasuredRoundTrips(stats);
  return EstimateTestQuality(in);
}

TSequenceRunner::TSequenceRunner(const Services& services, const TSequenceRunnerLinks& links, ProgramFolders folders,
                                 TSequenceRunnerWindow& window)
    : services_(services), links_(links), folders_(std::move(folders)), window_(window) {
  displayTimer_ = services_.scheduler.CreateTimer(kDisplayIntervalMs, [this] { OnDisplayTimer(); });
  testTimer_ = services_.scheduler.CreateTimer(1000, [this] { OnTestTimer(); });
  // The interval set here is replaced in StartTest by the test's duration before each start.
  testTimer_->SetSingleShot(true);
  nextTestTimer_ = services_.scheduler.CreateTimer(kNextTestDelayMs, [this] { OnNextTestTimer(); });
  nextTestTimer_->SetSingleShot(true);
}

TSequenceRunner::~TSequenceRunner() {
  // The single tests outlive the runner: they must not go on believing a sequence runs.
  if (Running) {
    Running = false;
    Publish();
  }
}

std::string TSequenceRunner::SequenceName() const {
  return window_.RunnerSequenceName();
}

// ---------------------------------------------------------------------------------------
// Loading and checking

bool TSequenceRunner::LoadTestSequenceFile(const std::string& path) {
  // Cleared first so a failed load cannot leave the previous profile's tests to be run.
  Tests.clear();
  std::error_code ec;
  if (!std::filesystem::exists(NativePath(path), ec)) {
    services_.dialogs.Error("LoadTestSequenceFile: File \"" + path + "\" not found!");
    return false;
  }
  const WholeFile file = ReadWholeFileChecked(NativePath(path));
  if (!file.Ok()) {
    services_.dialogs.Error("LoadTestSequenceFile: File \"" + path + "\" could not be opened!");
    return false;
  }
  for (const TSequenceFileTest& line : ReadSequenceFileTests(file.Content)) {
    TSequenceTest test;
    // A line refused by CheckSequenceTest has already shown its error box; loading goes on with
    // the next line.
    if (!CheckSequenceTest(line, test)) continue;
    if (static_cast<int>(Tests.size()) >= kMaxTests) {
      LogMessage(TLogEntryType::Prg_Error, "", "Max. " + std::to_string(kMaxTests) + " tests per profile possible.");
      // Tests beyond kMaxTests are dropped after one log entry.
      break;
    }
    Tests.push_back(test);
  }
  // True even when no line survived; ExecuteOrStop checks Tests for emptiness itself.
  return true;
}

bool TSequenceRunner::CheckSequenceTest(const TSequenceFileTest& line, TSequenceTest& test) {
  Dialogs& dialogs = services_.dialogs;
  test = TSequenceTest{};
  test.ClientAddress = RemoveChar(line.Client, ' ');
  test.TestTypeName = line.TestType;
  test.WriteGraphics = line.WriteGraphics;

  // A MAC client selects MAC mode whatever the mode text says; otherwise a colon in the mode text
  // selects UDP ("UDP:5060" gives port 5060), and anything else ICMP.
  if (IsMacText(test.ClientAddress)) {
    test.ModeKind = 0;
  } else if (const std::size_t colon = line.Mode.find(':'); colon != std::string::npos) {
    test.ModeKind = 2;
    int port = 0;
    // A port outside 1..65535 would wrap into another port: it is refused like text.
    if (!ReadSequenceInteger(Utf8Left(line.Mode.substr(colon + 1), 5), port) || port < 1 || port > 65535) {
      dialogs.Error("Invalid UDP Destination Port in Profile: \"" + line.Mode + "\"!\nPlease use UDP:<UDP-Port>");
      return false;
    }
    test.UdpPort = static_cast<uint16_t>(port);
  } else {
    test.ModeKind = 1;
  }

  // Frame lengths are clamped, not refused: 40 in ICMP mode becomes 111 with a warning, 2000
  // becomes 1514.
  const int minimum = test.ModeKind == 0 ? 64 : 111;
  constexpr int maximum = 1514;
  int length = line.FrameLength;
  if (length < minimum) {
    LogMessage(TLogEntryType::Prg_Warning, test.ClientAddress,
               "Packet Length in Profile has been adjusted from " + std::to_string(length) +
                   " to minimum Corvameter packet length " + std::to_string(minimum));
    length = minimum;
  } else if (length > maximum) {
    LogMessage(TLogEntryType::Prg_Warning, test.ClientAddress,
               "Packet Length in Profile has been adjusted from " + std::to_string(length) +
                   " to maximum Corvameter packet length " + std::to_string(maximum));
    length = maximum;
  }
  test.PacketLength = static_cast<uint16_t>(length);

  const auto quoted = [](int value) { return "\"" + std::to_string(value) + "\"! "; };
  if (line.Delay < 1 || line.Delay > 10000) {
    dialogs.Error("Invalid Delay in Profile: " + quoted(line.Delay) + " Has to be within 1 - 10000 milliseconds.");
    return false;
  }
  test.Delay = static_cast<uint16_t>(line.Delay);
  if (line.Duration < 1 || line.Duration > 86400) {
    dialogs.Error("Invalid Testlength in Profile: " + quoted(line.Duration) +
                  " Has to be within 1 seconds and 24 hours.");
    return false;
  }
  test.Duration = static_cast<uint32_t>(line.Duration);
  // Negative values are as far outside the range as values above it.
  if (line.CancelTime < 0 || line.CancelTime > 300) {
    dialogs.Error("Invalid CancelTime in Profile: " + quoted(line.CancelTime) + " Has to be within 0 - 300 seconds.");
    return false;
  }
  int cancel = line.CancelTime;
  // A cancel time of 0 switches the check off in OnDisplayTimer; other values are raised to a
  // floor, 1 s becomes 2 s in MAC mode and 5 s becomes 10 s otherwise.
  if (cancel != 0) cancel = std::max(cancel, test.ModeKind == 0 ? 2 : 10);
  test.CancelTime = static_cast<uint16_t>(cancel);
  if (line.Dscp < 0 || line.Dscp > 63) {
    dialogs.Error("Invalid value for DSCP field of IP packets: " + quoted(line.Dscp) + " Has to be within 0 - 63.");
    return false;
  }
  test.Dscp = static_cast<uint8_t>(line.Dscp);
  if (line.Connections < 1 || line.Connections > 100) {
    dialogs.Error("Invalid Number of simulated Connections in Profile: " + quoted(line.Connections) +
                  " Has to be within 1 - 100.");
    return false;
  }
  test.SimulConnections = static_cast<uint16_t>(line.Connections);
  return true;
}

// ---------------------------------------------------------------------------------------
// Starting

std::string TSequenceRunner::ProfileFileName() const {
  const std::string name = window_.RunnerSequenceName();
  // The command-line file is used only while the window still shows the name taken from it;
  // choosing another sequence falls back to the profiles folder.
  if (!parameterFile_.empty() && name == parameterName_) return parameterFile_;
  std::string file = folders_.ProfilesDir + name;
  // Names typed without the extension get it appended.
  if (!HasSequenceFileExtension(name)) file += kSequenceFileExtension;
  return file;
}

void TSequenceRunner::ExecuteOrStop() {
  if (Running) {
    // The same command stops a running sequence.
    StopManually(kManualStop);
    return;
  }
  TFormConf& conf = *links_.Conf;
  if (!conf.CheckFolders()) {
    // Folders that fail the check open the settings window and nothing starts.
    links_.Program->ShowSettings(false);
    return;
  }
  DiskWarningGiven = false;
  links_.Sender->MeasureLoopSpeed();

  const std::string file = ProfileFileName();
  std::error_code ec;
  if (!std::filesystem::exists(NativePath(file), ec)) {
    services_.dialogs.Error("Profile File \"" + file + "\" not found!.");
    return;
  }
  window_.SetSequenceStatus(LetterSpaced("Loading profile....."));
  LoadTestSequenceFile(file);
  // Either the file held no usable line or every one was refused.
  if (Tests.empty()) {
    window_.SetSequenceStatus(LetterSpaced("No test sequence in profile"));
    return;
  }
  // Remembered for the alarm text and the "Profile ...:" lines of the result log.
  profileFile_ = file;

  window_.SetSequenceStatus(LetterSpaced("Starting test sequence.."));
  SequenceStart = services_.clock.Now();
  sequenceStartTick_ = services_.clock.TickCount();
  links_.Results->UpdateTestTimeRange();
  TotalSeconds = 0;
  // Each test is counted with one extra second: two tests of 60 s plan 122 s.
  for (const TSequenceTest& t : Tests) TotalSeconds += t.Duration + 1;
  SequenceEnd = AddSeconds(SequenceStart, TotalSeconds);
  window_.ShowRunning(true);
  ReadBroadcastDevice();

  if (conf.CheckBoxShowSenderAndReceiverInProfileMode.Checked() && !links_.Sender->SenderShown()) {
    links_.Program->OpenTestWithEchoWindows();
  }
  if (links_.ResultsWindow->CustomerName().empty()) {
    links_.ResultsWindow->SetCustomerName(links_.Program->DomainOrWorkgroup());
  }
  if (conf.CheckBoxSaveResultsAfterEachTestToText.Checked()) {
    const std::string last = links_.ResultsWindow->LastResultsFileName();
    if (!last.empty()) {
      // A text results file left from the previous run beside the last results page is deleted
      // before new results are written.
      const std::string text = std::filesystem::path(last).replace_extension(".txt").string();
      if (std::filesystem::exists(NativePath(text), ec)) DeleteFileReporting(services_, text);
    }
  }
  StartSequence();
  if (conf.CheckBoxAutoOpenResults.Checked() && !links_.ResultsWindow->ResultsShown()) {
    links_.ResultsWindow->ShowResults();
  }
}

void TSequenceRunner::SetUpAlarmText() {
  TFormConf& conf = *links_.Conf;
  // The profile's file name, upper-cased, goes into the alarm header.
  const std::string file = UpperAscii(std::filesystem::path(profileFile_).filename().string());
  AlarmText = {"-----   Corvameter 3.14 Alarm Message.   -----",
               "Test Station: " + IpToText(links_.Local->OwnIp) + " - " + links_.Program->LocalHostName(),
               "Customer Info: " + links_.ResultsWindow->CustomerName(), "Test Sequence Name: " + file + "."};
  AlarmText.push_back(conf.RadioGroupAlarmEmailMode.SelectedText() == kMailImmediately
                          ? "Alarm for negative test result of one single test:"
                          : "Alarm(s) for all negative test results of test sequence:");
  if (conf.CheckBoxAlarmSendEmailAttachment.Checked())
    AlarmText.push_back("*** Complete test results are attached. ***");
  // The blank line separates the header from the failure lines WriteTestResults appends.
  AlarmText.push_back("");
}

void TSequenceRunner::StartSequence() {
  if (Tests.empty()) return;
  const LocalDateTime now = services_.clock.Now();
  // Empty when StartSequence is reached without ExecuteOrStop having loaded a file.
  if (profileFile_.empty()) profileFile_ = ProfileFileName();
  std::string name = window_.RunnerSequenceName();
  // The results are named after the sequence without its file extension.
  if (HasSequenceFileExtension(name)) name.resize(name.size() - kSequenceFileExtension.size());
  links_.Results->ResetResults(name, BroadcastDeviceName, now);
  LogLine("Profile " + UpperAscii(std::filesystem::path(profileFile_).filename().string()) + ":");
  links_.ResultsWindow->SetResultsCaption("Corvameter Profile Results - Teststart: " + now.DateTimeText());
  if (links_.ResultsWindow->CustomerName().empty()) {
    links_.ResultsWindow->SetCustomerName(links_.Program->DomainOrWorkgroup());
  }
  window_.ShowRunning(true);
  links_.Sender->LockForSequence(true);

  // Reset only here; EndOfPass does not reset them, so in endless mode the summary counts all
  // loops together.
  Successful = Failed = LossFailures = DelayFailures = JitterFailures = NotCompleted = NoAnswer = 0;
  Running = true;
  CurrentTest = 1;
  LoopCount = 1;
  SequenceStart = now;
  sequenceStartTick_ = services_.clock.TickCount();
  TotalSeconds = 0;
  for (const TSequenceTest& t : Tests) TotalSeconds += t.Duration + 1;
  SequenceEnd = AddSeconds(SequenceStart, TotalSeconds);
  // Published before the first test starts so the single tests already see the sequence running.
  Publish();
  SetUpAlarmText();
  StartTest(1);
}

void TSequenceRunner::StartTest(int n) {
  // Also reached after a stop or with a stale number from a timer; nothing is done then.
  if (!Running || n < 1 || n > static_cast<int>(Tests.size())) return;
  TFormConf& conf = *links_.Conf;
  MemoryTrace("Start next test of profile");
  testTimer_->Stop();
  testActive_ = false;
  senderFailed_ = false;
  const TSequenceTest& test = Tests[n - 1];

  std::string first = "Test " + std::to_string(n) + "/" + std::to_string(Tests.size()) + " with " + test.ClientAddress;
  if (LoopCount > 1) first = "Loop " + std::to_string(LoopCount) + " " + first;
  if (test.ModeKind == 2) first += " UDP Port " + std::to_string(test.UdpPort);
  std::string second = "Testtype: ";
  second += test.TestTypeName.empty() ? std::to_string(test.PacketLength) + ", Delay: " + std::to_string(test.Delay)
                                      : test.TestTypeName;
  if (test.SimulConnections > 1) second += "(X" + std::to_string(test.SimulConnections) + ")";
  if (test.Dscp != 0) second += "(DSCP:" + std::to_string(test.Dscp) + ")";
  second += ", Testlength: " + std::to_string(test.Duration) + "sec";
  LogMessage(TLogEntryType::Prg_Status, test.ClientAddress, first + ". " + second);
  window_.SetSequenceStatus(first);
  window_.SetTestStatus(second);
  TestDescription = Utf8Left(first + ", " + second, 250);
  const LocalDateTime now = services_.clock.Now();
  LogLine(TestDescription);
  LogLine("Test Start at " + now.DateTimeText());

  // Long tests keep fewer points per graph: the interval grows with the duration, and the
  // graphs get room for a whole test at that interval.
  struct Step {
    uint32_t UpTo;
    int Interval;
    int MinPoints;
  };
  static constexpr Step kSteps[] = {{900, 1, 900},     {1800, 2, 900},    {7200, 5, 1440},        {18000, 10, 1800},
                                    {43200, 20, 2160}, {86400, 30, 2880}, {UINT32_MAX, 60, 10000}};
  // The first step whose UpTo is not below the duration; UINT32_MAX in the last step guarantees a
  // match: a 3600 s test gets a 5 s interval and at least 1440 points.
  const Step& step =
      *std::find_if(std::begin(kSteps), std::end(kSteps), [&](const Step& s) { return test.Duration <= s.UpTo; });
  links_.Receiver->SetStatisticsInterval(step.Interval);
  for (SpinEdit* spin :
       {&conf.SpinEditMaxPointsGraphReceivedPercentage, &conf.SpinEditMaxPointsGraphJitterAndDelayPerInterval}) {
    // The graph point settings are only raised, never lowered below a larger user value.
    if (spin->Value() < step.MinPoints) spin->SetValue(step.MinPoints);
  }

  if (!conf.CheckBoxDisableResultGrid.Checked()) {
    links_.ResultsWindow->UpdateResultsCommands(JudgedTestCount() > 0);
    // False when the grid already holds kMaxResultTestRows rows; the whole sequence is then
    // stopped, not just this test.
    if (!links_.Results->AppendResultRow()) {
      const std::string text =
          "Result Grid can hold max. " + std::to_string(kMaxResultTestRows) + " Tests. Testsequence stopped.";
      LogMessage(TLogEntryType::Prg_Warning, "", text);
      window_.SetSequenceStatus(text);
      StopSequence();
      services_.dialogs.Message(MsgIcon::Warning, text);
      ReportStop(text);
      EndUnattendedRun();
      return;
    }
    TResultsPort& r = *links_.Results;
    r.SetResultCell(TResultRow::TestNumber, std::to_string(n));
    r.SetResultCell(TResultRow::StationAddress, IpToText(links_.Local->OwnIp));
    r.SetResultCell(TResultRow::ClientAddress, test.ClientAddress);
    std::string mode = kModeTexts[test.ModeKind];
    if (test.ModeKind == 2) mode += ":" + std::to_string(test.UdpPort);
    r.SetResultCell(TResultRow::TestMode, mode);
    r.SetResultCell(TResultRow::TestTypeName, TestTypeCell(test));
    r.SetResultCell(TResultRow::Dscp, std::to_string(test.Dscp));
    r.SetResultCell(TResultRow::SimulConnections, std::to_string(test.SimulConnections));
    r.SetResultCell(TResultRow::StartTime, now.DateTimeText());
    r.SetResultCell(TResultRow::ResultText, "Just testing ...");
    r.SetResultCell(TResultRow::UserComment, "");
    // Clears every measurement cell by iterating from MinDelay to BroadcastLossPercent, which
    // relies on their order in TResultRow.
    for (int c = TResultRow::MinDelay; c <= TResultRow::BroadcastLossPercent; ++c) r.SetResultCell(c, "");
  }

  TSenderTestSetup setup;
  setup.DestinationType = test.ModeKind;
  setup.Destination = test.ClientAddress;
  if (test.ModeKind == 2) setup.UdpPort = test.UdpPort;
  setup.PacketLength = test.PacketLength;
  setup.IntervalMs = test.Delay;
  setup.BurstMode = 0;  // "Fix"
  // DSCP occupies the upper six bits of the TOS byte: DSCP 46 gives 184.
  setup.TosByte = test.Dscp * 4;
  setup.BurstCount = test.SimulConnections;
  setup.BurstGapUs = BurstGapFor(test.SimulConnections);
  setup.PatternData = true;
  links_.Sender->SetUpTest(setup);

  TTestTypeTable& types = *links_.TestTypes;
  const int delay = types.GetTestTypeDelay(test.TestTypeName);
  TypeDelay = static_cast<uint32_t>(std::max(delay, 0));
  // The threshold is the test type's delay plus its largest allowed gap; negative sums are stored
  // as 0.
  PseudoLossThreshold = static_cast<uint32_t>(std::max(delay + types.GetTestTypeMaxGap(test.TestTypeName), 0));
  Publish();

  // Provisional times so a test whose sender fails still has a start and end for its result row.
  TestStart = now;
  TestEnd = AddSeconds(now, test.Duration);
  testStartTick_ = services_.clock.TickCount();

  links_.Sender->StartSending();
  if (!Running) return;  // the sender's own checks stopped the sequence
  if (!links_.Sender->SenderRunning()) {
    const std::string error = links_.Sender->LastSenderError();
    LogMessage(TLogEntryType::Sender_Status, "", "Could not start sender: " + error);
    // The receiver did not start either: what it holds belongs to the test before.
    senderFailed_ = true;
    // Taken before EndTest, which may run EndOfPass and reset CurrentTest.
    const bool last = n == static_cast<int>(Tests.size());
    EndTest(error, false);
    // After the last test the end of the pass has already decided what comes next.
    if (!last && Running) nextTestTimer_->Start();
    return;
  }
  // Restamped after the sender is running so elapsed times count from the real start of sending.
  TestStart = services_.clock.Now();
  TestEnd = AddSeconds(TestStart, test.Duration);
  testStartTick_ = services_.clock.TickCount();
  testActive_ = true;
  ShowStatus();
  // The test timer ends the test after its duration; the display timer may end it earlier through
  // the cancel time.
  testTimer_->SetInterval(test.Duration * 1000u);
  testTimer_->Start();
  if (!displayTimer_->Active()) displayTimer_->Start();
}

// ---------------------------------------------------------------------------------------
// While a test runs

void TSequenceRunner::ShowStatus() {
  if (!Running || CurrentTest < 1 || CurrentTest > static_cast<int>(Tests.size())) return;
  const TSequenceTest& test = Tests[CurrentTest - 1];
  const TReceiverStats& stats = links_.Receiver->Stats();
  const LocalDateTime now = services_.clock.Now();
  TSequenceRunnerWindow::Panels p;
  // Remaining sequence time comes from the wall clock via serial days, rounded to whole seconds.
  const int64_t sequenceLeft = static_cast<int64_t>(std::llround((SerialDays(SequenceEnd) - SerialDays(now)) * 86400));
  p.SequenceTimes = SequenceEnd.TimeText() + " / " + RemainingText(sequenceLeft);
  p.SequenceProgress = ProgressPercent(SequenceElapsed, TotalSeconds);
  p.Now = now.DateTimeText();
  p.TestTimes = TestEnd.TimeText() + " / " + RemainingText(static_cast<int64_t>(test.Duration) - TestElapsed);
  p.TestProgress = ProgressPercent(TestElapsed, test.Duration);
  p.Frames = std::to_string(stats.FramesReceived) + " Pkts ok," + " " + std::to_string(stats.FramesLost) + "+" +
             std::to_string(stats.PseudoLossCount) + " lost.";
  window_.ShowPanels(p);
}

void TSequenceRunner::OnDisplayTimer() {
  if (!Running) return;
  // A test that ends later than planned pushes the sequence end out with it.
  if (SerialDays(SequenceEnd) < SerialDays(TestEnd)) SequenceEnd = TestEnd;
  const LocalDateTime now = services_.clock.Now();
  // A Year of 0 means no tick has recorded a day yet, so the first tick never clears the log.
  if (LogDay.Year != 0 && !SameDay(LogDay, now)) {
    if (ProgramLog* log = InstalledProgramLog()) {
      log->SaveProgramLogDay(LogDay);
      log->ResetProgramLog();
    }
    LogMessage(TLogEntryType::Prg_Status, "", "Log cleared for " + LogDay.DateText());
    // Taken at once, so that a test ended on this tick cannot clear the new day's log.
    LogDay = now;
  }
  // Elapsed times come from the tick counter, so wall-clock changes do not affect them.
  TestElapsed = static_cast<uint32_t>(SecondsSince(testStartTick_));
  SequenceElapsed = static_cast<uint32_t>(SecondsSince(sequenceStartTick_));
  ShowStatus();

  if (testActive_ && CurrentTest >= 1 && CurrentTest <= static_cast<int>(Tests.size())) {
    const TSequenceTest& test = Tests[CurrentTest - 1];
    if (test.CancelTime != 0 && TestElapsed > test.CancelTime) {
      const TReceiverStats& stats = links_.Receiver->Stats();
      // Silence is measured from the last receipt, or from the test start when nothing has arrived
      // yet.
      const uint64_t since = stats.LastReceiptTime != 0 ? stats.LastReceiptTick : testStartTick_;
      const uint32_t s = static_cast<uint32_t>(SecondsSince(since));
      if (s > test.CancelTime) {
        const uint32_t ok = stats.FramesReceived;
        const uint32_t lost = stats.FramesLost;
        std::string reason;
        // With frames received, a cancel within the first 10 s, or with at most 10 lost, or at
        // most 10 % lost, counts as a plain cancel; 100 received and 20 lost after 30 s gives 0.2,
        // hence "early stopped".
        if (ok > 0 && (TestElapsed <= 10 || lost <= 10 || static_cast<double>(lost) / ok <= 0.1)) {
          reason = "Test cancelled. No packet received for " + std::to_string(s) + " seconds.";
        } else if (ok > 0) {
          reason = "Test early stopped. More than 10% frames missing. ";
        } else {
          reason = "No answer packet received. ";
        }
        LogMessage(TLogEntryType::Prg_Warning, test.ClientAddress, reason);
        EndTest(reason, true);
        return;
      }
    }
  }
  // Updated on each tick that did not end the test, so the day change is seen on the first tick
  // after midnight.
  LogDay = now;
}

void TSequenceRunner::OnTestTimer() {
  testTimer_->Stop();
  if (!Running) return;
  // The outcome text depends only on whether any frame came back.
  EndTest(links_.Receiver->Stats().FramesReceived > 0 ? "Completed." : "No packet rcvd.", true);
}

// ---------------------------------------------------------------------------------------
// Ending a test

void TSequenceRunner::EndTest(const std::string& reason, bool goOn) {
  testTimer_->Stop();
  testActive_ = false;
  MemoryTrace("Stop test");
  // Sender and receiver stop before the results are read, so the figures no longer change while
  // they are written.
  links_.Sender->StopSending();
  links_.Receiver->StopReceiving();
  WriteTestResults(reason);
  links_.ResultsWindow->UpdateResultsCommands(JudgedTestCount() > 0);
  // The running summary is refreshed only when the sequence continues; stops set their own.
  if (goOn) SetResultSummary("Tests running");
  // After the last test, or when CurrentTest has run past it, the pass ends, also when goOn is
  // false.
  if (CurrentTest >= static_cast<int>(Tests.size())) {
    EndOfPass(goOn);
  } else if (goOn && Running) {
    ++CurrentTest;
    StartTest(CurrentTest);
  }
}

void TSequenceRunner::WriteTestResults(const std::string& reason) {
  if (CurrentTest < 1 || CurrentTest > static_cast<int>(Tests.size())) return;
  TFormConf& conf = *links_.Conf;
  TResultsPort& r = *links_.Results;
  const TSequenceTest& test = Tests[CurrentTest - 1];
  MemoryTrace("Begin write test results.");
  // A sender that did not start left the receiver with the figures of the test before.
  static const TReceiverStats kNothing{};
  // kNothing is all zeros, so a failed start is written as a test without answer.
  const TReceiverStats& stats = senderFailed_ ? kNothing : links_.Receiver->Stats();
  const double length = SecondsSince(testStartTick_);
  const uint32_t broadcasts = senderFailed_ ? 0 : links_.Capture->Dispatch().BroadcastsSinceStart.load();
  const uint32_t avgBroadcastRate =
      length > 0 ? static_cast<uint32_t>(RoundHalfEven(static_cast<double>(broadcasts) / length)) : 0;

  const LocalDateTime now = services_.clock.Now();
  r.SetResultCell(TResultRow::EndTime, now.DateTimeText());
  const std::string text = ResultOutcomeText(reason);
  r.SetResultCell(TResultRow::ResultText, text);
  std::string shownText = text;
  LogLine("Test ended at " + now.DateTimeText() + " " + text);
  LogLine("Real Testlength: " + Fixed1(length, 5) + " secs");
  r.SetResultCell(TResultRow::DurationSecs, Fixed1(length, 5));

  const uint32_t ok = stats.FramesReceived;
  const uint32_t lost = stats.FramesLost;
  const double total = static_cast<double>(ok) + lost;
  // Frames per second over the measured length, not the planned duration.
  const double rate = length > 0 ? total / length : 0;
  // The packetisation time is the test type's interval; a test without a known type
  // sends at the sequence line's own.
  const TTestQuality quality =
      TestQualityOf(stats, std::to_string(CurrentTest), test.ClientAddress, TestTypeCell(test),
                    CodecFromTestTypeName(test.TestTypeName), TypeDelay > 0 ? TypeDelay : test.Delay);
  r.SetTestQuality(quality);
  // Cleared so the report carries a page only when WriteTestPage writes one for this test.
  lastPage_.clear();
  // kBytes per second is packet length times frames per second over 1024.
  LogLine("Average: " + Fixed1(rate, 6) + " Packets/Sec  " + Fixed1(test.PacketLength * rate / 1024, 6) +
          " kBytes/Sec  ");
  if (stats.BoxResets > 0) {
    LogLine("!!! Packet loss caused by  " + std::to_string(stats.BoxResets) + " Resets of Ethernet Box during test!");
    LogLine("!!! Please reduce packet load.");
  }
  const std::string receivedLine =
      "Received: " + std::to_string(ok) + "    Loss: " + std::to_string(lost) + " (" + PercentText(total, lost) + "%)";
  LogLine(receivedLine);
  r.SetResultCell(TResultRow::FramesOk, std::to_string(ok));

  // Without any received frame only the received count is filled; the other measurement cells stay
  // empty from StartTest.
  if (ok > 0) {
    r.SetResultCell(TResultRow::FramesLost, std::to_string(lost));
    r.SetResultCell(TResultRow::LossPercent, PercentText(total, lost) + "%");
    r.SetResultCell(TResultRow::PseudoLoss, std::to_string(stats.PseudoLossCount));
    r.SetResultCell(TResultRow::PseudoLossPercent, PercentText(total, stats.PseudoLossCount) + "%");
    const std::string pseudoLine = "Pseudo loss: " + std::to_string(stats.PseudoLossCount) + " (" +
                                   PercentText(total, stats.PseudoLossCount) + "%)";
    LogLine(pseudoLine);
    r.SetResultCell(TResultRow::MinDelay, std::to_string(stats.MinDelay));
    r.SetResultCell(TResultRow::AvgDelay, std::to_string(stats.AvgDelay));
    r.SetResultCell(TResultRow::MaxDelay, std::to_string(stats.MaxDelay));
    const std::string delayLine = "Min/Average/Max. Delay: " + std::to_string(stats.MinDelay) + "/" +
                                  std::to_string(stats.AvgDelay) + "/" + std::to_string(stats.MaxDelay) + " msec";
    LogLine(delayLine);
    r.SetResultCell(TResultRow::AvgJitter, std::to_string(stats.AvgJitter));
    r.SetResultCell(TResultRow::MaxJitter, std::to_string(stats.MaxJitter));
    const std::string jitterLine =
        "Average/Max. Jitter: " + std::to_string(stats.AvgJitter) + "/" + std::to_string(stats.MaxJitter) + " msec";
    LogLine(jitterLine);
    // The longest gap in time is the longest run of lost frames times the test's delay: 5 frames
    // at 20 ms give 100 ms.
    const uint64_t gapMs = uint64_t{stats.MaxLostInARow} * test.Delay;
    r.SetResultCell(TResultRow::MaxGapPackets, std::to_string(stats.MaxLostInARow));
    r.SetResultCell(TResultRow::MaxGapMsecs, std::to_string(gapMs));
    LogLine("Max. missing packets in a row: " + std::to_string(stats.MaxLostInARow) + " = " + std::to_string(gapMs) +
            " msecs");
    r.SetResultCell(TResultRow::BroadcastsAvgPerSec, std::to_string(avgBroadcastRate));
    r.SetResultCell(TResultRow::BroadcastsMaxPerSec, std::to_string(stats.MaxBroadcastRate));
    LogLine("Average/ Max. Broadcasts per second during test: " + std::to_string(avgBroadcastRate) + "/" +
            std::to_string(stats.MaxBroadcastRate));
    const int64_t broadcastLoss = RoundHalfEven(stats.BroadcastLoss);
    r.SetResultCell(TResultRow::BroadcastLoss, std::to_string(broadcastLoss));
    r.SetResultCell(TResultRow::BroadcastLossPercent, PercentText(total, stats.BroadcastLoss) + "%");
    if (BroadcastDeviceMaxLoad > 0) {
      LogLine("Virtual loss caused by broadcast load (simulated device: " + deviceLine_ +
              ") :" + std::to_string(broadcastLoss) + " (" + PercentText(total, stats.BroadcastLoss) + "%)");
    }

    // A failed test counts once in Failed but may add to several of the loss, delay and jitter
    // counters.
    const TRowJudgement j = r.JudgeCurrentRow();
    if (j.Completed) shownText += FailureMarks(j);
    if (j.Completed && j.Passed()) {
      LogLine("Test completed. Result: successfull.");
      ++Successful;
    } else if (j.Completed) {
      LogLine("Test completed. Result: not successfull.");
      if (!j.LossOk) {
        LogLine("   maximum packet loss (real + pseudo loss) exceeded.");
        ++LossFailures;
      }
      if (!j.DelayOk) {
        LogLine("   maximum average packet delay exceeded.");
        ++DelayFailures;
      }
      if (!j.JitterOk) {
        LogLine("   maximum average packet jitter exceeded.");
        ++JitterFailures;
      }
      ++Failed;
      // Failure lines are collected for the alarm mail; in immediate mode mailDue_ makes this same
      // call send it.
      if (conf.CheckBoxAlarmSendEmail.Checked()) {
        AlarmText.push_back(TestDescription);
        if (!j.LossOk) {
          AlarmText.push_back(receivedLine);
          AlarmText.push_back(pseudoLine);
        }
        if (!j.DelayOk) AlarmText.push_back(delayLine);
        if (!j.JitterOk) AlarmText.push_back(jitterLine);
        if (conf.RadioGroupAlarmEmailMode.SelectedText() == kMailImmediately) mailDue_ = true;
      }
    } else {
      LogLine("Test not completed!");
      ++NotCompleted;
      ++Failed;
    }
  } else {
    LogLine("No answer packet received!");
    ++NoAnswer;
    ++Failed;
  }

  LogLine(CallQualityLogLine(quality));
  r.UpdateTestTimeRange();
  LogLine("");
  bool saved = false;
  if (conf.CheckBoxSaveResultsAfterEachTestToHTML.Checked()) {
    r.SaveTempResults();
    saved = true;
  }
  if (mailDue_) {
    // An attachment needs the saved results; they are saved once even when per-test HTML saving is
    // off.
    if (conf.CheckBoxAlarmSendEmailAttachment.Checked() && !saved) r.SaveTempResults();
    SendAlarm();
    // The alarm text starts anew so the next immediate mail holds only the next failure.
    SetUpAlarmText();
  }

  // Database export and graphic pages are written only for tests that received frames.
  if (ok > 0) {
    if (conf.CheckBoxExportToSQLite.Checked() || conf.CheckBoxExportToPostgreSQL.Checked()) {
      TDatabaseTestRecord record;
      record.Client = r.GetResultCell(TResultRow::ClientAddress);
      record.Mode = r.GetResultCell(TResultRow::TestMode);
      record.TestType = r.GetResultCell(TResultRow::TestTypeName);
      const std::string connections = r.GetResultCell(TResultRow::SimulConnections);
      // Simulated connections are folded into the type text, e.g. "G711(X4)"; single-connection
      // tests keep the plain name.
      if (connections != "1") record.TestType += "(X" + connections + ")";
      record.TestStart = TestStart;
      record.TestEnd = TestEnd;
      record.TestElapsed = TestElapsed;
      record.Lost = lost;
      record.PseudoLoss = stats.PseudoLossCount;
      record.AvgDelay = stats.AvgDelay;
      record.MaxDelay = stats.MaxDelay;
      record.AvgJitter = stats.AvgJitter;
      record.MaxJitter = stats.MaxJitter;
      links_.Database->ExportTestToDatabase(record);
    }
    if (test.WriteGraphics) WriteTestPage();
  }
  links_.ResultsWindow->UpdateResultsCommands(JudgedTestCount() > 0);
  ReportTest(test, shownText, stats, quality);
  MemoryTrace("End write test results.");
}

void TSequenceRunner::WriteTestPage() {
  TResultsPort& r = *links_.Results;
  TFormConf& conf = *links_.Conf;
  const std::string resultsPage = r.GetResultsFileName();
  // The pages of a run lie in a folder beside its results page, named like it.
  const std::string folder = ChangeFileExt(resultsPage, "");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Creation errors are ignored; only a missing folder afterwards stops the page.
  if (!std::filesystem::is_directory(folder, ec)) return;

  const std::string client = r.GetResultCell(TResultRow::ClientAddress);
  std::string endTime = TestEnd.TimeText();
  // Colons are replaced for the file name: "12:30:05" becomes "12_30_05".
  std::replace(endTime.begin(), endTime.end(), ':', '_');
  TSingleTestPageOptions options;
  options.ReceivedPercentage = true;
  options.ReceivedSequence = conf.CheckBoxAutoOpenMissingPacketGraphOnProfileStart.Checked();
  options.PacketDelays = conf.CheckBoxAutoOpenDelayGraphOnProfileStart.Checked();
  options.DelayPerInterval = true;
  options.JitterPerInterval = true;
  options.DelayDistribution = true;
  options.JitterDistribution = true;
  const std::string info = "Name of Test-Sequence: " + HtmlText(SequenceName()) +
                           "<BR>\r\nCustomername: " + HtmlText(links_.ResultsWindow->CustomerName()) +
                           "<BR>\r\nClient: " + HtmlText(client) + "<P>\r\n" + r.CurrentRowTableHtml();
  const std::string page = links_.Page->WriteSingleTestPage(folder, SafeFileNamePart(client) + "-" + endTime + "-",
                                                            "Graphics for Corvameter single Echo Test", options, info);
  // An empty name means no page was written; the client cell then stays plain text.
  if (page.empty()) return;
  lastPage_ = page;
  // The client cell becomes a link from the results page to the graphics page.
  r.SetResultCell(TResultRow::ClientAddress, MakeHtmlAnchor(resultsPage, page, client, services_.dialogs));
}

void TSequenceRunner::ReportTest(const TSequenceTest& test, const std::string& resultText, const TReceiverStats& stats,
                                 const TTestQuality& quality) {
  TFinishedTest t;
  t.Number = CurrentTest;
  t.Count = static_cast<int>(Tests.size());
  t.Loop = LoopCount;
  t.Client = test.ClientAddress;
  t.Mode = kModeTexts[test.ModeKind];
  if (test.ModeKind == 2) t.Mode += ":" + std::to_string(test.UdpPort);
  t.ResultText = resultText;
  t.Received = stats.FramesReceived;
  t.Lost = stats.FramesLost;
  t.Answered = stats.FramesReceived > 0;
  t.AvgDelay = stats.AvgDelay;
  t.AvgJitter = stats.AvgJitter;
  // All cells are copied from the current row; the result text is then replaced by the marked one.
  for (int c = 0; c < kResultColumns; ++c) t.Cells[c] = links_.Results->GetResultCell(c);
  // The result as the results page shows it, with the marks of what failed.
  t.Cells[TResultRow::ResultText] = resultText;
  t.Page = lastPage_;
  t.Quality = quality;
  links_.Report->TestFinished(t);
}

void TSequenceRunner::ReportStop(const std::string& why) {
  // The counters are summarised without a prefix, after the stop reason.
  SetResultSummary("");
  links_.Report->SequenceEnded(why + " " + summary_, false);
}

void TSequenceRunner::SendAlarm() {
  // Cleared before sending so a later test does not send the same alarm again.
  mailDue_ = false;
  links_.Mail->SendAlarmMail(kAlarmSubject, AlarmText);
}

void TSequenceRunner::EndOfPass(bool goOn) {
  TResultsPort& r = *links_.Results;
  TFormConf& conf = *links_.Conf;
  SetResultSummary("");
  LogLine("Sequence finished. " + summary_);
  r.SaveResultsLog();
  r.UpdateTestTimeRange();
  r.CalculateAverages();
  r.SaveResults();

  // Endless mode starts the next pass only while the sequence still runs; results are reset but
  // the counters keep counting.
  if (window_.EndlessChecked() && Running) {
    ++LoopCount;
    LogMessage(TLogEntryType::Prg_Status, "", "Endless testing. Starting loop " + std::to_string(LoopCount));
    MemoryTrace("Endless mode: Start next profile");
    SequenceStart = services_.clock.Now();
    sequenceStartTick_ = services_.clock.TickCount();
    SequenceEnd = AddSeconds(SequenceStart, TotalSeconds);
    r.ResetResults(SequenceName(), BroadcastDeviceName, SequenceStart);
    LogLine("Profile " + UpperAscii(std::filesystem::path(profileFile_).filename().string()) + ":");
    links_.ResultsWindow->SetResultsCaption("Corvameter Profile Results - Teststart: " + SequenceStart.DateTimeText());
    if (goOn) {
      CurrentTest = 1;
      StartTest(1);
    } else {
      // A last test whose sender did not start: the next pass begins after the pause
      // and the disk check of the next-test timer, never at once (a sequence of one
      // unreachable test would otherwise start itself without end).
      CurrentTest = 0;
      nextTestTimer_->Start();
    }
    return;
  }

  SetResultSummary("Sequence finished");
  window_.SetSequenceStatus(LetterSpaced("All Tests finished."));
  LogMessage(TLogEntryType::Prg_Status, "", "Testsequence finished.");
  // The collected mail goes out only in the mode that waits for the end of the sequence, and only
  // when a test failed.
  if (conf.CheckBoxAlarmSendEmail.Checked() && Failed > 0 &&
      conf.RadioGroupAlarmEmailMode.SelectedText() != kMailImmediately) {
    if (conf.CheckBoxAlarmSendEmailAttachment.Checked()) r.SaveTempResults();
    SendAlarm();
    AlarmText.clear();
  }
  displayTimer_->Stop();
  testTimer_->Stop();
  nextTestTimer_->Stop();
  window_.ShowRunning(false);
  window_.ClearStatusBars();
  links_.Sender->LockForSequence(false);
  // Running is cleared only after the timers stopped and the sender was unlocked, then published
  // for the single tests.
  Running = false;
  Publish();
  links_.ResultsWindow->UpdateResultsCommands(JudgedTestCount() > 0);
  links_.ResultsWindow->ShowResults();
  links_.Report->SequenceEnded(summary_, true);
  // An unattended run ends the program here as well.
  EndUnattendedRun();
}

// ---------------------------------------------------------------------------------------
// Stopping

void TSequenceRunner::StopSequence() {
  Running = false;
  testActive_ = false;
  Publish();
  testTimer_->Stop();
  nextTestTimer_->Stop();
  // Stops the receiver only when it runs; the sender is told to stop unconditionally.
  if (links_.Receiver->Running()) links_.Receiver->StopReceiving();
  TCaptureDispatch& dispatch = links_.Capture->Dispatch();
  // A pending ARP wait is cancelled so the capture thread stops waiting for an answer.
  if (dispatch.WaitingForArp.load()) dispatch.WaitingForArp.store(false);
  links_.Sender->StopSending();
  displayTimer_->Stop();
  window_.ClearStatusBars();
  window_.ShowRunning(false);
  links_.Sender->LockForSequence(false);
  links_.ResultsWindow->UpdateResultsCommands(JudgedTestCount() > 0);
  TSenderTestSetup tos;
  tos.TosByte = 0;
  // A setup whose TOS byte is 0 is handed to the sender once the sequence ends.
  links_.Sender->SetUpTest(tos);
}

void TSequenceRunner::StopManually(const std::string& reason) {
  // Taken before Running is cleared; tells whether a test's results are still unwritten.
  const bool testWasActive = testActive_;
  Running = false;
  Publish();
  links_.Sender->SetLastSenderError("Profile Tests manually stopped.");
  window_.SetSequenceStatus(kManualStop);
  SetResultSummary("");
  // Between two tests (the pause after a sender that did not start) the last test's
  // results are already written and counted.
  if (testWasActive) WriteTestResults(reason);
  LogMessage(TLogEntryType::Prg_Status, "", kManualStop);
  StopSequence();
  // Saving is offered only when the results grid has more than three rows.
  if (links_.ResultsWindow->ResultRowCount() > 3 &&
      services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Save results to HTML file?", MsgResult::Yes)) {
    links_.Results->SaveResults();
  }
  // Closing the window waits 500 ms after the stop.
  if (reason == kWindowClosedStop) WaitMilliseconds(services_.clock, services_.scheduler, 500);
}

// ---------------------------------------------------------------------------------------
// The next test after a sender that did not start

void TSequenceRunner::OnNextTestTimer() {
  nextTestTimer_->Stop();
  TFormConf& conf = *links_.Conf;
  std::optional<uint64_t> free = links_.Disk->FreeKilobytes(conf.EditProfileResultsDirectory.Text());
  // The database folder's figure replaces the results folder's when SQLite export is on and the
  // results folder is unknown or above the warning limit.
  if ((!free || *free >= kDiskWarningKb) && conf.CheckBoxExportToSQLite.Checked()) {
    free = links_.Disk->FreeKilobytes(FolderOfPath(conf.LMDFileOpenEditSQLiteDatabaseName.Text()));
  }
  // The warning is given once per ExecuteOrStop, which resets DiskWarningGiven.
  if (free && *free < kDiskWarningKb && !DiskWarningGiven) {
    DiskWarningGiven = true;
    LogMessage(TLogEntryType::Prg_Warning, "", DiskMessage("20"));
  }
  // Below the stop limit the sequence ends instead of starting the next test.
  if (free && *free < kDiskStopKb) {
    StopSequence();
    const std::string text = DiskMessage("10") + " Execution of Corvameter profile has been stopped.";
    LogMessage(TLogEntryType::Prg_Error, "", text);
    ReportStop(text);
    EndUnattendedRun();
    return;
  }
  if (Running) {
    // After EndOfPass set CurrentTest to 0 this starts test 1 of the new pass.
    ++CurrentTest;
    StartTest(CurrentTest);
  }
}

// ---------------------------------------------------------------------------------------
// Summary, broadcast device, start parameter

void TSequenceRunner::SetResultSummary(const std::string& prefix) {
  std::string text;
  // The prefix is cut to 50 characters, e.g. "Tests running. 3 Test(s) successful, 1 failed.
  // Failures reasons: Loss: 1  ".
  if (!prefix.empty()) text = Utf8Left(prefix, 50) + ". ";
  text += std::to_string(Successful) + " Test(s) successful, " + std::to_string(Failed) + " failed.";
  if (Failed > 0) {
    text += " Failures reasons: ";
    if (LossFailures) text += "Loss: " + std::to_string(LossFailures) + "  ";
    if (DelayFailures) text += "Delay: " + std::to_string(DelayFailures) + "  ";
    if (JitterFailures) text += "Jitter: " + std::to_string(JitterFailures) + "  ";
    if (NotCompleted) text += "Not completed: " + std::to_string(NotCompleted) + "  ";
    if (NoAnswer) text += "No answer packet: " + std::to_string(NoAnswer);
  }
  summary_ = text;
  links_.Results->SetResultSummary(text);
}

void TSequenceRunner::ReadBroadcastDevice() {
  BroadcastDeviceName.clear();
  BroadcastDeviceMaxLoad = 0;
  deviceLine_.clear();
  if (window_.ConsiderBroadcastLoadChecked()) {
    // The device line is cut to 50 characters before it is split.
    const std::string line = Utf8Left(window_.BroadcastDeviceLine(), 50);
    const std::string intro = "Inlavid entry for max. broadcastload in file " + folders_.ConfigDir +
                              kBroadcastDeviceFile + ": \n\"" + line + "\"";
    const std::string format = "\nCorrect format <Device_Name> : <Max_Packetload_per_sec>";
    const std::size_t colon = line.find(':');
    int load = 0;
    if (colon == std::string::npos) {
      LogMessage(TLogEntryType::Prg_Error, "", intro + " (: missing)" + format);
    } else if (!ReadSequenceInteger(Utf8Left(RemoveChar(line.substr(colon + 1), ' '), 10), load) || load <= 0) {
      // No capacity (or a negative one) simulates nothing: the entry is refused like text.
      LogMessage(TLogEntryType::Prg_Error, "", intro + " (invalid <Max_Packetload_per_sec>)" + format);
    } else {
      std::string name = line.substr(0, colon);
      // Trailing blanks are trimmed from the name before it is cut to 30 characters: "Switch A "
      // becomes "Switch A".
      name.erase(name.find_last_not_of(' ') + 1);
      BroadcastDeviceName = Utf8Left(name, 30);
      BroadcastDeviceMaxLoad = static_cast<uint32_t>(load);
      deviceLine_ = line;
    }
  }
  Publish();
}

std::vector<std::string> TSequenceRunner::ReadBroadcastDeviceFile() const {
  std::vector<std::string> lines;
  const WholeFile file = ReadWholeFileChecked(NativePath(folders_.ConfigDir + kBroadcastDeviceFile));
  if (!file.Ok()) return lines;
  // The file is read as UTF-8 when valid, otherwise as Latin-1; blank lines are skipped and the
  // rest trimmed.
  const std::string text = IsValidUtf8(file.Content) ? file.Content : Latin1ToUtf8(file.Content);
  for (std::string_view line : SplitLines(text)) {
    std::string s = Trim(line);
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}

bool TSequenceRunner::ReadProfileParameter(const std::vector<std::string>& args, std::string& profileName) {
  static constexpr std::string_view kPrefix = "PROFILE:";
  for (const std::string& arg : args) {
    // The prefix matches in any case, so "profile:x.nts" counts; the first matching argument
    // decides.
    if (arg.size() < kPrefix.size() || !EqualsNoCase(arg.substr(0, kPrefix.size()), kPrefix)) continue;
    std::string file = arg.substr(kPrefix.size());
    // A name without a slash is looked up in the profiles folder; a path is used as given.
    if (NativePath(file).find('/') == std::string::npos) file = folders_.ProfilesDir + file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(NativePath(file), ec)) {
      services_.dialogs.Error("Parameter Profile File \"" + file + "\" not found!");
      return false;
    }
    profileName = SequenceNameOfFile(NativePath(file));
    // A file outside the profiles folder is run from where it lies.
    parameterName_ = profileName;
    parameterFile_ = file;
    return true;
  }
  services_.dialogs.Error("PROFILE:<Filename> parameter missing!");
  return false;
}

// ---------------------------------------------------------------------------------------
// Helpers

void TSequenceRunner::Publish() {
  TSequenceRunnerState& p = *links_.Published;
  p.Running = Running;
  // The pseudo loss threshold is published only while a sequence runs, 0 otherwise.
  p.PseudoLossThreshold = Running ? PseudoLossThreshold : 0;
  p.TypeDelay = TypeDelay;
  p.CheckBoxConsiderBroadcastLoad = BroadcastDeviceMaxLoad > 0;
  p.BroadcastDeviceMaxLoad = BroadcastDeviceMaxLoad;
}

void TSequenceRunner::EndUnattendedRun() {
  // Nobody is there to start the sequence again: an unattended run that the runner
  // stopped itself ends the program as its normal end does.
  if (Unattended) links_.Program->EndProgram();
}

void TSequenceRunner::MemoryTrace(const std::string& info) {
  if (!links_.Conf->CheckBoxTraceMemoryUsage.Checked()) return;
  if (ProgramLog* log = InstalledProgramLog()) log->TraceMemoryUsage(info);
}

void TSequenceRunner::LogLine(const std::string& text) {
  links_.Results->AddResultLogLine(text);
}

double TSequenceRunner::SecondsSince(uint64_t tick) const {
  const uint64_t now = services_.clock.TickCount();
  // A tick earlier than the given one yields 0 instead of a huge unsigned difference.
  return now >= tick ? static_cast<double>(now - tick) / 1000.0 : 0.0;
}

}  // namespace corv
