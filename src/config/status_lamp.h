#pragma once
// The status lamp of the network configuration: whether the addresses typed for the
// chosen adapter agree with the operating system's configuration of that adapter, as
// a picture number, the colour of the adapter description label and the lamp's hint.
//
// Pure functions; any thread.
#include <string>

#include "common/controls.h"
#include "config/network_config_texts.h"

namespace corv {

// 1: the addresses agree with the system; 2: the adapter is known to the system but at
// least one address differs; 3: the system does not know the adapter or has no IPv4
// address for it.
enum class TLampPicture { Agrees = 1, Differs = 2, NoBinding = 3 };

inline constexpr Rgb LampGreen = 0x008000;
inline constexpr Rgb LampRed = 0xFF0000;
// Yellow and orange dark enough to be read as text colours on a light window.
inline constexpr Rgb LampYellow = 0xB8A000;
inline constexpr Rgb LampOrange = 0xE07000;

struct TLampInputs {
  // The texts of the own IP, gateway and mask fields.
  std::string OwnIp, Gateway, Mask;
  // Whether the adapter (by its MAC) is in the system's list, and the system's texts.
  bool InOsList = false;
  std::string OsIp, OsGateway, OsMask;
};

struct TLampDecision {
  TLampPicture Picture = TLampPicture::NoBinding;
  Rgb LabelColor = LampYellow;
  Rgb LampColor = LampYellow;
  std::string Hint;             // lines separated by "\n"
  bool RestoreEnabled = false;  // only a differing configuration can be restored
  bool ClearGatewayMac = false;
};

// Field texts are compared with the system's texts after trimming blanks.
TLampDecision DecideStatusLamp(const TLampInputs& in, const TNetworkConfigTexts& texts);

}  // namespace corv
