/*
 * Builds the network configuration window as a separate top-level widget whose child widgets and
 * context-menu actions carry the object names of the model's controls, then hands the finished
 * window to a FormBinder. The window stacks the adapter row, a wrapping info label, a three-column
 * grid and a button row. The grid has headed sections for the local address, the gateway and two
 * DNS servers. RunModal calls the model's Show and pumps events until the model reports the window
 * hidden.
 */
#include "config/ui/form_network_config_view.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// Section headings are bold labels placed as grid rows spanning all three columns.
QLabel* Heading(const char* name, QWidget* parent) {
  auto* label = Named<QLabel>(name, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLineEdit* MacDisplay(const char* name, QWidget* parent) {
  auto* edit = Named<QLineEdit>(name, parent);
  edit->setReadOnly(true);
  edit->setMinimumWidth(190);
  return edit;
}

QComboBox* AddressField(const char* name, QWidget* parent) {
  auto* combo = Named<QComboBox>(name, parent);
  combo->setMinimumWidth(150);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

}  // namespace

FormNetworkConfigView::FormNetworkConfigView(TFormNetworkConfigSnoop& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(620, 520);

  auto* adapterRow = new QHBoxLayout;
  auto* adapters = Named<QComboBox>("ComboBoxAdapterNames", this);
  adapters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  adapterRow->addWidget(adapters, 1);
  auto* lamp = Named<QLabel>("ImageLamp", this);
  QFont lampFont = lamp->font();
  // Doubles the lamp label's point size so it stands out beside the adapter combo.
  lampFont.setPointSize(lampFont.pointSize() * 2);
  lamp->setFont(lampFont);
  adapterRow->addWidget(lamp);
  adapterRow->addWidget(Named<QPushButton>("BtnShowNetcardConfig", this));

  auto* info = Named<QLabel>("LblSnoopAdapterInfo", this);
  info->setWordWrap(true);
  // Reserves room for two wrapped lines plus 6 pixels, so a second line of adapter text does not
  // push the grid down.
  info->setMinimumHeight(2 * info->fontMetrics().height() + 6);

  auto* grid = new QGridLayout;
  // row is advanced only by the last widget placed in each grid row, so each heading and each
  // label/field line takes one row, twelve rows (0 to 11) in all.
  int row = 0;
  grid->addWidget(Heading("GroupBoxIPConfig", this), row++, 0, 1, 3);
  grid->addWidget(Named<QLabel>("LblLocalMaschinaIPAddress", this), row, 0);
  grid->addWidget(AddressField("ComboBoxIPAddr", this), row, 1);
  grid->addWidget(Named<QPushButton>("BtnShowIPInfo", this), row++, 2);
  grid->addWidget(Named<QLabel>("LblNetMask", this), row, 0);
  grid->addWidget(AddressField("ComboBoxIPNetMask", this), row++, 1);

  grid->addWidget(Heading("GroupBoxGatewayConfig", this), row++, 0, 1, 3);
  grid->addWidget(Named<QLabel>("LblRouterIPAddr", this), row, 0);
  grid->addWidget(AddressField("ComboBoxRouterIPAddr", this), row, 1);
  grid->addWidget(Named<QPushButton>("BtnCheckRouter", this), row++, 2);
  grid->addWidget(Named<QLabel>("LblRouterMACAddr", this), row, 0);
  grid->addWidget(MacDisplay("EditRouterMACAddr", this), row++, 1);

  const char* dns[2][6] = {{"GroupBoxDNSServer1", "LblDNSServer1IPAddr", "ComboBoxDNSServer1IPAddr",
                            "BtnCheckDNSServer1", "LblDNSServer1MACAddr", "EditDNSServer1MACAddr"},
                           {"GroupBoxDNSServer2", "LblDNSServer2IPAddr", "ComboBoxDNSServer2IPAddr",
                            "BtnCheckDNSServer2", "LblDNSServer2MACAddr", "EditDNSServer2MACAddr"}};
  // Both DNS sections share one six-name pattern: heading, address label, address combo, check
  // button, MAC label, MAC field.
  for (const auto& d : dns) {
    grid->addWidget(Heading(d[0], this), row++, 0, 1, 3);
    grid->addWidget(Named<QLabel>(d[1], this), row, 0);
    grid->addWidget(AddressField(d[2], this), row, 1);
    grid->addWidget(Named<QPushButton>(d[3], this), row++, 2);
    grid->addWidget(Named<QLabel>(d[4], this), row, 0);
    grid->addWidget(MacDisplay(d[5], this), row++, 1);
  }
  // Only the field column stretches, so labels and buttons keep their natural width when the
  // window widens.
  grid->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnRestore", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnOk", this));
  buttons->addWidget(Named<QPushButton>("BtnCancel", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(adapterRow);
  layout->addWidget(info);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // The context menu: the system's configuration listing and its error list.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuDebug"));
  for (const char* name : {"Konfigurationanzeigen1", "Fehleranzeigen1"}) {
    auto* action = new QAction(popup_);
    action->setObjectName(QString::fromLatin1(name));
    popup_->addAction(action);
  }
  // With CustomContextMenu a right-click emits customContextMenuRequested with a widget-local
  // point. The lambda first lets the model prepare the menu, then maps the point to global
  // coordinates, which QMenu::popup expects.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    form_.PopupMenuDebugPopup();
    popup_->popup(mapToGlobal(at));
  });

  // The binder is built last, when every named widget and the menu's actions already exist as
  // children of this window.
  binder_ = new FormBinder(form, this);
}

// Modality is set before Show so it applies when the window appears. WaitForMoreEvents blocks
// between events instead of spinning. Modality is reset afterwards so a later plain Show is
// non-modal.
void FormNetworkConfigView::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
