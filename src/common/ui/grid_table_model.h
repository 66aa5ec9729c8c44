#pragma once
// A Qt table model over a Grid control: the grid's fixed row is the header, the other
// rows are the table's rows, row colours are their background. Cells are read-only
// unless the window's view hands the model an editing handler.
//
// Window thread only.
#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "common/controls.h"

namespace corv {

class GridTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridTableModel(const Grid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Cells for which canEdit(col, gridRow) is true open an editor; what was typed goes
  // to commit(col, gridRow, text). The model never writes the grid: the window's handler
  // decides, and the grid's change notification shows the outcome. commit runs from the
  // event loop once the editor has closed, so the handler may show a message box.
  using CanEditCell = std::function<bool(int col, int gridRow)>;
  using CommitCell = std::function<void(int col, int gridRow, const std::string& text)>;
  void SetEditing(CanEditCell canEdit, CommitCell commit);

  // Called by the binder after the grid changed.
  void CellsChanged(int gridRow);
  void ShapeChanged();

 private:
  const Grid& grid_;
  CanEditCell canEdit_;
  CommitCell commit_;
};

}  // namespace corv
