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
// open or followed by more text, no line at all, a first line that is no header (its
// first cell is not "#"), more than kSequenceColumns cells in a line); rows is then
// left as it was. A line with fewer cells gets empty ones; blank lines hold no row. Text
// that is not UTF-8 is read as Latin-1, the character set of the old systems' files;
// only NUL bytes make it "not text". Lines may end with CR LF or LF; a line break kept
// in a quoted cell comes back as a bare LF.
bool ParseSequenceFileText(std::string_view text, std::vector<TSequenceRow>& rows, std::string& error);

// How the sequence's numbers are read, by the runner and by the editor's operations: an
// optional sign and decimal digits only, nothing before or after (no blanks), and the
// value must fit an int. Anything else does not read: false, value untouched.
bool ReadSequenceInteger(std::string_view text, int& value);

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
// frame length, delay and duration are not 0, in file order. Each line is split at every
// "|" (quotes are not undone) and each field trimmed of blanks at both ends; client,
// mode and test type are cut to 100, 20 and 40 characters. Each numeric field is cut to
// 10 characters and read with ReadSequenceInteger; one that does not read (or is
// missing) takes its default (0; 5 for the cancel time; 1 for the connections). Write
// graphics is set when the field, blanks removed and upper-cased, is "X". Text that is
// not UTF-8 is read as Latin-1; text with NUL bytes is no sequence and gives no test.
// No limit on the number of tests here: the runner counts them as it takes them.
std::vector<TSequenceFileTest> ReadSequenceFileTests(std::string_view text);

}  // namespace corv
