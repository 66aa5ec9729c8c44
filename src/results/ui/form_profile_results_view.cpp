/*
 * Builds the three results windows over their models: the results window, the column chooser and
 * the print setup. In the results window a stacked widget shows either the empty-table label or
 * the results table with a one-row footer below it. Both tables read the same form through a
 * ResultTableModel each, the second created with true for the summary row. The form reports
 * changes through OnTableChanged, which reloads both models, reapplies the shown columns and, on
 * request, sizes the columns or scrolls. The chooser and the print setup hand their RunModal to
 * their models, and every destructor clears the callbacks its constructor installed, so the model
 * never calls a destroyed view.
 */
#include "results/ui/form_profile_results_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/ui/form_binder.h"
#include "common/ui/modal_window.h"
#include "common/ui/named_widget.h"
#include "results/ui/html_cell_delegate.h"
#include "results/ui/result_table_model.h"

namespace corv {

// --- the results window ---------------------------------------------------------------

FormProfileResultsView::FormProfileResultsView(TFormProfileResults& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(1000, 560);

  auto* info = new QGridLayout;
  info->addWidget(new QLabel(QStringLiteral("Profilename:"), this), 0, 0);
  info->addWidget(Named<QLabel>("LblProfilename", this), 0, 1);
  info->addWidget(new QLabel(QStringLiteral("Customername and Info:"), this), 1, 0);
  info->addWidget(Named<QLineEdit>("EditCustomername", this), 1, 1);
  info->addWidget(Named<QLabel>("LblTestTimeRange", this), 0, 2);
  info->addWidget(Named<QLabel>("LblTestResult", this), 1, 2);
  info->setColumnStretch(1, 1);
  info->setColumnStretch(2, 1);

  // The table page: the table with its footer, or the empty-table text in its place.
  auto* tablePage = new QWidget(this);
  stack_ = new QStackedWidget(tablePage);
  auto* emptyText = Named<QLabel>("LblEmptyTable", stack_);
  emptyText->setAlignment(Qt::AlignCenter);
  auto* tableBox = new QWidget(stack_);
  table_ = new QTableView(tableBox);
  table_->setObjectName(QStringLiteral("GridResults"));
  footer_ = new QTableView(tableBox);
  footer_->setObjectName(QStringLiteral("GridResultsSummary"));
  // Both models read the same form; only the flag differs, and it picks the summary row for the
  // footer.
  model_ = new ResultTableModel(form, false, this);
  footerModel_ = new ResultTableModel(form, true, this);
  table_->setModel(model_);
  footer_->setModel(footerModel_);
  delegate_ = new HtmlCellDelegate(this);
  // Links clicked in the main table's cells go to the form as text; the footer's own delegate is
  // given no anchor handler.
  delegate_->OnAnchorClick = [this](const QString& href) { form_.AnchorClick(href.toStdString()); };
  table_->setItemDelegate(delegate_);
  footer_->setItemDelegate(new HtmlCellDelegate(this));
  table_->verticalHeader()->hide();
  // Cells open for editing on a double-click, the platform's edit key or a click on an already
  // selected cell.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // A click on a column title hands that column's index to the form's TitleClick.
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { form_.TitleClick(column); });
  footer_->horizontalHeader()->hide();
  footer_->verticalHeader()->hide();
  footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The footer is exactly one row high plus its frame above and below: with 30-pixel rows and a
  // 1-pixel frame it is 32 pixels.
  footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 2 * footer_->frameWidth());
  // The footer follows the table's columns and its horizontal scrolling.
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int size) { footer_->setColumnWidth(column, size); });
  // The footer shows no scroll bars, but its hidden horizontal bar is driven by the table's, so
  // its columns stay under the table's columns.
  connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
          &QScrollBar::setValue);
  auto* tableLayout = new QVBoxLayout(tableBox);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  // Zero margins and spacing keep the footer directly under the table.
  tableLayout->setSpacing(0);
  tableLayout->addWidget(table_, 1);
  tableLayout->addWidget(footer_);
  // The empty text goes in first (page 0) and the table second (page 1); TableChanged picks the
  // page by these indices.
  stack_->addWidget(emptyText);
  stack_->addWidget(tableBox);

  auto* tableButtons = new QHBoxLayout;
  auto* autoSize = Named<QPushButton>("BtnAutoSize", tablePage);
  tableButtons->addWidget(Named<QPushButton>("BtnCustomize", tablePage));
  tableButtons->addWidget(autoSize);
  tableButtons->addWidget(Named<QPushButton>("BtnCalculateAverageValuesForAllTests", tablePage));
  tableButtons->addStretch();
  tableButtons->addWidget(Named<QPushButton>("BtnLoadResults", tablePage));
  tableButtons->addWidget(Named<QPushButton>("BtnAddResults", tablePage));
  tableButtons->addWidget(Named<QPushButton>("BtnSaveGrid", tablePage));
  tableButtons->addWidget(Named<QPushButton>("BtnViewHTMLResults", tablePage));
  tableButtons->addWidget(Named<QPushButton>("BtnPrint", tablePage));
  tableButtons->addWidget(Named<QPushButton>("BtnGenerateHTMLReport", tablePage));
  auto* tableLayoutPage = new QVBoxLayout(tablePage);
  tableLayoutPage->addWidget(stack_, 1);
  tableLayoutPage->addLayout(tableButtons);

  // The page "Text View": the results log.
  auto* textPage = new QWidget(this);
  auto* memo = Named<QPlainTextEdit>("MemoResults", textPage);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* logButtons = new QHBoxLayout;
  logButtons->addWidget(new QLabel(QStringLiteral("Max length:"), textPage));
  logButtons->addWidget(Named<QSpinBox>("SpinEditMemoResultsMaxLineCount", textPage));
  logButtons->addStretch();
  logButtons->addWidget(Named<QPushButton>("BtnOpenLog", textPage));
  logButtons->addWidget(Named<QPushButton>("BtnSaveLog", textPage));
  logButtons->addWidget(Named<QPushButton>("BtnClearLog", textPage));
  auto* textLayout = new QVBoxLayout(textPage);
  textLayout->addWidget(memo, 1);
  textLayout->addLayout(logButtons);

  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControlResults"));
  pages->addTab(tablePage, QStringLiteral("Table"));
  pages->addTab(textPage, QStringLiteral("Text View"));

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Named<QPushButton>("BtnHelp", this));
  bottom->addWidget(Named<QPushButton>("BtnClose", this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(info);
  layout->addWidget(pages, 1);
  layout->addLayout(bottom);

  // The callback is set only after every widget and model exists; the call that follows fills the
  // models once, since no change has been reported yet.
  binder_ = new FormBinder(form, this);
  form_.OnTableChanged = [this](TResultsTableChange change) { TableChanged(change); };
  TableChanged(TResultsTableChange::Cells);
}

FormProfileResultsView::~FormProfileResultsView() {
  // Clearing the callback keeps the form from calling into this view once it is gone.
  form_.OnTableChanged = nullptr;
}

// The same columns are hidden in both tables, so the footer's cells stay aligned with the columns
// above them.
void FormProfileResultsView::ApplyColumns() {
  const TResultColumnSet& shown = form_.Table.ShownColumns();
  for (int c = 0; c < kResultColumns; ++c) {
    table_->setColumnHidden(c, !shown[c]);
    footer_->setColumnHidden(c, !shown[c]);
  }
}

void FormProfileResultsView::SizeColumns() {
  // Both tables size to their contents and each column then takes the wider of the two: a table
  // width of 60 and a footer width of 75 make both 75.
  table_->resizeColumnsToContents();
  std::vector<int> widths(kResultColumns);
  for (int c = 0; c < kResultColumns; ++c) widths[c] = table_->columnWidth(c);
  footer_->resizeColumnsToContents();
  for (int c = 0; c < kResultColumns; ++c) {
    // The summary row's averages may be wider than any test's figure.
    const int width = std::max(widths[c], footer_->columnWidth(c));
    table_->setColumnWidth(c, width);
    footer_->setColumnWidth(c, width);
  }
}

// Cells reloads and reapplies the columns; SizeColumns does that and then sizes them; ScrollToEnd
// only scrolls.
void FormProfileResultsView::TableChanged(TResultsTableChange change) {
  switch (change) {
    case TResultsTableChange::Cells:
      model_->Reload();
      footerModel_->Reload();
      ApplyColumns();
      break;
    case TResultsTableChange::SizeColumns:
      model_->Reload();
      footerModel_->Reload();
      ApplyColumns();
      SizeColumns();
      break;
    case TResultsTableChange::ScrollToEnd:
      // With more than 5 rows the view scrolls to show the fifth row from the end: with 20 rows
      // that is row index 15.
      if (model_->rowCount() > 5) table_->scrollTo(model_->index(model_->rowCount() - 5, 0));
      break;
  }
  // Runs after every kind of change: page 1 (the table) while the form's table is shown, page 0
  // (the empty text) otherwise.
  stack_->setCurrentIndex(form_.Table.Shown() ? 1 : 0);
}

// --- the column chooser --------------------------------------------------------------

FormCustomizeResultGridView::FormCustomizeResultGridView(TFormCustomizeResultGrid& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  auto* group = Named<QGroupBox>("GroupBoxColumns", this);
  auto* grid = new QGridLayout(group);
  // The boxes fill columns of 14 from top to bottom: box c sits in row c % 14 of column c / 14, so
  // box 20 goes to row 6 of the second column.
  constexpr int kPerColumn = 14;
  for (int c = 0; c < kResultColumns; ++c) {
    auto* box = new QCheckBox(group);
    // Each box is named after its column's control in the form.
    box->setObjectName(QString::fromStdString(form.ColumnBox(c).Name()));
    grid->addWidget(box, c % kPerColumn, c / kPerColumn);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnSelectAll", this));
  buttons->addWidget(Named<QPushButton>("BtnSelectDefault", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnOK", this));
  buttons->addWidget(Named<QPushButton>("BtnCancel", this));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  binder_ = new FormBinder(form, this);
  // The form opens this window through RunModal; the destructor clears it again.
  form_.RunModal = [this] { RunModal(); };
}

FormCustomizeResultGridView::~FormCustomizeResultGridView() {
  form_.RunModal = nullptr;
}

void FormCustomizeResultGridView::RunModal() {
  RunWindowModal(*this, form_);
}

// --- the print setup -----------------------------------------------------------------

FormProfileResultsPrintSetupView::FormProfileResultsPrintSetupView(TFormProfileResultsPrintSetup& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(520, 320);
  auto* group = Named<QGroupBox>("GroupBoxPrinting", this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(Named<QLabel>("LblHeadlines", group));
  // The headlines are typed here, so the memo is kept in step both ways by this view
  // (the binder shows a memo only).
  auto* memo = new QPlainTextEdit(group);
  memo->setObjectName(QStringLiteral("MemoHeadlinesEditor"));
  groupLayout->addWidget(memo, 1);
  groupLayout->addWidget(Named<QCheckBox>("CheckBoxUseColors", group));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnPrintSettings", this));
  buttons->addWidget(Named<QPushButton>("BtnPrintPreview", this));
  buttons->addWidget(Named<QPushButton>("BtnPrint", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnOK", this));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
  binder_ = new FormBinder(form, this);

  // The form's headline lines joined by newlines, the memo's text when the two are in step.
  const auto lines = [this] {
    QStringList list;
    for (const auto& l : form_.MemoHeadlines.Lines()) list << QString::fromStdString(l);
    return list.join(QLatin1Char('\n'));
  };
  memo->setPlainText(lines());
  // Only a change of the headline control's items is copied in, and only when the text differs, so
  // setting the text here does not write it back through the textChanged handler below.
  subscription_ = form_.Subscribe([this, memo, lines](Control* control, ControlChange change, int) {
    if (control == &form_.MemoHeadlines && change == ControlChange::Items && memo->toPlainText() != lines()) {
      memo->setPlainText(lines());
    }
  });
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, lines] {
    // Returns when the text already matches the form, which is the case after the form's own lines
    // were copied in.
    if (memo->toPlainText() == lines()) return;
    std::vector<std::string> typed;
    // Splitting on newlines keeps a trailing empty line: "a\n" becomes the lines "a" and "".
    for (const QString& l : memo->toPlainText().split(QLatin1Char('\n'))) typed.push_back(l.toStdString());
    form_.MemoHeadlines.SetLines(std::move(typed));
  });
  form_.RunModal = [this] { RunModal(); };
}

FormProfileResultsPrintSetupView::~FormProfileResultsPrintSetupView() {
  form_.RunModal = nullptr;
  // Both the modal callback and the change subscription are removed before the form outlives this
  // view.
  form_.Unsubscribe(subscription_);
}

void FormProfileResultsPrintSetupView::RunModal() {
  RunWindowModal(*this, form_);
}

}  // namespace corv
