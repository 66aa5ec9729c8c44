#include "app/ui/gui_startup.h"

#include <QTimer>

#include "app/ui/product_info_view.h"

namespace corv {

void GuiStartup::ShowProductInfo(TFormProductInfo& info, int autoCloseMs) {
  ProductInfoView view(info, parent_);
  if (ForcedAutoCloseMs > 0) autoCloseMs = ForcedAutoCloseMs;
  if (autoCloseMs > 0) QTimer::singleShot(autoCloseMs, &view, [&view] { view.accept(); });
  info.Show();  // the binder shows the dialog; exec makes it modal
  view.exec();
  info.Hide();
}

}  // namespace corv
