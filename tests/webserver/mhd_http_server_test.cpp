// The HTTP server on libmicrohttpd, for real on 127.0.0.1: curl and raw sockets as
// clients, the events pumped from virtual time's posted work as the window thread would.
#include "webserver/mhd_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/virtual_time.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFormPath = "/cgi-bin/cgifrm1.exe";
// How long a test waits for something that should happen at once; not a timing claim.
constexpr auto kPatience = std::chrono::seconds(15);

// What the window would have been told, in order.
struct Event {
  std::string Kind;  // "Started", "Stopped", "Connect", "Disconnect", "Head", "Get", "Post", "Data"
  THttpConnectionInfo Connection;
  THttpRequest Request;
  bool Accepted = false;
  std::string Bytes;
  int Count = 0;
};

class RecordingEvents final : public THttpServerEvents {
 public:
  void ServerStarted() override { Add("Started"); }
  void ServerStopped() override { Add("Stopped"); }
  void ClientConnect(const THttpConnectionInfo& c, int count) override { Add("Connect", c).Count = count; }
  void ClientDisconnect(const THttpConnectionInfo& c, int count) override { Add("Disconnect", c).Count = count; }
  void HeadDocument(const THttpRequest& r) override { Add("Head", r.Connection).Request = r; }
  void GetDocument(const THttpRequest& r) override { Add("Get", r.Connection).Request = r; }
  void PostDocument(const THttpRequest& r, bool accepted) override {
    Event& e = Add("Post", r.Connection);
    e.Request = r;
    e.Accepted = accepted;
  }
  void PostedData(const THttpConnectionInfo& c, const std::string& bytes) override { Add("Data", c).Bytes = bytes; }

  std::vector<Event> All;
  std::vector<Event> Of(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : All)
      if (e.Kind == kind) out.push_back(e);
    return out;
  }
  std::string DataOf(uint64_t id) const {
    std::string out;
    for (const Event& e : All)
      if (e.Kind == "Data" && e.Connection.Id == id) out += e.Bytes;
    return out;
  }

 private:
  Event& Add(const std::string& kind, const THttpConnectionInfo& connection = {}) {
    Event& e = All.emplace_back();
    e.Kind = kind;
    e.Connection = connection;
    return e;
  }
};

// A free TCP port on 127.0.0.1, as the system picks one.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A TCP client for requests curl would tidy up (".." and friends go out as written).
class RawClient {
 public:
  // source: the loopback address the connection comes from (all of 127/8 is local).
  RawClient(uint16_t port, const std::string& source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until the server closes the connection (true) or patience runs out (false).
  // pump runs between reads, for the events a test waits on meanwhile.
  bool ReadUntilClosed(std::string& out, const std::function<void()>& pump = {}) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (pump) pump();
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[8192];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;  // closed (or reset) by the server
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }
  // True when the server has closed the connection, without waiting.
  bool ClosedByServer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char buffer[4096];
    return ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
  return std::stoi(response.substr(9, 3));
}

