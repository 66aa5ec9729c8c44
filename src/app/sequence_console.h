#pragma once
// What an unattended sequence tells on a console (a headless station started with
// "PROFILE:"): one line per finished test, then the summary line and where the results
// page, the results CSV and the results log lie; with --json the same as JSON Lines, one
// object per finished test and a last one with the summary.
//
// Window thread only.
#include <string>
#include <vector>

#include "sequences/runner_ports.h"

namespace corv {

// "Test 2/3 10.0.0.2 UDP:1720 "Completed. Loss!" received 480 lost 20 avg delay 3 ms avg
// jitter 1 ms R 92.7 MOS 4.40", with "Loop k " in front from the second pass of an endless
// run, "-" for delay and jitter when nothing came back, and the call-quality estimate
// last (CallQualityConsoleText: "R - MOS -" without one, the flag outside the model's
// range).
std::string FinishedTestLine(const TFinishedTest& test);

// The test as one JSON object on one line (ending with a line feed): "Loop", the results
// row's 28 cells under their column names (TestNumber, StationAddress, ClientAddress, ...;
// all strings, as the table holds them, the client as its address rather than the anchor
// to its page), "SingleTestPage" (the page's path or null), then the call-quality and
// microsecond keys (CallQualityJsonMembers).
std::string FinishedTestJson(const TFinishedTest& test);

// The files of a run's results, as the results window saves them beside its page.
struct TResultsFilePaths {
  std::string Page;
  std::string Csv;
  std::string Log;
  std::string Quality;
};
TResultsFilePaths ResultsFilePaths(const std::string& resultsPage);

// The closing lines: the summary (trailing blanks dropped), then each of the files that
// exists.
std::vector<std::string> SequenceEndLines(const std::string& summary, const TResultsFilePaths& files);

// The closing object on one line: "Summary" (trailing blanks dropped), "RanToEnd" (false
// when the run was stopped), "ResultsPage", "ResultsCsv", "ResultsLog" and
// "ResultsQuality" (the call-quality side file), each the path or null when the file does
// not exist, and "Report" with its path when a report was asked for (null when it could
// not be written).
struct TSequenceEndJson {
  std::string Summary;
  bool RanToEnd = true;
  TResultsFilePaths Files;
  bool ReportAsked = false;
  std::string Report;
};
std::string SequenceEndJson(const TSequenceEndJson& end);

}  // namespace corv
