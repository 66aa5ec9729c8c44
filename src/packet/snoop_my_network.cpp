/*
 * Builds the IPv4 address, mask, gateway and MAC of the adapter selected in a private snoop from
 * the operating system's adapter table. Every setter hands the selection to the snoop and then
 * calls Refresh, which zeroes the values and fills them from the first matching table entry. The
 * table comes from a replaceable reader, so tests can give a fixed one.
 */
#include "packet/snoop_my_network.h"

#include "packet/packet_log.h"

namespace corv {

TSnoopMyNetwork::TSnoopMyNetwork(const Services& services) : snoop_(services), reader_(ReadOsAdapterTable) {}

TSnoopMyNetwork::TSnoopMyNetwork(const Services& services, TAdapterList adapters)
    : snoop_(services, std::move(adapters)), reader_(ReadOsAdapterTable) {}

void TSnoopMyNetwork::SetAdapterIndex(int index) {
  const int before = snoop_.AdapterIndex();
  snoop_.SetAdapterIndex(index);
  // Compared with the snoop's own index afterwards, so a rejected or unchanged index leaves the
  // description as it is.
  if (snoop_.AdapterIndex() != before) Refresh();
}

void TSnoopMyNetwork::SetAdapterName(const std::string& name) {
  snoop_.SetAdapterName(name);
  Refresh();
}

void TSnoopMyNetwork::SetAdapterDescription(const std::string& description) {
  snoop_.SetAdapterDescription(description);
  Refresh();
}

void TSnoopMyNetwork::Refresh() {
  ip_ = 0;
  mask_ = 0;
  gateway_ = 0;
  mac_ = TMacAddress{};
  const std::string& name = snoop_.AdapterName();
  if (name.empty()) return;
  const std::vector<TOsAdapterEntry> table = reader_ ? reader_() : std::vector<TOsAdapterEntry>{};
  const TOsAdapterEntry* chosen = nullptr;
  for (const TOsAdapterEntry& entry : table) {
    // An entry matches when its name occurs anywhere in the snoop's adapter name; the first match
    // wins.
    if (!entry.AdapterName.empty() && name.find(entry.AdapterName) != std::string::npos) {
      chosen = &entry;
      break;
    }
  }
  const int index = snoop_.AdapterIndex();
  // Falls back to the entry at the same position as the snoop's adapter index.
  if (chosen == nullptr && index >= 0 && static_cast<std::size_t>(index) < table.size()) {
    chosen = &table[static_cast<std::size_t>(index)];
  }
  if (chosen != nullptr) {
    // An empty address text leaves the IP at zero; mask and gateway are converted whatever their
    // text.
    if (!chosen->IpAddress.empty()) ip_ = TextToIpNumber(chosen->IpAddress);
    mac_ = chosen->Mac;
    mask_ = TextToIpNumber(chosen->IpMask);
    gateway_ = TextToIpNumber(chosen->Gateway);
  }
  SnoopTrace("IP=" + StrIP() + " Mac=" + StrMac() + " Gateway=" + StrGateway() + " SubnetMask=" + StrSubnetMask());
}

}  // namespace corv
