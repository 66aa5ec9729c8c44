/*
 * Converts a Grid to and from the line-based cell-file text and renders it as an HTML table.
 * Writing emits the size line, one width line per column and one line per non-empty cell. Reading
 * parses every line into local lists first and touches the grid only after the last line has
 * parsed, which is what leaves the grid unchanged when any line is malformed.
 */
#include "common/grid_files.h"

#include "common/text.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace corv {

namespace {

// A text without CR is written unchanged, even when it holds an LF.
std::string EncodeCell(const std::string& text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out = text;
  for (char& c : out) {
    if (c == '\r')
      c = '\t';
    else if (c == '\n')
      c = '\b';
  }
  return out;
}

// Only a text holding a tab is mapped back; every tab in it becomes CR and every backspace LF.
std::string DecodeCell(const std::string& text) {
  if (text.find('\t') == std::string::npos) return text;
  std::string out = text;
  for (char& c : out) {
    if (c == '\t')
      c = '\r';
    else if (c == '\b')
      c = '\n';
  }
  return out;
}

// Reads a non-negative decimal number at text[pos...] up to the next ','; advances pos past it.
bool ReadNumber(const std::string& text, std::size_t& pos, int& value, bool lastField) {
  // The last field runs to the end of the line, any other to the next comma; a missing comma or an
  // empty field fails. Reading "12,3" from 0 gives 12 and leaves pos at 3.
  const std::size_t end = lastField ? text.size() : text.find(',', pos);
  if (end == std::string::npos || end == pos) return false;
  auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
  // The whole field must be the number: "1x" fails because from_chars stops short of the end, and
  // "-5" parses but is refused by value < 0.
  if (ec != std::errc() || ptr != text.data() + end || value < 0) return false;
  pos = lastField ? end : end + 1;
  return true;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // CR is dropped and LF becomes <BR>, so a CR LF break yields one <BR>.
      case '\r': break;
      case '\n': out += "<BR>"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string GridToCellText(const Grid& grid) {
  std::string out = std::to_string(grid.ColCount()) + "," + std::to_string(grid.RowCount()) + "\r\n";
  for (int c = 0; c < grid.ColCount(); ++c) {
    out += "cw " + std::to_string(c) + "," + std::to_string(grid.ColWidth(c)) + "\r\n";
  }
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) {
      const std::string& cell = grid.Cell(c, r);
      // Empty cells are not written; reading starts from an emptied grid, so they come back empty.
      if (cell.empty()) continue;
      out += std::to_string(c) + "," + std::to_string(r) + "," + EncodeCell(cell) + "\r\n";
    }
  }
  return out;
}

bool GridFromCellText(Grid& grid, const std::string& text, std::string& error) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Trailing blank lines are already gone, so text of nothing but line breaks is refused here too.
  if (lines.empty()) {
    error = "empty file";
    return false;
  }
  int cols = 0, rows = 0;
  std::size_t pos = 0;
  // Sizes are bounded so that a damaged file cannot make us allocate without end.
  constexpr int kMaxCols = 1000, kMaxRows = 1000000;
  // The first line must be exactly two numbers: "3,10" gives 3 columns and 10 rows, while "3,10,x"
  // fails because the last field must reach the end of the line.
  if (!ReadNumber(lines[0], pos, cols, false) || !ReadNumber(lines[0], pos, rows, true) || cols > kMaxCols ||
      rows > kMaxRows) {
    error = "line 1: column and row count expected";
    return false;
  }
  // -1 marks a column with no width line; such a column keeps the width the grid already has.
  std::vector<int> widths(cols, -1);
  struct CellValue {
    int Col, Row;
    std::string Text;
  };
  std::vector<CellValue> cells;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (line.rfind("cw ", 0) == 0) {
      int col = 0, width = 0;
      // Parsing resumes after the three-character prefix, so "cw 2,80" sets widths[2] to 80.
      pos = 3;
      if (!ReadNumber(line, pos, col, false) || !ReadNumber(line, pos, width, true) || col >= cols) {
        error = where + "bad column width";
        return false;
      }
      widths[col] = width;
      continue;
    }
    int col = 0, row = 0;
    pos = 0;
    if (!ReadNumber(line, pos, col, false) || !ReadNumber(line, pos, row, false) || col >= cols || row >= rows) {
      error = where + "cell outside the table";
      return false;
    }
    // The text is everything after the second comma, commas included: "0,1,a,b" puts "a,b" into
    // column 0 of row 1. A repeated cell line wins over an earlier one, as the cells are applied
    // in order.
    cells.push_back({col, row, DecodeCell(line.substr(pos))});
  }
  grid.SetColCount(cols);
  // Going down to zero rows before setting rows is how the grid is emptied before the cells are
  // put.
  grid.SetRowCount(0);
  grid.SetRowCount(rows);
  for (int c = 0; c < cols; ++c) {
    if (widths[c] >= 0) grid.SetColWidth(c, widths[c]);
  }
  for (auto& cell : cells) grid.SetCell(cell.Col, cell.Row, std::move(cell.Text));
  return true;
}

std::string GridToHtmlTable(const Grid& grid, const std::string& title) {
  std::string out = "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n";
  out += "<TITLE>" + HtmlEscape(title) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE BORDER=\"1\" CELLSPACING=\"0\">\r\n";
  for (int r = 0; r < grid.RowCount(); ++r) {
    if (!grid.RowShown(r)) continue;
    const bool header = r < grid.FixedRows();
    const char* tag = header ? "TH" : "TD";
    out += "<TR";
    const Rgb color = grid.RowColor(r);
    // Fixed rows never get a background; other rows get one only for a non-default color, written
    // as six hex digits of its low 24 bits, so 0xFF8000 gives BGCOLOR="#FF8000".
    if (!header && color != DefaultColor) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " BGCOLOR=\"#%06X\"", color & 0xFFFFFFu);
      out += buf;
    }
    out += ">";
    for (int c = 0; c < grid.ColCount(); ++c) {
      // Hidden columns and unshown rows are left out, so the table may have fewer cells than the
      // grid.
      if (grid.ColHidden(c)) continue;
      out += std::string("<") + tag + ">" + HtmlEscape(grid.Cell(c, r)) + "</" + tag + ">";
    }
    out += "</TR>\r\n";
  }
  out += "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  return out;
}

}  // namespace corv
