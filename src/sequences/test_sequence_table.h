#pragma once
// The table of a test sequence as the sequence editor holds it: a header row of titles,
// then one row per test in the order the runner executes them. Every cell is text and
// nothing is range-checked while editing (the runner checks each test when it reads the
// file). An empty sequence is one placeholder row whose number cell reads "---".
//
// Rows count from 0, the header row; row r > 0 is test r. Columns are TSequenceColumn.
//
// Window thread only.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/controls.h"
#include "common/services.h"

namespace corv {

// The columns of a sequence row by their fixed numbers.
struct TSequenceColumn {
  static constexpr int Number = 0;
  static constexpr int Client = 1;
  static constexpr int Mode = 2;
  static constexpr int TestType = 3;
  static constexpr int PacketLength = 4;
  static constexpr int Delay = 5;
  static constexpr int Duration = 6;
  static constexpr int CancelTime = 7;
  static constexpr int SimulConnections = 8;
  static constexpr int Dscp = 9;
  static constexpr int WriteGraphics = 10;
};

inline constexpr int kSequenceColumns = 11;
inline constexpr int kMaxSequenceTests = 1000;
inline constexpr std::size_t kMaxSequenceClientLength = 100;
inline constexpr std::string_view kSequencePlaceholder = "---";
inline constexpr std::string_view kSequenceFileExtension = ".nts";
inline constexpr std::string_view kSequenceFileFilter = "Corvameter Test-Sequence Files|*.nts";

using TSequenceRow = std::array<std::string, kSequenceColumns>;

// Whether a sequence name or file name ends in ".nts" (any case). A name may hold dots of
// its own ("Site.A"): only ".nts" is the extension.
bool HasSequenceFileExtension(const std::string& name);
// A sequence's name from its file: the file name without its folder and without ".nts".
std::string SequenceNameOfFile(const std::string& path);

// The title of a column as the header row and the file's first line hold it ("<BR>"
// marks a line break in the title cell).
const std::string& SequenceColumnTitle(int column);
// The hint of a column.
const std::string& SequenceColumnHint(int column);
// The header row.
TSequenceRow SequenceHeaderRow();
// Whether a column sorts by number (columns 0 and 4 to 9) or by text.
bool SequenceColumnSortsAsNumber(int column);
// "hh:mm:ss" of a number of seconds, hours counted within the day, preceded by the
// number of whole days in parentheses and a blank when there is at least one day:
// 93605 gives "(1) 02:00:05".
std::string SequenceDurationText(long long seconds);
// The mode text of an added test: "ICMP" for mode index 0, "UDP:" + port for 1 and 2.
std::string SequenceModeText(int modeIndex, int udpPortNo1, int udpPortNo2);

class TTestSequenceTable {
 public:
  explicit TTestSequenceTable(const Services& services);

  // Header row and one placeholder row.
  void ClearSequenceTable();
  bool IsSequenceEmpty() const;
  // 0 for the placeholder, else the number of rows below the header.
  int GetSequenceTestCount() const;
  // The sum, over the rows whose duration cell reads as an integer, of that value plus
  // one second; 0 when the sequence is empty.
  long long GetSequenceTimeNeeded() const;

  // Adds a test: cells 1 to 10 as given; cell 0 becomes the new test's number (the
  // placeholder row is used for the first test). A sequence of kMaxSequenceTests tests
  // refuses with a Prg_Error entry "Max. 1000 tests per profile possible." and false.
  bool AddSequenceTest(TSequenceRow cells);

  // Removes, from the last row to the first, every row that fails one of the checks
  // made before saving, each with its Prg_Warning entry. Numbers are not renumbered.
  // An emptied table is the empty sequence again (its placeholder row, which the file
  // never holds: saved, it is the header only).
  void RemoveIncompleteTests();
  // RemoveIncompleteTests, then writes the file (atomically, overwriting). A failed
  // write is shown as an error and the old file stays. False on failure.
  bool SaveTestSequence(const std::string& path);
  // Reads a file written by SaveTestSequence (or by hand). A file that cannot be read
  // or is damaged is shown as an error (and logged) and leaves the table as it was;
  // false then. A file with the header only leaves an empty sequence. The header row
  // keeps the program's own titles, whatever the file's first line calls the columns.
  bool LoadTestSequence(const std::string& path);

  // --- Bulk editing from a cell of the pop-up menu ---
  // Copies the cell's text into its column of every test row (fromRow is a test row).
  void SetColumn(int column, int fromRow);
  // Column 8 only: with v the cell's integer value, every row below it gets
  // v + (row - fromRow). Rows above are unchanged. False when the cell does not read as
  // an integer or the column is not 8.
  bool IncrementColumn(int column, int fromRow);
  // Column 10 of a test row: toggles between "X" and a single blank. A cell the runner
  // reads as set ("x", " X ") becomes the blank, any other "X". Nothing on the header
  // row or the placeholder.
  void ToggleWriteGraphics(int row);

  // The colour of a test row's cell; none for the header row, the placeholder and the
  // columns without colour.
  std::optional<Rgb> CellColour(int column, int row) const;

  // Sorts the test rows by a column: ascending at the first click on a column, then
  // toggling; equal cells keep their order. The number columns compare as decimal
  // numbers, a cell without one before every number; the others (the write-graphics
  // column too: tests without graphics first) as text without regard to case.
  // Returns whether ascending.
  bool SortByColumn(int column);

  // --- Rows ---
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Empty text outside the table.
  const std::string& Cell(int column, int row) const;
  // A cell typed into the grid (ignored outside the table and on the header row).
  void SetCell(int column, int row, std::string text);
  const TSequenceRow& Row(int row) const { return rows_[row]; }
  const std::vector<TSequenceRow>& Rows() const { return rows_; }

  // Called after the rows changed: the row changed, or -1 when rows were added,
  // removed or reordered.
  std::function<void(int row)> OnChanged;

 private:
  void Changed(int row);

  Services services_;
  std::vector<TSequenceRow> rows_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
};

}  // namespace corv
