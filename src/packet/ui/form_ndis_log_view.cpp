/*
 * Builds the interface error log window: one read-only text area named for TFormNDISLog's memo,
 * bound to the form by a FormBinder created after it.
 */
#include "packet/ui/form_ndis_log_view.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"

namespace corv {

FormNDISLogView::FormNDISLogView(TFormNDISLog& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(560, 240);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("MemoNDISLog"));
  memo->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo);
  binder_ = new FormBinder(form, this);
}

}  // namespace corv
