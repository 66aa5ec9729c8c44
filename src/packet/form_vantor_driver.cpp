/*
 * Implements the interface status window, which is also the capture dispatch. Opening installs
 * this object as the capture callback, clears the frame total and stores the outcome in the shared
 * switches' AdapterOpen flag, which every other method reads. Closing goes through
 * CloseVantorAdapter, and CheckIfCloseVantorAdapter closes only when no sending, counting or held
 * window needs the adapter. A timer refreshes the labels from the dispatch's atomic counters and
 * the three queues' counters while the window is shown. The destructor drops the timer and
 * detaches the capture callback before the object goes.
 */
#include "packet/form_vantor_driver.h"

#include <cstdio>

#include "packet/snoop_adapter.h"

namespace corv {

namespace {

// Turns a count gathered over one statistics period into a rate per second with one decimal: 4500
// frames in 3000 ms give 4500 * 1000 / 3000 = "1500.0".
std::string PerSecond(uint32_t inPeriod) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f",
                static_cast<double>(inPeriod) * 1000.0 / TFormVantorDriver::StatisticsPeriodMs);
  return text;
}

template <typename Queue>
void ShowQueue(const Queue& queue, Label& accepted, Label& dropped, Label& waiting, Label& mostWaiting) {
  accepted.SetCaption(std::to_string(queue.Accepted()));
  dropped.SetCaption(std::to_string(queue.Dropped()));
  waiting.SetCaption(std::to_string(queue.Waiting()));
  const uint32_t most = queue.MostWaiting();
  // A most-waiting of 5 is shown as 6; 0 means nothing was put since the last reset and leaves the
  // label empty.
  mostWaiting.SetCaption(most > 0 ? std::to_string(uint64_t{most} + 1) : std::string());
}

}  // namespace

TFormVantorDriver::TFormVantorDriver(const Services& services, TFormSnoopAdapter& adapter, TFrameQueues& queues,
                                     TCaptureSwitches& switches)
    : Form("FormVantorDriver", "Vantor NDIS Driver"),
      TCaptureDispatch(queues, switches, services.clock, services.scheduler),
      LblStatus(*this, "LblStatus"),
      LblAdapterState(*this, "LblAdapterState", "Adapter closed"),
      LblPacketsPerSecond(*this, "LblPacketsPerSecond", "0.0"),
      LblBroadcastsPerSecond(*this, "LblBroadcastsPerSecond", "0.0"),
      LblFramesTotal(*this, "LblFramesTotal", "0"),
      LblLastFrameLength(*this, "LblLastFrameLength", "0"),
      LblBoxResets(*this, "LblBoxResets", "0"),
      LblFrameQueueAccepted(*this, "LblFrameQueueAccepted", "0"),
      LblFrameQueueDropped(*this, "LblFrameQueueDropped", "0"),
      LblFrameQueueWaiting(*this, "LblFrameQueueWaiting", "0"),
      LblFrameQueueMostWaiting(*this, "LblFrameQueueMostWaiting"),
      LblEchoQueueAccepted(*this, "LblEchoQueueAccepted", "0"),
      LblEchoQueueDropped(*this, "LblEchoQueueDropped", "0"),
      LblEchoQueueWaiting(*this, "LblEchoQueueWaiting", "0"),
      LblEchoQueueMostWaiting(*this, "LblEchoQueueMostWaiting"),
      LblFileQueueAccepted(*this, "LblFileQueueAccepted", "0"),
      LblFileQueueDropped(*this, "LblFileQueueDropped", "0"),
      LblFileQueueWaiting(*this, "LblFileQueueWaiting", "0"),
      LblFileQueueMostWaiting(*this, "LblFileQueueMostWaiting"),
      BtnClose(*this, "BtnClose", "&Close"),
      scheduler_(services.scheduler),
      adapter_(adapter) {
  LblAdapterState.SetColor(ClGreen);
  BtnClose.OnClick = [this] { BtnCloseClick(); };
  // Created here; OnShow creates it again only if it is missing, then starts it.
  EnsureTimer();
}

TFormVantorDriver::~TFormVantorDriver() {
  // Dropping the timer first ends the periodic refresh before the capture is detached.
  timer_.reset();
  // The capture thread calls this object: it must have ended before the object goes.
  if (adapter_.Snoop.OnCapture() == this) {
    // Only when the callback is this object: a callback installed by someone else stays untouched.
    adapter_.Snoop.SetOnCapture(nullptr);
    if (adapter_.Snoop.Active()) adapter_.CloseCapture();
  }
}

void TFormVantorDriver::EnsureTimer() {
  if (timer_) return;
  timer_ = scheduler_.CreateTimer(StatisticsPeriodMs, [this] { TimerStatisticsTimer(); });
}

void TFormVantorDriver::UpdateAdapterLabel() {
  if (AdapterOpen()) {
    LblAdapterState.SetCaption("Adapter open");
    LblAdapterState.SetColor(ClRed);
  } else {
    LblAdapterState.SetCaption("Adapter closed");
    LblAdapterState.SetColor(ClGreen);
  }
}

