/*
 * Checks that THeldUdpPorts binds UDP ports so the kernel stops answering datagrams sent to them
 * with a port-unreachable, and frees them again on Release. Two helpers probe the system directly:
 * one asks the kernel for an unused loopback port, and the other sends to a port and reads back
 * whether a refusal came.
 */
#include "packet/held_udp_ports.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace corv {
namespace {

// A UDP port free on loopback right now.
uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // No port is set, so the kernel picks an unused one, and getsockname reads it back before the
  // socket is closed; the port stays free only until something else binds it.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

// Sends a datagram to the port on loopback from a connected socket and tells whether the
// kernel answered it with a port-unreachable (the socket then reports ECONNREFUSED).
bool RefusedOnLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Connecting makes the kernel report the port-unreachable for this peer as an error on this
  // socket.
  connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const char data[] = "probe";
  send(fd, data, sizeof data, 0);
  pollfd p{fd, POLLIN, 0};
  // Waits up to 200 ms for the refusal to arrive. If the datagram reached a holder, the
  // non-blocking recv afterwards fails with EAGAIN instead of ECONNREFUSED.
  poll(&p, 1, 200);
  char buffer[16];
  const bool refused = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) < 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

TEST(HeldUdpPorts, AHeldPortKeepsTheKernelQuietAndIsFreeAgainAfterRelease) {
  const uint16_t port = FreePort();
  ASSERT_TRUE(RefusedOnLoopback(port)) << "without a socket the kernel answers";
  THeldUdpPorts held;
  EXPECT_TRUE(held.Hold({port}).empty());
  EXPECT_TRUE(held.Holds(port));
  // With the port held, the datagram reaches the holding socket, so no refusal comes back.
  EXPECT_FALSE(RefusedOnLoopback(port));
  // Holding it again changes nothing.
  EXPECT_TRUE(held.Hold({port}).empty());
  EXPECT_EQ(held.HeldPorts(), std::vector<uint16_t>{port});
  held.Release();
  EXPECT_FALSE(held.Holds(port));
  EXPECT_TRUE(RefusedOnLoopback(port));
  THeldUdpPorts again;
  // A fresh holder can bind the port, which shows that Release closed the socket.
  EXPECT_TRUE(again.Hold({port}).empty());
}

TEST(HeldUdpPorts, APortSomeoneElseHoldsComesBackWithTheReasonAndTheOthersAreHeld) {
  const uint16_t taken = FreePort();
  THeldUdpPorts other;
  ASSERT_TRUE(other.Hold({taken}).empty());
  const uint16_t free = FreePort();
  THeldUdpPorts held;
  const std::vector<TUdpPortHoldFailure> failures = held.Hold({taken, free});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Port, taken);
  // The reason is the system's text for EADDRINUSE. The failing port does not stop the free one
  // from being held.
  EXPECT_EQ(failures[0].Reason, "Address already in use");
  EXPECT_EQ(held.HeldPorts(), std::vector<uint16_t>{free});
}

}  // namespace
}  // namespace corv
