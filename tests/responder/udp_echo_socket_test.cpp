// The responder on real sockets, with UDP clients on the loopback address only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "responder/form_mirrix_main.h"
#include "responder/udp_server.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// A UDP socket bound to 127.0.0.1 on a port the system picks.
class Client {
 public:
  Client() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
  }
  ~Client() { ::close(fd_); }
  uint16_t Port() const { return port_; }

  void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }

  struct Reply {
    std::vector<uint8_t> Bytes;
    uint16_t FromPort;
    std::string FromAddress;
  };
  // The next datagram, or nothing within timeoutMs (0: only what is there already).
  std::optional<Reply> Receive(int timeoutMs = 5000) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    std::vector<uint8_t> buffer(70000);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    return Reply{buffer, ntohs(from.sin_port), text};
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A UDP port that is free now.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  ::close(fd);
  return ntohs(local.sin_port);
}

std::vector<uint8_t> Tagged(std::size_t length, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 13);
  std::memcpy(bytes.data(), "*Corv*", std::min<std::size_t>(6, length));
  return bytes;
}

// Polls a condition that the receiving thread makes true.
template <typename F>
bool Eventually(F condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

class UdpEchoSocketTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    setup_.ProgramDir = dir_.string() + "/";
    setup_.Wait = &wait_;  // delays in real time: the receiving thread sleeps
    setup_.AutostartFolder = TempPath("autostart");
    setup_.Adapters = [] { return TIPInfo(std::vector<TAdapter>{}); };
  }
  // Starts echoing on a free port; the port.
  uint16_t Start(TFormCorvameterMirrix_Main& form) {
    const uint16_t port = FreePort();
    form.SpinEditUDPPort.SetValue(port);
    form.BtnStartStop.Click();
    EXPECT_TRUE(form.Active()) << form.OpenError();
    return port;
  }

  SystemClock clock_;
  SleepingDelayWait wait_{clock_};
  MirrixSetup setup_;
};

TEST_F(UdpEchoSocketTest, EchoesByteForByteToTheSendersPortFromTheListeningPort) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  const uint16_t port = Start(form);
  Client a, b;
  const std::vector<std::size_t> lengths = {6, 64, 1514, 1515, 9000, 65507};
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    for (const Client* client : {&a, &b}) {
      const auto bytes = Tagged(length, static_cast<uint8_t>(client->Port()));
      client->SendTo(port, bytes);
      const auto reply = client->Receive();
      ASSERT_TRUE(reply.has_value()) << "no echo";
      EXPECT_EQ(reply->Bytes, bytes);
      EXPECT_EQ(reply->FromPort, port);
      EXPECT_EQ(reply->FromAddress, "127.0.0.1");
    }
  }
  ASSERT_TRUE(Eventually([&] { return form.Engine().EchoedCount() == 2 * lengths.size(); }));
  form.BtnStartStop.Click();
  EXPECT_EQ(form.Engine().EchoedCount(), 2 * lengths.size());
  EXPECT_EQ(form.Engine().IgnoredCount(), 0u);
  EXPECT_EQ(form.LastPacketText(), "127.0.0.1   Size: 65507");
}

TEST_F(UdpEchoSocketTest, ShortAndUntaggedDatagramsAreIgnored) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  const uint16_t port = Start(form);
  Client client;
  client.SendTo(port, {'*', 'C', 'o', 'r', 'v'});  // 5 bytes
  client.SendTo(port, {});                         // empty
  client.SendTo(port, {'h', 'e', 'l', 'l', 'o', '!', '!'});
  const auto tagged = Tagged(6);  // exactly the tag
  client.SendTo(port, tagged);
  // Datagrams are handled in order: the first reply is the tagged one.
  const auto reply = client.Receive();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->Bytes, tagged);
  ASSERT_TRUE(Eventually([&] { return form.Engine().IgnoredCount() == 3; }));
  EXPECT_FALSE(client.Receive(0).has_value());
  form.BtnStartStop.Click();
  EXPECT_EQ(form.Engine().EchoedCount(), 1u);
  form.TimerThreadTextsTimer();
  EXPECT_EQ(form.LblLastPacketInfo2.Caption(), "Not a Corvameter packet.");
}

