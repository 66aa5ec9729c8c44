/*
 * Decides the lamp's state in three steps. If the system has no IPv4 binding for the adapter, the
 * lamp shows that and nothing is compared. Otherwise each typed address is compared with the
 * system's, and every mismatch adds one hint line.
 */
#include "config/status_lamp.h"

#include "common/text.h"

namespace corv {

TLampDecision DecideStatusLamp(const TLampInputs& in, const TNetworkConfigTexts& texts) {
  TLampDecision d;
  // When the adapter is unknown, the colour is yellow. When it is known but has no address, the
  // colour is orange. In both cases the hint says all is well.
  if (!in.InOsList || Trim(in.OsIp).empty()) {
    d.Picture = TLampPicture::NoBinding;
    d.LabelColor = in.InOsList ? LampOrange : LampYellow;
    d.LampColor = d.LabelColor;
    d.Hint = texts.LampOk;
    d.ClearGatewayMac = true;
    return d;
  }
  std::string hint;
  // An empty hint means no differences. Lines are joined with "\n", so two mismatches give "ip
  // line\ngateway line".
  auto differs = [&hint](const std::string& field, const std::string& os, const std::string& line) {
    if (Trim(field) == Trim(os)) return;
    if (!hint.empty()) hint += "\n";
    hint += line;
  };
  differs(in.OwnIp, in.OsIp, texts.IpDiffers);
  differs(in.Gateway, in.OsGateway, texts.GatewayDiffers);
  differs(in.Mask, in.OsMask, texts.MaskDiffers);
  if (hint.empty()) {
    d.Picture = TLampPicture::Agrees;
    d.LabelColor = d.LampColor = LampGreen;
    d.Hint = texts.LampGood;
  } else {
    d.Picture = TLampPicture::Differs;
    d.LabelColor = d.LampColor = LampRed;
    d.Hint = hint;
    d.RestoreEnabled = true;
  }
  return d;
}

}  // namespace corv
