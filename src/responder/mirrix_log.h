#pragma once
// The responder's log file, MIRRIX_LOG.TXT in its program folder: one line per event,
// "dd.mm.yyyy hh:mm:ss message", lines ended by CR LF. The file is opened and closed
// for every line, so that it can be read, moved or deleted while the responder runs.
// A line that cannot be written is lost without a trace: the log is the only place
// the responder reports to, and a responder on a far station must keep echoing.
//
// Window thread only (the date-time comes from the clock given at construction).
#include <string>

#include "common/clock.h"

namespace corv {

class MirrixLog {
 public:
  // programDir ends with "/".
  MirrixLog(const Clock& clock, std::string programDir);
  const std::string& Path() const { return path_; }
  // Writes the date-time, a blank and message; an empty message writes an empty line.
  void WriteLog(const std::string& message) const;

 private:
  const Clock& clock_;
  std::string path_;
};

}  // namespace corv