std::string BodyOf(const std::string& response) {
  const std::size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MhdHttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corv-mhd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    docs_ = root_ / "MIRRIX";
    fs::create_directories(docs_ / "sub");
    fs::create_directories(root_ / "outside");
    index_ = "<html><body><a href=\"Mirrix.Exe\">mirrix</a></body></html>\r\n";
    WriteFile(docs_ / "index.htm", index_);
    // Bytes of every value, and large enough to take several writes.
    for (int i = 0; i < 300000; ++i) executable_ += static_cast<char>((i * 7 + i / 256) & 0xff);
    WriteFile(docs_ / "Mirrix.Exe", executable_);
    picture_ = std::string("BM\0\0\x10\x20", 6) + std::string(1000, '\x7f');
    WriteFile(docs_ / "pc-echo.bmp", picture_);
    WriteFile(root_ / "outside" / "secret.txt", "SECRET-OUTSIDE");
    fs::create_symlink(root_ / "outside" / "secret.txt", docs_ / "link-out");
    server_ = std::make_unique<TMhdHttpServer>(time_);
    server_->SetEvents(&events_);
    config_.ListenAddress = "127.0.0.1";
    config_.Port = FreePort();
    config_.DocumentDir = docs_.string();
    config_.PostPaths = {kFormPath};
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  static void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void StartServer() {
    std::string error;
    ASSERT_TRUE(server_->Start(config_, error)) << error;
    ASSERT_EQ(error, "");
  }

  // Runs the window thread's posted work until done() holds (or patience runs out).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      time_.RunPosted();
      if (done()) return true;
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool PumpUntilCount(const std::string& kind, std::size_t n) {
    return PumpUntil([&] { return events_.Of(kind).size() >= n; });
  }

  // curl's view of one request: "-w" fields after the output file is written.
  std::string Curl(std::vector<std::string> args) {
    std::vector<std::string> argv{"curl", "--silent", "--noproxy", "*", "--path-as-is", "--max-time", "15"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    RunForOutput(argv, out);
    return out;
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(config_.Port) + path; }

  std::string Raw(const std::string& request) {
    RawClient client(config_.Port);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.Send(request));
    std::string response;
    EXPECT_TRUE(client.ReadUntilClosed(response));
    return response;
  }

  VirtualTime time_;
  RecordingEvents events_;
  std::unique_ptr<TMhdHttpServer> server_;
  THttpServerConfig config_;
  fs::path root_;
  fs::path docs_;
  std::string index_;
  std::string executable_;
  std::string picture_;
};

