/*
 * Formats what an unattended sequence prints: one text line or JSON object per finished test, then
 * closing lines or a closing object. The closing output names only the result files present on
 * disk. ResultsFilePaths derives those file names from the results page's path, and they are
 * checked for existence when printed.
 */
#include "app/sequence_console.h"

#include <filesystem>

#include "common/file_routines.h"
#include "common/text.h"
#include "results/quality_file.h"
#include "results/result_file_names.h"

namespace corv {

std::string FinishedTestLine(const TFinishedTest& test) {
  std::string line;
  // The loop prefix appears only from the second pass on.
  if (test.Loop > 1) line = "Loop " + std::to_string(test.Loop) + " ";
  line += "Test " + std::to_string(test.Number) + "/" + std::to_string(test.Count) + " " + test.Client + " " +
          test.Mode + " \"" + test.ResultText + "\" received " + std::to_string(test.Received) + " lost " +
          std::to_string(test.Lost);
  // Delay and jitter print as "-" when the test got no answer, whatever the fields hold.
  const auto figure = [&](uint32_t value) { return test.Answered ? std::to_string(value) : std::string("-"); };
  line += " avg delay " + figure(test.AvgDelay) + " ms avg jitter " + figure(test.AvgJitter) + " ms";
  return line + CallQualityConsoleText(test.Quality);
}

std::string FinishedTestJson(const TFinishedTest& test) {
  std::string text = "{\"Loop\":" + std::to_string(test.Loop);
  for (int c = 0; c < kResultColumns; ++c) {
    // The ClientAddress cell is replaced by the plain client address.
    const std::string& cell = c == TResultRow::ClientAddress ? test.Client : test.Cells[c];
    text += ",\"" + std::string(ResultColumnName(c)) + "\":" + JsonString(cell);
  }
  text += ",\"SingleTestPage\":" + (test.Page.empty() ? std::string("null") : JsonString(test.Page));
  text += CallQualityJsonMembers(test.Quality);
  return text + "}\n";
}

TResultsFilePaths ResultsFilePaths(const std::string& resultsPage) {
  // The CSV and log paths are the page's path with its extension changed; the quality file's name
  // comes from QualityFileName.
  return {resultsPage, ChangeFileExt(resultsPage, ".CSV"), ChangeFileExt(resultsPage, ".LOG"),
          QualityFileName(resultsPage)};
}

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  // An empty path or any filesystem error counts as no file.
  return !path.empty() && std::filesystem::is_regular_file(NativePath(path), ec);
}

std::string WithoutTrailingBlanks(std::string text) {
  // An all-blank text gives npos, and npos + 1 wraps to 0, so everything is erased: "   " becomes
  // "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::vector<std::string> SequenceEndLines(const std::string& summary, const TResultsFilePaths& files) {
  std::vector<std::string> lines{WithoutTrailingBlanks(summary)};
  const auto add = [&](const char* what, const std::string& path) {
    if (FileExists(path)) lines.push_back(std::string(what) + path);
  };
  add("Results page: ", files.Page);
  add("Results CSV: ", files.Csv);
  add("Results log: ", files.Log);
  return lines;
}

std::string SequenceEndJson(const TSequenceEndJson& end) {
  const auto path = [](const std::string& file) { return FileExists(file) ? JsonString(file) : std::string("null"); };
  std::string text = "{\"Summary\":" + JsonString(WithoutTrailingBlanks(end.Summary)) +
                     ",\"RanToEnd\":" + (end.RanToEnd ? "true" : "false") + ",\"ResultsPage\":" + path(end.Files.Page) +
                     ",\"ResultsCsv\":" + path(end.Files.Csv) + ",\"ResultsLog\":" + path(end.Files.Log) +
                     ",\"ResultsQuality\":" + path(end.Files.Quality);
  // The Report key is present only when a report was asked for; an empty path means it could not
  // be written and shows as null.
  if (end.ReportAsked) text += ",\"Report\":" + (end.Report.empty() ? std::string("null") : JsonString(end.Report));
  return text + "}\n";
}

}  // namespace corv
