#include "webserver/mhd_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <string.h>  // strerrordesc_np
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "common/error_names.h"
#include "webserver/document_paths.h"

namespace corv {

// Read and written on the window thread only: by Start, Stop, SetEvents, the destructor
// and the posted events themselves.
struct TMhdHttpServer::TGate {
  bool Alive = true;
  uint64_t Run = 0;  // the run whose events may still be delivered
  THttpServerEvents* Events = nullptr;
};

// One client connection, from the library's connect notification to its close
// notification (the connection's socket context; each request's context too).
struct TMhdHttpServer::TConnection {
  THttpConnectionInfo Info;
  MHD_Connection* Mhd = nullptr;
  // The request in progress: library thread only.
  std::string RawUri;
  bool InRequest = false;
  bool Accepted = false;  // a form POST whose body is being taken
  // A form POST waiting for its answer: guarded by pendingMutex_ while in pending_.
  bool Suspended = false;
  bool Answered = false;
  int Status = 0;
  std::string ContentType;
  std::string Body;
};

namespace {

constexpr const char* kNotFoundPage =
    "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>"
    "<p>The requested document was not found on this server.</p></body></html>";
constexpr const char* kMethodNotAllowedPage =
    "<html><head><title>405 Method Not Allowed</title></head><body><h1>Method Not Allowed</h1>"
    "<p>This server answers GET, HEAD and POST.</p></body></html>";
constexpr const char* kLengthRequiredPage =
    "<html><head><title>411 Length Required</title></head><body><h1>Length Required</h1>"
    "<p>A form is accepted only with its length announced.</p></body></html>";
constexpr const char* kTooLargePage =
    "<html><head><title>413 Content Too Large</title></head><body><h1>Content Too Large</h1>"
    "<p>The form is larger than this server accepts.</p></body></html>";
constexpr const char* kBadRequestPage =
    "<html><head><title>400 Bad Request</title></head><body><h1>Bad Request</h1></body></html>";

std::string ErrnoText(int code) {
  const char* text = strerrordesc_np(code);
  return ErrorCodeName(code) + " (" + (text != nullptr ? text : "unknown error") + ")";
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string ContentTypeOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "htm" || extension == "html") return "text/html";
  if (extension == "bmp") return "image/bmp";
  return "application/octet-stream";  // "exe" and everything else
}

// An answer from memory (copied by the library).
MHD_Result QueueBuffer(MHD_Connection* connection, unsigned status, const std::string& contentType,
                       const std::string& body, const char* allow = nullptr) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.c_str());
  if (allow != nullptr) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
  const MHD_Result result = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return result;
}

MHD_Result QueuePage(MHD_Connection* connection, unsigned status, const char* page, const char* allow = nullptr) {
  return QueueBuffer(connection, status, "text/html", page, allow);
}

