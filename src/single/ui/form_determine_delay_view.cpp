/*
 * Builds the Qt window of the minimal-delay test. Labels, spin boxes, a mode group, a status memo,
 * result labels and buttons are each created by name, and the FormBinder made at the end is given
 * the form and this window. The constructor installs RunModal as the form's RunModal hook and the
 * destructor clears it, so the form only calls into a live view. RunModal makes the window
 * application-modal and processes events until the form reports itself hidden.
 */
#include "single/ui/form_determine_delay_view.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

FormDetermineDelayView::FormDetermineDelayView(TFormDetermineDelay& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(560, 480);

  auto* station = Named<QLabel>("LblEchoStation", this);
  QFont bold = station->font();
  bold.setBold(true);
  station->setFont(bold);

  auto* fields = new QGridLayout;
  // Each row puts a caption label in column 0 and its spin box in column 1.
  const char* rows[][2] = {{"LblTestLength", "SpinEditTestLength"},
                           {"LblStartSendDelay", "SpinEditStartSendDelay"},
                           {"LblStartPacketLength", "SpinEditStartPacketLength"},
                           {"LblAddPacketLength", "SpinEditAddPacketLength"}};
  int row = 0;
  for (const auto& r : rows) {
    fields->addWidget(Named<QLabel>(r[0], this), row, 0);
    fields->addWidget(Named<QSpinBox>(r[1], this), row++, 1);
  }
  // The binder adds the radio buttons from the model's items.
  auto* mode = Named<QGroupBox>("RadioGroupTestMode", this);
  new QVBoxLayout(mode);
  // The mode group spans every field row in column 2, which takes the spare width.
  fields->addWidget(mode, 0, 2, row, 1);
  fields->setColumnStretch(2, 1);

  auto* memo = Named<QPlainTextEdit>("MemoStatus", this);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);

  auto* results = new QHBoxLayout;
  for (const char* name :
       {"LblResultDelayCaption", "LblResultDelay", "LblResultPacketLengthCaption", "LblResultPacketLength"}) {
    auto* label = Named<QLabel>(name, this);
    // Caption labels keep the normal font; each value label is bold and followed by 16 pixels of
    // space.
    if (QString::fromLatin1(name).endsWith(QStringLiteral("Caption"))) {
      results->addWidget(label);
    } else {
      label->setFont(bold);
      results->addWidget(label);
      results->addSpacing(16);
    }
  }
  results->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BitBtnStartTest", this));
  buttons->addWidget(Named<QPushButton>("BitBtnStopTest", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));
  buttons->addWidget(Named<QPushButton>("BitBtnClose", this));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(station);
  layout->addLayout(fields);
  layout->addWidget(memo, 1);
  layout->addLayout(results);
  layout->addLayout(buttons);

  // The binder is made last, after every named child exists.
  binder_ = new FormBinder(form, this);
  form_.RunModal = [this] { RunModal(); };
}

FormDetermineDelayView::~FormDetermineDelayView() {
  form_.RunModal = nullptr;
}

void FormDetermineDelayView::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Modality is reset, so a later plain show opens the window non-modal.
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
