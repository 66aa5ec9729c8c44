#include "results/result_csv.h"

namespace corv {

std::string ResultCsvCell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  bool quote = false;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '"') {
      out += "\"\"";
      quote = true;
    } else if (c == '|') {
      out += c;
      quote = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF, CR and LF all become one bare LF: the line end of the file stays CR LF,
      // so a line break in a cell cannot be taken for the end of a row.
      if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      out += '\n';
      quote = true;
    } else {
      out += c;
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

std::string ResultsCsvText(const TResultTable& table) {
  std::string text;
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
  if (text.find('\0') != std::string_view::npos) {
    error = "the file holds binary data, not text";
    return false;
  }
  std::vector<TResultCells> read;
  std::vector<std::string> cells;
  std::string cell;
  int line = 1;
  std::size_t i = 0;
  auto endRow = [&]() -> bool {
    cells.push_back(std::move(cell));
    cell.clear();
    if (cells.size() != static_cast<std::size_t>(kResultColumns)) {
      error = "line " + std::to_string(line) + " holds " + std::to_string(cells.size()) + " cells instead of " +
              std::to_string(kResultColumns);
      return false;
    }
    TResultCells row;
    for (int c = 0; c < kResultColumns; ++c) row[c] = std::move(cells[c]);
    read.push_back(std::move(row));
    cells.clear();
    return true;
  };
  while (i < text.size()) {
    // Blank lines between rows (a file edited by hand, a trailing empty line) hold no row.
    if (cells.empty() && (text[i] == '\r' || text[i] == '\n')) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    // One cell, then its separator or the line end.
    if (text[i] == '"') {
      const int startLine = line;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          error = "a quoted cell starting in line " + std::to_string(startLine) + " is not closed";
          return false;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (text[i] == '\n') ++line;
        cell += text[i++];
      }
      if (i < text.size() && text[i] != '|' && text[i] != '\r' && text[i] != '\n') {
        error = "line " + std::to_string(line) + ": a quoted cell is followed by more text";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != '|' && text[i] != '\r' && text[i] != '\n') cell += text[i++];
    }
    if (i >= text.size()) {
      if (!endRow()) return false;
      break;
    }
    if (text[i] == '|') {
      cells.push_back(std::move(cell));
      cell.clear();
      ++i;
      if (i >= text.size()) {
        if (!endRow()) return false;
      }
      continue;
    }
    // A line end: CR LF, LF or CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    if (!endRow()) return false;
    ++line;
  }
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
  rows = std::move(read);
  error.clear();
  return true;
}

}  // namespace corv
