#pragma once
// The single tests as one piece: the sender, the receiver and the timer jobs (echo,
// frame records, file reception, animation), joined to each other, with the hooks to
// the rest of the program (main window, network configuration, frame-number log, the
// results log of a test sequence) in one place. The program and the lab build it the
// same way.
//
// Window thread only (the windows say which of their parts run elsewhere).
#include <functional>
#include <optional>
#include <string>

#include "common/services.h"
#include "config/local_network.h"
#include "config/settings.h"
#include "single/capture_access.h"
#include "single/form_determine_delay.h"
#include "single/form_receive_pkts.h"
#include "single/form_send_pkts.h"
#include "single/form_timer.h"
#include "single/sequence_state.h"

namespace corv {

class TFormConf;

// What the single tests reach outside themselves; every hook is optional.
struct TSingleTestsOutside {
  // Main window.
  std::function<void()> ResetMainButtons;
  std::function<void(const TMainButtonPictures& pictures)> SetMainButtonPictures;
  std::function<void(bool locked)> SetMainMenuLocked;
  std::function<void(const std::string& title)> SetApplicationTitle;
  // Images of the sender and receiver windows.
  std::function<void(bool echoOn)> SetEchoImage;
  std::function<void(int phase)> SetSendActivityImage;
  std::function<void(bool visible)> SetSendActivityVisible;
  // Network configuration.
  std::function<void()> ShowNetworkConfigModal;
  std::function<bool()> ResolveGateway;
  // Address scanner table.
  std::function<std::optional<TMacAddress>(const TIpAddress& ip)> ScannerLookup;
  // Frame-number log window.
  std::function<void(const std::string& header)> ClearFrameNumLog;
  std::function<void(const std::string& line)> AddFrameNumLogLine;
  std::function<void()> ShowFrameNumLog;
  // Results log of the running test sequence.
  std::function<void(const std::string& line)> AddResultLogLine;
  // The minimal-delay test in place of the own window (the own one when empty).
  std::function<void()> ShowDetermineMinDelay;
  // The main window's receiver command; empty: the receiver window is brought up.
  std::function<void()> ShowReceiver;
};

class TSingleTests {
 public:
  // Every window of the single tests runs on services' clock and scheduler and asks
  // through its dialogs.
  TSingleTests(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
               TLocalNetwork& local, const std::string& programDir);
  ~TSingleTests();
  TSingleTests(const TSingleTests&) = delete;
  TSingleTests& operator=(const TSingleTests&) = delete;

  void SetOutside(TSingleTestsOutside outside);

  TSequenceRunnerState Runner;
  TDetermineDelayState DetermineDelay;
  TFormReceivePkts Receiver;
  TFormTimer Timers;
  TFormSENDPkts Sender;
  // The minimal-delay test, opened modally by the sender (its view sets RunModal).
  TFormDetermineDelay DetermineDelayWindow;

  // The receiver's echo switch set and applied (the "Echo only" command checks it).
  void SetReceiverEcho(bool on);
  // Stops what runs and disables the four timers (shut-down).
  void Shutdown();

  // The configuration window's loopback delay measurement. It may start while the
  // sender, receiver and test-sequence windows are hidden. Starting sets the sender up
  // for it (pings of the longest frame every 2 ms, one per tick), opens both windows as
  // "Test with Echo" does and starts sending to 127.0.0.1 (this station, through the
  // adapter and its capture) or to "*Loopback*" (straight into the own receive path);
  // true when the sender runs. Stopping stops sending and closes both windows.
  bool LoopbackMeasurementPossible() const;
  bool StartLoopbackMeasurement(bool withNetworkCard);
  void StopLoopbackMeasurement();

 private:
  void Wire();

  TCaptureAccess& access_;
  TLocalNetwork& local_;
  TSingleTestsOutside outside_;
};

}  // namespace corv
