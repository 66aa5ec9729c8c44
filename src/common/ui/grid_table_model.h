#pragma once
// A Qt table model over a Grid control: the grid's fixed row is the header, the other
// rows are the table's rows, row colours are their background.
//
// Window thread only.
#include <QAbstractTableModel>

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

  // Called by the binder after the grid changed.
  void CellsChanged(int gridRow);
  void ShapeChanged();

 private:
  const Grid& grid_;
};

}  // namespace corv
