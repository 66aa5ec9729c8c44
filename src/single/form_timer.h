#pragma once
// The invisible timer holder (TFormTimer, caption "FormForTimers"): the periodic jobs
// that move work from the capture thread's queues to the rest of the program.
//
//   TimerSendEcho      its own periodic thread, every SpinEditMaxEchoDelay ms: sends the
//                      queued echo frames back (the MAC addresses were already exchanged
//                      by the dispatch).
//   TimerFrameNoQueue  window thread, 25 ms: drains the frame records into the receiver.
//   TimerReceiveFile   window thread, 100 ms: writes a file sent in test frames below
//                      ProgramDir "RcvFiles/".
//   TimerAnimation     window thread, 100 ms: the activity images.
//
// The window works without any view and without the other windows: without the
// receiver and sender ports it takes their running state from the capture switches
// Counting and Sending, and the own MAC address from the dispatch.
//
// Threads: TimerSendEchoTimer runs on the echo thread and touches only the echo queue,
// the adapter's echo send, EchoedFrames and EchoSendFailures; it posts the title and
// status update (and the report of refused frames) to the window thread. Everything
// else is window thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/local_network.h"
#include "frames/eth_addr.h"
#include "packet/frame_queues.h"
#include "single/capture_access.h"
#include "single/frame_record_sink.h"
#include "single/host_ports.h"
#include "single/periodic_thread.h"
#include "single/receiver_port.h"
#include "single/sender_port.h"
#include "single/sequence_state.h"
#include "single/test_jobs_port.h"

namespace corv {

class TFormConf;

class TFormTimer final : public Form, public TTestJobsPort {
 public:
  static constexpr uint32_t FrameNoQueueIntervalMs = 25;
  static constexpr uint32_t ReceiveFileIntervalMs = 100;
  static constexpr uint32_t AnimationIntervalMs = 100;
  static constexpr int AnimationPhases = 11;
  static constexpr const char* ReceiveFolder = "RcvFiles/";
  static constexpr const char* IdleTitle = "Corvameter";
  // Echo frames the adapter refused are reported in the program log: the first at once,
  // then at most one line per this many ms while failures go on, each with the count
  // since the line before, and the rest when the echo stops.
  static constexpr uint64_t EchoFailureReportIntervalMs = 60000;

  // programDir ends with "/". Takes over the dispatch's OnStartFrame (calling the
  // handler that was there before) until destroyed.
  TFormTimer(const Services& services, TCaptureAccess& access, TFrameRecordSink& receiver, TFormConf& conf,
             TSequenceRunnerState& runner, std::string programDir);
  ~TFormTimer() override;

  // The receiver and sender the jobs report to, and the station's addresses (each may
  // be null), and the program around the single tests.
  void Connect(TReceiverPort* receiver, TSenderPort* sender, const TLocalNetwork* local);
  void SetHost(const TSingleTestsHost& host) { host_ = host; }

  // The receiver's status text as the timer jobs and the last start frame left it, and
  // whether the file-receive timer (TimerReceiveFile) runs for a file reception.
  const std::string& ReceiverStatusText() const { return receiverStatusText_; }
  bool TimerReceiveFileEnabled() const { return timerReceiveFileEnabled_; }

  // ---- Echo ----

  // The receiver's CheckBoxEcho handler, also run at receiver start and stop: the echo
  // thread runs exactly while CheckBoxEcho is checked and the receiver runs.
  void ApplyEchoSwitch() override;
  // The echo period in ms (the setting SpinEditMaxEchoDelay); applied at once, also to a
  // running echo thread. Values outside 1..1000 are clamped.
  void SetEchoInterval(int ms);
  uint32_t EchoIntervalMs() const { return echoIntervalMs_; }
  bool EchoTimerRunning() const { return echoThread_.Running(); }
  // One tick of TimerSendEcho (the echo thread; tests call it directly): sends every
  // queued echo frame while the adapter is open and CheckBoxEcho is checked, counting
  // each in EchoedFrames and a refused one also in EchoSendFailures.
  void TimerSendEchoTimer();

  // ---- Frame records ----

  void StartFrameRecordTimer() override;
  void StopFrameRecordTimer();
  bool FrameRecordTimerRunning() const { return timerFrameNoQueue_->Active(); }
  void TimerFrameNoQueueTimer();

  // ---- File reception ----

