#pragma once
// The table of test types: named patterns of test traffic (frame length, interval, the
// gap after which a late frame counts as pseudo loss) with the limits a finished test
// is judged against. Its file is "TEST_TYPES.CSV" in the configuration folder.
//
// The table keeps every cell as text, exactly as the editing grid shows and takes it:
// a look-up parses the cell at the time of the call, so a value typed into the grid
// counts at once, before anything is saved. An empty table is one row named "---"; that
// placeholder is never a test type. Names may repeat; look-ups take the first match.
//
// Window thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/services.h"
#include "common/text.h"
#include "results/test_type_limits.h"
#include "sequences/test_type_names.h"

namespace corv {

struct TTestType {
  std::string Name;
  uint16_t PacketLength = 0;
  uint16_t Delay = 0;
  uint16_t MaxGap = 0;
  uint16_t LimitAvgDelay = 0;
  uint16_t LimitAvgJitter = 0;
  double LimitLoss = 0;
};

class TTestTypeTable final : public TTestTypeLimits {
 public:
  static constexpr int ColCount = 7;
  static constexpr std::size_t MaxNameLength = 50;
  static constexpr const char* Placeholder = "---";
  static constexpr const char* FileName = "TEST_TYPES.CSV";
  using Row = std::array<std::string, ColCount>;

  // The column titles, which are also the file's header line.
  static const std::array<const char*, ColCount>& ColumnTitles();
  // The ten built-in types.
  static const std::vector<TTestType>& DefaultTestTypes();

  // path: the table's file (normally ConfigDir + FileName). decimalSeparator: how the
  // loss limit is written into a cell ("2.5" or "2,5"). The table starts with the
  // defaults.
  TTestTypeTable(const Services& services, std::string path, char decimalSeparator = LocaleDecimalSeparator());

  const std::string& Path() const { return path_; }
  char DecimalSeparator() const { return decimalSeparator_; }
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // --- The rows, as the grid shows them ---
  // Rows shown: the data rows, or the one placeholder row of an empty table.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Data rows: 0 for an empty table.
  int DataRowCount() const { return IsEmpty() ? 0 : RowCount(); }
  bool IsEmpty() const;
  // Empty text outside the table.
  const std::string& Cell(int col, int row) const;
  // A cell typed into the grid; it counts at once and does not set Modified.
  void SetCell(int col, int row, std::string text);
  // Appends the row the editor's "Add new Testtype" makes (empty name, 100, 100, zeros),
  // filling the placeholder of an empty table; sets Modified. Returns its row.
  int AddNewRow();

  // --- Operations ---
  // Empties the table and appends the ten defaults.
  void SetDefaultTestTypes();
  // The defaults, then, if the file exists, the good lines of the file instead; then the
  // names are published. A file that exists but cannot be read is reported and the
  // table keeps what it held before. False then.
  bool LoadTestTypes();
  // Writes the table, header first, over the file (atomically: a failed save leaves the
  // old file as it was and is reported). False on failure. What the file cannot hold is
  // mended in the table first, so every saved type reads back: names lose double quotes
  // and are cut to 50 characters, a value the file's reader would not take is written as
  // the number a look-up reads in it or else cleaned as ValidateTestTypes cleans it, and
  // a limit still empty or unreadable takes its default replacement.
  bool SaveTestTypes();
  // Fills the placeholder of an empty table or appends a row; the name is cut to 50
  // characters, the loss limit written with the table's decimal separator.
  void AddTestTypeRow(const std::string& name, uint16_t packetLength, uint16_t delay, uint16_t maxGap,
                      uint16_t limitAvgDelay, uint16_t limitAvgJitter, double limitLoss);
  void AddTestTypeRow(const TTestType& type);

  // The value of column col (1..6) of the first row named name (case-insensitive); label
  // names the value in messages. Unreadable values are logged; unreadable limits are
  // replaced by their defaults. 0 for an unknown type.
  double GetTestTypeValue(const std::string& name, const std::string& label, int col);
  // Rounded to the nearest integer.
  int GetTestTypePacketLength(const std::string& name);
  int GetTestTypeDelay(const std::string& name);
  int GetTestTypeMaxGap(const std::string& name);

  // --- TTestTypeLimits ---
  bool CheckAvgDelayLimit(const std::string& testType, double measured) override;
  bool CheckAvgJitterLimit(const std::string& testType, double measured) override;
  bool CheckLossLimit(const std::string& testType, double measured) override;

  // Keeps only digits in the six value columns (and the decimal separators in the loss
  // limit) and brings each value into its column's range. Empty limits stay empty.
  bool ValidateTestTypes();

  // Set by adding a row and by a limit replaced during a look-up; never cleared.
  bool Modified() const { return modified_; }

  // --- The published names ---
  // The list as last published (at construction: the defaults' names).
  const std::vector<std::string>& TestTypeNames() const { return names_; }
  // A new listener is told the current list at once, then after every load. The
  // listener must be removed before it goes.
  void AddNamesListener(TTestTypeNamesListener* listener);
  void RemoveNamesListener(TTestTypeNamesListener* listener);

  // Called after the rows changed: the row changed or added, or -1 when the whole table
  // was filled anew (defaults, a load).
  std::function<void(int row)> OnChanged;

  // The table's file text as SaveTestTypes writes it (lines end with CR LF).
  std::string FileText() const;
  // Fills the table from file text: the header line is skipped, bad lines too. Text that
  // is not UTF-8 is read as Latin-1, the character set of tables from the old systems.
  void ReadFileText(const std::string& text);

 private:
  void Clear();
  void PublishNames();
  void Changed(int row);
  bool CheckLimit(const std::string& name, const char* label, int col, double measured);
  // Logs an unreadable value of a row and, for a limit, writes its default replacement
  // into the cell (setting Modified). Returns the replacement's value (0 without one).
  double ReplaceUnreadableValue(int row, int col, const std::string& label, const std::string& name);
  void PrepareForSaving();
  std::string LossText(double value) const;

  Services services_;
  std::string path_;
  char decimalSeparator_;
  std::vector<Row> rows_;
  bool modified_ = false;
  std::vector<std::string> names_;
  std::vector<TTestTypeNamesListener*> listeners_;
};

}  // namespace corv
