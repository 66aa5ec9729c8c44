/*
 * Holds UDP ports by binding one nonblocking socket per port on every IPv4 address, with a small
 * receive buffer. Failures are collected per port with the system's error text, and Release or
 * destruction closes every held socket.
 */
#include "packet/held_udp_ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corv {

namespace {

// The kernel doubles it and raises it to its minimum: a few datagrams at most wait.
constexpr int kReceiveBufferBytes = 1024;

}  // namespace

THeldUdpPorts::~THeldUdpPorts() {
  Release();
}

std::vector<TUdpPortHoldFailure> THeldUdpPorts::Hold(const std::vector<uint16_t>& ports) {
  std::vector<TUdpPortHoldFailure> failures;
  for (const uint16_t port : ports) {
    // Ports already held, from an earlier call or earlier in the same list, are skipped without a
    // failure.
    if (Holds(port)) continue;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      failures.push_back({port, std::strerror(errno)});
      continue;
    }
    const int size = kReceiveBufferBytes;
    // The result is not checked: a socket whose buffer size cannot be set is still bound.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      failures.push_back({port, std::strerror(errno)});
      // Closed at once, so only bound sockets are kept in held_ and closed later.
      close(fd);
      continue;
    }
    held_.push_back({port, fd});
  }
  return failures;
}

void THeldUdpPorts::Release() {
  for (const THeld& h : held_) close(h.Fd);
  held_.clear();
}

bool THeldUdpPorts::Holds(uint16_t port) const {
  return std::any_of(held_.begin(), held_.end(), [port](const THeld& h) { return h.Port == port; });
}

std::vector<uint16_t> THeldUdpPorts::HeldPorts() const {
  std::vector<uint16_t> ports;
  for (const THeld& h : held_) ports.push_back(h.Port);
  return ports;
}

}  // namespace corv