// Strictly digits, no sign, no overflow.
bool ParseLength(const char* text, uint64_t& value) {
  if (text == nullptr || *text == '\0') return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

std::string PeerText(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "";
  char text[INET6_ADDRSTRLEN] = {};
  if (info->client_addr->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(info->client_addr);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
  } else if (info->client_addr->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(info->client_addr);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

// The library's callbacks. They run on the library's thread; none lets an exception out.
class TMhdHttpServer::Callbacks {
 public:
  static void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                               MHD_ConnectionNotificationCode code) noexcept {
    auto& self = *static_cast<TMhdHttpServer*>(cls);
    try {
      if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto owned = std::make_unique<TConnection>();
        owned->Info.Id = self.nextConnectionId_++;
        owned->Info.PeerAddress = PeerText(connection);
        owned->Mhd = connection;
        // From here the close notification frees it and counts it out.
        TConnection* conn = owned.release();
        *socketContext = conn;
        const int count = ++self.clients_;
        self.PostEvent([info = conn->Info, count](THttpServerEvents& events) { events.ClientConnect(info, count); });
        return;
      }
      auto* conn = static_cast<TConnection*>(*socketContext);
      if (conn == nullptr) return;
      *socketContext = nullptr;
      {
        std::lock_guard lock(self.pendingMutex_);
        self.pending_.erase(conn->Info.Id);
      }
      const int count = self.clients_--;
      std::unique_ptr<TConnection> owned(conn);
      self.PostEvent([info = conn->Info, count](THttpServerEvents& events) { events.ClientDisconnect(info, count); });
    } catch (...) {
      // Nothing to undo: a lost event leaves the window's count one off, never a
      // dangling connection.
    }
  }

  // Called once per request with the request target exactly as sent, before the library
  // splits off the query and decodes it. Its result becomes the request's context.
  static void* UriLog(void* cls, const char* uri, MHD_Connection* connection) noexcept {
    (void)cls;
    try {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
      auto* conn = info != nullptr ? static_cast<TConnection*>(info->socket_context) : nullptr;
      if (conn == nullptr) return nullptr;
      conn->RawUri = uri != nullptr ? uri : "";
      conn->InRequest = false;
      conn->Accepted = false;
      return conn;
    } catch (...) {
      return nullptr;
    }
  }

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* uploadData, size_t* uploadDataSize,
                           void** requestContext) noexcept {
    (void)url;
    (void)version;
    auto& self = *static_cast<TMhdHttpServer*>(cls);
    try {
      auto* conn = static_cast<TConnection*>(*requestContext);
      if (conn == nullptr) return MHD_NO;
      if (!conn->InRequest) {
        conn->InRequest = true;
        return FirstCall(self, *conn, connection, method != nullptr ? method : "");
      }
      if (!conn->Accepted) {
        // Only an accepted form gets this far; anything else is dropped unread.
        *uploadDataSize = 0;
        return MHD_NO;
      }
      if (*uploadDataSize != 0) {
        self.PostEvent([info = conn->Info, bytes = std::string(uploadData, *uploadDataSize)](
                           THttpServerEvents& events) { events.PostedData(info, bytes); });
        *uploadDataSize = 0;
        return MHD_YES;
      }
      return BodyComplete(self, *conn, connection);
    } catch (...) {
      return MHD_NO;  // the library closes the connection
    }
  }

  static void Completed(void* cls, MHD_Connection* connection, void** requestContext,
                        MHD_RequestTerminationCode code) noexcept {
    (void)connection;
    (void)code;
    auto& self = *static_cast<TMhdHttpServer*>(cls);
    auto* conn = static_cast<TConnection*>(*requestContext);
    *requestContext = nullptr;
    if (conn == nullptr) return;
    {
      std::lock_guard lock(self.pendingMutex_);
      self.pending_.erase(conn->Info.Id);
      conn->Suspended = false;
      conn->Answered = false;
      conn->Status = 0;
      std::string().swap(conn->ContentType);
      std::string().swap(conn->Body);
    }
    std::string().swap(conn->RawUri);
    conn->InRequest = false;
    conn->Accepted = false;
  }

 private:
  static MHD_Result FirstCall(TMhdHttpServer& self, TConnection& conn, MHD_Connection* connection,
                              const std::string& method) {
    THttpRequest request;
    request.Connection = conn.Info;
    request.Method = method;
    request.Path = conn.RawUri;
    const bool isGet = method == MHD_HTTP_METHOD_GET;
    if (isGet || method == MHD_HTTP_METHOD_HEAD) {
      self.PostEvent([request, isGet](THttpServerEvents& events) {
        isGet ? events.GetDocument(request) : events.HeadDocument(request);
      });
      return ServeFile(self, connection, conn.RawUri);
    }
    if (method != MHD_HTTP_METHOD_POST) {
      return QueuePage(connection, MHD_HTTP_METHOD_NOT_ALLOWED, kMethodNotAllowedPage, "GET, HEAD, POST");
    }

    const char* lengthText = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char* transferEncoding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    uint64_t length = 0;
    const bool lengthValid = ParseLength(lengthText, length);
    if (lengthValid) request.ContentLength = length;
    const std::string path = RequestPathWithoutQuery(conn.RawUri);
    const bool accepted = std::any_of(self.config_.PostPaths.begin(), self.config_.PostPaths.end(),
                                      [&](const std::string& p) { return EqualNoCase(p, path); });
    self.PostEvent([request, accepted](THttpServerEvents& events) { events.PostDocument(request, accepted); });
    if (!accepted) return QueuePage(connection, MHD_HTTP_NOT_FOUND, kNotFoundPage);
    // Only a plainly announced length is taken: a chunked body could grow past any bound.
    if (lengthText == nullptr || transferEncoding != nullptr) {
      return QueuePage(connection, MHD_HTTP_LENGTH_REQUIRED, kLengthRequiredPage);
    }
    if (!lengthValid) return QueuePage(connection, MHD_HTTP_BAD_REQUEST, kBadRequestPage);
    // Answered before the body is read; the library then closes the connection.
    if (length > self.config_.MaxPostBytes) return QueuePage(connection, MHD_HTTP_CONTENT_TOO_LARGE, kTooLargePage);
    conn.Accepted = true;
    std::lock_guard lock(self.pendingMutex_);
    self.pending_[conn.Info.Id] = &conn;
    return MHD_YES;
  }

  // The whole body is in: the window's answer goes out when it is there; otherwise the
  // connection is parked until Answer resumes it (its call comes back here).
  static MHD_Result BodyComplete(TMhdHttpServer& self, TConnection& conn, MHD_Connection* connection) {
    int status = 0;
    std::string contentType;
    std::string body;
    {
      std::lock_guard lock(self.pendingMutex_);
      if (!conn.Answered) {
        // Stopping, or the connection is no longer waiting for an answer: close it.
        if (self.stopping_ || self.pending_.count(conn.Info.Id) == 0) return MHD_NO;
        conn.Suspended = true;
        // Under the lock, so that Answer cannot resume before this suspension.
        MHD_suspend_connection(connection);
        return MHD_YES;
      }
      status = conn.Status;
      contentType = std::move(conn.ContentType);
      body = std::move(conn.Body);
      self.pending_.erase(conn.Info.Id);
    }
    return QueueBuffer(connection, static_cast<unsigned>(status), contentType, body);
  }

  static MHD_Result ServeFile(TMhdHttpServer& self, MHD_Connection* connection, const std::string& rawUri) {
    const TDocumentPath document = ResolveDocumentPath(self.documentDirRealPath_, rawUri, self.config_.DefaultDocument);
    if (!document.Found()) return QueuePage(connection, MHD_HTTP_NOT_FOUND, kNotFoundPage);
    // The resolved path has no symbolic link left; O_NOFOLLOW refuses one put there since.
    const int fd = ::open(document.RealPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return QueuePage(connection, MHD_HTTP_NOT_FOUND, kNotFoundPage);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return QueuePage(connection, MHD_HTTP_NOT_FOUND, kNotFoundPage);
    }
    // The response owns the descriptor from here on and closes it.
    MHD_Response* response = MHD_create_response_from_fd64(static_cast<uint64_t>(info.st_size), fd);
    if (response == nullptr) {
      ::close(fd);
      return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, ContentTypeOf(document.RealPath).c_str());
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
  }
};

