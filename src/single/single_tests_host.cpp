#include "single/single_tests_host.h"

namespace corv {

// Returns one TNoSingleTestsHost, built on the first call and kept until the program ends.
TNoSingleTestsHost& TNoSingleTestsHost::Instance() {
  static TNoSingleTestsHost none;
  return none;
}

}  // namespace corv
