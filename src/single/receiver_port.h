#pragma once
// What other windows and jobs need of the receiver (the sender, the timer jobs, the main
// window, the minimal-delay test, the echo test from the command line, the sequence
// runner): start and stop it, its figures, its echo switch. The receiver window
// implements it; tests give callers a fake.
//
// Window thread only.
#include <string>

#include "single/receiver_stats.h"

namespace corv {

class TReceiverPort {
 public:
  virtual ~TReceiverPort() = default;

  // As the Start and Stop buttons.
  virtual void StartReceiving() = 0;
  virtual void StopReceiving() = 0;
  virtual bool Running() const = 0;
  // The figures of the running or last test.
  virtual const TReceiverStats& Stats() const = 0;
  // The statistics interval in seconds (SpinEditReceiverInterval).
  virtual void SetStatisticsInterval(int seconds) = 0;
  // Whether a frame came in since the last call (the animation blinks on it); clears it.
  virtual bool TakeSomethingReceived() = 0;

  // Whether every frame's delay goes to the delay graph.
  virtual void SetDelayChartUpdates(bool on) = 0;
  // The echo switch (CheckBoxEcho) set and applied.
  virtual void SetEcho(bool on) = 0;
  // The status line and labels follow the sender's state.
  virtual void UpdateReceiverLabels() = 0;
  virtual void SetReceiverStatus(const std::string& text) = 0;
  // The echo / no-echo picture.
  virtual void SetEchoImage(bool echoOn) = 0;

  virtual bool ReceiverShown() const = 0;
  virtual void ShowReceiver() = 0;
  virtual void HideReceiver() = 0;
  // Closes the window: stops the echo and frame-record jobs and a file reception.
  virtual void CloseReceiver() = 0;
};

}  // namespace corv
