/*
 * Builds the information dialog's widgets and keeps the autostart button's icon in step with
 * TFormInfo through its OnViewChange hook. The hook is set in the constructor and cleared in the
 * destructor, so the model only calls back while this view exists.
 */
#include "responder/ui/form_info_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"

namespace corv {

FormInfoView::FormInfoView(TFormInfo& form, QWidget* parent) : QWidget(parent, Qt::Dialog), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  setWindowModality(Qt::ApplicationModal);
  resize(560, 420);

  auto* list = new QPlainTextEdit(this);
  list->setObjectName(QStringLiteral("ListBoxInfo"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A fixed-pitch font keeps the listed text in columns.
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  autoStart_ = new QPushButton(this);
  autoStart_->setObjectName(QStringLiteral("BtnAutoStart"));
  auto* close = new QPushButton(this);
  close->setObjectName(QStringLiteral("BtnClose"));
  // The close button is the default, so Enter closes the dialog.
  close->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(autoStart_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addLayout(buttons);

  binder_ = new FormBinder(form, this);
  // The model calls this whenever its view state changes. Refreshing once here shows the right
  // icon before the first change.
  form_.OnViewChange = [this] { RefreshPicture(); };
  RefreshPicture();
}

FormInfoView::~FormInfoView() {
  // Without this, the model would call into a destroyed view.
  form_.OnViewChange = nullptr;
}

void FormInfoView::RefreshPicture() {
  // A picture value of 0 shows the discard icon; any other value shows the apply icon.
  autoStart_->setIcon(style()->standardIcon(form_.BtnAutoStartPicture() == 0 ? QStyle::SP_DialogDiscardButton
                                                                             : QStyle::SP_DialogApplyButton));
}

}  // namespace corv
