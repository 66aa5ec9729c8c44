#pragma once
// The sequence runner: runs a stored test sequence unattended, test after test. For each
// test it sets the sender up (destination, frame length, interval, simulated parallel
// connections as bursts, DSCP), starts it with the receiver, ends the test after its
// duration or when the echo client stays silent for longer than the test's cancel time,
// writes the measured figures into the results table and the results log, judges the
// test against its test type's limits and counts the outcome. It can repeat the
// sequence endlessly.
//
// Three scheduler timers drive it: the display timer (every second: elapsed times,
// progress, the cancel check), the test timer (the test's duration) and the next-test
// timer (100 ms after a test whose sender did not start). While a test runs the runner
// publishes what the receiver needs (running, the pseudo-loss threshold, the send
// interval of the test type, the broadcast capacity of the simulated device) in the
// single tests' TSequenceRunnerState.
//
// Window thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/program_folders.h"
#include "results/results_port.h"
#include "sequences/runner_ports.h"
#include "sequences/sequence_file.h"
#include "single/sequence_state.h"

namespace corv {

class TSenderPort;
class TReceiverPort;
class TCaptureAccess;
class TTestTypeTable;
class TFormConf;
struct TLocalNetwork;
struct TReceiverStats;

// One test of the loaded sequence, checked and adjusted.
struct TSequenceTest {
  uint8_t ModeKind = 1;  // 0 MAC-layer echo, 1 ICMP echo, 2 UDP echo
  std::string TestTypeName;
  std::string ClientAddress;
  uint16_t UdpPort = 0;
  uint16_t PacketLength = 0;
  uint16_t Delay = 0;
  uint32_t Duration = 0;
  uint16_t CancelTime = 0;
  uint8_t Dscp = 0;
  uint16_t SimulConnections = 1;
  bool WriteGraphics = false;
};

// What the runner's window shows and tells: the sequence name, its switches, its status
// bars and the state of its buttons. TFormProfileMode implements it.
class TSequenceRunnerWindow {
 public:
  virtual ~TSequenceRunnerWindow() = default;
  virtual std::string RunnerSequenceName() const = 0;
  virtual bool EndlessChecked() const = 0;
  virtual bool ConsiderBroadcastLoadChecked() const = 0;
  virtual std::string BroadcastDeviceLine() const = 0;
  // The first status text: status bar, window caption and main status line.
  virtual void SetSequenceStatus(const std::string& text) = 0;
  // The second status text (the test's description).
  virtual void SetTestStatus(const std::string& text) = 0;
  // The other panels of both status bars and the progress bars.
  struct Panels {
    std::string SequenceTimes;
    int SequenceProgress = 0;
    std::string Now;
    std::string TestTimes;
    int TestProgress = 0;
    std::string Frames;
  };
  virtual void ShowPanels(const Panels& panels) = 0;
  // Both bars emptied, the progress bars hidden.
  virtual void ClearStatusBars() = 0;
  // "Execute" or "Stop", and the sequence-editing controls locked while running.
  virtual void ShowRunning(bool running) = 0;
};

// Where the runner's files lie and what it obeys: the settings window's check boxes.
struct TSequenceRunnerLinks {
  TSenderPort* Sender = nullptr;
  TReceiverPort* Receiver = nullptr;
  TCaptureAccess* Capture = nullptr;
  TSequenceRunnerState* Published = nullptr;
  TResultsPort* Results = nullptr;
  TRunnerResultsWindowPort* ResultsWindow = nullptr;
  TTestTypeTable* TestTypes = nullptr;
  TFormConf* Conf = nullptr;
  TLocalNetwork* Local = nullptr;
  TDiskSpace* Disk = nullptr;
  TRunnerProgramPort* Program = nullptr;
  TSingleTestPagePort* Page = &TNoRunnerPorts::Instance();
  TDatabaseExportPort* Database = &TNoRunnerPorts::Instance();
  TAlarmMailPort* Mail = &TNoRunnerPorts::Instance();
  TSequenceReportPort* Report = &TNoRunnerPorts::Instance();
};

// The receiver's round trips as the call-quality estimate takes them: the millisecond
// averages when any round trip was measured, the microsecond figures when the receiver
// had their samples.
TMeasuredRoundTrips MeasuredRoundTrips(const TReceiverStats& stats);

// The call-quality estimate of a test from the receiver's figures: the codec named by the
// test type, the interval as the packetisation time, real and pseudo loss in percent of
// the frames (received and lost).
TTestQuality TestQualityOf(const TReceiverStats& stats, const std::string& testNumber, const std::string& client,
                           const std::string& testType, TCodec codec, double packetisationMs);

class TSequenceRunner final : public TResultsSequenceState {
 public:
  static constexpr int kMaxTests = 1000;
  static constexpr uint32_t kDisplayIntervalMs = 1000;
  static constexpr uint32_t kNextTestDelayMs = 100;
  static constexpr uint64_t kDiskWarningKb = 20480;
  static constexpr uint64_t kDiskStopKb = 10240;
  static constexpr const char* kBroadcastDeviceFile = "Devices_max_Broadcastload.txt";
  static constexpr const char* kManualStop = "Testsequence manually stopped.";
  static constexpr const char* kWindowClosedStop = "Testsequence stopped, because Profile Test Window has been closed.";

