/*
 * Builds the address-scan window from Qt widgets, each named after a control of TFormAddressScan,
 * and then creates a FormBinder over them only once every named widget exists. A ScanGridModel is
 * laid over the binder's grid model: it takes the check boxes and cell colours from the form and
 * sends check clicks to the form's handler, while header clicks go to the form's sort. The subnet
 * memo is kept in step with the form by hand, and group-box captions follow colour changes through
 * a subscription. The form's ModalRunner runs this window modally until the destructor clears it
 * and unsubscribes.
 */
#include "sequences/ui/form_address_scan_view.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// The grid's font size; the model sizes its columns by it and the rows follow it too.
constexpr int kGridFontSize = 8;

// Unpacks a 0xRRGGBB value by shifting out each byte, so 0x336699 gives red 0x33, green 0x66 and
// blue 0x99; bits above the low 24 are ignored.
QColor ToQColor(Rgb color) {
  return QColor(static_cast<int>(color >> 16 & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                static_cast<int>(color & 0xFF));
}

// Over the binder's model of the grid control: the check boxes of column 0 come from
// the scan table and a click on one goes to the window's handler; each cell takes its
// colour from the window. Text on the dark colours (the station's own address, the
// echo marks) is drawn white so that it stays readable.
class ScanGridModel final : public QIdentityProxyModel {
 public:
  // Holds only a reference to the form, so the form must outlive this model, which is parented to
  // the view.
  ScanGridModel(TFormAddressScan& form, QObject* parent) : QIdentityProxyModel(parent), form_(form) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int row = index.row();
    const TScanTable& table = form_.Table();
    if (role == Qt::CheckStateRole) {
      // There is no check box outside column 0, on rows beyond the scan table, or on rows whose
      // Check is None; the state itself is always read back from the table's Tagged flag.
      if (index.column() != 0 || row >= table.RowCount() || table.Row(row).Check == TScanCheck::None) return {};
      return table.Tagged(row) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
      // The form counts grid rows from 1 here and the model counts from 0, so view row 0 asks for
      // form row 1. DefaultColor leaves both colours to the binder's model.
      const Rgb color = form_.CellColor(index.column(), row + 1);
      if (color == DefaultColor) return QIdentityProxyModel::data(index, role);
      const QColor background = ToQColor(color);
      if (role == Qt::BackgroundRole) return background;
      // This is a weighted brightness on a 0..255 scale. Pure blue (0,0,255) gives 114*255/1000 =
      // 29, below 128, so the text is white; yellow (255,255,0) gives 886*255/1000 = 225, so the
      // text is black.
      const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
      return luminance < 128 ? QColor(Qt::white) : QColor(Qt::black);
    }
    return QIdentityProxyModel::data(index, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const TScanTable& table = form_.Table();
    // Uses the same conditions as the check state in data(), so a cell is checkable exactly where
    // a check box is shown.
    if (index.isValid() && index.column() == 0 && index.row() < table.RowCount() &&
        table.Row(index.row()).Check != TScanCheck::None) {
      f |= Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    }
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // Only check-state changes are intercepted. Other roles go to the binder's model unchanged.
    if (role != Qt::CheckStateRole) return QIdentityProxyModel::setData(index, value, role);
    if (!(flags(index) & Qt::ItemIsUserCheckable)) return false;
    // The model stores nothing itself: the form's handler updates the table, and dataChanged makes
    // the view read the new state back through data(). Rows are again shifted by one for the form.
    form_.StringGridAddressesCheckBoxClick(index.row() + 1, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

 private:
  TFormAddressScan& form_;
};

// A panel of the status bar: sunken, as the status bars of the other windows.
QLabel* Panel(const char* name, QWidget* parent, int minWidth) {
  // The status bar is built from these labels instead of a QStatusBar, so each panel carries its
  // own sunken frame.
  auto* label = Named<QLabel>(name, parent);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(minWidth);
  label->setMargin(2);
  return label;
}

QSpinBox* Spin(const char* name, QWidget* parent) {
  auto* spin = Named<QSpinBox>(name, parent);
  spin->setMinimumWidth(70);
  return spin;
}

}  // namespace

FormAddressScanView::FormAddressScanView(TFormAddressScan& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  // The window takes the form's name as its object name, next to the controls that take their
  // names from the form's controls.
  setObjectName(QString::fromStdString(form.Name()));
  resize(1000, 640);

  // The main range: its two ends, the default button and the pace of the sweep.
  rangeBox_ = Named<QGroupBox>("GroupBoxScanCommands", this);
  auto* range = new QGridLayout(rangeBox_);
  range->addWidget(new QLabel(QStringLiteral("From:"), rangeBox_), 0, 0);
  range->addWidget(Named<QLineEdit>("EditStartScanIPAddr", rangeBox_), 0, 1);
  auto* defaultRange = Named<QPushButton>("BtnSetDefaultRange", rangeBox_);
  defaultRange->setMaximumWidth(32);
  range->addWidget(defaultRange, 0, 2);
  range->addWidget(new QLabel(QStringLiteral("To:"), rangeBox_), 1, 0);
  range->addWidget(Named<QLineEdit>("EditStopScanIPAddr", rangeBox_), 1, 1);
  range->addWidget(new QLabel(QStringLiteral("Interval (ms):"), rangeBox_), 2, 0);
  range->addWidget(Spin("SpinEditLocalScanInterval", rangeBox_), 2, 1);
  range->setColumnStretch(1, 1);

  // The further subnets, one per line, with their own pace.
  subnetBox_ = Named<QGroupBox>("GroupBoxAdditionalSubnets", this);
  auto* subnet = new QGridLayout(subnetBox_);
  subnets_ = Named<QPlainTextEdit>("MemoAdditionalSubnets", subnetBox_);
  subnets_->setMaximumHeight(64);
  subnet->addWidget(subnets_, 0, 0, 1, 3);
  subnet->addWidget(Named<QCheckBox>("CheckBoxScanAdditionalSubnets", subnetBox_), 1, 0);
  subnet->addWidget(new QLabel(QStringLiteral("Interval (ms):"), subnetBox_), 1, 1);
  subnet->addWidget(Spin("SpinEditSubnetScanInterval", subnetBox_), 1, 2);
  subnet->setColumnStretch(0, 1);

  // What the probes look like.
  auto* probes = new QGridLayout;
  probes->addWidget(new QLabel(QStringLiteral("Packet Length:"), this), 0, 0);
  probes->addWidget(Spin("SpinEditLengthOfPingPackets", this), 0, 1);
  probes->addWidget(new QLabel(QStringLiteral("UDP Ports for Echo:"), this), 1, 0);
  probes->addWidget(Spin("SpinEditUDPPortNo1", this), 1, 1);
  probes->addWidget(Spin("SpinEditUDPPortNo2", this), 2, 1);
  probes->setRowStretch(3, 1);

  auto* start = Named<QPushButton>("BtnStartScan", this);
  start->setMinimumHeight(36);
  auto* stop = Named<QPushButton>("BtnStopScan", this);
  stop->setMinimumHeight(36);
  auto* run = new QVBoxLayout;
  run->addWidget(start);
  run->addWidget(stop);
  run->addWidget(Named<QLabel>("LblActive", this));
  run->addStretch();

  // What was sent and received, by kind.
  auto* counters = new QVBoxLayout;
  counters->setSpacing(1);
  // The seven counter labels share one minimum width, so the column does not jump as the numbers
  // grow.
  for (const char* label : {"LblPktCount", "LblARPCount", "LblPingCount", "LblDNSCount", "LblNBNSCount", "LblUDPCount",
                            "LblMacLayerCount"}) {
    auto* l = Named<QLabel>(label, this);
    l->setMinimumWidth(150);
    counters->addWidget(l);
  }
  counters->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(rangeBox_, 3);
  top->addWidget(subnetBox_, 3);
  top->addLayout(probes, 2);
  top->addLayout(run, 1);
  top->addLayout(counters, 2);

  auto* tools = new QHBoxLayout;
  tools->addWidget(Named<QPushButton>("BtnRecheckFoundAddresses", this));
  tools->addWidget(Named<QPushButton>("BtnClearGrid", this));
  auto* autoSize = Named<QPushButton>("BtnAutoSize", this);
  autoSize->setText(QStringLiteral("<->"));
  tools->addWidget(autoSize);
  auto* load = Named<QPushButton>("BtnLoadAddressScan", this);
  load->setText(QStringLiteral("..."));
  tools->addWidget(load);
  tools->addStretch();
  tools->addWidget(new QLabel(QStringLiteral("Addresses:"), this));
  tools->addWidget(Named<QLabel>("LblAddrCount", this));
  tools->addSpacing(12);
  tools->addWidget(new QLabel(QStringLiteral("Selected:"), this));
  tools->addWidget(Named<QLabel>("LblTaggedAddrCount", this));

  table_ = Named<QTableView>("StringGridAddresses", this);
  QFont gridFont = table_->font();
  gridFont.setPointSize(kGridFontSize);
  table_->setFont(gridFont);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // With the 8-point grid font, each row is fixed at 2*8+2 = 18 pixels and cannot be resized by
  // the user.
  table_->verticalHeader()->setDefaultSectionSize(2 * kGridFontSize + 2);
  table_->horizontalHeader()->setSectionsClickable(true);
  // The grid is display-only. Check boxes still toggle, because the view's delegate sends them
  // through setData rather than through an editor.
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // The five client lists: caption, the list and its count.
  auto* lists = new QGridLayout;
  const char* const listNames[ClientListCount][3] = {
      {"LblAddrListNoTestOk", "ComboBoxAddrListNoTestOk", "LblCountAddrListNoTestOk"},
      {"LblAddrListMacLayerOk", "ComboBoxAddrListMacLayerOk", "LblCountAddrListMacLayerOk"},
      {"LblAddrListPingOk", "ComboBoxAddrListPingOk", "LblCountAddrListPingOk"},
      {"LblAddrListUDPPortNo1", "ComboBoxAddrListUDPPortNo1Ok", "LblCountAddrListUDPPortNo1Ok"},
      {"LblAddrListUDPPortNo2", "ComboBoxAddrListUDPPortNo2Ok", "LblCountAddrListUDPPortNo2Ok"}};
  // Lists are placed down three rows and then into the next column group. For example, i=4 gives
  // row 4%3 = 1 and column 4/3*3 = 3, with its combo and count at column 4. Columns 1 and 4 are
  // the stretching combo columns.
  for (int i = 0; i < ClientListCount; ++i) {
    const int row = i % 3;
    const int col = i / 3 * 3;
    lists->addWidget(Named<QLabel>(listNames[i][0], this), row, col);
    auto* combo = Named<QComboBox>(listNames[i][1], this);
    combo->setMinimumContentsLength(22);
    auto* withCount = new QHBoxLayout;
    withCount->addWidget(combo, 1);
    withCount->addWidget(Named<QLabel>(listNames[i][2], this));
    lists->addLayout(withCount, row, col + 1);
  }
  lists->setColumnStretch(1, 1);
  lists->setColumnStretch(4, 1);

  auto* use = new QHBoxLayout;
  use->addWidget(Named<QPushButton>("BtnSelectByFilter", this));
  use->addStretch();
  auto* useClients = Named<QPushButton>("BtnUseTheseClients", this);
  useClients->setMinimumHeight(32);
  use->addWidget(useClients);

  auto* status = new QHBoxLayout;
  status->setSpacing(2);
  status->addWidget(Panel("StatusBar0", this, 360), 3);
  status->addWidget(Panel("StatusBar1", this, 90), 1);
  auto* gauge = Named<QProgressBar>("ProgressBar", this);
  gauge->setMinimumWidth(160);
  gauge->setTextVisible(true);
  status->addWidget(gauge, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(tools);
  layout->addWidget(table_, 1);
  layout->addLayout(lists);
  layout->addLayout(use);
  layout->addLayout(status);

  // The binder is created only after every named widget above has been made and laid out.
  binder_ = new FormBinder(form, this);
  // The two unnamed buttons keep their faces; the model gives them only hints.
  autoSize->setText(QStringLiteral("<->"));
  load->setText(QStringLiteral("..."));

  // The proxy wraps whatever model the binder has set on the table, so it must come after the
  // binder is created.
  auto* grid = new ScanGridModel(form_, this);
  grid->setSourceModel(table_->model());
  table_->setModel(grid);
  // A header click passes the column index to the form, which does the sorting itself.
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int col) { form_.StringGridAddressesClickSort(col); });

  // The binder shows the memo; what the user types goes back into it.
  const auto memoText = [this] {
    QStringList lines;
    for (const auto& l : form_.MemoAdditionalSubnets.Lines()) lines << QString::fromStdString(l);
    return lines.join(QLatin1Char('\n'));
  };
  connect(subnets_, &QPlainTextEdit::textChanged, this, [this, memoText] {
    const QString typed = subnets_->toPlainText();
    // SetLines makes the binder write the text back, which fires textChanged again. This equality
    // check ends that second round instead of looping.
    if (typed == memoText()) return;
    std::vector<std::string> lines;
    for (const QString& l : typed.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    // The binder writes the lines back into the widget, which puts the cursor at the
    // start; the user goes on typing where he was.
    const int at = subnets_->textCursor().position();
    form_.MemoAdditionalSubnets.SetLines(std::move(lines));
    QTextCursor cursor = subnets_->textCursor();
    // The position is clamped to the rewritten text's length so the cursor can never be set past
    // the end.
    cursor.setPosition(std::min(at, static_cast<int>(subnets_->toPlainText().size())));
    subnets_->setTextCursor(cursor);
  });

  // The group boxes' captions turn red when the model says so; the binder shows their text.
  ShowCaptionColor(rangeBox_, form_.GroupBoxScanCommands);
  ShowCaptionColor(subnetBox_, form_.GroupBoxAdditionalSubnets);
  // Only Caption changes of the two group boxes matter here; every other change is left to the
  // binder.
  subscription_ = form_.Subscribe([this](Control* control, ControlChange change, int) {
    if (change != ControlChange::Caption) return;
    if (control == &form_.GroupBoxScanCommands) ShowCaptionColor(rangeBox_, form_.GroupBoxScanCommands);
    if (control == &form_.GroupBoxAdditionalSubnets) ShowCaptionColor(subnetBox_, form_.GroupBoxAdditionalSubnets);
  });
  // Whoever runs the form modally ends up in RunModal of this view for as long as the view exists.
  form_.ModalRunner = [this] { RunModal(); };
}

FormAddressScanView::~FormAddressScanView() {
  // Cleared first so the form cannot call RunModal on a view that is being destroyed, and the
  // subscription is removed for the same reason.
  form_.ModalRunner = nullptr;
  form_.Unsubscribe(subscription_);
}

// A DefaultColor caption gets an empty style sheet, which drops any earlier red. Other colours
// keep their low 24 bits as six zero-padded hex digits, so 0xFF0000 becomes #ff0000 and 0x0000FF
// becomes #0000ff.
void FormAddressScanView::ShowCaptionColor(QGroupBox* box, const Label& caption) {
  // Only the title takes the colour, not the fields inside the box.
  box->setStyleSheet(
      caption.Color() == DefaultColor
          ? QString()
          : QStringLiteral("QGroupBox::title { color: #%1; }").arg(caption.Color() & 0xFFFFFF, 6, 16, QChar('0')));
}

// Blocks the caller while the window is application-modal. The loop sleeps until events arrive and
// returns once the form is no longer visible, then modality is lifted again.
void FormAddressScanView::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
