#include "common/services.h"

#include <cstdio>

#include "common/headless_dialogs.h"

namespace corv {

namespace {

void ToStandardError(MsgIcon, const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

Services StandIns() {
  // Made once on first use, so every reset points at the same objects.
  static SystemClock clock;
  static HeadlessDialogs dialogs(ToStandardError);
  static HeadlessBrowser browser(ToStandardError);
  return Services{&clock, nullptr, &dialogs, &browser};
}

}  // namespace

Services& AppServices() {
  static Services services = StandIns();
  return services;
}

void ResetAppServices() {
  AppServices() = StandIns();
}

}  // namespace corv
