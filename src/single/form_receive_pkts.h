#pragma once
// The receiver window (caption "Corvameter Packet Receiver"): it turns the frame
// records of the capture dispatch into the figures of a test (received, lost, gaps,
// delay, jitter, distributions, broadcast load, pseudo loss), shows them since the
// start and per interval, feeds the graphs and keeps them in TReceiverStats for the
// sequence runner and the results. It also owns the echo switch CheckBoxEcho.
//
// The capture dispatch reads the capture switches Counting and EchoOn on the capture
// thread; this window owns both and keeps them equal to its running state and
// CheckBoxEcho at every change. BoxResets and EchoedFrames are counted by the capture
// and echo threads in the reception state (Switches().Reception) and copied into the
// statistics when shown.
//
// Frame records reach ProcessFrameRecord from the frame-record job, which drains the
// queue and drops records whose length field differs from their wire length.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/settings.h"
#include "packet/frame_queues.h"
#include "single/capture_access.h"
#include "single/frame_record_sink.h"
#include "single/receiver_graphs.h"
#include "single/receiver_stats.h"
#include "single/sequence_state.h"

namespace corv {

class TFormConf;

// The receiver's calls into other windows; an empty hook is skipped.
struct TReceiverLinks {
  // The echo switch: the echo timer runs exactly when CheckBoxEcho is checked and the
  // receiver runs.
  std::function<void()> ApplyEchoSwitch;
  // Starts the 25 ms job that drains the frame-number queue.
  std::function<void()> StartFrameRecordTimer;
  // Stops the echo timer and the frame-record job (the window is closed).
  std::function<void()> StopEchoAndFrameRecordTimers;
  // Ends a file reception, deleting the file when asked.
  std::function<void(bool deleteFile)> EndFileReception;
  std::function<void()> StartAnimation;
  // Stops the activity animation when the sender is idle too.
  std::function<void()> StopAnimationIfIdle;
  // The main window's buttons back to their idle pictures.
  std::function<void()> ResetMainButtons;
  // The frame-number log window: emptied with a first line, and one line added.
  std::function<void(const std::string& header)> ClearFrameNumLog;
  std::function<void(const std::string& line)> AddFrameNumLogLine;
  std::function<void()> ShowFrameNumLog;
  // A line of the results log (test sequences).
  std::function<void(const std::string& line)> AddResultLogLine;
  // Default: the capture switch Sending.
  std::function<bool()> SenderRunning;
  // Default: the capture switch EchoOnly.
  std::function<bool()> EchoOnlyMode;
  // The sender's destination type is IP-Ping or IP-UDP: no echo switch then.
  std::function<bool()> IpDestinationType;
  // After every start and stop.
  std::function<void()> OnRunningChanged;
};

class TFormReceivePkts final : public Form, public TFrameRecordSink, private TReceiverCounterEvents {
 public:
  static constexpr const char* FrameNumLogHeader = "Received Frame numbers:";
  // Lines the frame-number log takes before it is started anew.
  static constexpr int FrameNumLogMaxLines = 1000;
  static constexpr uint32_t DisplayIntervalMs = 1000;
  static constexpr uint32_t BroadcastRateIntervalMs = 100;
  static constexpr int WindowHeight = 530;
  static constexpr int EchoGroupHeight = 30;

  TFormReceivePkts(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
                   TSequenceRunnerState& runner, TDetermineDelayState& determineDelay);
  ~TFormReceivePkts() override;

  void SetLinks(TReceiverLinks links);
  void SetGraphs(TReceiverGraphs* graphs) { graphs_ = graphs; }

