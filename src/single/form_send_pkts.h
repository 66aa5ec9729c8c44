#pragma once
// The sender window (caption "Corvameter Packet Generator"): sends a stream of test
// frames of a chosen length at a chosen interval, in bursts if wanted, to one
// destination: a MAC address (raw frames), or an IPv4 address or host name (frames
// carried in ICMP echo requests or UDP datagrams). It resolves the destination's MAC
// address, can send a file instead of a byte pattern, simulates loss on request, shows
// the sent rate and the network load, and keeps the destination lists and limits.
//
// Pacing: the send timer is a high-resolution periodic thread (TPeriodicThread) that owns
// the run-time state (TSendRun) while a test runs; the window reads its counters as
// atomics and hands the settings that may change while sending (interval, bursts, gap,
// stop-after count, simulated loss) over as atomics. What the tick must have done here
// (the stop after the count or the file's end, the stop timer, status texts, error boxes)
// is posted to the window thread. UseWindowThreadPacing(true) makes the send timer a
// scheduler timer running the same tick on the window thread instead (virtual-time tests).
//
// Window thread only, except where TSendRun says otherwise.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "config/local_network.h"
#include "config/settings.h"
#include "frames/eth_addr.h"
#include "single/arp_resolver.h"
#include "single/capture_access.h"
#include "single/destination_lists.h"
#include "single/host_ports.h"
#include "single/min_delay_test_port.h"
#include "single/periodic_thread.h"
#include "single/receiver_port.h"
#include "single/send_run.h"
#include "single/sender_port.h"
#include "single/sequence_state.h"
#include "single/test_jobs_port.h"

namespace corv {

class TFormConf;

class TFormSENDPkts final : public Form, public TSenderPort, private TSendRunEvents {
 public:
  static constexpr const char* LoopbackDestination = "*Loopback*";
  static constexpr const char* DefaultDestMac = "0000FB585858";
  static constexpr const char* BroadcastReplacementMac = "0000FB4E4E4E";
  static constexpr const char* NoIpText = "----.----.----.----";
  static constexpr const char* ResolvingMacText = "-- -- -- -- -- --";
  static constexpr uint32_t StartDelayMs = 200;
  static constexpr uint32_t StartDelayFileMs = 500;
  static constexpr uint32_t StopDelayMs = 300;
  static constexpr uint32_t DisplayIntervalMs = 1000;
  static constexpr uint16_t LocalUdpPort = 8738;
  static constexpr Rgb ActiveColor = 0xFF0000;
  static constexpr Rgb InactiveColor = 0x008000;
  static constexpr Rgb GaugeRed = 0xFF0000;
  static constexpr Rgb GaugeYellow = 0xFFFF00;
  static constexpr Rgb GaugeGreen = 0x00FF00;

  // programDir ends with "/": the destination lists and the limits lie there.
  TFormSENDPkts(const Services& services, TCaptureAccess& access, TFormConf& conf, TSettings& settings,
                TLocalNetwork& local, TSequenceRunnerState& runner, TDetermineDelayState& determineDelay,
                std::string programDir);
  ~TFormSENDPkts() override;

  // The windows and jobs the sender drives (each may be null: the sender then works
  // alone; without the minimal-delay test its button stays off) and the program around
  // the single tests.
  void Connect(TReceiverPort* receiver, TTestJobsPort* jobs, TMinDelayTestPort* minDelay);
  void SetHost(const TSingleTestsHost& host) { host_ = host; }

  // --- TSenderPort ---
  void SetUpTest(const TSenderTestSetup& setup) override;
  TSenderTestSetup TestSetup() const override;
  bool StartSending() override;
  void StopSending() override;
  bool SenderShown() const override { return Visible(); }
  void ShowSender() override { BringToFront(); }
  void HideSender() override { Hide(); }
  void CloseSender() override;
  void SetActivityPhase(int phase) override { activityPhase_ = phase; }
  // The activity picture: shown while sending, in the phase the animation left it.
  bool ActivityShown() const { return activityShown_; }
  int ActivityPhase() const { return activityPhase_; }

  // --- Controls ---
  RadioGroup RadioGroupTypeOfDestination;
  ComboBox ComboBoxDestMACAddr;
  ComboBox ComboBoxDestIPAddr;
  Label LblTypeField;  // "Type-Field:" (MAC) or "UDP-Port:" (IP-UDP)
  Edit EditUDPPort;
  Edit EditMACSourceAddr;
  Edit EditTypeField;
  SpinEdit SpinEditPacketLength;
  SpinEdit SpinEditDeltaLenght;
  SpinEdit SpinEditSendDelay;
  RadioGroup RadioGroupBurst;
  SpinEdit SpinEditBurstCount;
  SpinEdit SpinEditBurstCountMin;
  SpinEdit SpinEditBurstCountMax;
  SpinEdit SpinEditGap;
  RadioGroup RadioGroupPacketDataMode;
  Edit EditPacketFillByte;
  Label LblFileName;
  Button BtnSelectFile;
  CheckBox CheckBoxStopAfterxPackets;
  Edit EditStopPacketsCount;
  Label LblMACAddr;
  Label LblIPAddr;
  Label LblSenderState;
  Button BtnStartSEND;
  Button BtnStopSEND;
  Button BtnSetModeForPktReceiver;
  Button BtnDetermineMinDelay;
  Button BtnClearDestList;
  Button BtnHelp;
  Label GroupBoxCurrent;
  Label LblFramesSent;
  Label LblFramesPerSecond;
  Label LblKBytesSent;
  Label LblKBytesPerSecond;
  Label LblNetworkLoad;
  Gauge GaugeNetworkLoad;  // 0..100, in the colour of the load
  Label StatusBar;

