#pragma once
// The echo-agent web server without windows (--web-server, headless): once start-up is
// through, the web server's window is "shown" (which starts the server on the stored
// port or on --port's), every request goes to the program log, and each station that
// fetches the responder becomes one of the sender's UDP echo destinations at once (what
// answering "Yes" to the window's closing question does). It serves until SIGINT or
// SIGTERM; the start parameters (ECHO, /INI:) work beside it.
// Exit codes: 0 after a signal, 3 with the reason on standard error when the server
// cannot start (a missing download file, a busy or forbidden port).
//
// Window thread only.
#include <optional>
#include <set>
#include <string>

#include "app/command_options.h"
#include "app/main/corv_station.h"

namespace corv {

class WebServerJob final : public StationJob {
 public:
  // options outlive the job.
  explicit WebServerJob(const CommandOptions& options) : options_(options) {}

  void Prepare(CorvProgram& program) override;
  int AdapterRefused(const std::string& text) override;
  void Start(CorvStation& station, CorvProgram& program) override;
  std::optional<int> Interrupted(int signal) override;

 private:
  int CannotStart(const std::string& reason) const;

  const CommandOptions& options_;
  CorvProgram* program_ = nullptr;
  int subscription_ = 0;
  std::set<std::string> announced_;  // the clients printed already
};

// The web server without windows; its exit code.
int RunWebServerCommand(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
