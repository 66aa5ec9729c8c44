/*
 * Keeps the results log as a deque capped by the clamped line-count setting, optionally mirroring
 * each added line to the last-results text file; Text, SaveToFile and LoadFromFile convert between
 * the deque and a CR LF text file.
 */
#include "results/result_log.h"

#include <algorithm>
#include <cstring>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "results/result_file_names.h"

namespace corv {

TResultLog::TResultLog(const Services& services, const TResultSettings& settings)
    : services_(services), settings_(settings) {}

int TResultLog::MaxLines() const {
  // A setting of 50 gives 100 lines, 20000 gives 10000.
  return std::clamp(settings_.MemoResultsMaxLineCount, 100, 10000);
}

void TResultLog::AddResultLogLine(const std::string& text) {
  if (!settings_.DisableResultLog) {
    while (!lines_.empty() && static_cast<int>(lines_.size()) >= MaxLines()) lines_.pop_front();
    lines_.push_back(text);
  }
  if (settings_.SaveResultsAfterEachTestToText) {
    // Opened and closed for each line: the file is complete up to the last test even
    // when the program ends abruptly.
    TextFile file;
    if (AppendTextFile(services_, file, GetLastResultsTextFileName(settings_))) {
      file.WriteLine(text);
      file.Close();
    }
  }
}

std::string TResultLog::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool TResultLog::SaveToFile(const std::string& path, std::string& error) const {
  return WriteFileAtomic(path, Text(), error);
}

bool TResultLog::LoadFromFile(const std::string& path, std::string& error) {
  const WholeFile file = ReadWholeFileChecked(path);
  if (!file.Ok()) {
    error = path + " : " + (file.NotRegular ? std::string("not a regular file") : std::strerror(file.Error));
    return false;
  }
  std::string content = file.Content;
  // A NUL byte marks the file as no text; invalid UTF-8 is read as Latin-1 rather than refused.
  if (content.find('\0') != std::string::npos) {
    error = path + " : not a text file";
    return false;
  }
  if (!IsValidUtf8(content)) content = Latin1ToUtf8(content);
  std::deque<std::string> lines;
  for (std::string_view line : SplitLines(content)) lines.emplace_back(line);
  while (static_cast<int>(lines.size()) > MaxLines()) lines.pop_front();
  lines_ = std::move(lines);
  error.clear();
  return true;
}

}  // namespace corv
