#pragma once
// NETCFG.INI: the chosen adapter, the lamp picture at saving, the five address fields,
// and one section per adapter of the operating system (named by its hardware address)
// with the system's description and addresses at that time.
//
// Window thread only.
#include <string>
#include <vector>

#include "config/os_ip_view.h"
#include "frames/eth_addr.h"

namespace corv {

inline constexpr const char* NetworkConfigFileName = "NETCFG.INI";
// The text that stands in an address field for an absent value.
inline constexpr const char* AbsentAddressText = "---.---.---.---";

struct TNetworkConfigRecord {
  std::string LastSelected;
  int LastStatus = -1;
  std::string IpAddress;
  std::string Gateway;
  std::string SubnetMask;
  std::string Dns1;
  std::string Dns2;
};

enum class TNetworkConfigRead { Read, Missing, Unreadable };

// Reads the file into record; keys the file lacks keep the record's values. Unreadable
// (with error) when the file exists but cannot be read: the record is then untouched.
TNetworkConfigRead ReadNetworkConfig(const std::string& path, TNetworkConfigRecord& record, std::string& error);

// How one of the three checked address fields is saved.
struct TAddressSave {
  bool Write = false;    // the text is written to the file
  bool Invalid = false;  // neither an address nor blank nor the absent text: not written
  TIpAddress Value = NoIp;
};
TAddressSave DecideAddressSave(const std::string& fieldText);

// Which of the three checked fields were invalid and left out.
struct TNetworkConfigSave {
  bool Ok = false;
  std::string Error;  // why the file could not be written; it is then untouched
  bool IpInvalid = false, GatewayInvalid = false, MaskInvalid = false;
};

// Writes record (the IP address, gateway and mask only when DecideAddressSave lets them;
// the DNS fields as they are) and one section per adapter of os with a hardware address,
// into the existing file, keeping what else it holds, and replaces it atomically. A file
// that exists but cannot be read is not replaced.
TNetworkConfigSave WriteNetworkConfig(const std::string& path, const TNetworkConfigRecord& record, const TOsIpView& os);

}  // namespace corv
