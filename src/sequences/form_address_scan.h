#pragma once
// The address scanner's window (caption "Corvameter Address Scanner"): sweeps an IPv4
// range of the local network and any further /24-or-smaller subnets with ARP requests
// (local) or ICMP echo requests through the gateway (remote), collects every station
// that answers into the scan table, asks each one for its DNS and NetBIOS names and
// probes its four echo capabilities (raw test frames, ICMP echo with the frame tag, UDP
// echo on two ports). The ticked stations become the five client lists that the
// sequence editor, the generator and the runner read, and are added to the sender's
// destination lists at closing.
//
// While the window is shown its capture handler takes every captured frame. The handler
// runs on the capture thread: it classifies the frame with fixed-offset checks, counts
// it in the received counters (atomics, written only there) and posts what the table
// must learn to the window thread, which alone changes the table. The sent counters are
// written only by the window thread.
//
// Window thread only, except OnScanFrame (capture thread) and the counters (any thread
// may read them).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/program_folders.h"
#include "frames/probe_decoders.h"
#include "frames/probe_frames.h"
#include "packet/snoop.h"
#include "sequences/runner_ports.h"
#include "sequences/scan_table.h"
#include "sequences/scanner_ports.h"
#include "single/host_ports.h"

namespace corv {

// One subnet line read: its first and last address.
struct TSubnetRange {
  TIpAddress Start = NoIp;
  TIpAddress End = NoIp;
};

// Reads a line of the subnet memo: "<address>/<length of the network part>" (length 24
// or more) or a bare address; blanks anywhere are ignored. False with the error text to
// show.
bool ParseSubnetLine(const std::string& line, TSubnetRange& range, std::string& error);

// Seconds as "hh:mm:ss" (hours with at least two digits).
std::string ScanDurationText(uint64_t seconds);
// The duration in whole seconds that the range and subnet captions give a sweep of count
// addresses with intervalMs between probes.
uint64_t ScanEstimateSeconds(uint64_t count, int intervalMs);

// The counters of a scan: frames sent and received, all and by kind.
enum TScanCounter : int { ScanAll, ScanArp, ScanPing, ScanDns, ScanNbns, ScanUdp, ScanMac, ScanCounterKinds };

struct TScanState {
  TIpAddress RangeStart = NoIp;
  TIpAddress RangeEnd = NoIp;
  uint32_t RangeCount = 0;
  uint64_t SubnetCount = 0;
  TIpAddress CurrentAddress = NoIp;
  TIpAddress CurrentEnd = NoIp;
  int SubnetIndex = -1;
  bool SubnetsOutside = false;
  int Port1 = 7;
  int Port2 = 1720;
  TIpAddress DnsTargetIp = NoIp;
  TMacAddress DnsTargetMac = NoMac;
  bool StopRequested = false;
  bool StoppedByUser = false;
  bool RouterWarningShown = false;
  bool AutomaticMode = false;
  std::string ScanSummary;
  std::string StatusText;
  // Why the last StartScan did not start the sweep (its error box said it too).
  std::string StartRefusal;
};

class TFormAddressScan final : public Form, public TScannerPort {
 public:
  static constexpr const char* kCaption = "Corvameter Address Scanner";
  static constexpr const char* kCsvFileName = "ADDRESSES.CSV";
  static constexpr const char* kSnapshotFileName = "ADDRESSES.ADV";
  static constexpr const char* kSubnetsFileName = "AddSubnetsToScan.txt";
  static constexpr const char* kLoadFilter = "Corvameter Address Scan Files|ADDRESS*.CSV";

  // Everything given must outlive the window.
  TFormAddressScan(const Services& services, TScannerNetworkPort& network, TScannerProgramPort& program,
                   const ProgramFolders& folders);
  ~TFormAddressScan() override;