  // --- Handlers and operations ---
  void BtnStartSENDClick();
  void BtnStopSENDClick();
  bool CheckFields();
  bool GetMACAddressFromDestination();
  // The IPv4 address of name; nothing when it cannot be resolved.
  std::optional<TIpAddress> GetIPAddressForHostName(const std::string& name);
  void ReportSenderError(const std::string& text);
  // One tick of the send timer. Runs on the window thread only with window-timer pacing
  // (or while no pacing thread runs); the pacing thread runs the same tick itself.
  void HrTimerSendTimer();
  void TimerStartTimer();
  void TimerDisplayTimer();
  void TimerStopTimer();
  void SendThisPacket() { run_.SendThisPacket(); }
  void MeasureLoopSpeed() override;
  void RadioGroupTypeOfDestinationClick();
  void RadioGroupPacketDataModeClick();
  // Leaving or clicking a destination list field: the entry is stored in its list.
  void StoreDestAddrInList();
  // Stations the address scanner found: each entry not yet in its list is added, and the
  // lists are saved.
  void AddScannedDestinations(const std::vector<std::string>& ipEntries, const std::vector<std::string>& macEntries);
  void ComboBoxDestAddrExit();
  void BtnClearDestListClick();
  void BtnSelectFileClick();
  void BtnSetModeForPktReceiverClick();
  void BtnDetermineMinDelayClick();
  // The minimal-delay test was closed: the receiver stops, and a found limit is stored
  // for the destination. Only once for each start of the test.
  void DetermineMinDelayFinished();
  // A click on the status bar: the gap check.
  void StatusBarClick();
  void BtnHelpClick() { ShowHelp(); }
  // Closing the window: a running sender stops, the adapter closes when idle.
  void FormClose();

  // --- State for other windows and tests ---
  bool SenderRunning() const override { return senderRunning_; }
  void SetLastSenderError(const std::string& text) override { lastSenderError_ = text; }
  void LockForSequence(bool locked) override;
  bool LoopbackTest() const { return run_.Settings.LoopbackTest; }
  // "IP-Ping" or "IP-UDP": the receiver offers no echo switch then.
  bool IpDestinationType() const override { return IpType(); }
  const std::string& LastSenderError() const override { return lastSenderError_; }
  uint32_t MinFramesPerSecond() const { return minFramesPerSecond_; }
  const std::string& DestinationText() const { return destinationText_; }
  const TMacAddress& DestMac() const { return run_.Settings.DestMac; }
  const TIpAddress& DestIp() const { return run_.Settings.DestIp; }
  uint32_t LoopsPerMicrosecond() const { return loopsPerMicrosecond_; }
  bool ReceiverStartedBySender() const { return receiverStartedBySender_; }
  bool UdpPortOpen() const { return udpSocket_ >= 0; }
  const std::string& TransferFile() const { return transferFile_; }
  void SetTransferFile(std::string path);
  const TAddrLimits& Limits() const { return limits_; }
  // The results of the minimal-delay test, read after it was shown (0: none).
  uint32_t DeterminedMinDelay = 0;
  uint32_t DeterminedMaxPacketLength = 0;
  TSendRun& Run() { return run_; }
  const TSendRun& Run() const { return run_; }
  uint32_t FramesSent() const override { return run_.FramesSent.load(); }
  uint32_t NextFrameNumber() const { return run_.NextFrameNumber.load(); }
  uint64_t BytesSent() const { return run_.BytesSent.load(); }

  // The send timer runs on the window thread (scheduler timer) instead of the pacing
  // thread. Not while sending.
  void UseWindowThreadPacing(bool on) { windowThreadPacing_ = on; }
  // Seeds the generator of random bursts and simulated loss.
  void SeedRandom(uint32_t seed) { run_.SeedRandom(seed); }
  // The iterations of the calibration run (tests keep it short).
  void SetCalibrationLoops(uint64_t loops) { calibrationLoops_ = loops; }
  // Waits with main-loop work going on (resolver, host names). Unset: WaitMilliseconds.
  std::function<void(uint32_t ms)> Wait;
  // Host-name look-up as ResolveHost gives it (network-order address, all ones when it
  // failed). Unset: ResolveHost.
  std::function<uint32_t(std::string_view name)> HostResolver;

