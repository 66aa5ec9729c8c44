#pragma once
// What an unattended sequence tells on a console (a headless station started with
// "PROFILE:"): one line per finished test, then the summary line and where the results
// page, the results CSV and the results log lie.
//
// Window thread only.
#include <string>
#include <vector>

#include "sequences/runner_ports.h"

namespace corv {

// "Test 2/3 10.0.0.2 UDP:1720 "Completed. Loss!" received 480 lost 20 avg delay 3 ms avg
// jitter 1 ms", with "Loop k " in front from the second pass of an endless run, and "-"
// for delay and jitter when nothing came back.
std::string FinishedTestLine(const TFinishedTest& test);

// The files of a run's results, as the results window saves them beside its page.
struct TResultsFilePaths {
  std::string Page;
  std::string Csv;
  std::string Log;
};
TResultsFilePaths ResultsFilePaths(const std::string& resultsPage);

// The closing lines: the summary (trailing blanks dropped), then each of the files that
// exists.
std::vector<std::string> SequenceEndLines(const std::string& summary, const TResultsFilePaths& files);

}  // namespace corv
