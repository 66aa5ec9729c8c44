/*
 * Builds the program log window: a filter row with an entry-count label, a table that selects
 * whole rows and cannot be edited, and a row of buttons, each widget named after a control of the
 * given TFormLog. The FormBinder is created once all these named widgets are in place.
 */
#include "results/ui/form_log_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

FormLogView::FormLogView(TFormLog& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(900, 420);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Filter:"), this));
  top->addWidget(Named<QComboBox>("ComboBoxFilter", this));
  top->addStretch();
  top->addWidget(Named<QLabel>("LblLogEntryCount", this));

  auto* table = Named<QTableView>("StringGridLog", this);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each row is one text line plus 4 pixels high; with a 16-pixel font height the rows are 20
  // pixels.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->verticalHeader()->hide();
  // The last column does not stretch to the view's edge, so every column keeps the width it is
  // given.
  table->horizontalHeader()->setStretchLastSection(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Named<QPushButton>("BtnAutoSize", this));
  bottom->addWidget(Named<QCheckBox>("CheckBoxNotSizeMsgCol", this));
  bottom->addStretch();
  bottom->addWidget(Named<QPushButton>("BtnSaveErrorLog", this));
  bottom->addWidget(Named<QPushButton>("BtnClearErrorLog", this));
  bottom->addWidget(Named<QPushButton>("BtnViewTextLog", this));
  bottom->addWidget(Named<QPushButton>("BtnOK", this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Stretch factor 1 gives the table all the height left over when the window grows.
  layout->addWidget(table, 1);
  layout->addLayout(bottom);

  binder_ = new FormBinder(form, this);
}

}  // namespace corv
