/*
 * Provides the single do-nothing host, created on first use and shared.
 */
#include "single/host_ports.h"

namespace corv {

TNoSingleTestsHost& TNoSingleTestsHost::Instance() {
  static TNoSingleTestsHost none;
  return none;
}

}  // namespace corv
