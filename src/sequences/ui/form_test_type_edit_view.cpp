/*
 * Builds the test-type editor: a single grid of test types over a row of buttons (add, OK, Cancel,
 * Help). The FormBinder binds the named widgets and supplies the grid's table model; cell editing
 * is asked of and handed to the model, cell colours come from the model through a delegate, and an
 * event filter on the header shows each column's hint. While the view lives, the model's RunModal
 * calls this view's RunModal, which keeps the event loop turning until the model hides the window.
 */
#include "sequences/ui/form_test_type_edit_view.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/grid_table_model.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// Cells the model colours get that colour behind their text; the others keep the
// table's banding.
class CellColorDelegate final : public QStyledItemDelegate {
 public:
  CellColorDelegate(const TFormTestTypeEdit& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Table rows are the grid's rows below its header.
    const Rgb color = form_.StringGridTestTypesGetCellColor(index.column(), index.row() + 1);
    if (color != DefaultColor) {
      // The colour is read as 0xRRGGBB: 0x00C000 gives red 0, green 192, blue 0. Cells left at
      // DefaultColor keep the alternating background.
      option->backgroundBrush = QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    }
  }

 private:
  const TFormTestTypeEdit& form_;
};

}  // namespace

FormTestTypeEditView::FormTestTypeEditView(TFormTestTypeEdit& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(900, 400);

  table_ = Named<QTableView>("StringGridTestTypes", this);
  // The alternating row colours are the banding that uncoloured cells keep.
  table_->setAlternatingRowColors(true);
  table_->setItemDelegate(new CellColorDelegate(form_, table_));
  // Besides double click, a click on an already selected cell also starts editing here, unlike in
  // the sequence editor.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  table_->horizontalHeader()->viewport()->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnAddNewTestType", this));
  buttons->addStretch();
  auto* ok = Named<QPushButton>("BtnOk", this);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(Named<QPushButton>("BtnCancel", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  binder_ = new FormBinder(form, this);
  // With any table model that is not a GridTableModel the cast gives null and the cells keep
  // whatever editing that model allows.
  if (auto* cells = qobject_cast<GridTableModel*>(table_->model())) {
    cells->SetEditing(
        [this](int col, int row) { return form_.StringGridTestTypesCanEditCell(col, row); },
        [this](int col, int row, const std::string& text) { form_.StringGridTestTypesSetEditText(col, row, text); });
  }
  form_.RunModal = [this] { RunModal(); };
}

FormTestTypeEditView::~FormTestTypeEditView() {
  // Cleared so the model no longer calls RunModal on a destroyed view.
  form_.RunModal = nullptr;
}

// The header cells tell what their column means.
bool FormTestTypeEditView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Outside any section this index is -1, which is passed on to the hint lookup as it is.
    const int col = table_->horizontalHeader()->logicalIndexAt(help->pos());
    const std::string hint = TFormTestTypeEdit::StringGridTestTypesHeaderHint(col);
    if (hint.empty()) {
      QToolTip::hideText();
    } else {
      // The hint's carriage return is its line break.
      QToolTip::showText(help->globalPos(), QString::fromStdString(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                         table_->horizontalHeader());
    }
    // The event is consumed whether a hint was shown or hidden, so the header never shows a
    // tooltip of its own.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FormTestTypeEditView::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
