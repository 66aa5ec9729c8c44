#pragma once
// The colour dialog the configuration window opens for a distribution class. The GUI
// implements it with the toolkit's colour dialog; tests script the answer.
//
// Window thread only.
#include <optional>

#include "common/controls.h"

namespace corv {

class ColorChooser {
 public:
  virtual ~ColorChooser() = default;
  // The chosen colour (0xRRGGBB), or nothing when cancelled.
  virtual std::optional<Rgb> ChooseColor(Rgb current) = 0;
};

}  // namespace corv
