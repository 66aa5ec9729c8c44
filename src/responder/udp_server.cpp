#include "responder/udp_server.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error_names.h"

namespace corv {

namespace {

// The socket's queue holds at least this much while the receiving thread is busy
// (a delayed echo holds up everything behind it).
constexpr int kSocketReceiveBuffer = 81920;
// How often a blocked receive looks at the stop flag when nothing wakes it.
constexpr int kStopPollMs = 200;

std::string SystemError(const std::string& what, int code) {
  return what + ": " + std::strerror(code) + " (" + ErrorCodeName(code) + ")";
}

}  // namespace

PosixUdpServer::PosixUdpServer() : buffer_(new uint8_t[kReceiveBufferSize]) {}

PosixUdpServer::~PosixUdpServer() {
  Close();
}

std::string PosixUdpServer::Open(int port, UdpReadHandler& handler) {
  Close();
  if (port < 0 || port > 65535) return "not a UDP port number: " + std::to_string(port);
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SystemError("socket", errno);

  int size = 0;
  socklen_t sizeLength = sizeof size;
  // The system reports twice what was asked for; raise it only, never shrink it.
  if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &sizeLength) == 0 && size < 2 * kSocketReceiveBuffer) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketReceiveBuffer, sizeof kSocketReceiveBuffer);
  }
  timeval timeout{0, kStopPollMs * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  // No SO_REUSEADDR: a port another program listens on must be refused, not shared.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int code = errno;
    ::close(fd);
    return SystemError("bind to UDP port " + std::to_string(port), code);
  }
  sockaddr_in bound{};
  socklen_t boundLength = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);

  fd_ = fd;
  port_ = ntohs(bound.sin_port);
  stop_.store(false);
  try {
    thread_ = std::thread(&PosixUdpServer::ReceiveLoop, this, &handler);
  } catch (const std::exception& e) {
    ::close(fd_);
    fd_ = -1;
    port_ = 0;
    return std::string("cannot start the receiving thread: ") + e.what();
  }
  return {};
}

void PosixUdpServer::Close() {
  if (fd_ < 0) return;
  stop_.store(true);
  // Wakes a receive that is blocked on the socket (it then returns 0 at once). Only the
  // receiving side: the datagram in hand may still be sent back.
  ::shutdown(fd_, SHUT_RD);
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

bool PosixUdpServer::SendTo(uint32_t ip, uint16_t port, const uint8_t* data, std::size_t length) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = ip;
  peer.sin_port = htons(port);
  for (;;) {
    const ssize_t sent = ::sendto(fd_, data, length, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (sent >= 0) return static_cast<std::size_t>(sent) == length;
    if (errno != EINTR) return false;
  }
}

void PosixUdpServer::ReceiveLoop(UdpReadHandler* handler) noexcept {
  ::pthread_setname_np(::pthread_self(), "mirrix-receive");
  try {
    ReceivedDatagram datagram;
    datagram.Data = buffer_.get();
    datagram.LocalPort = port_;
    while (!stop_.load(std::memory_order_relaxed)) {
      sockaddr_in peer{};
      socklen_t peerLength = sizeof peer;
      const ssize_t n =
          ::recvfrom(fd_, buffer_.get(), kReceiveBufferSize, 0, reinterpret_cast<sockaddr*>(&peer), &peerLength);
      if (n < 0) {
        // EAGAIN: the poll time-out; EINTR: a signal. Anything else (a passing ICMP
        // error of an earlier reply, ENOMEM) concerns no datagram: go on receiving.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ::usleep(1000);
        continue;
      }
      if (stop_.load(std::memory_order_relaxed)) break;
      if (peer.sin_family != AF_INET) continue;  // 0 bytes after shutdown: no sender
      datagram.Length = static_cast<std::size_t>(n);
      datagram.PeerIp = peer.sin_addr.s_addr;
      datagram.PeerPort = ntohs(peer.sin_port);
      handler->OnUDPRead(datagram, *this);
    }
  } catch (...) {
    // Nothing here throws; a thread entry point must not let anything out anyway.
  }
}

}  // namespace corv
