/*
 * Runs the receiver-side background work: sending captured frames back as echoes, draining frame
 * records to the receiver, writing a received file block by block, and animating the main window's
 * buttons. The constructor creates three scheduler timers and puts itself into the capture
 * dispatch's OnStartFrame, calling on to the handler it replaced; the destructor stops the echo
 * thread, closes the file and puts that handler back. The echo runs on its own periodic thread and
 * hands display work to the window thread through one pending post at a time, checked against a
 * generation counter and the alive_ weak pointer. A start frame with a file enables the
 * receive-file timer, whose first tick opens the file and whose later ticks write queued blocks
 * until EndFileReception clears the shared transfer flags. The receiver, sender and local-network
 * ports are optional; without them the shared switches and the dispatch answer instead.
 */
#include "single/form_timer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/file_routines.h"
#include "common/help.h"
#include "config/form_conf.h"
#include "frames/test_frame.h"
#include "results/program_log.h"

namespace corv {

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The name with its extension (from the last ".") replaced by ".NNN".
std::string NumberedName(const std::string& name, int number) {
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  char digits[8];
  // Numbers up to 999, the most OpenReceiveFile asks for, give ".NNN", which with its terminator
  // fits the buffer.
  std::snprintf(digits, sizeof digits, ".%03d", number);
  return stem + digits;
}

// Creates path empty, never replacing what is there. -1 with errno on failure.
int CreateNewFile(const std::string& path) {
  // O_EXCL makes the call fail with EEXIST when the path exists, which is what lets
  // OpenReceiveFile go on to numbered names.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Writes until every byte is out, continuing after partial writes and retrying on EINTR; any other
// error returns false with part of the data possibly written. An empty span returns true without
// calling write.
bool WriteAll(int fd, std::span<const uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Sets a flag for the length of a scope.
class TBusy {
 public:
  // The destructor clears the flag on every way out of the scope, early returns included.
  explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusy() { flag_ = false; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TFormTimer::TFormTimer(const Services& services, TCaptureAccess& access, TFrameRecordSink& receiver, TFormConf& conf,
                       TSequenceRunnerState& runner, std::string programDir)
    : Form("FormTimer", "FormForTimers"),
      services_(services),
      access_(access),
      records_(receiver),
      conf_(conf),
      runner_(runner),
      programDir_(std::move(programDir)),
      alive_(std::make_shared<TFormTimer*>(this)) {
  Scheduler& scheduler = services_.scheduler;
  // The timers exist before the OnStartFrame hook below is set, because that handler enables
  // timerReceiveFile_.
  timerFrameNoQueue_ = scheduler.CreateTimer(FrameNoQueueIntervalMs, [this] { TimerFrameNoQueueTimer(); });
  timerReceiveFile_ = scheduler.CreateTimer(ReceiveFileIntervalMs, [this] { TimerReceiveFileTimer(); });
  timerAnimation_ = scheduler.CreateTimer(AnimationIntervalMs, [this] { TimerAnimationTimer(); });
  // Takes the configured maximal echo delay; SetEchoInterval clamps it.
  SetEchoInterval(conf_.SpinEditMaxEchoDelay.Value());

  TCaptureDispatch& dispatch = access_.Dispatch();
  // The replaced handler is kept so that OnStartFrame can call it and the destructor can restore
  // it.
  previousOnStartFrame_ = std::move(dispatch.OnStartFrame);
  dispatch.OnStartFrame = [this](bool fileReception) { OnStartFrame(fileReception); };
}

TFormTimer::~TFormTimer() {
  // The echo thread stops first, so that none of its ticks runs while the file and the dispatch
  // handler are taken down.
  echoThread_.Stop();
  CloseReceiveFile();
  // Once restored, the dispatch no longer calls into this object.
  access_.Dispatch().OnStartFrame = std::move(previousOnStartFrame_);
}

void TFormTimer::Connect(TReceiverPort* receiver, TSenderPort* sender, const TLocalNetwork* local) {
  receiver_ = receiver;
  sender_ = sender;
  local_ = local;
}

bool TFormTimer::ReceiverRunning() const {
  return receiver_ ? receiver_->Running() : access_.Switches().Counting.load();
}

bool TFormTimer::SenderRunning() const {
  return sender_ ? sender_->SenderRunning() : access_.Switches().Sending.load();
}

TMacAddress TFormTimer::OwnMac() const {
  return local_ ? local_->OwnMac : access_.Dispatch().OwnMac();
}

void TFormTimer::SetReceiverStatus(const std::string& text) {
  receiverStatusText_ = text;
  if (receiver_) receiver_->SetReceiverStatus(text);
}

void TFormTimer::SetTitle(const std::string& text) {
  host_.Main->SetApplicationTitle(text);
}

void TFormTimer::StopReceiver() {
  if (receiver_) receiver_->StopReceiving();
}

// ---- Echo ----

void TFormTimer::ApplyEchoSwitch() {
  // The echo runs only while the echo switch is on and the receiver is running.
  bool run = access_.Switches().EchoOn.load() && ReceiverRunning();
  if (run && !echoThread_.Running()) {
    // A new echo run: its first failure is reported at once.
    echoFailuresReported_ = access_.Switches().Reception.EchoSendFailures.load();
    echoFailureReported_ = false;
    // The period is in microseconds: an interval of 5 ms gives 5000. If the thread does not start,
    // run becomes false, so the echo image goes off and the idle title is shown.
    if (!echoThread_.Start(echoIntervalMs_ * 1000, [this] { TimerSendEchoTimer(); })) {
      LogMessage(TLogEntryType::Prg_Error, "", "Echo timer could not be started.");
      run = false;
    }
  } else if (!run) {
    StopEchoThread();
  }
  if (receiver_) receiver_->SetEchoImage(run);
  if (run) {
    SetTitle("Corv-Echo: 0");
  } else {
    SetTitle(IdleTitle);
    ShowMainStatus("");
  }
}

void TFormTimer::SetEchoInterval(int ms) {
  // Example: 0 becomes 1 ms and 5000 becomes 1000 ms; a running echo thread takes the new period.
  echoIntervalMs_ = static_cast<uint32_t>(std::clamp(ms, 1, 1000));
  echoThread_.SetPeriod(echoIntervalMs_ * 1000);
}

// Runs on the echo thread, not the window thread; display work is only posted from here.
void TFormTimer::TimerSendEchoTimer() {
  TReceptionState& receiver = access_.Switches().Reception;
  TFrameQueues& queues = access_.Queues();
  bool taken = false;
  // At most one queue's worth per tick, so that a steady stream cannot keep the tick
  // from ending.
  for (std::size_t i = 0; i < TEchoQueue::Capacity; ++i) {
    // Checked before every frame, so closing the adapter or switching the echo off ends the tick
    // at once.
    if (!access_.AdapterOpen() || !access_.Switches().EchoOn.load(std::memory_order_relaxed)) break;
    bool sent = false;
    // Sent straight from its queue slot: the capture thread reuses the slot only after
    // the take has finished.
    if (!queues.TakeEchoFrameWith(
            [&](const TEchoFrame& frame) { sent = access_.SendEchoFrame(frame.Bytes.data(), frame.Length); })) {
      break;
    }
    // Every frame taken is an echoed frame; the ones the adapter refused are counted
    // beside, so that an echo that does not get out is seen instead of looking idle.
    receiver.EchoedFrames.fetch_add(1, std::memory_order_relaxed);
    if (!sent) receiver.EchoSendFailures.fetch_add(1, std::memory_order_relaxed);
    taken = true;
  }
  // At most one display post per tick, and only when a frame was taken.
  if (taken) PostEchoDisplay();
}

void TFormTimer::PostEchoDisplay() {
  // Only one display post is outstanding at a time; further ticks do nothing until ShowEchoDisplay
  // clears the flag.
  if (echoDisplayPending_.exchange(true, std::memory_order_acq_rel)) return;
  try {
    // A post that runs after the window is destroyed finds the weak pointer expired and does
    // nothing.
    std::weak_ptr<TFormTimer*> alive = alive_;
    const uint32_t generation = echoGeneration_.load(std::memory_order_acquire);
    services_.scheduler.Post([alive, generation] {
      if (const auto self = alive.lock()) (*self)->ShowEchoDisplay(generation);
    });
  } catch (...) {
    // When posting throws, the flag is reset so that later ticks can post again.
    echoDisplayPending_.store(false, std::memory_order_release);
  }
}

void TFormTimer::ShowEchoDisplay(uint32_t generation) {
  // Cleared before anything else, so an echo tick during this display may post the next one.
  echoDisplayPending_.store(false, std::memory_order_release);
  // A post made before StopEchoThread carries an older generation and is dropped.
  if (generation != echoGeneration_.load(std::memory_order_acquire)) return;
  ReportEchoFailures(false);
  const std::string count = std::to_string(access_.Switches().Reception.EchoedFrames.load());
  SetTitle(MacToText(OwnMac()) + ": " + count);
  ShowMainStatus("Echoed: " + count);
}

// ---- Frame records ----

void TFormTimer::StartFrameRecordTimer() {
  timerFrameNoQueue_->Start();
}

void TFormTimer::StopFrameRecordTimer() {
  timerFrameNoQueue_->Stop();
}

void TFormTimer::TimerFrameNoQueueTimer() {
  // A tick that comes while the previous one still runs (the receiver may wait with the
  // main loop running) is dropped.
  if (frameJobRunning_) return;
  TBusy busy(frameJobRunning_);
  TFrameQueues& queues = access_.Queues();
  // The loop takes at most two queues' worth per tick and stops as soon as the adapter closes.
  for (std::size_t i = 0; i < 2 * TFrameQueue::Capacity && access_.AdapterOpen(); ++i) {
    TFrameRecord record;
    if (!queues.TakeFrameRecord(record)) break;
    // The source of the last start frame is remembered for the restart line that
    // TimerReceiveFileTimer logs.
    if (record.StartFrame != 0) startFrameSource_ = record.SourceMac;
    if (record.WireLength != record.FrameLengthField) {
      const std::string text = "Packet from  " + AddressText(record.SourceMac, record.SourceIp) +
                               " ignored because length is " + std::to_string(record.FrameLengthField) +
                               " instead of " + std::to_string(record.WireLength) + " Bytes!";
      SetReceiverStatus(text);
      if (conf_.CheckBoxShowLogmessagesCorruptPackets.Checked()) {
        LogMessage(TLogEntryType::Prg_Warning, "", text);
        // The line also goes to the results log, but only while the sequence runner is running.
        if (runner_.Running) host_.ResultsLog->AddResultLogLine(text);
      }
      // A record with a wrong length ends the whole tick; the records behind it stay queued for
      // the next tick.
      return;
    }
    records_.ProcessFrameRecord(record);
  }
}

// ---- File reception ----

void TFormTimer::OnStartFrame(bool fileReception) {
  // A start frame without a file name ends a file reception's timer and says that new
  // data arrive; the label shows it at the next status change.
  if (fileReception) {
    // The timer's state follows the last start frame: with a file it runs, without one it stops.
    timerReceiveFileEnabled_ = true;
  } else {
    receiverStatusText_ = "Receiving new Data ";
    timerReceiveFileEnabled_ = false;
  }
  // The replaced handler runs before the timer is switched.
  if (previousOnStartFrame_) previousOnStartFrame_(fileReception);
  timerReceiveFile_->SetEnabled(timerReceiveFileEnabled_);
}

// Example: if "report.txt" exists, report.000, report.001 and so on up to report.999 are tried.
// Any error other than EEXIST stops the search, and an empty safe name fails before any file is
// touched.
bool TFormTimer::OpenReceiveFile() {
  // A reception that a new start frame replaced keeps what it got.
  CloseReceiveFile();
  transferName_ = std::string(access_.Switches().Reception.TransferName().View());
  const std::string folder = programDir_ + ReceiveFolder;
  const std::string name = SafeFileName(transferName_);
  receiveFileName_ = name;
  receiveFilePath_ = folder + name;
  bytesWritten_ = 0;
  receiveFileSize_ = 0;

  if (name.empty()) return false;
  // A folder that already exists is accepted.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
  int fd = CreateNewFile(receiveFilePath_);
  for (int number = 0; fd < 0 && errno == EEXIST && number <= 999; ++number) {
    receiveFileName_ = NumberedName(name, number);
    receiveFilePath_ = folder + receiveFileName_;
    fd = CreateNewFile(receiveFilePath_);
  }
  if (fd < 0) return false;
  fileFd_ = fd;
  return true;
}

void TFormTimer::CloseReceiveFile() {
  if (fileFd_ >= 0) ::close(fileFd_);
  fileFd_ = -1;
}

void TFormTimer::EndFileReception(bool deleteFile) {
  TReceptionState& receiver = access_.Switches().Reception;
  // Active is cleared before the file closes, so a receive-file tick that comes later stops its
  // timer instead of reopening.
  receiver.FileTransferActive.store(false, std::memory_order_release);
  timerReceiveFileEnabled_ = false;
  timerReceiveFile_->Stop();
  const bool wasOpen = fileFd_ >= 0;
  CloseReceiveFile();
  receiver.FileTransferOpen.store(false, std::memory_order_release);
  // Only the file of this reception, and only while it was still being written: a
  // finished file is never taken back.
  if (deleteFile && wasOpen && ::unlink(receiveFilePath_.c_str()) != 0) {
    LogMessage(TLogEntryType::Prg_Error, "", "Could not delete " + Quoted(receiveFilePath_));
  }
  // Blocks of this transfer still waiting would be taken for the next one's.
  access_.Queues().ResetFileQueue();
}

// The first tick of a transfer only opens the file and returns; its blocks wait in the queue until
// the next tick.
void TFormTimer::TimerReceiveFileTimer() {
  TReceptionState& receiver = access_.Switches().Reception;
  if (!receiver.FileTransferActive.load(std::memory_order_acquire)) {
    timerReceiveFile_->Stop();
    return;
  }
  if (!receiver.FileTransferOpen.load(std::memory_order_acquire)) {
    if (OpenReceiveFile()) {
      receiver.FileTransferOpen.store(true, std::memory_order_release);
      firstBlock_ = true;
      lastBlockNumber_ = 0;
      if (conf_.CheckBoxShowLogmessagesReceiver.Checked()) {
        LogMessage(TLogEntryType::Receiver_Status, "", "*** Receiver restarted:");
        LogMessage(TLogEntryType::Receiver_Status, "", " MAC-Source: " + MacToText(startFrameSource_));
        if (!transferName_.empty()) {
          std::string line = " receiving file " + Quoted(transferName_);
          if (receiveFileName_ != transferName_) line += " renamed in " + Quoted(receiveFileName_);
          LogMessage(TLogEntryType::Receiver_Status, "", line);
        }
      }
    } else {
      const std::string text = "Error opening File to receive: " + Quoted(receiveFilePath_);
      LogMessage(TLogEntryType::Prg_Error, "", text);
      // Nothing is deleted here, since no file of this reception was opened.
      EndFileReception(false);
      services_.dialogs.Error(text);
      StopReceiver();
    }
    return;
  }
  TFileFrame block;
  // Drains until the queue is empty or a block ends the reception.
  while (access_.Queues().TakeFileFrame(block)) {
    if (!ReceiveFileBlock(block)) return;
  }
}

// Returns true only when the setting cancels defective receptions: the partial file is then
// deleted and the receiver stopped. With false the caller goes on writing the block.
bool TFormTimer::BlockProblem(const std::string& problem) {
  LogMessage(TLogEntryType::Prg_Error, "", problem);
  if (!conf_.CheckBoxCancelDefectFileReceive.Checked()) return false;
  const std::string path = receiveFilePath_;
  EndFileReception(true);
  services_.dialogs.Error("Packet missing while receiving file " + Quoted(path) + ": " + problem);
  StopReceiver();
  return true;
}

bool TFormTimer::ReceiveFileBlock(const TFileFrame& block) {
  const uint16_t number = block.FrameNumber;
  const std::span<const uint8_t> frame = block.Frame();
  // firstBlock_ matters here, since lastBlockNumber_ starts at 0 and a first block 0 must still be
  // written.
  if (!firstBlock_ && number == lastBlockNumber_) {
    // The same block again (a duplicated frame): it is in the file already.
    return true;
  }
  std::string problem;
  if (firstBlock_) {
    if (number != 0) problem = "First received Framenumber: " + std::to_string(number);
  } else if (static_cast<uint16_t>(number - lastBlockNumber_ - 1) != 0) {
    problem = "Last Framenumber: " + std::to_string(lastBlockNumber_) + ", this: " + std::to_string(number);
  }
  if (!problem.empty() && BlockProblem(problem)) return false;

  firstBlock_ = false;
  lastBlockNumber_ = number;
  // The byte counts shown are from before this block is written.
  SetReceiverStatus("File: " + transferName_ + " -> " + receiveFileName_ + " -Block " + std::to_string(number) + " (" +
                    std::to_string(bytesWritten_) + "/" + std::to_string(receiveFileSize_) + " Bytes)");

  // A frame without a readable size keeps the size known so far.
  receiveFileSize_ = ReadTransferFileSize(frame).value_or(receiveFileSize_);
  // A missing part length counts as 0, which ends the reception below once the block is written.
  const uint16_t count = ReadFilePartLength(frame).value_or(0);
  const std::span<const uint8_t> data = ReadFilePart(frame);
  if (data.size() < count) {
    // The frame ends before the bytes it announces: only what it carries is written.
    if (BlockProblem("Block " + std::to_string(number) + " carries " + std::to_string(data.size()) + " of " +
                     std::to_string(count) + " Bytes")) {
      return false;
    }
  }
  if (!WriteAll(fileFd_, data)) {
    const std::string path = receiveFilePath_;
    EndFileReception(true);
    services_.dialogs.Error("Error writing file " + path);
    StopReceiver();
    return false;
  }
  bytesWritten_ += data.size();
  // Example: size 1000, 600 bytes written, a block of 400 makes 1000 and ends the reception; false
  // also stops the drain in TimerReceiveFileTimer.
  if (count == 0 || bytesWritten_ >= receiveFileSize_) {
    const std::string path = receiveFilePath_;
    EndFileReception(false);
    SetReceiverStatus("Finished receiving File: " + path);
    return false;
  }
  return true;
}

// ---- Animation ----

void TFormTimer::StartAnimation() {
  // Nothing happens when animation is switched off in the configuration or the timer already runs,
  // so a running animation keeps its phase.
  if (!conf_.CheckBoxAnimation.Checked() || timerAnimation_->Active()) return;
  animationPhase_ = 0;
  timerAnimation_->Start();
}

void TFormTimer::StopAnimationIfIdle() {
  if (!SenderRunning() && !ReceiverRunning()) timerAnimation_->Stop();
}

void TFormTimer::SetAnimationTimer(bool run) {
  if (!run) {
    timerAnimation_->Stop();
  } else if (!timerAnimation_->Active()) {
    animationPhase_ = 0;
    timerAnimation_->Start();
  }
}

void TFormTimer::TimerAnimationTimer() {
  // The phase counts 1 up to AnimationPhases and then wraps back to 1; the first tick after a
  // start gives 1.
  animationPhase_ = animationPhase_ % AnimationPhases + 1;
  const bool sender = SenderRunning();
  const bool receiver = ReceiverRunning();
  const bool somethingReceived = receiver && receiver_ && receiver_->TakeSomethingReceived();
  if (sender && sender_) sender_->SetActivityPhase(animationPhase_);
  // Only phases 1 and 6 change the pictures; the other phases only pass the phase on to the
  // sender.
  if (animationPhase_ != 1 && animationPhase_ != 6) return;

  const bool first = animationPhase_ == 1;
  // Phase 1 shows red; phase 6 shows green if something was received since the last check,
  // otherwise grey.
  const TButtonPicture received =
      first ? TButtonPicture::Red : (somethingReceived ? TButtonPicture::Green : TButtonPicture::Grey);
  TMainButtonPictures pictures;
  if (sender) pictures.Sender = first ? TButtonPicture::Green : TButtonPicture::Red;
  if (receiver) pictures.Receiver = received;
  if (access_.Switches().EchoOn.load()) pictures.Echo = received;
  if (sender && receiver) pictures.TestWithEcho = first ? TButtonPicture::Normal : TButtonPicture::Red;
  host_.Main->SetMainButtonPictures(pictures);
}

void TFormTimer::StopEchoThread() {
  echoThread_.Stop();
  // A count the stopped thread posted before it ended must not bring its title back.
  echoGeneration_.fetch_add(1, std::memory_order_acq_rel);
  // A final report is never held back by the report interval.
  ReportEchoFailures(true);
}

void TFormTimer::ReportEchoFailures(bool final) {
  const uint32_t failures = access_.Switches().Reception.EchoSendFailures.load();
  // The receiver's start sets the count back to 0.
  if (failures < echoFailuresReported_) echoFailuresReported_ = 0;
  // Example: 3 reported and 10 counted gives 7 unreported.
  const uint32_t unreported = failures - echoFailuresReported_;
  if (unreported == 0) return;
  const uint64_t now = services_.clock.TickCount();
  // Between reports at least EchoFailureReportIntervalMs must pass, except for the first report of
  // an echo run and the final one.
  if (!final && echoFailureReported_ && now - echoFailureReportedAt_ < EchoFailureReportIntervalMs) return;
  LogMessage(TLogEntryType::Prg_Warning, "",
             "Echo: " + std::to_string(unreported) + " frame(s) could not be sent back (" + std::to_string(failures) +
                 " since the receiver started).");
  echoFailuresReported_ = failures;
  echoFailureReported_ = true;
  echoFailureReportedAt_ = now;
}

void TFormTimer::StopEchoAndFrameRecordTimers() {
  StopEchoThread();
  timerFrameNoQueue_->Stop();
}

void TFormTimer::StopTimers() {
  StopEchoAndFrameRecordTimers();
  timerReceiveFile_->Stop();
  timerReceiveFileEnabled_ = false;
  timerAnimation_->Stop();
}

}  // namespace corv
