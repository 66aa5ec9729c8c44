// The echo-agent web server as far stations meet it: "corv --headless --web-server" runs
// in station A of a two-namespace lab and serves its MIRRIX/ folder. Station B fetches
// the page, the picture and the responder with curl, and becomes a UDP echo destination
// in A's "DEST-IP.TXT". A small raw-HTTP client (web_client.py) sends what curl would
// tidy away: traversal paths, an oversized form post, and a crowd of slow clients that
// must not keep a normal client from being served.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "frames/eth_addr.h"
#include "lab_net.h"
#include "lab_process.h"
#include "support/services_fixture.h"

namespace corv::lab {
namespace {

namespace fs = std::filesystem;

constexpr int kPort = 8080;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class WebServerLab : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    std::string error;
    lab_ = TLabNetwork::Create(error);
    ASSERT_TRUE(lab_) << error;
    home_ = TempPath("a") + "/";
    fs::create_directories(home_);
    ASSERT_TRUE(corv_.Start(lab_->A().Namespace, ProgramBinDir() + "/corv",
                            {"--headless", "--web-server", "--port", std::to_string(kPort), "--program-dir", home_},
                            TempPath("corv.out"), error))
        << error;
    // Serving once it says so.
    for (int i = 0; i < 200 && ReadFile(TempPath("corv.out")).find("Web server: serving") == std::string::npos; ++i) {
      ASSERT_TRUE(corv_.Running()) << ReadFile(TempPath("corv.out"));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(ReadFile(TempPath("corv.out")).find("Web server: serving"), std::string::npos)
        << ReadFile(TempPath("corv.out"));
  }
  void TearDown() override {
    if (corv_.Pid() > 0) {
      EXPECT_EQ(corv_.Stop(), 0) << ReadFile(TempPath("corv.out"));
    }
    lab_.reset();
    ServicesTest::TearDown();
  }

