#pragma once
// UDP sockets held only to keep the station's own kernel quiet. Replies to probes that
// were sent as raw frames from the station's own address (DNS, NetBIOS name service, UDP
// echo) reach the kernel as well as the capture; with no socket on their destination
// port the kernel answers each with an ICMP port-unreachable. A socket bound to the port
// takes the datagram instead: it is never read, its receive buffer is small, so what
// arrives is queued until the buffer is full and then dropped, and the capture sees
// every reply as before.
//
// Sockets are made in the network namespace of the calling thread. Any one thread at a
// time.
#include <cstdint>
#include <string>
#include <vector>

namespace corv {

// A port that could not be held, and why (the system's error text).
struct TUdpPortHoldFailure {
  uint16_t Port = 0;
  std::string Reason;
};

class THeldUdpPorts {
 public:
  THeldUdpPorts() = default;
  ~THeldUdpPorts();
  THeldUdpPorts(const THeldUdpPorts&) = delete;
  THeldUdpPorts& operator=(const THeldUdpPorts&) = delete;

  // Binds a non-blocking, close-on-exec socket to each port on every address of the
  // station; ports already held here are kept as they are. The ports that could not be
  // bound (another socket has it, no right to it) come back with the reason.
  std::vector<TUdpPortHoldFailure> Hold(const std::vector<uint16_t>& ports);
  // Closes every held socket.
  void Release();
  bool Holds(uint16_t port) const;
  std::vector<uint16_t> HeldPorts() const;

 private:
  struct THeld {
    uint16_t Port;
    int Fd;
  };
  std::vector<THeld> held_;
};

}  // namespace corv
