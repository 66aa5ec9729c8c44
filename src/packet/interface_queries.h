#pragma once
// Questions about one network interface of this machine, asked of the kernel with
// ioctls on a socket: hardware (current) MAC address, the burnt-in (permanent) MAC
// address, the link speed and the hardware type.
//
// Everything is asked in the network namespace of the calling thread: the socket is
// made there. Nothing here reads /sys/class/net, which after setns() still shows the
// namespace the process started in. On veth interfaces the kernel reports the
// permanent address as six zero bytes and the speed as 10000 Mbit/s.
//
// Any thread. Each object owns its socket.
#include <cstdint>
#include <string_view>

#include "frames/eth_addr.h"

namespace corv {

class TInterfaceQuery {
 public:
  // Opens a query socket and looks the interface up by name. Opened() tells whether
  // both worked; OpenError() gives the errno of the first failure otherwise.
  explicit TInterfaceQuery(std::string_view interfaceName);
  ~TInterfaceQuery();
  TInterfaceQuery(const TInterfaceQuery&) = delete;
  TInterfaceQuery& operator=(const TInterfaceQuery&) = delete;

  bool Opened() const { return opened_; }
  int OpenError() const { return openError_; }
  // The socket's descriptor (-1 when it could not be made): the handle error texts show.
  int Handle() const { return fd_; }
  int InterfaceIndex() const { return index_; }

  // Each returns 0 on success or the errno of the failed request.
  int CurrentMac(TMacAddress& mac) const;
  int PermanentMac(TMacAddress& mac) const;
  // Link speed in bit/s; 0 when the driver does not know it (link down, no carrier).
  int LinkSpeed(uint64_t& bitsPerSecond) const;
  // The ARPHRD_* type of the interface (1 for Ethernet).
  int HardwareType(uint16_t& type) const;

 private:
  int fd_ = -1;
  int index_ = 0;
  bool opened_ = false;
  int openError_ = 0;
  char name_[16] = {};
};

// Whether an interface of that name exists in the calling thread's namespace, is an
// Ethernet interface and not the loopback interface: the interfaces the capture engine
// offers for test traffic.
bool IsEthernetInterface(std::string_view interfaceName);

}  // namespace corv