  std::string AUrl(const std::string& path) const {
    return "http://" + IpToText(lab_->A().Ip) + ":" + std::to_string(kPort) + path;
  }
  // Runs argv in a station's namespace; its standard output.
  std::string InNamespace(const TLabStation& station, std::vector<std::string> argv, int* status = nullptr) const {
    argv.insert(argv.begin(), {"ip", "netns", "exec", station.Namespace});
    std::string out;
    const int rc = RunProgram(argv, &out);
    if (status) *status = rc;
    return out;
  }
  std::string Client(const TLabStation& station, std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/python3", std::string(CORV_SOURCE_DIR) + "/tests/lab/web_client.py"});
    return InNamespace(station, args);
  }
  // Fetches path from B with curl into a file; the file's content.
  std::string FetchFromB(const std::string& path, const std::string& name) {
    int status = -1;
    const std::string out = InNamespace(lab_->B(), {"curl", "-sS", "-f", "-o", TempPath(name), AUrl(path)}, &status);
    EXPECT_EQ(status, 0) << path << ": " << out;
    return ReadFile(TempPath(name));
  }
  // Waits (at most 10 s) until the file holds the line.
  bool WaitForLine(const std::string& path, const std::string& line) const {
    for (int i = 0; i < 100; ++i) {
      const std::vector<std::string> lines = Lines(ReadFile(path));
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::unique_ptr<TLabNetwork> lab_;
  std::string home_;
  TLabProcess corv_;
};

// B downloads what a far station needs, byte for byte, and becomes an echo destination
// once, however often it fetches the responder; other spellings of the path are served
// but register nobody.
TEST_F(WebServerLab, AFarStationFetchesMirrixAndBecomesADestination) {
  const std::string shipped = home_ + "MIRRIX/";
  ASSERT_TRUE(fs::exists(shipped + "Mirrix.Exe"));
  EXPECT_EQ(FetchFromB("/", "root.htm"), ReadFile(shipped + "index.htm"));
  EXPECT_EQ(FetchFromB("/index.htm", "index.htm"), ReadFile(shipped + "index.htm"));
  EXPECT_EQ(FetchFromB("/pc-echo.bmp", "pc-echo.bmp"), ReadFile(shipped + "pc-echo.bmp"));
  // The shipped responder is the one this build made.
  EXPECT_EQ(ReadFile(shipped + "Mirrix.Exe"), ReadFile(ProgramBinDir() + "/mirrix"));
  EXPECT_EQ(FetchFromB("/MIRRIX.EXE", "upper.exe"), ReadFile(shipped + "Mirrix.Exe"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(home_ + "DEST-IP.TXT")) << "a path in other letters registered the station";

  EXPECT_EQ(FetchFromB("/mirrix.exe", "mirrix.exe"), ReadFile(shipped + "Mirrix.Exe"));
  const std::string b = IpToText(lab_->B().Ip);
  ASSERT_TRUE(WaitForLine(home_ + "DEST-IP.TXT", b))
      << ReadFile(home_ + "DEST-IP.TXT") << ReadFile(TempPath("corv.out"));
  FetchFromB("/mirrix.exe", "again.exe");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> destinations = Lines(ReadFile(home_ + "DEST-IP.TXT"));
  EXPECT_EQ(std::count(destinations.begin(), destinations.end(), b), 1);
  const std::string out = ReadFile(TempPath("corv.out"));
  const std::vector<std::string> printed = Lines(out);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "Client: " + b), 1) << out;
}

// Nothing outside the download folder is served, however the path is written; a file of
// the program folder beside it is the bait.
TEST_F(WebServerLab, PathsLeadingOutOfTheFolderAreRefused) {
  WriteFile(home_ + "secret.txt", "not for far stations");
  fs::create_symlink(home_ + "secret.txt", home_ + "MIRRIX/link-out");
  const std::vector<std::string> paths = {"/../secret.txt",   "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                                          "/..%2fsecret.txt", "/..\\\\secret.txt",  "/%5c..%5csecret.txt",
                                          "//etc/passwd",     "/index.htm%00.bmp",  "/%252e%252e/secret.txt",
                                          "/link-out",        "/./../secret.txt"};
  std::vector<std::string> args = {"statuses", "127.0.0.1", std::to_string(kPort)};
  args.insert(args.end(), paths.begin(), paths.end());
  const std::vector<std::string> lines = Lines(Client(lab_->A(), args));
  ASSERT_EQ(lines.size(), paths.size()) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(lines[i], paths[i] + " 404");
  // The folder itself still serves.
  EXPECT_EQ(Lines(Client(lab_->A(), {"statuses", "127.0.0.1", std::to_string(kPort), "/index.htm"})),
            std::vector<std::string>{"/index.htm 200"});
}

// The form takes a small post and answers it; an announced body over the limit is
// refused before it is read; a post elsewhere is not found.
TEST_F(WebServerLab, PostsAreBounded) {
  const std::string port = std::to_string(kPort);
  EXPECT_EQ(Lines(Client(lab_->A(), {"status", "127.0.0.1", port, "POST", "/cgi-bin/cgifrm1.exe", "10"})),
            std::vector<std::string>{"200"});
  EXPECT_EQ(Lines(Client(lab_->A(), {"status", "127.0.0.1", port, "POST", "/cgi-bin/cgifrm1.exe", "0", "1000000"})),
            std::vector<std::string>{"413"});
  EXPECT_EQ(Lines(Client(lab_->A(), {"status", "127.0.0.1", port, "POST", "/other", "10"})),
            std::vector<std::string>{"404"});
  EXPECT_TRUE(fs::exists(home_ + "CgiFrm1.txt"));
}

// 200 clients from B that never finish their request neither stop A's own client from
// being served meanwhile nor stay for ever.
TEST_F(WebServerLab, SlowClientsDoNotHoldTheServer) {
  std::string slowOut;
  std::thread crowd([&] {
    slowOut = Client(lab_->B(), {"slow", IpToText(lab_->A().Ip), std::to_string(kPort), "200", "15"});
  });
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int status = -1;
  InNamespace(
      lab_->A(),
      {"curl", "-sS", "-f", "-m", "5", "-o", TempPath("during.htm"), "http://127.0.0.1:" + std::to_string(kPort) + "/"},
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(TempPath("during.htm")), ReadFile(home_ + "MIRRIX/index.htm"));
  crowd.join();
  // Bounded in count: not all 200 were taken in; bounded in time: those taken in were
  // closed by the server before the client gave up on them.
  const std::vector<std::string> lines = Lines(slowOut);
  ASSERT_EQ(lines.size(), 2u) << slowOut;
  int accepted = -1, closed = -1, held = -1;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "accepted %d of 200", &accepted), 1) << slowOut;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "closed %d of %d", &closed, &held), 2) << slowOut;
  EXPECT_LT(accepted, 200) << slowOut;
  EXPECT_GT(accepted, 0) << slowOut;
  EXPECT_EQ(closed, held) << slowOut;
}

}  // namespace
}  // namespace corv::lab
