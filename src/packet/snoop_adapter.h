#pragma once
// "The" adapter of the program: select it and learn its addresses and link speed, open
// and close it for capture, send one frame, report interface errors. An invisible
// component holder created at start; it owns the capture engine `Snoop` and the local
// network description `SnoopMyNetwork`.
//
// The adapter's MAC addresses and link speed come from the kernel (SIOCGIFHWADDR,
// ethtool's permanent address and link settings) in the calling thread's network
// namespace; the results and error texts keep the form the program has always shown,
// with errno values and their names.
//
// Window thread only, except SendFrame, which the echo sender also calls from its
// timer thread while the adapter is open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frames/eth_addr.h"
#include "packet/snoop.h"
#include "packet/snoop_my_network.h"

namespace corv {

class TFormNDISLog;

// The request identifiers the error texts name: the IEEE 802.3 objects of the
// permanent and the current MAC address.
inline constexpr uint32_t OidPermanentMac = 0x01010101;
inline constexpr uint32_t OidCurrentMac = 0x01010102;

// A link speed report in bit/s as the adapter gave it, made plausible: above 10^10 the
// report is a driver's with its two 32-bit halves swapped, so the upper half is the
// speed. Linux reports whole Mbit/s, which can never look swapped, so a value whose
// lower half is not zero is a real speed (25, 40, 100 Gbit/s and more) and is kept.
uint64_t LinkSpeedFromReport(uint64_t report);

struct TMacQueryResult {
  bool Ok = false;  // both requests succeeded
  TMacAddress Permanent{};
  TMacAddress Current{};
  std::string Error;
};

struct TLinkSpeedResult {
  bool Ok = false;
  uint64_t Speed = 0;  // bit/s
  std::string Error;
};

class TFormSnoopAdapter {
 public:
  // The snoops list the adapters of the calling thread's network namespace; services
  // are the snoops' (see TCustomSnoop).
  TFormSnoopAdapter(const Services& services, TFormNDISLog& ndisLog);
  // With given adapter lists (tests).
  TFormSnoopAdapter(const Services& services, TFormNDISLog& ndisLog, const TAdapterList& adapters);

  TSnoop Snoop;
  TSnoopMyNetwork SnoopMyNetwork;

  uint16_t SelectedAdapter = 0;
  TMacAddress CurrentMac{};  // the station's own MAC address
  TMacAddress PermanentMac{};
  uint64_t LinkSpeed = 0;  // bit/s, 0 when not reported
  TIpAddress AdapterIp{};
  TIpAddress AdapterGateway{};
  TIpAddress AdapterMask{};
  std::string AdapterError;  // problems of the last SelectAdapter

  void SelectAdapter(int index);
  // Bit 0 of the snoop's Flags for the next open.
  void SetPromiscuous(bool on);
  bool OpenCapture();
  void CloseCapture();
  // Sends length bytes; opens the adapter for this one frame when it is closed (and
  // closes it again). True when the frame was handed to the interface.
  bool SendFrame(const uint8_t* bytes, std::size_t length);

  // Any thread; asked in the calling thread's network namespace.
  static TMacQueryResult QueryMacAddresses(const std::string& adapterName);
  static TLinkSpeedResult QueryLinkSpeed(const std::string& adapterName);

  // Appends "hh:mm:ss : Error in " where " : " message to the interface error log and
  // shows it.
  void ReportInterfaceError(const std::string& where, const std::string& message);

  TFormNDISLog& NDISLog() { return ndisLog_; }

 private:
  void SetSnoopDefaults();

  TFormNDISLog& ndisLog_;
};

}  // namespace corv
