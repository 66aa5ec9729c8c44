#pragma once
// The texts of the network configuration window, from the language file's section
// "IPC"; a key the file does not have keeps its built-in English text.
//
// Window thread only.
#include <string>

#include "common/ini_file.h"

namespace corv {

struct TNetworkConfigTexts {
  std::string LampGood = "The IP settings correspond with the System configuration of this network interface.";
  std::string LampOk = "The selected network interface has no IP binding in the operating system.";
  std::string LampBad = "IP configuration of operating system cannot be detected. Please specify IP settings manually.";
  std::string NewInit = "The network and IP-configuration has been initialized. Please check your settings !";
  std::string Changed = "Network and IP-configuration has been changed !";
  std::string NoGoodIp = "Invalid IP-address recognized !";
  std::string NoGoodGateway = "Invalid gateway IP-address recognized !";
  std::string NoGoodSubnet = "Invalid subnetmask recognized !";
  std::string NotSaved = "This setting will not be saved !";
  std::string Adapter = "Adapter";
  std::string Config = "Configuration";
  std::string ShowErrors = "Show errors";
  std::string NoErrors = "No errors occured";
  std::string CantResolveMac = "Unable to resolve MAC-address.";
  std::string Detect = "Detecting IP-Configuration...";
  std::string LoadSet = "Loading Settings...";
  std::string Refreshing = "Refreshing Configuration...";
  std::string CantResolveRouterMac = "Unable to resolve router MAC-address.";
  // The error texts of the IP configuration reader, by kind.
  std::string Fm01 = "Ein Unbekannter Fehler ist aufgetreten !";
  std::string Fm11 = "Sprache konnte nicht erkannt werden";
  std::string Fm12 = "Windows-Version konnte nicht erkannt werden";
  std::string Fm21 = "Sprachdatei nicht erkannt";
  std::string Fm22 = "Konnte erstellte Datei nicht finden";
  std::string Fm23 = "Die Definitions-Datei konnte nicht gefunden werden";
  // The picture hints of the lamp when the adapter differs from the system.
  std::string IpDiffers = "IP-Address doesn\u00B4t correspond with System IP-configuration !";
  std::string GatewayDiffers = "Gateway IP-Address doesn\u00B4t correspond with System IP-configuration !";
  std::string MaskDiffers = "Subnetmask doesn\u00B4t correspond with System IP-configuration !";

  // The error text of a kind of the IP configuration reader.
  const std::string& ErrorKindText(int kind) const;

  // Reads the keys of section "IPC" that ini has.
  void Load(const IniFile& ini);
};

}  // namespace corv
