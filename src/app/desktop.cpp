/*
 * Plain string work for the document opener. It builds the argument vector that opens a page in a
 * browser or an associated program, and turns a local path into a file URL so that its anchor is
 * kept.
 */
#include "app/desktop.h"

namespace corv {

std::vector<std::string> BrowserCommandFor(const std::vector<std::string>& command, const std::string& target) {
  std::vector<std::string> argv;
  bool placed = false;
  for (const std::string& arg : command) {
    // Only the first of these field codes gets the target. A later one is two characters starting
    // with '%', so the next branch drops it: {"firefox","%u","%u"} gives {"firefox", target}.
    if (!placed && (arg == "%u" || arg == "%U" || arg == "%f" || arg == "%F")) {
      argv.push_back(target);
      placed = true;
    } else if (arg.size() == 2 && arg[0] == '%') {
      continue;  // other field codes (%i, %c, %k) carry nothing here
    } else {
      argv.push_back(arg);
    }
  }
  if (!placed) argv.push_back(target);
  return argv;
}

std::string TargetAsUrl(const std::string& target) {
  if (target.find("://") != std::string::npos) return target;
  const std::string scheme = target.substr(0, target.find(':'));
  if (scheme == "mailto" || scheme == "about") return target;
  if (!target.empty() && target[0] == '/') return "file://" + target;
  if (target.rfind("www.", 0) == 0) return "http://" + target;
  return target;
}

}  // namespace corv
