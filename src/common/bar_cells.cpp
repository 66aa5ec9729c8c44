#include "common/bar_cells.h"

namespace corv {

std::string BarCell(std::string_view cell) {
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

bool ForEachBarRecord(std::string_view text, const std::function<bool(BarRecord& record)>& take, std::string& error) {
  if (text.find('\0') != std::string_view::npos) {
    error = "the file holds binary data, not text";
    return false;
  }
  BarRecord record;
  std::string cell;
  int line = 1;
  std::size_t i = 0;
  auto endRecord = [&]() -> bool {
    record.Cells.push_back(std::move(cell));
    cell.clear();
    record.LastLine = line;
    if (!take(record)) return false;
    record = BarRecord{};
    return true;
  };
  while (i < text.size()) {
    // Blank lines between records (a file edited by hand, a trailing empty line) hold
    // no record.
    if (record.Cells.empty() && (text[i] == '\r' || text[i] == '\n')) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    if (record.Cells.empty()) record.FirstLine = line;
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
      if (!endRecord()) return false;
      break;
    }
    if (text[i] == '|') {
      record.Cells.push_back(std::move(cell));
      cell.clear();
      ++i;
      if (i >= text.size() && !endRecord()) return false;
      continue;
    }
    // A line end: CR LF, LF or CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    if (!endRecord()) return false;
    ++line;
  }
  error.clear();
  return true;
}

}  // namespace corv
