/*
 * Holds the network configuration window's texts and lets the language file's "IPC" section
 * replace their built-in defaults.
 */
#include "config/network_config_texts.h"

namespace corv {

const std::string& TNetworkConfigTexts::ErrorKindText(int kind) const {
  switch (kind) {
    case 11: return Fm11;
    case 12: return Fm12;
    case 21: return Fm21;
    case 22: return Fm22;
    case 23: return Fm23;
    // Any other kind, such as 13, gets the general Fm01 text.
    default: return Fm01;
  }
}

void TNetworkConfigTexts::Load(const IniFile& ini) {
  const struct {
    const char* key;
    std::string* text;
  } keys[] = {
      {"cmtlampgood", &LampGood},
      {"cmtlampok", &LampOk},
      {"cmtlampbad", &LampBad},
      {"cmtnewinit", &NewInit},
      {"cmtchanged", &Changed},
      {"cmtnogoodip", &NoGoodIp},
      {"cmtnogoodgateway", &NoGoodGateway},
      {"cmtnogoodsubnet", &NoGoodSubnet},
      {"cmtweiter", &NotSaved},
      {"cmtadapter", &Adapter},
      {"cmtconfig", &Config},
      {"cmtFehleranzeigen", &ShowErrors},
      {"cmtkeinefehler", &NoErrors},
      {"CmtCantResolveMacAddress", &CantResolveMac},
      {"cmtdetect", &Detect},
      {"cmtloadset", &LoadSet},
      {"cmtrefreshing", &Refreshing},
      {"CmtCantResolveRouterMacAddress", &CantResolveRouterMac},
      {"fm01", &Fm01},
      {"fm11", &Fm11},
      {"fm12", &Fm12},
      {"fm21", &Fm21},
      {"fm22", &Fm22},
      {"fm23", &Fm23},
  };
  // Each key is read with the current text as its default, so missing keys keep their texts. The
  // three "differs" hints have no key here and are never replaced.
  for (const auto& k : keys) *k.text = ini.ReadString("IPC", k.key, *k.text);
}

}  // namespace corv
