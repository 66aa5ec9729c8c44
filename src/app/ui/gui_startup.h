#pragma once
// Start-up's windows on a desktop: the product information shown modally, or for a
// moment when the program was started for an unattended job.
//
// Window thread only.
#include <QWidget>

#include "app/corv_program.h"

namespace corv {

class GuiStartup final : public StartupUi {
 public:
  explicit GuiStartup(QWidget* parent) : parent_(parent) {}
  void ShowProductInfo(TFormProductInfo& info, int autoCloseMs) override;
  // When > 0, the product information always closes by itself after this time (runs
  // that only take a picture of the screen).
  int ForcedAutoCloseMs = 0;

 private:
  QWidget* parent_;
};

}  // namespace corv
