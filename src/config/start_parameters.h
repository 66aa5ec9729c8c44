#pragma once
// The system's start parameters: "/INI:" names another settings file, "ECHO" starts in
// echo-only mode, "PROFILE:" runs a test sequence unattended. Parameter names are
// matched without regard to case; the file names behind them keep their own case
// (file names on Linux are case-sensitive).
//
// Any thread.
#include <optional>
#include <string>
#include <vector>

namespace corv {

// The path given with "/INI:", up to the next blank (a path cannot hold blanks), or
// empty when there is none.
std::string SettingsFileFromCommandLine(const std::vector<std::string>& params);

// Whether a parameter equals "ECHO" (any case).
bool HasEchoParameter(const std::vector<std::string>& params);

// The file name behind the first parameter starting with "PROFILE:" (any case), which
// may be empty; nothing when no such parameter is given.
std::optional<std::string> ProfileParameter(const std::vector<std::string>& params);

// The sequence file a "PROFILE:" name means: a name without folder lies in profilesDir.
std::string ProfileFilePath(const std::string& name, const std::string& profilesDir);

}  // namespace corv
