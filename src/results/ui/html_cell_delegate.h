#pragma once
// Draws cells that hold HTML (the client address as an anchor, bold titles) as
// formatted text, and reports a click on an anchor in such a cell.
//
// Window thread only.
#include <QStyledItemDelegate>
#include <functional>

namespace corv {

class HtmlCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit HtmlCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  // Called with the anchor's target when one is clicked.
  std::function<void(const QString& href)> OnAnchorClick;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The anchor at a point of a cell (relative to the cell's rectangle), empty if none.
  static QString AnchorAt(const QString& html, const QFont& font, const QPoint& point);
};

}  // namespace corv
