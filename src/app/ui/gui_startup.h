#pragma once
// Start-up's windows on a desktop: the product information shown modally, or for a
// moment when the program was started for an unattended job.
//
// Window thread only.
#include <QWidget>

#include "app/product_info.h"

namespace corv {

class GuiStartup final {
 public:
  explicit GuiStartup(QWidget* parent) : parent_(parent) {}
  // Shows the product information; closes it after autoCloseMs when > 0, else returns
  // when the user has closed it.
  void ShowProductInfo(TFormProductInfo& info, int autoCloseMs);
  // When > 0, the product information always closes by itself after this time (runs
  // that only take a picture of the screen).
  int ForcedAutoCloseMs = 0;

 private:
  QWidget* parent_;
};

}  // namespace corv
