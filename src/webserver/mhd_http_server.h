#pragma once
// The web server's HTTP server on libmicrohttpd. The library runs its own thread (epoll);
// that thread serves the files of the document folder by itself, confined to the folder
// (see document_paths.h), and hands everything the window must know to the window thread
// through the scheduler. An accepted form POST is held (its connection suspended, never
// the library's thread) until the window answers it.
//
// Bounds: a connection limit with a per-address share of it, an idle time-out, a memory
// limit per connection, and a limit on announced POST bodies (413 before a byte is read).
//
// Window thread: the THttpServer calls. The static members: any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/scheduler.h"
#include "webserver/http_server.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace corv {

class TMhdHttpServer final : public THttpServer {
 public:
  // Memory of one connection (request line, headers, read and write buffers).
  static constexpr std::size_t kConnectionMemoryLimit = 32 * 1024;

  explicit TMhdHttpServer(Scheduler& scheduler);
  ~TMhdHttpServer() override;
  TMhdHttpServer(const TMhdHttpServer&) = delete;
  TMhdHttpServer& operator=(const TMhdHttpServer&) = delete;

  void SetEvents(THttpServerEvents* events) override;
  bool Start(const THttpServerConfig& config, std::string& error) override;
  void Stop() override;
  bool Listening() const override { return daemon_ != nullptr; }
  int ClientCount() const override { return clients_.load(); }
  void Answer(uint64_t connectionId, int status, const std::string& contentType, const std::string& body) override;

  // How many connections one peer address may hold at once: a quarter of the limit (at
  // least one), so that one host of slow clients leaves room for the others.
  static unsigned PerAddressLimit(unsigned maxConnections);

  // "libmicrohttpd " and the library's version ("libmicrohttpd 0.9.75").
  static std::string LibraryVersion();

 private:
  struct TConnection;
  struct TGate;
  class Callbacks;
  friend class Callbacks;

  // Posts fn to the window thread; it runs there only while this server object lives and
  // the run that posted it has not been stopped. Any thread.
  void PostEvent(std::function<void(THttpServerEvents&)> fn);

  Scheduler& scheduler_;
  // What the posted events check on the window thread before they run.
  std::shared_ptr<TGate> gate_;
  MHD_Daemon* daemon_ = nullptr;
  THttpServerConfig config_;
  std::string documentDirRealPath_;
  uint64_t run_ = 0;               // written only while no library thread runs
  uint64_t nextConnectionId_ = 1;  // library thread
  std::atomic<int> clients_{0};
  // Held while posting, so that ServerStarted goes before anything the new run posts.
  std::mutex postMutex_;
  // Guards the POST connections waiting for their answer and stopping_.
  std::mutex pendingMutex_;
  std::map<uint64_t, TConnection*> pending_;
  bool stopping_ = false;
};

}  // namespace corv