  // The gauge colour for a network load in percent; the step of the interval's spin
  // box at a value (1 up to 10, 5 up to 30, 10 above). The spin boxes take their steps
  // from the model: the interval's follows its value, the packet length's is
  // SpinEditDeltaLenght.
  static Rgb LoadColor(double percent);
  static int SendDelayStep(int delay);
  Rgb GaugeColor() const { return GaugeNetworkLoad.Color(); }

  Timer* TimerStart() const { return timerStart_.get(); }
  Timer* TimerDisplay() const { return timerDisplay_.get(); }
  Timer* TimerStop() const { return timerStop_.get(); }
  const TPeriodicThread& PacingThread() const { return pacing_; }

 protected:
  void OnShow() override;

 private:
  // TSendRunEvents (called by the tick: on the pacing thread they are posted).
  void StopAfterCountReached() override;
  void FileFinished() override;
  void FileReadError() override;
  void FileProgress() override;
  void OnWindowThread(std::function<void()> fn);

  TDestinationType DestinationType() const;
  bool IpType() const { return DestinationType() != TDestinationType::Mac; }
  void ApplyDestinationType();
  void ApplyDataMode();
  void LockWindow(bool sending);
  // The steps of BtnStartSENDClick, in the order it takes them; a step that returns
  // false has already told the user why the sender does not start.
  bool TransferFileChosen();
  std::string TakeLoopbackDestination(bool ip);
  bool ResolveDestinationIp(const std::string& ipText);
  bool TakeUdpPort(TDestinationType type);
  bool FindDestinationMac(bool ip);
  void TakeFrameSettings(TDestinationType type, bool fileMode);
  bool OpenSenderAdapter();
  bool PrepareFirstFrame(bool fileMode);
  void WarnOfSimulatedLoss();
  void ArmStartDelay(bool fileMode);
  void MarkSenderRunning();
  void StartReceiverWithSender();
  void PublishLiveSettings();
  void ApplySendDelay();
  void ShowMinDelayAvailability();
  void StartSendTimer();
  void StopSendTimer();
  void LoadLists();
  // The lists are read before the first entry is added, so that a save never drops
  // the entries of a file not read yet.
  void EnsureListsLoaded();
  void SaveList(bool ipList);
  bool AddToList(ComboBox& list, const std::string& entry, bool ipList);
  std::optional<TIpAddress> ResolveNamedDestination(const std::string& text, std::string& name);
  void ShowLimit();
  void SetStatus(const std::string& text) { StatusBar.SetCaption(text); }
  void ShowFileProgress();
  void DoWait(uint32_t ms);
  std::string FileNameOnly() const;
  bool OpenUdpSocket();
  void CloseUdpSocket();
  std::string LogSource() const { return destinationText_; }

  Services services_;
  TCaptureAccess& access_;
  TFormConf& conf_;
  TSettings& settings_;
  TLocalNetwork& local_;
  TSequenceRunnerState& runner_;
  TDetermineDelayState& determineDelay_;
  std::string programDir_;
  TReceiverPort* receiver_ = nullptr;
  TTestJobsPort* jobs_ = nullptr;
  TMinDelayTestPort* minDelay_ = nullptr;
  TSingleTestsHost host_;
  bool activityShown_ = false;
  int activityPhase_ = 0;
  SettingsRegistration registration_;

  TSendRun run_;
  TArpResolver arp_;
  TPeriodicThread pacing_;
  bool windowThreadPacing_ = false;
  std::unique_ptr<Timer> timerSend_;
  std::unique_ptr<Timer> timerStart_;
  std::unique_ptr<Timer> timerDisplay_;
  std::unique_ptr<Timer> timerStop_;
  // Bumped at every start and stop, so that posts of an earlier run are dropped.
  uint64_t runGeneration_ = 0;
  std::shared_ptr<TFormSENDPkts*> alive_;
  std::atomic<bool> progressPending_{false};

  bool senderRunning_ = false;
  bool sequenceLock_ = false;
  bool receiverStartedBySender_ = false;
  uint32_t minFramesPerSecond_ = 0;
  uint32_t loopsPerMicrosecond_ = 1;
  uint64_t calibrationLoops_ = 100000000;
  std::string destinationText_ = "???";
  std::string lastSenderError_;
  std::string transferFile_;
  std::string lastValidSourceMac_;
  std::string lastValidDestMac_ = DefaultDestMac;
  int udpSocket_ = -1;
  TAddrLimits limits_;
  bool listsLoaded_ = false;
  // A list file that exists but could not be read is never overwritten.
  bool unreadableList_[2] = {false, false};  // MAC, IP
  bool unreadableLimits_ = false;
  bool determineMinDelayPending_ = false;
};

}  // namespace corv
