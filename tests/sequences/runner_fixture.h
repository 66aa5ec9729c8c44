/*
 * Builds a test bed in which the real sequence form (TFormProfileMode) runs against the real
 * results window, type table and configuration, while the sender, receiver and program-side ports
 * are doubles that record what they are asked. RunnerTest::SetUp creates the settings, type table,
 * results window, local network and capture fake, gathers them into TSequenceRunnerLinks and only
 * then constructs the form, so every link exists before the form sees it. A test writes a sequence
 * with WriteSequence, chooses the echo client's behaviour with EchoClientAnswers or
 * EchoClientSilent, drives the runner, and then checks the results table and log, the program log,
 * message boxes and the recorded port calls. The sender and the runner share one
 * TSequenceRunnerState: it is passed to the runner as Published and read by the sender before it
 * starts the receiver.
 */
#pragma once
// The sequence runner's window on virtual time with everything around it: a sender
// that starts (or refuses to) and starts the receiver with it as the real one does
// during a sequence, a receiver whose figures the test sets and that can "hear" the
// echo client on every look, the real results window with its table, log and the
// default test types' limits, a configuration window, the capture dispatch's counters,
// and recording fakes of the program, the scanner, the mail, the database and the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../results/results_window_fixture.h"
#include "common/text.h"
#include "config/local_network.h"
#include "frames/probe_frames.h"
#include "results/form_profile_results.h"
#include "results/program_log.h"
#include "results/result_settings.h"
#include "sequences/form_profile_editor.h"
#include "sequences/form_profile_mode.h"
#include "sequences/form_test_type_edit.h"
#include "sequences/results_window_link.h"
#include "sequences/sequence_runner.h"
#include "sequences/test_types.h"
#include "single/fake_capture_access.h"
#include "single/receiver_port.h"
#include "single/sender_port.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"

namespace corv::testing {

// Receiver double. Its figures are rebuilt from Preset on every start, and they only move after
// that when Answering is set.
class RunnerReceiver final : public TReceiverPort {
 public:
  // Only a reference to the clock is kept, so the clock must outlive the receiver; the fixture
  // passes its own virtual time.
  explicit RunnerReceiver(const Clock& clock) : clock_(clock) {}

  // What a test's start leaves in the figures (the counters of a test that went as the
  // test wants), and whether the echo client keeps answering: then every look at the
  // figures finds a frame that has just come in.
  TReceiverStats Preset;
  bool Answering = false;
  // The tick count after which the client stops answering.
  uint64_t AnswerUntilTick = UINT64_MAX;

  // Copies Preset and marks the receiver running. A receipt time and tick are stamped only when
  // the preset holds received frames, so a preset with FramesReceived 0 looks as if nothing has
  // come in yet. Each call is counted in Starts, whether the runner or the sender made it.
  void StartReceiving() override {
    Figures = Preset;
    Figures.Running = true;
    if (Figures.FramesReceived > 0) {
      Figures.LastReceiptTime = 1;
      Figures.LastReceiptTick = clock_.TickCount();
    }
    ++Starts;
  }
  void StopReceiving() override { Figures.Running = false; }
  bool Running() const override { return Figures.Running; }
  const TReceiverStats& Stats() const override {
    // Although the method is const, it writes through the mutable Figures. While answering and
    // running, the last receipt follows the clock but stops at AnswerUntilTick: with
    // AnswerUntilTick 3000 and the clock at 5000 it reads 3000, so the silence grows from there.
    // The default of UINT64_MAX never caps it.
    if (Answering && Figures.Running) Figures.LastReceiptTick = std::min(clock_.TickCount(), AnswerUntilTick);
    return Figures;
  }
  // Records the interval only; nothing in this double uses it.
  void SetStatisticsInterval(int seconds) override { Interval = seconds; }
  bool TakeSomethingReceived() override { return false; }
  void SetDelayChartUpdates(bool) override {}
  void SetEcho(bool) override {}
  void UpdateReceiverLabels() override {}
  void SetReceiverStatus(const std::string&) override {}
  void SetEchoImage(bool) override {}
  bool ReceiverShown() const override { return false; }
  void ShowReceiver() override {}
  void HideReceiver() override {}
  void CloseReceiver() override {}

  // Mutable so that Stats() can advance LastReceiptTick. Tests may also read or set the figures
  // directly.
  mutable TReceiverStats Figures;
  int Interval = 0;
  int Starts = 0;

