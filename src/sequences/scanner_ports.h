#pragma once
// What the address scanner reaches outside itself, one small port each:
//  - the network side: the station's addresses (LocalNetwork), the network
//    configuration's checks and its window, the gateway and DNS server look-ups, the
//    capture adapter with the scanner's capture handler, sending one frame, and the UDP
//    ports held while a scan runs;
//  - the program around it: the sequence runner's window (disabled while the scanner is
//    shown), the client filter window, and the sender's destination lists, to which the
//    ticked stations are added at closing.
//
// Window thread only; the capture handler given to OpenAdapterWith runs on the capture
// thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/local_network.h"
#include "packet/held_udp_ports.h"
#include "packet/snoop.h"

namespace corv {

class TScannerNetworkPort {
 public:
  virtual ~TScannerNetworkPort() = default;

  virtual const TLocalNetwork& Local() const = 0;
  // The network configuration's checks, each with its error box.
  virtual bool CheckOwnIp() = 0;
  virtual bool CheckNetMask() = 0;
  // Look-ups of the gateway's and a DNS server's (1 or 2) MAC address; whether it is
  // known afterwards.
  virtual bool CheckGateway(bool showErrors) = 0;
  virtual bool CheckDnsServer(int n, bool showErrors) = 0;
  // Shows the network configuration window and returns when it was closed.
  virtual void ShowNetworkConfigModal() = 0;

  // Closes the capture adapter, installs handler as the capture callback and opens the
  // chosen adapter with promiscuous mode off. Whether it is open.
  virtual bool OpenAdapterWith(TCaptureHandler* handler) = 0;
  // Closes the adapter when it is open (the handler stays installed until the next
  // opening puts its own in place).
  virtual void CloseAdapter() = 0;
  virtual bool AdapterOpen() const = 0;
  virtual void SendPacket(const uint8_t* bytes, std::size_t length) = 0;
  // The probes leave as raw frames from the station's own address, so their replies
  // reach the station's kernel too, which would answer each with an ICMP
  // port-unreachable. While a scan runs the scanner holds sockets on the ports its
  // replies come to (in the adapter's network); the ports that could not be bound come
  // back with the reason, and whoever holds them answers instead. Holding a port held
  // already changes nothing.
  virtual std::vector<TUdpPortHoldFailure> HoldReplyPorts(const std::vector<uint16_t>& ports) = 0;
  virtual void ReleaseReplyPorts() = 0;

  // The network configuration's texts "Unable to resolve MAC-address." and "Unable to
  // resolve router MAC-address." in the current language.
  virtual std::string CantResolveMacText() const = 0;
  virtual std::string CantResolveRouterMacText() const = 0;
  // The settings window's "show DNS reply errors".
  virtual bool ShowDnsReplyErrors() const = 0;
};

class TScannerProgramPort {
 public:
  virtual ~TScannerProgramPort() = default;
  virtual void SetRunnerWindowEnabled(bool enabled) = 0;
  // The client filter window, modal.
  virtual void ShowClientFilter() = 0;
  // Adds the entries not yet present to the sender's IP and MAC destination lists and
  // saves both ("DEST-IP.TXT", "DEST-MAC.TXT").
  virtual void AddSenderDestinations(const std::vector<std::string>& ipEntries,
                                     const std::vector<std::string>& macEntries) = 0;
};

}  // namespace corv
