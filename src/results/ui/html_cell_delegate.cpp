/*
 * Draws item-view cells whose display text contains a '<' as rich text through a QTextDocument,
 * and passes every other cell to QStyledItemDelegate unchanged. paint, sizeHint and the click test
 * each build their own document through Prepare. The shared font and 2-pixel margin give the same
 * layout for drawing, sizing and hit-testing. editorEvent recomputes the vertical offset that
 * paint uses to centre the text, so a release point lands on the drawn layout before AnchorAt
 * looks it up.
 */
#include "results/ui/html_cell_delegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace corv {

namespace {

// Any '<' counts as HTML, so plain text that merely contains a less-than sign is also laid out as
// rich text.
bool IsHtml(const QString& text) {
  return text.contains(QLatin1Char('<'));
}

void Prepare(QTextDocument& doc, const QString& html, const QFont& font) {
  doc.setDefaultFont(font);
  doc.setDocumentMargin(2);
  doc.setHtml(html);
}

}  // namespace

void HtmlCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!IsHtml(text)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The style draws the background, selection and focus with the text cleared, so only the
  // document's rendering puts text in the cell.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  QTextDocument doc;
  Prepare(doc, text, opt.font);
  // Centred in the row's height, as the plain cells beside it are.
  const QPoint origin =
      opt.rect.topLeft() + QPoint(0, std::max(0, (opt.rect.height() - static_cast<int>(doc.size().height())) / 2));
  painter->save();
  painter->translate(origin);
  // The clip is the cell's rectangle in the translated coordinates, so a document larger than the
  // cell cannot draw into the neighbouring rows.
  painter->setClipRect(opt.rect.translated(-origin));
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = opt.palette;
  doc.documentLayout()->draw(painter, context);
  painter->restore();
}

QSize HtmlCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!IsHtml(text)) return QStyledItemDelegate::sizeHint(option, index);
  QTextDocument doc;
  Prepare(doc, text, option.font);
  // The width is the document's ideal width plus 4 pixels. The height is the whole document's
  // height.
  return QSize(static_cast<int>(doc.idealWidth()) + 4, static_cast<int>(doc.size().height()));
}

QString HtmlCellDelegate::AnchorAt(const QString& html, const QFont& font, const QPoint& point) {
  if (!IsHtml(html)) return {};
  QTextDocument doc;
  Prepare(doc, html, font);
  return doc.documentLayout()->anchorAt(point);
}

bool HtmlCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease && OnAnchorClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QString html = index.data(Qt::DisplayRole).toString();
    QTextDocument doc;
    Prepare(doc, html, option.font);
    const QPoint origin = option.rect.topLeft() +
                          QPoint(0, std::max(0, (option.rect.height() - static_cast<int>(doc.size().height())) / 2));
    // This is the same origin as in paint. For example, a 30-pixel row with a 20-pixel document
    // puts the text 5 pixels down, so a release 12 pixels below the cell's top is looked up at y =
    // 7.
    const QString href = AnchorAt(html, option.font, mouse->position().toPoint() - origin);
    if (!href.isEmpty()) {
      OnAnchorClick(href);
      // Returning true consumes the release, so the base class does not also handle it.
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace corv
