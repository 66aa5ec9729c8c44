/*
 * Scans IP ranges for stations and echo clients and keeps the findings in a table shown in a grid.
 * A scan runs on the window thread in two phases. First, a timer-driven sweep sends one frame per
 * tick over the start–stop range and then each subnet line: an ARP request inside the own subnet,
 * or an ICMP echo via the gateway outside it. Second, a name and echo phase probes every found row
 * with DNS, NBNS, MAC-layer, ICMP and two UDP probes, spaced by short waits. OnScanFrame decodes
 * replies on the capture thread, reading only atomics, and posts findings for Apply to enter in
 * the table. Closing saves the subnet lines, snapshot, CSV copies and client lists.
 */
#include "sequences/form_address_scan.h"

#include <algorithm>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "common/vocabulary.h"
#include "common/wait_milliseconds.h"
#include "frames/probe_checks.h"
#include "frames/test_frame.h"
#include "results/program_log.h"

namespace corv {

namespace {

constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kGreen = 0x008000;
// The grid's font size, which its column widths and row height follow.
constexpr int kGridFontSize = 8;
// These are per-column multipliers of the grid font size, one per scan column. SetGridShape turns
// 12 into 12*8+3 = 99 pixels.
constexpr int kColumnWidthFactors[ScanColumnCount] = {2, 12, 11, 16, 13, 10, 10, 12, 12};
// The name and echo phase spaces its frames to one station by this much.
constexpr uint32_t kProbeSpacingMs = 20;
constexpr const char* kSubnetError1 = "Please use <IP-Address>/<Length of network part>";
constexpr const char* kSubnetError2 = "i.E. 192.168.0.1/24";
constexpr const char* kStartHint = "Set Address Range to Default (determined by IP Address and Netmask)";

std::string Num(uint64_t n) {
  return std::to_string(n);
}

// Empty text is not all digits, so a subnet line ending in a bare '/' fails.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every line, the last included, ends with CR LF. An empty list gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

bool ReadableDottedIp(const std::string& text, TIpAddress& ip) {
  return TextToIp(text, ip);
}

// Packs the six MAC bytes big-endian into the low 48 bits, so 00:11:22:33:44:55 becomes
// 0x001122334455. The capture thread can then compare a MAC through one atomic integer.
uint64_t MacNumber(const TMacAddress& mac) {
  uint64_t n = 0;
  for (const uint8_t b : mac.b) n = n << 8 | b;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Free functions

bool ParseSubnetLine(const std::string& line, TSubnetRange& range, std::string& error) {
  // Spaces are removed and the text is cut to 30 characters before parsing. The error message
  // quotes this shortened text.
  const std::string compact = Utf8Left(RemoveChar(line, ' '), 30);
  const std::string generic = "Invalid subnetstring: \"" + compact + "\"\n" + kSubnetError1 + "\n" + kSubnetError2;
  TIpAddress address = NoIp;
  const std::size_t slash = compact.find('/');
  // Without a slash, the line names a single address, and the range starts and ends on it.
  if (slash == std::string::npos) {
    if (!TextToIp(compact, address)) {
      error = generic;
      return false;
    }
    range = {address, address};
    return true;
  }
  const std::string addressText = compact.substr(0, std::min<std::size_t>(slash, 20));
  const std::string lengthText = compact.substr(slash + 1, 2);
  if (!AllDigits(lengthText) || !TextToIp(addressText, address)) {
    error = generic;
    return false;
  }
  const int length = std::stoi(lengthText);
  // Lengths 0 to 23 are refused, which keeps one line from covering more than a /24.
  if (length <= 23) {
    error = generic + "\nLength of network part has to be at least 24!";
    return false;
  }
  range = {FillHostBits(address, length, '0'), FillHostBits(address, length, '1')};
  return true;
}

std::string ScanDurationText(uint64_t seconds) {
  const auto two = [](uint64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  // Hours are not wrapped at a day: 90061 seconds reads 25:01:01.
  return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

uint64_t ScanEstimateSeconds(uint64_t count, int intervalMs) {
  // Each address costs its interval plus 2 ms, plus 2 seconds in total; a negative interval counts
  // as 0. For example, 256 addresses at 50 ms give 256*52/1000 = 13 with integer division, plus 2,
  // which is 15 seconds.
  return count * (static_cast<uint64_t>(std::max(intervalMs, 0)) + 2) / 1000 + 2;
}

// ---------------------------------------------------------------------------------------
// Creation

TFormAddressScan::TFormAddressScan(const Services& services, TScannerNetworkPort& network, TScannerProgramPort& program,
                                   const ProgramFolders& folders)
    : Form("FormAddressScan", kCaption),
      GroupBoxScanCommands(*this, "GroupBoxScanCommands", "Scan Range"),
      EditStartScanIPAddr(*this, "EditStartScanIPAddr", "0.0.0.0"),
      EditStopScanIPAddr(*this, "EditStopScanIPAddr", "255.255.255.255"),
      BtnSetDefaultRange(*this, "BtnSetDefaultRange", "D"),
      SpinEditLocalScanInterval(*this, "SpinEditLocalScanInterval", 50, 5, 3000, 20),
      GroupBoxAdditionalSubnets(*this, "GroupBoxAdditionalSubnets", "+ Subnets"),
      MemoAdditionalSubnets(*this, "MemoAdditionalSubnets"),
      CheckBoxScanAdditionalSubnets(*this, "CheckBoxScanAdditionalSubnets", {}, true),
      SpinEditSubnetScanInterval(*this, "SpinEditSubnetScanInterval", 200, 50, 3000, 20),
      SpinEditLengthOfPingPackets(*this, "SpinEditLengthOfPingPackets", 1024, 50, 1500, 20),
      SpinEditUDPPortNo1(*this, "SpinEditUDPPortNo1", 7, 1, 70000),
      SpinEditUDPPortNo2(*this, "SpinEditUDPPortNo2", 1720, 1, 70000),
      BtnStartScan(*this, "BtnStartScan", "&Start"),
      BtnStopScan(*this, "BtnStopScan", "St&op"),
      BtnRecheckFoundAddresses(*this, "BtnRecheckFoundAddresses",
                               "Rescan found addresses for names and echo capabilities"),
      BtnClearGrid(*this, "BtnClearGrid", "Clear"),
      BtnAutoSize(*this, "BtnAutoSize"),
      BtnLoadAddressScan(*this, "BtnLoadAddressScan"),
      BtnSelectByFilter(*this, "BtnSelectByFilter", "Select by Filtering"),
      BtnUseTheseClients(*this, "BtnUseTheseClients", "Use selected clients"),
      StringGridAddresses(*this, "StringGridAddresses", ScanColumnCount, 2),
      LblAddrCount(*this, "LblAddrCount", "0"),
      LblTaggedAddrCount(*this, "LblTaggedAddrCount", "0"),
      LblPktCount(*this, "LblPktCount"),
      LblARPCount(*this, "LblARPCount"),
      LblPingCount(*this, "LblPingCount"),
      LblDNSCount(*this, "LblDNSCount"),
      LblNBNSCount(*this, "LblNBNSCount"),
      LblUDPCount(*this, "LblUDPCount"),
      LblMacLayerCount(*this, "LblMacLayerCount"),
      LblActive(*this, "LblActive"),
      LblAddrListNoTestOk(*this, "LblAddrListNoTestOk", "No Test Ok:"),
      LblAddrListMacLayerOk(*this, "LblAddrListMacLayerOk", "MAC Test Ok:"),
      LblAddrListPingOk(*this, "LblAddrListPingOk", "Ping Test Ok:"),
      LblAddrListUDPPortNo1(*this, "LblAddrListUDPPortNo1", "UDP 7 Ok:"),
      LblAddrListUDPPortNo2(*this, "LblAddrListUDPPortNo2", "UDP 1720 Ok:"),
      ComboBoxAddrListNoTestOk(*this, "ComboBoxAddrListNoTestOk"),
      ComboBoxAddrListMacLayerOk(*this, "ComboBoxAddrListMacLayerOk"),
      ComboBoxAddrListPingOk(*this, "ComboBoxAddrListPingOk"),
      ComboBoxAddrListUDPPortNo1Ok(*this, "ComboBoxAddrListUDPPortNo1Ok"),
      ComboBoxAddrListUDPPortNo2Ok(*this, "ComboBoxAddrListUDPPortNo2Ok"),
      LblCountAddrListNoTestOk(*this, "LblCountAddrListNoTestOk", "(0)"),
      LblCountAddrListMacLayerOk(*this, "LblCountAddrListMacLayerOk", "(0)"),
      LblCountAddrListPingOk(*this, "LblCountAddrListPingOk", "(0)"),
      LblCountAddrListUDPPortNo1Ok(*this, "LblCountAddrListUDPPortNo1Ok", "(0)"),
      LblCountAddrListUDPPortNo2Ok(*this, "LblCountAddrListUDPPortNo2Ok", "(0)"),
      StatusBar0(*this, "StatusBar0"),
      StatusBar1(*this, "StatusBar1"),
      ProgressBar(*this, "ProgressBar"),
      services_(services),
      network_(network),
      program_(program),
      folders_(folders) {
  SetHelpAnchor("#AddressScanner");
  BtnStartScan.SetHint("Start searching for echo clients");
  BtnStopScan.SetHint("Stop search");
  BtnSetDefaultRange.SetHint(kStartHint);
  BtnAutoSize.SetHint("Auto adjust column sizes");
  BtnLoadAddressScan.SetHint("Load address scan from file");
  BtnUseTheseClients.SetHint("Use selected clients for tests");
  MemoAdditionalSubnets.SetHint("Format: <Address>/<Length of Network part>");
  CheckBoxScanAdditionalSubnets.SetHint("Enable or disable scanning these subnets");

  EditStartScanIPAddr.SetStorage("AddressScanner", "StartScanIPAddr");
  EditStopScanIPAddr.SetStorage("AddressScanner", "StopScanIPAddr");
  SpinEditLocalScanInterval.SetStorage("AddressScanner", "LocalScanInterval");
  SpinEditSubnetScanInterval.SetStorage("AddressScanner", "SubnetScanInterval");
  SpinEditLengthOfPingPackets.SetStorage("AddressScanner", "LengthOfPingPackets");
  SpinEditUDPPortNo1.SetStorage("AddressScanner", "UDPPortNo1");
  SpinEditUDPPortNo2.SetStorage("AddressScanner", "UDPPortNo2");

  // OnShow, StartScan and EndScan start and stop these three timers. The sweep timer steps through
  // addresses, the display timer refreshes the counters, and the stop timer gives late replies
  // time before the scan ends.
  Scheduler& scheduler = services_.scheduler;
  timerSweep_ = scheduler.CreateTimer(50, [this] { OnSweepTimer(); });
  timerDisplay_ = scheduler.CreateTimer(1000, [this] { TimerUpdateDisplayTimer(); });
  timerStop_ = scheduler.CreateTimer(2500, [this] { OnStopScanTimer(); });

  // The order matters. The ports are taken before ClearScanTable uses them for the titles and
  // before PublishCaptureSettings copies them into the atomics.
  ConnectHandlers();
  TakePorts();
  BtnStopScan.SetEnabled(false);
  ProgressBar.SetVisible(false);
  ClearScanTable();
  PublishCaptureSettings();
}

TFormAddressScan::~TFormAddressScan() {
  // The capture thread must not call the handler once the window is gone.
  if (Visible() && network_.AdapterOpen()) network_.CloseAdapter();
  network_.ReleaseReplyPorts();
  *alive_ = false;
  // Resetting alive_ expires the weak_ptr held by every finding already posted, so none of them
  // reaches Apply after this point.
  alive_.reset();
}

void TFormAddressScan::ConnectHandlers() {
  BtnStartScan.OnClick = [this] { StartScan(); };
  BtnStopScan.OnClick = [this] { StopScan(); };
  BtnSetDefaultRange.OnClick = [this] { BtnSetDefaultRangeClick(); };
  BtnRecheckFoundAddresses.OnClick = [this] { RescanFoundAddresses(); };
  BtnClearGrid.OnClick = [this] { ClearScanTable(); };
  BtnAutoSize.OnClick = [this] { BtnAutoSizeClick(); };
  BtnLoadAddressScan.OnClick = [this] { BtnLoadAddressScanClick(); };
  BtnSelectByFilter.OnClick = [this] { program_.ShowClientFilter(); };
  BtnUseTheseClients.OnClick = [this] { BtnUseTheseClientsClick(); };
  EditStartScanIPAddr.OnChange = [this] { UpdateRangeCaption(); };
  // Every spin edit, not only the local interval, runs this handler. It recomputes both timer
  // intervals and republishes the capture settings.
  for (SpinEdit* spin : {&SpinEditLocalScanInterval, &SpinEditSubnetScanInterval, &SpinEditLengthOfPingPackets,
                         &SpinEditUDPPortNo1, &SpinEditUDPPortNo2}) {
    spin->OnChange = [this] { SpinEditLocalScanIntervalChange(); };
  }
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TFormAddressScan::ShowScanner(bool modal) {
  // A visible window is only raised. modalOk_ starts false for each showing, and
  // BtnUseTheseClientsClick sets it.
  if (Visible()) return BringToFront();
  modalOk_ = false;
  // Without a ModalRunner, the window is shown modeless even when modal is asked for.
  if (modal && ModalRunner) {
    ModalRunner();
  } else {
    Show();
  }
}

void TFormAddressScan::RunAutomaticScan(bool clearTable) {
  if (clearTable) ClearScanTable();
  state_.AutomaticMode = true;
  // If the window is already visible, the scan starts here. Otherwise OnShow starts it, because
  // AutomaticMode is now set.
  if (Visible()) {
    StartScan();
    return;
  }
  ShowScanner(true);
}

void TFormAddressScan::OnShow() {
  timerSweep_->Stop();
  timerDisplay_->Stop();
  timerStop_->Stop();
  state_.SubnetsOutside = false;
  // The capture handler is registered as the adapter opens. Start stays disabled while the adapter
  // cannot open.
  const bool open = network_.OpenAdapterWith(&captureHandler_);
  BtnStartScan.SetEnabled(open);
  if (!open) services_.dialogs.Error("Could not open network NDIS interface.");
  PublishCaptureSettings();
  DefaultRangeForUnusableFields();
  // The saved snapshot is loaded only into an empty table, so a table kept from an earlier showing
  // or loaded from a file stays as it is.
  if (table_.Empty()) LoadSnapshotAtShow();
  std::error_code ec;
  const std::string subnets = ConfigPath(kSubnetsFileName);
  // A missing subnets file leaves the memo untouched. A readable file replaces the memo's lines,
  // which are then validated, and that validation also updates the subnet caption.
  if (std::filesystem::is_regular_file(NativePath(subnets), ec)) {
    const WholeFile file = ReadWholeFileChecked(subnets);
    if (file.Ok()) {
      std::vector<std::string> lines;
      for (std::string_view line : SplitLines(file.Content)) lines.emplace_back(line);
      MemoAdditionalSubnets.SetLines(std::move(lines));
      CheckSubnetLines();
    } else {
      // The memo does not hold the file's lines: closing must not replace them by it.
      keepSubnetsFile_ = true;
      LogMessage(TLogEntryType::Prg_Error, "", "Could not read \"" + subnets + "\".");
    }
  }
  ShowPorts();
  // The runner window stays disabled while the scanner is shown; OnHide enables it again.
  program_.SetRunnerWindowEnabled(false);
  state_.ScanSummary.clear();
  if (state_.AutomaticMode) StartScan();
}

void TFormAddressScan::LoadSnapshotAtShow() {
  const std::string path = ConfigPath(kSnapshotFileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(NativePath(path), ec)) return;
  const WholeFile file = ReadWholeFileChecked(path);
  std::vector<TScanRow> rows;
  std::string error;
  if (!file.Ok() || !ScanRowsFromSnapshot(file.Content, rows, error)) {
    // The file stays as it is for someone to look at; the table starts empty.
    const std::string why = file.Ok() ? error : "It cannot be read.";
    services_.dialogs.Error("The saved address scan \"" + path + "\" is damaged and was not loaded.\n" + why);
    return;
  }
  for (TScanRow& row : rows) {
    // Rows saved without a check state come back ticked.
    if (row.Check == TScanCheck::None) row.Check = TScanCheck::Ticked;
  }
  table_.SetRows(std::move(rows));
  table_.SetTitles(state_.Port1, state_.Port2);
  RefreshGrid();
  BtnRecheckFoundAddresses.SetEnabled(!table_.Empty());
  RefreshCounts();
  WriteClientLists();
}

void TFormAddressScan::OnHide() {
  timerSweep_->Stop();
  timerDisplay_->Stop();
  timerStop_->Stop();
  // StopRequested makes a name and echo phase that is still waiting between probes return at its
  // next checked wait.
  state_.StopRequested = true;
  ReleaseReplyPorts();
  if (network_.AdapterOpen()) network_.CloseAdapter();
  // The memo is written back unless keepSubnetsFile_ is set, which happens after a failed read or
  // after SetSubnetLinesForThisShowing. The flag is cleared for the next showing.
  if (!keepSubnetsFile_) WriteConfigFile(kSubnetsFileName, JoinLines(MemoAdditionalSubnets.Lines()));
  keepSubnetsFile_ = false;
  // An empty table leaves the earlier snapshot, CSV files and lists on disk as they were.
  if (!table_.Empty()) SaveOnClose();
  program_.SetRunnerWindowEnabled(true);
  state_.AutomaticMode = false;
}

void TFormAddressScan::SaveOnClose() {
  WriteClientLists();
  WriteConfigFile(kSnapshotFileName, ScanTableToSnapshot(table_));
  const std::string csv = ScanTableToCsv(table_);
  WriteConfigFile(kCsvFileName, csv);
  const LocalDateTime now = services_.clock.Now();
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // The dated copy's name pads the month and day to two digits. All saves on one day therefore use
  // the same file name.
  const std::string dated = "ADDRESSES" + std::to_string(now.Year) + "-" + two(now.Month) + "-" + two(now.Day) + ".CSV";
  WriteConfigFile(dated.c_str(), csv);

  std::vector<std::string> ips;
  std::vector<std::string> macs;
  for (int r = 0; r < table_.RowCount(); ++r) {
    // Only ticked rows are offered as sender destinations. A row goes in by display name when its
    // ping or either UDP mark is set, and by MAC when its MAC-layer mark is set.
    if (!table_.Tagged(r)) continue;
    const TScanRow& row = table_.Row(r);
    if (TScanTable::Marked(row, ScanColPing) || TScanTable::Marked(row, ScanColUdp1) ||
        TScanTable::Marked(row, ScanColUdp2)) {
      ips.push_back(ScanDisplayName(row));
    }
    if (TScanTable::Marked(row, ScanColMacLayer)) macs.push_back(row.Cells[ScanColMac]);
  }
  if (!ips.empty() || !macs.empty()) program_.AddSenderDestinations(ips, macs);
}

bool TFormAddressScan::WriteConfigFile(const char* name, const std::string& content) {
  std::string error;
  // A failed write is logged rather than shown, and the caller carries on.
  if (WriteFileAtomic(ConfigPath(name), content, error)) return true;
  LogMessage(TLogEntryType::Prg_Error, "", error);
  return false;
}

void TFormAddressScan::BtnUseTheseClientsClick() {
  // modalOk_ is set before Hide, whose OnHide saves the table and the lists.
  modalOk_ = true;
  Hide();
}

void TFormAddressScan::SettingsLoaded() {
  TakePorts();
  ShowPorts();
  PublishCaptureSettings();
}

// ---------------------------------------------------------------------------------------
// Range, subnets, intervals

void TFormAddressScan::SetDefaultScanRange() {
  const TLocalNetwork& local = network_.Local();
  // The prefix length comes from the mask compared with LimitedBroadcastIp. Without a mask, 24 is
  // used.
  const int n = local.NetMask == NoIp ? 24 : CommonPrefixLength(local.NetMask, LimitedBroadcastIp);
  const TIpAddress start = FillHostBits(local.OwnIp, n, '0');
  const TIpAddress end = FillHostBits(local.OwnIp, n, '1');
  // The start field's change event reads both fields: the end goes in first.
  EditStopScanIPAddr.SetText(IpToText(end));
  EditStartScanIPAddr.SetText(IpToText(start));
  UpdateRangeCaption();
}

void TFormAddressScan::DefaultRangeForUnusableFields() {
  const TLocalNetwork& local = network_.Local();
  const int n = local.NetMask == NoIp ? 24 : CommonPrefixLength(local.NetMask, LimitedBroadcastIp);
  const auto unusable = [](const std::string& text) {
    TIpAddress ip = NoIp;
    return !TextToIp(text, ip) || text == "0.0.0.0" || text == "255.255.255.255";
  };
  if (unusable(EditStartScanIPAddr.Text())) EditStartScanIPAddr.SetText(IpToText(FillHostBits(local.OwnIp, n, '0')));
  if (unusable(EditStopScanIPAddr.Text())) EditStopScanIPAddr.SetText(IpToText(FillHostBits(local.OwnIp, n, '1')));
  UpdateRangeCaption();
}

void TFormAddressScan::BtnSetDefaultRangeClick() {
  if (services_.dialogs.AskYesNo(MsgIcon::Confirmation, kStartHint)) SetDefaultScanRange();
}

void TFormAddressScan::UpdateRangeCaption() {
  TIpAddress start = NoIp;
  TIpAddress end = NoIp;
  // While either field does not parse, for example in the middle of typing, the range and caption
  // keep their last values.
  if (!ReadableDottedIp(EditStartScanIPAddr.Text(), start) || !ReadableDottedIp(EditStopScanIPAddr.Text(), end)) {
    return;
  }
  state_.RangeStart = start;
  state_.RangeEnd = end;
  GroupBoxScanCommands.SetColor(kBlack);
  // A reversed range only turns the caption red and keeps the previous RangeCount.
  if (IpGreater(start, end)) {
    GroupBoxScanCommands.SetColor(kRed);
    GroupBoxScanCommands.SetCaption(IpToText(start) + " > " + IpToText(end) + " !");
    return;
  }
  state_.RangeCount = IpToNumber(end) - IpToNumber(start) + 1;
  const uint64_t seconds = ScanEstimateSeconds(state_.RangeCount, SpinEditLocalScanInterval.Value());
  GroupBoxScanCommands.SetCaption("Scan Range (" + Num(state_.RangeCount) + " " + Vocabulary("CmtAddresses") + " - " +
                                  ScanDurationText(seconds) + ")");
}

bool TFormAddressScan::SubnetCheckActive() const {
  return CheckBoxScanAdditionalSubnets.Checked() && !MemoAdditionalSubnets.Lines().empty();
}

bool TFormAddressScan::SubnetLinesActive() const {
  return SubnetCheckActive();
}

bool TFormAddressScan::CheckSubnetLines() {
  // With the subnet check off, no line is validated, and SubnetCount and SubnetsOutside keep their
  // values.
  if (!SubnetCheckActive()) return true;
  state_.SubnetCount = 0;
  state_.SubnetsOutside = false;
  std::vector<std::string> lines;
  for (const std::string& line : MemoAdditionalSubnets.Lines()) {
    // Lines of spaces only are removed from the memo itself, not just skipped.
    if (!RemoveChar(line, ' ').empty()) lines.push_back(line);
  }
  if (lines.size() != MemoAdditionalSubnets.Lines().size()) MemoAdditionalSubnets.SetLines(lines);
  const TLocalNetwork& local = network_.Local();
  for (const std::string& line : lines) {
    TSubnetRange range;
    std::string error;
    // The first bad line refuses the start, and its message is also kept in StartRefusal.
    if (!ParseSubnetLine(line, range, error)) {
      state_.StartRefusal = error;
      services_.dialogs.Error(error);
      return false;
    }
    // Each line adds End - Start + 1 addresses, so a /24 line adds 256.
    state_.SubnetCount += static_cast<uint64_t>(IpToNumber(range.End) - IpToNumber(range.Start)) + 1;
    // A range with either end outside the own subnet makes StartScan require a net mask and try to
    // resolve the gateway.
    if (!SameSubnet(range.Start, local.OwnIp, local.NetMask) || !SameSubnet(range.End, local.OwnIp, local.NetMask)) {
      state_.SubnetsOutside = true;
    }
  }
  const uint64_t seconds = ScanEstimateSeconds(state_.SubnetCount, SpinEditSubnetScanInterval.Value());
  GroupBoxAdditionalSubnets.SetCaption("+ Subnets (" + Num(state_.SubnetCount) + " " + Vocabulary("CmtAddresses") +
                                       " - " + ScanDurationText(seconds) + ")");
  return true;
}

void TFormAddressScan::SpinEditLocalScanIntervalChange() {
  const int local = SpinEditLocalScanInterval.Value();
  if (local < SpinEditLocalScanInterval.MinValue()) return;
  timerSweep_->SetInterval(static_cast<uint32_t>(local));
  // The stop timer waits five sweep intervals, but at least 2.5 s, or 5 s with subnets. A 50 ms
  // interval gives 2500 ms, and a 2000 ms interval gives 10000 ms.
  const int floor = SubnetCheckActive() ? 5000 : 2500;
  timerStop_->SetInterval(static_cast<uint32_t>(std::max(5 * local, floor)));
  PublishCaptureSettings();
}

void TFormAddressScan::TakePorts() {
  state_.Port1 = SpinEditUDPPortNo1.Value();
  state_.Port2 = SpinEditUDPPortNo2.Value();
}

void TFormAddressScan::ShowPorts() {
  const int port1 = SpinEditUDPPortNo1.Value();
  const int port2 = SpinEditUDPPortNo2.Value();
  // Titles and captions follow the spin edits at once. The ports used for probing and matching
  // change only in TakePorts.
  table_.SetTitles(port1, port2);
  LblAddrListUDPPortNo1.SetCaption("UDP " + std::to_string(port1) + " Ok:");
  LblAddrListUDPPortNo2.SetCaption("UDP " + std::to_string(port2) + " Ok:");
  RefreshGrid();
}

void TFormAddressScan::PublishCaptureSettings() {
  // These atomics are the only scan settings the capture thread reads. Each is read on its own,
  // with no ordering between them relied on.
  ownIpNumber_.store(IpToNumber(network_.Local().OwnIp), std::memory_order_relaxed);
  ownMacNumber_.store(MacNumber(network_.Local().OwnMac), std::memory_order_relaxed);
  // The probes are never shorter than their headers allow (ICMP 65 bytes, UDP 64), so an
  // echo is matched on the length of the probe as it went out: lengths below those still
  // find echo clients.
  const uint32_t length = static_cast<uint32_t>(SpinEditLengthOfPingPackets.Value());
  pingLength_.store(std::max<uint32_t>(length, 65), std::memory_order_relaxed);
  udpLength_.store(std::max<uint32_t>(length, 64), std::memory_order_relaxed);
  // Frames carry a port's low 16 bits, so a reply is matched on them too.
  port1_.store(static_cast<uint32_t>(state_.Port1) & 0xFFFF, std::memory_order_relaxed);
  port2_.store(static_cast<uint32_t>(state_.Port2) & 0xFFFF, std::memory_order_relaxed);
  showDnsErrors_.store(network_.ShowDnsReplyErrors(), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------
// Start, sweep, end

bool TFormAddressScan::StartScan() {
  state_.StartRefusal.clear();
  // The network dialog gets one chance to supply a missing own address. The reason for refusing is
  // left in StartRefusal for the caller.
  if (!network_.CheckOwnIp()) {
    network_.ShowNetworkConfigModal();
    if (!network_.CheckOwnIp()) {
      state_.StartRefusal = "the network configuration has no valid IP address of this station.";
      return false;
    }
  }
  DefaultRangeForUnusableFields();
  const std::string ipWord = Vocabulary("CmtIPAddress");
  // A field that still does not parse is reported and replaced by "-", so it keeps failing until
  // someone corrects it.
  for (auto [field, prefix] : {std::pair{&EditStartScanIPAddr, "Start-"}, std::pair{&EditStopScanIPAddr, "Stop-"}}) {
    TIpAddress ip = NoIp;
    if (!TextToIp(field->Text(), ip)) {
      services_.dialogs.Error(std::string(prefix) + ipWord + ": \"" + field->Text() + "\" " + Vocabulary("CmtInvalid"));
      state_.StartRefusal = std::string(prefix) + ipWord + " \"" + field->Text() + "\" is not valid.";
      field->SetText("-");
      return false;
    }
  }
  if (!CheckSubnetLines()) return false;
  const TLocalNetwork& local = network_.Local();
  // Reaching beyond the own subnet needs a valid mask. A gateway with an address but an unknown
  // MAC gets one resolution attempt; if that fails, the sweep waits at remote addresses without
  // sending.
  if (!SameSubnet(state_.RangeStart, local.OwnIp, local.NetMask) ||
      !SameSubnet(state_.RangeEnd, local.OwnIp, local.NetMask) || state_.SubnetsOutside) {
    if (!network_.CheckNetMask()) {
      network_.ShowNetworkConfigModal();
      if (!network_.CheckNetMask()) {
        state_.StartRefusal = "the network configuration has no valid net mask (needed beyond the own subnet).";
        return false;
      }
    }
    if (network_.Local().GatewayIp != NoIp && network_.Local().GatewayMac == NoMac) network_.CheckGateway(true);
  }
  UpdateRangeCaption();
  // The sent and received counters start from zero for each scan.
  for (auto& c : sent_) c.store(0, std::memory_order_relaxed);
  for (auto& c : received_) c.store(0, std::memory_order_relaxed);
  state_.RouterWarningShown = false;
  state_.StoppedByUser = false;
  SetCaption(std::string(kCaption) + " " + services_.clock.Now().DateTimeText());
  TakePorts();
  ShowPorts();
  // This call is made for its timer intervals; the capture settings are published again by the
  // next calls.
  SpinEditLocalScanIntervalChange();
  PublishCaptureSettings();
  // The reply ports are held for the scan and released in EndScan. A port that cannot be held is
  // only logged.
  HoldReplyPorts();

  SetScanControls(true);
  timerDisplay_->Start();
  timerStop_->Stop();
  // The first tick comes after 50 ms. Each later tick uses the local or subnet interval set at the
  // end of the tick before it.
  timerSweep_->SetInterval(50);
  timerSweep_->Start();
  state_.CurrentAddress = state_.RangeStart;
  state_.CurrentEnd = state_.RangeEnd;
  // SubnetIndex -1 means the start–stop range is being swept rather than a subnet line.
  state_.SubnetIndex = -1;
  state_.StopRequested = false;
  state_.ScanSummary.clear();
  LblActive.SetCaption(Vocabulary("CmtActive"));
  LblActive.SetColor(kRed);
  return true;
}

void TFormAddressScan::SetScanControls(bool scanning) {
  EditStartScanIPAddr.SetEnabled(!scanning);
  EditStopScanIPAddr.SetEnabled(!scanning);
  BtnStartScan.SetEnabled(!scanning);
  BtnStopScan.SetEnabled(scanning);
  // Ending a scan leaves the rescan button alone, because its callers enable it only when the
  // table has rows.
  if (scanning) BtnRecheckFoundAddresses.SetEnabled(false);
}

void TFormAddressScan::Count(TScanCounter kind) {
  // Every probe also counts toward ScanAll, the total in the Sent/Received label.
  sent_[kind].fetch_add(1, std::memory_order_relaxed);
  sent_[ScanAll].fetch_add(1, std::memory_order_relaxed);
}

void TFormAddressScan::SendFrame(const TProbeFrame& frame) {
  // A frame the builder left empty (Length 0) is not sent.
  if (frame.Length == 0) return;
  network_.SendPacket(frame.Bytes.data(), frame.Length);
}

void TFormAddressScan::OnSweepTimer() {
  // While the stop timer runs, the sweep is over, and a tick that still arrives sends nothing.
  if (timerStop_->Active()) return;
  const TLocalNetwork& local = network_.Local();
  const TIpAddress current = state_.CurrentAddress;
  TProbeFrame frame;
  const bool remote = !SameSubnet(current, local.OwnIp, local.NetMask);
  if (!remote) {
    BuildArpFrame(frame, local.OwnMac, local.OwnMac, local.OwnIp, ArpOperationRequest, current, BroadcastMac);
  } else {
    // Without the gateway's MAC a remote address cannot be reached: the sweep waits on it.
    if (local.GatewayMac == NoMac) return;
    BuildIcmpEcho(frame, local.OwnMac, local.OwnIp, local.GatewayMac, 0, current);
  }
  // The own address is never probed, but the sweep still steps past it.
  if (current != local.OwnIp) {
    SendFrame(frame);
    state_.StatusText = "Testing: " + IpToText(current) + (remote ? " (R)" : "");
    Count(remote ? ScanPing : ScanArp);
    // Progress compares the ARP and ping frames sent with the range plus subnet addresses. 128
    // frames against 256 + 256 addresses shows 25 %.
    const uint64_t total = static_cast<uint64_t>(state_.RangeCount) + state_.SubnetCount;
    SetStatus(state_.StatusText, static_cast<int>(Sent(ScanArp) + Sent(ScanPing)), static_cast<int>(total));
    RefreshCounterLabels();
  }
  const uint32_t next = IpToNumber(current) + 1;
  state_.CurrentAddress = NumberToIp(next);
  // The last address of all wraps to 0.0.0.0: that is past the end too.
  if (next == 0 || IpGreater(state_.CurrentAddress, state_.CurrentEnd)) {
    const std::vector<std::string>& lines = MemoAdditionalSubnets.Lines();
    // Past the end, the sweep moves to the next subnet line that parses and sweeps its range. Once
    // the lines run out, or subnets are off, the sweep stops and the name and echo phase runs at
    // once inside this timer callback.
    while (SubnetLinesActive() && state_.SubnetIndex < static_cast<int>(lines.size()) - 1) {
      ++state_.SubnetIndex;
      TSubnetRange range;
      std::string error;
      // A line edited into nonsense during the scan is passed over.
      if (!ParseSubnetLine(lines[static_cast<std::size_t>(state_.SubnetIndex)], range, error)) continue;
      state_.CurrentAddress = range.Start;
      state_.CurrentEnd = range.End;
      return;
    }
    timerSweep_->Stop();
    const bool completed = ScanNamesAndEcho();
    // Only a phase that completes without a stop starts the stop timer; the scan then ends when
    // that timer fires.
    if (completed && !state_.StopRequested) {
      timerStop_->Start();
      SetStatus(Vocabulary("CmtClosing"));
    }
    return;
  }
  // The interval is applied again on each tick, so a changed spin edit takes effect from the next
  // address.
  timerSweep_->SetInterval(static_cast<uint32_t>(state_.SubnetIndex == -1 ? SpinEditLocalScanInterval.Value()
                                                                          : SpinEditSubnetScanInterval.Value()));
}

void TFormAddressScan::OnStopScanTimer() {
  timerSweep_->Stop();
  timerDisplay_->Stop();
  timerStop_->Stop();
  RefreshCounts();
  SetStatus(Vocabulary("CmtSearch") + " " + Vocabulary("CmtFinished ") + " ");
  EndScan();
}

void TFormAddressScan::StopScan() {
  // Marking the stop as the user's keeps automatic mode from hiding the window in EndScan.
  state_.StoppedByUser = true;
  EndScan();
}

void TFormAddressScan::HoldReplyPorts() {
  const std::vector<uint16_t> ports{DnsQuerySourcePort, NbnsPort, ScannerUdpSourcePort};
  for (const TUdpPortHoldFailure& failure : network_.HoldReplyPorts(ports)) {
    LogMessage(TLogEntryType::Prg_Warning, "",
               "UDP port " + std::to_string(failure.Port) + " cannot be held during the scan (" + failure.Reason +
                   "): whoever holds it receives the replies to it.");
  }
}

void TFormAddressScan::ReleaseReplyPorts() {
  network_.ReleaseReplyPorts();
}

void TFormAddressScan::EndScan() {
  ReleaseReplyPorts();
  SetScanControls(false);
  BtnRecheckFoundAddresses.SetEnabled(!table_.Empty());
  timerSweep_->Stop();
  timerDisplay_->Stop();
  timerStop_->Stop();
  // If a name and echo phase is still inside one of its waits, this makes it return at the next
  // checked wait.
  state_.StopRequested = true;
  LblActive.SetCaption("--- " + Vocabulary("CmtInactive") + " ---");
  LblActive.SetColor(kGreen);
  const std::string indent = "\r     ";
  // The summary's lines are separated by CR plus five spaces. For the log, each separator is
  // replaced by ", ".
  state_.ScanSummary = "Network Scan Result:" + indent + LblAddrListNoTestOk.Caption() + " " +
                       Num(lists_[ClientListNoTest].size()) + indent + LblAddrListMacLayerOk.Caption() +
                       Num(lists_[ClientListMacLayer].size()) + indent + LblAddrListPingOk.Caption() +
                       Num(lists_[ClientListPing].size()) + indent + LblAddrListUDPPortNo1.Caption() +
                       Num(lists_[ClientListUdp1].size()) + indent + LblAddrListUDPPortNo2.Caption() +
                       Num(lists_[ClientListUdp2].size());
  std::string logged = state_.ScanSummary;
  // The search resumes two characters after each replacement, past the ", " just inserted.
  for (std::size_t at = logged.find(indent); at != std::string::npos; at = logged.find(indent, at + 2)) {
    logged.replace(at, indent.size(), ", ");
  }
  LogMessage(TLogEntryType::Prg_Status, "", logged);
  if (state_.AutomaticMode) {
    services_.dialogs.Information(state_.ScanSummary);
    // In automatic mode the summary is shown. Unless the user stopped the scan, the window then
    // hides, and OnHide saves the results.
    if (!state_.StoppedByUser) Hide();
  }
  if (OnScanEnded) OnScanEnded();
}

void TFormAddressScan::RescanFoundAddresses() {
  // A rescan repeats only the name and echo phase over the rows already in the table, with no
  // sweep and no stop timer.
  BtnRecheckFoundAddresses.SetEnabled(false);
  BtnStartScan.SetEnabled(false);
  BtnStopScan.SetEnabled(true);
  PublishCaptureSettings();
  HoldReplyPorts();
  ScanNamesAndEcho();
  ReleaseReplyPorts();
  BtnRecheckFoundAddresses.SetEnabled(!table_.Empty());
  BtnStartScan.SetEnabled(true);
  BtnStopScan.SetEnabled(false);
}

// ---------------------------------------------------------------------------------------
// The name and echo phase

bool TFormAddressScan::Wait20() {
  // Waits kProbeSpacingMs, then reports whether the phase may go on. A StopScan or hide during the
  // wait makes it return false.
  WaitMilliseconds(services_.clock, services_.scheduler, kProbeSpacingMs);
  return !state_.StopRequested;
}

bool TFormAddressScan::ScanNamesAndEcho() {
  // This clears the stop left by an earlier EndScan, without which a rescan would quit at its
  // first wait.
  state_.StopRequested = false;
  // The answers to the last probes of the sweep may already wait for the window thread.
  services_.scheduler.ProcessPending();
  // The lists start empty here and are rebuilt by WriteClientLists once every row has been probed.
  table_.ClearMarks();
  RefreshGrid();
  lists_ = TClientLists{};
  ShowClientLists();
  const bool dns = ChooseDnsServer();
  const uint32_t length = static_cast<uint32_t>(SpinEditLengthOfPingPackets.Value());
  const std::span<const uint8_t> tag(reinterpret_cast<const uint8_t*>(TestFrameTag.data()), TestFrameTag.size());
  // RowCount is read on every pass because findings applied during the waits can add rows. Rows
  // whose IP or MAC does not parse are skipped.
  for (int r = 0; r < table_.RowCount() && !table_.Empty(); ++r) {
    const std::string ipText = table_.Cell(ScanColIp, r);
    TIpAddress a = NoIp;
    const TMacFromText m = TextToMac(table_.Cell(ScanColMac, r));
    if (!TextToIp(ipText, a) || !m.ok) continue;
    const TLocalNetwork& local = network_.Local();
    TProbeFrame frame;
    TMacAddress destination = NoMac;
    // The PTR query for the row's address goes to the chosen DNS server, not to the station
    // itself.
    if (dns) {
      BuildDnsPtrQuery(frame, local.OwnMac, local.OwnIp, state_.DnsTargetMac, a, state_.DnsTargetIp);
      SendFrame(frame);
      Count(ScanDns);
      if (!Wait20()) return false;
    }
    if (RouteProbe(a, m.mac, "NetBios NBNS", "NBNS", destination)) {
      BuildNbnsStatusQuery(frame, local.OwnMac, local.OwnIp, destination, a);
      SendFrame(frame);
      Count(ScanNbns);
    }
    // Progress shows row+1 of rows+1, so the first of 10 rows reads 1/11.
    const int n = r + 1;
    const int total = table_.RowCount() + 1;
    state_.StatusText = services_.clock.Now().TimeText() + " Checking " + Vocabulary("CmtIPAddress") + " \"" + ipText +
                        "\"  (" + std::to_string(n) + "/" + std::to_string(total) + ") ...";
    SetStatus(state_.StatusText, n, total);
    RefreshCounterLabels();
    LblActive.SetCaption(Vocabulary("CmtActive"));
    LblActive.SetColor(kRed);
    if (!Wait20()) return false;
    if (BuildMacEchoProbe(frame, m.mac, local.OwnMac, length)) {
      SendFrame(frame);
      Count(ScanMac);
    }
    // This wait does not check for a stop; the next checked wait catches one.
    WaitMilliseconds(services_.clock, services_.scheduler, kProbeSpacingMs);
    if (RouteProbe(a, m.mac, "ICMP Ping", "Ping", destination) &&
        BuildIcmpEchoTagged(frame, local.OwnMac, local.OwnIp, destination, length, tag, 0, a)) {
      SendFrame(frame);
      Count(ScanPing);
    }
    if (!Wait20()) return false;
    // Each of the two ports gets its own datagram from ScannerUdpSourcePort, each followed by a
    // checked wait.
    for (const int port : {state_.Port1, state_.Port2}) {
      if (RouteProbe(a, m.mac, "UDP", "UDP", destination) &&
          BuildUdpDatagram(frame, destination, local.OwnMac, a, length, tag, ScannerUdpSourcePort,
                           static_cast<uint32_t>(port), local.OwnIp)) {
        SendFrame(frame);
        Count(ScanUdp);
      }
      if (!Wait20()) return false;
    }
  }
  SetStatus("Name- and Echo-Scan finished.");
  WriteClientLists();
  // A closing pause of 500 ms, or 1500 ms with subnets, lets late replies reach the table before
  // the caller goes on.
  WaitMilliseconds(services_.clock, services_.scheduler, SubnetCheckActive() ? 1500 : 500);
  return true;
}

bool TFormAddressScan::RouteProbe(const TIpAddress& a, const TMacAddress& m, const std::string& kind,
                                  const std::string& request, TMacAddress& destination) {
  const TLocalNetwork& local = network_.Local();
  // The own address never gets a probe.
  if (a == local.OwnIp) return false;
  if (SameSubnet(a, local.OwnIp, local.NetMask)) {
    destination = m;
    return true;
  }
  // Off-subnet probing needs a valid net mask; without one, the probe is skipped with no message
  // here.
  if (!network_.CheckNetMask()) return false;
  if (local.GatewayIp == NoIp) {
    services_.dialogs.Error("Can´t send " + kind +
                            " packet to remote host in external network. No gateway address specified.");
    return false;
  }
  // A known gateway MAC is used directly; otherwise one resolution is tried.
  if (local.GatewayMac != NoMac || network_.CheckGateway(false)) {
    destination = network_.Local().GatewayMac;
    return true;
  }
  const std::string text = network_.CantResolveRouterMacText() + " (" + request + " request -> " + IpToText(a);
  // The router error is shown once per scan, because StartScan clears the flag, but it is logged
  // for every failed probe.
  if (!state_.RouterWarningShown) {
    state_.RouterWarningShown = true;
    services_.dialogs.Error(text);
  }
  LogMessage(TLogEntryType::Prg_Warning, IpToText(local.GatewayIp), text);
  return false;
}

void TFormAddressScan::DnsWarning(const std::string& text) {
  services_.dialogs.Message(MsgIcon::Warning, text);
  LogMessage(TLogEntryType::Prg_Warning, "", text);
}

bool TFormAddressScan::ChooseDnsServer() {
  const TLocalNetwork& local = network_.Local();
  // With neither server set, this phase sends no DNS queries.
  if (local.Dns1Ip == NoIp && local.Dns2Ip == NoIp) {
    DnsWarning("DNS requests not possible, no DNS Server specified in network configuration.");
    return false;
  }
  if (local.Dns1Ip == NoIp) {
    DnsWarning("DNS Server 1 not specified.");
    return SwitchDnsServer(2);
  }
  // Server 1 is used when its MAC is known or can be resolved; otherwise the phase falls back to
  // server 2.
  if (local.Dns1Mac != NoMac || network_.CheckDnsServer(1, true)) {
    state_.DnsTargetIp = network_.Local().Dns1Ip;
    state_.DnsTargetMac = network_.Local().Dns1Mac;
    return true;
  }
  DnsWarning("DNS Server 1: " + IpToText(local.Dns1Ip) + " " + network_.CantResolveMacText());
  return SwitchDnsServer(2);
}

bool TFormAddressScan::SwitchDnsServer(int k) {
  const TLocalNetwork& local = network_.Local();
  const std::string server = "DNS Server " + std::to_string(k);
  const TIpAddress& ip = k == 1 ? local.Dns1Ip : local.Dns2Ip;
  const TMacAddress& mac = k == 1 ? local.Dns1Mac : local.Dns2Mac;
  if (ip == NoIp) {
    DnsWarning("Could not switch to " + server + " No IP-address specified in network configuration.");
    return false;
  }
  if (mac != NoMac || network_.CheckDnsServer(k, true)) {
    DnsWarning("Switched to " + server + ".");
    state_.DnsTargetIp = ip;
    state_.DnsTargetMac = mac;
    return true;
  }
  DnsWarning("Could not switch to " + server + " " + network_.CantResolveMacText());
  return false;
}

// ---------------------------------------------------------------------------------------
// Receiving (capture thread) and the hand-off to the window thread

void TFormAddressScan::OnScanFrame(const TCapturedFrame& captured) noexcept {
  // receive_ and decoder_ are touched only here, on the capture thread.
  receive_.Assign(captured.Bytes);
  // Only the low 16 bits of the wire length are compared with the published probe lengths.
  const uint32_t length = captured.WireLength & 0xFFFF;
  const std::span<const uint8_t> frame = receive_.View();
  received_[ScanAll].fetch_add(1, std::memory_order_relaxed);
  // The capture sees what this station sends as well: its own probes and its kernel's ARP
  // replies to the stations that answer are no answers, or the station would list itself
  // (and mark itself a MAC-layer echo client with its own probes).
  if (const auto source = ReadEthernetSource(frame);
      source && MacNumber(*source) == ownMacNumber_.load(std::memory_order_relaxed)) {
    return;
  }
  try {
    if (IsArpReply(frame)) {
      const auto ip = ReadArpSenderIp(frame);
      const auto mac = ReadArpSenderMac(frame);
      // An ARP reply from any station adds or updates that station, whether or not this scan asked
      // it.
      if (ip && mac) Post({TScanFinding::Station, *ip, *mac, {}});
      received_[ScanArp].fetch_add(1, std::memory_order_relaxed);
      return;
    }
    if (IsIcmpEchoReply(frame)) {
      const auto ip = ReadIpSource(frame);
      const auto mac = ReadEthernetSource(frame);
      if (ip && mac) Post({TScanFinding::Station, *ip, *mac, {}});
      received_[ScanPing].fetch_add(1, std::memory_order_relaxed);
      // The ping mark needs the exact probe length and the test tag. The sweep's untagged echo
      // replies therefore add a station without marking it.
      if (ip && length == pingLength_.load(std::memory_order_relaxed) && HasTestFrameTag(frame, IpDataShift)) {
        Post({TScanFinding::PingMark, *ip, NoMac, {}});
      }
      return;
    }
    // A frame whose bytes 12 and 13 equal ScannerProbeType and that passes HasTestFrameTag counts
    // as a MAC-layer echo. It then goes on through the checks below instead of returning.
    if (frame.size() > 13 && frame[12] == ScannerProbeType[0] && frame[13] == ScannerProbeType[1] &&
        HasTestFrameTag(frame, 0)) {
      received_[ScanMac].fetch_add(1, std::memory_order_relaxed);
      if (const auto mac = ReadEthernetSource(frame)) Post({TScanFinding::MacLayerMark, NoIp, *mac, {}});
    }
    const auto destination = ReadIpDestination(frame);
    // DNS and NBNS replies count only when they are addressed to this station's IP.
    const bool toUs = destination && IpToNumber(*destination) == ownIpNumber_.load(std::memory_order_relaxed);
    if (IsDnsReply(frame) && toUs) {
      TDnsPtrReply reply;
      if (decoder_.DecodeDnsPtrReply(frame, showDnsErrors_.load(std::memory_order_relaxed), reply)) {
        Post({TScanFinding::DnsName, reply.Address, NoMac, std::string(reply.Name.View())});
      }
      received_[ScanDns].fetch_add(1, std::memory_order_relaxed);
    } else if (IsNbnsReply(frame) && toUs) {
      TNbnsStatusReply reply;
      if (decoder_.DecodeNbnsStatusReply(frame, false, reply)) {
        if (const auto source = ReadIpSource(frame)) {
          Post({TScanFinding::NetBiosName, *source, NoMac,
                std::string(ExtractNetBiosName(reply.NameTable.View()).View())});
        }
      }
      received_[ScanNbns].fetch_add(1, std::memory_order_relaxed);
    } else if (IsUdpFrame(frame) && length == udpLength_.load(std::memory_order_relaxed)) {
      // A UDP frame of exactly the probe length is matched by its source port. If both ports are
      // equal, one frame sets both marks.
      const auto source = ReadIpSource(frame);
      const auto port = ReadUdpSourcePort(frame);
      if (!source || !port) return;
      if (*port == port1_.load(std::memory_order_relaxed)) {
        received_[ScanUdp].fetch_add(1, std::memory_order_relaxed);
        Post({TScanFinding::Udp1Mark, *source, NoMac, {}});
      }
      if (*port == port2_.load(std::memory_order_relaxed)) {
        received_[ScanUdp].fetch_add(1, std::memory_order_relaxed);
        Post({TScanFinding::Udp2Mark, *source, NoMac, {}});
      }
    }
  } catch (...) {
    // Only an allocation for the hand-off can throw: the finding is lost, the capture
    // goes on.
  }
}

void TFormAddressScan::Post(TScanFinding finding) {
  // The task holds only a weak copy of alive_, so a finding that arrives after destruction is
  // dropped.
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.Post([this, alive, finding = std::move(finding)] {
    if (alive.expired()) return;
    Apply(finding);
  });
}

void TFormAddressScan::Apply(const TScanFinding& finding) {
  const int rowsBefore = table_.RowCount();
  // The row count and emptiness before the change decide between a full redraw and a one-row
  // refresh.
  const bool emptyBefore = table_.Empty();
  int row = -1;
  switch (finding.What) {
    case TScanFinding::Station: row = table_.AddOrUpdateScanRow(finding.Ip, finding.Mac); break;
    case TScanFinding::PingMark: row = table_.SetMarkByIp(finding.Ip, ScanColPing); break;
    case TScanFinding::MacLayerMark: row = table_.SetMacLayerMark(finding.Mac); break;
    case TScanFinding::DnsName: row = table_.SetDnsName(finding.Ip, finding.Name); break;
    case TScanFinding::NetBiosName: row = table_.SetNetBiosName(finding.Ip, finding.Name); break;
    case TScanFinding::Udp1Mark: row = table_.SetMarkByIp(finding.Ip, ScanColUdp1); break;
    case TScanFinding::Udp2Mark: row = table_.SetMarkByIp(finding.Ip, ScanColUdp2); break;
  }
  // A finding that matches no row gives a negative result and changes nothing on screen.
  if (row < 0) return;
  // A frame changes one row: only that row is shown again, unless rows were added.
  if (table_.RowCount() != rowsBefore || table_.Empty() != emptyBefore) {
    RefreshGrid();
    RefreshCounts();
  } else {
    RefreshGridRow(row);
  }
}

std::optional<TMacAddress> TFormAddressScan::LookupScannedMac(const TIpAddress& ip) {
  const TMacAddress mac = table_.LookupScannedMac(ip);
  // An unknown IP gives nullopt rather than NoMac.
  if (mac == NoMac) return std::nullopt;
  return mac;
}

// ---------------------------------------------------------------------------------------
// Table, lists, files

void TFormAddressScan::ClearScanTable() {
  table_.Clear();
  // The titles use the ports taken for the last scan, not the spin edits' current values.
  table_.SetTitles(state_.Port1, state_.Port2);
  SetGridShape();
  RefreshGrid();
  lists_ = TClientLists{};
  ShowClientLists();
  BtnRecheckFoundAddresses.SetEnabled(false);
  RefreshCounts();
  SetCaption(kCaption);
}

void TFormAddressScan::WriteClientLists() {
  lists_ = BuildClientLists(table_);
  // The lists are always rebuilt and shown. Their files are written only when at least one row is
  // ticked, so a table without ticks leaves the earlier files.
  if (table_.TaggedCount() > 0) {
    for (int i = 0; i < ClientListCount; ++i) WriteConfigFile(ClientListFileNames[i], JoinLines(lists_[i]));
  }
  ShowClientLists();
}

void TFormAddressScan::SetSubnetLinesForThisShowing(std::vector<std::string> lines) {
  // Lines given here hold for this showing only: the subnet check is turned on, and closing the
  // window does not write them to the subnet file.
  keepSubnetsFile_ = true;
  CheckBoxScanAdditionalSubnets.SetChecked(true);
  MemoAdditionalSubnets.SetLines(std::move(lines));
}

void TFormAddressScan::SetTaggedRows(const std::vector<bool>& ticks) {
  if (table_.Empty()) return;
  // Extra ticks are ignored, and rows beyond the given ticks keep their state.
  const int rows = std::min(table_.RowCount(), static_cast<int>(ticks.size()));
  for (int r = 0; r < rows; ++r) table_.SetTagged(r, ticks[static_cast<std::size_t>(r)]);
  RefreshGrid();
  RefreshCounts();
}

void TFormAddressScan::ShowClientLists() {
  ComboBox* boxes[ClientListCount] = {&ComboBoxAddrListNoTestOk, &ComboBoxAddrListMacLayerOk, &ComboBoxAddrListPingOk,
                                      &ComboBoxAddrListUDPPortNo1Ok, &ComboBoxAddrListUDPPortNo2Ok};
  Label* counts[ClientListCount] = {&LblCountAddrListNoTestOk, &LblCountAddrListMacLayerOk, &LblCountAddrListPingOk,
                                    &LblCountAddrListUDPPortNo1Ok, &LblCountAddrListUDPPortNo2Ok};
  for (int i = 0; i < ClientListCount; ++i) {
    boxes[i]->SetItems(lists_[i]);
    // The first entry is selected, or none for an empty list.
    boxes[i]->SetItemIndex(lists_[i].empty() ? -1 : 0);
    counts[i]->SetCaption("(" + std::to_string(lists_[i].size()) + ")");
  }
}

bool TFormAddressScan::LoadAddressScan(const std::string& path) {
  const WholeFile file = ReadWholeFileChecked(path);
  std::vector<TScanRow> rows;
  std::vector<TScanFileWarning> warnings;
  std::string error;
  // A read failure and a parse failure are reported separately, and either leaves the table
  // unchanged.
  if (!file.Ok()) {
    services_.dialogs.Error("The address scan \"" + path + "\" cannot be read.");
    return false;
  }
  if (!ScanRowsFromCsv(file.Content, rows, warnings, error)) {
    services_.dialogs.Error("The address scan \"" + path + "\" is damaged and was not loaded.\n" + error);
    return false;
  }
  // Warnings go only to the log; the load continues.
  for (const TScanFileWarning& w : warnings) {
    LogMessage(TLogEntryType::Prg_Warning, "",
               "Invalid address in file " + path + " MAC: " + w.Mac + " IP: " + w.Ip +
                   " (line: " + std::to_string(w.Line) + ")");
  }
  table_.SetRows(std::move(rows));
  table_.SetTitles(state_.Port1, state_.Port2);
  SetGridShape();
  // Loaded rows are sorted by IP, and the columns are then fitted to their text.
  table_.SortOnColumn(ScanColIp);
  RefreshGrid();
  BtnAutoSizeClick();
  RefreshCounts();
  WriteClientLists();
  BtnRecheckFoundAddresses.SetEnabled(!table_.Empty());
  SetCaption(std::string(kCaption) + " File: " + std::filesystem::path(NativePath(path)).filename().string());
  return true;
}

void TFormAddressScan::BtnLoadAddressScanClick() {
  FileDialogOptions options;
  options.InitialDir = folders_.ConfigDir;
  options.Filter = kLoadFilter;
  const std::optional<std::string> chosen = services_.dialogs.OpenFile(options);
  if (chosen) LoadAddressScan(*chosen);
}

// ---------------------------------------------------------------------------------------
// The grid and the labels

void TFormAddressScan::SetGridShape() {
  StringGridAddresses.SetColCount(ScanColumnCount);
  for (int c = 0; c < ScanColumnCount; ++c) {
    // Each width is the factor times the font size plus 3, so the first column gets 2*8+3 = 19
    // pixels.
    StringGridAddresses.SetColWidth(c, kColumnWidthFactors[c] * kGridFontSize + 3);
  }
}

void TFormAddressScan::RefreshGrid() {
  Grid& grid = StringGridAddresses;
  // Grid row 0 holds the titles, so grid row r+1 shows table row r.
  if (grid.RowCount() != table_.RowCount() + 1) grid.SetRowCount(table_.RowCount() + 1);
  grid.SetRow(0, std::vector<std::string>(table_.Titles().begin(), table_.Titles().end()));
  for (int r = 0; r < table_.RowCount(); ++r) RefreshGridRow(r);
}

void TFormAddressScan::RefreshGridRow(int row) {
  const auto& cells = table_.Row(row).Cells;
  StringGridAddresses.SetRow(row + 1, std::vector<std::string>(cells.begin(), cells.end()));
}

void TFormAddressScan::BtnAutoSizeClick() {
  Grid& grid = StringGridAddresses;
  for (int c = 0; c < ScanColumnCount; ++c) {
    int width = 0;
    for (int r = 0; r < grid.RowCount(); ++r) width = std::max(width, Metrics().TextWidth(grid.Cell(c, r)));
    // Each column fits its widest cell, titles included, plus 8 pixels, but is never narrower than
    // 19 pixels.
    grid.SetColWidth(c, std::max(width + 8, 2 * kGridFontSize + 3));
  }
}

void TFormAddressScan::StringGridAddressesClickSort(int col) {
  // Clicks on column 0 never sort.
  if (col <= 0) return;
  SetStatus(Vocabulary("CmtSort") + " ...... ");
  // A second click on the same header turns the order round, as the grid's own sorting does.
  sortAscending_ = col == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = col;
  table_.SortOnColumn(col, sortAscending_);
  RefreshGrid();
  SetStatus(Vocabulary("CmtSort") + " " + Vocabulary("CmtFinished "));
}

void TFormAddressScan::StringGridAddressesCheckBoxClick(int row, bool ticked) {
  // Grid row 0 is the title row, so grid row r maps to table row r-1.
  if (row < 1 || table_.Empty()) return;
  table_.SetTagged(row - 1, ticked);
  RefreshCounts();
}

Rgb TFormAddressScan::CellColor(int col, int row) const {
  const TLocalNetwork& local = network_.Local();
  // The grid row is turned into a table row, and the colour rules receive the own and gateway
  // addresses.
  return ScanCellColor(table_, col, row - 1,
                       {local.OwnIp, local.NetMask, local.GatewayIp, local.OwnMac, local.GatewayMac});
}

void TFormAddressScan::RefreshCounts() {
  // The count reads 0 whenever the table reports Empty, whatever RowCount says.
  LblAddrCount.SetCaption(std::to_string(table_.Empty() ? 0 : table_.RowCount()));
  LblTaggedAddrCount.SetCaption(std::to_string(table_.TaggedCount()));
}

void TFormAddressScan::RefreshCounterLabels() {
  // Each label shows frames sent over frames received, for example "ARP: 254/12".
  const auto pair = [this](TScanCounter kind) { return Num(Sent(kind)) + "/" + Num(Received(kind)); };
  LblPktCount.SetCaption("Sent/Received: " + pair(ScanAll));
  LblARPCount.SetCaption("ARP: " + pair(ScanArp));
  LblPingCount.SetCaption("PING: " + pair(ScanPing));
  LblDNSCount.SetCaption("DNS: " + pair(ScanDns));
  LblNBNSCount.SetCaption("NBNS: " + pair(ScanNbns));
  LblUDPCount.SetCaption("UDP: " + pair(ScanUdp));
  LblMacLayerCount.SetCaption("MAC: " + pair(ScanMac));
}

void TFormAddressScan::TimerUpdateDisplayTimer() {
  RefreshCounterLabels();
  LblActive.SetCaption(Vocabulary("CmtActive"));
  LblActive.SetColor(kRed);
}

void TFormAddressScan::SetStatus(const std::string& text, int done, int total) {
  StatusBar0.SetCaption(text);
  // Without a total, the counter is cleared and the bar hidden. With one, the bar shows
  // done*100/total computed in 64 bits, so 3 of 8 gives 37.
  if (total > 0) {
    StatusBar1.SetCaption(std::to_string(done) + "/" + std::to_string(total));
    ProgressBar.SetVisible(true);
    ProgressBar.SetValue(static_cast<int>(static_cast<int64_t>(done) * 100 / total));
  } else {
    StatusBar1.SetCaption("");
    ProgressBar.SetVisible(false);
  }
}

}  // namespace corv
