/*
 * Catches any exception escaping Qt's event delivery and logs it as a program error, so the main
 * loop keeps running.
 */
#include "app/ui/corv_application.h"

#include <exception>

#include "app/exception_text.h"
#include "results/program_log.h"

namespace corv {

bool CorvApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    LogMessage(TLogEntryType::Prg_Error, "", ExceptionLogText(e.what()));
  } catch (...) {
    LogMessage(TLogEntryType::Prg_Error, "", "Unknown exception");
  }
  // Reached only after a caught exception: the event counts as not handled.
  return false;
}

}  // namespace corv
