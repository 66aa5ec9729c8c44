#pragma once
// The desktop on Linux: xdg-open for "open", the browser from $BROWSER or the desktop's
// default for text/html (xdg-mime and its desktop entry), x-www-browser as the last
// registered one. Programs are started with an argument vector, never through a shell.
//
// Window thread only.
#include <string>
#include <vector>

#include "app/desktop.h"

namespace corv {

class LinuxDesktop final : public Desktop {
 public:
  bool ShellOpen(const std::string& target) override;
  std::vector<std::string> RegisteredBrowser() override;
  bool Start(const std::vector<std::string>& argv) override;
  int StartCommand(const std::string& target) override;
  std::vector<std::string> AssociatedProgram(const std::string& file) override;
  bool FileExists(const std::string& path) override;
};

// Runs argv and waits for it (at most timeoutMs; then it is left running). Returns its
// exit code, or -errno when it could not be started, or -ETIMEDOUT.
int RunAndWait(const std::vector<std::string>& argv, int timeoutMs, std::string* output = nullptr);

// The command of a desktop entry's "Exec=" line split into arguments (quotes and
// backslash escapes as desktop entries write them); empty when there is none.
std::vector<std::string> DesktopEntryCommand(const std::string& entryText);

}  // namespace corv
