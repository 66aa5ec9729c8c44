#pragma once
// What other windows and jobs need of the sender (the main window, the receiver, the
// timer jobs, the configuration window's loopback measurement, the echo test from the
// command line, the sequence runner): set a test up, start and stop it, and read what
// it did. The sender window implements it; tests give callers a fake.
//
// Window thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace corv {

// One test as a caller asks for it. What is not given keeps the sender's own setting.
struct TSenderTestSetup {
  // 0 MAC, 1 IP-Ping, 2 IP-UDP.
  std::optional<int> DestinationType;
  // A MAC address for type 0, an IPv4 address or host name otherwise.
  std::optional<std::string> Destination;
  std::optional<int> UdpPort;
  std::optional<int> PacketLength;
  std::optional<int> IntervalMs;
  // The burst choice (0: one frame per interval) and the frames of a burst.
  std::optional<int> BurstMode;
  std::optional<int> BurstCount;
  // The pause between two frames of a burst, in microseconds.
  std::optional<int> BurstGapUs;
  // The TOS byte of the IP headers the sender builds (DSCP x 4).
  std::optional<int> TosByte;
  // Sends the byte pattern, never a file (a file would ask for its name).
  bool PatternData = false;
};

class TSenderPort {
 public:
  virtual ~TSenderPort() = default;

  virtual void SetUpTest(const TSenderTestSetup& setup) = 0;
  // The test as the sender is set now, every field given.
  virtual TSenderTestSetup TestSetup() const = 0;
  // As the Start button: checks the fields, resolves the destination, opens the adapter
  // and starts sending (and the receiver with it when that is shown or a sequence
  // runs). False, with the reason in LastSenderError(), when the sender does not run.
  virtual bool StartSending() = 0;
  // As the Stop button.
  virtual void StopSending() = 0;
  virtual bool SenderRunning() const = 0;
  virtual const std::string& LastSenderError() const = 0;
  // What a start that is still resolving its destination reports if it ends now.
  virtual void SetLastSenderError(const std::string& text) = 0;
  virtual uint32_t FramesSent() const = 0;
  // "IP-Ping" or "IP-UDP" is chosen: the receiver offers no echo switch then.
  virtual bool IpDestinationType() const = 0;

  virtual bool SenderShown() const = 0;
  virtual void ShowSender() = 0;
  virtual void HideSender() = 0;
  // Closes the window: a running sender stops, the adapter closes when idle.
  virtual void CloseSender() = 0;
  // The window's activity picture, phases 1 to 11 while the animation runs.
  virtual void SetActivityPhase(int phase) = 0;
  // While a test sequence runs its runner sets every test: the destination, packet and
  // frequency fields are not the user's then.
  virtual void LockForSequence(bool locked) = 0;
  // Renews the calibration of the busy wait that spaces the frames of a burst.
  virtual void MeasureLoopSpeed() = 0;
};

}  // namespace corv
