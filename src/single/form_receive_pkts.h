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
// Round trips are measured twice: in milliseconds from the counter the frame carries
// (the figures of the window), and in microseconds from the time the sender kept for the
// frame (TSendTimes, given by SetSendTimes) to the capture's time stamp of its return.
// Only frames that give a millisecond delay give a microsecond one, and only when both
// times are known.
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
#include "single/host_ports.h"
#include "single/receiver_graphs.h"
#include "single/receiver_port.h"
#include "single/receiver_stats.h"
#include "single/send_times.h"
#include "single/sender_port.h"
#include "single/sequence_state.h"
#include "single/test_jobs_port.h"

namespace corv {

class TFormConf;

class TFormReceivePkts final : public Form,
                               public TFrameRecordSink,
                               public TReceiverPort,
                               private TReceiverCounterEvents {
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

  // The timer jobs the receiver switches and the sender whose destination type decides
  // the echo switch (each may be null: the receiver then works alone), and the program
  // around the single tests. Whether the sender runs it reads from the capture switch
  // Sending, which the sender keeps.
  void Connect(TTestJobsPort* jobs, TSenderPort* sender);
  void SetHost(const TSingleTestsHost& host) { host_ = host; }
  // The send times the own sender keeps (null: no round trips in microseconds).
  void SetSendTimes(const TSendTimes* times) { sendTimes_ = times; }

  // --- TReceiverPort ---
  void StartReceiving() override { BtnStartReceiveClick(); }
  void StopReceiving() override { BtnStopReceiveClick(); }
  bool TakeSomethingReceived() override;
  void SetStatisticsInterval(int seconds) override { SpinEditReceiverInterval.SetValue(seconds); }
  void SetEcho(bool on) override;
  void SetDelayChartUpdates(bool on) override { CheckBoxUpdateDelayChart.SetChecked(on); }
  void SetReceiverStatus(const std::string& text) override { StatusBar.SetCaption(text); }
  void SetEchoImage(bool echoOn) override { echoImageOn_ = echoOn; }
  bool ReceiverShown() const override { return Visible(); }
  void ShowReceiver() override { BringToFront(); }
  void HideReceiver() override { Hide(); }
  void CloseReceiver() override { FormClose(); }
  // The echo picture as the echo job left it.
  bool EchoImageOn() const { return echoImageOn_; }
  void SetGraphs(TReceiverGraphs* graphs) { graphs_ = graphs; }
  // The station whose frames the receiver counted last; NoMac before the first.
  TMacAddress PeerMac() const { return textMac_; }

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
  // "Store or View results": the test as a web page, and the pages saved before.
  MenuItem MenuItemStoreResults;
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
  void UpdateReceiverLabels() override;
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
  const TReceiverStats& Stats() const override { return counter_.Stats; }
  bool Running() const override { return counter_.Stats.Running; }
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
  TTestJobsPort* jobs_ = nullptr;
  TSenderPort* sender_ = nullptr;
  const TSendTimes* sendTimes_ = nullptr;
  TSingleTestsHost host_;
  bool echoImageOn_ = false;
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
