#include "app/sequence_console.h"

#include <filesystem>

#include "common/file_routines.h"
#include "results/result_file_names.h"

namespace corv {

std::string FinishedTestLine(const TFinishedTest& test) {
  std::string line;
  if (test.Loop > 1) line = "Loop " + std::to_string(test.Loop) + " ";
  line += "Test " + std::to_string(test.Number) + "/" + std::to_string(test.Count) + " " + test.Client + " " +
          test.Mode + " \"" + test.ResultText + "\" received " + std::to_string(test.Received) + " lost " +
          std::to_string(test.Lost);
  const auto figure = [&](uint32_t value) { return test.Answered ? std::to_string(value) : std::string("-"); };
  line += " avg delay " + figure(test.AvgDelay) + " ms avg jitter " + figure(test.AvgJitter) + " ms";
  return line;
}

TResultsFilePaths ResultsFilePaths(const std::string& resultsPage) {
  return {resultsPage, ChangeFileExt(resultsPage, ".CSV"), ChangeFileExt(resultsPage, ".LOG")};
}

std::vector<std::string> SequenceEndLines(const std::string& summary, const TResultsFilePaths& files) {
  std::string text = summary;
  text.erase(text.find_last_not_of(' ') + 1);
  std::vector<std::string> lines{text};
  const auto add = [&](const char* what, const std::string& path) {
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(NativePath(path), ec))
      lines.push_back(std::string(what) + path);
  };
  add("Results page: ", files.Page);
  add("Results CSV: ", files.Csv);
  add("Results log: ", files.Log);
  return lines;
}

}  // namespace corv
