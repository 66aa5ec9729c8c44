#pragma once
// An HTTP server without sockets for the web server window's tests: it records the
// configurations it was started with and the answers it was given, can be told to fail
// the next starts, and lets the test fire the events a real server would report.
// Started and stopped are posted to the scheduler, as the real server posts them; the
// request events are delivered at once, on the test's (the window's) thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/scheduler.h"
#include "common/text.h"
#include "webserver/http_server.h"

namespace corv::testing {

class FakeHttpServer final : public THttpServer {
 public:
  struct TAnswer {
    uint64_t ConnectionId;
    int Status;
    std::string ContentType;
    std::string Body;
  };

  explicit FakeHttpServer(Scheduler& scheduler) : scheduler_(scheduler) {}

  void SetEvents(THttpServerEvents* events) override { events_ = events; }
  bool Start(const THttpServerConfig& config, std::string& error) override {
    Starts.push_back(config);
    if (FailStarts > 0) {
      --FailStarts;
      error = "EADDRINUSE: Address already in use";
      return false;
    }
    listening_ = true;
    scheduler_.Post([this] {
      if (events_) events_->ServerStarted();
    });
    return true;
  }
  void Stop() override {
    if (!listening_) return;
    listening_ = false;
    clients_.clear();
    scheduler_.Post([this] {
      if (events_) events_->ServerStopped();
    });
  }
  bool Listening() const override { return listening_; }
  int ClientCount() const override { return static_cast<int>(clients_.size()); }
  void Answer(uint64_t connectionId, int status, const std::string& contentType, const std::string& body) override {
    Answers.push_back({connectionId, status, contentType, body});
  }

  // --- what the test makes happen ---

  // A client connects from peer; its connection id.
  uint64_t Connect(const std::string& peer) {
    const THttpConnectionInfo info{nextId_++, peer};
    clients_[info.Id] = info;
    events_->ClientConnect(info, ClientCount());
    return info.Id;
  }
  void Disconnect(uint64_t id) {
    const THttpConnectionInfo info = clients_.at(id);
    events_->ClientDisconnect(info, ClientCount());
    clients_.erase(id);
  }
  void Get(const std::string& path, const std::string& peer = "10.0.0.5") {
    events_->GetDocument(Request("GET", path, peer));
  }
  void Head(const std::string& path, const std::string& peer = "10.0.0.5") {
    events_->HeadDocument(Request("HEAD", path, peer));
  }
  // A POST on connection id; accepted as the real server decides, from the paths the
  // window gave at its last start (the path without its query, without regard to case).
  void Post(uint64_t id, const std::string& path, uint64_t contentLength) {
    THttpRequest request{clients_.at(id), "POST", path, contentLength};
    const std::string bare = path.substr(0, path.find('?'));
    bool accepted = false;
    for (const std::string& p : Starts.empty() ? std::vector<std::string>{} : Starts.back().PostPaths) {
      accepted = accepted || EqualsNoCase(p, bare);
    }
    events_->PostDocument(request, accepted);
  }
  void Data(uint64_t id, const std::string& bytes) { events_->PostedData(clients_.at(id), bytes); }

  std::vector<THttpServerConfig> Starts;
  int FailStarts = 0;
  std::vector<TAnswer> Answers;
  THttpServerEvents* Events() const { return events_; }

 private:
  THttpRequest Request(const std::string& method, const std::string& path, const std::string& peer) {
    return THttpRequest{{nextId_++, peer}, method, path, 0};
  }

  Scheduler& scheduler_;
  THttpServerEvents* events_ = nullptr;
  bool listening_ = false;
  uint64_t nextId_ = 1;
  std::map<uint64_t, THttpConnectionInfo> clients_;
};

}  // namespace corv::testing
