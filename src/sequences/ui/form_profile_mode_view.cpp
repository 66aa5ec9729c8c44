/*
 * Builds the sequence runner: a line with the sequence name and its select, edit and generate
 * buttons, a line with the start button and the broadcast-load switch with its device list, a line
 * of tool buttons, and two status bars, one for the whole sequence and one for the current test.
 * The widgets are named after the model's controls and bound by the FormBinder; a close request is
 * answered by the model's FormCloseQuery.
 */
#include "sequences/ui/form_profile_mode_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// A panel of a status bar: sunken, as the status bars of the other windows.
QLabel* Panel(const char* name, QWidget* parent, int minWidth) {
  // The minimum width keeps a panel readable when the window is narrow; the margin keeps its text
  // off the sunken frame.
  auto* label = Named<QLabel>(name, parent);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(minWidth);
  label->setMargin(2);
  return label;
}

// One status bar: the status text, the times, the progress bar and the last panel.
QHBoxLayout* StatusBar(QWidget* parent, const char* status, const char* times, const char* progress, const char* last) {
  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  // Stretch factors 3, 2, 2 and 2 share extra width: 90 extra pixels go 30, 20, 20 and 20, after
  // each part's minimum width.
  bar->addWidget(Panel(status, parent, 220), 3);
  bar->addWidget(Panel(times, parent, 160), 2);
  auto* gauge = Named<QProgressBar>(progress, parent);
  gauge->setMinimumWidth(120);
  gauge->setTextVisible(true);
  bar->addWidget(gauge, 2);
  bar->addWidget(Panel(last, parent, 170), 2);
  return bar;
}

}  // namespace

FormProfileModeView::FormProfileModeView(TFormProfileMode& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(900, 220);

  // The sequence: its name and what is done with it.
  auto* name = new QHBoxLayout;
  auto* edit = Named<QLineEdit>("EditProfilename", this);
  edit->setMinimumWidth(260);
  name->addWidget(edit, 1);
  auto* select = Named<QPushButton>("BtnSelectProfilename", this);
  // Given its face before binding as well as after it, so the button has a caption from the start.
  select->setText(QStringLiteral("..."));
  select->setMaximumWidth(32);
  name->addWidget(select);
  name->addWidget(Named<QPushButton>("BtnEditProfile", this));
  name->addWidget(Named<QPushButton>("BtnGenerateNewProfile", this));

  auto* run = new QHBoxLayout;
  auto* execute = Named<QPushButton>("BtnExecuteStop", this);
  execute->setMinimumHeight(36);
  execute->setMinimumWidth(120);
  run->addWidget(execute);
  run->addWidget(Named<QCheckBox>("CheckBoxEndless", this));
  run->addSpacing(16);
  run->addWidget(Named<QCheckBox>("CheckBoxConsiderBroadcastLoad", this));
  auto* devices = Named<QComboBox>("ComboBoxConsiderBroadcastLoad", this);
  devices->setMinimumContentsLength(16);
  run->addWidget(devices, 1);

  auto* tools = new QHBoxLayout;
  for (const char* button : {"BtnResults", "BtnScanNetwork", "BtnConfig", "BtnShowProgramLog"}) {
    tools->addWidget(Named<QPushButton>(button, this));
  }
  tools->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(name);
  layout->addLayout(run);
  layout->addLayout(tools);
  layout->addStretch();
  // The sequence bar comes above the test bar, each with its own four named parts.
  layout->addLayout(
      StatusBar(this, "StatusBarSequence0", "StatusBarSequence1", "ProgressBarSequence", "StatusBarSequence3"));
  layout->addLayout(StatusBar(this, "StatusBarTest0", "StatusBarTest1", "ProgressBarTest", "StatusBarTest3"));

  binder_ = new FormBinder(form, this);
  // The "..." stays the picking button's face; the model gives it only a hint.
  select->setText(QStringLiteral("..."));
}

FormProfileModeView::~FormProfileModeView() = default;

void FormProfileModeView::closeEvent(QCloseEvent* event) {
  // When FormCloseQuery says no, the close event is ignored and the window stays open.
  if (form_.FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace corv
