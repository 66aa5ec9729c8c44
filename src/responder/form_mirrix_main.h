#pragma once
// The responder's main window ("Corvameter UDP Echo"): the UDP port, the drop and delay
// settings, start and stop, the echo counters and rates, and the information window.
// Settings live in MIRRIX.INI, events in MIRRIX_LOG.TXT, both in the program folder.
//
// The datagrams themselves are handled by the EchoEngine on the UDP server's receiving
// thread; this window only sets it up, mirrors its settings into it and shows what it
// counted, on its own timers.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/form.h"
#include "common/ip_info.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "responder/autostart.h"
#include "responder/delay_wait.h"
#include "responder/echo_engine.h"
#include "responder/form_info.h"
#include "responder/mirrix_log.h"
#include "responder/udp_server.h"

namespace corv {

// What the window works with. Left empty, the real ones are used.
struct MirrixSetup {
  std::string ProgramDir;         // ends with "/"
  std::vector<std::string> Args;  // the start parameters ("GO")
  UdpServer* Server = nullptr;    // default: a PosixUdpServer
  DelayWait* Wait = nullptr;      // default: sleeping on the receiving thread by the window's clock
  std::string AutostartFolder = Autostart::kMachineFolder;
  std::string ProgramPath;            // for the autostart entry; default: this executable
  std::function<TIPInfo()> Adapters;  // default: the station's adapters
};

// The pictures of BtnStartStop.
enum class ArrowPicture { InOut, Out, In };

class TFormCorvameterMirrix_Main final : public Form {
 public:
  static constexpr const char* kApplicationTitle = "Corvameter UDP Echo Client";
  static constexpr const char* kSettingsFileName = "MIRRIX.INI";
  static constexpr uint32_t kDisplayInterval = 1000;  // TimerWinSockStat, ms
  // How often the notes of the receiving thread reach the labels.
  static constexpr uint32_t kThreadTextsInterval = 100;
  static constexpr int kPanelBottomWidth = 340;
  static constexpr int kPanelEchoDelayWidth = 260;
  static constexpr int kHintHidePause = 6000;  // ms a hint stays
  // Colours of the status light's pictures 0 (off), 1 and 2.
  static constexpr Rgb kLedColors[3] = {0x808080, 0x00C000, 0x006000};

  // Runs FormCreate and loads the settings. The window's timers run on services'
  // scheduler, its log and delays on its clock, its error boxes go to its dialogs.
  TFormCorvameterMirrix_Main(const Services& services, MirrixSetup setup);
  // Runs FormDestroy (the settings are written).
  ~TFormCorvameterMirrix_Main() override;

  SpinEdit SpinEditUDPPort;
  SpinEdit SpinEditPercentageOfDelayedPackets;
  SpinEdit SpinEditMinEchoDelay;
  SpinEdit SpinEditMaxEchoDelay;
  SpinEdit SpinEditDropPacketsPercentage;
  Button BtnStartStop;
  Button BtnShowDelayConfig;
  Button BtnInfo;
  Label LblLastPacketInfo;
  Label LblLastPacketInfo2;
  Label LblDelay;
  Label LblValuesPerSecond;
  Label LblProcessedCounter;
  Label LblIgnoredCounter;
  Label ImageLED;  // a round light in the colour of its picture

  TFormInfo FormInfo;

  // --- handlers and operations ---
  // Stops echoing if it runs, pauses 500 ms with the window responsive and writes the
  // closing lines. Runs once; later calls do nothing.
  void FormClose();
  void BtnStartStopClick();
  bool OpenWinsock();
  void CloseWinsock();
  void TimerWinSockStatTimer();
  // Hands the notes of the receiving thread to LblLastPacketInfo2 and LblDelay.
  void TimerThreadTextsTimer();
  void BtnShowDelayConfigClick();
  void SpinEditMinEchoDelayChange();
  void SpinEditMaxEchoDelayChange();
  void BtnInfoClick();
  // Any failure that reaches the application: logged, never shown.
  void ApplicationException(const std::string& description);
  void ApplicationMinimize();
  void ApplicationRestore();
  bool HasGoParameter() const;
  void WriteLog(const std::string& message) const { log_.WriteLog(message); }
  void ResetCounters();
  void UpdateDisplay();

  // --- state ---
  bool Active() const { return active_; }
  bool Minimized() const { return minimized_; }
  bool Closed() const { return closed_; }
  // The taskbar text.
  const std::string& ApplicationTitle() const { return applicationTitle_; }
  int LedPicture() const { return ledPicture_; }
  ArrowPicture BtnStartStopPicture() const { return arrowPicture_; }
  bool PanelEchoDelayVisible() const { return panelEchoDelayVisible_; }
  // "<sender address>   Size: <length>"; empty until a datagram was echoed.
  std::string LastPacketText() const;
  bool DisplayTimerActive() const { return timerWinSockStat_->Active(); }
  EchoEngine& Engine() { return engine_; }
  const MirrixLog& Log() const { return log_; }
  const std::string& SettingsPath() const { return settingsPath_; }
  // Why the last OpenWinsock failed; empty after success.
  const std::string& OpenError() const { return openError_; }

  // The view's hooks: pictures, the delay panel or the taskbar text changed; the
  // window is to be minimized.
  std::function<void()> OnViewChange;
  std::function<void()> OnMinimizeRequest;
  // Called after every display tick (a headless run writes its status line there).
  std::function<void()> OnDisplayUpdate;

 protected:
  // FormShow.
  void OnShow() override;

 private:
  void FormCreate();
  void FormDestroy();
  void LoadSettings();
  void PushSettings();
  void ShowTitleForState();
  void UpdateDisplayWith(uint32_t intervalCount, uint32_t intervalBytes);
  void SetLedPicture(int picture);
  void ViewChanged() const {
    if (OnViewChange) OnViewChange();
  }

  Services services_;
  MirrixSetup setup_;
  std::unique_ptr<UdpServer> ownServer_;
  std::unique_ptr<DelayWait> ownWait_;
  UdpServer* server_;
  EchoEngine engine_;
  MirrixLog log_;
  std::string settingsPath_;
  std::unique_ptr<Timer> timerWinSockStat_;
  std::unique_ptr<Timer> timerThreadTexts_;

  std::string applicationTitle_ = kApplicationTitle;
  std::string openError_;
  bool active_ = false;
  bool minimized_ = false;
  bool closed_ = false;
  bool loading_ = false;
  bool panelEchoDelayVisible_ = true;  // as laid out; FormShow hides it
  int ledPicture_ = 0;
  ArrowPicture arrowPicture_ = ArrowPicture::InOut;
  uint8_t tick_ = 0;
  EchoNote shownNote_;
  int shownDelay_ = -1;
};

}  // namespace corv
