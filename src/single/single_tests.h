#pragma once
// The single tests as one piece: the sender, the receiver and the timer jobs (echo,
// frame records, file reception, animation), joined to each other through their ports,
// with the ports of the rest of the program (main window, network configuration,
// frame-number log, the results log of a test sequence, the scanner's table) given in
// one place. The program and the lab build it the same way.
//
// Window thread only (the windows say which of their parts run elsewhere).
#include <string>

#include "common/services.h"
#include "config/local_network.h"
#include "config/settings.h"
#include "single/capture_access.h"
#include "single/form_determine_delay.h"
#include "single/form_receive_pkts.h"
#include "single/form_send_pkts.h"
#include "single/form_timer.h"
#include "single/host_ports.h"
#include "single/sequence_state.h"

namespace corv {

class TFormConf;

class TSingleTests {
 public:
  // Every window of the single tests runs on services' clock and scheduler and asks
  // through its dialogs.
  TSingleTests(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
               TLocalNetwork& local, const std::string& programDir);
  ~TSingleTests();
  TSingleTests(const TSingleTests&) = delete;
  TSingleTests& operator=(const TSingleTests&) = delete;

  // The program's ports; until given, TNoSingleTestsHost answers.
  void SetHost(const TSingleTestsHost& host);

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
  bool LoopbackMeasurementPossible() const;
  bool StartLoopbackMeasurement(bool withNetworkCard);
  void StopLoopbackMeasurement();

 private:
  void Connect();

  TLocalNetwork& local_;
};

}  // namespace corv