 private:
  const Clock& clock_;
};

// Sender double. It records setups, refuses chosen starts and, like the real sender window, starts
// the receiver when a start succeeds during a sequence.
class RunnerSender final : public TSenderPort {
 public:
  RunnerSender(RunnerReceiver& receiver, TSequenceRunnerState& runner) : receiver_(receiver), runner_(runner) {}

  // Starts refused, counted from the first: each refused start says Error.
  std::vector<bool> Refuse;
  // Returned by LastSenderError. SetLastSenderError replaces it, so refused starts that come after
  // the replacement report the new text.
  std::string Error = "Couldn´t reach IP-Address \"10.0.0.9\".";

  // Every setup is kept in order. Tos keeps the last TosByte that was given, and setups without
  // one leave it unchanged.
  void SetUpTest(const TSenderTestSetup& setup) override {
    Setups.push_back(setup);
    if (setup.TosByte) Tos = *setup.TosByte;
  }
  // Before any setup this is a default-constructed setup; after that it is the newest one.
  TSenderTestSetup TestSetup() const override { return Setups.empty() ? TSenderTestSetup{} : Setups.back(); }
  bool StartSending() override {
    // n is the index of this attempt, taken before the increment. With Refuse {false, true}, the
    // first start succeeds, the second is refused, and the third and later ones succeed because
    // they lie past the end of the vector.
    const std::size_t n = Starts++;
    if (n < Refuse.size() && Refuse[n]) {
      Sending = false;
      return false;
    }
    Sending = true;
    // As the sender window does while a sequence runs.
    if (runner_.Running) receiver_.StartReceiving();
    return true;
  }
  void StopSending() override { Sending = false; }
  bool SenderRunning() const override { return Sending; }
  const std::string& LastSenderError() const override { return Error; }
  // Always reports zero frames sent, whatever has run.
  uint32_t FramesSent() const override { return 0; }
  bool IpDestinationType() const override { return false; }
  bool SenderShown() const override { return false; }
  void ShowSender() override {}
  void HideSender() override {}
  void CloseSender() override {}
  void SetActivityPhase(int) override {}
  void MeasureLoopSpeed() override { ++LoopSpeedMeasured; }
  void SetLastSenderError(const std::string& text) override { Error = text; }
  // Keeps only the last lock state that was asked for.
  void LockForSequence(bool locked) override { Locked = locked; }

  std::vector<TSenderTestSetup> Setups;
  std::size_t Starts = 0;
  bool Sending = false;
  int Tos = -1;
  int LoopSpeedMeasured = 0;
  bool Locked = false;

 private:
  RunnerReceiver& receiver_;
  TSequenceRunnerState& runner_;
};

// One object serves as the program, scanner, mail, database, page, report and disk ports. Simple
// actions go into Calls in order, and each kind of data goes into a vector of its own.
class RecordingRunnerPorts final : public TRunnerProgramPort,
                                   public TScannerWindowPort,
                                   public TAlarmMailPort,
                                   public TDatabaseExportPort,
                                   public TSingleTestPagePort,
                                   public TSequenceReportPort,
                                   public TDiskSpace {
 public:
  // Modal and non-modal requests are recorded as different strings so tests can tell them apart.
  void ShowSettings(bool modal) override { Calls.push_back(modal ? "ShowSettings(modal)" : "ShowSettings"); }
  void ToggleProgramLog() override { Calls.push_back("ToggleProgramLog"); }
  void OpenTestWithEchoWindows() override { Calls.push_back("OpenTestWithEchoWindows"); }
  void SetMainWindowEnabled(bool enabled) override { MainEnabled = enabled; }
  void EndProgram() override { Calls.push_back("EndProgram"); }
  // Fixed names, so text built from them stays the same from run to run.
  std::string DomainOrWorkgroup() const override { return "LABNET"; }
  std::string LocalHostName() const override { return "station1"; }
  void ShowScanner() override { Calls.push_back("ShowScanner"); }
  void RunAutomaticScan(bool clearTable) override {
    Calls.push_back(clearTable ? "RunAutomaticScan(clear)" : "RunAutomaticScan");
  }
  void ShowSequenceGenerator() override { Calls.push_back("ShowSequenceGenerator"); }
  void SendAlarmMail(const std::string& subject, const std::vector<std::string>& body) override {
    Mails.push_back({subject, body});
  }
  void ExportTestToDatabase(const TDatabaseTestRecord& record) override { Exported.push_back(record); }
  std::string WriteSingleTestPage(const std::string& folder, const std::string& prefix, const std::string& title,
                                  const TSingleTestPageOptions& options, const std::string& infoText) override {
    Pages.push_back({folder, prefix, title, options, infoText});
    // The call is recorded even when it fails. With PageFails the result is an empty string;
    // otherwise it is folder + "/" + prefix + "RESULTS.HTML", e.g. folder "out" and prefix "T1_"
    // give "out/T1_RESULTS.HTML".
    return PageFails ? std::string() : folder + "/" + prefix + "RESULTS.HTML";
  }
  void TestFinished(const TFinishedTest& test) override { Finished.push_back(test); }
  void SequenceEnded(const std::string& summary, bool ranToEnd) override {
    // The prefix tells whether the sequence ran to its end or was stopped, e.g. "stop: " plus the
    // summary.
    Ended.push_back((ranToEnd ? "end: " : "stop: ") + summary);
  }
  // Although it is const, it logs each asked path into the mutable Asked, then returns FreeKb as
  // set; nullopt stands for an unknown amount.
  std::optional<uint64_t> FreeKilobytes(const std::string& path) const override {
    Asked.push_back(path);
    return FreeKb;
  }

  std::vector<std::string> Calls;
  bool MainEnabled = true;
  std::vector<std::pair<std::string, std::vector<std::string>>> Mails;
  std::vector<TDatabaseTestRecord> Exported;
  struct PageCall {
    std::string Folder, Prefix, Title;
    TSingleTestPageOptions Options;
    std::string Info;
  };
  std::vector<PageCall> Pages;
  bool PageFails = false;
  std::vector<TFinishedTest> Finished;
  std::vector<std::string> Ended;
  // Large by default; tests lower it, or set nullopt, to check low or unknown disk space.
  std::optional<uint64_t> FreeKb = 50'000'000;
  mutable std::vector<std::string> Asked;
};

class RunnerTest : public ConfiguredWindowTest {
 protected:
  // The first line of a sequence file: eleven column names joined by '|'. WriteSequence adds the
  // numbered rows below it.
  static constexpr const char* kHeader =
      "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|Graphics";