TEST_F(UdpEchoSocketTest, DroppingEverythingEchoesNothing) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  form.SpinEditDropPacketsPercentage.SetValue(100);
  const uint16_t port = Start(form);
  Client client;
  for (int i = 0; i < 20; ++i) client.SendTo(port, Tagged(64, static_cast<uint8_t>(i)));
  ASSERT_TRUE(Eventually([&] { return form.Engine().IgnoredCount() == 20; }));
  EXPECT_FALSE(client.Receive(0).has_value());
  EXPECT_EQ(form.Engine().EchoedCount(), 0u);
  // Settings change while echoing: dropping off again.
  form.SpinEditDropPacketsPercentage.SetValue(0);
  client.SendTo(port, Tagged(64));
  EXPECT_TRUE(client.Receive().has_value());
}

TEST_F(UdpEchoSocketTest, DelayedEchoesWaitAtLeastTheDelayAndStoppingCutsAWaitShort) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  form.SpinEditMaxEchoDelay.SetValue(200);
  form.SpinEditMinEchoDelay.SetValue(200);
  form.SpinEditPercentageOfDelayedPackets.SetValue(100);
  const uint16_t port = Start(form);
  Client client;
  const auto sent = std::chrono::steady_clock::now();
  client.SendTo(port, Tagged(64));
  ASSERT_TRUE(client.Receive().has_value());
  // The engine counts the delay on the millisecond tick counter: whole ticks, so the
  // echo may leave up to a tick short of 200 ms after the datagram was sent.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(199));
  form.TimerThreadTextsTimer();
  EXPECT_EQ(form.LblDelay.Caption(), "Delay: 200ms");

  // A 1000 ms delay in progress when the window stops echoing: the stop does not wait
  // it out, and the datagram still goes back. The echo above may reach us before the
  // engine has finished with its datagram: only then is a busy engine busy with the next.
  ASSERT_TRUE(Eventually([&] { return !form.Engine().Busy() && form.Engine().EchoedCount() == 1; }));
  form.SpinEditMinEchoDelay.SetValue(1000);
  form.SpinEditMaxEchoDelay.SetValue(1000);
  client.SendTo(port, Tagged(64));
  ASSERT_TRUE(Eventually([&] { return form.Engine().Busy(); }));
  form.BtnStartStop.Click();
  EXPECT_FALSE(form.Active());
  EXPECT_TRUE(client.Receive(0).has_value());
  EXPECT_EQ(form.Engine().EchoedCount(), 2u);
}

TEST_F(UdpEchoSocketTest, ABusyPortIsRefusedWithTheLoggedAndShownError) {
  // Another program holds the port on the loopback address.
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  socklen_t length = sizeof local;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&local), &length);
  const uint16_t port = ntohs(local.sin_port);

  TFormCorvameterMirrix_Main form(services_, setup_);
  form.SpinEditUDPPort.SetValue(port);
  form.BtnStartStop.Click();
  ::close(holder);
  EXPECT_FALSE(form.Active());
  EXPECT_EQ(form.BtnStartStop.Caption(), "Start");
  const std::string message = "Cannot open port " + std::to_string(port);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(dialogs_.Messages[0].Text, message);
  const std::string log = ReadFile(TempPath("MIRRIX_LOG.TXT"));
  EXPECT_NE(log.find(" " + message + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("EADDRINUSE"), std::string::npos) << log;
}

TEST(PosixUdpServer, RefusesWhatIsNoPortAndClosesTwice) {
  class Nothing final : public UdpReadHandler {
    void OnUDPRead(const ReceivedDatagram&, UdpBinding&) override {}
  } nothing;
  PosixUdpServer server;
  EXPECT_FALSE(server.Open(-1, nothing).empty());
  EXPECT_FALSE(server.Open(65536, nothing).empty());
  EXPECT_FALSE(server.Active());
  ASSERT_EQ(server.Open(0, nothing), "");
  EXPECT_TRUE(server.Active());
  EXPECT_NE(server.BoundPort(), 0);
  // Reopening closes first: the new socket can take the same port.
  const uint16_t port = server.BoundPort();
  ASSERT_EQ(server.Open(port, nothing), "");
  EXPECT_EQ(server.BoundPort(), port);
  server.Close();
  server.Close();
  EXPECT_FALSE(server.Active());
  EXPECT_EQ(server.BoundPort(), 0);
}

}  // namespace
}  // namespace corv::testing
