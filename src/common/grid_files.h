#pragma once
// A grid's own cell-file form, and its contents as an HTML table.
//
// Cell-file form: the first line is column count "," row count (fixed rows included);
// then "cw " + column + "," + width for each column; then, row by row and column by
// column, column + "," + row + "," + text for every non-empty cell. A cell text that
// holds a carriage return is written with every CR as a tab and every LF as a
// backspace (code 8), so that each cell stays on one line. Lines end with CR LF.
//
// Window thread only (grids belong to windows).
#include <string>

#include "common/controls.h"

namespace corv {

std::string GridToCellText(const Grid& grid);

// Fills grid from cell-file text: sets its size and widths, empties it and puts the
// cells. On malformed text the grid is left as it was and error names the line.
bool GridFromCellText(Grid& grid, const std::string& text, std::string& error);

// The grid's shown rows as an HTML table (upper-case tags), fixed rows as header
// cells; texts are escaped.
std::string GridToHtmlTable(const Grid& grid, const std::string& title);

}  // namespace corv