  void TimerReceiveFileTimer();
  bool ReceiveFileTimerRunning() const { return timerReceiveFile_->Active(); }
  // Creates the receive folder and the file for the transfer name of the last start
  // frame (renamed to .000, .001, ... when the name is taken). False when it could not
  // be created.
  bool OpenReceiveFile();
  // Ends a file reception: FileTransferActive cleared, the timer stopped, the file
  // closed and, when asked, deleted. Harmless when no reception runs.
  void EndFileReception(bool deleteFile) override;

  const std::string& ReceiveFilePath() const { return receiveFilePath_; }
  uint32_t ReceiveFileSize() const { return receiveFileSize_; }
  uint64_t BytesWritten() const { return bytesWritten_; }
  bool FirstBlock() const { return firstBlock_; }
  uint16_t LastBlockNumber() const { return lastBlockNumber_; }

  // ---- Animation ----

  // Starts the animation when the setting CheckBoxAnimation is checked.
  void StartAnimation() override;
  // Stops it when neither the sender nor the receiver runs.
  void StopAnimationIfIdle() override;
  // The configuration window's switch: starts or stops the animation timer as it is.
  void SetAnimationTimer(bool run);
  bool AnimationRunning() const { return timerAnimation_->Active(); }
  int AnimationPhase() const { return animationPhase_; }
  void TimerAnimationTimer();

  // Disables all four timers (shut-down).
  void StopTimers();
  // The receiver window is closed: the echo thread and the frame-record job stop.
  void StopEchoAndFrameRecordTimers() override;

 private:
  bool ReceiverRunning() const;
  bool SenderRunning() const;
  TMacAddress OwnMac() const;
  void SetReceiverStatus(const std::string& text);
  void SetTitle(const std::string& text);
  void StopReceiver();
  void OnStartFrame(bool fileReception);
  void StopEchoThread();
  void PostEchoDisplay();
  void ShowEchoDisplay(uint32_t generation);
  // Window thread: the program-log line on refused echo frames (see
  // EchoFailureReportIntervalMs); final reports whatever is left, whenever.
  void ReportEchoFailures(bool final);
  // One entry of the file queue; false when the job ends for this tick.
  bool ReceiveFileBlock(const TFileFrame& block);
  // A defective block: logged; true when the reception was cancelled for it.
  bool BlockProblem(const std::string& problem);
  void CloseReceiveFile();

  Services services_;
  TCaptureAccess& access_;
  TFrameRecordSink& records_;
  TFormConf& conf_;
  TSequenceRunnerState& runner_;
  std::string programDir_;
  TReceiverPort* receiver_ = nullptr;
  TSenderPort* sender_ = nullptr;
  const TLocalNetwork* local_ = nullptr;
  TSingleTestsHost host_;
  std::function<void(bool)> previousOnStartFrame_;
  std::string receiverStatusText_;
  bool timerReceiveFileEnabled_ = false;

  TPeriodicThread echoThread_;
  uint32_t echoIntervalMs_ = 50;
  std::unique_ptr<Timer> timerFrameNoQueue_;
  std::unique_ptr<Timer> timerReceiveFile_;
  std::unique_ptr<Timer> timerAnimation_;
  bool frameJobRunning_ = false;

  // The title and status update the echo thread asked for and the window thread has
  // not shown yet; posted work checks alive_ so that it never outlives the window.
  std::atomic<bool> echoDisplayPending_{false};
  std::atomic<uint32_t> echoGeneration_{0};
  std::shared_ptr<TFormTimer*> alive_;
  // Refused echo frames: the count the last program-log line covered, and when it was
  // written (tick count) in this echo run.
  uint32_t echoFailuresReported_ = 0;
  bool echoFailureReported_ = false;
  uint64_t echoFailureReportedAt_ = 0;

  // The source of the last start frame the frame-record job saw.
  TMacAddress startFrameSource_ = NoMac;

  // File reception.
  int fileFd_ = -1;
  std::string receiveFilePath_;
  std::string receiveFileName_;  // the created file's name, without the folder
  std::string transferName_;     // as the start frame gave it
  uint32_t receiveFileSize_ = 0;
  uint64_t bytesWritten_ = 0;
  bool firstBlock_ = true;
  uint16_t lastBlockNumber_ = 0;

  int animationPhase_ = 0;
};

}  // namespace corv
