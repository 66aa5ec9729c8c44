#pragma once
// The results log: the lines the sequence runner writes about each test, shown on the
// results window's page "Text View" and kept beside the table. Its length is limited
// (the oldest line goes first); with the setting on, every line is also appended to the
// last-results text file in the results directory, so that a crash of a long sequence
// leaves its story on disk.
//
// Window thread only.
#include <deque>
#include <string>

#include "common/services.h"
#include "results/result_settings.h"

namespace corv {

class TResultLog {
 public:
  // settings must outlive the log; a failing last-results text file is reported
  // through services' dialogs.
  TResultLog(const Services& services, const TResultSettings& settings);

  void AddResultLogLine(const std::string& text);
  void Clear() { lines_.clear(); }
  const std::deque<std::string>& Lines() const { return lines_; }

  // The log as a file: one line per line, each ending with CR LF. Written atomically;
  // false with an error text naming the file (the old file is then untouched).
  std::string Text() const;
  bool SaveToFile(const std::string& path, std::string& error) const;
  // Replaces the log by the lines of a text file (the newest lines when the file holds
  // more than the log may keep). False with an error text, the log unchanged, when the
  // file cannot be read or is no text.
  bool LoadFromFile(const std::string& path, std::string& error);

 private:
  int MaxLines() const;

  Services services_;
  const TResultSettings& settings_;
  std::deque<std::string> lines_;
};

}  // namespace corv
