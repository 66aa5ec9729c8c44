/*
 * Presents a Grid as a Qt table by shifting every index by the grid's fixed row count. Fixed rows
 * stay out of the body, and the first one supplies the horizontal header. Reads go straight to the
 * grid. Edits pass through the canEdit and commit callbacks set by SetEditing. The binder's
 * CellsChanged and ShapeChanged calls tell attached views what to fetch again.
 */
#include "common/ui/grid_table_model.h"

#include <QColor>

namespace corv {

GridTableModel::GridTableModel(const Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  // Fixed rows are not body rows: RowCount 5 with FixedRows 1 gives 4 table rows, and max keeps
  // the count at 0 if fixed rows outnumber all rows.
  return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - grid_.FixedRows());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Table row 0 maps to grid row FixedRows, so the display, tooltip and edit roles all read the
  // same cell text.
  const int row = index.row() + grid_.FixedRows();
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::EditRole) {
    return QString::fromStdString(grid_.Cell(index.column(), row));
  }
  if (role == Qt::BackgroundRole) {
    const Rgb color = grid_.RowColor(row);
    // DefaultColor means the row has no colour of its own, so nothing is returned and the view
    // paints its normal background.
    if (color != DefaultColor) return QColor(QRgb(color));
  }
  return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && grid_.FixedRows() > 0) {
    // Column titles come from grid row 0 only; without fixed rows the horizontal header gets no
    // text.
    return QString::fromStdString(grid_.Cell(section, 0));
  }
  if (orientation == Qt::Vertical) return section + 1;
  return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Editability is asked per cell in grid coordinates; without a canEdit callback every cell stays
  // read-only.
  if (index.isValid() && canEdit_ && canEdit_(index.column(), index.row() + grid_.FixedRows())) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !commit_) return false;
  const int col = index.column();
  const int row = index.row() + grid_.FixedRows();
  // The rule is checked again here. Returning false keeps the view showing the grid's unchanged
  // text.
  if (!canEdit_ || !canEdit_(col, row)) return false;
  // Queued: a message box shown while the editor is still closing would take its focus
  // and have the text committed a second time.
  QMetaObject::invokeMethod(
      this,
      [this, col, row, text = value.toString().toStdString()] {
        if (commit_) commit_(col, row, text);
      },
      Qt::QueuedConnection);
  return true;
}

void GridTableModel::SetEditing(CanEditCell canEdit, CommitCell commit) {
  canEdit_ = std::move(canEdit);
  commit_ = std::move(commit);
}

void GridTableModel::CellsChanged(int gridRow) {
  // A negative row means the whole grid changed, so views refetch everything. A fixed row only
  // refreshes the header titles. Any other row refreshes that single table row across all columns.
  if (gridRow < 0) {
    beginResetModel();
    endResetModel();
  } else if (gridRow < grid_.FixedRows()) {
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, grid_.ColCount() - 1));
  } else {
    const int row = gridRow - grid_.FixedRows();
    emit dataChanged(index(row, 0), index(row, std::max(0, grid_.ColCount() - 1)));
  }
}

void GridTableModel::ShapeChanged() {
  beginResetModel();
  endResetModel();
}

}  // namespace corv
