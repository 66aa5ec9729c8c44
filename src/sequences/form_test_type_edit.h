#pragma once
// The test-type editor (caption "Edit test types:"): the table of test types in a grid
// whose every cell can be typed into, with buttons to add a type, to accept (OK: the
// values are brought into their ranges, saved and loaded again, which tells the names
// to their choices anew) and to cancel (modified tables are either reloaded or saved,
// as the user answers). The limit cells that hold a value are painted light red.
//
// The grid shows the table; what is typed into it goes straight into the table, so a
// look-up sees it at once. The window is opened modally by the sequence editor and the
// sequence generator: ShowModal runs RunModal (set by the view) and returns when the
// window is closed; without a view it only shows the model.
//
// Window thread only.
#include <functional>
#include <string>

#include "common/controls.h"
#include "common/form.h"
#include "common/services.h"
#include "sequences/test_types.h"

namespace corv {

class TFormTestTypeEdit final : public Form {
 public:
  // The light red of a limit cell that holds a value.
  static constexpr Rgb LimitCellColor = 0xFF8B89;

  TFormTestTypeEdit(const Services& services, TTestTypeTable& table);
  ~TFormTestTypeEdit() override;

  // Shows the window modally through the view; shows the model only when no view is set.
  std::function<void()> RunModal;
  void ShowModal();

  // --- Controls ---
  Grid StringGridTestTypes;
  Button BtnAddNewTestType;
  Button BtnOk;
  Button BtnCancel;
  Button BtnHelp;

  // --- Handlers ---
  void BtnAddNewTestTypeClick();
  void BtnOkClick();
  void BtnCancelClick();
  // Grid rows count from 0, the header row; row r > 0 shows the table's row r - 1.
  bool StringGridTestTypesCanEditCell(int col, int row) const;
  void StringGridTestTypesSetEditText(int col, int row, const std::string& text);
  // LimitCellColor for a limit cell (columns 4 to 6) of a data row that holds a value;
  // DefaultColor (the grid's banding) for every other cell.
  Rgb StringGridTestTypesGetCellColor(int col, int row) const;
  // The hint of a column's header cell; empty outside the grid.
  static std::string StringGridTestTypesHeaderHint(int col);

 protected:
  void OnShow() override;

 private:
  void TableChanged(int row);
  void FillGrid();
  void FillRow(int tableRow);
  void SizeColumns();

  Services services_;
  TTestTypeTable& table_;
};

}  // namespace corv
