/*
 * Builds the client filter window: a column of filters (a name check box with its memo, an address
 * check box with its combo box) beside a column of selection buttons, with OK and Help at the
 * bottom, each widget named after one of the model's controls and then bound by the FormBinder.
 * Lines typed into the memo are pushed into the model. While the view lives, the model's
 * ModalRunner calls RunModal, which keeps the event loop turning until the model reports the
 * window hidden.
 */
#include "sequences/ui/form_filter_for_selecting_clients_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

FormFilterForSelectingClientsView::FormFilterForSelectingClientsView(TFormFilterForSelectingClients& form,
                                                                     QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));

  auto* filters = new QVBoxLayout;
  filters->addWidget(Named<QCheckBox>("CheckBoxSelectByName", this));
  filters->addWidget(new QLabel(QStringLiteral("contains at least one of the following strings:"), this));
  auto* memo = Named<QPlainTextEdit>("MemoSelectByName", this);
  memo->setMinimumSize(220, 140);
  filters->addWidget(memo, 1);
  auto* address = new QHBoxLayout;
  address->addWidget(Named<QCheckBox>("CheckBoxSelectByIPAddr", this));
  auto* prefix = Named<QComboBox>("ComboBoxSelectByIPAddr", this);
  prefix->setMinimumContentsLength(15);
  address->addWidget(prefix, 1);
  filters->addLayout(address);

  auto* buttons = new QVBoxLayout;
  for (const char* button : {"BtnAddToSelection", "BtnSelectOnlyThese", "BtnSelectNone", "BtnSelectAll"}) {
    buttons->addWidget(Named<QPushButton>(button, this));
  }
  buttons->addStretch();
  auto* ok = Named<QPushButton>("BtnOk", this);
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(filters, 1);
  layout->addLayout(buttons);

  binder_ = new FormBinder(form, this);
  // The binder only shows a memo; what is typed into this one goes back to the model,
  // whose filters read it. Taking the lines makes the binder show them anew, so the
  // cursor is put back where the user was typing.
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
    std::vector<std::string> lines;
    // Splitting keeps empty parts, so an empty memo gives one empty line and "a\nb\n" gives three
    // lines: "a", "b" and "".
    for (const QString& line : memo->toPlainText().split(u'\n')) lines.push_back(line.toStdString());
    // The binder's redisplay of the lines fires textChanged again; with the lines now equal to the
    // model's, that second call ends here instead of setting them again.
    if (lines == form_.MemoSelectByName.Lines()) return;
    const int position = memo->textCursor().position();
    form_.MemoSelectByName.SetLines(std::move(lines));
    QTextCursor cursor = memo->textCursor();
    // The cursor is clamped to the redisplayed text, so a cursor at 12 in text now 10 characters
    // long lands at 10.
    cursor.setPosition(std::min(position, static_cast<int>(memo->toPlainText().size())));
    memo->setTextCursor(cursor);
  });
  form_.ModalRunner = [this] { RunModal(); };
}

FormFilterForSelectingClientsView::~FormFilterForSelectingClientsView() {
  // Cleared so the model no longer calls RunModal on a destroyed view.
  form_.ModalRunner = nullptr;
}

void FormFilterForSelectingClientsView::RunModal() {
  // Set before showing, so every other window is blocked while this one is open.
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
