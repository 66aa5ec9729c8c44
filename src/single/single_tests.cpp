/*
 * Builds and wires the single tests. It constructs the receiver, timers, sender and delay window
 * against shared state. Connect then joins them and gives sender and receiver the same send-time
 * ring. Shutdown, also run by the destructor, stops the delay series, the sender, the receiver and
 * the timers in that order. The loopback measurement drives the sender through its port as any
 * caller would.
 */
#include "single/single_tests.h"

#include "config/form_conf.h"

namespace corv {

// Members are built in declaration order, so Runner and DetermineDelay exist before the windows
// that take references to them.
TSingleTests::TSingleTests(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
                           TLocalNetwork& local, const std::string& programDir)
    : Receiver(services, access, conf, settings, Runner, DetermineDelay),
      Timers(services, access, Receiver, conf, Runner, programDir),
      Sender(services, access, conf, settings, local, Runner, DetermineDelay, programDir),
      DetermineDelayWindow(services, Sender, Receiver, settings, DetermineDelay),
      local_(local) {
  // Connect runs only after every window exists, since each receives pointers to the others.
  Connect();
}

TSingleTests::~TSingleTests() {
  Shutdown();
}

void TSingleTests::SetHost(const TSingleTestsHost& host) {
  Receiver.SetHost(host);
  Timers.SetHost(host);
  Sender.SetHost(host);
}

void TSingleTests::Shutdown() {
  // The delay series goes first, while the sender and receiver it was given still run.
  if (DetermineDelayWindow.SeriesRunning()) DetermineDelayWindow.BitBtnStopTestClick(false);
  if (Sender.SenderRunning()) Sender.StopSending();
  if (Receiver.Running()) Receiver.StopReceiving();
  Timers.StopTimers();
}

bool TSingleTests::LoopbackMeasurementPossible() const {
  return !Sender.SenderShown() && !Receiver.ReceiverShown() && !Runner.Shown;
}

bool TSingleTests::StartLoopbackMeasurement(bool withNetworkCard) {
  TSenderTestSetup setup;
  setup.DestinationType = 1;
  setup.BurstMode = 0;
  setup.BurstCount = 1;
  // The longest frame the sender's length field allows.
  setup.PacketLength = Sender.SpinEditPacketLength.MaxValue();
  setup.IntervalMs = 2;
  Sender.SetUpTest(setup);
  // Shown first: showing the sender loads its destination lists.
  Sender.ShowSender();
  Receiver.ShowReceiver();
  // The destination is set in a second call because ShowSender must load the destination lists
  // first.
  TSenderTestSetup destination;
  destination.Destination = withNetworkCard ? "127.0.0.1" : TFormSENDPkts::LoopbackDestination;
  Sender.SetUpTest(destination);
  return Sender.StartSending();
}

void TSingleTests::StopLoopbackMeasurement() {
  if (Sender.SenderRunning()) Sender.StopSending();
  if (Receiver.Running()) Receiver.StopReceiving();
  Receiver.CloseReceiver();
  Sender.CloseSender();
}

std::string TSingleTests::ReceiverMaxDelayText() const {
  return Receiver.LblMaxDelay.Caption();
}

void TSingleTests::SetEchoTimerInterval(int ms) {
  Timers.SetEchoInterval(ms);
}

void TSingleTests::SetAnimationTimer(bool run) {
  Timers.SetAnimationTimer(run);
}

bool TSingleTests::TestRunning() const {
  return Sender.SenderRunning() || Receiver.Running();
}

void TSingleTests::Connect() {
  Receiver.Connect(&Timers, &Sender);
  Timers.Connect(&Receiver, &Sender, &local_);
  Sender.Connect(&Receiver, &Timers, &DetermineDelayWindow);
  // The sender's run records into the same ring that the receiver reads.
  Sender.Run().SetSendTimes(&SendTimes);
  Receiver.SetSendTimes(&SendTimes);
  // The lambda captures this. It copies the delay test's results into the sender and tells the
  // sender the test finished.
  DetermineDelayWindow.OnClosed = [this] {
    Sender.DeterminedMinDelay = DetermineDelayWindow.ResultDelay();
    Sender.DeterminedMaxPacketLength = DetermineDelayWindow.ResultPacketLength();
    Sender.DetermineMinDelayFinished();
  };
}

}  // namespace corv