TEST_F(MhdHttpServerTest, ServesTheFolderByteForByteAndTellsTheWindow) {
  StartServer();
  ASSERT_TRUE(PumpUntilCount("Started", 1));
  EXPECT_TRUE(server_->Listening());
  struct Case {
    std::string path;
    std::string expected;
    std::string contentType;
  };
  const Case cases[] = {
      {"/index.htm", index_, "text/html"},
      {"/", index_, "text/html"},
      {"/Mirrix.Exe", executable_, "application/octet-stream"},
      {"/pc-echo.bmp", picture_, "image/bmp"},
      {"/pc-echo.bmp?from=page", picture_, "image/bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path out = root_ / "download";
    EXPECT_EQ(Curl({"-o", out.string(), "-w", "%{http_code} %{content_type}", Url(c.path)}), "200 " + c.contentType);
    EXPECT_EQ(ReadFile(out), c.expected);
  }

  // Each request as sent, from the connection the window was told of, between its
  // connect and disconnect.
  ASSERT_TRUE(PumpUntilCount("Disconnect", 5));
  const std::vector<Event> gets = events_.Of("Get");
  ASSERT_EQ(gets.size(), 5u);
  for (std::size_t i = 0; i < gets.size(); ++i) {
    EXPECT_EQ(gets[i].Request.Path, cases[i].path);
    EXPECT_EQ(gets[i].Request.Method, "GET");
    EXPECT_EQ(gets[i].Connection.PeerAddress, "127.0.0.1");
  }
  auto indexOf = [&](const std::string& kind, uint64_t id) {
    for (std::size_t i = 0; i < events_.All.size(); ++i)
      if (events_.All[i].Kind == kind && events_.All[i].Connection.Id == id) return static_cast<int>(i);
    return -1;
  };
  for (const Event& get : gets) {
    const int got = indexOf("Get", get.Connection.Id);
    EXPECT_GE(indexOf("Connect", get.Connection.Id), 1);  // after ServerStarted
    EXPECT_LT(indexOf("Connect", get.Connection.Id), got);
    EXPECT_GT(indexOf("Disconnect", get.Connection.Id), got);
  }
  EXPECT_EQ(events_.All[0].Kind, "Started");
  EXPECT_EQ(server_->ClientCount(), 0);
}

TEST_F(MhdHttpServerTest, ConnectAndDisconnectCountTheClients) {
  StartServer();
  auto a = std::make_unique<RawClient>(config_.Port);
  ASSERT_TRUE(PumpUntilCount("Connect", 1));
  auto b = std::make_unique<RawClient>(config_.Port, "127.0.0.3");
  ASSERT_TRUE(PumpUntilCount("Connect", 2));
  EXPECT_EQ(server_->ClientCount(), 2);
  a.reset();
  ASSERT_TRUE(PumpUntilCount("Disconnect", 1));
  EXPECT_EQ(server_->ClientCount(), 1);
  b.reset();
  ASSERT_TRUE(PumpUntilCount("Disconnect", 2));
  EXPECT_EQ(server_->ClientCount(), 0);

  const std::vector<Event> connects = events_.Of("Connect");
  const std::vector<Event> disconnects = events_.Of("Disconnect");
  EXPECT_EQ(connects[0].Count, 1);
  EXPECT_EQ(connects[0].Connection.PeerAddress, "127.0.0.1");
  EXPECT_EQ(connects[1].Count, 2);
  EXPECT_EQ(connects[1].Connection.PeerAddress, "127.0.0.3");
  EXPECT_NE(connects[0].Connection.Id, connects[1].Connection.Id);
  // Each disconnect still counts the client that leaves.
  EXPECT_EQ(disconnects[0].Connection.Id, connects[0].Connection.Id);
  EXPECT_EQ(disconnects[0].Count, 2);
  EXPECT_EQ(disconnects[1].Connection.Id, connects[1].Connection.Id);
  EXPECT_EQ(disconnects[1].Connection.PeerAddress, "127.0.0.3");
  EXPECT_EQ(disconnects[1].Count, 1);
}

TEST_F(MhdHttpServerTest, HeadGivesTheHeadersAndNoBody) {
  StartServer();
  const std::string response = Raw("HEAD /Mirrix.Exe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_NE(response.find("\r\nContent-Length: " + std::to_string(executable_.size()) + "\r\n"), std::string::npos)
      << response;
  EXPECT_NE(response.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos);
  EXPECT_EQ(BodyOf(response), "");
  ASSERT_TRUE(PumpUntilCount("Head", 1));
  EXPECT_EQ(events_.Of("Head")[0].Request.Path, "/Mirrix.Exe");
  EXPECT_TRUE(events_.Of("Get").empty());
}

TEST_F(MhdHttpServerTest, PathsLeadingOutOfTheFolderAre404OverTheWire) {
  fs::create_directories(docs_ / "sub");
  StartServer();
  const std::string paths[] = {
      "/../outside/secret.txt",
      "/%2e%2e/outside/secret.txt",
      "/%2E%2E%2Foutside%2Fsecret.txt",
      "/sub/../../outside/secret.txt",
      "/..%5coutside%5csecret.txt",
      "/link-out",
      "/index.htm%00.bmp",
      "/a\\b",
      "//etc/passwd",
      "/../../../../../../etc/passwd",
      "/sub",
      "/%zz",
      "/missing.htm",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string response = Raw("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(response), 404) << response;
    EXPECT_EQ(response.find("SECRET"), std::string::npos);
    EXPECT_EQ(response.find("root:"), std::string::npos);
  }
  // The window is told each path exactly as it came.
  ASSERT_TRUE(PumpUntilCount("Get", std::size(paths)));
  for (std::size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(events_.Of("Get")[i].Request.Path, paths[i]);
}

TEST_F(MhdHttpServerTest, RequestsBeyondTheConnectionsMemoryAreRefused) {
  StartServer();
  const std::string big(TMhdHttpServer::kConnectionMemoryLimit, 'x');
  const std::string headers = Raw("GET /index.htm HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n");
  EXPECT_EQ(StatusOf(headers), 431) << headers.substr(0, 200);
  const std::string path = Raw("GET /" + big + " HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(StatusOf(path), 414) << path.substr(0, 200);
  // Neither reached the window as a request; the server serves on.
  EXPECT_EQ(StatusOf(Raw("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")), 200);
  ASSERT_TRUE(PumpUntilCount("Get", 1));
  EXPECT_EQ(events_.Of("Get").size(), 1u);
}

TEST_F(MhdHttpServerTest, OtherMethodsAre405) {
  StartServer();
  const std::string response = Raw("DELETE /index.htm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(response), 405);
  EXPECT_NE(response.find("\r\nAllow: GET, HEAD, POST\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(docs_ / "index.htm"));
}

TEST_F(MhdHttpServerTest, AFormPostIsHeldUntilTheWindowAnswers) {
  StartServer();
  const std::string form = "FirstName=Ada&LastName=Lovelace";
  const std::string page = "<HTML><BODY>recorded</BODY></HTML>";
  std::string curlOut;
  // The path in other letter case is the same form path.
  std::thread client([&] {
    curlOut = Curl({"-w", "|%{http_code} %{content_type}", "--data-binary", form, Url("/CGI-BIN/CgiFrm1.exe?x=1")});
  });
  ASSERT_TRUE(PumpUntil([&] {
    const auto posts = events_.Of("Post");
    return !posts.empty() && events_.DataOf(posts[0].Connection.Id) == form;
  }));
  const Event post = events_.Of("Post")[0];
  EXPECT_TRUE(post.Accepted);
  EXPECT_EQ(post.Request.Path, "/CGI-BIN/CgiFrm1.exe?x=1");
  EXPECT_EQ(post.Request.Method, "POST");
  EXPECT_EQ(post.Request.ContentLength, form.size());
  server_->Answer(post.Connection.Id, 200, "text/html", page);
  client.join();
  EXPECT_EQ(curlOut, page + "|200 text/html");
  // A second answer to the same connection goes nowhere.
  server_->Answer(post.Connection.Id, 500, "text/plain", "late");
}

TEST_F(MhdHttpServerTest, AnAnswerBeforeTheBodyIsCompleteIsSentWhenItIs) {
  StartServer();
  RawClient client(config_.Port);
  ASSERT_TRUE(client.Send(std::string("POST ") + kFormPath +
                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 10\r\n\r\n01234"));
  ASSERT_TRUE(PumpUntil([&] { return !events_.Of("Data").empty(); }));
  const uint64_t id = events_.Of("Post")[0].Connection.Id;
  server_->Answer(id, 200, "text/plain", "early answer");
  ASSERT_TRUE(client.Send("56789"));
  std::string response;
  ASSERT_TRUE(client.ReadUntilClosed(response));
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_EQ(BodyOf(response), "early answer");
  ASSERT_TRUE(PumpUntilCount("Disconnect", 1));
  EXPECT_EQ(events_.DataOf(id), "0123456789");
}

TEST_F(MhdHttpServerTest, AnAnswerToAConnectionThatHasGoneIsIgnored) {
  StartServer();
  uint64_t id = 0;
  {
    RawClient client(config_.Port);
    ASSERT_TRUE(
        client.Send(std::string("POST ") + kFormPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n012"));
    ASSERT_TRUE(PumpUntil([&] { return !events_.Of("Data").empty(); }));
    id = events_.Of("Post")[0].Connection.Id;
  }
  ASSERT_TRUE(PumpUntilCount("Disconnect", 1));
  server_->Answer(id, 200, "text/html", "nobody is listening");
  // The server goes on serving.
  EXPECT_EQ(StatusOf(Raw("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")), 200);
}

TEST_F(MhdHttpServerTest, APostElsewhereIs404AndTheWindowHearsOfIt) {
  StartServer();
  EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "a=b", Url("/cgi-bin/other.exe")}), "404");
  ASSERT_TRUE(PumpUntilCount("Disconnect", 1));
  ASSERT_EQ(events_.Of("Post").size(), 1u);
  EXPECT_FALSE(events_.Of("Post")[0].Accepted);
  EXPECT_EQ(events_.Of("Post")[0].Request.Path, "/cgi-bin/other.exe");
  EXPECT_TRUE(events_.Of("Data").empty());
}

TEST_F(MhdHttpServerTest, AFormOverTheLimitOrWithoutALengthIsRefusedUnread) {
  config_.MaxPostBytes = 1000;
  StartServer();
  struct Case {
    std::string headers;
    int status;
  };
  const Case cases[] = {
      // Only the headers go out (and no "Connection: close"): the answer must come
      // without the body, and the connection end, not wait for a body to skip.
      {"Content-Length: 1001\r\n", 413},
      {"Content-Length: 99999999999999\r\n", 413},
      {"Transfer-Encoding: chunked\r\n", 411},
      {"", 411},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    const std::string response =
        Raw(std::string("POST ") + kFormPath + " HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n");
    EXPECT_EQ(StatusOf(response), c.status) << response;
  }
  // At the limit the form is taken.
  std::string curlOut;
  std::thread client([&] {
    curlOut = Curl({"-o", "/dev/null", "-w", "%{http_code}", "--data-binary", std::string(1000, 'x'), Url(kFormPath)});
  });
  ASSERT_TRUE(PumpUntil([&] {
    return events_.Of("Post").size() == 5 && events_.DataOf(events_.Of("Post")[4].Connection.Id).size() == 1000;
  }));
  server_->Answer(events_.Of("Post")[4].Connection.Id, 200, "text/html", "ok");
  client.join();
  EXPECT_EQ(curlOut, "200");
  // The refused ones were announced to the window, but no byte of theirs was read.
  const std::vector<Event> posts = events_.Of("Post");
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(posts[i].Accepted);
    EXPECT_EQ(events_.DataOf(posts[i].Connection.Id), "");
  }
  EXPECT_EQ(posts[0].Request.ContentLength, 1001u);
}

TEST_F(MhdHttpServerTest, StartFailsWithAClearReason) {
  // A port another socket listens on.
  const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(config_.Port);
  ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(busy, 4), 0);
  std::string error;
  EXPECT_FALSE(server_->Start(config_, error));
  EXPECT_NE(error.find("EADDRINUSE (Address already in use)"), std::string::npos) << error;
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(config_.Port)), std::string::npos) << error;
  EXPECT_FALSE(server_->Listening());
  ::close(busy);

  THttpServerConfig missing = config_;
  missing.DocumentDir = (root_ / "no-such-folder").string();
  EXPECT_FALSE(server_->Start(missing, error));
  EXPECT_NE(error.find("ENOENT"), std::string::npos) << error;
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;

  THttpServerConfig badAddress = config_;
  badAddress.ListenAddress = "127.0.0.256";
  EXPECT_FALSE(server_->Start(badAddress, error));
  EXPECT_NE(error.find("127.0.0.256"), std::string::npos) << error;

  // Now free: it starts; a second server on the same port does not.
  StartServer();
  TMhdHttpServer second(time_);
  EXPECT_FALSE(second.Start(config_, error));
  EXPECT_NE(error.find("EADDRINUSE"), std::string::npos) << error;

  time_.RunPosted();
  EXPECT_EQ(events_.Of("Started").size(), 1u);
}

TEST_F(MhdHttpServerTest, APrivilegedPortWithoutTheRightIsRefused) {
  // The start runs in a child that has given up root's rights.
  std::ifstream in("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int firstFree = 1024;
  in >> firstFree;
  if (firstFree <= 80) GTEST_SKIP() << "this system lets anyone bind port 80";
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    VirtualTime time;
    TMhdHttpServer server(time);
    THttpServerConfig config = config_;
    config.Port = 80;
    std::string error;
    const bool started = server.Start(config, error);
    (void)!::write(fds[1], error.data(), error.size());
    ::_exit(started ? 1 : 0);
  }
  ::close(fds[1]);
  std::string error;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) error.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << error;
  EXPECT_NE(error.find("EACCES (Permission denied)"), std::string::npos) << error;
  EXPECT_NE(error.find(":80"), std::string::npos) << error;
}

// Runs fn in a child process and gives what it wrote to the pipe; the child's exit code
// goes to exitCode.
std::string InChild(const std::function<void(int fd)>& fn, int& exitCode) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    fn(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST_F(MhdHttpServerTest, ALibraryThatCannotStartLeavesThePortFree) {
  // Descriptors run short just after the listening socket, so that the library fails to
  // set itself up (each limit lets it get one step further).
  int exitCode = -1;
  const std::string report = InChild(
      [&](int out) {
        int failures = 0;
        for (int extra = 1; extra <= 4; ++extra) {
          const int lowest = ::dup(0);
          ::close(lowest);
          rlimit old{};
          ::getrlimit(RLIMIT_NOFILE, &old);
          rlimit tight = old;
          tight.rlim_cur = static_cast<rlim_t>(lowest + extra);
          VirtualTime time;
          auto server = std::make_unique<TMhdHttpServer>(time);
          std::string error;
          // Only the start runs short (the sanitizers' own checks need descriptors too).
          ::setrlimit(RLIMIT_NOFILE, &tight);
          const bool started = server->Start(config_, error);
          ::setrlimit(RLIMIT_NOFILE, &old);
          server.reset();
          if (started) continue;
          ++failures;
          // The port is free again: the listening socket was closed.
          RawClient probe(config_.Port);
          const std::string line = error + (probe.Connected() ? " | still listening" : "") + "\n";
          (void)!::write(out, line.data(), line.size());
        }
        ::_exit(failures > 0 ? 0 : 3);
      },
      exitCode);
  EXPECT_EQ(exitCode, 0) << report;
  EXPECT_NE(report.find("Cannot start the HTTP server on 127.0.0.1:"), std::string::npos) << report;
  EXPECT_EQ(report.find("still listening"), std::string::npos) << report;
}

TEST_F(MhdHttpServerTest, StopDropsWhatTheRunLeftQueuedAndTheServerStartsAgain) {
  StartServer();
  EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", Url("/index.htm")}), "200");
  // Nothing pumped yet: the request's events are still queued when the server stops.
  server_->Stop();
  EXPECT_FALSE(server_->Listening());
  time_.RunPosted();
  std::vector<std::string> kinds;
  for (const Event& e : events_.All) kinds.push_back(e.Kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Started", "Stopped"}));
  EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", Url("/index.htm")}), "000");  // nobody listens

  // Again on the same port, at once.
  StartServer();
  EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", Url("/index.htm")}), "200");
  ASSERT_TRUE(PumpUntilCount("Get", 1));
  EXPECT_EQ(events_.Of("Started").size(), 2u);
  // A second Stop, and Stop of a server never started, tell nothing.
  server_->Stop();
  server_->Stop();
  time_.RunPosted();
  EXPECT_EQ(events_.Of("Stopped").size(), 2u);
}

TEST_F(MhdHttpServerTest, ServingLeavesNoDescriptorBehind) {
  auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto before = openDescriptors();
  StartServer();
  for (const char* path : {"/Mirrix.Exe", "/index.htm", "/link-out", "/missing.htm", "/"}) {
    Raw(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    Raw(std::string("HEAD ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }
  ASSERT_TRUE(PumpUntil([&] { return server_->ClientCount() == 0; }));
  server_->Stop();
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(MhdHttpServerTest, StopWithAFormWaitingForItsAnswerClosesIt) {
  StartServer();
  RawClient client(config_.Port);
  ASSERT_TRUE(client.Send(std::string("POST ") + kFormPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"));
  ASSERT_TRUE(PumpUntil([&] { return !events_.Of("Data").empty(); }));
  const uint64_t id = events_.Of("Post")[0].Connection.Id;
  // Time for the library to park the connection (if it has not, Stop must close it all
  // the same).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server_->Stop();
  std::string response;
  EXPECT_TRUE(client.ReadUntilClosed(response));
  EXPECT_EQ(response, "");
  server_->Answer(id, 200, "text/html", "too late");
  EXPECT_EQ(server_->ClientCount(), 0);
}

TEST_F(MhdHttpServerTest, EventsQueuedWhenTheServerIsDestroyedAreDropped) {
  StartServer();
  EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", Url("/index.htm")}), "200");
  server_.reset();
  time_.RunPosted();
  EXPECT_TRUE(events_.All.empty());
}

// A host that opens connections and sends nothing cannot take the server: it gets its
// share of the connection limit, the others are closed at once, and another host is
// served meanwhile.
TEST_F(MhdHttpServerTest, OneHostOfIdleClientsLeavesRoomForOthers) {
  config_.MaxConnections = 8;
  config_.ConnectionTimeoutSeconds = 120;  // longer than this test waits for anything
  const unsigned share = TMhdHttpServer::PerAddressLimit(config_.MaxConnections);
  ASSERT_EQ(share, 2u);
  StartServer();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (unsigned i = 0; i < config_.MaxConnections; ++i) {
    idle.push_back(std::make_unique<RawClient>(config_.Port, "127.0.0.2"));
    ASSERT_TRUE(idle.back()->Connected());
  }
  std::vector<bool> closed(idle.size(), false);
  auto closedCount = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < idle.size(); ++i) {
      if (!closed[i]) closed[i] = idle[i]->ClosedByServer();
      n += closed[i];
    }
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return closedCount() == idle.size() - share; }));
  ASSERT_TRUE(PumpUntilCount("Connect", share));

  const std::string response = Raw("GET /index.htm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_EQ(BodyOf(response), index_);
  EXPECT_EQ(closedCount(), idle.size() - share);
  ASSERT_TRUE(PumpUntilCount("Get", 1));
  std::size_t fromIdleHost = 0;
  for (const Event& e : events_.Of("Connect")) fromIdleHost += e.Connection.PeerAddress == "127.0.0.2";
  EXPECT_EQ(fromIdleHost, share);
  EXPECT_EQ(events_.Of("Get")[0].Connection.PeerAddress, "127.0.0.1");
}

// Clients from many hosts that fill every connection and then stall (silent, headers
// half sent, a form half sent) are closed by the idle time-out, and a normal client is
// served after them.
TEST_F(MhdHttpServerTest, StalledClientsAreClosedByTheTimeOut) {
  config_.MaxConnections = 8;
  config_.ConnectionTimeoutSeconds = 2;
  StartServer();
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (unsigned i = 0; i < config_.MaxConnections; ++i) {
    const std::string source = "127.0.0." + std::to_string(2 + i / 2);
    stalled.push_back(std::make_unique<RawClient>(config_.Port, source));
    ASSERT_TRUE(stalled.back()->Connected());
    if (i % 4 == 1) {
      ASSERT_TRUE(stalled.back()->Send("GET /index.htm HTTP/1.1\r\nHost: x\r\n"));
    }
    if (i % 4 == 2) {
      ASSERT_TRUE(stalled.back()->Send(std::string("POST ") + kFormPath +
                                       " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n0123456789"));
    }
  }
  ASSERT_TRUE(PumpUntil([&] { return server_->ClientCount() == static_cast<int>(config_.MaxConnections); }));

  // The server is full. The library stops taking connections at its limit, so the normal
  // client waits in the listening socket's queue and is served once a stalled one is gone.
  RawClient client(config_.Port);
  ASSERT_TRUE(client.Connected());
  ASSERT_TRUE(client.Send("GET /pc-echo.bmp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string response;
  ASSERT_TRUE(client.ReadUntilClosed(response, [&] { time_.RunPosted(); }));
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_EQ(BodyOf(response), picture_);
  std::size_t closedBefore = 0;
  for (auto& s : stalled) closedBefore += s->ClosedByServer();
  EXPECT_GE(closedBefore, 1u);
  for (auto& s : stalled) {
    std::string rest;
    EXPECT_TRUE(s->ReadUntilClosed(rest));
  }
  ASSERT_TRUE(PumpUntil([&] { return server_->ClientCount() == 0; }));
  // The half-sent form was announced with what came of it; its answer now goes nowhere.
  const std::vector<Event> posts = events_.Of("Post");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(events_.DataOf(posts[0].Connection.Id), "0123456789");
  server_->Answer(posts[0].Connection.Id, 200, "text/html", "gone");
  ASSERT_TRUE(PumpUntil([&] { return events_.Of("Disconnect").size() == events_.Of("Connect").size(); }));
}

TEST(MhdHttpServerVersion, NamesTheLibraryAsItsPackageDoes) {
  std::string version;
  ASSERT_TRUE(RunForOutput({"pkg-config", "--modversion", "libmicrohttpd"}, version));
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
  EXPECT_EQ(TMhdHttpServer::LibraryVersion(), "libmicrohttpd " + version);
}

}  // namespace
}  // namespace corv::testing