  // Everything linked must outlive the runner.
  TSequenceRunner(const Services& services, const TSequenceRunnerLinks& links, ProgramFolders folders,
                  TSequenceRunnerWindow& window);
  ~TSequenceRunner() override;
  TSequenceRunner(const TSequenceRunner&) = delete;
  TSequenceRunner& operator=(const TSequenceRunner&) = delete;

  // --- Operations ---
  // Fills Tests from a sequence file; false (after its error box) when the file is
  // missing or unreadable.
  bool LoadTestSequenceFile(const std::string& path);
  // Checks one line of the file and makes the test of it, adjusted where the line asks
  // for too little or too much; false after the error box that says why.
  bool CheckSequenceTest(const TSequenceFileTest& line, TSequenceTest& test);
  // The "Execute" / "Stop" button.
  void ExecuteOrStop();
  void StartSequence();
  void StartTest(int n);
  void EndTest(const std::string& reason, bool goOn);
  void WriteTestResults(const std::string& reason);
  void StopSequence();
  // "Stop" pressed, or the window closed while running (reason: kManualStop or
  // kWindowClosedStop).
  void StopManually(const std::string& reason);
  void OnDisplayTimer();
  void OnTestTimer();
  void OnNextTestTimer();
  void SetResultSummary(const std::string& prefix);
  void ReadBroadcastDevice();
  // The "PROFILE:" start parameter among args; true when it names an existing file, whose
  // name without ".nts" is then in profileName.
  bool ReadProfileParameter(const std::vector<std::string>& args, std::string& profileName);
  // The lines of the broadcast device file, for the window's choice.
  std::vector<std::string> ReadBroadcastDeviceFile() const;
  // Who follows the run test by test (an unattended run on a console); null: nobody.
  void SetReport(TSequenceReportPort* report) { links_.Report = report ? report : &TNoRunnerPorts::Instance(); }

  // --- TResultsSequenceState ---
  bool SequenceRunning() const override { return Running; }
  int JudgedTestCount() const override { return Successful + Failed; }
  std::string SequenceName() const override;

  // --- State ---
  std::vector<TSequenceTest> Tests;
  bool Running = false;
  int CurrentTest = 0;
  int LoopCount = 0;
  LocalDateTime SequenceStart;
  LocalDateTime SequenceEnd;
  uint32_t TotalSeconds = 0;
  LocalDateTime TestStart;
  LocalDateTime TestEnd;
  uint32_t TestElapsed = 0;
  uint32_t SequenceElapsed = 0;
  std::string TestDescription;
  uint16_t Successful = 0;
  uint16_t Failed = 0;
  uint16_t LossFailures = 0;
  uint16_t DelayFailures = 0;
  uint16_t JitterFailures = 0;
  uint16_t NotCompleted = 0;
  uint16_t NoAnswer = 0;
  std::vector<std::string> AlarmText;
  bool Unattended = false;
  bool DiskWarningGiven = false;
  std::string BroadcastDeviceName;
  uint32_t BroadcastDeviceMaxLoad = 0;
  uint32_t PseudoLossThreshold = 0;
  uint32_t TypeDelay = 0;
  // The day of the last display update; unset (Year 0) until the first.
  LocalDateTime LogDay{0, 0, 0};

  // The timers, for the window and tests to look at.
  const Timer& DisplayTimer() const { return *displayTimer_; }
  const Timer& TestTimer() const { return *testTimer_; }
  const Timer& NextTestTimer() const { return *nextTestTimer_; }
  // The summary line last written.
  const std::string& ResultSummary() const { return summary_; }

 private:
  void SetUpAlarmText();
  void Publish();
  void ShowStatus();
  void MemoryTrace(const std::string& info);
  void EndUnattendedRun();
  // The runner stopped the sequence itself (why: the reason's text): the summary is told.
  void ReportStop(const std::string& why);
  // The test's single-test page, linked from its client cell (a test that asked for graphics
  // and had answers).
  void WriteTestPage();
  void ReportTest(const TSequenceTest& test, const std::string& resultText, const TReceiverStats& stats,
                  const TTestQuality& quality);
  void SendAlarm();
  // goOn: the last test ended normally (not by a sender that did not start).
  void EndOfPass(bool goOn);
  void LogLine(const std::string& text);
  // Seconds since the sequence's tick or the test's tick.
  double SecondsSince(uint64_t tick) const;
  std::string ProfileFileName() const;

  Services services_;
  TSequenceRunnerLinks links_;
  ProgramFolders folders_;
  TSequenceRunnerWindow& window_;
  std::unique_ptr<Timer> displayTimer_;
  std::unique_ptr<Timer> testTimer_;
  std::unique_ptr<Timer> nextTestTimer_;
  // The tick counts at the starts: elapsed times are measured on them, never on the
  // wall clock, so that a clock correction does not end a test.
  uint64_t sequenceStartTick_ = 0;
  uint64_t testStartTick_ = 0;
  std::string profileFile_;
  std::string deviceLine_;
  std::string summary_;
  bool mailDue_ = false;
  // A test is running (between its start and its end).
  bool testActive_ = false;
  // The current test's sender did not start: its figures are all zero.
  bool senderFailed_ = false;
  // The single-test page of the test last written (empty: none).
  std::string lastPage_;
  // The file the "PROFILE:" parameter named, for the sequence name it gave.
  std::string parameterName_;
  std::string parameterFile_;
};

}  // namespace corv
