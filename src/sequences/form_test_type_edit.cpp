/*
 * Runs the window that edits the test-type table in a grid. Grid row 0 holds the column titles and
 * grid row r shows table row r - 1. Typed cells go straight into the table. The table's OnChanged
 * callback, installed here and removed in the destructor, keeps the grid in step. OK validates,
 * saves and reloads the table; Cancel either reloads the file or saves, depending on the user's
 * answer.
 */
#include "sequences/form_test_type_edit.h"

#include <algorithm>
#include <array>

namespace corv {

namespace {

// One hint per table column, indexed by column number, so it must keep the table's column order.
constexpr std::array<const char*, TTestTypeTable::ColCount> kHeaderHints = {
    "Userdefined name for this type of test.",
    "Length of packets to use in this test.",
    "Delay in milliseconds between two sent packets.",
    "Delay x for counting pseudo packet loss. \rIf a packet arrives more than x milliseconds too late the pseudo "
    "loss packet counter is incremented.",
    "The maximum value for the average packet delay before a test of this type is marked as failed in the test "
    "results.",
    "The maximum value for the average packet jitter before a test of this type is marked as failed in the test "
    "results.",
    "The maximum value for the percentage of packet loss (real + pseudo loss) before a test of this type is marked "
    "as failed in the test results.",
};

}  // namespace

TFormTestTypeEdit::TFormTestTypeEdit(const Services& services, TTestTypeTable& table)
    : Form("FormTestTypeEdit", "Edit test types:"),
      StringGridTestTypes(*this, "StringGridTestTypes", TTestTypeTable::ColCount, 2, 1),
      BtnAddNewTestType(*this, "BtnAddNewTestType", "Add new Testtype"),
      BtnOk(*this, "BtnOk", "OK"),
      BtnCancel(*this, "BtnCancel", "Cancel"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      services_(services),
      table_(table) {
  SetHelpAnchor("#TestTypeEdit");
  BtnAddNewTestType.SetHint("Add a new test type at the end of the table");
  BtnAddNewTestType.OnClick = [this] { BtnAddNewTestTypeClick(); };
  BtnOk.OnClick = [this] { BtnOkClick(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };
  table_.OnChanged = [this](int row) { TableChanged(row); };
  FillGrid();
}

TFormTestTypeEdit::~TFormTestTypeEdit() {
  // Clearing the callback keeps the table from calling into this window after it is gone.
  table_.OnChanged = nullptr;
}

void TFormTestTypeEdit::ShowModal() {
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

void TFormTestTypeEdit::OnShow() {
  // Refills on each opening, since the table may have been loaded or changed while the window was
  // hidden.
  FillGrid();
}

// ---------------------------------------------------------------------------------------
// The grid over the table

void TFormTestTypeEdit::TableChanged(int row) {
  // A negative row asks for a full refill.
  if (row < 0) {
    FillGrid();
  } else if (StringGridTestTypes.RowCount() != table_.RowCount() + 1) {
    // A row was added: the placeholder filled in place or a new one at the end.
    StringGridTestTypes.SetRowCount(table_.RowCount() + 1);
    for (int r = 0; r < table_.RowCount(); ++r) FillRow(r);
  } else {
    FillRow(row);
  }
}

void TFormTestTypeEdit::FillRow(int tableRow) {
  std::vector<std::string> cells;
  for (int c = 0; c < TTestTypeTable::ColCount; ++c) cells.push_back(table_.Cell(c, tableRow));
  // Table row r goes to grid row r + 1, below the title row.
  StringGridTestTypes.SetRow(tableRow + 1, cells);
}

// After each load the columns fit their contents.
void TFormTestTypeEdit::FillGrid() {
  StringGridTestTypes.SetRowCount(table_.RowCount() + 1);
  std::vector<std::string> titles(TTestTypeTable::ColumnTitles().begin(), TTestTypeTable::ColumnTitles().end());
  StringGridTestTypes.SetRow(0, titles);
  for (int r = 0; r < table_.RowCount(); ++r) FillRow(r);
  SizeColumns();
}

void TFormTestTypeEdit::SizeColumns() {
  const ViewMetrics& metrics = Metrics();
  for (int c = 0; c < StringGridTestTypes.ColCount(); ++c) {
    int width = 0;
    for (int r = 0; r < StringGridTestTypes.RowCount(); ++r) {
      // Each column is as wide as its widest text, title included. Example: widths 40, 85 and 60
      // give 85.
      width = std::max(width, metrics.TextWidth(StringGridTestTypes.Cell(c, r)));
    }
    StringGridTestTypes.SetColWidth(c, width);
  }
}

bool TFormTestTypeEdit::StringGridTestTypesCanEditCell(int col, int row) const {
  // Only data rows are editable: grid rows 1 to RowCount, never the title row.
  return col >= 0 && col < TTestTypeTable::ColCount && row >= 1 && row <= table_.RowCount();
}

// What is typed counts at once and is kept for this run; it does not mark the table
// modified, so only OK (or the question of Cancel) writes it to the file.
void TFormTestTypeEdit::StringGridTestTypesSetEditText(int col, int row, const std::string& text) {
  if (!StringGridTestTypesCanEditCell(col, row)) return;
  table_.SetCell(col, row - 1, text);
}

Rgb TFormTestTypeEdit::StringGridTestTypesGetCellColor(int col, int row) const {
  // Only columns 4 to 6, the failure limits, are coloured, and only when the cell holds a value.
  if (col < 4 || col >= TTestTypeTable::ColCount || row < 1 || row > table_.DataRowCount()) return DefaultColor;
  return table_.Cell(col, row - 1).empty() ? DefaultColor : LimitCellColor;
}

std::string TFormTestTypeEdit::StringGridTestTypesHeaderHint(int col) {
  if (col < 0 || col >= TTestTypeTable::ColCount) return {};
  return kHeaderHints[static_cast<std::size_t>(col)];
}

// ---------------------------------------------------------------------------------------
// Buttons

void TFormTestTypeEdit::BtnAddNewTestTypeClick() {
  const int row = table_.AddNewRow();
  // The returned table row is shown as grid row row + 1.
  StringGridTestTypes.ScrollToRow(row + 1);
}

void TFormTestTypeEdit::BtnOkClick() {
  // Validation runs before saving. Reloading after a good save brings the table back in line with
  // the file.
  table_.ValidateTestTypes();
  // A table that could not be saved stays as typed and the window stays open: loading
  // the old file now would throw the user's work away.
  if (!table_.SaveTestTypes()) return;
  table_.LoadTestTypes();
  Hide();
}

void TFormTestTypeEdit::BtnCancelClick() {
  // An unmodified table closes without asking. "Yes" reloads the file; "No" saves, and a failed
  // save keeps the window open.
  if (table_.Modified()) {
    if (services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Discard changes ?", MsgResult::No)) {
      table_.LoadTestTypes();
    } else if (!table_.SaveTestTypes()) {
      return;
    }
  }
  Hide();
}

}  // namespace corv
