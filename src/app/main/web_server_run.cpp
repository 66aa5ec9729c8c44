#include "app/main/web_server_run.h"

#include <cstdio>

#include "app/main/headless_run.h"
#include "results/program_log.h"
#include "webserver/form_web_server.h"

namespace corv {

void WebServerJob::Prepare(CorvProgram& program) {
  program_ = &program;
  // A port from the command line serves this run only: the settings file keeps its own.
  if (options_.WebServerPort != 0) program.SetSaveSettingsAtClose(false);
}

int WebServerJob::AdapterRefused(const std::string& text) {
  return CannotStart(text);
}

void WebServerJob::Start(CorvStation& station, CorvProgram& program) {
  TFormWebServer& server = program.WebServerForm();
  if (options_.WebServerPort != 0) server.SpinEditPort.SetValue(options_.WebServerPort);
  server.ShowLogControls(true);
  // Every request line goes to the program log; the boxes a failed start shows went
  // there already, through the headless dialogs.
  server.OnWebLog = [](const std::string& line) { LogMessage(TLogEntryType::Prg_Status, "Webserver", line); };
  // A station that fetched the responder is an echo destination at once.
  subscription_ = server.Subscribe([this](Control* control, ControlChange change, int) {
    TFormWebServer& window = program_->WebServerForm();
    if (control != &window.ListBoxClientsAccessedMirrixExe || change != ControlChange::Items) return;
    if (!window.NewClients()) return;
    for (const std::string& client : window.ListBoxClientsAccessedMirrixExe.Lines()) {
      if (announced_.insert(client).second) std::printf("Client: %s\n", client.c_str());
    }
    std::fflush(stdout);
    window.AddClientsToDestinations();
  });
  const int port = server.SpinEditPort.Value();
  server.Show();
  if (!server.Listening()) {
    station.End(CannotStart("the web server could not listen on port " + std::to_string(port) +
                            " or its files are missing (the program log says which)"));
    return;
  }
  std::printf("Web server: serving %s on port %d\n", server.DownloadDir().c_str(), port);
  std::fflush(stdout);
}

std::optional<int> WebServerJob::Interrupted(int) {
  if (program_ && subscription_ != 0) program_->WebServerForm().Unsubscribe(subscription_);
  subscription_ = 0;
  return 0;
}

int RunWebServerCommand(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  HeadlessRun noWindows(station);
  WebServerJob job(options);
  return station.Run(noWindows, &job);
}

int WebServerJob::CannotStart(const std::string& reason) const {
  std::fprintf(stderr, "corv: the web server could not start: %s\n", reason.c_str());
  return 3;
}

}  // namespace corv
