/*
 * Drives the receiver window. It starts and stops reception, turns frame records into statistics
 * in counter_, and runs three timers that refresh the labels, close measuring intervals and sample
 * the broadcast rate. With the capture side it shares only the capture switches and the dispatch
 * atomics: Counting lets records be fed, EchoOn and EchoOnly steer the echo, and reception and
 * broadcast counts are read or swapped on the window thread. Start resets queues, counters and
 * graphs before setting Counting. Stop clears Counting, copies the final counts, computes the test
 * jitter and lets the adapter close when unneeded. Other windows reach it through the ports given
 * to Connect, the graphs pointer and the host's log windows.
 */
#include "single/form_receive_pkts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/help.h"
#include "common/rounding.h"
#include "common/services.h"
#include "common/text.h"
#include "config/form_conf.h"
#include "results/program_log.h"

namespace corv {

namespace {

// Red marks an active receiver and green an inactive one; kNoValue fills delay and jitter labels
// that have no sample yet.
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kGreen = 0x008000;
constexpr const char* kNoValue = "---";

std::string Num(uint64_t n) {
  return std::to_string(n);
}

int GaugeValue(double percentage) {
  // Rounded half to even: 99.5 gives 100 and 98.5 gives 98.
  return static_cast<int>(RoundHalfEven(percentage));
}

// MAC text, and a blank and the IPv4 text when the source has one.
std::string SourceAddressText(const TMacAddress& mac, const TIpAddress& ip) {
  std::string text = MacToText(mac);
  // The IP part is added only when the source has an IP, and the whole text is cut to 100
  // characters.
  if (ip != NoIp) text += " " + IpToText(ip);
  return Utf8Left(text, 100);
}

}  // namespace

TFormReceivePkts::TFormReceivePkts(const Services& services, TCaptureAccess& access, TFormConf& conf,
                                   TSettings& settings, TSequenceRunnerState& runner,
                                   TDetermineDelayState& determineDelay)
    : Form("FormReceivePkts", "Corvameter Packet Receiver"),
      LblReceiverState(*this, "LblReceiverState", "--- Inactive ---"),
      BtnStartReceive(*this, "BtnStartReceive", "Start"),
      BtnStopReceive(*this, "BtnStopReceive", "Stop"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      GroupBoxEcho(*this, "GroupBoxEcho", "Echo"),
      CheckBoxEcho(*this, "CheckBoxEcho", "Send packets back to sender", true),
      SpinEditReceiverInterval(*this, "SpinEditReceiverInterval", 10, 1, 999),
      CheckBoxUpdateDelayChart(*this, "CheckBoxUpdateDelayChart", "->", false),
      MenuItemLogFrameNumbers(*this, "MenuItemLogFrameNumbers", "Log Frame Numbers", true),
      MenuItemLogTimeDelay(*this, "MenuItemLogTimeDelay", "Log Time Delay", true),
      MenuItemShowFrameNumLog(*this, "MenuItemShowFrameNumLog", "Show log of Frame Numbers"),
      MenuItemStoreResults(*this, "MenuItemStoreResults", "Store or View &results"),
      BtnGraphReceivedPercentage(*this, "BtnGraphReceivedPercentage", "% Received"),
      BtnGraphReceivedSequence(*this, "BtnGraphReceivedSequence", "Sequence"),
      BtnGraphPacketDelays(*this, "BtnGraphPacketDelays", "Delays"),
      BtnGraphJitterPerInterval(*this, "BtnGraphJitterPerInterval", "Jitter"),
      BtnGraphDelayPerInterval(*this, "BtnGraphDelayPerInterval", "Delay/Interval"),
      BtnGraphDelayAndJitterDistribution(*this, "BtnGraphDelayAndJitterDistribution", "Distribution"),
      LblBoxResets(*this, "LblBoxResets"),
      LblFramesThisTick(*this, "LblFramesThisTick", "0"),
      LblLastFrameLength(*this, "LblLastFrameLength", "0"),
      LblLastFrameNumber(*this, "LblLastFrameNumber", "0"),
      LblSource(*this, "LblSource"),
      LblEchoedFrames(*this, "LblEchoedFrames", "0"),
      LblFramesReceived(*this, "LblFramesReceived", "0"),
      LblFramesLost(*this, "LblFramesLost", "0"),
      LblMaxLostInARow(*this, "LblMaxLostInARow", "0"),
      LblLastLostInARow(*this, "LblLastLostInARow", "0"),
      GaugeReceived(*this, "GaugeReceived", 0, 0, 100),
      GaugeIntervalReceived(*this, "GaugeIntervalReceived", 0, 0, 100),
      LblLastDelay(*this, "LblLastDelay", kNoValue),
      LblMinDelay(*this, "LblMinDelay", kNoValue),
      LblMaxDelay(*this, "LblMaxDelay", kNoValue),
      LblAvgDelay(*this, "LblAvgDelay", kNoValue),
      LblConnection(*this, "LblConnection", "0 Packets"),
      LblInterval(*this, "LblInterval"),
      LblIntervalReceived(*this, "LblIntervalReceived", "0"),
      LblIntervalLost(*this, "LblIntervalLost", "0"),
      LblIntervalMaxLostInARow(*this, "LblIntervalMaxLostInARow", "0"),
      LblIntervalLastLostInARow(*this, "LblIntervalLastLostInARow", "0"),
      LblIntervalMinJitter(*this, "LblIntervalMinJitter", kNoValue),
      LblIntervalMaxJitter(*this, "LblIntervalMaxJitter", kNoValue),
      LblIntervalAvgJitter(*this, "LblIntervalAvgJitter", kNoValue),
      StatusBar(*this, "StatusBar"),
      services_(services),
      access_(access),
      conf_(conf),
      settings_(settings),
      runner_(runner),
      determineDelay_(determineDelay),
      counter_(services.clock) {
  SetHelpAnchor("#Receiver");
  SetHeight(WindowHeight);
  LblReceiverState.SetColor(kGreen);
  BtnStopReceive.SetEnabled(false);
  LblBoxResets.SetVisible(false);
  counter_.SetEvents(this);
  // Start sets the borders again, so distribution settings changed in between apply to each new
  // run.
  counter_.SetBorders(settings_.Distribution->DelayBorders, settings_.Distribution->JitterBorders);

  CheckBoxEcho.SetStorage("Receive", "Echo");
  SpinEditReceiverInterval.SetStorage("Receive", "IntervalM");
  CheckBoxUpdateDelayChart.SetStorage("Receive", "EnableDelayChart");

  BtnStartReceive.OnClick = [this] { BtnStartReceiveClick(); };
  BtnStopReceive.OnClick = [this] { BtnStopReceiveClick(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };
  CheckBoxEcho.OnClick = [this] { CheckBoxEchoClick(); };
  SpinEditReceiverInterval.OnChange = [this] { ApplyInterval(); };
  for (MenuItem* item : {&MenuItemLogFrameNumbers, &MenuItemLogTimeDelay}) {
    // The two log switches toggle their own check mark; ProcessFrameRecord reads them for each
    // frame.
    item->OnClick = [item] { item->SetChecked(!item->Checked()); };
  }
  MenuItemShowFrameNumLog.OnClick = [this] { host_.FrameNumLog->ShowFrameNumLog(); };
  MenuItemStoreResults.OnClick = [this] { host_.ResultsPages->ShowStoreResultsWindow(); };
  const std::pair<Button*, TReceiverGraph> graphButtons[] = {
      {&BtnGraphReceivedPercentage, TReceiverGraph::ReceivedPercentage},
      {&BtnGraphReceivedSequence, TReceiverGraph::ReceivedSequence},
      {&BtnGraphPacketDelays, TReceiverGraph::PacketDelays},
      {&BtnGraphJitterPerInterval, TReceiverGraph::JitterPerInterval},
      {&BtnGraphDelayPerInterval, TReceiverGraph::DelayPerInterval},
      {&BtnGraphDelayAndJitterDistribution, TReceiverGraph::DelayAndJitterDistribution}};
  for (const auto& [button, graph] : graphButtons) {
    // Copied by name: clang before 16 cannot capture a structured binding.
    button->OnClick = [this, which = graph] {
      if (graphs_ != nullptr) graphs_->OpenGraph(which);
    };
  }

  Scheduler& scheduler = services_.scheduler;
  timerDisplay_ = scheduler.CreateTimer(DisplayIntervalMs, [this] { TimerDisplayTimer(); });
  timerInterval_ = scheduler.CreateTimer(static_cast<uint32_t>(SpinEditReceiverInterval.Value()) * 1000u,
                                         [this] { TimerIntervalTimer(); });
  timerBroadcastRate_ = scheduler.CreateTimer(BroadcastRateIntervalMs, [this] { TimerBroadcastRateTimer(); });

  // Counting stays off until the receiver is started, so no records are fed to a fresh window.
  // EchoOn follows the check box from the start.
  access_.Switches().Counting.store(false);
  access_.Switches().EchoOn.store(CheckBoxEcho.Checked());

  SettingsClient client;
  client.Window = this;
  // Loaded re-applies the echo check box to the switch and the interval spin edit to the timer.
  client.Loaded = [this] {
    access_.Switches().EchoOn.store(CheckBoxEcho.Checked());
    ApplyInterval();
  };
  registration_ = settings_.Register(Name(), std::move(client));
}

TFormReceivePkts::~TFormReceivePkts() {
  // The dispatch must not go on feeding a window that is gone.
  access_.Switches().Counting.store(false);
}

void TFormReceivePkts::Connect(TTestJobsPort* jobs, TSenderPort* sender) {
  // Either port may be null; every use of jobs_ and sender_ checks for that first.
  jobs_ = jobs;
  sender_ = sender;
}

bool TFormReceivePkts::SenderRunning() const {
  return access_.Switches().Sending.load();
}

bool TFormReceivePkts::EchoOnlyMode() const {
  return access_.Switches().EchoOnly.load();
}

std::string TFormReceivePkts::Now() const {
  return services_.clock.Now().TimeText();
}

void TFormReceivePkts::SetRunning(bool running) {
  // The stats' Running flag and the Counting switch are always set together here.
  counter_.Stats.Running = running;
  access_.Switches().Counting.store(running);
}

void TFormReceivePkts::ApplyInterval() {
  // The spin edit is in seconds: 10 gives a 10000 ms interval.
  timerInterval_->SetInterval(static_cast<uint32_t>(SpinEditReceiverInterval.Value()) * 1000u);
}

void TFormReceivePkts::CheckBoxEchoClick() {
  access_.Switches().EchoOn.store(CheckBoxEcho.Checked());
  if (jobs_) jobs_->ApplyEchoSwitch();
}

void TFormReceivePkts::ClearFrameNumLog() {
  host_.FrameNumLog->ClearFrameNumLog(FrameNumLogHeader);
  // The count includes the header line, so the log is cleared once more than FrameNumLogMaxLines
  // lines were added.
  frameNumLogLines_ = 1;
}

void TFormReceivePkts::SetEchoGroupVisible(bool visible) {
  GroupBoxEcho.SetVisible(visible);
  CheckBoxEcho.SetVisible(visible);
}

// ---------------------------------------------------------------------------------------
// Start and stop

void TFormReceivePkts::BtnStartReceiveClick() {
  // If the adapter does not open, nothing is reset and the receiver stays stopped, with start
  // enabled for a retry.
  if (!access_.CheckIfOpenVantorAdapter()) {
    BtnStartReceive.SetEnabled(true);
    StatusBar.SetCaption("Adapter open failed");
    LogMessage(TLogEntryType::Prg_Error, "", "Error opening NDIS interface while starting receiver.");
    return;
  }
  BtnStartReceive.SetEnabled(false);
  BtnStopReceive.SetEnabled(true);
  // The echo queue keeps what arrived while the receiver stood still: those frames go
  // back as soon as the echo timer runs.
  TFrameQueues& queues = access_.Queues();
  queues.ResetFrameQueue();
  queues.ResetFileQueue();

  counter_.SetBorders(settings_.Distribution->DelayBorders, settings_.Distribution->JitterBorders);
  counter_.Reset();
  TReceptionState& link = access_.Switches().Reception;
  // The capture-side counts are zeroed before Counting is set, so a new run starts from zero.
  link.BoxResets.store(0);
  link.EchoedFrames.store(0);
  link.EchoSendFailures.store(0);
  TCaptureDispatch& dispatch = access_.Dispatch();
  dispatch.BroadcastsSinceStart.store(0);
  dispatch.BroadcastsForRate.store(0);
  SetRunning(true);

  if (jobs_) {
    jobs_->ApplyEchoSwitch();
    jobs_->StartFrameRecordTimer();
  }
  LogMessage(TLogEntryType::Receiver_Status, "", "Receiver started.");

  ClearFrameNumLog();
  if (graphs_ != nullptr) {
    graphs_->ResetGraph(TReceiverGraph::ReceivedPercentage);
    graphs_->ResetGraph(TReceiverGraph::PacketDelays);
  }
  // An immediate display refresh shows the zeroed counts, and CloseInterval(false) shows an empty
  // interval without adding graph points.
  TimerDisplayTimer();
  CloseInterval(false);
  if (graphs_ != nullptr) {
    graphs_->ResetGraph(TReceiverGraph::ReceivedSequence);
    graphs_->ResetGraph(TReceiverGraph::JitterPerInterval);
    graphs_->ResetGraph(TReceiverGraph::DelayPerInterval);
  }
  // The interval timer restarts with the current spin value, so the first interval is counted from
  // the start.
  ApplyInterval();
  timerInterval_->Start();

  AutoOpenGraphs();
  timerBroadcastRate_->Start();
  if (conf_.CheckBoxAnimation.Checked() && jobs_) jobs_->StartAnimation();
  UpdateReceiverLabels();
}

void TFormReceivePkts::AutoOpenGraphs() {
  // While a delay measurement runs, no graph opens automatically.
  if (conf_.MeasuringDelay) return;
  const bool sequence = runner_.Running;
  // During a sequence the profile-start boxes decide; otherwise the receiver-start boxes decide.
  const auto wanted = [sequence](const CheckBox& onReceiverStart, const CheckBox& onProfileStart) {
    return sequence ? onProfileStart.Checked() : onReceiverStart.Checked();
  };
  bool sequenceGraph = wanted(conf_.CheckBoxAutoOpenMissingPacketGraphOnReceiverStart,
                              conf_.CheckBoxAutoOpenMissingPacketGraphOnProfileStart);
  bool percentageGraph =
      wanted(conf_.CheckBoxAutoOpenPercentageGraphOnReceiverStart, conf_.CheckBoxAutoOpenPercentageGraphOnProfileStart);
  bool delayGraph =
      wanted(conf_.CheckBoxAutoOpenDelayGraphOnReceiverStart, conf_.CheckBoxAutoOpenDelayGraphOnProfileStart);
  bool jitterGraph =
      wanted(conf_.CheckBoxAutoOpenJitterGraphOnReceiverStart, conf_.CheckBoxAutoOpenJitterGraphOnProfileStart);
  if (delayGraph && sequence) {
    // A sequence that wants the delay graph also wants it fed, shown window or not.
    CheckBoxUpdateDelayChart.SetChecked(true);
    timerDisplay_->Start();
  }
  // The delay graph opens only if the delay chart is being fed.
  delayGraph = delayGraph && CheckBoxUpdateDelayChart.Checked();
  if (graphs_ == nullptr) return;
  if (sequenceGraph) graphs_->OpenGraph(TReceiverGraph::ReceivedSequence);
  if (percentageGraph) graphs_->OpenGraph(TReceiverGraph::ReceivedPercentage);
  if (delayGraph) graphs_->OpenGraph(TReceiverGraph::PacketDelays);
  if (jitterGraph) graphs_->OpenGraph(TReceiverGraph::JitterPerInterval);
}

void TFormReceivePkts::BtnStopReceiveClick() {
  // A stop click refreshes the interval labels without graph points, even when the receiver is
  // already stopped.
  CloseInterval(false);
  if (!Running()) return;
  timerBroadcastRate_->Stop();
  BtnStartReceive.SetEnabled(true);
  BtnStopReceive.SetEnabled(false);
  SetRunning(false);
  // Counting is off from here, and the reception counters are copied once more for the final
  // display.
  TReceiverStats& s = counter_.Stats;
  s.BoxResets = access_.Switches().Reception.BoxResets.load();
  s.EchoedFrames = access_.Switches().Reception.EchoedFrames.load();
  s.EchoSendFailures = access_.Switches().Reception.EchoSendFailures.load();
  if (jobs_) jobs_->StopAnimationIfIdle();
  timerInterval_->Stop();
  // The jitter over the whole test is computed only at stop, before the distributions are shown.
  counter_.ComputeTestJitter();
  ShowDistributions();
  UpdateReceiverLabels();
  access_.CheckIfCloseVantorAdapter();
  if (jobs_) jobs_->ApplyEchoSwitch();
  host_.Main->ResetMainButtons();
  const TReceptionState& link = access_.Switches().Reception;
  // An open or running file reception is ended when the receiver stops.
  if ((link.FileTransferActive.load() || link.FileTransferOpen.load()) && jobs_) {
    jobs_->EndFileReception(true);
  }
  LogMessage(TLogEntryType::Receiver_Status, "", "Receiver stopped.");
}

void TFormReceivePkts::ShowDistributions() {
  if (graphs_ == nullptr) return;
  graphs_->ShowDelayDistribution(counter_.Stats.DelayClasses);
  graphs_->ShowJitterDistribution(counter_.Stats.JitterClasses);
}

// ---------------------------------------------------------------------------------------
// Frame records

void TFormReceivePkts::UpdateSourceText(const TFrameRecord& record) {
  // The text is rebuilt only when the MAC or IP changes, so most frames cost only a comparison. It
  // shows the IP when there is one and the MAC otherwise.
  if (textValid_ && record.SourceMac == textMac_ && record.SourceIp == textIp_) return;
  textMac_ = record.SourceMac;
  textIp_ = record.SourceIp;
  textValid_ = true;
  counter_.Stats.SourceText = Utf8Left(record.SourceIp == NoIp ? MacToText(textMac_) : IpToText(textIp_), 100);
}

void TFormReceivePkts::ProcessFrameRecord(const TFrameRecord& record) {
  TReceiverStats& s = counter_.Stats;
  // SomethingReceived is set for every record, even in echo-only mode where nothing else is
  // counted. TakeSomethingReceived reads and clears it.
  s.SomethingReceived = true;
  if (EchoOnlyMode()) return;
  ++s.FramesThisTick;
  UpdateSourceText(record);

  // A start frame while running marks a restart of the sender. It is logged, LastRxTime is zeroed,
  // and its number is not counted.
  if (record.StartFrame != 0 && s.Running) {
    ShowMainStatus("Receiver start at " + Now());
    LogMessage(TLogEntryType::Receiver_Status, s.SourceText, "Restart Packet received.");
    s.LastRxTime = 0;
    return;
  }
  s.LastFrameNumber = record.FrameNumber;

  // When the last source had an IP, the IP decides; otherwise the MAC does. A change of MAC behind
  // the same IP therefore counts as the same source.
  const bool sameSource =
      s.LastSourceIp == NoIp ? s.LastSourceMac == record.SourceMac : s.LastSourceIp == record.SourceIp;
  // The first frame from a new source only switches the source and is logged; its frame number is
  // stored but not counted.
  if (!sameSource) {
    LogMessage(TLogEntryType::Receiver_Status, s.SourceText,
               "Receiving from address has changed from " + SourceAddressText(s.LastSourceMac, s.LastSourceIp) +
                   " to " + SourceAddressText(record.SourceMac, record.SourceIp));
    s.LastSourceMac = record.SourceMac;
    s.LastSourceIp = record.SourceIp;
    return;
  }

  if (MenuItemLogFrameNumbers.Checked()) {
    if (frameNumLogLines_ > FrameNumLogMaxLines) ClearFrameNumLog();
    host_.FrameNumLog->AddFrameNumLogLine(Now() + " : " + Num(record.FrameNumber));
    ++frameNumLogLines_;
  }
  counter_.AddFrameNumber(record.FrameNumber, conf_.SpinEditReceiveWindowSize.Value());

  // Delays are measured only for frames whose originator MAC is this station's own; other frames
  // count for the sequence only.
  if (record.OriginatorMac == access_.Dispatch().OwnMac()) {
    const uint32_t d = counter_.AddDelaySample(record.SendTime, record.ReceiveTime);
    // The microsecond delay is added only when the record carries a microsecond receive time and
    // the send-time table finds the frame.
    if (sendTimes_ != nullptr && record.ReceiveTimeUs != 0) {
      if (const std::optional<uint64_t> sent =
              sendTimes_->Find(record.FrameNumber, record.SendTime, record.ReceiveTimeUs)) {
        counter_.AddDelaySampleUs(*sent, record.ReceiveTimeUs);
      }
    }
    // Pseudo loss is checked only during a sequence with a threshold set. The limit is the
    // threshold plus MaxDelayWithNetworkCard, summed in 64 bits: 200 + 50 gives 250.
    const bool pseudoLoss = runner_.Running && runner_.PseudoLossThreshold > 0;
    counter_.CheckPseudoLoss(record.ReceiveTime, pseudoLoss,
                             uint64_t{runner_.PseudoLossThreshold} + conf_.MaxDelayWithNetworkCard);
    if (CheckBoxUpdateDelayChart.Checked() && graphs_ != nullptr) graphs_->AddPacketDelay(d);
    if (MenuItemLogTimeDelay.Checked()) {
      LogMessage(TLogEntryType::Receiver_Status, s.SourceText,
                 "Packet " + Num(record.FrameNumber) + " Delay: " + Num(d) + "ms.");
    }
    s.LastOriginatorMac = record.OriginatorMac;
  }
  // Any counted frame from the current source, own or not, marks the minimal-delay test as
  // answered while that test is active.
  if (determineDelay_.Active) determineDelay_.AnswerReceived = true;
}

void TFormReceivePkts::SequenceGap(uint32_t gap) {
  // A long gap is one mark in the graph, so the largest 16-bit value stands for all.
  if (graphs_ != nullptr) graphs_->AddSequenceGap(static_cast<uint16_t>(std::min<uint32_t>(gap, 0xFFFF)));
}

void TFormReceivePkts::MissingFrames(uint32_t gap, uint32_t okRun) {
  // The switch governs both lines, as it does for corrupt frames: a sequence's results
  // log gets a gap only when missing frames are to be reported at all.
  if (!conf_.CheckBoxShowLogmessagesMissingPackets.Checked()) return;
  // A gap of 3 after 120 good frames gives "Missing: 3 Packet(s); Ok before: 120".
  const std::string text = "Missing: " + Num(gap) + " Packet(s); Ok before: " + Num(okRun);
  LogMessage(TLogEntryType::Receiver_Status, counter_.Stats.SourceText, text);
  // The sequence results log gets the same text after the clock time.
  if (runner_.Running) host_.ResultsLog->AddResultLogLine(Now() + " " + text);
}

// ---------------------------------------------------------------------------------------
// Displays and timers

void TFormReceivePkts::UpdateReceiverLabels() {
  // While this station's sender runs, the sender drives the receiver: start, stop and the echo
  // group are hidden, and the window shrinks by EchoGroupHeight.
  if (SenderRunning()) {
    LblReceiverState.SetCaption("--- Sender and Receiver active ---");
    LblReceiverState.SetColor(kRed);
    BtnStartReceive.SetVisible(false);
    BtnStopReceive.SetVisible(false);
    SetEchoGroupVisible(false);
    SetHeight(WindowHeight - EchoGroupHeight);
    return;
  }
  BtnStartReceive.SetVisible(true);
  BtnStopReceive.SetVisible(true);
  // Otherwise the echo group shows only when OnShow allowed echo for the destination type.
  SetEchoGroupVisible(echoAllowed_);
  SetHeight(WindowHeight);
  if (Running()) {
    LblReceiverState.SetCaption("--- Receiver active ---");
    LblReceiverState.SetColor(kRed);
  } else {
    LblReceiverState.SetCaption("--- Inactive ---");
    LblReceiverState.SetColor(kGreen);
  }
}

void TFormReceivePkts::TimerDisplayTimer() {
  if (counter_.WindowCount() > 1) counter_.FlushSequenceWindow();
  counter_.UpdateDelayUsAverage();
  TReceiverStats& s = counter_.Stats;
  s.BoxResets = access_.Switches().Reception.BoxResets.load();
  s.EchoedFrames = access_.Switches().Reception.EchoedFrames.load();
  s.EchoSendFailures = access_.Switches().Reception.EchoSendFailures.load();

  LblBoxResets.SetVisible(s.BoxResets > 0);
  if (s.BoxResets > 0) LblBoxResets.SetCaption("Ethernet Box Resets: " + Num(s.BoxResets));
  // FramesThisTick counts records since the last tick and is zeroed after being shown, so it gives
  // frames per DisplayIntervalMs.
  LblFramesThisTick.SetCaption(Num(s.FramesThisTick));
  s.FramesThisTick = 0;
  LblLastFrameLength.SetCaption(Num(access_.Dispatch().LastFrameLength.load()));
  LblLastFrameNumber.SetCaption(Num(s.LastFrameNumber));
  LblSource.SetCaption(s.LastSourceIp == NoIp ? MacToText(s.LastSourceMac) : IpToText(s.LastSourceIp));
  LblEchoedFrames.SetCaption(Num(s.EchoedFrames));
  LblFramesReceived.SetCaption(Num(s.FramesReceived));
  LblFramesLost.SetCaption(Num(s.FramesLost));
  LblMaxLostInARow.SetCaption(Num(s.MaxLostInARow));
  LblLastLostInARow.SetCaption(Num(s.LastLostInARow));
  // Percentage gets received plus lost and the received count; 95 received and 5 lost pass 100 and
  // 95.
  GaugeReceived.SetValue(
      GaugeValue(Percentage(static_cast<double>(s.FramesReceived) + static_cast<double>(s.FramesLost),
                            static_cast<double>(s.FramesReceived))));

  // With no delay sample, placeholders are shown and the method returns, so DelayCount - 1 below
  // never underflows.
  if (s.DelayCount == 0) {
    for (Label* l : {&LblLastDelay, &LblMinDelay, &LblMaxDelay, &LblAvgDelay}) l->SetCaption(kNoValue);
    LblConnection.SetCaption("0 Packets");
    return;
  }
  LblLastDelay.SetCaption(Num(s.LastDelay));
  LblMinDelay.SetCaption(Num(s.MinDelay));
  LblMaxDelay.SetCaption(Num(s.MaxDelay));
  LblAvgDelay.SetCaption(Num(s.AvgDelay));
  std::string connection =
      Num(s.DelayCount - 1) + " Packets " + MacToText(s.LastOriginatorMac) + " <--> " + MacToText(s.LastSourceMac);
  if (s.LastSourceIp != NoIp) connection += " (" + IpToText(s.LastSourceIp) + ")";
  LblConnection.SetCaption(connection);
}

void TFormReceivePkts::CloseInterval(bool graphPoints) {
  TReceiverStats& s = counter_.Stats;
  const LocalDateTime now = services_.clock.Now();
  LocalDateTime ago = now;
  // Second may go negative, and NormalizeDateTime carries it over: 12:00:05 minus 10 s shows
  // 11:59:55.
  ago.Second -= SpinEditReceiverInterval.Value();
  LblInterval.SetCaption(NormalizeDateTime(ago).TimeText() + " - " + now.TimeText());
  LblIntervalReceived.SetCaption(Num(s.IntervalReceived));
  LblIntervalLost.SetCaption(Num(s.IntervalLost));
  LblIntervalMaxLostInARow.SetCaption(Num(s.IntervalMaxLostInARow));
  LblIntervalLastLostInARow.SetCaption(Num(s.IntervalLastLostInARow));
  const double received = Percentage(static_cast<double>(s.IntervalReceived) + static_cast<double>(s.IntervalLost),
                                     static_cast<double>(s.IntervalReceived));
  GaugeIntervalReceived.SetValue(GaugeValue(received));
  // Only intervals closed by the timer add graph points.
  if (graphPoints && graphs_ != nullptr) graphs_->AddReceivedPercentage(received);

  // The count labels above are set before the counter closes the interval; the jitter labels are
  // set after it.
  counter_.CloseInterval();
  // A minimum still at NoJitter, meaning no sample, shows "---".
  LblIntervalMinJitter.SetCaption(s.IntervalMinJitter == NoJitter ? kNoValue : Num(s.IntervalMinJitter));
  LblIntervalMaxJitter.SetCaption(Num(s.IntervalMaxJitter));
  LblIntervalAvgJitter.SetCaption(Num(s.IntervalAvgJitter));
  if (!graphPoints) return;
  if (graphs_ != nullptr) {
    graphs_->AddIntervalJitter(s.IntervalAvgJitter, s.IntervalMaxJitter);
    graphs_->AddIntervalDelay(s.AvgDelay, s.MaxDelay);
  }
  ShowDistributions();
}

void TFormReceivePkts::TimerIntervalTimer() {
  CloseInterval(true);
}

void TFormReceivePkts::TimerBroadcastRateTimer() {
  // exchange reads and zeroes in one step, so increments by the capture thread between the read
  // and the reset are not lost.
  const uint32_t broadcasts = access_.Dispatch().BroadcastsForRate.exchange(0);
  counter_.BroadcastTick(broadcasts, BroadcastRateIntervalMs, runner_.CheckBoxConsiderBroadcastLoad,
                         runner_.BroadcastDeviceMaxLoad, runner_.TypeDelay);
}

// ---------------------------------------------------------------------------------------
// Window

void TFormReceivePkts::OnShow() {
  // Showing the window leaves echo-only mode, so records are counted again.
  access_.Switches().EchoOnly.store(false);
  ApplyInterval();
  // Hiding stopped the interval timer; a running test goes on closing its intervals.
  if (Running() && !timerInterval_->Active()) timerInterval_->Start();
  timerDisplay_->Start();
  // Echo is not offered when the sender's destination is an IP address, and the check box is
  // cleared in that case.
  echoAllowed_ = !(sender_ && sender_->IpDestinationType());
  if (!echoAllowed_) CheckBoxEcho.SetChecked(false);
  UpdateReceiverLabels();
}

void TFormReceivePkts::OnHide() {
  // Hiding stops only the display and interval timers; the receiver and the Counting switch stay
  // as they are.
  timerDisplay_->Stop();
  timerInterval_->Stop();
}

void TFormReceivePkts::FormClose() {
  // The echo and record timers stop first, then the file reception ends, the receiver stops, the
  // graphs close and the adapter closes if unneeded, before the window hides.
  if (jobs_) jobs_->StopEchoAndFrameRecordTimers();
  const TReceptionState& link = access_.Switches().Reception;
  if ((link.FileTransferActive.load() || link.FileTransferOpen.load()) && jobs_) {
    jobs_->EndFileReception(true);
  }
  if (Running()) BtnStopReceiveClick();
  if (graphs_ != nullptr) graphs_->CloseGraphs();
  access_.CheckIfCloseVantorAdapter();
  Hide();
}

// ---------------------------------------------------------------------------------------
// The receiver as other windows and jobs drive it

bool TFormReceivePkts::TakeSomethingReceived() {
  // Returns the flag and clears it, so each call reports only what arrived since the previous
  // call.
  return std::exchange(counter_.Stats.SomethingReceived, false);
}

void TFormReceivePkts::SetEcho(bool on) {
  CheckBoxEcho.SetChecked(on);
  // Runs the click handler, so the switch and the echo job follow the new state as they do for a
  // user click.
  CheckBoxEchoClick();
}

}  // namespace corv
