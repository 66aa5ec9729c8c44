/*
 * Builds the sender window as a destination grid, a grid of frame settings, the group of current
 * figures, a row of buttons and a status label, stacked vertically. Radio groups start as empty
 * group boxes with a horizontal layout, and the MAC and IP destinations are editable combo boxes
 * that share one cell. Beyond what the FormBinder ties by object name, two paths are wired by
 * hand. Finishing an edit in either destination combo, or choosing an entry from it, calls the
 * model's ComboBoxDestAddrExit. A mouse release on the status label reaches StatusBarClick through
 * this window's event filter.
 */
#include "single/ui/form_send_pkts_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// The binder adds the radio buttons from the model's items.
QGroupBox* Radio(const char* name, QWidget* parent) {
  auto* group = Named<QGroupBox>(name, parent);
  // Small margins keep the group tight around the radio buttons it will receive.
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(4, 4, 4, 4);
  return group;
}

QComboBox* Destination(const char* name, QWidget* parent) {
  auto* combo = Named<QComboBox>(name, parent);
  combo->setEditable(true);
  // NoInsert means pressing Enter does not add the typed text to the list; the model reads the
  // text through its exit handler.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(190);
  return combo;
}

}  // namespace

FormSendPktsView::FormSendPktsView(TFormSENDPkts& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  // The window opens 560 by 560 pixels.
  resize(560, 560);

  // Destination.
  auto* dest = new QGridLayout;
  int row = 0;
  // The destination-type radio group spans all three columns of row 0, and row then moves on to 1.
  dest->addWidget(Radio("RadioGroupTypeOfDestination", this), row++, 0, 1, 3);
  dest->addWidget(new QLabel(QStringLiteral("Destination:"), this), row, 0);
  auto* macList = Destination("ComboBoxDestMACAddr", this);
  auto* ipList = Destination("ComboBoxDestIPAddr", this);
  auto* destFields = new QHBoxLayout;
  destFields->addWidget(macList);
  destFields->addWidget(ipList);
  dest->addLayout(destFields, row, 1);
  dest->addWidget(Named<QPushButton>("BtnClearDestList", this), row++, 2);
  dest->addWidget(new QLabel(QStringLiteral("Dest. MAC:"), this), row, 0);
  dest->addWidget(Named<QLabel>("LblMACAddr", this), row, 1);
  dest->addWidget(Named<QLabel>("LblIPAddr", this), row++, 2);
  dest->addWidget(new QLabel(QStringLiteral("Source MAC:"), this), row, 0);
  auto* source = Named<QLineEdit>("EditMACSourceAddr", this);
  source->setReadOnly(true);
  dest->addWidget(source, row++, 1);
  dest->addWidget(Named<QLabel>("LblTypeField", this), row, 0);
  auto* typeFields = new QHBoxLayout;
  typeFields->addWidget(Named<QLineEdit>("EditTypeField", this));
  typeFields->addWidget(Named<QLineEdit>("EditUDPPort", this));
  dest->addLayout(typeFields, row++, 1);

  // Frames.
  auto* frames = new QGridLayout;
  row = 0;
  frames->addWidget(new QLabel(QStringLiteral("Packet Length:"), this), row, 0);
  frames->addWidget(Named<QSpinBox>("SpinEditPacketLength", this), row, 1);
  frames->addWidget(new QLabel(QStringLiteral("Delta:"), this), row, 2);
  frames->addWidget(Named<QSpinBox>("SpinEditDeltaLenght", this), row++, 3);
  frames->addWidget(new QLabel(QStringLiteral("Delay (ms):"), this), row, 0);
  frames->addWidget(Named<QSpinBox>("SpinEditSendDelay", this), row, 1);
  frames->addWidget(new QLabel(QStringLiteral("Gap (µs):"), this), row, 2);
  frames->addWidget(Named<QSpinBox>("SpinEditGap", this), row++, 3);
  // The burst radio group spans rows 2 and 3 in column 0, with the three count boxes beside it in
  // row 2.
  frames->addWidget(Radio("RadioGroupBurst", this), row, 0, 2, 1);
  frames->addWidget(Named<QSpinBox>("SpinEditBurstCount", this), row, 1);
  frames->addWidget(Named<QSpinBox>("SpinEditBurstCountMin", this), row, 2);
  frames->addWidget(Named<QSpinBox>("SpinEditBurstCountMax", this), row++, 3);
  // Row 3 is skipped because the burst group still occupies its first column.
  ++row;
  frames->addWidget(Radio("RadioGroupPacketDataMode", this), row, 0);
  frames->addWidget(Named<QLineEdit>("EditPacketFillByte", this), row, 1);
  frames->addWidget(Named<QPushButton>("BtnSelectFile", this), row, 2);
  frames->addWidget(Named<QLabel>("LblFileName", this), row++, 3);
  frames->addWidget(Named<QCheckBox>("CheckBoxStopAfterxPackets", this), row, 0, 1, 2);
  frames->addWidget(Named<QLineEdit>("EditStopPacketsCount", this), row++, 2);

  // Current figures, in the group box whose title names the link speed.
  auto* currentBox = Named<QGroupBox>("GroupBoxCurrent", this);
  auto* current = new QGridLayout(currentBox);
  row = 0;
  const char* figures[][2] = {{"Frames sent:", "LblFramesSent"},
                              {"Frames/Sec:", "LblFramesPerSecond"},
                              {"KBytes sent:", "LblKBytesSent"},
                              {"Rate:", "LblKBytesPerSecond"}};
  for (int i = 0; i < 4; ++i) {
    // i / 2 picks the row and (i % 2) * 2 the column pair. Frames sent goes to columns 0 and 1 of
    // row 0, Frames/Sec to columns 2 and 3, and the two byte figures to row 1.
    current->addWidget(new QLabel(QString::fromLatin1(figures[i][0]), this), row + i / 2, (i % 2) * 2);
    current->addWidget(Named<QLabel>(figures[i][1], this), row + i / 2, (i % 2) * 2 + 1);
  }
  // Two rows of figures are now used, so the network load goes to row 2, with its gauge spanning
  // columns 2 and 3.
  row += 2;
  current->addWidget(new QLabel(QStringLiteral("Network load:"), this), row, 0);
  current->addWidget(Named<QLabel>("LblNetworkLoad", this), row, 1);
  current->addWidget(Named<QProgressBar>("GaugeNetworkLoad", this), row++, 2, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnStartSEND", this));
  buttons->addWidget(Named<QPushButton>("BtnStopSEND", this));
  buttons->addWidget(Named<QLabel>("LblSenderState", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnSetModeForPktReceiver", this));
  buttons->addWidget(Named<QPushButton>("BtnDetermineMinDelay", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));

  auto* status = Named<QLabel>("StatusBar", this);
  status->setFrameShape(QFrame::StyledPanel);
  // The status label is kept so eventFilter can recognise it among the watched objects.
  statusBar_ = status;

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(dest);
  layout->addLayout(frames);
  layout->addWidget(currentBox);
  // The stretch keeps the buttons and the status line at the bottom when the window is taller than
  // its content.
  layout->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(status);

  for (QComboBox* list : {macList, ipList}) {
    // editingFinished covers leaving the typed text by Enter or by a loss of focus, and activated
    // covers picking an entry from the list; the index passed to the second handler is not needed.
    connect(list->lineEdit(), &QLineEdit::editingFinished, this, [this] { form_.ComboBoxDestAddrExit(); });
    connect(list, &QComboBox::activated, this, [this](int) { form_.ComboBoxDestAddrExit(); });
  }
  // The status label is a plain QLabel, so a click on it reaches this window only through this
  // filter.
  statusBar_->installEventFilter(this);

  binder_ = new FormBinder(form, this);
}

bool FormSendPktsView::eventFilter(QObject* watched, QEvent* event) {
  // A mouse release on the status label is consumed and goes nowhere else; every other event takes
  // the base class's path.
  if (watched == statusBar_ && event->type() == QEvent::MouseButtonRelease) {
    form_.StatusBarClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace corv
