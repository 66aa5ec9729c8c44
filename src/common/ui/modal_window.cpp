/*
 * Blocks every other window while the form stays visible, pumping events until its model hides it,
 * then lifts the block.
 */
#include "common/ui/modal_window.h"

#include <QCoreApplication>

namespace corv {

void RunWindowModal(QWidget& window, Form& form) {
  window.setWindowModality(Qt::ApplicationModal);
  form.Show();
  while (form.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window.setWindowModality(Qt::NonModal);
}

}  // namespace corv
