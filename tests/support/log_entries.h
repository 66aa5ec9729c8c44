#pragma once
// The entries of the program log's table as tests read them: type, source, message.
// Header only: for the test programs that link the program log.
#include <string>
#include <tuple>
#include <vector>

#include "results/program_log.h"

namespace corv::testing {

using LogEntry = std::tuple<std::string, std::string, std::string>;

inline std::vector<LogEntry> ProgramLogEntries(ProgramLog& log) {
  std::vector<LogEntry> entries;
  if (log.TableEmpty()) return entries;
  const Grid& g = log.Window().StringGridLog;
  for (int r = g.FixedRows(); r < g.RowCount(); ++r) entries.emplace_back(g.Cell(0, r), g.Cell(2, r), g.Cell(3, r));
  return entries;
}

inline bool Logged(ProgramLog& log, const std::string& type, const std::string& message) {
  for (const auto& [t, s, m] : ProgramLogEntries(log)) {
    if (t == type && m == message) return true;
  }
  return false;
}

}  // namespace corv::testing