  // --- Controls ---
  Label GroupBoxScanCommands;
  Edit EditStartScanIPAddr;
  Edit EditStopScanIPAddr;
  Button BtnSetDefaultRange;
  SpinEdit SpinEditLocalScanInterval;
  Label GroupBoxAdditionalSubnets;
  Memo MemoAdditionalSubnets;
  CheckBox CheckBoxScanAdditionalSubnets;
  SpinEdit SpinEditSubnetScanInterval;
  SpinEdit SpinEditLengthOfPingPackets;
  SpinEdit SpinEditUDPPortNo1;
  SpinEdit SpinEditUDPPortNo2;
  Button BtnStartScan;
  Button BtnStopScan;
  Button BtnRecheckFoundAddresses;
  Button BtnClearGrid;
  Button BtnAutoSize;
  Button BtnLoadAddressScan;
  Button BtnSelectByFilter;
  Button BtnUseTheseClients;
  // The table as the grid shows it; the check boxes of column 0 are Table()'s.
  Grid StringGridAddresses;
  Label LblAddrCount;
  Label LblTaggedAddrCount;
  Label LblPktCount;
  Label LblARPCount;
  Label LblPingCount;
  Label LblDNSCount;
  Label LblNBNSCount;
  Label LblUDPCount;
  Label LblMacLayerCount;
  Label LblActive;
  // The five client lists (in TClientList order): label, list, count.
  Label LblAddrListNoTestOk;
  Label LblAddrListMacLayerOk;
  Label LblAddrListPingOk;
  Label LblAddrListUDPPortNo1;
  Label LblAddrListUDPPortNo2;
  ComboBox ComboBoxAddrListNoTestOk;
  ComboBox ComboBoxAddrListMacLayerOk;
  ComboBox ComboBoxAddrListPingOk;
  ComboBox ComboBoxAddrListUDPPortNo1Ok;
  ComboBox ComboBoxAddrListUDPPortNo2Ok;
  Label LblCountAddrListNoTestOk;
  Label LblCountAddrListMacLayerOk;
  Label LblCountAddrListPingOk;
  Label LblCountAddrListUDPPortNo1Ok;
  Label LblCountAddrListUDPPortNo2Ok;
  // The status bar: the status text and the progress "done/total", with its bar.
  Label StatusBar0;
  Label StatusBar1;
  Gauge ProgressBar;

  // Shows the window modally (the GUI runs it until it is closed). Unset: Show().
  std::function<void()> ModalRunner;
  // How the last modal showing ended: true after "Use selected clients".
  bool ModalOk() const { return modalOk_; }
  // Called at the end of every scan, after the automatic scan has closed the window.
  std::function<void()> OnScanEnded;

  // --- Operations ---
  void ShowScanner(bool modal);
  // The sequence runner's automatic scan: modal, the scan starts as the window opens and
  // the window closes at its end; the table is cleared first when asked.
  void RunAutomaticScan(bool clearTable);
  void SetDefaultScanRange();
  void UpdateRangeCaption();
  bool CheckSubnetLines();
  // Whether the sweep started; else State().StartRefusal says why.
  bool StartScan();
  void StopScan();
  void RescanFoundAddresses();
  void ClearScanTable();
  void WriteClientLists();
  // The client filter's ticks, one per data row in table order (rows beyond the vector
  // keep theirs): the grid and the tagged count follow; the lists are written apart.
  void SetTaggedRows(const std::vector<bool>& ticks);
  // Subnet lines for the scans until the window closes, while shown: the check box is
  // ticked and "AddSubnetsToScan.txt" keeps its lines at closing.
  void SetSubnetLinesForThisShowing(std::vector<std::string> lines);
  // Reads a saved scan (ADDRESSES.CSV or a dated copy); false, with the table unchanged,
  // when the file cannot be read.
  bool LoadAddressScan(const std::string& path);
  // The settings were loaded: the ports follow their fields.
  void SettingsLoaded();

  // --- Handlers ---
  void BtnSetDefaultRangeClick();
  void SpinEditLocalScanIntervalChange();
  void BtnAutoSizeClick();
  void BtnLoadAddressScanClick();
  void BtnUseTheseClientsClick();
  // The grid: sorting on a header click and a check box clicked in column 0.
  void StringGridAddressesClickSort(int col);
  void StringGridAddressesCheckBoxClick(int row, bool ticked);
  void OnSweepTimer();
  void OnStopScanTimer();
  void TimerUpdateDisplayTimer();

  // The capture thread's handler: every captured frame while the window is shown.
  void OnScanFrame(const TCapturedFrame& frame) noexcept;
  TCaptureHandler& ScanCaptureHandler() { return captureHandler_; }

  // --- TScannerPort ---
  std::optional<TMacAddress> LookupScannedMac(const TIpAddress& ip) override;

