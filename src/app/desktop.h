#pragma once
// What the program needs of the desktop to open documents: the desktop's own "open",
// the registered web browser, starting a program, the start command and the program
// associated with a file. The Linux implementation is LinuxDesktop; tests use a fake.
//
// Window thread only.
#include <string>
#include <vector>

namespace corv {

// Results of the start command, as the program launcher reports them.
enum StartResult : int {
  StartOutOfMemory = 0,
  StartFileNotFound = 2,
  StartPathNotFound = 3,
  StartBadFormat = 11,
  StartSucceeded = 33,  // any value above 32 means success
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The desktop's "open" for a web address or file URL; true when it succeeded.
  virtual bool ShellOpen(const std::string& target) = 0;
  // The registered web browser as an argument vector whose "%u" (or "%U", "%f", "%F")
  // stands for the page; empty when none is registered.
  virtual std::vector<std::string> RegisteredBrowser() = 0;
  // Starts a program without waiting for it; true when it was started.
  virtual bool Start(const std::vector<std::string>& argv) = 0;
  // Runs the start command for target (a file or address without anchor).
  virtual int StartCommand(const std::string& target) = 0;
  // The program associated with a file, as RegisteredBrowser; empty when there is none.
  virtual std::vector<std::string> AssociatedProgram(const std::string& file) = 0;
  virtual bool FileExists(const std::string& path) = 0;
};

// Fills the page into a browser's argument vector: the first field code is replaced by
// target; without one, target is appended.
std::vector<std::string> BrowserCommandFor(const std::vector<std::string>& command, const std::string& target);

// A local file target ("/x/Corv-E.htm#Sender") as a file URL ("file:///x/Corv-E.htm#Sender");
// web addresses and other URLs are returned unchanged.
std::string TargetAsUrl(const std::string& target);

}  // namespace corv
