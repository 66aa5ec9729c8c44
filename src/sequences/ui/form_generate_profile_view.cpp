/*
 * Builds the window that generates a test sequence: a grid of captioned rows (test type with its
 * editor button, test length with its unit group, number of streams), the client check boxes, the
 * sequence name, and the generate, cancel and help buttons. Every widget is named after a control
 * of the model and then bound by the FormBinder created last.
 */
#include "sequences/ui/form_generate_profile_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

FormGenerateProfileView::FormGenerateProfileView(TFormGenerateProfile& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));

  auto* grid = new QGridLayout;
  // Each row's last addWidget advances row, so the type sits on row 0, the length on row 1 and the
  // stream count on row 2.
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("Testtype:"), this), row, 0);
  auto* type = Named<QComboBox>("ComboBoxGenerateTestType", this);
  type->setMinimumContentsLength(22);
  grid->addWidget(type, row, 1);
  auto* editTypes = Named<QPushButton>("BtnEditTestTypes", this);
  editTypes->setMaximumWidth(32);
  grid->addWidget(editTypes, row++, 2);

  grid->addWidget(new QLabel(QStringLiteral("Time for one single Test:"), this), row, 0);
  auto* length = new QHBoxLayout;
  length->addWidget(Named<QSpinBox>("SpinEditGenerateTestLength", this));
  // The unit group box gets only a horizontal layout here; no radio buttons are created in this
  // file.
  auto* unit = Named<QGroupBox>("RadioGroupGenerateSecMinHour", this);
  new QHBoxLayout(unit);  // the units side by side
  length->addWidget(unit, 1);
  // The length line spans columns 1 and 2, under both the type combo box and its editor button.
  grid->addLayout(length, row++, 1, 1, 2);

  grid->addWidget(new QLabel(QStringLiteral("Simultaneously generated data streams:"), this), row, 0);
  // Aligned left so the spin box keeps its own width instead of filling the column.
  grid->addWidget(Named<QSpinBox>("SpinEditGenerateNoOfSimulatedConnections", this), row++, 1, Qt::AlignLeft);

  auto* clients = new QVBoxLayout;
  for (const char* box : {"CheckBoxAllICMPClients", "CheckBoxAllUDPPortNo1Clients", "CheckBoxAllUDPPortNo2Clients",
                          "CheckBoxGenerateWriteGraphics"}) {
    clients->addWidget(Named<QCheckBox>(box, this));
  }

  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel(QStringLiteral("Name for Test-Sequence:"), this));
  auto* nameEdit = Named<QLineEdit>("EditGenerateProfilename", this);
  nameEdit->setMinimumWidth(240);
  name->addWidget(nameEdit, 1);

  auto* buttons = new QHBoxLayout;
  auto* generate = Named<QPushButton>("BtnGenerateProfile", this);
  generate->setDefault(true);
  buttons->addWidget(generate);
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnCancel", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));

  // The stretch before the buttons takes any extra height, keeping the buttons at the bottom of
  // the window.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(clients);
  layout->addLayout(name);
  layout->addStretch();
  layout->addLayout(buttons);

  binder_ = new FormBinder(form, this);
  // The button that opens the test-type editor has a face, not a caption.
  editTypes->setText(QStringLiteral("..."));
}

FormGenerateProfileView::~FormGenerateProfileView() = default;

}  // namespace corv