  // The order matters. Folders exist before the type table and log use them, the log is installed
  // before the form is built, the configuration window is opened before its fields are set, and
  // the results window needs the types, settings and store before it is handed to the links.
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    // TearDown resets this as well, so each test starts and ends with a TOS byte of 0.
    SetTosByte(0);
    std::filesystem::create_directories(folders_.ProfilesDir);
    std::filesystem::create_directories(folders_.ConfigDir);
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    OpenConf();
    // Results go to the temp results folder. Per-test text files and opening results automatically
    // are switched off, and tests turn them on where they need them.
    conf_->EditProfileResultsDirectory.SetText(folders_.ResultsDir);
    conf_->CheckBoxSaveResultsAfterEachTestToText.SetChecked(false);
    conf_->CheckBoxAutoOpenResults.SetChecked(false);
    resultSettings_.ProfileResultsDirectory = folders_.ResultsDir;
    types_ = std::make_unique<TTestTypeTable>(services_, folders_.ConfigDir + "TEST_TYPES.CSV");
    typeEditor_ = std::make_unique<TFormTestTypeEdit>(services_, *types_);
    store_ = std::make_unique<FileSettingsAccess>(TempPath("store.ini"));
    results_ = std::make_unique<TFormProfileResults>(services_, *types_, resultSettings_, status_, *store_, "Corv 1.0");
    resultsLink_ = std::make_unique<TResultsWindowLink>(*results_);
    local_ = std::make_unique<TLocalNetwork>(adapterState_);
    // The station's own address, 192.168.1.10.
    local_->OwnIp = TIpAddress{{192, 168, 1, 10}};
    capture_ = std::make_unique<FakeCaptureAccess>(services_);

    TSequenceRunnerLinks links;
    links.Sender = &sender_;
    links.Receiver = &receiver_;
    links.Capture = capture_.get();
    links.Published = &published_;
    links.Results = results_.get();
    links.ResultsWindow = resultsLink_.get();
    links.TestTypes = types_.get();
    links.Conf = conf_.get();
    links.Local = local_.get();
    // ports_ fills the six port links by itself, so a single object holds every recorded call.
    links.Disk = &ports_;
    links.Program = &ports_;
    links.Page = &ports_;
    links.Database = &ports_;
    links.Mail = &ports_;
    links.Report = &ports_;
    editorHost_ = std::make_unique<TNoProfileEditorHost>(folders_.ConfigDir, folders_.ProfilesDir);
    editor_ = std::make_unique<TFormProfileEditor>(services_, *types_, *typeEditor_, *editorHost_);
    form_ = std::make_unique<TFormProfileMode>(services_, links, folders_, *editor_, ports_);
    // The results window keeps a pointer to the form's runner. TearDown clears it first, before
    // the form is destroyed.
    results_->SetSequenceState(&form_->Runner());
  }

