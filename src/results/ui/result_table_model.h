#pragma once
// The results table as a Qt item model: the test rows (or, for the footer, the summary
// row) with the titles of the header row, the colouring rules as backgrounds, the
// column hints as tool tips, and only the user comment editable.
//
// Window thread only.
#include <QAbstractTableModel>

#include "results/form_profile_results.h"

namespace corv {

// A title or cell as plain text: "<BR>" breaks the line, other tags are dropped.
QString ResultCellPlainText(const std::string& text);

class ResultTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  // footer: the model holds the summary row only.
  ResultTableModel(TFormProfileResults& form, bool footer, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The table's row of a model row.
  int TableRow(int row) const;
  void Reload();

 private:
  TFormProfileResults& form_;
  bool footer_;
  int rows_;
};

}  // namespace corv
