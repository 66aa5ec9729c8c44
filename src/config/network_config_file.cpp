/*
 * Reads and writes NETCFG.INI through IniFile: its "General" section plus one section per system
 * adapter. DecideAddressSave decides, field by field, whether the IP address, gateway and mask may
 * be written. WriteNetworkConfig loads the existing file first, so keys it does not set survive,
 * then saves it.
 */
#include "config/network_config_file.h"

#include <sys/stat.h>

#include "common/ini_file.h"
#include "common/text.h"

namespace corv {

namespace {

constexpr const char* kGeneral = "General";

}  // namespace

TNetworkConfigRead ReadNetworkConfig(const std::string& path, TNetworkConfigRecord& record, std::string& error) {
  struct stat st {};
  // A path stat cannot find gives Missing with the record untouched; only an existing file that
  // fails to load gives Unreadable.
  if (stat(path.c_str(), &st) != 0) return TNetworkConfigRead::Missing;
  IniFile ini(path);
  if (!ini.Load()) {
    error = ini.Error();
    return TNetworkConfigRead::Unreadable;
  }
  // Each read passes the record's current value as the default, so keys absent from the file leave
  // the record as it was.
  record.LastSelected = ini.ReadString(kGeneral, "Last Selected", record.LastSelected);
  record.LastStatus = ini.ReadInteger(kGeneral, "Last Status", record.LastStatus);
  record.IpAddress = ini.ReadString(kGeneral, "IP-Address", record.IpAddress);
  record.SubnetMask = ini.ReadString(kGeneral, "Subnet-Mask", record.SubnetMask);
  record.Gateway = ini.ReadString(kGeneral, "Gateway", record.Gateway);
  record.Dns1 = ini.ReadString(kGeneral, "DNS-Server1", record.Dns1);
  record.Dns2 = ini.ReadString(kGeneral, "DNS-Server2", record.Dns2);
  return TNetworkConfigRead::Read;
}

TAddressSave DecideAddressSave(const std::string& fieldText) {
  TAddressSave s;
  const std::string text = Trim(fieldText);
  // Blank, or the absent-address text, is written as it stands with Value left NoIp. The absent
  // text is compared with the untrimmed field.
  if (text.empty() || fieldText == AbsentAddressText) {
    s.Write = true;
    return s;
  }
  TIpAddress ip = NoIp;
  if (TextToIp(text, ip)) {
    s.Write = true;
    s.Value = ip;
  } else {
    s.Invalid = true;
  }
  return s;
}

TNetworkConfigSave WriteNetworkConfig(const std::string& path, const TNetworkConfigRecord& record,
                                      const TOsIpView& os) {
  TNetworkConfigSave result;
  IniFile ini(path);
  // When loading fails, nothing is written and Ok stays false.
  if (!ini.Load()) {
    result.Error = ini.Error();
    return result;
  }
  ini.WriteString(kGeneral, "Last Selected", record.LastSelected);
  ini.WriteInteger(kGeneral, "Last Status", record.LastStatus);
  const struct {
    const char* key;
    const std::string& text;
    bool& invalid;
  } checked[] = {
      {"IP-Address", record.IpAddress, result.IpInvalid},
      {"Gateway", record.Gateway, result.GatewayInvalid},
      {"Subnet-Mask", record.SubnetMask, result.MaskInvalid},
  };
  for (const auto& field : checked) {
    const TAddressSave s = DecideAddressSave(field.text);
    field.invalid = s.Invalid;
    // An invalid field is skipped, so the file keeps its earlier value for that key.
    if (s.Write) ini.WriteString(kGeneral, field.key, field.text);
  }
  ini.WriteString(kGeneral, "DNS-Server1", record.Dns1);
  ini.WriteString(kGeneral, "DNS-Server2", record.Dns2);
  for (const TOsIpAdapter& a : os.Adapters) {
    // Sections are named by hardware address, so an adapter without one gets no section.
    if (a.HardwareAddress.empty()) continue;
    ini.WriteString(a.HardwareAddress, "Description", a.Description);
    ini.WriteString(a.HardwareAddress, "IP-Address", a.IpAddress);
    ini.WriteString(a.HardwareAddress, "Gateway", a.Gateway);
    ini.WriteString(a.HardwareAddress, "Subnetmask", a.SubnetMask);
  }
  if (!ini.Save()) {
    result.Error = ini.Error();
    return result;
  }
  result.Ok = true;
  return result;
}

}  // namespace corv
