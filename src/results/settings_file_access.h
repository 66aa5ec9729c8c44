#pragma once
// Reading and writing one window's keys of the settings file at once, for windows of
// this layer that store their state at OK or at closing rather than with the program's
// settings. The program answers over its settings file (the other keys stay as they
// are, the file is rewritten atomically); tests answer over a file of their own.
//
// Window thread only.
#include <functional>
#include <string>

#include "common/ini_file.h"

namespace corv {

class TSettingsFileAccess {
 public:
  virtual ~TSettingsFileAccess() = default;
  // false with the reason when the file cannot be read or written (nothing changed).
  virtual bool WriteSettings(const std::function<void(IniFile& ini)>& write, std::string& error) = 0;
  virtual bool ReadSettings(const std::function<void(const IniFile& ini)>& read, std::string& error) = 0;
};

}  // namespace corv
