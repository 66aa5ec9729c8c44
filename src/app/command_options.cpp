#include "app/command_options.h"

#include <cstdlib>

namespace corv {

CommandOptions ParseCommandOptions(int argc, const char* const* argv, bool displayAvailable) {
  CommandOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const std::string& name, std::string& into) {
      if (a == name) {
        if (i + 1 >= argc) {
          o.Error = name + " needs a value";
        } else {
          into = argv[++i];
        }
        return true;
      }
      if (a.rfind(name + "=", 0) == 0) {
        into = a.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--help" || a == "-h") {
      o.Help = true;
    } else if (a == "--version") {
      o.Version = true;
    } else if (value("--program-dir", o.ProgramDir) || value("--screenshot", o.Screenshot) ||
               value("--adapter", o.Adapter)) {
    } else if (a.rfind("--", 0) == 0) {
      o.Error = "unknown option " + a;
    } else {
      o.Params.push_back(a);
    }
  }
  if (!displayAvailable) o.Headless = true;
  if (o.Headless && !o.Screenshot.empty() && o.Error.empty()) {
    o.Error = "--screenshot needs a display (none found, or --headless given)";
  }
  return o;
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::string UsageText() {
  return "Usage: corv [options] [ECHO] [PROFILE:<sequence file>] [/INI:<settings file>]\n"
         "\n"
         "Measures whether a network is fit for voice over IP.\n"
         "\n"
         "Options:\n"
         "  --headless           run without windows (chosen by itself without a display);\n"
         "                       questions get their default answers and go to the program log\n"
         "  --program-dir DIR    the program's folder for settings, logs and results\n"
         "                       (also CORV_HOME); default: the executable's folder when\n"
         "                       writable, else $XDG_DATA_HOME/corv\n"
         "  --screenshot FILE    write a picture of the main window to FILE and end\n"
         "  --adapter IFNAME     capture on this network interface for this run\n"
         "  --help               this text\n"
         "  --version            the program's version\n"
         "\n"
         "Start parameters:\n"
         "  ECHO                 start in echo-only mode\n"
         "  PROFILE:<file>       run a test sequence unattended (a name without folder is\n"
         "                       looked up in Profiles/)\n"
         "  /INI:<file>          use that settings file instead of ConfigFiles/CORV.INI\n"
         "\n"
         "corv needs the capabilities CAP_NET_RAW and CAP_NET_ADMIN:\n"
         "  sudo setcap cap_net_raw,cap_net_admin+ep /path/to/corv\n";
}

}  // namespace corv
