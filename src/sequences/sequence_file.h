#pragma once
// The sequence file (".nts"): one line per table row, the header row first. The eleven
// cells of a line are separated by "|". Inside a cell every double quote is doubled; a
// cell that then holds a double quote, a "|" or a line break is enclosed in double
// quotes, and a line break inside it is written as a bare line feed. Lines end with
// CR LF.
//
// Two readers read it: the sequence editor's, which undoes the quoting and gives the
// table back cell by cell, and the sequence runner's, which splits each line at every
// "|" without regard to quotes, trims the fields and takes the tests it can use.
//
// Any thread (pure functions).
#include <string>
#include <string_view>
#include <vector>

#include "sequences/test_sequence_table.h"

namespace corv {

// The file text of rows (rows[0] is the header row).
std::string SequenceFileText(const std::vector<TSequenceRow>& rows);

// The editor's reader: every row of the file, the header row first. False with an error
// text naming the line when the text is no sequence file (not text, a quoted cell left
// open or followed by more text, no line at all, more than kSequenceColumns cells in a
// line); rows is then left as it was. A line with fewer cells gets empty ones.
bool ParseSequenceFileText(std::string_view text, std::vector<TSequenceRow>& rows, std::string& error);

// One line of the file as the runner reads it.
struct TSequenceFileTest {
  std::string Client;    // at most 100 characters
  std::string Mode;      // at most 20 characters
  std::string TestType;  // at most 40 characters
  int FrameLength = 0;
  int Delay = 0;
  int Duration = 0;
  int CancelTime = 5;
  int Connections = 1;
  int Dscp = 0;
  bool WriteGraphics = false;
  friend bool operator==(const TSequenceFileTest&, const TSequenceFileTest&) = default;
};

// The runner's reader: the lines below the header whose client is not empty and whose
// frame length, delay and duration are not 0, in file order. Each numeric field is cut
// to 10 characters and read as an integer; one that does not read takes its default
// (0; 5 for the cancel time; 1 for the connections).
std::vector<TSequenceFileTest> ReadSequenceFileTests(std::string_view text);

}  // namespace corv
