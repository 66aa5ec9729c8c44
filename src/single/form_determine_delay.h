#pragma once
// The minimal-delay test (caption "Determine minimal possible Delay"): a series of short
// tests against an echoing station, each a run of the sender with the own receiver
// counting the frames that come back. From test to test the interval between frames
// shrinks and/or the frame length grows, until frames get lost, the sender cannot keep
// up or the end of the range is reached; the last values that worked are the result.
//
// The window drives the real sender and receiver windows. It is opened modally by the
// sender: ShowModal runs RunModal (set by the view) and returns when the window is
// closed; without a view it only shows the model, and the caller pumps the main loop
// and closes it (Close) when done. Closing calls OnClosed, where the sender
// takes the results (ResultDelay, ResultPacketLength).
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/controls.h"
#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/settings.h"
#include "single/form_receive_pkts.h"
#include "single/form_send_pkts.h"
#include "single/min_delay_test_port.h"
#include "single/sequence_state.h"

namespace corv {

enum class TDetermineDelayMode { DecreaseDelay = 0, IncreasePacketLength = 1, Alternate = 2 };

class TFormDetermineDelay final : public Form, public TMinDelayTestPort {
 public:
  static constexpr const char* NoResultDelay = "-- -- --";
  static constexpr const char* NoResultPacketLength = "-- -- -- --";
  static constexpr std::size_t MaxStatusLineLength = 120;

  TFormDetermineDelay(const Services& services, TFormSENDPkts& sender, TFormReceivePkts& receiver, TSettings& settings,
                      TDetermineDelayState& state);
  ~TFormDetermineDelay() override;

  // The window was closed: the results are final (the sender takes them).
  std::function<void()> OnClosed;
  // Shows the window modally through the view; shows the model only when no view is set.
  std::function<void()> RunModal;
  void ShowModal();
  // --- TMinDelayTestPort ---
  void ShowMinDelayTest() override { ShowModal(); }
  bool MinDelayTestShown() const override { return Visible(); }

  // --- Controls ---
  Label LblEchoStation;
  Label LblTestLength;
  SpinEdit SpinEditTestLength;
  Label LblStartSendDelay;
  SpinEdit SpinEditStartSendDelay;
  Label LblStartPacketLength;
  SpinEdit SpinEditStartPacketLength;
  Label LblAddPacketLength;
  SpinEdit SpinEditAddPacketLength;
  RadioGroup RadioGroupTestMode;
  Button BitBtnStartTest;
  Button BitBtnStopTest;
  Button BitBtnClose;
  Button BtnHelp;
  Memo MemoStatus;
  Label LblResultDelayCaption;
  Label LblResultDelay;
  Label LblResultPacketLengthCaption;
  Label LblResultPacketLength;

  // --- Handlers and operations ---
  void BitBtnStartTestClick();
  // userPressed: the status tells that the user cancelled.
  void BitBtnStopTestClick(bool userPressed = true);
  void TimerNextTestTimer();
  void StartOneTest();
  void StopOneTest();
  // Closing the window: a running series stops.
  void FormClose();

  // The change of the interval from a delay d (ms) to the next test.
  static int DelayStep(int delay);

  // --- State ---
  bool TestRunning() const { return testRunning_; }
  bool SeriesRunning() const { return seriesRunning_; }
  uint16_t CurrentDelay() const { return currentDelay_; }
  uint16_t CurrentLength() const { return currentLength_; }
  bool LengthTurn() const { return lengthTurn_; }
  // The found values; 0 while the series has given none.
  uint32_t ResultDelay() const { return resultDelay_; }
  uint32_t ResultPacketLength() const { return resultLength_; }
  Timer* TimerNextTest() const { return timerNextTest_.get(); }

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  TDetermineDelayMode Mode() const;
  void AddStatus(const std::string& text);
  void ResetResults();
  void ShowResults();
  void ApplyTimerPeriod();
  // The series has reached its end in the chosen mode (step 4 without a slow sender).
  bool RangeExhausted() const;
  void StepBack();
  void StepForward();

  Services services_;
  TFormSENDPkts& sender_;
  TFormReceivePkts& receiver_;
  TDetermineDelayState& state_;
  SettingsRegistration registration_;
  std::unique_ptr<Timer> timerNextTest_;

  bool testRunning_ = false;
  bool seriesRunning_ = false;
  uint16_t currentDelay_ = 100;
  uint16_t currentLength_ = 100;
  bool lengthTurn_ = true;
  uint32_t resultDelay_ = 0;
  uint32_t resultLength_ = 0;
};

}  // namespace corv
