#pragma once
// The rights the program needs: raw frames and adapter control, that is the effective
// capabilities CAP_NET_RAW and CAP_NET_ADMIN (root has them; so has a binary given them
// with setcap).
//
// Any thread.
#include <string>

namespace corv {

// The text shown when the rights are missing.
inline constexpr const char* kRightsMessage =
    "The usage of this program is restricted to users with administrative rights!\rPlease logon with an "
    "administrator account.";

// Whether the process holds both capabilities; missing names those it lacks.
bool HasNetworkRights(std::string& missing);

}  // namespace corv
