#pragma once
// The HTML report from the command line: at the end of an unattended sequence, or from
// saved results. Both write the report as the report window's "Generate HTML Report"
// does, its questions answered by their defaults (headless: no dialog is shown). A
// graphics choice given for the run replaces the stored one only while the report is
// written.
//
// Window thread only.
#include <string>

#include "app/corv_program.h"

namespace corv {

struct TReportOutcome {
  std::string Path;   // the report written; empty when none was
  std::string Error;  // why not, for standard error
};

// The report of the results the program holds (the sequence just run). includeGraphics:
// 0, 1 or 2 for this report; -1: the report window's setting.
TReportOutcome WriteReportOfResults(CorvProgram& program, int includeGraphics);

// Loads a saved results file (its CSV and INI side file) into the results window as
// "Load Results" does; the reason when it cannot (the table then stays as it was).
std::string LoadResultsFile(CorvProgram& program, const std::string& csvPath);

// Loads a saved results file as LoadResultsFile does and writes the report into the file's folder, where the pages its
// client cells link to lie. A missing or damaged file leaves the table as it was and writes nothing.
TReportOutcome WriteReportOfResultsFile(CorvProgram& program, const std::string& csvPath, int includeGraphics);

// The line that tells where the report lies.
std::string ReportLine(const std::string& path);

}  // namespace corv
