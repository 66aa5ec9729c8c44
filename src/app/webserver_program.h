#pragma once
// The echo-agent web server in the program: its window over libmicrohttpd, the sender's
// destination lists for the stations that fetched the responder, and the station's
// names for the information window.
//
// Window thread only.
#include <memory>
#include <string>

#include "common/services.h"
#include "config/settings.h"
#include "single/form_send_pkts.h"
#include "webserver/form_web_server.h"
#include "webserver/mhd_http_server.h"

namespace corv {

class TCorvWebServerHost final : public TWebServerHost {
 public:
  explicit TCorvWebServerHost(TFormSENDPkts& sender) : sender_(sender) {}

  void AddSenderIpDestinations(const std::vector<std::string>& addresses) override;
  std::string ComputerName() const override;
  std::string UserName() const override;
  std::string DomainOrWorkgroup() const override;
  TIPInfo Adapters() const override;
  std::string LocalAddressList() const override;
  std::string SocketLibraryText() const override;

 private:
  TFormSENDPkts& sender_;
};

class TCorvWebServer {
 public:
  // programDir ends with "/"; the request log file is the program's name with ".log".
  TCorvWebServer(const Services& services, TFormSENDPkts& sender, TSettings& settings, const std::string& programDir);
  ~TCorvWebServer();

  TFormWebServer& Window() { return *window_; }
  // The main window's command: the log controls as the settings say, then the window
  // (its first showing starts the server).
  void ShowWindow(bool showLog);
  // The program's end: the server stops and its connections close.
  void Stop();

  static constexpr const char* kLogFileName = "corv.log";

 private:
  TCorvWebServerHost host_;
  std::unique_ptr<TMhdHttpServer> http_;
  std::unique_ptr<TFormWebServer> window_;
  SettingsRegistration settings_;
};

}  // namespace corv
