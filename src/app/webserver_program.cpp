/*
 * TCorvWebServerHost answers the web server window's questions about the station through the
 * common host-name functions and hands addresses to the sender's destination list. TCorvWebServer
 * owns the HTTP server, the window built over it and the host, and registers the window with the
 * settings; its destructor undoes these in reverse.
 */
#include "app/webserver_program.h"

#include <sys/utsname.h>

#include "common/host_names.h"
#include "config/host_resolve.h"

namespace corv {

void TCorvWebServerHost::AddSenderIpDestinations(const std::vector<std::string>& addresses) {
  // The addresses go in with an empty second list.
  sender_.AddScannedDestinations(addresses, {});
}

std::string TCorvWebServerHost::ComputerName() const {
  return corv::ComputerName();
}

std::string TCorvWebServerHost::UserName() const {
  return corv::UserName();
}

std::string TCorvWebServerHost::DomainOrWorkgroup() const {
  return corv::DomainOrWorkgroup();
}

TIPInfo TCorvWebServerHost::Adapters() const {
  // Always an empty TIPInfo.
  return TIPInfo();
}

std::string TCorvWebServerHost::LocalAddressList() const {
  return corv::LocalAddressList();
}

// The system's sockets and the HTTP library behind the server, in the place where the
// information window names the socket library and its state.
std::string TCorvWebServerHost::SocketLibraryText() const {
  utsname name{};
  std::string kernel = "Linux";
  // If uname fails, the text starts with plain "Linux"; otherwise it starts with the system name
  // and release, joined by a space.
  if (uname(&name) == 0) kernel = std::string(name.sysname) + " " + name.release;
  return kernel + "   " + TMhdHttpServer::LibraryVersion() + "   Running";
}

TCorvWebServer::TCorvWebServer(const Services& services, TFormSENDPkts& sender, TSettings& settings,
                               const std::string& programDir)
    : host_(sender), http_(std::make_unique<TMhdHttpServer>(services.scheduler)) {
  // Built after http_ because it takes *http_; with programDir "/opt/corv/" the log is
  // "/opt/corv/corv.log".
  window_ = std::make_unique<TFormWebServer>(services, host_, *http_, programDir, programDir + kLogFileName);
  SettingsClient client;
  client.Window = window_.get();
  settings_ = settings.Register(window_->Name(), std::move(client));
}

TCorvWebServer::~TCorvWebServer() {
  // Order matters: the settings registration goes first, so settings no longer reach the window;
  // then the server stops; then the window is destroyed before the server it refers to.
  settings_.Reset();
  Stop();
  window_.reset();
  http_.reset();
}

void TCorvWebServer::ShowWindow(bool showLog) {
  window_->ShowLogControls(showLog);
  window_->BringToFront();
}

void TCorvWebServer::Stop() {
  // Stops only a listening server, so the destructor's call after an explicit Stop does nothing.
  if (http_ && http_->Listening()) http_->Stop();
}

}  // namespace corv
