#pragma once
// The local network of the selected adapter as the operating system describes it:
// IPv4 address, MAC address, subnet mask and gateway. Owns a private TSnoop used only
// for its adapter lists; selecting an adapter refreshes the description.
//
// The IPv4 values are unsigned 32-bit numbers with the first octet in the highest byte.
//
// Window thread only. The description is read in the calling thread's network
// namespace.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "packet/os_adapter_table.h"
#include "packet/snoop.h"

namespace corv {

class TSnoopMyNetwork {
 public:
  using TableReader = std::function<std::vector<TOsAdapterEntry>()>;

  // services: the private snoop's (a failed listing is shown in its dialogs).
  explicit TSnoopMyNetwork(const Services& services);
  // Given adapter lists (tests, and owners that have just listed).
  TSnoopMyNetwork(const Services& services, TAdapterList adapters);

  // Forwarded to the private snoop. Setting the index refreshes the description when
  // the selection changed; setting the name or description always refreshes.
  int AdapterIndex() const { return snoop_.AdapterIndex(); }
  void SetAdapterIndex(int index);
  const std::string& AdapterName() const { return snoop_.AdapterName(); }
  void SetAdapterName(const std::string& name);
  const std::string& AdapterDescription() const { return snoop_.AdapterDescription(); }
  void SetAdapterDescription(const std::string& description);

  // "%d.%d.%d.%d" and the MAC as "0000FB-585858"; read only.
  std::string StrIP() const { return IpNumberToText(ip_); }
  std::string StrMac() const { return MacToSnoopText(mac_); }
  std::string StrSubnetMask() const { return IpNumberToText(mask_); }
  std::string StrGateway() const { return IpNumberToText(gateway_); }

  uint32_t Ip() const { return ip_; }
  uint32_t SubnetMask() const { return mask_; }
  uint32_t Gateway() const { return gateway_; }
  const TMacAddress& Mac() const { return mac_; }
  const TSnoop& Snoop() const { return snoop_; }

  // Where the operating system's adapter table comes from (tests give a fixed one).
  void SetTableReader(TableReader reader) { reader_ = std::move(reader); }
  // Reads the description of the selected adapter again.
  void Refresh();

 private:
  TSnoop snoop_;
  TableReader reader_;
  uint32_t ip_ = 0;
  uint32_t mask_ = 0;
  uint32_t gateway_ = 0;
  TMacAddress mac_{};
};

}  // namespace corv
