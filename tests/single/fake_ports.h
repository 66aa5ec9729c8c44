#pragma once
// Fakes of the ports the single-test windows call, each recording what it was asked, so
// that a test can check who was told what and in which order. Calls go into one shared
// list as their names ("StartReceiving", "SetMainMenuLocked(1)", ...), lines and
// pictures into lists of their own.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "single/host_ports.h"
#include "single/min_delay_test_port.h"
#include "single/receiver_port.h"
#include "single/sender_port.h"
#include "single/test_jobs_port.h"

namespace corv::testing {

// Each job appends one fixed name; only EndFileReception varies it, adding "(delete)" when told to
// delete the file.
class RecordingJobs final : public TTestJobsPort {
 public:
  // Keeps only a reference, so the caller's vector must outlive this object.
  explicit RecordingJobs(std::vector<std::string>& calls) : calls_(calls) {}
  void ApplyEchoSwitch() override { calls_.push_back("ApplyEchoSwitch"); }
  void StartFrameRecordTimer() override { calls_.push_back("StartFrameRecordTimer"); }
  void StopEchoAndFrameRecordTimers() override { calls_.push_back("StopEchoAndFrameRecordTimers"); }
  void EndFileReception(bool deleteFile) override {
    calls_.push_back(deleteFile ? "EndFileReception(delete)" : "EndFileReception");
  }
  void StartAnimation() override { calls_.push_back("StartAnimation"); }
  void StopAnimationIfIdle() override { calls_.push_back("StopAnimationIfIdle"); }

 private:
  std::vector<std::string>& calls_;
};

// The program around the single tests.
class RecordingHost final : public TMainWindowPort,
                            public TNetworkConfigPort,
                            public TFrameNumLogPort,
                            public TResultsLogPort,
                            public TScannerPort {
 public:
  explicit RecordingHost(std::vector<std::string>& calls) : calls_(calls) {}

  // Points all five port slots at this one object, so a single recorder stands in for the main
  // window, the network configuration, both logs and the scanner.
  TSingleTestsHost Ports() {
    TSingleTestsHost ports;
    ports.Main = this;
    ports.NetworkConfig = this;
    ports.FrameNumLog = this;
    ports.ResultsLog = this;
    ports.Scanner = this;
    return ports;
  }

  void ResetMainButtons() override { calls_.push_back("ResetMainButtons"); }
  // Pictures go to their own list, not into the shared call names.
  void SetMainButtonPictures(const TMainButtonPictures& pictures) override { Pictures.push_back(pictures); }
  void SetMainMenuLocked(bool locked) override {
    calls_.push_back(std::string("SetMainMenuLocked(") + (locked ? "1" : "0") + ")");
  }
  void SetApplicationTitle(const std::string& title) override { Title = title; }
  void ShowNetworkConfigModal() override { calls_.push_back("ShowNetworkConfigModal"); }
  // Records the call and always reports that no gateway was resolved.
  bool ResolveGateway() override {
    calls_.push_back("ResolveGateway");
    return false;
  }
  // Replaces the whole log with just the header, so after a clear the first element is the header
  // line.
  void ClearFrameNumLog(const std::string& header) override { FrameNumLog = {header}; }
  void AddFrameNumLogLine(const std::string& line) override { FrameNumLog.push_back(line); }
  void ShowFrameNumLog() override { calls_.push_back("ShowFrameNumLog"); }
  void AddResultLogLine(const std::string& line) override { ResultLog.push_back(line); }
  // Answers with ScannedMac, which stays empty unless a test sets it.
  std::optional<TMacAddress> LookupScannedMac(const TIpAddress&) override {
    calls_.push_back("LookupScannedMac");
    return ScannedMac;
  }

  std::vector<TMainButtonPictures> Pictures;
  std::string Title;
  std::vector<std::string> FrameNumLog;
  std::vector<std::string> ResultLog;
  std::optional<TMacAddress> ScannedMac;

 private:
  std::vector<std::string>& calls_;
};

// The receiver as the sender and the timer jobs see it.
class FakeReceiver final : public TReceiverPort {
 public:
  explicit FakeReceiver(std::vector<std::string>& calls) : calls_(calls) {}

  void StartReceiving() override {
    calls_.push_back("StartReceiving");
    Receiving = true;
  }
  void StopReceiving() override {
    calls_.push_back("StopReceiving");
    Receiving = false;
  }
  bool Running() const override { return Receiving; }
  const TReceiverStats& Stats() const override { return Figures; }
  // Hands out the flag and resets it, so a second call reads false until a test sets it again.
  bool TakeSomethingReceived() override { return std::exchange(SomethingReceived, false); }
  void SetStatisticsInterval(int seconds) override { Interval = seconds; }
  void SetDelayChartUpdates(bool on) override { DelayChart = on; }
  void SetEcho(bool on) override { calls_.push_back(on ? "SetEcho(1)" : "SetEcho(0)"); }
  void UpdateReceiverLabels() override { calls_.push_back("UpdateReceiverLabels"); }
  void SetReceiverStatus(const std::string& text) override { Statuses.push_back(text); }
  void SetEchoImage(bool echoOn) override { EchoImage = echoOn; }
  bool ReceiverShown() const override { return Shown; }
  // Showing and hiding only change Shown and record nothing, unlike CloseReceiver.
  void ShowReceiver() override { Shown = true; }
  void HideReceiver() override { Shown = false; }
  void CloseReceiver() override {
    calls_.push_back("CloseReceiver");
    Shown = false;
  }

  bool Receiving = false;
  bool Shown = false;
  bool SomethingReceived = false;
  bool DelayChart = false;
  int Interval = 0;
  // Empty until SetEchoImage is called, which lets a test tell "never set" apart from "set off".
  std::optional<bool> EchoImage;
  std::vector<std::string> Statuses;
  TReceiverStats Figures;

 private:
  std::vector<std::string>& calls_;
};

// The sender as the receiver and the timer jobs see it.
class FakeSender final : public TSenderPort {
 public:
  // Keeps no call list; a test reads the fields below instead.
  void SetUpTest(const TSenderTestSetup& setup) override { Setup = setup; }
  TSenderTestSetup TestSetup() const override { return Setup; }
  // Sets Sending and returns it, so starting never fails.
  bool StartSending() override { return Sending = true; }
  void StopSending() override { Sending = false; }
  bool SenderRunning() const override { return Sending; }
  const std::string& LastSenderError() const override { return Error; }
  uint32_t FramesSent() const override { return Sent; }
  bool IpDestinationType() const override { return IpDestination; }
  bool SenderShown() const override { return Shown; }
  void ShowSender() override { Shown = true; }
  void HideSender() override { Shown = false; }
  // Closing both hides the sender and ends its sending.
  void CloseSender() override { Shown = Sending = false; }
  void SetActivityPhase(int phase) override { Phases.push_back(phase); }
  void MeasureLoopSpeed() override { ++LoopSpeedMeasured; }
  void SetLastSenderError(const std::string& text) override { Error = text; }
  void LockForSequence(bool locked) override { Locked = locked; }

  TSenderTestSetup Setup;
  bool Sending = false;
  bool Shown = false;
  bool IpDestination = false;
  uint32_t Sent = 0;
  std::string Error;
  std::vector<int> Phases;
  int LoopSpeedMeasured = 0;
  bool Locked = false;
};

}  // namespace corv::testing
