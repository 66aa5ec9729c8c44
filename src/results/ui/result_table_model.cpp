/*
 * Presents the results table to Qt views through TFormProfileResults. Table row 0 holds the column
 * titles, which are served as header data, so model row r maps to table row r+1. The footer
 * variant maps its single row to the summary row. The display, background and tooltip roles read
 * the table on every request. Edits go back through the form's EditCell, and CellEditable decides
 * which cells are editable. Reload refreshes the attached views and resets them only when the row
 * count has changed.
 */
#include "results/ui/result_table_model.h"

#include <QColor>
#include <QRegularExpression>

namespace corv {

QString ResultCellPlainText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Text without '<' has no tags and is returned as it stands.
  if (!s.contains(QLatin1Char('<'))) return s;
  static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  // Line breaks become newlines before the remaining tags are stripped; otherwise the br tags
  // would vanish with them. Entities are decoded only after the tags are gone, so a decoded '<' is
  // never taken for the start of a tag.
  s.replace(br, QStringLiteral("\n"));
  s.remove(tag);
  s.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
      .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  return s;
}

// rows_ is taken from rowCount here so that Reload can tell when the count changes. This relies on
// form_ and footer_ being initialised first, which their declaration order ensures.
ResultTableModel::ResultTableModel(TFormProfileResults& form, bool footer, QObject* parent)
    : QAbstractTableModel(parent), form_(form), footer_(footer), rows_(rowCount()) {}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return footer_ ? 1 : form_.Table.TestRowCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kResultColumns;
}

int ResultTableModel::TableRow(int row) const {
  // In the footer, every model row maps to SummaryRow. Otherwise the offset of one skips the title
  // row, so model row 0 is table row 1.
  return footer_ ? form_.Table.SummaryRow() : row + 1;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = TableRow(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A failed result shows its failure marks: they are appended when its colour is
      // worked out, which displaying the cell does.
      if (!footer_ && column == TResultRow::ResultText) form_.Table.GetResultCellColour(row, column);
      return QString::fromStdString(form_.Table.Cell(column, row));
    case Qt::BackgroundRole: {
      // Working out the colour of a failed result appends its failure marks, as the
      // display of the cell does.
      const TResultColour colour = form_.Table.GetResultCellColour(row, column);
      if (colour) return QColor(static_cast<QRgb>(*colour));
      return {};
    }
    case Qt::ToolTipRole:
      if (footer_) return {};
      return QString::fromStdString(form_.Table.GetResultCellHint(row, column));
    default: return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumns) return {};
  // Section titles come from table row 0 with their tags removed, so a title containing a line
  // break shows on two lines.
  if (role == Qt::DisplayRole) return ResultCellPlainText(form_.Table.Cell(section, 0));
  if (role == Qt::ToolTipRole) return QString::fromStdString(ResultColumnHint(section));
  return {};
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Footer cells are never editable, whatever CellEditable would say.
  if (index.isValid() && !footer_ && form_.CellEditable(index.column(), TableRow(index.row()))) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

bool ResultTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  return form_.EditCell(index.column(), TableRow(index.row()), value.toString().toStdString());
}

void ResultTableModel::Reload() {
  // A cell edited in place must not reset the model under its editor: only a change of
  // the row count does.
  const int rows = rowCount();
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  // When the row count is unchanged, a dataChanged over every cell and a header refresh update the
  // view and leave an open editor in place.
  if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, kResultColumns - 1));
  emit headerDataChanged(Qt::Horizontal, 0, kResultColumns - 1);
}

}  // namespace corv
