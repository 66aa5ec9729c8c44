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
// The window works without any view and without the other windows: each link in
// TTimerLinks is optional, and an empty one is skipped (or falls back to the shared
// flags of TCaptureSwitches where the Links say so).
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
#include "frames/eth_addr.h"
#include "packet/frame_queues.h"
#include "single/capture_access.h"
#include "single/frame_record_sink.h"
#include "single/periodic_thread.h"
#include "single/sequence_state.h"

namespace corv {

class TFormConf;

// The pictures of the main window's four big buttons during the animation.
enum class TButtonPicture : uint8_t { Normal, Green, Red, Grey };

struct TMainButtonPictures {
  TButtonPicture Sender = TButtonPicture::Normal;
  TButtonPicture Receiver = TButtonPicture::Normal;
  TButtonPicture Echo = TButtonPicture::Normal;
  TButtonPicture TestWithEcho = TButtonPicture::Normal;

  friend bool operator==(const TMainButtonPictures&, const TMainButtonPictures&) = default;
};

// What the timer jobs need of other windows. Every hook is optional.
struct TTimerLinks {
  // The receiver runs (default: the capture switch Counting).
  std::function<bool()> ReceiverRunning;
  // The receiver's status text (ReceiverStatusText() follows it in any case).
  std::function<void(const std::string& text)> SetReceiverStatus;
  // Stops the receiver (its Stop button).
  std::function<void()> StopReceiver;
  // The sender runs (default: the capture switch Sending).
  std::function<bool()> SenderRunning;
  // The application's title (task bar).
  std::function<void(const std::string& text)> SetApplicationTitle;
  // The receiver's echo / no-echo image.
  std::function<void(bool echoOn)> SetEchoImage;
  // The sender window's activity image, phases 1 to 11.
  std::function<void(int phase)> SetSendActivityImage;
  std::function<void(const TMainButtonPictures& pictures)> SetMainButtonPictures;
  // The receiver's SomethingReceived, cleared by the call.
  std::function<bool()> TakeSomethingReceived;
  // A line of the results log of the running test sequence.
  std::function<void(const std::string& text)> AddResultLogLine;
  // The station's own MAC address (default: the one the dispatch compares with).
  std::function<TMacAddress()> OwnMac;
};

class TFormTimer final : public Form {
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

  void SetLinks(TTimerLinks links);

  // The receiver's status text as the timer jobs and the last start frame left it, and
  // whether the file-receive timer (TimerReceiveFile) runs for a file reception.
  const std::string& ReceiverStatusText() const { return receiverStatusText_; }
  bool TimerReceiveFileEnabled() const { return timerReceiveFileEnabled_; }

  // ---- Echo ----

  // The receiver's CheckBoxEcho handler, also run at receiver start and stop: the echo
  // thread runs exactly while CheckBoxEcho is checked and the receiver runs.
  void ApplyEchoSwitch();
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

  void StartFrameRecordTimer();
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
  void EndFileReception(bool deleteFile);

  const std::string& ReceiveFilePath() const { return receiveFilePath_; }
  uint32_t ReceiveFileSize() const { return receiveFileSize_; }
  uint64_t BytesWritten() const { return bytesWritten_; }
  bool FirstBlock() const { return firstBlock_; }
  uint16_t LastBlockNumber() const { return lastBlockNumber_; }

  // ---- Animation ----

  // Starts the animation when the setting CheckBoxAnimation is checked.
  void StartAnimation();
  // Stops it when neither the sender nor the receiver runs.
  void StopAnimationIfIdle();
  // The configuration window's switch: starts or stops the animation timer as it is.
  void SetAnimationTimer(bool run);
  bool AnimationRunning() const { return timerAnimation_->Active(); }
  int AnimationPhase() const { return animationPhase_; }
  void TimerAnimationTimer();

  // Disables all four timers (shut-down).
  void StopTimers();
  // The receiver window is closed: the echo thread and the frame-record job stop.
  void StopEchoAndFrameRecordTimers();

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
  TFrameRecordSink& receiver_;
  TFormConf& conf_;
  TSequenceRunnerState& runner_;
  std::string programDir_;
  TTimerLinks links_;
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
