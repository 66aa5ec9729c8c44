#pragma once
// The single tests as one piece: the sender, the receiver and the timer jobs (echo,
// frame records, file reception, animation), joined to each other through their ports,
// with the ports of the rest of the program (main window, network configuration,
// frame-number log, the results log of a test sequence, the scanner's table) given in
// one place. The sender keeps the send time of each frame in SendTimes, where the
// receiver finds it for the round trips in microseconds. The program and the lab build
// it the same way. It answers the configuration window's questions of the single tests
// itself (TConfSingleTestsPort).
//
// Window thread only (the windows say which of their parts run elsewhere).
#include <string>

#include "common/services.h"
#include "config/form_conf_ports.h"
#include "config/local_network.h"
#include "config/settings.h"
#include "single/capture_access.h"
#include "single/form_determine_delay.h"
#include "single/form_receive_pkts.h"
#include "single/form_send_pkts.h"
#include "single/form_timer.h"
#include "single/host_ports.h"
#include "single/send_times.h"
#include "single/sequence_state.h"

namespace corv {

class TFormConf;

class TSingleTests final : public TConfSingleTestsPort {
 public:
  // Every window of the single tests runs on services' clock and scheduler and asks
  // through its dialogs.
  TSingleTests(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
               TLocalNetwork& local, const std::string& programDir);
  ~TSingleTests() override;
  TSingleTests(const TSingleTests&) = delete;
  TSingleTests& operator=(const TSingleTests&) = delete;

  // The program's ports; until given, TNoSingleTestsHost answers.
  void SetHost(const TSingleTestsHost& host);

  // Made first and gone last: the sender writes it and the receiver reads it.
  TSendTimes SendTimes;
  TSequenceRunnerState Runner;
  TDetermineDelayState DetermineDelay;
  TFormReceivePkts Receiver;
  TFormTimer Timers;
  TFormSENDPkts Sender;
  // The minimal-delay test, opened modally by the sender (its view sets RunModal).
  TFormDetermineDelay DetermineDelayWindow;

  // Stops what runs and disables the four timers (shut-down).
  void Shutdown();

  // The configuration window's loopback delay measurement. It may start while the
  // sender, receiver and test-sequence windows are hidden. Starting sets the sender up
  // for it (pings of the longest frame every 2 ms, one per tick), opens both windows as
  // "Test with Echo" does and starts sending to 127.0.0.1 (this station, through the
  // adapter and its capture) or to "*Loopback*" (straight into the own receive path);
  // true when the sender runs. Stopping stops sending and closes both windows.
  bool LoopbackMeasurementAvailable() const override { return true; }
  bool LoopbackMeasurementPossible() const override;
  bool StartLoopbackMeasurement(bool withNetworkCard) override;
  void StopLoopbackMeasurement() override;
  // The receiver's maximum delay as its label shows it.
  std::string ReceiverMaxDelayText() const override;

  // The echo timer's interval (ms) and the animation timer, as the configuration
  // window sets them; a test runs while the sender sends or the receiver counts.
  void SetEchoTimerInterval(int ms) override;
  void SetAnimationTimer(bool run) override;
  bool TestRunning() const override;

 private:
  void Connect();

  TLocalNetwork& local_;
};

}  // namespace corv
