#pragma once
// What the receiver needs of the frame-number log window: start it anew with a first
// line, add a line, bring it up. The window implements it itself.
//
// Window thread only.
#include <string>

namespace corv {

class TFrameNumLogPort {
 public:
  virtual ~TFrameNumLogPort() = default;
  // Empties the log and writes header as its first line.
  virtual void ClearFrameNumLog(const std::string& header) = 0;
  virtual void AddFrameNumLogLine(const std::string& line) = 0;
  virtual void ShowFrameNumLog() = 0;
};

}  // namespace corv
