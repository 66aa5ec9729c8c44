/*
 * Drives the responder's main window. Construction wires the spin edits, buttons and two timers,
 * then FormCreate resets the state and LoadSettings reads MIRRIX.INI and pushes the result into
 * the engine. Start opens the UDP server with the engine as its handler, and stop cancels the
 * engine's waits and closes it. While echoing, the display timer takes the engine's interval
 * counters once a second and the thread-texts timer copies its notes into the labels every 100 ms.
 * The destructor closes the server if it is still open and writes the controls back to the
 * settings file.
 */
#include "responder/form_mirrix_main.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "common/form_settings.h"
#include "common/host_names.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "common/wait_milliseconds.h"
#include "responder/rate_text.h"

namespace corv {

namespace {

constexpr const char* kStart = "Start";
constexpr const char* kStop = "Stop";

std::string ThisExecutable() {
  char path[PATH_MAX + 1] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Creates a server only when the setup brings none; server_ then points at whichever of the two
// exists.
std::unique_ptr<UdpServer> OwnServer(const MirrixSetup& setup) {
  return setup.Server ? nullptr : std::make_unique<PosixUdpServer>();
}

std::unique_ptr<DelayWait> OwnWait(const Clock& clock, const MirrixSetup& setup) {
  return setup.Wait ? nullptr : std::make_unique<SleepingDelayWait>(clock);
}

std::string DottedAddress(uint32_t networkOrder) {
  in_addr a{};
  a.s_addr = networkOrder;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace

// Members are built in declaration order. FormInfo reads the parameter setup before it is moved
// into setup_, and ownServer_, ownWait_, server_ and engine_ then read setup_ and ownWait_, so
// reordering the declarations in the header breaks this list.
TFormCorvameterMirrix_Main::TFormCorvameterMirrix_Main(const Services& services, MirrixSetup setup)
    : Form("FormCorvameterMirrix_Main", "Corvameter UDP Echo"),
      SpinEditUDPPort(*this, "SpinEditUDPPort", 1720),
      SpinEditPercentageOfDelayedPackets(*this, "SpinEditPercentageOfDelayedPackets", 50, 0, 100, 10),
      SpinEditMinEchoDelay(*this, "SpinEditMinEchoDelay", 0, 0, 1000, 10),
      SpinEditMaxEchoDelay(*this, "SpinEditMaxEchoDelay", 0, 0, 1000, 10),
      SpinEditDropPacketsPercentage(*this, "SpinEditDropPacketsPercentage", 0, 0, 100, 1),
      BtnStartStop(*this, "BtnStartStop", kStart),
      BtnShowDelayConfig(*this, "BtnShowDelayConfig", "Delay"),
      BtnInfo(*this, "BtnInfo", "Info"),
      LblLastPacketInfo(*this, "LblLastPacketInfo", "Last received packet: ------"),
      LblLastPacketInfo2(*this, "LblLastPacketInfo2"),
      LblDelay(*this, "LblDelay"),
      LblValuesPerSecond(*this, "LblValuesPerSecond"),
      LblProcessedCounter(*this, "LblProcessedCounter", "0"),
      LblIgnoredCounter(*this, "LblIgnoredCounter", "0"),
      ImageLED(*this, "ImageLED", "\u25CF"),
      FormInfo(Autostart(setup.AutostartFolder, setup.ProgramPath.empty() ? ThisExecutable() : setup.ProgramPath),
               [this](const std::string& text) { ApplicationException(text); }),
      services_(services),
      setup_(std::move(setup)),
      ownServer_(OwnServer(setup_)),
      ownWait_(OwnWait(services.clock, setup_)),
      server_(setup_.Server ? setup_.Server : ownServer_.get()),
      engine_(setup_.Wait ? *setup_.Wait : *ownWait_),
      log_(services.clock, setup_.ProgramDir) {
  SpinEditMinEchoDelay.SetHint("Minimum Delay in milliseconds before echoing packet");
  SpinEditMaxEchoDelay.SetHint("Maximum Delay in milliseconds before echoing packet.");
  BtnShowDelayConfig.SetHint("Enable Echo Delay");
  BtnInfo.SetHint("Show Info and put program in Windows Autostart");
  // Each spin edit is stored with the window's name as section and its own name as key.
  for (SpinEdit* s : {&SpinEditUDPPort, &SpinEditMinEchoDelay, &SpinEditMaxEchoDelay, &SpinEditDropPacketsPercentage,
                      &SpinEditPercentageOfDelayedPackets}) {
    s->SetStorage(Name(), s->Name());
  }
  // The port edit is disabled while echoing, so a change here reaches the engine only while the
  // server is closed.
  SpinEditUDPPort.OnChange = [this] { engine_.SetUDPPort(SpinEditUDPPort.Value()); };
  SpinEditMinEchoDelay.OnChange = [this] { SpinEditMinEchoDelayChange(); };
  // The drop and delayed-percentage edits share the minimum's handler, which pushes all four
  // settings.
  SpinEditDropPacketsPercentage.OnChange = [this] { SpinEditMinEchoDelayChange(); };
  SpinEditPercentageOfDelayedPackets.OnChange = [this] { SpinEditMinEchoDelayChange(); };
  SpinEditMaxEchoDelay.OnChange = [this] { SpinEditMaxEchoDelayChange(); };
  BtnStartStop.OnClick = [this] { BtnStartStopClick(); };
  BtnShowDelayConfig.OnClick = [this] { BtnShowDelayConfigClick(); };
  BtnInfo.OnClick = [this] { BtnInfoClick(); };
  timerWinSockStat_ = services_.scheduler.CreateTimer(kDisplayInterval, [this] { TimerWinSockStatTimer(); });
  timerThreadTexts_ = services_.scheduler.CreateTimer(kThreadTextsInterval, [this] { TimerThreadTextsTimer(); });
  FormCreate();
  LoadSettings();
}

TFormCorvameterMirrix_Main::~TFormCorvameterMirrix_Main() {
  FormDestroy();
}

void TFormCorvameterMirrix_Main::FormCreate() {
  applicationTitle_ = kApplicationTitle;
  active_ = false;
  minimized_ = false;
  engine_.ClearBusy();
  engine_.SetLedState(1);
  ResetCounters();
  // The display timer runs only while echoing; the start click starts it.
  timerWinSockStat_->Stop();
  settingsPath_ = setup_.ProgramDir + kSettingsFileName;
  // Starts at the delay panel's width, 340 + 260 + 6 = 606; the first toggle in OnShow narrows it
  // to 344.
  SetWidth(kPanelBottomWidth + kPanelEchoDelayWidth + 6);
  SetLedPicture(0);
}

void TFormCorvameterMirrix_Main::LoadSettings() {
  IniFile ini(settingsPath_);
  if (!ini.Load()) {
    WriteLog("Settings not read: " + ini.Error());
  } else {
    // The change rules wait until every value is in: applied key by key they would
    // make the outcome depend on the order of the file.
    loading_ = true;
    // While loading_ is set the change handlers return at once, so neither the min/max rule nor
    // PushSettings runs until the end of this method.
    const std::vector<std::string> refused = LoadFormSettings(*this, ini);
    loading_ = false;
    for (const std::string& key : refused) {
      WriteLog(std::string(kSettingsFileName) + ": the value of " + key + " is not a number; kept " +
               Find(key.substr(key.find('/') + 1))->ValueText());
    }
    for (Control* c : Controls()) {
      if (!c->Stored() || !ini.ValueExists(c->StorageSection(), c->StorageKey())) continue;
      const std::string written = Trim(ini.ReadString(c->StorageSection(), c->StorageKey(), ""));
      // INT_MIN as the default marks a value that is not a number, already reported above.
      // Otherwise the file's number is compared with what the control holds: "050" reads as 50 and
      // matches, while 5000 against a 0..1000 range differs and is logged with the control's
      // value.
      const int asRead = ini.ReadInteger(c->StorageSection(), c->StorageKey(), INT_MIN);
      if (asRead != INT_MIN && std::to_string(asRead) != c->ValueText()) {
        WriteLog(std::string(kSettingsFileName) + ": " + c->StorageKey() + "=" + written + " is out of range; set to " +
                 c->ValueText());
      }
    }
  }
  // A file that holds a maximum delay below the minimum gets the window's own rule.
  if (SpinEditMaxEchoDelay.Value() < SpinEditMinEchoDelay.Value()) {
    // Only the log line is written here; the raise itself is done by the minimum's change handler
    // just below.
    WriteLog(std::string(kSettingsFileName) + ": SpinEditMaxEchoDelay below SpinEditMinEchoDelay; raised to " +
             SpinEditMinEchoDelay.ValueText());
  }
  // Runs with loading_ cleared: applies the min/max rule and hands all four settings to the
  // engine, since the handlers did nothing during the load.
  SpinEditMinEchoDelayChange();
  engine_.SetUDPPort(SpinEditUDPPort.Value());
}

void TFormCorvameterMirrix_Main::FormDestroy() {
  if (active_) CloseWinsock();
  timerWinSockStat_->Stop();
  timerThreadTexts_->Stop();
  IniFile ini(settingsPath_);
  // A file that cannot be read is not replaced: it may hold what the user wants back.
  if (!ini.Load()) return;
  SaveFormSettings(*this, ini);
  // The file is rewritten only when the controls' values changed something in it.
  if (ini.Modified() && !ini.Save()) WriteLog("Settings not saved: " + ini.Error());
}

void TFormCorvameterMirrix_Main::PushSettings() {
  engine_.SetSettings(EchoSettings{SpinEditDropPacketsPercentage.Value(), SpinEditPercentageOfDelayedPackets.Value(),
                                   SpinEditMinEchoDelay.Value(), SpinEditMaxEchoDelay.Value()});
}

void TFormCorvameterMirrix_Main::OnShow() {
  // With GO the run starts echoing and asks the view to minimize before the first display update.
  if (HasGoParameter()) {
    BtnStartStopClick();
    if (OnMinimizeRequest) OnMinimizeRequest();
    ApplicationMinimize();
  }
  UpdateDisplay();
  // The panel starts visible, so this first toggle hides the delay panel and LblDelay.
  BtnShowDelayConfigClick();
  WriteLog("Corvameter UDP Echo program started.");
}

void TFormCorvameterMirrix_Main::FormClose() {
  if (closed_) return;
  closed_ = true;
  timerWinSockStat_->Stop();
  // A caption other than Start means echoing runs; the click then takes the stop path.
  if (BtnStartStop.Caption() != kStart) BtnStartStopClick();
  WaitMilliseconds(services_.clock, services_.scheduler, 500);
  engine_.ClearBusy();
  WriteLog("Corvameter UDP Echo program closed.");
  WriteLog("");
}

bool TFormCorvameterMirrix_Main::HasGoParameter() const {
  for (const std::string& arg : setup_.Args) {
    // Compared in upper case, so go, Go and GO all count; any other parameter is ignored.
    if (UpperAscii(arg) == "GO") return true;
  }
  return false;
}

bool TFormCorvameterMirrix_Main::OpenWinsock() {
  const int port = SpinEditUDPPort.Value();
  engine_.SetUDPPort(port);
  // A stop leaves waits cancelled; without this every delay of the new run would be cut short at
  // once.
  engine_.AllowWaits();
  // Port 0 would bind some free port: nobody could find the responder there.
  openError_ =
      port < 1 || port > 65535 ? "not a UDP port number: " + std::to_string(port) : server_->Open(port, engine_);
  // server_->Open is called only for 1..65535, and its empty result means the server is open.
  active_ = openError_.empty();
  return active_;
}

void TFormCorvameterMirrix_Main::CloseWinsock() {
  // Cancelled before Close, so a delay in progress ends at once rather than running its full
  // length during the close.
  engine_.CancelWaits();
  server_->Close();
  active_ = false;
}

void TFormCorvameterMirrix_Main::BtnStartStopClick() {
  if (BtnStartStop.Caption() == kStart) {
    // Zeroed before the socket opens, so that no datagram counted at once is lost.
    // Nothing shows the counters while idle, so a failed start changes nothing seen.
    engine_.ClearLastPacket();
    ResetCounters();
    if (!OpenWinsock()) {
      // On failure the button stays Start and the timers stay stopped; the log gets both the port
      // and the server's reason.
      const std::string message = "Cannot open port " + SpinEditUDPPort.ValueText();
      WriteLog(message);
      WriteLog(openError_);
      services_.dialogs.Error(message);
      return;
    }
    BtnStartStop.SetCaption(kStop);
    timerWinSockStat_->Start();
    timerThreadTexts_->Start();
    // The port cannot change under a running server.
    SpinEditUDPPort.SetEnabled(false);
    SetLedPicture(1);
    WriteLog("Echo started on port " + SpinEditUDPPort.ValueText());
  } else {
    CloseWinsock();
    BtnStartStop.SetCaption(kStart);
    // Back to the idle picture; the display tick alternates Out and In while running.
    arrowPicture_ = ArrowPicture::InOut;
    timerWinSockStat_->Stop();
    timerThreadTexts_->Stop();
    TimerThreadTextsTimer();  // the last notes of the run
    SpinEditUDPPort.SetEnabled(true);
    SetLedPicture(0);
    ViewChanged();
    WriteLog("Echo on port " + SpinEditUDPPort.ValueText() + " stopped." + std::to_string(engine_.EchoedCount()) +
             " Packets echoed, " + std::to_string(engine_.IgnoredCount()) + " Packets ignored.");
  }
}

void TFormCorvameterMirrix_Main::ResetCounters() {
  engine_.ResetCounters();
}

std::string TFormCorvameterMirrix_Main::LastPacketText() const {
  const EchoedPacket last = engine_.LastPacket();
  if (!last.Valid) return {};
  return DottedAddress(last.PeerIp) + " " + "  Size: " + std::to_string(last.Length);
}

void TFormCorvameterMirrix_Main::SetLedPicture(int picture) {
  ledPicture_ = picture;
  // A picture outside 0..2 is shown in colour 0 (off) but stored as given.
  ImageLED.SetColor(kLedColors[picture >= 0 && picture <= 2 ? picture : 0]);
}

void TFormCorvameterMirrix_Main::UpdateDisplay() {
  // Reads the interval counters without zeroing them, unlike the display timer's tick.
  UpdateDisplayWith(engine_.IntervalEchoedCount(), engine_.IntervalEchoedBytes());
}

void TFormCorvameterMirrix_Main::UpdateDisplayWith(uint32_t intervalCount, uint32_t intervalBytes) {
  ++tick_;  // 8 bits: wraps from 255 to 0
  // Odd ticks show Out, even ticks In; the wrap from 255 to 0 keeps the alternation, since 256 is
  // even.
  arrowPicture_ = (tick_ % 2 == 1) ? ArrowPicture::Out : ArrowPicture::In;
  LblLastPacketInfo.SetCaption(LastPacketText());
  // Counts over kDisplayInterval ms scaled to one second: with 1000 ms, 250 datagrams and 512000
  // bytes give 250 Pkts and 500 KBytes/sec.
  const double packets = intervalCount * 1000.0 / kDisplayInterval;
  const double kilobytes = intervalBytes * 1000.0 / kDisplayInterval / 1024.0;
  LblValuesPerSecond.SetCaption("Echoed: " + RateText(packets) + " Pkts " + RateText(kilobytes) + " KBytes/sec");
  LblProcessedCounter.SetCaption(std::to_string(engine_.EchoedCount()));
  LblIgnoredCounter.SetCaption(std::to_string(engine_.IgnoredCount()));
  // The light shows the datagrams' flips while echoing; stopped, it stays off.
  if (active_) SetLedPicture(engine_.LedState());
  // The taskbar text carries the echoed count only while minimized.
  if (minimized_) ShowTitleForState();
  ViewChanged();
  if (OnDisplayUpdate) OnDisplayUpdate();
}

void TFormCorvameterMirrix_Main::TimerWinSockStatTimer() {
  // The exchange zeroes each counter as it reads it, so every tick shows only what came since the
  // previous tick.
  const uint32_t count = engine_.TakeIntervalEchoedCount();
  const uint32_t bytes = engine_.TakeIntervalEchoedBytes();
  UpdateDisplayWith(count, bytes);
  // The notes are refreshed on this tick as well as on their own timer.
  TimerThreadTextsTimer();
}

void TFormCorvameterMirrix_Main::TimerThreadTextsTimer() {
  const EchoNote note = engine_.LastNote();
  // Labels change only when the note changes; a note of kind None leaves the last text standing.
  if (!(note == shownNote_)) {
    shownNote_ = note;
    if (note.Kind == EchoNoteKind::WrongPort) {
      LblLastPacketInfo2.SetCaption("Received on port " + std::to_string(note.Port));
    } else if (note.Kind == EchoNoteKind::NotCorvameter) {
      LblLastPacketInfo2.SetCaption("Not a Corvameter packet.");
    }
  }
  const int delay = engine_.LastDelay();
  if (delay != shownDelay_) {
    shownDelay_ = delay;
    // -1, the engine's value before any delay, leaves the label as it is.
    if (delay >= 0) LblDelay.SetCaption("Delay: " + std::to_string(delay) + "ms");
  }
}

void TFormCorvameterMirrix_Main::ShowTitleForState() {
  applicationTitle_ = active_ ? "Echoed:" + std::to_string(engine_.EchoedCount()) : "Mirrix is inactive";
}

void TFormCorvameterMirrix_Main::ApplicationMinimize() {
  minimized_ = true;
  ShowTitleForState();
  ViewChanged();
}

void TFormCorvameterMirrix_Main::ApplicationRestore() {
  minimized_ = false;
  applicationTitle_ = kApplicationTitle;
  ViewChanged();
}

void TFormCorvameterMirrix_Main::BtnShowDelayConfigClick() {
  panelEchoDelayVisible_ = !panelEchoDelayVisible_;
  LblDelay.SetVisible(panelEchoDelayVisible_);
  // 606 with the delay panel, 344 without.
  SetWidth(panelEchoDelayVisible_ ? kPanelBottomWidth + kPanelEchoDelayWidth + 6 : kPanelBottomWidth + 4);
  ViewChanged();
}

void TFormCorvameterMirrix_Main::SpinEditMinEchoDelayChange() {
  if (loading_) return;
  // Raising the minimum above the maximum drags the maximum up with it: min 300 with max 200 makes
  // max 300.
  if (SpinEditMaxEchoDelay.Value() < SpinEditMinEchoDelay.Value()) {
    SpinEditMaxEchoDelay.SetValue(SpinEditMinEchoDelay.Value());
  }
  PushSettings();
}

void TFormCorvameterMirrix_Main::SpinEditMaxEchoDelayChange() {
  if (loading_) return;
  // Lowering the maximum below the minimum pulls the minimum down: max 100 with min 200 makes min
  // 100.
  if (SpinEditMaxEchoDelay.Value() < SpinEditMinEchoDelay.Value()) {
    SpinEditMinEchoDelay.SetValue(SpinEditMaxEchoDelay.Value());
  }
  PushSettings();
}

void TFormCorvameterMirrix_Main::BtnInfoClick() {
  // Without an adapter source the list holds only the heading lines.
  const TIPInfo adapters = setup_.Adapters ? setup_.Adapters() : TIPInfo();
  FormInfo.ListBoxInfo.SetLines(MirrixInfoLines(ComputerName(), UserName(), adapters));
  FormInfo.Show();
}

void TFormCorvameterMirrix_Main::ApplicationException(const std::string& description) {
  // Cut to 255 by Utf8Left, with newlines turned into spaces, so each failure makes one log line.
  std::string text = Utf8Left(description, 255);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  WriteLog(text);
}

}  // namespace corv