TMhdHttpServer::TMhdHttpServer(Scheduler& scheduler) : scheduler_(scheduler), gate_(std::make_shared<TGate>()) {}

TMhdHttpServer::~TMhdHttpServer() {
  Stop();
  gate_->Alive = false;
}

void TMhdHttpServer::SetEvents(THttpServerEvents* events) {
  gate_->Events = events;
}

unsigned TMhdHttpServer::PerAddressLimit(unsigned maxConnections) {
  return std::max(1u, maxConnections / 4);
}

std::string TMhdHttpServer::LibraryVersion() {
  const char* version = MHD_get_version();
  return std::string("libmicrohttpd ") + (version != nullptr ? version : "?");
}

void TMhdHttpServer::PostEvent(std::function<void(THttpServerEvents&)> fn) {
  std::lock_guard lock(postMutex_);
  scheduler_.Post([gate = gate_, run = run_, fn = std::move(fn)] {
    if (gate->Alive && gate->Run == run && gate->Events != nullptr) fn(*gate->Events);
  });
}

bool TMhdHttpServer::Start(const THttpServerConfig& config, std::string& error) {
  error.clear();
  if (daemon_ != nullptr) {
    error = "The web server is already listening";
    return false;
  }
  std::unique_ptr<char, decltype(&std::free)> folder(::realpath(config.DocumentDir.c_str(), nullptr), &std::free);
  if (!folder) {
    error = "Document folder \"" + config.DocumentDir + "\" not found: " + ErrnoText(errno);
    return false;
  }
  struct stat folderInfo {};
  if (::stat(folder.get(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    error = "Document folder \"" + config.DocumentDir + "\" is no folder";
    return false;
  }
  if (config.MaxConnections == 0) {
    error = "The connection limit must be at least 1";
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(config.Port);
  if (::inet_pton(AF_INET, config.ListenAddress.c_str(), &address.sin_addr) != 1) {
    error = "Invalid listening address \"" + config.ListenAddress + "\" (an IPv4 address is expected)";
    return false;
  }
  const std::string where = config.ListenAddress + ":" + std::to_string(config.Port);

  // The listening socket is ours, so that a busy or forbidden port is reported with its
  // own error code; the library takes it over (and closes it when stopped).
  const int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd < 0) {
    error = "Cannot open a socket for " + where + ": " + ErrnoText(errno);
    return false;
  }
  const int on = 1;
  // A restart right after a stop must not fail on connections still in TIME_WAIT; a port
  // another program listens on stays refused.
  ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd, SOMAXCONN) != 0) {
    const int code = errno;
    ::close(listenFd);
    error = "Cannot listen on " + where + ": " + ErrnoText(code);
    return false;
  }

  struct stat socketInfo {};
  ::fstat(listenFd, &socketInfo);

  config_ = config;
  documentDirRealPath_ = folder.get();
  {
    std::lock_guard lock(pendingMutex_);
    stopping_ = false;
    pending_.clear();
  }
  ++run_;
  gate_->Run = run_;
  const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
  // Held until ServerStarted is posted: the new run's first events wait for it.
  std::lock_guard postLock(postMutex_);
  daemon_ = MHD_start_daemon(flags, config.Port, nullptr, nullptr, &Callbacks::Access, this, MHD_OPTION_LISTEN_SOCKET,
                             listenFd, MHD_OPTION_CONNECTION_LIMIT, config.MaxConnections,
                             MHD_OPTION_PER_IP_CONNECTION_LIMIT, PerAddressLimit(config.MaxConnections),
                             MHD_OPTION_CONNECTION_TIMEOUT, config.ConnectionTimeoutSeconds,
                             MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemoryLimit, MHD_OPTION_NOTIFY_CONNECTION,
                             &Callbacks::NotifyConnection, this, MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::UriLog, this,
                             MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    // The library leaves the socket open on some of its failures and closes it on others:
    // close it when the descriptor still is that socket (its number may be in use anew).
    struct stat after {};
    if (::fstat(listenFd, &after) == 0 && after.st_dev == socketInfo.st_dev && after.st_ino == socketInfo.st_ino) {
      ::close(listenFd);
    }
    error = "Cannot start the HTTP server on " + where + " (" + LibraryVersion() + ")";
    return false;
  }
  scheduler_.Post([gate = gate_] {
    if (gate->Alive && gate->Events != nullptr) gate->Events->ServerStarted();
  });
  return true;
}

