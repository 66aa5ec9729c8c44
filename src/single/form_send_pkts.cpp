/*
 * The packet generator window. It checks the sender's fields and finds the destination: its
 * address, then its MAC from the own station, the gateway for another subnet, ARP, or the
 * scanner's list. It fills run_.Settings and starts sending after a start delay, ticking run_ from
 * a pacing thread or, failing that, from the window timer. Values the sending side reads during a
 * run are published as atomics in run_.Live on each field change and each display tick. Events
 * run_ raises come back through OnWindowThread, which drops them once the window is gone or the
 * run they belong to has ended (runGeneration_). It also keeps the destination lists and
 * per-address limits in files in the program directory, and serves the receiver, the minimum-delay
 * test and the sequence runner (SetUpTest, StartSending, LockForSequence).
 */
#include "single/form_send_pkts.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/help.h"
#include "common/rounding.h"
#include "common/services.h"
#include "common/text.h"
#include "common/wait_milliseconds.h"
#include "config/form_conf.h"
#include "config/host_resolve.h"
#include "frames/display_name.h"
#include "frames/probe_frames.h"
#include "results/program_log.h"
#include "single/loop_speed.h"

namespace corv {

namespace {

// Shown as the minimum-delay button's hint when no minimum-delay test port is connected
// (ShowMinDelayAvailability).
constexpr const char* kNotAvailableMinDelay = "Not available in this version: Determine Min. Delay";
// The destination text run_ is given is cut by Utf8Left to this length.
constexpr std::size_t kDestinationTextMax = 100;
// Lower bounds of the packet-length spin edit: ApplyDestinationType sets kMinIpLength for IP types
// and kMinRawLength for MAC frames.
constexpr int kMinIpLength = static_cast<int>(MinIpFrameLength);
constexpr int kMinRawLength = static_cast<int>(MinRawFrameLength);

// True only for exactly `digits` hex characters in either case: with 4 digits, "1a2B" passes,
// while "1a2" and "0x1a" fail.
bool IsHexText(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

// Both the shape check and the conversion must pass. mac is written only on success, so a failed
// parse leaves the caller's value unchanged.
bool ParseMac(const std::string& text, TMacAddress& mac) {
  if (!IsMacText(text)) return false;
  const TMacFromText parsed = TextToMac(text);
  if (!parsed.ok) return false;
  mac = parsed.mac;
  return true;
}

// Dotted IPv4 text only; host names are handled by ResolveNamedDestination.
bool ParseDottedIp(const std::string& text, TIpAddress& ip) {
  if (!IsDottedIpv4(text)) return false;
  return TextToIp(text, ip);
}

// A whole decimal number (no sign, no blanks) that fits into max.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  // At most 10 digits, so v stays far below the 64-bit limit before the max check. An empty text
  // fails, so an empty port or stop count counts as invalid.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Example: "65536" with max 65535 fails. value is left untouched on any failure, so callers keep
  // their preset.
  if (v > max) return false;
  value = v;
  return true;
}

// An all-zero address counts as no address. CheckFields and the gateway check both reject it.
bool IsZeroMac(const TMacAddress& mac) {
  return std::all_of(mac.b.begin(), mac.b.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// Builds the controls with their defaults and ranges, then binds settings keys, handlers, timers
// and settings hooks. The closing calls bring the visible fields, the capture's pattern switch and
// run_.Live in line with the defaults before any settings are loaded.
TFormSENDPkts::TFormSENDPkts(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
                             TLocalNetwork& local, TSequenceRunnerState& runner, TDetermineDelayState& determineDelay,
                             std::string programDir)
    : Form("FormSendPkts", "Corvameter Packet Generator"),
      RadioGroupTypeOfDestination(*this, "RadioGroupTypeOfDestination", "Type of Destination",
                                  {"MAC", "IP-Ping", "IP-UDP"}),
      ComboBoxDestMACAddr(*this, "ComboBoxDestMACAddr", {}, true),
      ComboBoxDestIPAddr(*this, "ComboBoxDestIPAddr", {}, true),
      LblTypeField(*this, "LblTypeField", "Type-Field:"),
      EditUDPPort(*this, "EditUDPPort", "7"),
      EditMACSourceAddr(*this, "EditMACSourceAddr"),
      EditTypeField(*this, "EditTypeField", "88B5"),
      SpinEditPacketLength(*this, "SpinEditPacketLength", 100, kMinRawLength, static_cast<int>(MaxTestFrameLength)),
      SpinEditDeltaLenght(*this, "SpinEditDeltaLenght", 64, 1, 100),
      SpinEditSendDelay(*this, "SpinEditSendDelay", 100, 1, 10000),
      RadioGroupBurst(*this, "RadioGroupBurst", "Burst", {"Fix", "Random"}),
      SpinEditBurstCount(*this, "SpinEditBurstCount", 1, 1, 999),
      SpinEditBurstCountMin(*this, "SpinEditBurstCountMin", 1, 1, 999),
      SpinEditBurstCountMax(*this, "SpinEditBurstCountMax", 5, 1, 999),
      SpinEditGap(*this, "SpinEditGap", 5, 0, 9999),
      RadioGroupPacketDataMode(*this, "RadioGroupPacketDataMode", "Packet Data", {"Byte", "File"}),
      EditPacketFillByte(*this, "EditPacketFillByte", "AA"),
      LblFileName(*this, "LblFileName"),
      BtnSelectFile(*this, "BtnSelectFile", "Select &File"),
      CheckBoxStopAfterxPackets(*this, "CheckBoxStopAfterxPackets", "Stop after x packets", false),
      EditStopPacketsCount(*this, "EditStopPacketsCount", "1000"),
      LblMACAddr(*this, "LblMACAddr", DefaultDestMac),
      LblIPAddr(*this, "LblIPAddr", NoIpText),
      LblSenderState(*this, "LblSenderState", "--- Inactive ---"),
      BtnStartSEND(*this, "BtnStartSEND", "&Start"),
      BtnStopSEND(*this, "BtnStopSEND", "S&top"),
      BtnSetModeForPktReceiver(*this, "BtnSetModeForPktReceiver", "Set Default Limit"),
      BtnDetermineMinDelay(*this, "BtnDetermineMinDelay", "Determine &Min. Delay"),
      BtnClearDestList(*this, "BtnClearDestList", "Clear List"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      GroupBoxCurrent(*this, "GroupBoxCurrent", "Current:    (Max. 10 MBit/s)"),
      LblFramesSent(*this, "LblFramesSent", "0"),
      LblFramesPerSecond(*this, "LblFramesPerSecond", "0"),
      LblKBytesSent(*this, "LblKBytesSent", "0"),
      LblKBytesPerSecond(*this, "LblKBytesPerSecond", "0 KBytes/Sec"),
      LblNetworkLoad(*this, "LblNetworkLoad", "0.0 %"),
      GaugeNetworkLoad(*this, "GaugeNetworkLoad", 0, 0, 100),
      StatusBar(*this, "StatusBar"),
      services_(services),
      access_(access),
      conf_(conf),
      settings_(settings),
      local_(local),
      runner_(runner),
      determineDelay_(determineDelay),
      programDir_(std::move(programDir)),
      run_(access, services.clock),
      arp_(services, access),
      alive_(std::make_shared<TFormSENDPkts*>(this)) {
  SetHelpAnchor("#Sender");
  // run_ reports its run events (count reached, file end, read error, progress) to this window.
  run_.SetEvents(this);
  // ARP resolution waits through DoWait, so a Wait hook also replaces the waits during ARP.
  arp_.Wait = [this](uint32_t ms) { DoWait(ms); };
  ComboBoxDestMACAddr.SetText(DefaultDestMac);
  // Index 1 is IP-Ping, which DestinationType also returns for any unknown index.
  RadioGroupTypeOfDestination.SetItemIndex(1);
  RadioGroupBurst.SetItemIndex(0);
  RadioGroupPacketDataMode.SetItemIndex(0);
  LblSenderState.SetColor(InactiveColor);
  BtnStopSEND.SetEnabled(false);

  // Each control is stored under a section and key. The destination fields and the file name are
  // written in the hooks below instead.
  RadioGroupTypeOfDestination.SetStorage("Send", "TypeOfDestination");
  EditTypeField.SetStorage("PacketData", "TypeField");
  EditUDPPort.SetStorage("PacketData", "UDPPort");
  EditPacketFillByte.SetStorage("PacketData", "DataByte");
  SpinEditPacketLength.SetStorage("PacketData", "PacketLength");
  SpinEditDeltaLenght.SetStorage("PacketData", "DeltaPacketLength");
  SpinEditSendDelay.SetStorage("Send", "Delay");
  RadioGroupPacketDataMode.SetStorage("Send", "SendFile");
  RadioGroupBurst.SetStorage("Send", "SendMode");
  SpinEditBurstCount.SetStorage("Send", "BurstCount");
  SpinEditBurstCountMin.SetStorage("Send", "BurstCountMin");
  SpinEditBurstCountMax.SetStorage("Send", "BurstCountMax");
  SpinEditGap.SetStorage("Send", "GapBetweenBurstPackets");
  CheckBoxStopAfterxPackets.SetStorage("StopSend", "Flag");
  EditStopPacketsCount.SetStorage("StopSend", "SentPacketCount");

  RadioGroupTypeOfDestination.OnChange = [this] { RadioGroupTypeOfDestinationClick(); };
  RadioGroupPacketDataMode.OnChange = [this] { RadioGroupPacketDataModeClick(); };
  // Min and max are kept ordered. Raising min above max drags max up, e.g. min 7 with max 5 makes
  // max 7; the max handler drags min down the same way.
  SpinEditBurstCountMin.OnChange = [this] {
    if (SpinEditBurstCountMin.Value() > SpinEditBurstCountMax.Value()) {
      SpinEditBurstCountMax.SetValue(SpinEditBurstCountMin.Value());
    }
    PublishLiveSettings();
  };
  SpinEditBurstCountMax.OnChange = [this] {
    if (SpinEditBurstCountMax.Value() < SpinEditBurstCountMin.Value()) {
      SpinEditBurstCountMin.SetValue(SpinEditBurstCountMax.Value());
    }
    PublishLiveSettings();
  };
  // Each field the sending side reads during a run republishes run_.Live at once.
  const auto live = [this] { PublishLiveSettings(); };
  SpinEditBurstCount.OnChange = live;
  SpinEditGap.OnChange = live;
  RadioGroupBurst.OnChange = live;
  EditStopPacketsCount.OnChange = live;
  CheckBoxStopAfterxPackets.OnClick = live;
  // The delay's step grows with its value (SendDelayStep), and a running sender takes the new
  // period at once.
  SpinEditSendDelay.OnChange = [this] {
    SpinEditSendDelay.SetIncrement(SendDelayStep(SpinEditSendDelay.Value()));
    ApplySendDelay();
  };
  // The packet-length spin edit steps by the delta value.
  SpinEditDeltaLenght.OnChange = [this] { SpinEditPacketLength.SetIncrement(SpinEditDeltaLenght.Value()); };
  SpinEditSendDelay.SetIncrement(SendDelayStep(SpinEditSendDelay.Value()));
  SpinEditPacketLength.SetIncrement(SpinEditDeltaLenght.Value());
  GaugeNetworkLoad.SetColor(GaugeGreen);

  BtnStartSEND.OnClick = [this] { BtnStartSENDClick(); };
  BtnStopSEND.OnClick = [this] { BtnStopSENDClick(); };
  BtnSetModeForPktReceiver.OnClick = [this] { BtnSetModeForPktReceiverClick(); };
  BtnDetermineMinDelay.OnClick = [this] { BtnDetermineMinDelayClick(); };
  BtnClearDestList.OnClick = [this] { BtnClearDestListClick(); };
  BtnSelectFile.OnClick = [this] { BtnSelectFileClick(); };
  BtnHelp.OnClick = [this] { BtnHelpClick(); };

  // timerSend_ is the window-thread fall-back sender. timerStart_ fires once after the start
  // delay. timerDisplay_ refreshes the figures. timerStop_ fires once to stop after a file has
  // been sent.
  Scheduler& scheduler = services_.scheduler;
  timerSend_ = scheduler.CreateTimer(100, [this] { HrTimerSendTimer(); });
  timerStart_ = scheduler.CreateTimer(StartDelayMs, [this] { TimerStartTimer(); });
  timerStart_->SetSingleShot(true);
  timerDisplay_ = scheduler.CreateTimer(DisplayIntervalMs, [this] { TimerDisplayTimer(); });
  timerStop_ = scheduler.CreateTimer(StopDelayMs, [this] { TimerStopTimer(); });
  timerStop_->SetSingleShot(true);

  SettingsClient client;
  client.Window = this;
  // The two destination fields keep their text, not a list index, so they are read and
  // written here rather than through the control registry.
  client.AfterLoad = [this](const IniFile& ini, std::vector<std::string>&, std::vector<std::string>&) {
    // The field's current text is the default, so a missing key keeps what the field shows.
    ComboBoxDestMACAddr.SetText(ini.ReadString("PacketData", "MACDestAddr", ComboBoxDestMACAddr.Text()));
    ComboBoxDestIPAddr.SetText(ini.ReadString("PacketData", "IPDestAddr", ComboBoxDestIPAddr.Text()));
    SetTransferFile(ini.ReadString("Send", "Filename", transferFile_));
  };
  // After a load, the visible fields, the data mode switch and the live values follow the loaded
  // controls.
  client.Loaded = [this] {
    ApplyDestinationType();
    ApplyDataMode();
    PublishLiveSettings();
  };
  client.AfterSave = [this](IniFile& ini, SettingsTarget, std::vector<std::string>&) {
    ini.WriteString("PacketData", "MACDestAddr", ComboBoxDestMACAddr.Text());
    ini.WriteString("PacketData", "IPDestAddr", ComboBoxDestIPAddr.Text());
    ini.WriteString("Send", "Filename", transferFile_);
  };
  registration_ = settings_.Register(Name(), std::move(client));

  // Until Connect brings a minimum-delay port, the button stays disabled with its hint.
  ShowMinDelayAvailability();
  ApplyDestinationType();
  ApplyDataMode();
  PublishLiveSettings();
}

// The pacing thread is stopped before anything it ticks goes away. Resetting alive_ makes
// callbacks still queued in the scheduler find no window and do nothing.
TFormSENDPkts::~TFormSENDPkts() {
  pacing_.Stop();
  run_.MarkStopped();
  alive_.reset();
  CloseUdpSocket();
}

// Any of the three may be null. The minimum-delay button follows whether minDelay is given.
void TFormSENDPkts::Connect(TReceiverPort* receiver, TTestJobsPort* jobs, TMinDelayTestPort* minDelay) {
  receiver_ = receiver;
  jobs_ = jobs;
  minDelay_ = minDelay;
  ShowMinDelayAvailability();
}

// Enabled only with a test port and no running sender; the hint explains a missing port.
void TFormSENDPkts::ShowMinDelayAvailability() {
  const bool there = minDelay_ != nullptr;
  BtnDetermineMinDelay.SetEnabled(there && !senderRunning_);
  BtnDetermineMinDelay.SetHint(there ? std::string() : std::string(kNotAvailableMinDelay));
}

void TFormSENDPkts::SetTransferFile(std::string path) {
  transferFile_ = std::move(path);
  LblFileName.SetCaption(transferFile_);
}

// ---------------------------------------------------------------------------------------
// Window shown, fields

void TFormSENDPkts::OnShow() {
  // Showing the sender turns the capture's EchoOnly switch off.
  access_.Switches().EchoOnly.store(false);
  // The source field is reset to the station's own MAC at each show; CheckFields also restores
  // this value after a bad entry.
  lastValidSourceMac_ = MacToText(local_.OwnMac);
  EditMACSourceAddr.SetText(lastValidSourceMac_);
  LoadLists();
  // The loopback entry is added to the IP list when missing, without saving the list file.
  if (ComboBoxDestIPAddr.IndexOf(LoopbackDestination) < 0) ComboBoxDestIPAddr.AddItem(LoopbackDestination);
  ShowLimit();
  ApplyDestinationType();
  ApplyDataMode();
  SetStatus("Measuring Performance...");
  // Calibrates loopsPerMicrosecond_ on each show, with the status bar telling the user while the
  // measurement runs.
  MeasureLoopSpeed();
  const std::string performance =
      "System Performance: " + std::to_string(loopsPerMicrosecond_) + " loops in 1 microsecond";
  SetStatus(performance);
  LogMessage(TLogEntryType::Prg_Status, "", performance);
}

void TFormSENDPkts::MeasureLoopSpeed() {
  loopsPerMicrosecond_ = ::corv::MeasureLoopSpeed(calibrationLoops_);
}

// Radio index to type: 0 is MAC, 2 is IP-UDP, anything else is IP-Ping.
TDestinationType TFormSENDPkts::DestinationType() const {
  switch (RadioGroupTypeOfDestination.ItemIndex()) {
    case 0: return TDestinationType::Mac;
    case 2: return TDestinationType::IpUdp;
    default: return TDestinationType::IpPing;
  }
}

void TFormSENDPkts::RadioGroupTypeOfDestinationClick() {
  ApplyDestinationType();
  ApplyDataMode();
}

// Shows the fields of the chosen type. MAC shows the MAC field and type field. IP-UDP shows the IP
// field and the port under a "UDP-Port:" label. IP-Ping shows the IP field alone. The receiver's
// labels are refreshed because they depend on the type.
void TFormSENDPkts::ApplyDestinationType() {
  const TDestinationType type = DestinationType();
  const bool ip = type != TDestinationType::Mac;
  ComboBoxDestIPAddr.SetVisible(ip);
  ComboBoxDestMACAddr.SetVisible(!ip);
  EditTypeField.SetVisible(!ip);
  EditUDPPort.SetVisible(type == TDestinationType::IpUdp);
  LblTypeField.SetVisible(type != TDestinationType::IpPing);
  LblTypeField.SetCaption(type == TDestinationType::IpUdp ? "UDP-Port:" : "Type-Field:");
  if (ip) {
    // IP types force byte-pattern data, turn the receiver's echo off and raise the minimum length.
    RadioGroupPacketDataMode.SetItemIndex(0);
    RadioGroupPacketDataMode.SetEnabled(false);
    if (receiver_) receiver_->SetEcho(false);
    SpinEditPacketLength.SetRange(kMinIpLength, static_cast<int>(MaxTestFrameLength));
  } else {
    // The data mode stays locked while sending.
    RadioGroupPacketDataMode.SetEnabled(!senderRunning_);
    SpinEditPacketLength.SetRange(kMinRawLength, static_cast<int>(MaxTestFrameLength));
  }
  if (receiver_) receiver_->UpdateReceiverLabels();
}

void TFormSENDPkts::RadioGroupPacketDataModeClick() {
  ApplyDataMode();
}

void TFormSENDPkts::ApplyDataMode() {
  const bool file = RadioGroupPacketDataMode.ItemIndex() == 1;
  LblFileName.SetVisible(file);
  BtnSelectFile.SetVisible(file);
  // OwnPatternStream is on only while sending byte patterns; MarkSenderRunning and
  // BtnStopSENDClick set it as well.
  access_.Switches().OwnPatternStream.store(senderRunning_ && !file);
}

// Relaxed stores of separate atomics: the sending side may for a moment see some values new and
// others old, but each value is whole.
void TFormSENDPkts::PublishLiveSettings() {
  TSendLiveSettings& live = run_.Live;
  live.RandomBurst.store(RadioGroupBurst.ItemIndex() == 1, std::memory_order_relaxed);
  live.BurstCount.store(static_cast<uint32_t>(SpinEditBurstCount.Value()), std::memory_order_relaxed);
  live.BurstCountMin.store(static_cast<uint32_t>(SpinEditBurstCountMin.Value()), std::memory_order_relaxed);
  live.BurstCountMax.store(static_cast<uint32_t>(SpinEditBurstCountMax.Value()), std::memory_order_relaxed);
  live.GapMicroseconds.store(static_cast<uint32_t>(SpinEditGap.Value()), std::memory_order_relaxed);
  uint64_t stopCount = 0;
  const bool stopAfter = CheckBoxStopAfterxPackets.Checked();
  // A count that is no number never stops the sender (as an unreachable count would).
  if (!ParseUnsigned(Trim(EditStopPacketsCount.Text()), UINT32_MAX, stopCount)) stopCount = UINT32_MAX;
  live.StopPacketsCount.store(static_cast<uint32_t>(stopCount), std::memory_order_relaxed);
  live.StopAfter.store(stopAfter, std::memory_order_relaxed);
  // A negative loss percentage becomes 0 before the unsigned store.
  live.LossPercent.store(static_cast<uint32_t>(std::max(0, conf_.SpinEditSimulateMissingPacketsPercentage.Value())),
                         std::memory_order_relaxed);
}

// Only a running sender is retimed. The pacing thread takes microseconds and the window timer
// milliseconds, e.g. 25 ms becomes 25000.
void TFormSENDPkts::ApplySendDelay() {
  if (!senderRunning_) return;
  const uint32_t ms = static_cast<uint32_t>(SpinEditSendDelay.Value());
  if (pacing_.Running()) pacing_.SetPeriod(ms * 1000);
  if (timerSend_ && timerSend_->Active()) timerSend_->SetInterval(ms);
}

// Examples: 8 gives step 1, 25 gives 5, 31 gives 10.
int TFormSENDPkts::SendDelayStep(int delay) {
  if (delay <= 10) return 1;
  if (delay <= 30) return 5;
  return 10;
}

// Above 60 is red, above 30 up to 60 is yellow, anything lower is green; exactly 60 is yellow.
Rgb TFormSENDPkts::LoadColor(double percent) {
  if (percent > 60) return GaugeRed;
  if (percent > 30) return GaugeYellow;
  return GaugeGreen;
}

// A Wait hook, when set, replaces the real wait on the scheduler.
void TFormSENDPkts::DoWait(uint32_t ms) {
  if (Wait) {
    Wait(ms);
  } else {
    WaitMilliseconds(services_.clock, services_.scheduler, ms);
  }
}

// ---------------------------------------------------------------------------------------
// Checks and errors

void TFormSENDPkts::ReportSenderError(const std::string& text) {
  // The text is kept in lastSenderError_. With the sequence runner's window shown, it goes to the
  // results log instead of a dialog.
  lastSenderError_ = text;
  if (runner_.Shown) {
    host_.ResultsLog->AddResultLogLine(text);
  } else {
    services_.dialogs.Error(text);
  }
}

// Checks the source MAC, the destination MAC (from LblMACAddr, not the combo box), the type field
// and the fill byte, in that order. It stops at the first failure, reports it, and puts back the
// last accepted value of a bad address.
bool TFormSENDPkts::CheckFields() {
  const std::string source = EditMACSourceAddr.Text();
  TMacAddress mac{};
  if (!ParseMac(source, mac)) {
    ReportSenderError("Invalid Source MAC-Address: \"" + source + "\"");
    EditMACSourceAddr.SetText(lastValidSourceMac_);
    return false;
  }
  lastValidSourceMac_ = source;

  const std::string dest = LblMACAddr.Caption();
  const bool macType = DestinationType() == TDestinationType::Mac;
  // A zero destination is reported as invalid; the MAC combo box is reset only for the MAC type,
  // where it is the field shown.
  if (!ParseMac(dest, mac) || IsZeroMac(mac)) {
    ReportSenderError("Invalid Dest MAC-Address: \"" + dest + "\"");
    LblMACAddr.SetCaption(lastValidDestMac_);
    if (macType) ComboBoxDestMACAddr.SetText(lastValidDestMac_);
    return false;
  }
  // Broadcast is replaced by a fixed substitute address in the label and field, and the start
  // still fails, so the user starts again.
  if (mac == BroadcastMac) {
    ReportSenderError("Broadcast Address not possible as Destination.");
    LblMACAddr.SetCaption(BroadcastReplacementMac);
    if (macType) ComboBoxDestMACAddr.SetText(BroadcastReplacementMac);
    return false;
  }
  lastValidDestMac_ = dest;

  // The type field must be exactly 4 hex digits and the fill byte 2. PrepareFirstFrame relies on
  // this when it cuts them into bytes.
  if (!IsHexText(EditTypeField.Text(), 4)) {
    ReportSenderError("Invalid Type-Field: \"" + EditTypeField.Text() + "\"");
    return false;
  }
  if (!IsHexText(EditPacketFillByte.Text(), 2)) {
    ReportSenderError("Invalid Packet Fill Byte: \"" + EditPacketFillByte.Text() + "\"");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Destination resolution

std::optional<TIpAddress> TFormSENDPkts::GetIPAddressForHostName(const std::string& name) {
  const std::string host = RemoveChar(name, ' ');
  if (host.empty()) return std::nullopt;
  const Clock& clock = services_.clock;
  SetStatus(clock.Now().TimeText() + "  Resolving Hostname \"" + host + "\" ...");
  const uint64_t started = clock.TickCount();
  // A HostResolver hook, when set, replaces ResolveHost.
  const uint32_t address = HostResolver ? HostResolver(host) : ResolveHost(host);
  const uint64_t elapsedSeconds = (clock.TickCount() - started) / 1000;
  LocalDateTime elapsed;
  // Example: 75 seconds gives Hour 0, Minute 1, Second 15; hours wrap at 24.
  elapsed.Hour = static_cast<int>(elapsedSeconds / 3600 % 24);
  elapsed.Minute = static_cast<int>(elapsedSeconds / 60 % 60);
  elapsed.Second = static_cast<int>(elapsedSeconds % 60);
  SetStatus("Time for resolving Hostname \"" + host + "\" : " + elapsed.TimeText());
  TIpAddress ip = NoIp;
  std::memcpy(ip.b.data(), &address, 4);  // network order, first octet first
  if (ip == NoIp || ip == LimitedBroadcastIp) return std::nullopt;
  return ip;
}

// Picks the MAC for run_.Settings.DestIp. The own or loopback address takes the own MAC. Without a
// usable own IP, the network configuration opens. Another subnet goes to the gateway's MAC, asking
// for it once if unknown. The same subnet asks ARP, then the scanner's list. The found MAC goes to
// LblMACAddr, which CheckFields and TakeFrameSettings read next.
bool TFormSENDPkts::GetMACAddressFromDestination() {
  TSendRunSettings& s = run_.Settings;
  if (s.DestIp == local_.OwnIp || s.DestIp == LoopbackIp) {
    s.DestMac = local_.OwnMac;
    LblMACAddr.SetCaption(MacToText(s.DestMac));
    return true;
  }
  if (local_.OwnIp == NoIp || local_.OwnIp == LimitedBroadcastIp) {
    host_.NetworkConfig->ShowNetworkConfigModal();
    return false;
  }
  const std::string ipText = IpToText(s.DestIp);
  if (!SameSubnet(local_.OwnIp, s.DestIp, local_.NetMask)) {
    const auto known = [this] { return local_.GatewayMac != NoMac && !IsZeroMac(local_.GatewayMac); };
    if (!known()) host_.NetworkConfig->ResolveGateway();
    if (!known()) {
      if (runner_.Running) {
        // No window may open during a sequence: the results log says why instead.
        ReportSenderError("Couldn´t reach IP-Address \"" + ipText + "\"." + " Please check router address \"" +
                          IpToText(local_.GatewayIp) + "\" in configuration.");
      } else {
        host_.NetworkConfig->ShowNetworkConfigModal();
      }
      return false;
    }
    s.DestMac = local_.GatewayMac;
    LblMACAddr.SetCaption(MacToText(s.DestMac));
    return true;
  }
  // ARP may wait through DoWait while the label shows the resolving text.
  LblMACAddr.SetCaption(ResolvingMacText);
  ShowMainStatus("Resolving " + ipText);
  std::optional<TMacAddress> mac = arp_.Resolve(local_.OwnMac, local_.OwnIp, s.DestIp);
  if (mac) {
    ShowMainStatus(ipText + " -> " + MacToText(*mac));
  } else {
    ShowMainStatus("Unable to resolve " + ipText);
    mac = host_.Scanner->LookupScannedMac(s.DestIp);
  }
  if (!mac) {
    // On failure the label returns to the last accepted destination MAC.
    LblMACAddr.SetCaption(lastValidDestMac_);
    ReportSenderError("Couldn´t resolve IP-Address \"" + ipText + "\"");
    return false;
  }
  s.DestMac = *mac;
  LblMACAddr.SetCaption(MacToText(s.DestMac));
  return true;
}

// ---------------------------------------------------------------------------------------
// Start and stop

void TFormSENDPkts::BtnStartSENDClick() {
  // Ignored while the dispatch waits for an ARP answer, and while already running.
  if (access_.Dispatch().WaitingForArp.load()) return;
  if (senderRunning_) return;
  const TDestinationType type = DestinationType();
  const bool ip = type != TDestinationType::Mac;
  // File data only for MAC destinations, matching ApplyDestinationType, which forces pattern data
  // for IP.
  const bool fileMode = !ip && RadioGroupPacketDataMode.ItemIndex() == 1;

  // Reset so the first display tick starts the minimum.
  minFramesPerSecond_ = 0;
  if (fileMode && !TransferFileChosen()) return;
  const std::string ipText = TakeLoopbackDestination(ip);
  if (ip && !ResolveDestinationIp(ipText)) return;
  if (!TakeUdpPort(type)) return;
  run_.ResetCounters();
  if (!FindDestinationMac(ip)) return;
  if (!CheckFields()) return;
  TakeFrameSettings(type, fileMode);
  if (!OpenSenderAdapter()) return;
  // The capture's IgnoreOwnFrames switch is off only when the destination MAC is the station's
  // own.
  access_.Dispatch().IgnoreOwnFrames.store(run_.Settings.DestMac != local_.OwnMac);
  destinationText_ = Utf8Left(ip ? ComboBoxDestIPAddr.Text() : ComboBoxDestMACAddr.Text(), kDestinationTextMax);
  if (!PrepareFirstFrame(fileMode)) return;
  run_.SendThisPacket();
  WarnOfSimulatedLoss();
  // The send timer starts only after the start delay; the display tick is stopped until then.
  ArmStartDelay(fileMode);
  if (conf_.CheckBoxAnimation.Checked() && jobs_) jobs_->StartAnimation();
  MarkSenderRunning();
  // The receiver is started along only when its window is shown or a sequence runs. It is
  // remembered so that stopping the sender stops it too.
  StartReceiverWithSender();
  StoreDestAddrInList();
  // The local UDP socket is opened only for IP-UDP, at most once while it stays open, and only if
  // the system knows the udp protocol.
  if (type == TDestinationType::IpUdp && udpSocket_ < 0 && getprotobyname("udp") != nullptr) OpenUdpSocket();
}

// An empty path or a non-regular file opens the file dialog and cancels this start; the user
// starts again after choosing.
bool TFormSENDPkts::TransferFileChosen() {
  std::error_code ec;
  if (transferFile_.empty() || !std::filesystem::is_regular_file(transferFile_, ec)) {
    BtnSelectFileClick();
    return false;
  }
  return true;
}

std::string TFormSENDPkts::TakeLoopbackDestination(bool ip) {
  TSendRunSettings& s = run_.Settings;
  s.LoopbackTest = false;
  LblIPAddr.SetCaption(NoIpText);
  const std::string ipText = Trim(ComboBoxDestIPAddr.Text());
  if (ip && ipText == LoopbackDestination) {
    s.LoopbackTest = true;
    s.DestMac = local_.OwnMac;
    s.DestIp = local_.OwnIp;
    LblMACAddr.SetCaption(MacToText(s.DestMac));
  } else if (ip && ipText == "127.0.0.1") {
    s.DestIp = local_.OwnIp;
  }
  return ipText;
}

// A destination that is not a dotted address is a host name, or a name followed by its
// address in parentheses as the address scanner lists stations ("PC1(10.0.0.5)"): the
// name is asked first, the address in parentheses is the fall-back.
std::optional<TIpAddress> TFormSENDPkts::ResolveNamedDestination(const std::string& text, std::string& name) {
  // name is passed back so the caller can name it in its error message.
  name = Trim(DisplayNameHost(text));
  std::optional<TIpAddress> resolved = GetIPAddressForHostName(name);
  TIpAddress inParentheses = NoIp;
  if (!resolved && DisplayNameAddress(RemoveChar(text, ' '), inParentheses)) resolved = inParentheses;
  return resolved;
}

bool TFormSENDPkts::ResolveDestinationIp(const std::string& ipText) {
  TSendRunSettings& s = run_.Settings;
  if (!s.LoopbackTest && ipText != "127.0.0.1") {
    const std::string compact = RemoveChar(ipText, ' ');
    TIpAddress dest = NoIp;
    if (ParseDottedIp(compact, dest)) {
      s.DestIp = dest;
    } else if (compact.empty()) {
      services_.dialogs.Information(
          "Please enter a valid destination IP-address or hostname in the \"address\" field.");
      const std::string own = IpToText(local_.OwnIp);
      ComboBoxDestIPAddr.SetText(own.substr(0, own.rfind('.') + 1));
      return false;
    } else {
      std::string name;
      const std::optional<TIpAddress> resolved = ResolveNamedDestination(ipText, name);
      if (!resolved) {
        ReportSenderError("Couldn´t resolve Hostname \"" + name + "\"");
        DoWait(1000);
        return false;
      }
      s.DestIp = *resolved;
      AddToList(ComboBoxDestIPAddr, ipText, true);
    }
  }
  LblIPAddr.SetCaption(IpToText(s.DestIp));
  return true;
}

// Only IP-UDP needs a port. A loopback UDP test takes whatever parses, else 0, and other types
// store 0.
bool TFormSENDPkts::TakeUdpPort(TDestinationType type) {
  TSendRunSettings& s = run_.Settings;
  uint64_t port = 0;
  if (type == TDestinationType::IpUdp && !s.LoopbackTest) {
    if (!ParseUnsigned(Trim(EditUDPPort.Text()), 65535, port)) {
      services_.dialogs.Information("Please enter a valid UDP port.");
      return false;
    }
  } else if (type == TDestinationType::IpUdp) {
    ParseUnsigned(Trim(EditUDPPort.Text()), 65535, port);
  }
  s.UdpPort = static_cast<uint16_t>(port);
  return true;
}

// Skipped for loopback tests and during the minimum-delay determination, which keep the MAC
// already set. For MAC types, the typed address is normalised into the label CheckFields checks.
bool TFormSENDPkts::FindDestinationMac(bool ip) {
  if (!run_.Settings.LoopbackTest && !determineDelay_.Active) {
    if (ip) {
      if (!GetMACAddressFromDestination()) return false;
    } else {
      LblMACAddr.SetCaption(NormalizeMacEntry(ComboBoxDestMACAddr.Text()));
    }
  }
  return true;
}

// DestMac is parsed from the label except for IP loopback or an active delay determination. A
// failed parse would keep the earlier value, but CheckFields has already passed the label.
void TFormSENDPkts::TakeFrameSettings(TDestinationType type, bool fileMode) {
  TSendRunSettings& s = run_.Settings;
  const bool ip = type != TDestinationType::Mac;
  if (!ip || (!s.LoopbackTest && !determineDelay_.Active)) ParseMac(LblMACAddr.Caption(), s.DestMac);
  ParseMac(EditMACSourceAddr.Text(), s.SourceMac);
  s.OwnIp = local_.OwnIp;
  s.Type = type;
  s.FileMode = fileMode;
  // The length is taken as the spin edit holds it, within the range of the current type.
  s.Length = static_cast<uint16_t>(SpinEditPacketLength.Value());
}

// On failure the error is logged and kept in lastSenderError_, but no dialog is shown.
bool TFormSENDPkts::OpenSenderAdapter() {
  if (!access_.CheckIfOpenVantorAdapter()) {
    lastSenderError_ = "Sender could not open NDIS interface";
    LogMessage(TLogEntryType::Prg_Error, LogSource(), lastSenderError_);
    return false;
  }
  return true;
}

// In file mode it opens the transfer file first; a failure shows a dialog and cancels the start.
// The first frame is built from the type field's two bytes, the fill byte and, in file mode, the
// file's name and size.
bool TFormSENDPkts::PrepareFirstFrame(bool fileMode) {
  const std::string fileName = FileNameOnly();
  if (fileMode) {
    std::string error;
    if (!run_.OpenTransferFile(transferFile_, error)) {
      services_.dialogs.Error("Error opening file " + transferFile_);
      return false;
    }
  }
  const TEtherType typeField = {HexToByte(EditTypeField.Text().substr(0, 2)),
                                HexToByte(EditTypeField.Text().substr(2, 2))};
  run_.PrepareFrame(typeField, fileMode ? fileName : std::string(), run_.TransferFileSize(),
                    HexToByte(EditPacketFillByte.Text()));
  if (fileMode) {
    SetStatus("Starting to send File " + fileName);
    LogMessage(TLogEntryType::Sender_Status, LogSource(), "Sender started. Sending File " + fileName);
  } else {
    SetStatus("Starting to send byte pattern.");
    LogMessage(TLogEntryType::Sender_Status, LogSource(), "Sender started.");
  }
  return true;
}

// Warns only when a loss is set and delay measuring is off. A sequence gets the log entry without
// the dialog.
void TFormSENDPkts::WarnOfSimulatedLoss() {
  const int loss = conf_.SpinEditSimulateMissingPacketsPercentage.Value();
  if (loss > 0 && !conf_.MeasuringDelay) {
    const std::string first = "You have set up in the configuration to drop " + std::to_string(loss) + "% packets!";
    const std::string second = "Receiver will detect missing packets.";
    if (!runner_.Running) services_.dialogs.Message(MsgIcon::Warning, first + "\n" + second);
    LogMessage(TLogEntryType::Prg_Warning, "", first + " - " + second);
  }
}

// File mode waits StartDelayFileMs, otherwise StartDelayMs.
void TFormSENDPkts::ArmStartDelay(bool fileMode) {
  if (timerStart_) {
    timerStart_->SetInterval(fileMode ? StartDelayFileMs : StartDelayMs);
    timerStart_->Start();
  }
  if (timerDisplay_) timerDisplay_->Stop();
}

// runGeneration_ rises at each start and each stop, so callbacks queued for one run are dropped in
// the next. Sending and OwnPatternStream tell the capture side that a run is on.
void TFormSENDPkts::MarkSenderRunning() {
  ++runGeneration_;
  senderRunning_ = true;
  access_.Switches().Sending.store(true);
  access_.Switches().OwnPatternStream.store(RadioGroupPacketDataMode.ItemIndex() != 1);
  PublishLiveSettings();
  run_.MarkStarted();
  LockWindow(true);
  activityShown_ = true;
}

// Echo on the receiver is switched off before every run.
void TFormSENDPkts::StartReceiverWithSender() {
  receiverStartedBySender_ = false;
  if (receiver_ == nullptr) return;
  receiver_->SetEcho(false);
  if (receiver_->ReceiverShown() || runner_.Running) {
    receiver_->StartReceiving();
    receiverStartedBySender_ = true;
  }
}

// Start and stop buttons swap, and the main menu and the address and frame fields lock while
// sending. The second group stays changeable while sending and is locked only by sequenceLock_,
// which also locks the destination and data fields of the first group.
void TFormSENDPkts::LockWindow(bool sending) {
  BtnStartSEND.SetEnabled(!sending);
  BtnStopSEND.SetEnabled(sending);
  host_.Main->SetMainMenuLocked(sending);
  BtnDetermineMinDelay.SetEnabled(!sending && minDelay_ != nullptr);
  for (Control* c : std::initializer_list<Control*>{&EditMACSourceAddr, &ComboBoxDestMACAddr, &ComboBoxDestIPAddr,
                                                    &EditTypeField, &EditPacketFillByte, &RadioGroupTypeOfDestination,
                                                    &SpinEditPacketLength, &BtnSelectFile, &BtnClearDestList}) {
    c->SetEnabled(!sending);
  }
  // The data mode is offered only for MAC types and not while sending.
  RadioGroupPacketDataMode.SetEnabled(!sending && !IpType());
  // The fields that may change while sending, and during a sequence every field the
  // runner sets, whether a test is being sent or not.
  for (Control* c : std::initializer_list<Control*>{&EditUDPPort, &SpinEditDeltaLenght, &SpinEditSendDelay,
                                                    &RadioGroupBurst, &SpinEditBurstCount, &SpinEditBurstCountMin,
                                                    &SpinEditBurstCountMax, &SpinEditGap}) {
    c->SetEnabled(!sequenceLock_);
  }
  if (sequenceLock_) {
    for (Control* c : std::initializer_list<Control*>{
             &ComboBoxDestMACAddr, &ComboBoxDestIPAddr, &RadioGroupTypeOfDestination, &SpinEditPacketLength,
             &RadioGroupPacketDataMode, &EditPacketFillByte, &BtnSelectFile, &BtnClearDestList}) {
      c->SetEnabled(false);
    }
  }
  LblSenderState.SetCaption(sending ? "--- Active ---" : "--- Inactive ---");
  LblSenderState.SetColor(sending ? ActiveColor : InactiveColor);
}

// A stop before the delay runs out leaves senderRunning_ false, so a late shot does nothing.
void TFormSENDPkts::TimerStartTimer() {
  if (!senderRunning_) return;
  StartSendTimer();
  if (timerDisplay_) timerDisplay_->Start();
}

// Tries the pacing thread first with the period in microseconds. If it cannot start, or
// windowThreadPacing_ is set, the window timer sends at the millisecond interval instead.
void TFormSENDPkts::StartSendTimer() {
  PublishLiveSettings();
  const uint32_t ms = static_cast<uint32_t>(SpinEditSendDelay.Value());
  if (!windowThreadPacing_) {
    if (pacing_.Start(ms * 1000, [this] { run_.Tick(); })) return;
    LogMessage(TLogEntryType::Prg_Warning, "", "Sender: no pacing thread, the window timer sends instead.");
  }
  if (timerSend_) {
    timerSend_->SetInterval(ms);
    timerSend_->Start();
  }
}

void TFormSENDPkts::StopSendTimer() {
  pacing_.Stop();
  if (timerSend_) timerSend_->Stop();
}

// No more ticks while the stop delay after a finished file runs.
void TFormSENDPkts::HrTimerSendTimer() {
  if (timerStop_ && timerStop_->Active()) return;
  run_.Tick();
}

void TFormSENDPkts::TimerStopTimer() {
  if (senderRunning_) BtnStopSENDClick();
}

// Order: the run is marked stopped and the senders and timers are halted. The generation is raised
// so queued callbacks are dropped. Then the file is closed, the switches are cleared and the
// window is unlocked. The receiver is stopped only if the sender started it; the adapter and UDP
// socket are released last.
void TFormSENDPkts::BtnStopSENDClick() {
  run_.MarkStopped();
  StopSendTimer();
  if (timerStop_) timerStop_->Stop();
  if (timerStart_) timerStart_->Stop();
  if (timerDisplay_) timerDisplay_->Stop();
  ++runGeneration_;
  run_.CloseTransferFile();
  senderRunning_ = false;
  access_.Switches().OwnPatternStream.store(false);
  access_.Switches().Sending.store(false);
  LockWindow(false);
  activityShown_ = false;
  if (jobs_) jobs_->StopAnimationIfIdle();
  host_.Main->ResetMainButtons();
  if (receiver_) receiver_->UpdateReceiverLabels();
  LogMessage(TLogEntryType::Sender_Status, LogSource(), "Sender stopped.");
  if (receiverStartedBySender_) {
    receiverStartedBySender_ = false;
    if (receiver_) receiver_->StopReceiving();
  }
  access_.CheckIfCloseVantorAdapter();
  CloseUdpSocket();
}

// A running sender is stopped, which releases the adapter; otherwise the adapter is released
// directly. The window is then hidden.
void TFormSENDPkts::FormClose() {
  if (senderRunning_) {
    BtnStopSENDClick();
  } else {
    access_.CheckIfCloseVantorAdapter();
  }
  Hide();
}

// ---------------------------------------------------------------------------------------
// Events of the tick

void TFormSENDPkts::OnWindowThread(std::function<void()> fn) {
  if (windowThreadPacing_ || !pacing_.Running()) {
    fn();
    return;
  }
  const uint64_t generation = runGeneration_;
  std::weak_ptr<TFormSENDPkts*> alive = alive_;
  services_.scheduler.Post([alive, generation, fn = std::move(fn)] {
    const auto self = alive.lock();
    if (self && (*self)->runGeneration_ == generation) fn();
  });
}

// The pacing thread is asked to stop at once, before the queued stop reaches the window thread.
void TFormSENDPkts::StopAfterCountReached() {
  if (!windowThreadPacing_) pacing_.RequestStop();
  OnWindowThread([this] { BtnStopSENDClick(); });
}

// The stop waits for timerStop_, during which HrTimerSendTimer sends nothing more.
void TFormSENDPkts::FileFinished() {
  if (!windowThreadPacing_) pacing_.RequestStop();
  OnWindowThread([this] {
    SetStatus("Finished sending File " + FileNameOnly());
    if (timerStop_) timerStop_->Start();
  });
}

void TFormSENDPkts::FileReadError() {
  if (!windowThreadPacing_) pacing_.RequestStop();
  OnWindowThread([this] {
    services_.dialogs.Error("Error reading file" + transferFile_);
    BtnStopSENDClick();
  });
}

// Shows at once on the window thread; from the pacing thread at most one refresh is queued.
void TFormSENDPkts::FileProgress() {
  if (windowThreadPacing_ || !pacing_.Running()) {
    ShowFileProgress();
    return;
  }
  // One pending refresh at a time: it shows the newest figures when it runs.
  if (progressPending_.exchange(true)) return;
  OnWindowThread([this] {
    // Cleared before showing, so progress arriving meanwhile queues a fresh refresh.
    progressPending_.store(false);
    ShowFileProgress();
  });
}

void TFormSENDPkts::ShowFileProgress() {
  SetStatus("File " + FileNameOnly() + " - Packet " + std::to_string(run_.LastFileFrameNumber()) + "  (" +
            std::to_string(run_.TransferBytesRead()) + " of " + std::to_string(run_.TransferFileSize()) + " Bytes)");
}

std::string TFormSENDPkts::FileNameOnly() const {
  return std::filesystem::path(transferFile_).filename().string();
}

// ---------------------------------------------------------------------------------------
// Display

void TFormSENDPkts::TimerDisplayTimer() {
  // The per-second counters are taken and zeroed, so each tick shows what was sent since the last
  // one.
  const uint32_t framesThisSecond = run_.FramesThisSecond.exchange(0);
  const uint32_t bytesThisSecond = run_.BytesThisSecond.exchange(0);
  LblFramesSent.SetCaption(std::to_string(run_.FramesSent.load()));
  LblFramesPerSecond.SetCaption(std::to_string(framesThisSecond));
  // 0 counts as unset: the first tick sets the minimum, and later ticks keep the lowest count.
  if (minFramesPerSecond_ == 0 || minFramesPerSecond_ > framesThisSecond) minFramesPerSecond_ = framesThisSecond;
  // Example: 1536 bytes is 1.5 KB, which rounds half-even to 2.
  LblKBytesSent.SetCaption(std::to_string(RoundHalfEven(static_cast<double>(run_.BytesSent.load()) / 1024.0)));
  const uint32_t kbytesPerSecond = bytesThisSecond / 1024;
  LblKBytesPerSecond.SetCaption(std::to_string(kbytesPerSecond) + " KBytes/Sec");
  const double speed = access_.LinkSpeedMbit();
  // Example: 1250 KBytes/s on a 100 MBit link gives 1250 / 10.0 * 8 = 1000, then 1000 / 100 = 10.0
  // %. The result is capped at 100, and is 0 when the link speed is not above 0.
  double load = speed > 0 ? (kbytesPerSecond / 10.0 * 8) / speed : 0;
  load = std::min(load, 100.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", load);
  LblNetworkLoad.SetCaption(text);
  GaugeNetworkLoad.SetColor(LoadColor(load));
  GaugeNetworkLoad.SetValue(static_cast<int>(RoundHalfEven(load)));
  LblNetworkLoad.SetColor(GaugeNetworkLoad.Color());
  // In file mode, FileProgress writes the status bar instead.
  if (!run_.Settings.FileMode) SetStatus("Packet " + std::to_string(run_.NextFrameNumber.load()));
  GroupBoxCurrent.SetCaption("Current:    (Max. " + std::to_string(RoundHalfEven(speed)) + " MBit/s)");
  // Republishing each second also picks up the loss percentage from the configuration window,
  // which has no handler here.
  PublishLiveSettings();
}

// ---------------------------------------------------------------------------------------
// Lists and limits

void TFormSENDPkts::LoadLists() {
  std::string error;
  std::vector<std::string> items;
  const auto load = [&](ComboBox& list, const char* file, bool& unreadable) {
    unreadable = !LoadDestinationList(programDir_ + file, items, error);
    if (unreadable) {
      LogMessage(TLogEntryType::Prg_Error, "", error);
      return;
    }
    const std::string text = list.Text();
    list.SetItems(items);
    list.SetText(text);
  };
  // Set even when reading fails, so EnsureListsLoaded does not retry.
  listsLoaded_ = true;
  load(ComboBoxDestMACAddr, DestMacFileName, unreadableList_[0]);
  load(ComboBoxDestIPAddr, DestIpFileName, unreadableList_[1]);
  unreadableLimits_ = !limits_.Load(programDir_ + AddrLimitsFileName, error);
  if (unreadableLimits_) LogMessage(TLogEntryType::Prg_Error, "", error);
}

void TFormSENDPkts::EnsureListsLoaded() {
  if (!listsLoaded_) LoadLists();
}

void TFormSENDPkts::SaveList(bool ipList) {
  const ComboBox& list = ipList ? ComboBoxDestIPAddr : ComboBoxDestMACAddr;
  const std::string path = programDir_ + (ipList ? DestIpFileName : DestMacFileName);
  if (unreadableList_[ipList ? 1 : 0]) {
    ReportSenderError("The list \"" + path + "\" could not be read and is kept as it is.");
    return;
  }
  std::string error;
  if (!SaveDestinationList(path, list.Items(), error)) {
    ReportSenderError(error);
  }
}

// A duplicate is skipped and gives false. A new entry is also added to the limits, and the list
// file is saved at once.
bool TFormSENDPkts::AddToList(ComboBox& list, const std::string& entry, bool ipList) {
  EnsureListsLoaded();
  if (list.IndexOf(entry) >= 0) return false;
  list.AddItem(entry);
  limits_.AddDestination(entry);
  SaveList(ipList);
  return true;
}

// Only well-formed entries are kept: a dotted IP without blanks, or a normalised MAC, which also
// replaces the field's text.
void TFormSENDPkts::StoreDestAddrInList() {
  if (IpType()) {
    const std::string text = RemoveChar(ComboBoxDestIPAddr.Text(), ' ');
    if (IsDottedIpv4(text)) AddToList(ComboBoxDestIPAddr, text, true);
  } else {
    const std::string mac = NormalizeMacEntry(ComboBoxDestMACAddr.Text());
    if (IsMacText(mac)) {
      AddToList(ComboBoxDestMACAddr, mac, false);
      ComboBoxDestMACAddr.SetText(mac);
    }
  }
}

void TFormSENDPkts::AddScannedDestinations(const std::vector<std::string>& ipEntries,
                                           const std::vector<std::string>& macEntries) {
  for (const std::string& entry : ipEntries) AddToList(ComboBoxDestIPAddr, entry, true);
  for (const std::string& entry : macEntries) AddToList(ComboBoxDestMACAddr, entry, false);
}

void TFormSENDPkts::ComboBoxDestAddrExit() {
  StoreDestAddrInList();
  if (!IpType()) LblMACAddr.SetCaption(NormalizeMacEntry(ComboBoxDestMACAddr.Text()));
  ShowLimit();
}

// After confirmation, clears only the list of the current type; the field's text is kept.
void TFormSENDPkts::BtnClearDestListClick() {
  if (!services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Clear list of destination addresses?")) return;
  EnsureListsLoaded();
  ComboBox& list = IpType() ? ComboBoxDestIPAddr : ComboBoxDestMACAddr;
  const std::string text = list.Text();
  list.SetItems({});
  list.SetText(text);
  SaveList(IpType());
}

// The caption shows the stored minimum delay for the MAC in LblMACAddr, or "Set Default Limit"
// when it is 0.
void TFormSENDPkts::ShowLimit() {
  EnsureListsLoaded();
  const std::string mac = LblMACAddr.Caption();
  const TDestLimit limit = limits_.Get(mac);
  BtnSetModeForPktReceiver.SetCaption(limit.MinDelay == 0 ? std::string("Set Default Limit")
                                                          : "Set Limit: " + std::to_string(limit.MinDelay) + " ms.");
  BtnSetModeForPktReceiver.SetHint("Set Limit for address " + mac + " : " + "Delay: " + std::to_string(limit.MinDelay) +
                                   " msec " + " ; Packetlength: " + std::to_string(limit.MaxPacketLength));
}

// Applies the stored limit, or defaults of 100 ms and 100 bytes, capped at 10000 ms and 1514
// bytes. It also sets a fixed burst of 1.
void TFormSENDPkts::BtnSetModeForPktReceiverClick() {
  const TDestLimit limit = limits_.Get(LblMACAddr.Caption());
  SpinEditSendDelay.SetValue(limit.MinDelay != 0 ? static_cast<int>(std::min<uint32_t>(limit.MinDelay, 10000)) : 100);
  SpinEditPacketLength.SetValue(
      limit.MaxPacketLength != 0 ? static_cast<int>(std::min<uint32_t>(limit.MaxPacketLength, 1514)) : 100);
  RadioGroupBurst.SetItemIndex(0);
  SpinEditBurstCount.SetValue(1);
}

void TFormSENDPkts::BtnSelectFileClick() {
  FileDialogOptions options;
  options.Title = "Select File";
  options.FileName = transferFile_;
  options.Filter = "All Files|*";
  if (const auto chosen = services_.dialogs.OpenFile(options)) SetTransferFile(*chosen);
}

// Prepares the destination like a start (IP, adapter, MAC, field checks) without sending, then
// opens the minimum-delay test. The two results are zeroed here and read by
// DetermineMinDelayFinished.
void TFormSENDPkts::BtnDetermineMinDelayClick() {
  if (minDelay_ == nullptr || senderRunning_) return;
  TSendRunSettings& s = run_.Settings;
  const bool ip = IpType();
  if (ip) {
    const std::string text = Trim(ComboBoxDestIPAddr.Text());
    TIpAddress dest = NoIp;
    if (text == "127.0.0.1" || text == LoopbackDestination) {
      s.DestIp = local_.OwnIp;
    } else if (ParseDottedIp(RemoveChar(text, ' '), dest)) {
      s.DestIp = dest;
    } else {
      std::string name;
      const std::optional<TIpAddress> resolved = ResolveNamedDestination(text, name);
      if (!resolved) {
        services_.dialogs.Error("Can´t resolve Hostname: \"" + name + "\"");
        return;
      }
      s.DestIp = *resolved;
    }
  } else {
    LblMACAddr.SetCaption(NormalizeMacEntry(ComboBoxDestMACAddr.Text()));
  }
  if (!access_.CheckIfOpenVantorAdapter()) {
    LogMessage(TLogEntryType::Prg_Error, LogSource(), "Sender could not open NDIS interface");
    return;
  }
  if (ip && !GetMACAddressFromDestination()) return;
  if (!CheckFields()) return;
  ParseMac(LblMACAddr.Caption(), s.DestMac);
  DeterminedMinDelay = 0;
  DeterminedMaxPacketLength = 0;
  determineMinDelayPending_ = true;
  minDelay_->ShowMinDelayTest();
  // If the test window did not open, finishing at once clears the pending flag; with both results
  // still 0 nothing is stored.
  if (!minDelay_->MinDelayTestShown()) DetermineMinDelayFinished();
}

// Acts once per request. It stops a running receiver and stores a limit only when both results are
// positive. The limits file is saved unless it was unreadable at load.
void TFormSENDPkts::DetermineMinDelayFinished() {
  if (!determineMinDelayPending_) return;
  determineMinDelayPending_ = false;
  if (receiver_ && receiver_->Running()) receiver_->StopReceiving();
  if (DeterminedMinDelay > 0 && DeterminedMaxPacketLength > 0) {
    limits_.Store(LblMACAddr.Caption(), DeterminedMinDelay, DeterminedMaxPacketLength);
    std::string error;
    if (unreadableLimits_) {
      ReportSenderError("The list \"" + programDir_ + AddrLimitsFileName +
                        "\" could not be read and is kept as it is.");
    } else if (!limits_.Save(programDir_ + AddrLimitsFileName, error)) {
      ReportSenderError(error);
    }
    ShowLimit();
  }
}

void TFormSENDPkts::StatusBarClick() {
  // Measures the burst-gap loop for the current gap value and shows its time, rounded, in
  // microseconds.
  const uint32_t gap = static_cast<uint32_t>(SpinEditGap.Value());
  const double measured = MeasureGapMicroseconds(gap, 1000);
  services_.dialogs.Information(
      "Loop for estimated time for burst gap:\n Gap = " + std::to_string(gap) +
      " -> Delay between two sent packets in burst mode: " + std::to_string(RoundHalfEven(measured)) + " microsecs");
}

// ---------------------------------------------------------------------------------------
// The local UDP socket

bool TFormSENDPkts::OpenUdpSocket() {
  // A non-blocking UDP socket bound to LocalUdpPort on all local addresses; on success run_ is
  // given it.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(LocalUdpPort);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);  // someone else holds the port: then that one keeps the kernel quiet
    return false;
  }
  udpSocket_ = fd;
  run_.SetUdpSocket(fd);
  return true;
}

void TFormSENDPkts::CloseUdpSocket() {
  if (udpSocket_ < 0) return;
  // run_ is handed -1 before the descriptor is closed.
  run_.SetUdpSocket(-1);
  close(udpSocket_);
  udpSocket_ = -1;
}

// ---------------------------------------------------------------------------------------
// The sender as other windows and jobs drive it

void TFormSENDPkts::SetUpTest(const TSenderTestSetup& setup) {
  // The source is the station's own address, as showing the window makes it: a sequence
  // sets the sender up without ever showing it.
  if (local_.OwnMac != NoMac) {
    lastValidSourceMac_ = MacToText(local_.OwnMac);
    EditMACSourceAddr.SetText(lastValidSourceMac_);
  }
  // As the user's clicks: each choice brings its fields and ranges with it.
  if (setup.DestinationType) {
    RadioGroupTypeOfDestination.SetItemIndex(*setup.DestinationType);
    RadioGroupTypeOfDestinationClick();
  }
  if (setup.PatternData) {
    RadioGroupPacketDataMode.SetItemIndex(0);
    RadioGroupPacketDataModeClick();
  }
  if (setup.BurstMode) RadioGroupBurst.SetItemIndex(*setup.BurstMode);
  if (setup.BurstCount) SpinEditBurstCount.SetValue(*setup.BurstCount);
  if (setup.BurstGapUs) SpinEditGap.SetValue(*setup.BurstGapUs);
  if (setup.TosByte) SetTosByte(static_cast<uint8_t>(*setup.TosByte));
  // The destination goes to the field of the type chosen at this point, so the type has to be set
  // in this setup or before.
  if (setup.Destination) {
    ComboBox& field = RadioGroupTypeOfDestination.ItemIndex() == 0 ? ComboBoxDestMACAddr : ComboBoxDestIPAddr;
    field.SetText(*setup.Destination);
  }
  if (setup.UdpPort) EditUDPPort.SetText(std::to_string(*setup.UdpPort));
  if (setup.PacketLength) SpinEditPacketLength.SetValue(*setup.PacketLength);
  if (setup.IntervalMs) SpinEditSendDelay.SetValue(*setup.IntervalMs);
}

// Reads the setup back from the fields; a UDP port that is not a number reads as 0 (atoi).
TSenderTestSetup TFormSENDPkts::TestSetup() const {
  TSenderTestSetup setup;
  setup.DestinationType = RadioGroupTypeOfDestination.ItemIndex();
  setup.Destination = *setup.DestinationType == 0 ? ComboBoxDestMACAddr.Text() : ComboBoxDestIPAddr.Text();
  setup.UdpPort = std::atoi(EditUDPPort.Text().c_str());
  setup.PacketLength = SpinEditPacketLength.Value();
  setup.IntervalMs = SpinEditSendDelay.Value();
  setup.BurstMode = RadioGroupBurst.ItemIndex();
  setup.BurstCount = SpinEditBurstCount.Value();
  setup.BurstGapUs = SpinEditGap.Value();
  setup.TosByte = TosByte();
  setup.PatternData = RadioGroupPacketDataMode.ItemIndex() == 0;
  return setup;
}

// Tells whether the start passed all its checks.
bool TFormSENDPkts::StartSending() {
  BtnStartSENDClick();
  return senderRunning_;
}

void TFormSENDPkts::StopSending() {
  BtnStopSENDClick();
}

// Re-applies the lock for the present running state.
void TFormSENDPkts::LockForSequence(bool locked) {
  sequenceLock_ = locked;
  LockWindow(senderRunning_);
}

void TFormSENDPkts::CloseSender() {
  FormClose();
}

}  // namespace corv
