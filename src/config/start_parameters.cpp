/*
 * Reads the program's start parameters: which settings file to use, echo-only mode, and which test
 * sequence to run. Each parameter name is matched against an upper-cased copy, but the value
 * behind it is cut from the original text, so its case is kept.
 */
#include "config/start_parameters.h"

#include "common/text.h"

namespace corv {

std::string SettingsFileFromCommandLine(const std::vector<std::string>& params) {
  if (params.empty()) return {};
  // All parameters joined, each with a blank before and after it, as one line.
  std::string line;
  // Example: {"a", "/ini:My.ini"} gives " a  /ini:My.ini ". The search runs on the upper-cased
  // copy, and the path is cut from this line at the same place.
  for (const std::string& p : params) line += " " + p + " ";
  const std::string upper = UpperAscii(line);
  const std::size_t at = upper.find("/INI:");
  if (at == std::string::npos) return {};
  const std::size_t start = at + 5;
  // Every parameter ends with a blank, so the path stops at its own end. "/INI:" with nothing
  // after it gives an empty path.
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool HasEchoParameter(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    if (UpperAscii(p) == "ECHO") return true;
  }
  return false;
}

std::optional<std::string> ProfileParameter(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    // rfind at position 0 tests for the prefix. substr(8) drops the eight characters of
    // "PROFILE:".
    if (UpperAscii(p).rfind("PROFILE:", 0) == 0) return p.substr(8);
  }
  return std::nullopt;
}

std::string ProfileFilePath(const std::string& name, const std::string& profilesDir) {
  // Any slash makes the name a path and it is used as it stands. Only a bare name is joined to
  // profilesDir.
  if (name.find('/') != std::string::npos) return name;
  return profilesDir + name;
}

}  // namespace corv
