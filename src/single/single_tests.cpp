#include "single/single_tests.h"

#include <utility>

#include "config/form_conf.h"

namespace corv {

TSingleTests::TSingleTests(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
                           TLocalNetwork& local, const std::string& programDir)
    : Receiver(services, access, conf, settings, Runner, DetermineDelay),
      Timers(services, access, Receiver, conf, Runner, programDir),
      Sender(services, access, conf, settings, local, Runner, DetermineDelay, programDir),
      DetermineDelayWindow(services, Sender, Receiver, settings, DetermineDelay),
      access_(access),
      local_(local) {
  Wire();
}

TSingleTests::~TSingleTests() {
  Shutdown();
}

void TSingleTests::SetOutside(TSingleTestsOutside outside) {
  outside_ = std::move(outside);
  Wire();
}

void TSingleTests::SetReceiverEcho(bool on) {
  Receiver.CheckBoxEcho.SetChecked(on);
  Receiver.CheckBoxEchoClick();
}

void TSingleTests::Shutdown() {
  if (DetermineDelayWindow.SeriesRunning()) DetermineDelayWindow.BitBtnStopTestClick(false);
  if (Sender.SenderRunning()) Sender.BtnStopSENDClick();
  if (Receiver.Running()) Receiver.BtnStopReceiveClick();
  Timers.StopTimers();
}

bool TSingleTests::LoopbackMeasurementPossible() const {
  return !Sender.Visible() && !Receiver.Visible() && !Runner.Shown;
}

bool TSingleTests::StartLoopbackMeasurement(bool withNetworkCard) {
  Sender.RadioGroupTypeOfDestination.SetItemIndex(1);
  Sender.RadioGroupBurst.SetItemIndex(0);
  Sender.SpinEditBurstCount.SetValue(1);
  Sender.SpinEditPacketLength.SetValue(Sender.SpinEditPacketLength.MaxValue());
  Sender.SpinEditSendDelay.SetValue(2);
  Sender.BringToFront();
  Receiver.BringToFront();
  Sender.ComboBoxDestIPAddr.SetText(withNetworkCard ? "127.0.0.1" : TFormSENDPkts::LoopbackDestination);
  Sender.BtnStartSENDClick();
  return Sender.SenderRunning();
}

void TSingleTests::StopLoopbackMeasurement() {
  if (Sender.SenderRunning()) Sender.BtnStopSENDClick();
  if (Receiver.Running()) Receiver.BtnStopReceiveClick();
  Receiver.FormClose();
  Receiver.Hide();
  Sender.FormClose();
  Sender.Hide();
}

void TSingleTests::Wire() {
  // An outside hook is called through outside_ at call time, so that SetOutside may
  // come after the windows were joined.
  const auto call = [this](auto member) {
    return [this, member](auto&&... args) {
      auto& hook = outside_.*member;
      if (hook) hook(std::forward<decltype(args)>(args)...);
    };
  };

  TReceiverLinks r;
  r.ApplyEchoSwitch = [this] { Timers.ApplyEchoSwitch(); };
  r.StartFrameRecordTimer = [this] { Timers.StartFrameRecordTimer(); };
  r.StopEchoAndFrameRecordTimers = [this] { Timers.StopEchoAndFrameRecordTimers(); };
  r.EndFileReception = [this](bool deleteFile) { Timers.EndFileReception(deleteFile); };
  r.StartAnimation = [this] { Timers.StartAnimation(); };
  r.StopAnimationIfIdle = [this] { Timers.StopAnimationIfIdle(); };
  r.ResetMainButtons = call(&TSingleTestsOutside::ResetMainButtons);
  r.ClearFrameNumLog = call(&TSingleTestsOutside::ClearFrameNumLog);
  r.AddFrameNumLogLine = call(&TSingleTestsOutside::AddFrameNumLogLine);
  r.ShowFrameNumLog = call(&TSingleTestsOutside::ShowFrameNumLog);
  r.AddResultLogLine = call(&TSingleTestsOutside::AddResultLogLine);
  r.SenderRunning = [this] { return Sender.SenderRunning(); };
  r.IpDestinationType = [this] { return Sender.RadioGroupTypeOfDestination.ItemIndex() != 0; };
  Receiver.SetLinks(std::move(r));

  TTimerLinks t;
  t.ReceiverRunning = [this] { return Receiver.Running(); };
  t.SetReceiverStatus = [this](const std::string& text) { Receiver.StatusBar.SetCaption(text); };
  t.StopReceiver = [this] { Receiver.BtnStopReceiveClick(); };
  t.SenderRunning = [this] { return Sender.SenderRunning(); };
  t.SetApplicationTitle = call(&TSingleTestsOutside::SetApplicationTitle);
  t.SetEchoImage = call(&TSingleTestsOutside::SetEchoImage);
  t.SetSendActivityImage = call(&TSingleTestsOutside::SetSendActivityImage);
  t.SetMainButtonPictures = call(&TSingleTestsOutside::SetMainButtonPictures);
  t.TakeSomethingReceived = [this] {
    const bool received = Receiver.Stats().SomethingReceived;
    Receiver.Stats().SomethingReceived = false;
    return received;
  };
  t.AddResultLogLine = call(&TSingleTestsOutside::AddResultLogLine);
  t.OwnMac = [this] { return local_.OwnMac; };
  Timers.SetLinks(std::move(t));

  TSenderLinks s;
  s.StartReceiver = [this] { Receiver.BtnStartReceiveClick(); };
  s.StopReceiver = [this] { Receiver.BtnStopReceiveClick(); };
  s.ReceiverVisible = [this] { return Receiver.Visible(); };
  s.ReceiverRunning = [this] { return Receiver.Running(); };
  s.ClearReceiverEcho = [this] { SetReceiverEcho(false); };
  s.UpdateReceiverLabels = [this] { Receiver.UpdateReceiverLabels(); };
  s.StartAnimation = [this] { Timers.StartAnimation(); };
  s.StopAnimationIfIdle = [this] { Timers.StopAnimationIfIdle(); };
  s.ResetMainButtons = call(&TSingleTestsOutside::ResetMainButtons);
  s.SetMainMenuLocked = call(&TSingleTestsOutside::SetMainMenuLocked);
  s.ClearEchoOnlyMode = [this] { access_.Switches().EchoOnly.store(false); };
  s.ShowNetworkConfigModal = call(&TSingleTestsOutside::ShowNetworkConfigModal);
  s.ResolveGateway = [this] { return outside_.ResolveGateway ? outside_.ResolveGateway() : false; };
  s.ScannerLookup = [this](const TIpAddress& ip) -> std::optional<TMacAddress> {
    return outside_.ScannerLookup ? outside_.ScannerLookup(ip) : std::nullopt;
  };
  s.AddResultLogLine = call(&TSingleTestsOutside::AddResultLogLine);
  if (outside_.ShowDetermineMinDelay) {
    s.ShowDetermineMinDelay = outside_.ShowDetermineMinDelay;
  } else {
    s.ShowDetermineMinDelay = [this] { DetermineDelayWindow.ShowModal(); };
    s.DetermineMinDelayShown = [this] { return DetermineDelayWindow.Visible(); };
  }
  s.SetSendActivityVisible = call(&TSingleTestsOutside::SetSendActivityVisible);
  Sender.SetLinks(std::move(s));

  TDetermineDelayLinks d;
  d.ShowReceiver = [this] {
    if (outside_.ShowReceiver) {
      outside_.ShowReceiver();
    } else {
      Receiver.BringToFront();
    }
  };
  d.Closed = [this] {
    Sender.DeterminedMinDelay = DetermineDelayWindow.ResultDelay();
    Sender.DeterminedMaxPacketLength = DetermineDelayWindow.ResultPacketLength();
    Sender.DetermineMinDelayFinished();
  };
  DetermineDelayWindow.SetLinks(std::move(d));
}

}  // namespace corv