  // --- State for callers and tests ---
  const TScanTable& Table() const { return table_; }
  const TScanState& State() const { return state_; }
  TScanState& MutableState() { return state_; }
  const TClientLists& ClientLists() const { return lists_; }
  uint32_t Sent(TScanCounter kind) const { return sent_[kind].load(std::memory_order_relaxed); }
  uint32_t Received(TScanCounter kind) const { return received_[kind].load(std::memory_order_relaxed); }
  Timer& TimerSendScanPackets() { return *timerSweep_; }
  Timer& TimerUpdateDisplay() { return *timerDisplay_; }
  Timer& TimerStopScan() { return *timerStop_; }
  // The colour of a data cell of the grid.
  Rgb CellColor(int col, int row) const;
  std::string ConfigPath(const char* name) const { return folders_.ConfigDir + name; }

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  class CaptureHandler final : public TCaptureHandler {
   public:
    explicit CaptureHandler(TFormAddressScan& form) : form_(form) {}
    void OnCapture(TSnoop*, const TCapturedFrame& frame) noexcept override { form_.OnScanFrame(frame); }

   private:
    TFormAddressScan& form_;
  };
  // What a captured frame tells the table, handed to the window thread.
  struct TScanFinding {
    enum Kind : uint8_t { Station, PingMark, MacLayerMark, DnsName, NetBiosName, Udp1Mark, Udp2Mark } What;
    TIpAddress Ip = NoIp;
    TMacAddress Mac = NoMac;
    std::string Name;
  };

  void ConnectHandlers();
  void Post(TScanFinding finding);
  void Apply(const TScanFinding& finding);
  void PublishCaptureSettings();
  void DefaultRangeForUnusableFields();
  void SetStatus(const std::string& text, int done = -1, int total = 0);
  void RefreshCounts();
  void RefreshCounterLabels();
  void RefreshGrid();
  void RefreshGridRow(int row);
  void SetGridShape();
  void ShowClientLists();
  void ShowPorts();
  void TakePorts();
  bool SubnetLinesActive() const;
  bool SubnetCheckActive() const;
  void SetScanControls(bool scanning);
  void Count(TScanCounter kind);
  void SendFrame(const TProbeFrame& frame);
  // The name and echo phase; false when it gave up because the scan was stopped.
  bool ScanNamesAndEcho();
  bool Wait20();
  bool ChooseDnsServer();
  bool SwitchDnsServer(int k);
  void DnsWarning(const std::string& text);
  // Where a probe for a station goes; false when it is not sent.
  bool RouteProbe(const TIpAddress& a, const TMacAddress& m, const std::string& kind, const std::string& request,
                  TMacAddress& destination);
  // The sockets that keep the station's kernel from answering the scan's replies.
  void HoldReplyPorts();
  void ReleaseReplyPorts();
  void EndScan();
  void SaveOnClose();
  bool WriteConfigFile(const char* name, const std::string& content);
  void LoadSnapshotAtShow();

  Services services_;
  TScannerNetworkPort& network_;
  TScannerProgramPort& program_;
  ProgramFolders folders_;
  TScanTable table_;
  TScanState state_;
  TClientLists lists_;
  std::array<std::atomic<uint32_t>, ScanCounterKinds> sent_{};
  std::array<std::atomic<uint32_t>, ScanCounterKinds> received_{};
  std::unique_ptr<Timer> timerSweep_;
  std::unique_ptr<Timer> timerDisplay_;
  std::unique_ptr<Timer> timerStop_;
  CaptureHandler captureHandler_{*this};
  bool modalOk_ = false;
  // The memo's lines are not written back at closing (given for this showing, or the
  // file could not be read).
  bool keepSubnetsFile_ = false;
  int sortColumn_ = -1;
  bool sortAscending_ = true;

  // What the capture thread compares with, published by the window thread.
  std::atomic<uint32_t> ownIpNumber_{0};
  // The own MAC, six bytes in the low 48 bits.
  std::atomic<uint64_t> ownMacNumber_{0};
  std::atomic<uint32_t> pingLength_{1024};
  std::atomic<uint32_t> udpLength_{1024};
  std::atomic<uint32_t> port1_{7};
  std::atomic<uint32_t> port2_{1720};
  std::atomic<bool> showDnsErrors_{false};
  // The capture thread's own: the receive buffer and the decoder.
  TProbeFrame receive_;
  TProbeDecoder decoder_;
  // Posted findings check it before they touch the window (they may outlive it).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The runner's view of the scanner: its window and its automatic scan. The sequence
// generator is the program's, not the scanner's (TCorvRunnerWindows opens it), so this
// half opens nothing for it.
class TScannerWindowLink final : public TScannerWindowPort {
 public:
  explicit TScannerWindowLink(TFormAddressScan& scanner) : scanner_(scanner) {}
  void ShowScanner() override { scanner_.ShowScanner(false); }
  void RunAutomaticScan(bool clearTable) override { scanner_.RunAutomaticScan(clearTable); }
  void ShowSequenceGenerator() override {}

 private:
  TFormAddressScan& scanner_;
};

}  // namespace corv