bool TFormVantorDriver::OpenVantorAdapter() {
  TCaptureSwitches& switches = Switches();
  adapter_.Snoop.SetOnCapture(this);
  adapter_.Snoop.SetReadTimeOut(1);
  adapter_.SelectAdapter(switches.Adapter.ChosenAdapter);
  adapter_.SetPromiscuous(false);
  // Set before the capture thread starts, which then only reads them.
  SetOwnMac(adapter_.CurrentMac);
  // The frame total restarts with each opening.
  FramesTotal.store(0, std::memory_order_relaxed);
  const bool open = adapter_.OpenCapture();
  // Release pairs with the acquire in AdapterOpen: a thread that sees true also sees the own MAC
  // and the cleared total written before.
  switches.Adapter.AdapterOpen.store(open, std::memory_order_release);
  // Integer division to whole Mbit/s: 1000000000 gives 1000, a speed below 1000000 gives 0. Taken
  // even when the open failed.
  linkSpeedMbit_ = static_cast<double>(adapter_.LinkSpeed / 1000000u);
  UpdateAdapterLabel();
  return open;
}

bool TFormVantorDriver::CheckIfOpenVantorAdapter() {
  // Opens only when closed, so repeated calls leave an open adapter as it is.
  return AdapterOpen() ? true : OpenVantorAdapter();
}

void TFormVantorDriver::CloseVantorAdapter() {
  if (!AdapterOpen()) return;
  adapter_.CloseCapture();
  Switches().Adapter.AdapterOpen.store(false, std::memory_order_release);
  UpdateAdapterLabel();
}

void TFormVantorDriver::CheckIfCloseVantorAdapter() {
  const TCaptureSwitches& switches = Switches();
  // Any one of the three needs keeps the adapter open; a closed adapter is left alone.
  if (!AdapterOpen() || switches.Sending.load() || switches.Counting.load() || switches.Adapter.Held) {
    return;
  }
  CloseVantorAdapter();
}

void TFormVantorDriver::SendPacket(const uint8_t* bytes, std::size_t length) {
  if (!AdapterOpen()) {
    CheckIfOpenVantorAdapter();
    // The open may fail; the frame is then dropped without a report.
    if (!AdapterOpen()) return;
  }
  if (!adapter_.SendFrame(bytes, length)) adapter_.ReportInterfaceError("SendPacket", "Couldn\u00B4t send Packet");
}

void TFormVantorDriver::TimerStatisticsTimer() {
  const TCaptureSwitches& switches = Switches();
  // The first case that holds wins: closed, waiting for ARP, counting, otherwise receiver closed.
  if (!AdapterOpen()) {
    LblStatus.SetCaption("");
    LblStatus.SetColor(DefaultColor);
  } else if (WaitingForArp.load()) {
    LblStatus.SetCaption("Waiting for ARP reply");
    LblStatus.SetColor(ClBlue);
  } else if (switches.Counting.load()) {
    LblStatus.SetCaption("Waiting for Corv Packets");
    LblStatus.SetColor(ClYellow);
  } else {
    LblStatus.SetCaption("Receiver Closed");
    LblStatus.SetColor(DefaultColor);
  }
  UpdateAdapterLabel();
  // Reading and clearing in one step: frames counted meanwhile go to the next period.
  LblPacketsPerSecond.SetCaption(PerSecond(FramesInPeriod.exchange(0)));
  LblBroadcastsPerSecond.SetCaption(PerSecond(BroadcastsInPeriod.exchange(0)));
  // Totals are only read, unlike the per-period counters above.
  LblFramesTotal.SetCaption(std::to_string(FramesTotal.load()));
  LblLastFrameLength.SetCaption(std::to_string(LastFrameLength.load()));
  LblBoxResets.SetCaption(std::to_string(BoxResets.load()));
  const TFrameQueues& queues = Queues();
  ShowQueue(queues.FrameQueue(), LblFrameQueueAccepted, LblFrameQueueDropped, LblFrameQueueWaiting,
            LblFrameQueueMostWaiting);
  ShowQueue(queues.EchoQueue(), LblEchoQueueAccepted, LblEchoQueueDropped, LblEchoQueueWaiting,
            LblEchoQueueMostWaiting);
  ShowQueue(queues.FileQueue(), LblFileQueueAccepted, LblFileQueueDropped, LblFileQueueWaiting,
            LblFileQueueMostWaiting);
}

void TFormVantorDriver::OnShow() {
  // A new period starts with the window; the figures are shown at once.
  FramesInPeriod.store(0);
  BroadcastsInPeriod.store(0);
  TimerStatisticsTimer();
  EnsureTimer();
  if (timer_) timer_->Start();
}

void TFormVantorDriver::OnHide() {
  if (timer_) timer_->Stop();
  // Clears the switches' flag that says the status window is up.
  Switches().InterfaceStatusShown = false;
}

}  // namespace corv
