/*
 * Builds the information window's labels from the program name, the version constants and a fixed
 * description; OK only hides the window, and the help anchor sends its help to the About section.
 */
#include "app/product_info.h"

#include <string>

namespace corv {

TFormProductInfo::TFormProductInfo()
    : Form("FormProductInfo", "Info"),
      LblProductName(*this, "LblProductName", "Corv"),
      LblVersion(*this, "LblVersion", std::string("Version ") + kProgramVersion + "  (" + kProgramDate + ")"),
      LblDescription(*this, "LblDescription",
                     "Is this network fit for voice over IP?\nLoss, delay, jitter and gaps of voice-like test "
                     "frames, measured against echoing stations."),
      BtnOK(*this, "BtnOK", "OK") {
  BtnOK.OnClick = [this] { Hide(); };
  SetHelpAnchor("#About");
}

}  // namespace corv
