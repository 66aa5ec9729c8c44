/*
 * Drives the dialog where the user picks a capture adapter, enters the own IP address, net mask,
 * gateway and two DNS servers, and learns the MAC addresses of gateway and DNS servers through ARP
 * requests. Field contents flow into the LocalNetwork record and are compared with the operating
 * system's IP listing to set a status lamp. They are saved to and reloaded from a network
 * configuration file, and each address field keeps its own history file. The settingFields_ flag
 * is raised around every change made by code, so the change handlers react only to the user. ARP
 * resolution hands the capture to catcher_, pumps the scheduler until an answer comes or the wait
 * timer runs out, then gives the capture back; InitNetworkConfig starts the form, and
 * ChooseAdapterForRun picks an adapter by name without dialogs.
 */
#include "config/form_network_config.h"

#include <algorithm>
#include <cstring>

#include "common/ini_file.h"
#include "common/text.h"
#include "common/vocabulary.h"
#include "common/wait_milliseconds.h"
#include "config/address_history.h"
#include "config/network_config_file.h"
#include "frames/probe_frames.h"
#include "results/program_log.h"

namespace corv {

namespace {

// Placeholder shown in the three MAC edits until code sets their text.
constexpr const char* kDesignMacText = "---- ---- ---- ---- ---- ---- ";
constexpr const char* kDefinitionsFile = "IPCONFIG_language_strings.txt";
// ARP timing: the send timer starts at 50 ms and grows by kRequestStepMs after each send while it
// is below kRequestStepBelowMs, so the intervals run 50, 250, 450, 650 and then stay at 650; the
// 1250 ms timer ends the whole wait.
constexpr uint32_t kFirstRequestMs = 50;
constexpr uint32_t kWaitForArpMs = 1250;
constexpr uint32_t kRequestStepMs = 200;
constexpr uint32_t kRequestStepBelowMs = 500;
// Pause between the silent first ARP attempt and the retry that may show a warning.
constexpr uint32_t kSecondTryPauseMs = 111;
// Pause after the capture is reopened for its previous handler.
constexpr uint32_t kReopenPauseMs = 250;
// Sleep between scheduler passes while waiting for an ARP answer, so the wait loop does not spin.
constexpr uint32_t kPollMs = 5;

// Trims before parsing; on failure the caller's ip keeps its value, because only a successful
// parse is copied out.
bool ParseIp(const std::string& text, TIpAddress& ip) {
  TIpAddress parsed = NoIp;
  if (!TextToIp(Trim(text), parsed)) return false;
  ip = parsed;
  return true;
}

// Unparsable or blank text becomes NoIp, so a cleared field also clears the matching LocalNetwork
// address.
TIpAddress IpOrNone(const std::string& text) {
  TIpAddress ip = NoIp;
  return ParseIp(text, ip) ? ip : NoIp;
}

// True when the adapter reported a MAC address made only of zero bytes.
bool AllZero(const TMacAddress& mac) {
  return std::all_of(mac.b.begin(), mac.b.end(), [](uint8_t b) { return b == 0; });
}

// Joins with single newlines and no trailing one, e.g. {"a", "b"} gives "a\nb". A separator is
// only added once text is non-empty, so leading empty lines vanish: {"", "x"} gives "x".
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

}  // namespace

// Builds every control with its design name and caption, then wires the handlers before
// FormCreate, so filling the adapter list already runs with handlers connected and relies on
// settingFields_ to keep them quiet.
TFormNetworkConfigSnoop::TFormNetworkConfigSnoop(const Services& services, TChosenAdapterAccess& adapter,
                                                 TOsIpConfigSource& os, TAdapterState& link, std::string programDir)
    : Form("FormNetworkConfig", "Network Interface and IP Configuration:"),
      LocalNetwork(link),
      ComboBoxAdapterNames(*this, "ComboBoxAdapterNames"),
      LblSnoopAdapterInfo(*this, "LblSnoopAdapterInfo"),
      ImageLamp(*this, "ImageLamp", "\u25CF"),
      GroupBoxIPConfig(*this, "GroupBoxIPConfig", "IP configuration"),
      LblLocalMaschinaIPAddress(*this, "LblLocalMaschinaIPAddress", "Local IP address"),
      ComboBoxIPAddr(*this, "ComboBoxIPAddr", {}, true),
      LblNetMask(*this, "LblNetMask", "Net mask"),
      ComboBoxIPNetMask(*this, "ComboBoxIPNetMask", {}, true),
      GroupBoxGatewayConfig(*this, "GroupBoxGatewayConfig", "Gateway"),
      LblRouterIPAddr(*this, "LblRouterIPAddr", "Router IP address"),
      ComboBoxRouterIPAddr(*this, "ComboBoxRouterIPAddr", {}, true),
      LblRouterMACAddr(*this, "LblRouterMACAddr", "Router MAC address"),
      EditRouterMACAddr(*this, "EditRouterMACAddr", kDesignMacText),
      BtnCheckRouter(*this, "BtnCheckRouter", "Check"),
      GroupBoxDNSServer1(*this, "GroupBoxDNSServer1", "DNS-Server 1"),
      LblDNSServer1IPAddr(*this, "LblDNSServer1IPAddr", "DNS-Server IP address"),
      ComboBoxDNSServer1IPAddr(*this, "ComboBoxDNSServer1IPAddr", {}, true),
      LblDNSServer1MACAddr(*this, "LblDNSServer1MACAddr", "DNS-Server MAC address"),
      EditDNSServer1MACAddr(*this, "EditDNSServer1MACAddr", kDesignMacText),
      BtnCheckDNSServer1(*this, "BtnCheckDNSServer1", "Check"),
      GroupBoxDNSServer2(*this, "GroupBoxDNSServer2", "DNS-Server 2"),
      LblDNSServer2IPAddr(*this, "LblDNSServer2IPAddr", "DNS-Server IP address"),
      ComboBoxDNSServer2IPAddr(*this, "ComboBoxDNSServer2IPAddr", {}, true),
      LblDNSServer2MACAddr(*this, "LblDNSServer2MACAddr", "DNS-Server MAC address"),
      EditDNSServer2MACAddr(*this, "EditDNSServer2MACAddr", kDesignMacText),
      BtnCheckDNSServer2(*this, "BtnCheckDNSServer2", "Check"),
      BtnShowIPInfo(*this, "BtnShowIPInfo", "Info"),
      BtnShowNetcardConfig(*this, "BtnShowNetcardConfig", "Info"),
      BtnRestore(*this, "BtnRestore", "Restore &System Conf."),
      BtnOk(*this, "BtnOk", "&OK"),
      BtnCancel(*this, "BtnCancel", "&Cancel"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      Konfigurationanzeigen1(*this, "Konfigurationanzeigen1", "Info"),
      Fehleranzeigen1(*this, "Fehleranzeigen1", "Show errors"),
      services_(services),
      adapter_(adapter),
      os_(os),
      link_(link),
      programDir_(std::move(programDir)) {
  // The MAC edits are filled from ARP results, and the hint tells the user so.
  for (Edit* e : {&EditRouterMACAddr, &EditDNSServer1MACAddr, &EditDNSServer2MACAddr}) e->SetHint("Will be set by ARP");
  ConnectHandlers();
  // Restore stays off until UpdateStatusLamp enables it from the lamp decision.
  BtnRestore.SetEnabled(false);
  FormCreate();
}

void TFormNetworkConfigSnoop::ConnectHandlers() {
  // Adapter changes made by code are ignored; only a user's choice reopens the adapter and refills
  // the fields through SelectNetworkAdapter.
  ComboBoxAdapterNames.OnChange = [this] {
    if (!settingFields_) ComboBoxAdapterNamesChange();
  };
  // An editable field reports typing as a value change of the control.
  subscription_ = Subscribe([this](Control* c, ControlChange change, int) {
    // Only value changes of the five address combo boxes matter, and only while no code is filling
    // them.
    if (settingFields_ || change != ControlChange::Value || c == nullptr) return;
    for (ComboBox* field : AddressFields()) {
      if (c == field) ComboBoxAddrChange(*field);
    }
  });
  BtnCheckRouter.OnClick = [this] { BtnCheckRouterClick(); };
  BtnCheckDNSServer1.OnClick = [this] { BtnCheckDNSServer1Click(); };
  BtnCheckDNSServer2.OnClick = [this] { BtnCheckDNSServer2Click(); };
  // The Info button and the menu entry show the same IP configuration listing.
  BtnShowIPInfo.OnClick = [this] { Konfigurationanzeigen1Click(); };
  Konfigurationanzeigen1.OnClick = [this] { Konfigurationanzeigen1Click(); };
  BtnShowNetcardConfig.OnClick = [this] { BtnShowNetcardConfigClick(); };
  Fehleranzeigen1.OnClick = [this] { Fehleranzeigen1Click(); };
  BtnRestore.OnClick = [this] { BtnRestoreClick(); };
  BtnOk.OnClick = [this] { BtnOkClick(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  BtnHelp.OnClick = [this] { BtnHelpClick(); };
}

TFormNetworkConfigSnoop::~TFormNetworkConfigSnoop() {
  // Unsubscribes first so no field change arrives while the members are torn down.
  Unsubscribe(subscription_);
  // The capture thread must not call the watcher once it is gone.
  if (adapter_.CaptureHandler() == &catcher_) {
    adapter_.SetCaptureHandler(nullptr);
    // Closes only while the catcher is still the installed handler; a capture handed back to
    // another handler is left open.
    CloseChosenAdapter();
  }
}

// The five address combo boxes whose typing is watched and which carry address histories.
std::vector<ComboBox*> TFormNetworkConfigSnoop::AddressFields() {
  return {&ComboBoxIPAddr, &ComboBoxIPNetMask, &ComboBoxRouterIPAddr, &ComboBoxDNSServer1IPAddr,
          &ComboBoxDNSServer2IPAddr};
}

void TFormNetworkConfigSnoop::FormCreate() {
  // Clears every address and MAC in LocalNetwork and marks the adapter closed before the adapter
  // list is filled.
  LocalNetwork.OwnIp = LocalNetwork.NetMask = LocalNetwork.GatewayIp = NoIp;
  LocalNetwork.Dns1Ip = LocalNetwork.Dns2Ip = NoIp;
  LocalNetwork.GatewayMac = LocalNetwork.Dns1Mac = LocalNetwork.Dns2Mac = NoMac;
  link_.AdapterOpen.store(false, std::memory_order_release);
  std::vector<std::string> names;
  for (const std::string& d : adapter_.Descriptions()) names.push_back(Trim(d));
  // Filling the list and picking entry 0 must not fire the change handler, which would open the
  // adapter here.
  settingFields_ = true;
  ComboBoxAdapterNames.SetItems(names);
  ComboBoxAdapterNames.SetItemIndex(names.empty() ? -1 : 0);
  settingFields_ = false;
  // Index 0 is set even with an empty list; OpenChosenAdapter checks HasAdapters before it uses
  // the index.
  link_.ChosenAdapter = 0;
  if (names.empty()) {
    LblSnoopAdapterInfo.SetCaption(NoAdapterText);
    LblSnoopAdapterInfo.SetColor(LampRed);
  }
  EnsureTimers();
}

// Creates both ARP timers once; timerSendArp_ doubles as the created flag, so a second call does
// nothing.
void TFormNetworkConfigSnoop::EnsureTimers() {
  if (timerSendArp_) return;
  timerSendArp_ = services_.scheduler.CreateTimer(kFirstRequestMs, [this] { TimerSendARPTimer(); });
  timerWaitingForArp_ = services_.scheduler.CreateTimer(kWaitForArpMs, [this] { TimerWaitingForARPTimer(); });
}

void TFormNetworkConfigSnoop::Wait(uint32_t ms) {
  WaitMilliseconds(services_.clock, services_.scheduler, ms);
}

// With showErrors the user sees a box; otherwise the text goes to the program log, errors as
// Prg_Error and every other icon as Prg_Warning.
void TFormNetworkConfigSnoop::Notice(bool showErrors, MsgIcon icon, const std::string& text) {
  if (showErrors) {
    services_.dialogs.Message(icon, text);
  } else {
    LogMessage(icon == MsgIcon::Error ? TLogEntryType::Prg_Error : TLogEntryType::Prg_Warning, "", text);
  }
}

// Puts the no-adapter text on the first line, so every refusal names its cause first.
void TFormNetworkConfigSnoop::RefuseWithoutAdapter(bool showErrors, const std::string& what) {
  Notice(showErrors, MsgIcon::Error, std::string(NoAdapterText) + "\n" + what);
}

// Saves and restores the previous flag instead of clearing it, so a SetField inside an outer
// suppressed block keeps that block suppressed.
void TFormNetworkConfigSnoop::SetField(ComboBox& field, const std::string& text) {
  const bool was = settingFields_;
  settingFields_ = true;
  field.SetText(text);
  settingFields_ = was;
}

// Own IP, gateway and net mask must all parse; the DNS fields are not needed. The scratch ip only
// takes the parse results and is thrown away.
bool TFormNetworkConfigSnoop::AddressesValid() const {
  TIpAddress ip = NoIp;
  return ParseIp(ComboBoxIPAddr.Text(), ip) && ParseIp(ComboBoxRouterIPAddr.Text(), ip) &&
         ParseIp(ComboBoxIPNetMask.Text(), ip);
}

// Copies all five fields into LocalNetwork, with NoIp for any field that does not parse; MAC
// addresses are untouched.
void TFormNetworkConfigSnoop::TakeFieldsIntoLocalNetwork() {
  LocalNetwork.OwnIp = IpOrNone(ComboBoxIPAddr.Text());
  LocalNetwork.NetMask = IpOrNone(ComboBoxIPNetMask.Text());
  LocalNetwork.GatewayIp = IpOrNone(ComboBoxRouterIPAddr.Text());
  LocalNetwork.Dns1Ip = IpOrNone(ComboBoxDNSServer1IPAddr.Text());
  LocalNetwork.Dns2Ip = IpOrNone(ComboBoxDNSServer2IPAddr.Text());
}

// Without a language file the built-in captions stay. A file that fails to load is logged and
// changes nothing, texts_ included.
void TFormNetworkConfigSnoop::LoadLang() {
  if (LanguageFile.empty()) return;
  IniFile ini(LanguageFile);
  if (!ini.Load()) {
    LogMessage(TLogEntryType::Prg_Warning, "", "Language file " + LanguageFile + ": " + ini.Error());
    return;
  }
  // The message texts used by this form's dialogs come from the same file.
  texts_.Load(ini);
  const struct {
    const char* key;
    Label* label;
  } labels[] = {
      {"GroupBoxIPConfig", &GroupBoxIPConfig},
      {"LblLocalMaschinaIPAddress", &LblLocalMaschinaIPAddress},
      {"GroupBoxGatewayConfig", &GroupBoxGatewayConfig},
      {"LblRouterIPAddr", &LblRouterIPAddr},
      {"LblNetMask", &LblNetMask},
      {"LblRouterMACAddr", &LblRouterMACAddr},
      {"LblDNSServer1IPAddr", &LblDNSServer1IPAddr},
      {"LblDNSServer1MACAddr", &LblDNSServer1MACAddr},
      {"LblDNSServer2IPAddr", &LblDNSServer2IPAddr},
      {"LblDNSServer2MACAddr", &LblDNSServer2MACAddr},
  };
  // Each read falls back to the current caption, so a missing key leaves the control as it is.
  for (const auto& l : labels) l.label->SetCaption(ini.ReadString("IPC", l.key, l.label->Caption()));
  const struct {
    const char* key;
    Button* button;
  } buttons[] = {
      {"BtnCheckRouter", &BtnCheckRouter}, {"BtnHelp", &BtnHelp},       {"BtnOk", &BtnOk},
      {"BtnCancel", &BtnCancel},           {"BtnRestore", &BtnRestore},
  };
  for (const auto& b : buttons) b.button->SetCaption(ini.ReadString("IPC", b.key, b.button->Caption()));
  SetCaption(ini.ReadString("IPC", "FormNetworkConfig", Caption()));
  Konfigurationanzeigen1.SetCaption(ini.ReadString("IPC", "Konfigurationanzeigen1", Konfigurationanzeigen1.Caption()));
  BtnCheckRouter.SetHint(ini.ReadString("IPC", "BtnCheckRouter.Hint", BtnCheckRouter.Hint()));
  BtnRestore.SetHint(ini.ReadString("IPC", "BtnRestore.Hint", BtnRestore.Hint()));
  ImageLamp.SetHint(ini.ReadString("IPC", "ImageLamp", ImageLamp.Hint()));
  // The DNS servers' check buttons read as the gateway's; their address labels name the
  // server's own addresses.
  for (Button* b : {&BtnCheckDNSServer1, &BtnCheckDNSServer2}) {
    b->SetCaption(BtnCheckRouter.Caption());
    b->SetHint(BtnCheckRouter.Hint());
  }
  // OnTextsLoaded hands the texts to the owner; it runs only after a successful load.
  if (OnTextsLoaded) OnTextsLoaded(texts_);
}

// ModalRunner, when set, replaces the plain Show with the owner's modal loop.
void TFormNetworkConfigSnoop::ShowModal() {
  if (ModalRunner) {
    ModalRunner();
  } else {
    Show();
  }
}

// Start-up order: language first so later boxes use its texts, then the system's IP listing,
// histories, saved config and status lamp. The form is shown only when some box was raised;
// otherwise it stays hidden and only the permanent MACs of all adapters are collected.
void TFormNetworkConfigSnoop::InitNetworkConfig() {
  bool shown = false;
  LocalNetwork.ConfigChanged = false;
  LoadLang();
  os_.RefreshIPConfig();
  const TOsIpView& view = os_.View();
  // Error kind 23 is reported unless the system's version name is "Win98" and its language name is
  // "deutsch" in any letter case.
  const bool germanWin98 = view.VersionName == "Win98" && LowerAscii(view.LanguageName) == "deutsch";
  if (!view.ErrorLines.empty() && view.HasErrorKind(23) && !germanWin98) {
    services_.dialogs.Error(texts_.Fm23 + " (" + kDefinitionsFile + ")" + "\n" + texts_.LampBad);
    shown = true;
  }
  settingFields_ = true;
  // Reloads each field's history list but keeps the text already in the field, with handlers
  // suppressed.
  for (ComboBox* field : AddressFields()) {
    const std::string text = field->Text();
    field->SetItems(LoadAddressHistory(HistoryPath(*field)));
    field->SetText(text);
  }
  settingFields_ = false;
  TakeFieldsIntoLocalNetwork();
  // A missing or unreadable config file asks for a new setup; a saved adapter that is no longer
  // listed is warned about inside LoadNetworkConfig.
  if (!LoadNetworkConfig(true)) {
    services_.dialogs.Information(texts_.NewInit);
    shown = true;
  }
  UpdateStatusLamp();
  // The lamp picture saved last time differs from the present one, so the configuration is flagged
  // as changed and the user warned, unless a box was already shown.
  if (!shown && lampPicture_ != lastStatus_) {
    LocalNetwork.ConfigChanged = true;
    services_.dialogs.Message(MsgIcon::Warning, texts_.Changed);
    shown = true;
  }
  if (shown) {
    ShowModal();
  } else {
    CollectAllAdapterMacs();
  }
}

// Returns true only when the file was read and its adapter is still listed. The saved address
// texts are applied after SelectNetworkAdapter, so they win over the system's values that
// SelectNetworkAdapter writes into the fields.
bool TFormNetworkConfigSnoop::LoadNetworkConfig(bool warn) {
  TNetworkConfigRecord record;
  std::string error;
  switch (ReadNetworkConfig(NetworkConfigPath(), record, error)) {
    // No file yet: the fields keep what they had.
    case TNetworkConfigRead::Missing: return false;
    case TNetworkConfigRead::Unreadable:
      // The file is left as it is: saving refuses to replace a file it could not read.
      services_.dialogs.Error(error);
      return false;
    case TNetworkConfigRead::Read: break;
  }
  bool result = true;
  // Kept for InitNetworkConfig's comparison with the current lamp picture.
  lastStatus_ = record.LastStatus;
  // Names are trimmed as in FormCreate, so whitespace saved around the name does not stop the
  // match.
  const int index = ComboBoxAdapterNames.IndexOf(Trim(record.LastSelected));
  settingFields_ = true;
  if (index >= 0) {
    ComboBoxAdapterNames.SetItemIndex(index);
  } else {
    // warn is false for Cancel and FormShow, which reload quietly.
    if (warn) {
      services_.dialogs.Message(MsgIcon::Warning, texts_.Changed);
      LocalNetwork.ConfigChanged = true;
    }
    // The saved adapter is gone: fall back to the first one, or to none when the list is empty.
    ComboBoxAdapterNames.SetItemIndex(HasAdapters() ? 0 : -1);
    result = false;
  }
  // The flag drops before SelectNetworkAdapter, which opens the adapter itself rather than through
  // the change handler.
  settingFields_ = false;
  SelectNetworkAdapter();
  SetField(ComboBoxIPAddr, record.IpAddress);
  SetField(ComboBoxIPNetMask, record.SubnetMask);
  SetField(ComboBoxRouterIPAddr, record.Gateway);
  SetField(ComboBoxDNSServer1IPAddr, record.Dns1);
  SetField(ComboBoxDNSServer2IPAddr, record.Dns2);
  TakeFieldsIntoLocalNetwork();
  return result;
}

// Writes the raw field texts, the adapter's description and the current lamp picture. Own IP,
// gateway and mask then go through DecideAddressSave, whose value replaces LocalNetwork's; each
// invalid one raises its own box only with showErrors. A failed write goes through Notice.
void TFormNetworkConfigSnoop::SaveNetworkConfig(bool showErrors) {
  TNetworkConfigRecord record;
  record.LastSelected = ComboBoxAdapterNames.SelectedText();
  record.LastStatus = lampPicture_;
  record.IpAddress = ComboBoxIPAddr.Text();
  record.Gateway = ComboBoxRouterIPAddr.Text();
  record.SubnetMask = ComboBoxIPNetMask.Text();
  record.Dns1 = ComboBoxDNSServer1IPAddr.Text();
  record.Dns2 = ComboBoxDNSServer2IPAddr.Text();
  const TNetworkConfigSave saved = WriteNetworkConfig(NetworkConfigPath(), record, os_.View());
  // References into record, LocalNetwork and texts_ let one loop handle the three needed addresses
  // alike.
  const struct {
    const std::string& text;
    TIpAddress& value;
    const std::string& invalidText;
  } checked[] = {
      {record.IpAddress, LocalNetwork.OwnIp, texts_.NoGoodIp},
      {record.Gateway, LocalNetwork.GatewayIp, texts_.NoGoodGateway},
      {record.SubnetMask, LocalNetwork.NetMask, texts_.NoGoodSubnet},
  };
  for (const auto& field : checked) {
    const TAddressSave s = DecideAddressSave(field.text);
    field.value = s.Value;
    if (s.Invalid && showErrors) {
      services_.dialogs.Error(field.invalidText + " (" + field.text + ")" + "\n" + texts_.NotSaved);
    }
  }
  if (!saved.Ok) Notice(showErrors, MsgIcon::Error, saved.Error);
}

void TFormNetworkConfigSnoop::SelectNetworkAdapter() {
  // Clears own IP, mask and gateway before refilling, so an adapter that fails leaves no stale
  // values; both branches end with refilled fields and a new lamp decision.
  LocalNetwork.OwnIp = LocalNetwork.NetMask = LocalNetwork.GatewayIp = NoIp;
  if (!HasAdapters()) {
    LblSnoopAdapterInfo.SetCaption(NoAdapterText);
    LblSnoopAdapterInfo.SetColor(LampRed);
    // With no adapter, FillFromWindowsConfig writes the absent-address text into every field.
    FillFromWindowsConfig();
    UpdateStatusLamp();
    return;
  }
  // ItemIndex -1 maps to 0. The index actually opened, possibly the next one, becomes the chosen
  // adapter.
  link_.ChosenAdapter = OpenAdapterOrNext(std::max(ComboBoxAdapterNames.ItemIndex(), 0));
  TakeAdapterAddresses();
  FillFromWindowsConfig();
  UpdateStatusLamp();
}

// An adapter that cannot be opened gives way to the next one in the list, once.
int TFormNetworkConfigSnoop::OpenAdapterOrNext(int index) {
  // Example with three adapters: index 1 fails, its error shows for a second, and index 2 is
  // selected in the list and tried; if 2 fails too its error stays five seconds and 2 is still
  // returned. A failing last adapter has no next one, so its index comes back unchanged.
  adapter_.SelectAdapter(index);
  if (!adapter_.Selected().Error.empty()) {
    LblSnoopAdapterInfo.SetCaption(adapter_.Selected().Error);
    LblSnoopAdapterInfo.SetColor(LampRed);
    Wait(1000);
    const int last = static_cast<int>(ComboBoxAdapterNames.Items().size()) - 1;
    if (index < last) {
      ++index;
      settingFields_ = true;
      ComboBoxAdapterNames.SetItemIndex(index);
      settingFields_ = false;
      adapter_.SelectAdapter(index);
      if (!adapter_.Selected().Error.empty()) {
        // No sound service exists here; the program log keeps the failure instead.
        LogMessage(TLogEntryType::Prg_Warning, "", adapter_.Selected().Error);
        LblSnoopAdapterInfo.SetCaption(adapter_.Selected().Error);
        LblSnoopAdapterInfo.SetColor(LampRed);
        Wait(5000);
      }
    }
  }
  return index;
}

// Takes the adapter's current and permanent MAC and its link speed; the label shows the system's
// IP data only when the adapter gave a MAC.
void TFormNetworkConfigSnoop::TakeAdapterAddresses() {
  const TSelectedAdapter& s = adapter_.Selected();
  LocalNetwork.OwnMac = s.CurrentMac;
  LocalNetwork.PermanentMac = s.PermanentMac;
  LocalNetwork.LinkSpeed = s.LinkSpeed;
  if (AllZero(LocalNetwork.OwnMac)) {
    TakeMacFromIpConfigListing();
  } else {
    LblSnoopAdapterInfo.SetCaption("System " + Vocabulary("CmtConfiguration") + ":   MAC " + Vocabulary("CmtAddress") +
                                   ": " + MacToText(LocalNetwork.OwnMac) + "\n" + "IP: " + IpToText(s.Ip) + "/" +
                                   IpToText(s.Mask) + ", Gateway: " + IpToText(s.Gateway));
  }
}

// The adapter did not say its MAC address: the system's configuration listing may.
void TFormNetworkConfigSnoop::TakeMacFromIpConfigListing() {
  // Matches by the selected description, since the MAC is the missing piece.
  const TOsIpView& view = os_.View();
  const int i = view.IndexOfDescription(ComboBoxAdapterNames.SelectedText());
  if (i < 0) {
    LblSnoopAdapterInfo.SetCaption("Adaptername not found in IPCFG list.");
  } else {
    const std::string& text = view.Adapters[static_cast<std::size_t>(i)].HardwareAddress;
    const TMacFromText mac = TextToMac(text);
    // Only a 12-character text is accepted, so a hardware address written with separators is
    // rejected even if TextToMac parses it.
    if (mac.ok && text.size() == 12) {
      LocalNetwork.OwnMac = mac.mac;
      adapter_.SetCurrentMac(mac.mac);
      LblSnoopAdapterInfo.SetCaption(" MAC " + Vocabulary("CmtAddress") + ": " + MacToText(mac.mac) + "   (by IPCFG)");
    } else {
      LblSnoopAdapterInfo.SetCaption("Invalid MAC address in IPCFG list: \"" + text + "\"(Index " + std::to_string(i) +
                                     ")");
    }
  }
}

// Finds the listing entry whose MAC text matches the own MAC and copies its IP, gateway, mask and
// DNS server into the fields; with no match or no adapter all four get the absent-address text.
// DNS 2 always gets it, as an adapter entry holds one DNS server.
void TFormNetworkConfigSnoop::FillFromWindowsConfig() {
  const TOsIpView& view = os_.View();
  const int i = HasAdapters() ? view.IndexOfMac(MacToText(LocalNetwork.OwnMac)) : -1;
  if (i >= 0) {
    const TOsIpAdapter& a = view.Adapters[static_cast<std::size_t>(i)];
    SetField(ComboBoxIPAddr, a.IpAddress);
    SetField(ComboBoxRouterIPAddr, a.Gateway);
    SetField(ComboBoxIPNetMask, a.SubnetMask);
    SetField(ComboBoxDNSServer1IPAddr, a.DnsServer);
  } else {
    for (ComboBox* f : {&ComboBoxIPAddr, &ComboBoxRouterIPAddr, &ComboBoxIPNetMask, &ComboBoxDNSServer1IPAddr}) {
      SetField(*f, AbsentAddressText);
    }
  }
  SetField(ComboBoxDNSServer2IPAddr, AbsentAddressText);
}

// Gathers the field texts and, when the own MAC is in the system listing, that adapter's values;
// DecideStatusLamp then chooses colours, hint, Restore state and whether the gateway MAC must be
// dropped.
void TFormNetworkConfigSnoop::UpdateStatusLamp() {
  const TOsIpView& view = os_.View();
  const int i = HasAdapters() ? view.IndexOfMac(MacToText(LocalNetwork.OwnMac)) : -1;
  TLampInputs in;
  in.OwnIp = ComboBoxIPAddr.Text();
  in.Gateway = ComboBoxRouterIPAddr.Text();
  in.Mask = ComboBoxIPNetMask.Text();
  in.InOsList = i >= 0;
  if (i >= 0) {
    const TOsIpAdapter& a = view.Adapters[static_cast<std::size_t>(i)];
    in.OsIp = a.IpAddress;
    in.OsGateway = a.Gateway;
    in.OsMask = a.SubnetMask;
  }
  const TLampDecision d = DecideStatusLamp(in, texts_);
  // Stored as an int so SaveNetworkConfig can save it and InitNetworkConfig can compare it with
  // lastStatus_.
  lampPicture_ = static_cast<int>(d.Picture);
  ImageLamp.SetColor(d.LampColor);
  ImageLamp.SetHint(d.Hint);
  // Without adapters the info label keeps the red set by FormCreate or SelectNetworkAdapter.
  if (HasAdapters()) LblSnoopAdapterInfo.SetColor(d.LabelColor);
  BtnRestore.SetEnabled(d.RestoreEnabled);
  if (d.ClearGatewayMac) {
    LocalNetwork.GatewayMac = NoMac;
    EditRouterMACAddr.SetText(NoMacDisplayText);
  }
  // Only the Agrees picture counts as matching the system.
  LocalNetwork.MatchesWindows = d.Picture == TLampPicture::Agrees;
  // The gateway check needs own IP, gateway and mask to parse.
  BtnCheckRouter.SetEnabled(AddressesValid());
}

void TFormNetworkConfigSnoop::CollectAllAdapterMacs() {
  // Selects each listed adapter in turn to read its permanent MAC, capped at MaxAllAdapterMacs;
  // e.g. 5 adapters with a cap of 3 record only the first 3.
  const int count = std::min<int>(static_cast<int>(ComboBoxAdapterNames.Items().size()), MaxAllAdapterMacs);
  for (int i = 0; i < count; ++i) {
    adapter_.SelectAdapter(i);
    LocalNetwork.AllAdapterMacs[static_cast<std::size_t>(i)] = adapter_.Selected().PermanentMac;
  }
  LocalNetwork.AllAdapterMacCount = count;
  // The adapter layer keeps the chosen adapter selected, not the last one asked.
  if (count > 0) adapter_.SelectAdapter(link_.ChosenAdapter);
}

bool TFormNetworkConfigSnoop::CheckOwnIp() {
  // On success the parsed value goes straight into LocalNetwork.OwnIp; on failure it keeps its old
  // value and an error box quotes the text.
  if (ParseIp(ComboBoxIPAddr.Text(), LocalNetwork.OwnIp)) return true;
  services_.dialogs.Error(Vocabulary("CmtIPAddress") + ": \"" + ComboBoxIPAddr.Text() + "\" " +
                          Vocabulary("CmtInvalid"));
  return false;
}

bool TFormNetworkConfigSnoop::CheckGatewayIp() {
  if (ParseIp(ComboBoxRouterIPAddr.Text(), LocalNetwork.GatewayIp)) return true;
  services_.dialogs.Error("Router-" + Vocabulary("CmtIPAddress") + ": \"" + ComboBoxRouterIPAddr.Text() + "\" " +
                          Vocabulary("CmtInvalid"));
  return false;
}

bool TFormNetworkConfigSnoop::CheckNetMask() {
  if (ParseIp(ComboBoxIPNetMask.Text(), LocalNetwork.NetMask)) return true;
  services_.dialogs.Error(Vocabulary("CmtNetMask") + ": \"" + ComboBoxIPNetMask.Text() + "\" " +
                          Vocabulary("CmtInvalid"));
  // An invalid mask is replaced by "-" in the field, with handlers suppressed, after the box.
  SetField(ComboBoxIPNetMask, "-");
  return false;
}

bool TFormNetworkConfigSnoop::CheckAddresses() {
  // Short-circuits: only the first invalid address raises a box, and the later ones are not parsed
  // into LocalNetwork.
  return CheckOwnIp() && CheckGatewayIp() && CheckNetMask();
}

// Selects the chosen adapter, sets promiscuous mode and opens capture; AdapterOpen mirrors the
// outcome, and the catcher's counters start from zero for this session.
bool TFormNetworkConfigSnoop::OpenChosenAdapter(bool promiscuous) {
  if (!HasAdapters()) {
    link_.AdapterOpen.store(false, std::memory_order_release);
    return false;
  }
  adapter_.SelectAdapter(link_.ChosenAdapter);
  adapter_.SetPromiscuous(promiscuous);
  const bool open = adapter_.OpenCapture();
  link_.AdapterOpen.store(open, std::memory_order_release);
  catcher_.ResetCounters();
  return open;
}

void TFormNetworkConfigSnoop::CloseChosenAdapter() {
  // Does nothing when capture is already closed, so it can be called whether or not capture runs.
  if (!LocalNetwork.AdapterOpen()) return;
  adapter_.CloseCapture();
  link_.AdapterOpen.store(false, std::memory_order_release);
}

// Returns the first neighbour whose IP equals ip, checked as gateway, DNS 1, DNS 2, and sets
// display to its edit; nullptr leaves display untouched. A DNS server sharing the gateway's IP
// yields only the gateway slot.
TMacAddress* TFormNetworkConfigSnoop::NeighbourMacFor(const TIpAddress& ip, Edit** display) {
  if (ip == LocalNetwork.GatewayIp) {
    *display = &EditRouterMACAddr;
    return &LocalNetwork.GatewayMac;
  }
  if (ip == LocalNetwork.Dns1Ip) {
    *display = &EditDNSServer1MACAddr;
    return &LocalNetwork.Dns1Mac;
  }
  if (ip == LocalNetwork.Dns2Ip) {
    *display = &EditDNSServer2MACAddr;
    return &LocalNetwork.Dns2Mac;
  }
  return nullptr;
}

void TFormNetworkConfigSnoop::ShowMac(Edit& display, const TMacAddress& mac) {
  // NoMac shows as an empty edit.
  display.SetText(mac == NoMac ? std::string() : MacToText(mac));
}

void TFormNetworkConfigSnoop::TakeAnswer() {
  // Stops both timers first, so no further request or timeout fires after the answer.
  if (timerSendArp_) timerSendArp_->Stop();
  if (timerWaitingForArp_) timerWaitingForArp_->Stop();
  const TMacAddress mac = catcher_.AnswerMac();
  // One answer fills every neighbour with that address (a DNS server may be the gateway).
  const struct {
    const TIpAddress& ip;
    TMacAddress& mac;
    Edit& display;
  } neighbours[] = {
      {LocalNetwork.GatewayIp, LocalNetwork.GatewayMac, EditRouterMACAddr},
      {LocalNetwork.Dns1Ip, LocalNetwork.Dns1Mac, EditDNSServer1MACAddr},
      {LocalNetwork.Dns2Ip, LocalNetwork.Dns2Mac, EditDNSServer2MACAddr},
  };
  for (const auto& n : neighbours) {
    if (n.ip == target_) {
      n.mac = mac;
      ShowMac(n.display, mac);
    }
  }
}

void TFormNetworkConfigSnoop::TimerSendARPTimer() {
  // Counts only frames the adapter accepted. The interval grows by 200 ms while below 500: 50
  // becomes 250, then 450, then 650, where it stays.
  if (adapter_.SendFrame(request_, requestLength_)) ++arpRequestsSent_;
  const uint32_t interval = timerSendArp_->Interval();
  if (interval < kRequestStepBelowMs) timerSendArp_->SetInterval(interval + kRequestStepMs);
}

void TFormNetworkConfigSnoop::TimerWaitingForARPTimer() {
  // Timeout: stopping the wait timer also ends the loop in WaitForArpAnswer, and the target's
  // neighbour MAC is forgotten; only the first matching neighbour is cleared.
  timerSendArp_->Stop();
  timerWaitingForArp_->Stop();
  Edit* display = nullptr;
  if (TMacAddress* mac = NeighbourMacFor(target_, &display)) {
    *mac = NoMac;
    display->SetText("");
  }
}

// Refuses while another resolution runs, since the timers, target_ and request buffer are shared.
// An open capture is closed for the question and reopened afterwards with its previous handler;
// success is judged from the first neighbour matching target.
bool TFormNetworkConfigSnoop::ResolveNeighbourMac(const std::string& displayName, const TIpAddress& target,
                                                  bool showError) {
  EnsureTimers();
  if (!HasAdapters() || resolving_) {
    // Re-entry is refused without a message; only a missing adapter is reported.
    if (!HasAdapters()) RefuseWithoutAdapter(showError, texts_.CantResolveMac);
    return false;
  }
  resolving_ = true;
  const bool wasOpen = LocalNetwork.AdapterOpen();
  TCaptureHandler* previous = adapter_.CaptureHandler();
  if (wasOpen) CloseChosenAdapter();
  AskForNeighbourMac(target);
  Edit* display = nullptr;
  const TMacAddress* mac = NeighbourMacFor(target, &display);
  const bool result = mac != nullptr && *mac != NoMac;
  if (!result && showError) {
    services_.dialogs.Message(MsgIcon::Warning,
                              texts_.CantResolveMac + " (" + displayName + ": " + IpToText(target) + ")");
  }
  RestoreCapture(previous, wasOpen);
  resolving_ = false;
  return result;
}

// Opens the chosen adapter for the ARP catcher alone, asks and waits for the answer;
// without an open adapter the neighbour's MAC address is forgotten. Leaves the adapter closed.
void TFormNetworkConfigSnoop::AskForNeighbourMac(const TIpAddress& target) {
  target_ = target;
  // Disarmed before it becomes the handler, so an answer from an earlier question cannot count.
  catcher_.Disarm();
  adapter_.SetCaptureHandler(&catcher_);
  const bool open = OpenChosenAdapter(false);
  // Armed once capture is open; the request is built afterwards, so a reply to it finds the
  // catcher ready.
  catcher_.Arm(target);
  PrepareArpRequest(target);
  if (open) {
    WaitForArpAnswer();
  } else {
    Edit* display = nullptr;
    if (TMacAddress* mac = NeighbourMacFor(target, &display)) *mac = NoMac;
  }
  // Stopped on every path before capture closes, so the timer cannot send on a closed adapter.
  timerSendArp_->Stop();
  catcher_.Disarm();
  CloseChosenAdapter();
}

// Builds a broadcast ARP frame for target from the own MAC and IP and keeps it in request_ for the
// send timer to resend.
void TFormNetworkConfigSnoop::PrepareArpRequest(const TIpAddress& target) {
  TProbeFrame request;
  BuildArpFrame(request, LocalNetwork.OwnMac, LocalNetwork.OwnMac, LocalNetwork.OwnIp, 1, target, BroadcastMac);
  // A frame longer than request_ is cut to the buffer's size instead of overflowing it.
  requestLength_ = std::min<std::size_t>(request.Length, sizeof(request_));
  std::memcpy(request_, request.Bytes.data(), requestLength_);
}

// Restarts both timers at their first intervals, so each question begins at 50 ms again. The loop
// runs pending scheduler work, which fires the timers, until the wait timer stops or the catcher
// has an answer.
void TFormNetworkConfigSnoop::WaitForArpAnswer() {
  Scheduler& scheduler = services_.scheduler;
  timerSendArp_->SetInterval(kFirstRequestMs);
  timerSendArp_->Start();
  timerWaitingForArp_->SetInterval(kWaitForArpMs);
  timerWaitingForArp_->Start();
  while (timerWaitingForArp_->Active()) {
    scheduler.ProcessPending();
    if (catcher_.Answered()) {
      TakeAnswer();
      break;
    }
    // No sleep once the timer has stopped, so a timeout ends the loop at once.
    if (timerWaitingForArp_->Active()) scheduler.Sleep(kPollMs);
  }
}

// Gives the capture back to whoever had it before the ARP question.
void TFormNetworkConfigSnoop::RestoreCapture(TCaptureHandler* previous, bool reopen) {
  // The handler goes back before the reopen, so it receives the first captured frames.
  adapter_.SetCaptureHandler(previous);
  if (reopen) {
    OpenChosenAdapter(false);
    Wait(kReopenPauseMs);
  }
}

// First try is silent; a failure is retried once after 111 ms, and only the retry may show the
// warning.
bool TFormNetworkConfigSnoop::ResolveWithRetry(const std::string& displayName, const TIpAddress& target,
                                               bool showError) {
  if (ResolveNeighbourMac(displayName, target, false)) return true;
  if (!HasAdapters()) {
    RefuseWithoutAdapter(showError, texts_.CantResolveMac);
    return false;
  }
  Wait(kSecondTryPauseMs);
  return ResolveNeighbourMac(displayName, target, showError);
}

bool TFormNetworkConfigSnoop::CheckGateway(bool showErrors) {
  // The check button is off during the check and comes back only if the needed addresses parse;
  // the result is whether a gateway MAC is known afterwards.
  BtnCheckRouter.SetEnabled(false);
  bool result = false;
  // The addresses are checked once: a failed check shows its box and is not retried.
  if (CheckAddresses()) {
    ResolveWithRetry(os_.View().Labels.Gateway, LocalNetwork.GatewayIp, showErrors);
    result = LocalNetwork.GatewayMac != NoMac;
  }
  BtnCheckRouter.SetEnabled(AddressesValid());
  return result;
}

bool TFormNetworkConfigSnoop::CheckDnsServer(int n, bool showErrors) {
  // n picks DNS server 1 or 2; any value other than 1 is treated as 2.
  ComboBox& field = n == 1 ? ComboBoxDNSServer1IPAddr : ComboBoxDNSServer2IPAddr;
  Button& button = n == 1 ? BtnCheckDNSServer1 : BtnCheckDNSServer2;
  TIpAddress& ip = n == 1 ? LocalNetwork.Dns1Ip : LocalNetwork.Dns2Ip;
  TMacAddress& mac = n == 1 ? LocalNetwork.Dns1Mac : LocalNetwork.Dns2Mac;
  Edit& display = n == 1 ? EditDNSServer1MACAddr : EditDNSServer2MACAddr;
  TIpAddress server = NoIp;
  // Nothing happens unless own IP, gateway and mask parse and the server field holds an address
  // other than NoIp.
  if (!AddressesValid() || !ParseIp(field.Text(), server) || server == NoIp) return false;
  ip = server;
  // Own IP, mask and gateway are refreshed from the fields, so SameSubnet sees what is typed now.
  LocalNetwork.OwnIp = IpOrNone(ComboBoxIPAddr.Text());
  LocalNetwork.NetMask = IpOrNone(ComboBoxIPNetMask.Text());
  LocalNetwork.GatewayIp = IpOrNone(ComboBoxRouterIPAddr.Text());
  if (SameSubnet(server, LocalNetwork.OwnIp, LocalNetwork.NetMask)) {
    button.SetEnabled(false);
    if (CheckAddresses()) ResolveWithRetry(n == 1 ? "DNS-Server 1" : "DNS-Server 2", server, showErrors);
    button.SetEnabled(AddressesValid());
    return mac != NoMac;
  }
  // A server outside the own subnet is reached through the gateway.
  if (!CheckGateway(showErrors)) return false;
  // The gateway's MAC is taken as the server's MAC.
  mac = LocalNetwork.GatewayMac;
  ShowMac(display, mac);
  return true;
}

void TFormNetworkConfigSnoop::BtnCheckRouterClick() {
  // Success shows a short timed info with the gateway label from the system listing; failures were
  // already reported inside CheckGateway.
  if (!HasAdapters()) return RefuseWithoutAdapter(true, texts_.CantResolveMac);
  if (CheckGateway(true)) {
    services_.dialogs.ShowTimedInfo(
        os_.View().Labels.Gateway + " " + Vocabulary("CmtMacAddress") + " : " + MacToText(LocalNetwork.GatewayMac), 1);
  }
}

void TFormNetworkConfigSnoop::BtnCheckDNSServer1Click() {
  if (!HasAdapters()) return RefuseWithoutAdapter(true, texts_.CantResolveMac);
  if (CheckDnsServer(1, true)) {
    services_.dialogs.ShowTimedInfo(
        "DNS-Server 1 " + Vocabulary("CmtMacAddress") + " : " + MacToText(LocalNetwork.Dns1Mac), 1);
  }
}

void TFormNetworkConfigSnoop::BtnCheckDNSServer2Click() {
  if (!HasAdapters()) return RefuseWithoutAdapter(true, texts_.CantResolveMac);
  if (CheckDnsServer(2, true)) {
    services_.dialogs.ShowTimedInfo(
        "DNS-Server 2 " + Vocabulary("CmtMacAddress") + " : " + MacToText(LocalNetwork.Dns2Mac), 2);
  }
}

void TFormNetworkConfigSnoop::ComboBoxAdapterNamesChange() {
  // A user's adapter choice reopens the adapter and refills everything.
  SelectNetworkAdapter();
}

void TFormNetworkConfigSnoop::ComboBoxAddrChange(ComboBox& field) {
  // Any edit that leaves own IP, gateway or mask unparsable drops the gateway MAC. Editing the
  // gateway drops its MAC as well; editing a DNS field drops that server's MAC and enables its
  // check button only when the needed addresses and the server parse. Mask edits reach
  // LocalNetwork only later.
  if (!AddressesValid()) {
    LocalNetwork.GatewayMac = NoMac;
    EditRouterMACAddr.SetText(NoMacDisplayText);
  }
  if (&field == &ComboBoxRouterIPAddr) {
    LocalNetwork.GatewayMac = NoMac;
    EditRouterMACAddr.SetText(NoMacDisplayText);
    LocalNetwork.GatewayIp = IpOrNone(field.Text());
  } else if (&field == &ComboBoxDNSServer1IPAddr || &field == &ComboBoxDNSServer2IPAddr) {
    const bool first = &field == &ComboBoxDNSServer1IPAddr;
    (first ? LocalNetwork.Dns1Mac : LocalNetwork.Dns2Mac) = NoMac;
    (first ? EditDNSServer1MACAddr : EditDNSServer2MACAddr).SetText(NoMacDisplayText);
    TIpAddress& ip = first ? LocalNetwork.Dns1Ip : LocalNetwork.Dns2Ip;
    ip = IpOrNone(field.Text());
    (first ? BtnCheckDNSServer1 : BtnCheckDNSServer2).SetEnabled(AddressesValid() && ip != NoIp);
  } else if (&field == &ComboBoxIPAddr) {
    LocalNetwork.OwnIp = IpOrNone(field.Text());
  }
  UpdateStatusLamp();
}

// Lines for the adapter info box; addresses equal to NoIp are left out. Link speed shows in bit/s
// and truncated to whole MBit/s, e.g. 100000000 gives "(100 MBit/s)".
std::vector<std::string> TFormNetworkConfigSnoop::NetcardListing() const {
  const TSelectedAdapter& s = adapter_.Selected();
  std::vector<std::string> lines;
  lines.push_back("Adapterdescription: " + ComboBoxAdapterNames.SelectedText());
  lines.push_back("Windows Adaptername: " + s.Name);
  lines.push_back("Linkspeed: " + std::to_string(LocalNetwork.LinkSpeed) + " Bit/s  (" +
                  std::to_string(LocalNetwork.LinkSpeed / 1000000u) + " MBit/s)");
  lines.push_back("Permanent MAC address: " + MacToText(LocalNetwork.PermanentMac));
  lines.push_back("Current MAC address: " + MacToText(LocalNetwork.OwnMac));
  if (LocalNetwork.OwnIp != NoIp) lines.push_back("IP address: " + IpToText(LocalNetwork.OwnIp));
  if (LocalNetwork.GatewayIp != NoIp) lines.push_back("Router IP address: " + IpToText(LocalNetwork.GatewayIp));
  if (LocalNetwork.NetMask != NoIp) lines.push_back("IP netmask: " + IpToText(LocalNetwork.NetMask));
  lines.push_back("MAC addresses of all installed adapters (" + std::to_string(LocalNetwork.AllAdapterMacCount) + "):");
  for (int i = 0; i < LocalNetwork.AllAdapterMacCount; ++i) {
    lines.push_back("   " + MacToText(LocalNetwork.AllAdapterMacs[static_cast<std::size_t>(i)]));
  }
  return lines;
}

// Adapters are numbered from 0 after texts_.Adapter, each block set off by an empty line.
std::vector<std::string> TFormNetworkConfigSnoop::IpConfigListing() const {
  const TOsIpView& v = os_.View();
  std::vector<std::string> lines;
  lines.push_back("+ " + texts_.Config);
  lines.push_back("    " + Vocabulary("CmtLanguage") + ": " + v.LanguageName);
  lines.push_back("    " + Vocabulary("CmtOSSystem") + ": " + v.VersionName);
  lines.push_back("    " + v.Labels.Host + ": " + v.HostName);
  lines.push_back("    " + v.Labels.Node + ": " + v.NodeType);
  for (std::size_t n = 0; n < v.Adapters.size(); ++n) {
    const TOsIpAdapter& a = v.Adapters[n];
    lines.push_back("");
    lines.push_back("+ " + texts_.Adapter + std::to_string(n));
    lines.push_back("    " + v.Labels.Description + ": " + a.Description);
    lines.push_back("    " + v.Labels.Mac + ": " + a.HardwareAddress);
    lines.push_back("    " + v.Labels.Ip + ": " + a.IpAddress);
    lines.push_back("    " + v.Labels.Subnet + ": " + a.SubnetMask);
    lines.push_back("    " + v.Labels.Gateway + ": " + a.Gateway);
    lines.push_back("    DNS-Server: " + a.DnsServer);
    lines.push_back("    DHCP-Server: " + a.DhcpServer);
  }
  return lines;
}

void TFormNetworkConfigSnoop::BtnShowNetcardConfigClick() {
  if (!HasAdapters()) return RefuseWithoutAdapter(true, "The adapter listing is empty.");
  services_.dialogs.Show(
      MessageRequest{MsgIcon::Information, Join(NetcardListing()), MsgButtons::Ok, MsgResult::Ok, texts_.Adapter});
}

void TFormNetworkConfigSnoop::Konfigurationanzeigen1Click() {
  services_.dialogs.Show(
      MessageRequest{MsgIcon::Information, Join(IpConfigListing()), MsgButtons::Ok, MsgResult::Ok, texts_.Config});
}

void TFormNetworkConfigSnoop::Fehleranzeigen1Click() {
  // A header line followed by one line per error.
  std::string text = "Fehler :";
  for (const std::string& line : os_.View().ErrorLines) text += "\n" + line;
  services_.dialogs.Information(text);
}

void TFormNetworkConfigSnoop::PopupMenuDebugPopup() {
  // The error entry is enabled only when the system listing reported errors, and its caption tells
  // which case applies.
  const bool errors = !os_.View().ErrorLines.empty();
  Fehleranzeigen1.SetEnabled(errors);
  Fehleranzeigen1.SetCaption(errors ? texts_.ShowErrors : texts_.NoErrors);
}

void TFormNetworkConfigSnoop::BtnRestoreClick() {
  // Puts the system's values back into the fields and redoes the lamp; nothing is saved until OK.
  FillFromWindowsConfig();
  UpdateStatusLamp();
}

void TFormNetworkConfigSnoop::BtnOkClick() {
  SaveNetworkConfig(true);
  Hide();
}

void TFormNetworkConfigSnoop::BtnCancelClick() {
  // Reloads the saved file quietly, discarding edits since the last save; a missing file leaves
  // the fields as edited.
  LoadNetworkConfig(false);
  Hide();
}

std::string TFormNetworkConfigSnoop::HelpPath() const {
  // Language file "DEU.INI" picks the D page, any other the E page. programDir_ is joined without
  // a separator, so it must end with one: "/opt/x/" gives "/opt/x/HELP/networkconfig-E.htm".
  return programDir_ + "HELP/networkconfig-" + (LanguageFileName == "DEU.INI" ? "D" : "E") + ".htm";
}

void TFormNetworkConfigSnoop::BtnHelpClick() {
  // OpenHelpFile, when set, takes the place of the browser service.
  if (OpenHelpFile) {
    OpenHelpFile(HelpPath());
  } else {
    services_.browser.Open(HelpPath());
  }
}

void TFormNetworkConfigSnoop::FormShow() {
  // Reloads the saved config quietly and records all adapter MACs; SelectNetworkAdapter then
  // rewrites the fields from the system listing.
  LoadNetworkConfig(false);
  CollectAllAdapterMacs();
  SelectNetworkAdapter();
  const TOsIpView& view = os_.View();
  const int i = HasAdapters() ? view.IndexOfMac(MacToText(LocalNetwork.OwnMac)) : -1;
  // Blank fields take the value from the listing entry with the own MAC; if any were filled, the
  // config is saved without error boxes.
  if (i >= 0) {
    const TOsIpAdapter& a = view.Adapters[static_cast<std::size_t>(i)];
    bool filled = false;
    const struct {
      ComboBox& field;
      const std::string& os;
    } fields[] = {{ComboBoxIPAddr, a.IpAddress},
                  {ComboBoxRouterIPAddr, a.Gateway},
                  {ComboBoxIPNetMask, a.SubnetMask},
                  {ComboBoxDNSServer1IPAddr, a.DnsServer}};
    for (const auto& f : fields) {
      if (Trim(f.field.Text()).empty() && !Trim(f.os).empty()) {
        SetField(f.field, f.os);
        filled = true;
      }
    }
    if (filled) SaveNetworkConfig(false);
  }
  UpdateStatusLamp();
  // If the own IP is still blank, the adapter is selected once more.
  if (Trim(ComboBoxIPAddr.Text()).empty()) SelectNetworkAdapter();
  // Sets up the error menu entry as its popup handler would.
  PopupMenuDebugPopup();
}

void TFormNetworkConfigSnoop::FormClose() {
  // Adds each field's current text to its history through AddToAddressHistory, refreshes the list
  // only when that reports a change, keeping the typed text, and saves every history; a failed
  // save is only logged.
  TakeFieldsIntoLocalNetwork();
  for (ComboBox* field : AddressFields()) {
    std::vector<std::string> history = field->Items();
    const std::string text = field->Text();
    if (AddToAddressHistory(history, text)) {
      const bool was = settingFields_;
      settingFields_ = true;
      field->SetItems(history);
      field->SetText(text);
      settingFields_ = was;
    }
    std::string error;
    if (!SaveAddressHistory(HistoryPath(*field), field->Items(), error)) {
      LogMessage(TLogEntryType::Prg_Warning, "", error);
    }
  }
}

TAdapterChoice TFormNetworkConfigSnoop::ChooseAdapterForRun(const std::string& interfaceName, const TIPInfo& info) {
  TAdapterChoice choice;
  const std::vector<std::string> names = adapter_.Names();
  if (names.empty()) {
    choice.Error = NoAdapterText;
    return choice;
  }
  const auto it = std::find(names.begin(), names.end(), interfaceName);
  if (it == names.end()) {
    std::string list;
    // Example: adapters named a and b give "a, b".
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    choice.Error = "No capture adapter named \"" + interfaceName + "\". Adapters: " + list;
    return choice;
  }
  const int index = static_cast<int>(it - names.begin());
  // Only SelectAdapter below touches the adapter; the change handler must not open it.
  settingFields_ = true;
  ComboBoxAdapterNames.SetItemIndex(index);
  settingFields_ = false;
  link_.ChosenAdapter = index;
  adapter_.SelectAdapter(index);
  const TSelectedAdapter& s = adapter_.Selected();
  if (!s.Error.empty()) {
    choice.Error = s.Error;
    return choice;
  }
  LocalNetwork.OwnMac = s.CurrentMac;
  LocalNetwork.PermanentMac = s.PermanentMac;
  LocalNetwork.LinkSpeed = s.LinkSpeed;
  const TAdapter* os = nullptr;
  for (const TAdapter& a : info.Adapters()) {
    // No break: if several adapters share the name, the last one wins.
    if (a.AdapterName == interfaceName) os = &a;
  }
  std::string ip, mask, gateway;
  // Only the first address, mask and gateway are used.
  if (os && !os->IpAddressList.empty()) {
    ip = os->IpAddressList.front().Address;
    mask = os->IpAddressList.front().Mask;
    if (!os->GatewayList.empty()) gateway = os->GatewayList.front().Address;
  } else {
    choice.Warning = "The interface \"" + interfaceName + "\" has no IPv4 address.";
  }
  // The DNS server the system resolves with for this interface, as the window offers it
  // from the same listing: a run without one would ask no names.
  std::string dns;
  const TOsIpView& view = os_.View();
  const int listed = view.IndexOfMac(MacToText(s.CurrentMac));
  if (listed >= 0) dns = view.Adapters[static_cast<std::size_t>(listed)].DnsServer;
  // Empty values show as the absent-address text, and IpOrNone gives LocalNetwork NoIp for them.
  SetField(ComboBoxIPAddr, ip.empty() ? AbsentAddressText : ip);
  SetField(ComboBoxIPNetMask, mask.empty() ? AbsentAddressText : mask);
  SetField(ComboBoxRouterIPAddr, gateway.empty() ? AbsentAddressText : gateway);
  SetField(ComboBoxDNSServer1IPAddr, dns.empty() ? AbsentAddressText : dns);
  SetField(ComboBoxDNSServer2IPAddr, AbsentAddressText);
  LocalNetwork.OwnIp = IpOrNone(ip);
  LocalNetwork.NetMask = IpOrNone(mask);
  LocalNetwork.GatewayIp = IpOrNone(gateway);
  LocalNetwork.Dns1Ip = IpOrNone(dns);
  LocalNetwork.Dns2Ip = NoIp;
  // Neighbour MACs are reset and must be resolved again for the new addresses.
  LocalNetwork.GatewayMac = LocalNetwork.Dns1Mac = LocalNetwork.Dns2Mac = NoMac;
  // The system is counted as matching whenever info gave an IPv4 address.
  LocalNetwork.MatchesWindows = !ip.empty();
  choice.Ok = true;
  return choice;
}

}  // namespace corv
