#pragma once
// The responder's entry in the machine's autostart list: an XDG autostart desktop
// entry in the machine-wide folder (/etc/xdg/autostart/), so that every desktop
// session of the station starts "mirrix GO" and echoes at once.
//
// Window thread.
#include <string>

namespace corv {

class Autostart {
 public:
  static constexpr const char* kEntryName = "Vantor Mirrix for Corvameter VoIP";
  static constexpr const char* kMachineFolder = "/etc/xdg/autostart/";

  // folder ends with "/"; programPath is the responder's full path.
  Autostart(std::string folder, std::string programPath);

  // The entry's file: the entry name with its blanks as "-", and ".desktop".
  std::string EntryPath() const;
  // True when the entry exists (false when the folder cannot be read).
  bool AutostartExists() const;
  // Writes the entry, creating the folder when missing. Empty on success, else why not.
  std::string AutostartAdd() const;
  // Deletes the entry when it exists. Empty on success, else why not.
  std::string AutostartRemove() const;

 private:
  std::string folder_;
  std::string programPath_;
};

// The desktop entry that starts programPath with the parameter GO. The path is quoted
// as the desktop entry format wants it, so that blanks, quotes, "$" or "%" in it stay
// part of the path. Empty, with error set, for a path that no entry can hold (not
// absolute, or with a line break or a control character).
std::string AutostartEntryText(const std::string& programPath, std::string& error);

}  // namespace corv
