#pragma once
// The names of the result files: the results page of a sequence run (from the file
// name pattern), the "LastResults" files, and the companions of a results file that
// differ only in their extension.
//
// The pattern and the results directory are settings and may be written with "\";
// every "\" is a folder separator here. Whatever the pattern and the sequence name
// hold, the name stays below the results directory: empty, "." and ".." folder levels
// are dropped.
//
// Any thread (pure functions).
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "results/result_settings.h"

namespace corv {

// The results directory with "/" as the separator, ending with "/" unless empty.
std::string ResultsDirectory(const TResultSettings& settings);
// The sequence name with only the characters a results file name may take.
std::string FilterSequenceName(std::string_view sequenceName);
// The full name of the results page of the run of sequenceName started at start.
std::string GetResultsFileName(const TResultSettings& settings, std::string_view sequenceName,
                               const LocalDateTime& start);
// "LastResults.htm" in the results directory.
std::string GetLastResultsFileName(const TResultSettings& settings);
// "LastResults.txt" in the results directory: the results log lines of every test.
std::string GetLastResultsTextFileName(const TResultSettings& settings);
// path with its extension (from the last "." of its file name) replaced by extension
// (given with its "."); a name without one gets it appended.
std::string ChangeFileExt(std::string_view path, std::string_view extension);
// The file name part of path (after the last "/").
std::string FileNamePart(std::string_view path);
// The folder part of path, with its trailing "/" (empty when none).
std::string FolderPart(std::string_view path);

}  // namespace corv