  // Teardown runs roughly in reverse order of SetUp. The program log is uninstalled before it is
  // destroyed so that nothing writes to a freed log.
  void TearDown() override {
    results_->SetSequenceState(nullptr);
    form_.reset();
    editor_.reset();
    results_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    SetTosByte(0);
    ConfiguredWindowTest::TearDown();
  }

  TSequenceRunner& runner() { return form_->Runner(); }

  // A line of a sequence file: client, mode, test type, length, delay, duration, cancel
  // time, connections, DSCP, graphics.
  static std::string Line(const std::string& client, const std::string& mode = "ICMP",
                          const std::string& duration = "10", const std::string& cancel = "5",
                          const std::string& type = "G.711 (20ms)", const std::string& length = "207",
                          const std::string& delay = "20", const std::string& connections = "1",
                          const std::string& dscp = "0", const std::string& graphics = "") {
    return client + "|" + mode + "|" + type + "|" + length + "|" + delay + "|" + duration + "|" + cancel + "|" +
           connections + "|" + dscp + "|" + graphics;
  }
  // Writes the sequence file name (".nts" added) into the profiles folder and makes it
  // the window's sequence.
  void WriteSequence(const std::string& name, const std::vector<std::string>& lines) {
    // Lines end in CRLF, and each row starts with its number, from 1, to fill the "#" column.
    std::string text = std::string(kHeader) + "\r\n";
    int n = 1;
    for (const std::string& l : lines) text += std::to_string(n++) + "|" + l + "\r\n";
    WriteFile(folders_.ProfilesDir + name + ".nts", text);
    // The name goes into the form without the extension.
    form_->EditProfilename.SetText(name);
  }
  // Figures of a test that meets the limits of "G.711 (20ms)".
  void EchoClientAnswers(uint32_t ok = 500, uint32_t lost = 0) {
    receiver_.Preset = TReceiverStats{};
    receiver_.Preset.FramesReceived = ok;
    receiver_.Preset.FramesLost = lost;
    receiver_.Preset.MinDelay = 2;
    receiver_.Preset.AvgDelay = 5;
    receiver_.Preset.MaxDelay = 9;
    receiver_.Preset.AvgJitter = 1;
    receiver_.Preset.MaxJitter = 3;
    receiver_.Answering = true;
  }
  // With zero figures and no answering, the next start leaves no receipt stamped, as
  // StartReceiving does when FramesReceived is 0.
  void EchoClientSilent() {
    receiver_.Preset = TReceiverStats{};
    receiver_.Answering = false;
  }

  // Returns a copy, so later log lines do not change a list the test already holds.
  std::vector<std::string> ResultLog() const {
    const auto& lines = results_->Log.Lines();
    return {lines.begin(), lines.end()};
  }
  bool ResultLogHas(const std::string& line) const {
    const std::vector<std::string> lines = ResultLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // A cell of test row n (from 1).
  std::string Cell(int n, int column) const { return results_->Table.Cell(column, n); }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }
  // The texts of the message boxes, in the order they were shown.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : dialogs_.Messages) texts.push_back(m.Text);
    return texts;
  }

  std::unique_ptr<ProgramLog> log_;
  TSequenceRunnerState published_;
  // time_ belongs to the base fixture and is already constructed here.
  RunnerReceiver receiver_{time_};
  // Declared after receiver_ and published_ so that both exist when the sender takes references to
  // them.
  RunnerSender sender_{receiver_, published_};
  RecordingRunnerPorts ports_;
  TResultSettings resultSettings_;
  NoStatus status_;
  TAdapterState adapterState_;
  std::unique_ptr<TTestTypeTable> types_;
  std::unique_ptr<TFormTestTypeEdit> typeEditor_;
  std::unique_ptr<FileSettingsAccess> store_;
  std::unique_ptr<TFormProfileResults> results_;
  std::unique_ptr<TResultsWindowLink> resultsLink_;
  std::unique_ptr<TLocalNetwork> local_;
  std::unique_ptr<FakeCaptureAccess> capture_;
  std::unique_ptr<TNoProfileEditorHost> editorHost_;
  std::unique_ptr<TFormProfileEditor> editor_;
  std::unique_ptr<TFormProfileMode> form_;
};

}  // namespace corv::testing
