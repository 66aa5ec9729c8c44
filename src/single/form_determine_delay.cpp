/*
 * Runs the minimal-delay search as a timer-driven series of sender runs. The start button fixes
 * the sender's data mode and burst settings, sets the first delay and length, and starts one run;
 * the test timer then fires once per test length. Each tick stops the running test and reads the
 * receiver's received and lost counts. Depending on them, the series cancels (no answer), steps
 * back and ends (losses), ends (slow sender or end of range), or steps forward and starts the next
 * run. The shared TDetermineDelayState tells the receiver that the test is active and brings back
 * whether an answer came.
 */
#include "single/form_determine_delay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/rounding.h"
#include "common/services.h"
#include "common/text.h"

namespace corv {

TFormDetermineDelay::TFormDetermineDelay(const Services& services, TFormSENDPkts& sender, TFormReceivePkts& receiver,
                                         TSettings& settings, TDetermineDelayState& state)
    : Form("FormDetermineDelay", "Determine minimal possible Delay"),
      LblEchoStation(*this, "LblEchoStation"),
      LblTestLength(*this, "LblTestLength", "Length of each test (sec):"),
      SpinEditTestLength(*this, "SpinEditTestLength", 5, 1, 60),
      LblStartSendDelay(*this, "LblStartSendDelay", "Start with delay (msec):"),
      SpinEditStartSendDelay(*this, "SpinEditStartSendDelay", 100, 50, 10000),
      LblStartPacketLength(*this, "LblStartPacketLength", "Start with packet length (Bytes):"),
      SpinEditStartPacketLength(*this, "SpinEditStartPacketLength", 100, 64, 1514),
      LblAddPacketLength(*this, "LblAddPacketLength", "Increase packet length by (Bytes):"),
      SpinEditAddPacketLength(*this, "SpinEditAddPacketLength", 10, 1, 100),
      RadioGroupTestMode(*this, "RadioGroupTestMode", "Test mode",
                         {"Decrease Delay", "Increase Packetlength", "Do both alternately"}),
      BitBtnStartTest(*this, "BitBtnStartTest", "&Start"),
      BitBtnStopTest(*this, "BitBtnStopTest", "St&op"),
      BitBtnClose(*this, "BitBtnClose", "&Close"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      MemoStatus(*this, "MemoStatus"),
      LblResultDelayCaption(*this, "LblResultDelayCaption", "Min. Delay (msec):"),
      LblResultDelay(*this, "LblResultDelay", NoResultDelay),
      LblResultPacketLengthCaption(*this, "LblResultPacketLengthCaption", "Max. Packetlength (Bytes):"),
      LblResultPacketLength(*this, "LblResultPacketLength", NoResultPacketLength),
      services_(services),
      sender_(sender),
      receiver_(receiver),
      state_(state) {
  SetHelpAnchor("#DetermineDelay");
  RadioGroupTestMode.SetItemIndex(static_cast<int>(TDetermineDelayMode::Alternate));
  BitBtnStopTest.SetEnabled(false);

  SpinEditTestLength.SetStorage("DetermineDelay", "TestLength");
  SpinEditStartSendDelay.SetStorage("DetermineDelay", "StartSendDelay");
  SpinEditStartPacketLength.SetStorage("DetermineDelay", "StartPacketLength");
  SpinEditAddPacketLength.SetStorage("DetermineDelay", "AddPacketLength");
  RadioGroupTestMode.SetStorage("DetermineDelay", "Testmode");

  BitBtnStartTest.OnClick = [this] { BitBtnStartTestClick(); };
  BitBtnStopTest.OnClick = [this] { BitBtnStopTestClick(true); };
  BitBtnClose.OnClick = [this] { FormClose(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };

  // The timer starts with the test length known at construction. ApplyTimerPeriod reads the spin
  // edit again at show and at start, so a changed length takes effect from then on.
  timerNextTest_ = services_.scheduler.CreateTimer(static_cast<uint32_t>(SpinEditTestLength.Value()) * 1000u,
                                                   [this] { TimerNextTestTimer(); });

  SettingsClient client;
  client.Window = this;
  registration_ = settings.Register(Name(), std::move(client));
}

TFormDetermineDelay::~TFormDetermineDelay() {
  // Stops the test timer, whose callback uses this window.
  if (timerNextTest_) timerNextTest_->Stop();
}

void TFormDetermineDelay::ShowModal() {
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

int TFormDetermineDelay::DelayStep(int delay) {
  // Examples: 200 gives 50, 100 gives 20, 50 and 30 give 10, 20 gives 5, 15 and 11 give 2, and 10
  // gives 1. Decreasing from 100 therefore runs 100, 80, 60, 40, 30, 20, 15, 13, 11, 9, 8 and so
  // on down to 1.
  if (delay > 100) return 50;
  if (delay > 50) return 20;
  if (delay >= 26) return 10;
  if (delay >= 16) return 5;
  if (delay <= 10) return 1;
  return 2;
}

TDetermineDelayMode TFormDetermineDelay::Mode() const {
  // Any index other than 0 or 1, including no selection, counts as alternate.
  switch (RadioGroupTestMode.ItemIndex()) {
    case 0: return TDetermineDelayMode::DecreaseDelay;
    case 1: return TDetermineDelayMode::IncreasePacketLength;
    default: return TDetermineDelayMode::Alternate;
  }
}

// ---------------------------------------------------------------------------------------
// Window shown and closed

void TFormDetermineDelay::OnShow() {
  if (sender_.IpDestinationType()) {
    LblEchoStation.SetCaption("Echoing station: " + sender_.ComboBoxDestIPAddr.Text());
  } else {
    LblEchoStation.SetCaption("MAC-Address of echoing station: " + sender_.ComboBoxDestMACAddr.Text());
  }
  MemoStatus.Clear();
  BitBtnStartTest.SetEnabled(true);
  BitBtnStopTest.SetEnabled(false);
  testRunning_ = false;
  seriesRunning_ = false;
  // Active makes the receiver mark answers in AnswerReceived while this window is shown.
  state_.Active = true;
  state_.AnswerReceived = false;
  // A timer left from an earlier showing is stopped and the results are cleared, so each opening
  // starts idle.
  timerNextTest_->Stop();
  ResetResults();
  ApplyTimerPeriod();
}

void TFormDetermineDelay::OnHide() {
  // Closing during a series stops it without the "cancelled by user" line. Hiding does not clear
  // the results, so OnClosed still finds those of a finished series.
  if (seriesRunning_ || testRunning_) BitBtnStopTestClick(false);
  state_.Active = false;
  if (OnClosed) OnClosed();
}

void TFormDetermineDelay::FormClose() {
  Hide();
}

// ---------------------------------------------------------------------------------------
// The series

void TFormDetermineDelay::BitBtnStartTestClick() {
  if (seriesRunning_) return;
  // The receiver counts the returning frames, so it is shown first if needed.
  if (!receiver_.ReceiverShown()) receiver_.ShowReceiver();
  currentDelay_ = static_cast<uint16_t>(SpinEditStartSendDelay.Value());
  currentLength_ = static_cast<uint16_t>(SpinEditStartPacketLength.Value());
  lengthTurn_ = true;
  // Before the first run, the sender is set to data-mode item 0 (applied through its click
  // handler) and to burst item 0 with a burst count of 1.
  sender_.RadioGroupPacketDataMode.SetItemIndex(0);
  sender_.RadioGroupPacketDataModeClick();
  sender_.RadioGroupBurst.SetItemIndex(0);
  sender_.SpinEditBurstCount.SetValue(1);
  BitBtnStartTest.SetEnabled(false);
  BitBtnStopTest.SetEnabled(true);
  // AnswerReceived is cleared once per series, not per test. After one answered test, a later test
  // that receives nothing does not cancel; it ends in step 3 with a step back instead.
  state_.AnswerReceived = false;
  seriesRunning_ = true;
  ApplyTimerPeriod();
  // The first test starts at once, and the timer's first tick, one test length later, judges it.
  StartOneTest();
  timerNextTest_->Start();
}

void TFormDetermineDelay::BitBtnStopTestClick(bool userPressed) {
  BitBtnStopTest.SetEnabled(false);
  BitBtnStartTest.SetEnabled(true);
  timerNextTest_->Stop();
  // StopOneTest runs only while a test runs, so a second stop does not report the figures again.
  if (testRunning_) StopOneTest();
  seriesRunning_ = false;
  if (userPressed) AddStatus("Test cancelled by user.");
}

void TFormDetermineDelay::StartOneTest() {
  sender_.SpinEditSendDelay.SetValue(currentDelay_);
  sender_.SpinEditPacketLength.SetValue(currentLength_);
  AddStatus("Starting Test with " + std::to_string(currentDelay_) + "msec Delay" + " and " +
            std::to_string(currentLength_) + " Byte Packets");
  sender_.BtnStartSENDClick();
  testRunning_ = true;
  // Results are cleared at each test start. They show only once a series ends with a finding; a
  // series cancelled by the user or for lack of an answer leaves them at 0.
  ResetResults();
}

void TFormDetermineDelay::StopOneTest() {
  const TReceiverStats& stats = receiver_.Stats();
  AddStatus(std::to_string(stats.FramesReceived) + " Packets received, " + std::to_string(stats.FramesLost) +
            " Packets lost.");
  // Stopping the sender also stops the receiver it started.
  if (sender_.SenderRunning()) sender_.BtnStopSENDClick();
  testRunning_ = false;
}

void TFormDetermineDelay::TimerNextTestTimer() {
  // A tick after the series has ended only stops the timer.
  if (!seriesRunning_) {
    timerNextTest_->Stop();
    return;
  }
  // The receiver's figures of the test that just ended.
  const uint32_t received = receiver_.Stats().FramesReceived;
  const uint32_t lost = receiver_.Stats().FramesLost;

  // 1.
  StopOneTest();

  // 2.
  if (!state_.AnswerReceived && received == 0) {
    AddStatus("No answer from echoing Corvameter station. Please check remote Echo.");
    AddStatus("Test cancelled.");
    BitBtnStopTestClick(false);
    return;
  }

  // 3.
  if (lost > 0 || received == 0) {
    StepBack();
    AddStatus("Packets missing. Last valid delay: " + std::to_string(currentDelay_) + " ms. " +
              "Packetlength: " + std::to_string(currentLength_) + "Bytes.");
    sender_.SpinEditSendDelay.SetValue(currentDelay_);
    sender_.SpinEditPacketLength.SetValue(currentLength_);
    ShowResults();
    BitBtnStopTestClick(false);
    return;
  }

  // 4.
  AddStatus("No Packets missing.");
  // MinFramesPerSecond is the sender's measured rate; 0 means it had no full second yet.
  uint32_t sent = sender_.MinFramesPerSecond();
  if (sent == 0 && sender_.FramesSent() > 1) {
    // The sender's rate display had no full second yet (tests of one second: it starts
    // sending after its start delay): the rate over the time it sent, start frame left out.
    const double seconds = SpinEditTestLength.Value() - TFormSENDPkts::StartDelayMs / 1000.0;
    sent = static_cast<uint32_t>(RoundHalfEven((sender_.FramesSent() - 1) / seconds));
  }
  // Too slow means under half of the expected 1000/delay frames per second. At 10 ms, 100 are
  // expected, and fewer than 50 end the series with the current values as result.
  const bool tooSlow = static_cast<double>(sent) < 500.0 / currentDelay_;
  if (tooSlow) {
    AddStatus("Sender too slow");
    AddStatus(std::to_string(RoundHalfEven(1000.0 / currentDelay_)) + " Packets/Sec. expected, " +
              std::to_string(sent) + " Packets/Sec sent.");
  }
  // Both a slow sender and a finished range end the series with the current values as the result.
  if (tooSlow || RangeExhausted()) {
    AddStatus("Delay: " + std::to_string(currentDelay_) + " ; Packetlength: " + std::to_string(currentLength_) +
              " Test finished.");
    ShowResults();
    BitBtnStopTestClick(false);
    return;
  }

  // 5.
  StepForward();
  StartOneTest();
}

bool TFormDetermineDelay::RangeExhausted() const {
  // The delay ends at 1 ms and the length at the sender spin edit's maximum. Alternate mode needs
  // both ends; the other modes need one.
  const bool delayAtEnd = currentDelay_ <= 1;
  const bool lengthAtEnd = currentLength_ >= sender_.SpinEditPacketLength.MaxValue();
  switch (Mode()) {
    case TDetermineDelayMode::DecreaseDelay: return delayAtEnd;
    case TDetermineDelayMode::IncreasePacketLength: return lengthAtEnd;
    case TDetermineDelayMode::Alternate: return delayAtEnd && lengthAtEnd;
  }
  // Reached only for a value outside the three modes.
  return true;
}

void TFormDetermineDelay::StepBack() {
  const TDetermineDelayMode mode = Mode();
  if (mode != TDetermineDelayMode::IncreasePacketLength) {
    // Adds the step for the current delay, so 40 ms becomes 50 ms and 13 ms becomes 15 ms. In
    // alternate mode both delay and length step back, whichever was changed last.
    currentDelay_ = static_cast<uint16_t>(currentDelay_ + DelayStep(currentDelay_));
  }
  if (mode != TDetermineDelayMode::DecreaseDelay) {
    // A loss in the very first test can step below any length: then no length worked.
    const int length = static_cast<int>(currentLength_) - SpinEditAddPacketLength.Value();
    currentLength_ = static_cast<uint16_t>(std::max(length, 0));
  }
}

void TFormDetermineDelay::StepForward() {
  const int maxLength = sender_.SpinEditPacketLength.MaxValue();
  // The length grows by the add value, capped at the sender's maximum: with a maximum of 1514,
  // 1510 + 10 gives 1514.
  const auto lengthStep = [&] {
    currentLength_ =
        static_cast<uint16_t>(std::min(static_cast<int>(currentLength_) + SpinEditAddPacketLength.Value(), maxLength));
  };
  const auto delayStep = [&] {
    // The delay shrinks by DelayStep but never below 1; at 1 the step of 1 would give 0, so it
    // stays at 1.
    currentDelay_ = static_cast<uint16_t>(std::max(currentDelay_ - DelayStep(currentDelay_), 1));
  };
  switch (Mode()) {
    case TDetermineDelayMode::DecreaseDelay: delayStep(); break;
    case TDetermineDelayMode::IncreasePacketLength: lengthStep(); break;
    case TDetermineDelayMode::Alternate: {
      // lengthTurn_ is true at series start, so alternate mode steps length, delay, length, and so
      // on.
      const bool lengthNow = lengthTurn_;
      lengthTurn_ = !lengthTurn_;
      if (lengthNow) {
        lengthStep();
      } else {
        delayStep();
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Display

void TFormDetermineDelay::AddStatus(const std::string& text) {
  // Each line starts with the clock time and " : " and is cut to MaxStatusLineLength by Utf8Left.
  MemoStatus.Add(Utf8Left(services_.clock.Now().TimeText() + " : " + text, MaxStatusLineLength));
}

void TFormDetermineDelay::ResetResults() {
  resultDelay_ = 0;
  resultLength_ = 0;
  LblResultDelay.SetCaption(NoResultDelay);
  LblResultPacketLength.SetCaption(NoResultPacketLength);
}

void TFormDetermineDelay::ShowResults() {
  resultDelay_ = currentDelay_;
  resultLength_ = currentLength_;
  LblResultDelay.SetCaption(std::to_string(resultDelay_));
  LblResultPacketLength.SetCaption(std::to_string(resultLength_));
}

void TFormDetermineDelay::ApplyTimerPeriod() {
  // The spin edit is in seconds and the timer in milliseconds: 5 gives 5000.
  timerNextTest_->SetInterval(static_cast<uint32_t>(SpinEditTestLength.Value()) * 1000u);
}

}  // namespace corv