  // --- Controls ---
  Label LblReceiverState;
  Button BtnStartReceive;
  Button BtnStopReceive;
  Button BtnHelp;
  Label GroupBoxEcho;
  CheckBox CheckBoxEcho;
  SpinEdit SpinEditReceiverInterval;
  CheckBox CheckBoxUpdateDelayChart;
  MenuItem MenuItemLogFrameNumbers;
  MenuItem MenuItemLogTimeDelay;
  MenuItem MenuItemShowFrameNumLog;
  Button BtnGraphReceivedPercentage;
  Button BtnGraphReceivedSequence;
  Button BtnGraphPacketDelays;
  Button BtnGraphJitterPerInterval;
  Button BtnGraphDelayPerInterval;
  Button BtnGraphDelayAndJitterDistribution;
  // Since the start (display tick).
  Label LblBoxResets;
  Label LblFramesThisTick;
  Label LblLastFrameLength;
  Label LblLastFrameNumber;
  Label LblSource;
  Label LblEchoedFrames;
  Label LblFramesReceived;
  Label LblFramesLost;
  Label LblMaxLostInARow;
  Label LblLastLostInARow;
  // Percentage received (0..100) since the start and in the last interval.
  Gauge GaugeReceived;
  Gauge GaugeIntervalReceived;
  Label LblLastDelay;
  Label LblMinDelay;
  Label LblMaxDelay;
  Label LblAvgDelay;
  Label LblConnection;
  // Last interval (interval close).
  Label LblInterval;
  Label LblIntervalReceived;
  Label LblIntervalLost;
  Label LblIntervalMaxLostInARow;
  Label LblIntervalLastLostInARow;
  Label LblIntervalMinJitter;
  Label LblIntervalMaxJitter;
  Label LblIntervalAvgJitter;
  Label StatusBar;

  // --- Handlers and operations ---
  void BtnStartReceiveClick();
  void BtnStopReceiveClick();
  void CheckBoxEchoClick();
  void ProcessFrameRecord(const TFrameRecord& record) override;
  void FlushSequenceWindow() { counter_.FlushSequenceWindow(); }
  void UpdateReceiverLabels();
  // The display tick (every second while the window is shown).
  void TimerDisplayTimer();
  // The timed interval close (with graph points).
  void TimerIntervalTimer();
  void TimerBroadcastRateTimer();
  // An interval close; graph points only for the timed one.
  void CloseInterval(bool graphPoints);
  // Closing the window (not only hiding it).
  void FormClose();

  // --- State for other windows ---
  TReceiverStats& Stats() { return counter_.Stats; }
  const TReceiverStats& Stats() const { return counter_.Stats; }
  bool Running() const { return counter_.Stats.Running; }
  const TReceiverCounter& Counter() const { return counter_; }
  Timer* TimerDisplay() const { return timerDisplay_.get(); }
  Timer* TimerInterval() const { return timerInterval_.get(); }
  Timer* TimerBroadcastRate() const { return timerBroadcastRate_.get(); }

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  // TReceiverCounterEvents
  void SequenceGap(uint32_t gap) override;
  void MissingFrames(uint32_t gap, uint32_t okRun) override;

  bool SenderRunning() const;
  bool EchoOnlyMode() const;
  void SetRunning(bool running);
  void ApplyInterval();
  void AutoOpenGraphs();
  void ShowDistributions();
  void ClearFrameNumLog();
  void SetEchoGroupVisible(bool visible);
  void UpdateSourceText(const TFrameRecord& record);
  std::string Now() const;

  Services services_;
  TCaptureAccess& access_;
  TFormConf& conf_;
  TSettings& settings_;
  TSequenceRunnerState& runner_;
  TDetermineDelayState& determineDelay_;
  TReceiverLinks links_;
  TReceiverGraphs* graphs_ = nullptr;
  TReceiverCounter counter_;
  std::unique_ptr<Timer> timerDisplay_;
  std::unique_ptr<Timer> timerInterval_;
  std::unique_ptr<Timer> timerBroadcastRate_;
  SettingsRegistration registration_;
  // The source SourceText was made from (it is made anew only when the source changes).
  TMacAddress textMac_ = NoMac;
  TIpAddress textIp_ = NoIp;
  bool textValid_ = false;
  // The echo switch is offered (not for IP destination types).
  bool echoAllowed_ = true;
  int frameNumLogLines_ = 0;
};

}  // namespace corv
