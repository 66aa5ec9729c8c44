/*
 * Builds the sequence editor: three group boxes (the current test's settings, adding one test,
 * adding tests for all echoing stations) above a caption panel, the sequence grid and the buttons.
 * The FormBinder binds the named widgets and supplies the grid's table model; cell colours come
 * from the model through a delegate, cell editing goes through the model's CanEditCell and
 * SetEditText, and header tooltips and left clicks on cells are taken by an event filter. A
 * subscription refits the header height each time the grid changes shape, and the model's RunModal
 * calls this view's RunModal until the destructor clears both.
 */
#include "sequences/ui/form_profile_editor_view.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/form_binder.h"
#include "common/ui/grid_table_model.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// Cells the model colours get that colour behind their text; the others keep the
// table's own.
class CellColorDelegate final : public QStyledItemDelegate {
 public:
  CellColorDelegate(const TFormProfileEditor& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Table rows are the grid's rows below its header.
    const Rgb color = form_.StringGridTestSequenceGetCellColor(index.column(), index.row() + 1);
    if (color != DefaultColor) {
      // The colour is read as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
      option->backgroundBrush = QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    }
  }

 private:
  const TFormProfileEditor& form_;
};

}  // namespace

FormProfileEditorView::FormProfileEditorView(TFormProfileEditor& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(1000, 700);

  // --- Modify current test Profile ---
  auto* modify = new QGroupBox(QStringLiteral("Modify current test Profile:"), this);
  auto* testType = new QHBoxLayout;
  auto* typeChoice = Named<QComboBox>("ComboBoxTestType", modify);
  typeChoice->setMinimumContentsLength(16);
  testType->addWidget(typeChoice, 1);
  testType->addWidget(Named<QPushButton>("BtnEditTestTypes", modify));
  auto* length = new QHBoxLayout;
  length->addWidget(new QLabel(QStringLiteral("Time for single Test:"), modify));
  length->addWidget(Named<QSpinBox>("SpinEditTestLength", modify));
  auto* unit = Named<QGroupBox>("RadioGroupSecMinHour", modify);
  new QHBoxLayout(unit);  // the units side by side
  length->addWidget(unit);
  length->addStretch();
  auto* streams = new QGroupBox(QStringLiteral("Number of simultaneously generated streams:"), modify);
  auto* streamsLayout = new QHBoxLayout(streams);
  streamsLayout->addWidget(new QLabel(QStringLiteral("Start:"), streams));
  streamsLayout->addWidget(Named<QSpinBox>("SpinEditStartNoOfSimulatedConnections", streams));
  streamsLayout->addWidget(new QLabel(QStringLiteral("End:"), streams));
  streamsLayout->addWidget(Named<QSpinBox>("SpinEditEndNoOfSimulatedConnections", streams));
  streamsLayout->addWidget(new QLabel(QStringLiteral("Step:"), streams));
  streamsLayout->addWidget(Named<QSpinBox>("SpinEditStepNoOfSimulatedConnections", streams));
  streamsLayout->addStretch();
  auto* modifyLayout = new QVBoxLayout(modify);
  modifyLayout->addLayout(testType);
  modifyLayout->addLayout(length);
  modifyLayout->addWidget(Named<QCheckBox>("CheckBoxWriteGraphics", modify));
  modifyLayout->addWidget(streams);

  // --- Add single Test ---
  auto* single = new QGroupBox(QStringLiteral("Add single Test:"), this);
  auto* singleLayout = new QVBoxLayout(single);
  singleLayout->addWidget(Named<QGroupBox>("RadioGroupICMPOrUDP", single));
  auto* client = new QHBoxLayout;
  client->addWidget(Named<QPushButton>("BtnAddTestForSingleAddress", single));
  auto* clients = Named<QComboBox>("ComboBoxDestIPAddr", single);
  clients->setMinimumContentsLength(20);
  client->addWidget(clients, 1);
  client->addWidget(Named<QLabel>("LblCountAddrList", single));
  singleLayout->addLayout(client);
  singleLayout->addStretch();

  // --- Add group of Tests for all ---
  auto* group = new QGroupBox(QStringLiteral("Add group of Tests for all:"), this);
  auto* groupLayout = new QVBoxLayout(group);
  for (const char* name : {"BtnAddTestForAllICMPEchos", "BtnAddTestForAllUDPPortNo1Echos",
                           "BtnAddTestForAllUDPPortNo2Echos", "BtnAddTestForAllEchos"}) {
    groupLayout->addWidget(Named<QPushButton>(name, group));
  }
  groupLayout->addStretch();

  auto* upper = new QHBoxLayout;
  // Stretch factors 3, 2 and 1 share the extra width: 600 extra pixels go 300, 200 and 100.
  upper->addWidget(modify, 3);
  upper->addWidget(single, 2);
  upper->addWidget(group, 1);

  // --- The sequence ---
  auto* caption = Named<QLabel>("PanelSequenceCaption", this);
  caption->setFrameShape(QFrame::Panel);
  caption->setFrameShadow(QFrame::Sunken);
  caption->setAlignment(Qt::AlignCenter);
  caption->setMargin(3);

  table_ = Named<QTableView>("StringGridTestSequence", this);
  table_->setItemDelegate(new CellColorDelegate(form_, table_));
  // Editing starts on double click, the edit key or typing; whether a cell accepts it is decided
  // by the model through the edit check installed below.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();  // the first column numbers the tests
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setDefaultAlignment(Qt::AlignCenter);
  // Filtering the header's viewport is what lets eventFilter answer tooltip events over the
  // titles.
  header->viewport()->installEventFilter(this);
  connect(header, &QHeaderView::sectionClicked, this,
          [this](int column) { form_.StringGridTestSequenceTitleClick(column); });
  // Presses on cells go through eventFilter as well, which passes them on after telling the model.
  table_->viewport()->installEventFilter(this);

  // The pop-up menu: worded by the model for the cell it is opened on.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuGrid"));
  for (const char* name : {"PopUpMenuItemSetColumn", "PopUpMenuIncrementValue"}) {
    auto* action = new QAction(popup_);
    action->setObjectName(QString::fromLatin1(name));
    popup_->addAction(action);
  }
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A scroll area reports the place in its viewport.
    const QModelIndex index = table_->indexAt(at);
    // Outside any cell both coordinates are -1; inside, the row is moved down by one for the
    // grid's header row, as in the delegate. The model is told before the menu is shown, so the
    // items are worded first.
    form_.PopupMenuGridPopup(index.isValid() ? index.column() : -1, index.isValid() ? index.row() + 1 : -1);
    popup_->popup(table_->viewport()->mapToGlobal(at));
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnClear", this));
  buttons->addWidget(Named<QPushButton>("BtnSaveProfileAs", this));
  buttons->addWidget(Named<QPushButton>("BtnLoadProfile", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnOk", this));
  buttons->addWidget(Named<QPushButton>("BtnCancel", this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(upper);
  layout->addWidget(caption);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  binder_ = new FormBinder(form, this);
  // If the binder's table model is a GridTableModel, cell edits are asked of and handed to the
  // model; with any other model the cast gives null and nothing is installed.
  if (auto* cells = qobject_cast<GridTableModel*>(table_->model())) {
    cells->SetEditing(
        [this](int col, int row) { return form_.StringGridTestSequenceCanEditCell(col, row); },
        [this](int col, int row, const std::string& text) { form_.StringGridTestSequenceSetEditText(col, row, text); });
  }
  // The header follows the titles whenever the grid is filled anew.
  subscription_ = form_.Subscribe([this](Control* control, ControlChange change, int) {
    // Only shape changes of the sequence grid count; the change's third argument is ignored.
    if (control == &form_.StringGridTestSequence && change == ControlChange::Shape) FitHeaderHeight();
  });
  // Fitted once here, since the grid may already be filled before any change arrives.
  FitHeaderHeight();
  form_.RunModal = [this] { RunModal(); };
}

FormProfileEditorView::~FormProfileEditorView() {
  // Both hooks are removed so the model calls neither RunModal nor the subscription on a destroyed
  // view.
  form_.RunModal = nullptr;
  form_.Unsubscribe(subscription_);
}

// The header row is twice as high as a test row, or higher where its two lines need it.
void FormProfileEditorView::FitHeaderHeight() {
  QHeaderView* header = table_->horizontalHeader();
  const int rowHeight = table_->verticalHeader()->defaultSectionSize();
  // The minimum and maximum are reset first, then fixed again from the larger of the two heights:
  // with test rows 30 pixels high and a header hint of 44, the header becomes 60; with a hint of
  // 70, it becomes 70.
  header->setMinimumHeight(0);
  header->setMaximumHeight(QWIDGETSIZE_MAX);
  header->setFixedHeight(std::max(2 * rowHeight, header->sizeHint().height()));
}

bool FormProfileEditorView::eventFilter(QObject* watched, QEvent* event) {
  QHeaderView* header = table_->horizontalHeader();
  // The title cells tell what their column means.
  if (watched == header->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string hint = TFormProfileEditor::StringGridTestSequenceHeaderHint(header->logicalIndexAt(help->pos()));
    if (hint.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), QString::fromStdString(hint), header);
    }
    // The event is consumed either way, so the header shows no tooltip of its own.
    return true;
  }
  // A left click on a cell: the model remembers it (and switches a graphics cell).
  if (watched == table_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    const QModelIndex index = table_->indexAt(press->position().toPoint());
    // Only left presses on a valid cell reach the model, with the row moved down by one for the
    // header.
    if (press->button() == Qt::LeftButton && index.isValid()) {
      form_.StringGridTestSequenceClick(index.column(), index.row() + 1);
    }
  }
  // Presses are not consumed, so the table still selects and edits as usual after the model is
  // told.
  return QWidget::eventFilter(watched, event);
}

void FormProfileEditorView::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  form_.Show();
  while (form_.Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  setWindowModality(Qt::NonModal);
}

}  // namespace corv
