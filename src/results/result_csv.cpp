/*
 * Turns a results table into the bar-separated results CSV and back. Writing emits every row and
 * all kResultColumns cells, whether shown or not; reading checks each line's cell count, then the
 * line count and the header, and gives the rows out only when all checks pass.
 */
#include "results/result_csv.h"

#include "common/bar_cells.h"

namespace corv {

std::string ResultCsvCell(std::string_view cell) {
  return BarCell(cell);
}

std::string ResultsCsvText(const TResultTable& table) {
  std::string text;
  // Header, test rows and summary row all go out in table order.
  for (int r = 0; r < table.RowCount(); ++r) {
    const TResultCells& row = table.Row(r);
    for (int c = 0; c < kResultColumns; ++c) {
      if (c > 0) text += '|';
      text += ResultCsvCell(row[c]);
    }
    text += "\r\n";
  }
  return text;
}

bool ParseResultsCsv(std::string_view text, std::vector<TResultCells>& rows, std::string& error) {
  std::vector<TResultCells> read;
  const bool whole = ForEachBarRecord(
      text,
      [&](BarRecord& record) {
        // One line with the wrong number of cells stops the read and fails the whole file.
        if (record.Cells.size() != static_cast<std::size_t>(kResultColumns)) {
          error = "line " + std::to_string(record.LastLine) + " holds " + std::to_string(record.Cells.size()) +
                  " cells instead of " + std::to_string(kResultColumns);
          return false;
        }
        TResultCells row;
        for (int c = 0; c < kResultColumns; ++c) row[c] = std::move(record.Cells[c]);
        read.push_back(std::move(row));
        return true;
      },
      error);
  if (!whole) return false;
  // At least two lines are needed; a header followed by a summary alone is still accepted.
  if (read.size() < 2) {
    error = "the file holds " + std::to_string(read.size()) +
            " line(s); a results file holds at least its header and "
            "its summary line";
    return false;
  }
  if (read.front()[0] != "#") {
    error = "line 1 is not the header of a results table";
    return false;
  }
  // rows is replaced only here, so it keeps its contents on every failure.
  rows = std::move(read);
  error.clear();
  return true;
}

}  // namespace corv
