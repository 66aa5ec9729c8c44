#pragma once
// What the single tests reach outside themselves, one small port each: the main
// window, the network configuration, the frame-number log, the results log of a
// running sequence, the address scanner's table and the web pages of a test. The program implements them over
// its windows; a port not given is answered by TNoSingleTestsHost (nothing happens, no
// gateway, no MAC known).
//
// Window thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "frames/eth_addr.h"
#include "packet/frame_num_log_port.h"

namespace corv {

// The pictures of the main window's four big buttons during the animation.
enum class TButtonPicture : uint8_t { Normal, Green, Red, Grey };

struct TMainButtonPictures {
  TButtonPicture Sender = TButtonPicture::Normal;
  TButtonPicture Receiver = TButtonPicture::Normal;
  TButtonPicture Echo = TButtonPicture::Normal;
  TButtonPicture TestWithEcho = TButtonPicture::Normal;

  friend bool operator==(const TMainButtonPictures&, const TMainButtonPictures&) = default;
};

class TMainWindowPort {
 public:
  virtual ~TMainWindowPort() = default;
  // The four big buttons back to their idle pictures.
  virtual void ResetMainButtons() = 0;
  virtual void SetMainButtonPictures(const TMainButtonPictures& pictures) = 0;
  // The network configuration command, locked while sending.
  virtual void SetMainMenuLocked(bool locked) = 0;
  // The application's title (task bar).
  virtual void SetApplicationTitle(const std::string& title) = 0;
};

class TNetworkConfigPort {
 public:
  virtual ~TNetworkConfigPort() = default;
  // Shows the network configuration window and returns when it was closed (headless:
  // at once).
  virtual void ShowNetworkConfigModal() = 0;
  // Asks for the gateway's MAC address; whether it is known afterwards.
  virtual bool ResolveGateway() = 0;
};

class TResultsLogPort {
 public:
  virtual ~TResultsLogPort() = default;
  // A line of the results log of the running test sequence.
  virtual void AddResultLogLine(const std::string& line) = 0;
};

class TScannerPort {
 public:
  virtual ~TScannerPort() = default;
  // The MAC address the address scanner found for ip, if it did.
  virtual std::optional<TMacAddress> LookupScannedMac(const TIpAddress& ip) = 0;
};

class TResultsPagesPort {
 public:
  virtual ~TResultsPagesPort() = default;
  // Opens the window that stores the receiver's test as a web page and shows saved pages,
  // and returns when it was closed (headless: at once).
  virtual void ShowStoreResultsWindow() = 0;
};

// Every port answered with nothing: no window to tell, no gateway, no MAC known.
class TNoSingleTestsHost final : public TMainWindowPort,
                                 public TNetworkConfigPort,
                                 public TFrameNumLogPort,
                                 public TResultsLogPort,
                                 public TScannerPort,
                                 public TResultsPagesPort {
 public:
  void ResetMainButtons() override {}
  void SetMainButtonPictures(const TMainButtonPictures&) override {}
  void SetMainMenuLocked(bool) override {}
  void SetApplicationTitle(const std::string&) override {}
  void ShowNetworkConfigModal() override {}
  bool ResolveGateway() override { return false; }
  void ClearFrameNumLog(const std::string&) override {}
  void AddFrameNumLogLine(const std::string&) override {}
  void ShowFrameNumLog() override {}
  void AddResultLogLine(const std::string&) override {}
  std::optional<TMacAddress> LookupScannedMac(const TIpAddress&) override { return std::nullopt; }
  void ShowStoreResultsWindow() override {}

  // One shared instance: it has no state.
  static TNoSingleTestsHost& Instance();
};

// The host ports the single tests are given; each one is always set.
struct TSingleTestsHost {
  TMainWindowPort* Main = &TNoSingleTestsHost::Instance();
  TNetworkConfigPort* NetworkConfig = &TNoSingleTestsHost::Instance();
  TFrameNumLogPort* FrameNumLog = &TNoSingleTestsHost::Instance();
  TResultsLogPort* ResultsLog = &TNoSingleTestsHost::Instance();
  TScannerPort* Scanner = &TNoSingleTestsHost::Instance();
  TResultsPagesPort* ResultsPages = &TNoSingleTestsHost::Instance();
};

}  // namespace corv
