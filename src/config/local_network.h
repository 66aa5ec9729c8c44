#pragma once
// LocalNetwork: the chosen capture adapter and the station's addresses. Every part that
// builds frames takes its addresses from here; the network configuration window holds
// the one instance and is the only writer.
//
// Window thread only, except AdapterOpen(), which reads the shared atomic flag.
#include <array>
#include <cstdint>

#include "frames/eth_addr.h"
#include "packet/capture_switches.h"

namespace corv {

inline constexpr int MaxAllAdapterMacs = 20;

struct TLocalNetwork {
  explicit TLocalNetwork(TAdapterState& link) : Link(link) {}

  TMacAddress OwnMac{};
  TMacAddress PermanentMac{};
  uint64_t LinkSpeed = 0;  // bit/s
  TIpAddress OwnIp = NoIp;
  TIpAddress NetMask = NoIp;
  TIpAddress GatewayIp = NoIp;
  TIpAddress Dns1Ip = NoIp;
  TIpAddress Dns2Ip = NoIp;
  TMacAddress GatewayMac = NoMac;
  TMacAddress Dns1Mac = NoMac;
  TMacAddress Dns2Mac = NoMac;
  // The stored configuration no longer matched at start.
  bool ConfigChanged = false;
  // The addresses equal the system's configuration of the adapter, which has an IPv4 address.
  bool MatchesWindows = false;
  // The permanent MAC of each capture adapter, for display.
  std::array<TMacAddress, MaxAllAdapterMacs> AllAdapterMacs{};
  int AllAdapterMacCount = 0;

  // The shared adapter state: its open flag and the chosen adapter's index (the driver
  // opens that one).
  TAdapterState& Link;
  bool AdapterOpen() const { return Link.AdapterOpen.load(std::memory_order_acquire); }
  int ChosenAdapter() const { return Link.ChosenAdapter; }
};

}  // namespace corv
