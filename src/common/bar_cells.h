#pragma once
// The cell quoting of the program's "|" separated tables (the results CSV, the test
// sequence files): inside a cell every double quote is doubled; a cell that then holds
// a double quote, a "|" or a line break is enclosed in double quotes, and a line break
// inside it is written as a bare line feed. The file's own line ends are CR LF, so a
// line break in a cell can never be taken for the end of a record.
//
// Any thread (pure functions).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// One cell as it is written between the separators.
std::string BarCell(std::string_view cell);

// One record of a file: its cells with the quoting undone, and the lines it spans
// (counted from 1; a record spans several lines when a quoted cell holds line breaks).
struct BarRecord {
  std::vector<std::string> Cells;
  int FirstLine = 0;
  int LastLine = 0;
};

// Reads text record by record, calling take for each in file order. A record ends at
// CR LF, LF or CR outside quotes; blank lines between records hold no record. Inside a
// quoted cell everything up to the closing quote is the cell's, line breaks as they
// stand. False with an error text naming the line when the text is damaged: it holds
// NUL bytes (binary data, not text), a quoted cell is not closed, or a closing quote is
// followed by more text than a separator or the line end. take may stop the reading by
// setting error and returning false; the records before the damage have been taken
// then, so a caller that must not change anything on damage collects them first.
bool ForEachBarRecord(std::string_view text, const std::function<bool(BarRecord& record)>& take, std::string& error);

}  // namespace corv
