/*
 * Builds the frame-number log window: a read-only text area over a row with a save and a clear
 * button. Each widget's object name matches a control of TFormFrameNumLog, and the FormBinder made
 * last binds them to the form.
 */
#include "packet/ui/form_frame_num_log_view.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"

namespace corv {

FormFrameNumLogView::FormFrameNumLogView(TFormFrameNumLog& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(320, 480);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("MemoFrameNums"));
  memo->setReadOnly(true);
  auto* save = new QPushButton(this);
  save->setObjectName(QStringLiteral("BtnSaveToTextfile"));
  auto* clear = new QPushButton(this);
  clear->setObjectName(QStringLiteral("BtnClear"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(clear);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives the text area all extra height; the buttons row stays compact and left-aligned
  // by its trailing stretch.
  layout->addWidget(memo, 1);
  layout->addLayout(buttons);
  // Created after all named children exist, so the binder can find them.
  binder_ = new FormBinder(form, this);
}

}  // namespace corv
