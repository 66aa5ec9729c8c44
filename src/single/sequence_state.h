#pragma once
// What the single tests read of the sequence runner and of the minimal-delay test:
// plain fields that their owners set (the runner publishes its state here as it starts
// and ends tests, its window marks itself shown), so that the single tests need nothing
// of the layers above them.
//
// Window thread only.
#include <cstdint>

namespace corv {

// The sequence runner (TFormProfileMode / TSequenceRunner).
struct TSequenceRunnerState {
  // A test sequence runs.
  bool Running = false;
  // The sequence runner's window is shown.
  bool Shown = false;
  // The running test's gap in ms above which a frame counts as pseudo loss (0: none).
  uint32_t PseudoLossThreshold = 0;
  // Broadcast load: the option, the device's limit (broadcasts/s) and the test's
  // send interval in ms.
  bool CheckBoxConsiderBroadcastLoad = false;
  uint32_t BroadcastDeviceMaxLoad = 0;
  uint32_t TypeDelay = 0;
};

// The minimal-delay test (TFormDetermineDelay).
struct TDetermineDelayState {
  // The test runs: the sender takes its destination MAC as it is.
  bool Active = false;
  // Set by the receiver when a frame record arrived while the test was active.
  bool AnswerReceived = false;
};

}  // namespace corv
