#pragma once
// The interface status window (caption "Vantor NDIS Driver"): it owns the opening and
// closing of the capture adapter on demand, the single-frame send used by every sender,
// the capture dispatch with its counters (TCaptureDispatch), and a statistics display of
// the interface and the three frame queues, refreshed every 3000 ms while shown.
//
// Window thread only, except the dispatch itself (see TCaptureDispatch).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "packet/capture_dispatch.h"

namespace corv {

class TFormSnoopAdapter;

// Colours of the status texts.
inline constexpr Rgb ClRed = 0xFF0000;
inline constexpr Rgb ClGreen = 0x008000;
inline constexpr Rgb ClBlue = 0x0000FF;
inline constexpr Rgb ClYellow = 0xFFFF00;

class TFormVantorDriver final : public Form, public TCaptureDispatch {
 public:
  static constexpr uint32_t StatisticsPeriodMs = 3000;

  // The dispatch counts on services' clock; the statistics timer and the dispatch's
  // window-thread work run on its scheduler.
  TFormVantorDriver(const Services& services, TFormSnoopAdapter& adapter, TFrameQueues& queues,
                    TCaptureSwitches& switches);
  ~TFormVantorDriver() override;

  Label LblStatus;        // what the interface is doing
  Label LblAdapterState;  // "Adapter open" / "Adapter closed"
  Label LblPacketsPerSecond;
  Label LblBroadcastsPerSecond;
  Label LblFramesTotal;
  Label LblLastFrameLength;
  Label LblBoxResets;
  Label LblFrameQueueAccepted;
  Label LblFrameQueueDropped;
  Label LblFrameQueueWaiting;
  Label LblFrameQueueMostWaiting;
  Label LblEchoQueueAccepted;
  Label LblEchoQueueDropped;
  Label LblEchoQueueWaiting;
  Label LblEchoQueueMostWaiting;
  Label LblFileQueueAccepted;
  Label LblFileQueueDropped;
  Label LblFileQueueWaiting;
  Label LblFileQueueMostWaiting;
  Button BtnClose;

  // Installs the dispatch as the capture callback, selects the configured adapter,
  // opens it without promiscuous mode and takes its link speed (LinkSpeedMbit). Returns
  // whether the adapter is open.
  bool OpenVantorAdapter();
  bool CheckIfOpenVantorAdapter();
  void CloseVantorAdapter();
  // Closes the adapter when nobody needs it: no stream goes out, nothing is counted and
  // the sequence runner's window does not hold it (TAdapterState::Held).
  void CheckIfCloseVantorAdapter();
  // Sends one frame, opening the adapter first when needed (dropped without a word when
  // it cannot be opened). A failed send is written to the interface error log.
  void SendPacket(const uint8_t* bytes, std::size_t length);

  // The link speed of the open adapter in Mbit/s (10 until it was opened), for the
  // sender's load display.
  double LinkSpeedMbit() const { return linkSpeedMbit_; }
  bool AdapterOpen() const { return Switches().Adapter.AdapterOpen.load(std::memory_order_acquire); }
  TFormSnoopAdapter& SnoopAdapter() { return adapter_; }

  // The statistics refresh (the timer's handler): shows the figures and starts a new
  // period.
  void TimerStatisticsTimer();
  Timer* TimerStatistics() const { return timer_.get(); }
  void BtnCloseClick() { Hide(); }

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  void UpdateAdapterLabel();
  void EnsureTimer();

  Scheduler& scheduler_;
  TFormSnoopAdapter& adapter_;
  std::unique_ptr<Timer> timer_;
  double linkSpeedMbit_ = 10;
};

}  // namespace corv