void TMhdHttpServer::Stop() {
  if (daemon_ == nullptr) return;
  {
    // The library must not be stopped with suspended connections: resume them; their
    // requests then end without an answer, and no new one is parked.
    std::lock_guard lock(pendingMutex_);
    stopping_ = true;
    for (auto& [id, conn] : pending_) {
      if (conn->Suspended) {
        conn->Suspended = false;
        MHD_resume_connection(conn->Mhd);
      }
    }
    pending_.clear();
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  // What the stopped run posted and is still queued is dropped.
  ++run_;
  gate_->Run = run_;
  scheduler_.Post([gate = gate_] {
    if (gate->Alive && gate->Events != nullptr) gate->Events->ServerStopped();
  });
}

void TMhdHttpServer::Answer(uint64_t connectionId, int status, const std::string& contentType,
                            const std::string& body) {
  std::lock_guard lock(pendingMutex_);
  const auto it = pending_.find(connectionId);
  if (it == pending_.end()) return;
  TConnection& conn = *it->second;
  if (conn.Answered) return;
  conn.Answered = true;
  // A status line the library cannot write would lose the answer altogether.
  conn.Status = status >= 100 && status <= 599 ? status : MHD_HTTP_INTERNAL_SERVER_ERROR;
  conn.ContentType = contentType;
  conn.Body = body;
  if (conn.Suspended) {
    conn.Suspended = false;
    MHD_resume_connection(conn.Mhd);
  }
}

}  // namespace corv
