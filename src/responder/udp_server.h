#pragma once
// The responder's UDP server: one IPv4 UDP socket bound to a port on all local
// addresses, a receiving thread that hands every datagram to a handler, and replies
// sent from the same socket (so that they come from the listening port).
//
// Open and Close: window thread. OnUDPRead and SendTo: the receiving thread only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace corv {

// One datagram as the receiving thread got it. Data stays valid until the handler returns.
struct ReceivedDatagram {
  const uint8_t* Data = nullptr;
  std::size_t Length = 0;
  uint32_t PeerIp = 0;     // the sender's IPv4 address, network byte order (first octet first in memory)
  uint16_t PeerPort = 0;   // the sender's port
  uint16_t LocalPort = 0;  // the local port the datagram arrived on
};

// The bound socket, as the handler sees it.
class UdpBinding {
 public:
  virtual ~UdpBinding() = default;
  // Sends length bytes to ip (network byte order) and port from the bound socket.
  // False when the system refused the datagram.
  virtual bool SendTo(uint32_t ip, uint16_t port, const uint8_t* data, std::size_t length) = 0;
};

class UdpReadHandler {
 public:
  virtual ~UdpReadHandler() = default;
  // Runs on the receiving thread, one datagram at a time. Must not throw.
  virtual void OnUDPRead(const ReceivedDatagram& datagram, UdpBinding& binding) = 0;
};

class UdpServer {
 public:
  virtual ~UdpServer() = default;
  // Binds port on all local addresses and starts delivering datagrams to handler.
  // Empty on success, else why the port could not be opened (in use, not permitted,
  // not a port number). An open server is closed first.
  virtual std::string Open(int port, UdpReadHandler& handler) = 0;
  // Stops the receiving thread (after the datagram in hand) and closes the socket.
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  // The port bound, 0 when closed.
  virtual uint16_t BoundPort() const = 0;
};

class PosixUdpServer final : public UdpServer, private UdpBinding {
 public:
  // Datagrams are read whole into a buffer of this size: larger than any UDP payload,
  // so no datagram is ever cut.
  static constexpr std::size_t kReceiveBufferSize = 81920;

  PosixUdpServer();
  ~PosixUdpServer() override;
  PosixUdpServer(const PosixUdpServer&) = delete;
  PosixUdpServer& operator=(const PosixUdpServer&) = delete;

  // Port 0 picks a free port (tests); BoundPort() tells which.
  std::string Open(int port, UdpReadHandler& handler) override;
  void Close() override;
  bool Active() const override { return fd_ >= 0; }
  uint16_t BoundPort() const override { return port_; }

 private:
  bool SendTo(uint32_t ip, uint16_t port, const uint8_t* data, std::size_t length) override;
  void ReceiveLoop(UdpReadHandler* handler) noexcept;

  std::unique_ptr<uint8_t[]> buffer_;  // the echo buffer, one for all datagrams
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace corv
