#pragma once
// The results CSV file: one line per table row (header, test rows, summary), the 28
// cells of a line separated by "|". Inside a cell every double quote is doubled; a cell
// that then holds a double quote, a "|" or a line break is enclosed in double quotes,
// and a line break inside it is a bare line feed. Lines end with CR LF.
//
// Any thread (pure functions).
#include <string>
#include <string_view>
#include <vector>

#include "results/result_table.h"

namespace corv {

std::string ResultCsvCell(std::string_view cell);
std::string ResultsCsvText(const TResultTable& table);

// Reads the lines of a results CSV file. False with an error text (naming the line)
// when the text is no results file: not text, a quoted cell left open or followed by
// more text, a line without 28 cells, fewer than two lines (header and summary), or a
// first line that is no header.
bool ParseResultsCsv(std::string_view text, std::vector<TResultCells>& rows, std::string& error);

}  // namespace corv
