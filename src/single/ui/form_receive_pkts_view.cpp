/*
 * Builds the receiver window from top to bottom: a menu bar, the state label with the start and
 * stop buttons, the echo row, then two columns, then a row of graph buttons and a status line. The
 * left column stacks the since-start totals and the delay group, and the right column holds the
 * interval group. Each widget the model drives is made through Named, so its object name is that
 * of a model control, and the FormBinder is created only after all of them exist under this
 * window. Closing the window reports to the model's FormClose before the close goes through.
 */
#include "single/ui/form_receive_pkts_view.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// A value cell is right-aligned and at least 60 pixels wide, so numbers in one column line up
// under each other.
QLabel* Value(const char* name, QWidget* parent) {
  auto* label = Named<QLabel>(name, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(60);
  return label;
}

// Rows of "caption: value" into a grid, from row on; returns the next free row.
int AddRows(QGridLayout* grid, QWidget* parent, std::initializer_list<std::pair<const char*, const char*>> rows,
            int row = 0, int column = 0) {
  // Each pair puts its caption in column and its named value label in column + 1, one pair per
  // row; for example three pairs from row 0 fill rows 0 to 2 and return 3.
  for (const auto& [caption, name] : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, column);
    grid->addWidget(Value(name, parent), row, column + 1);
    ++row;
  }
  return row;
}

// "%p %" shows the percentage, a blank and a percent sign, so 87 reads "87 %".
QProgressBar* GaugeBar(const char* name, QWidget* parent) {
  auto* bar = Named<QProgressBar>(name, parent);
  bar->setFormat(QStringLiteral("%p %"));
  return bar;
}

}  // namespace

FormReceivePktsView::FormReceivePktsView(TFormReceivePkts& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  // The window carries the model's name as its object name, just as each child carries its
  // control's name.
  setObjectName(QString::fromStdString(form.Name()));

  auto* menuBar = new QMenuBar(this);
  QMenu* logMenu = menuBar->addMenu(QStringLiteral("&Log"));
  for (const char* name : {"MenuItemLogFrameNumbers", "MenuItemLogTimeDelay"}) {
    // The actions get no text here; only their object names tie them to the model's menu items.
    auto* action = logMenu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
  }
  logMenu->addSeparator();
  logMenu->addAction(QString())->setObjectName(QStringLiteral("MenuItemShowFrameNumLog"));
  // This action sits directly on the menu bar, not inside the Log menu.
  menuBar->addAction(QString())->setObjectName(QStringLiteral("MenuItemStoreResults"));

  // State and the two commands.
  auto* state = Named<QLabel>("LblReceiverState", this);
  // The bold font is copied from the state label and reused for the echo heading below.
  QFont bold = state->font();
  bold.setBold(true);
  state->setFont(bold);
  auto* top = new QHBoxLayout;
  top->addWidget(state);
  top->addStretch();
  top->addWidget(Named<QPushButton>("BtnStartReceive", this));
  top->addWidget(Named<QPushButton>("BtnStopReceive", this));

  auto* echo = new QHBoxLayout;
  // A plain QLabel carries the name GroupBoxEcho and serves as the bold heading of the echo row.
  auto* echoHeading = Named<QLabel>("GroupBoxEcho", this);
  echoHeading->setFont(bold);
  echo->addWidget(echoHeading);
  echo->addWidget(Named<QCheckBox>("CheckBoxEcho", this));
  echo->addStretch();

  // Since the start.
  auto* total = new QGroupBox(QStringLiteral("Since start"), this);
  auto* totalGrid = new QGridLayout(total);
  // The nine pairs fill rows 0 to 8 and AddRows returns 9, so the gauge takes row 9 and the resets
  // label row 10, each spanning both columns.
  int row = AddRows(totalGrid, total,
                    {{"Frames received:", "LblFramesReceived"},
                     {"Frames lost:", "LblFramesLost"},
                     {"Max. lost in a row:", "LblMaxLostInARow"},
                     {"Last lost in a row:", "LblLastLostInARow"},
                     {"Frames/s:", "LblFramesThisTick"},
                     {"Last frame number:", "LblLastFrameNumber"},
                     {"Last frame length:", "LblLastFrameLength"},
                     {"Echoed frames:", "LblEchoedFrames"},
                     {"Source:", "LblSource"}});
  totalGrid->addWidget(GaugeBar("GaugeReceived", total), row++, 0, 1, 2);
  totalGrid->addWidget(Named<QLabel>("LblBoxResets", total), row++, 0, 1, 2);

  // Delay of the own frames.
  auto* delay = new QGroupBox(QStringLiteral("Delay (ms)"), this);
  auto* delayGrid = new QGridLayout(delay);
  // Last and Min fill columns 0 and 1 of rows 0 and 1, while Max and Avg fill columns 2 and 3 of
  // the same rows; the connection label and the chart row below span all four columns.
  AddRows(delayGrid, delay, {{"Last:", "LblLastDelay"}, {"Min.:", "LblMinDelay"}}, 0, 0);
  AddRows(delayGrid, delay, {{"Max.:", "LblMaxDelay"}, {"Avg.:", "LblAvgDelay"}}, 0, 2);
  auto* connection = Named<QLabel>("LblConnection", delay);
  connection->setWordWrap(true);
  delayGrid->addWidget(connection, 2, 0, 1, 4);
  auto* chart = new QHBoxLayout;
  chart->addWidget(Named<QCheckBox>("CheckBoxUpdateDelayChart", delay));
  chart->addWidget(Named<QPushButton>("BtnGraphPacketDelays", delay));
  chart->addStretch();
  delayGrid->addLayout(chart, 3, 0, 1, 4);

  // The last interval.
  auto* interval = new QGroupBox(QStringLiteral("Interval"), this);
  auto* intervalGrid = new QGridLayout(interval);
  intervalGrid->addWidget(new QLabel(QStringLiteral("Interval (s):"), interval), 0, 0);
  intervalGrid->addWidget(Named<QSpinBox>("SpinEditReceiverInterval", interval), 0, 1);
  intervalGrid->addWidget(Named<QLabel>("LblInterval", interval), 1, 0, 1, 2);
  // Rows 0 and 1 hold the interval setting, so these four pairs start at row 2 and return 6. The
  // gauge takes row 6, the jitter pairs fill rows 7 to 9, and row 10 gets the stretch.
  row = AddRows(intervalGrid, interval,
                {{"Frames received:", "LblIntervalReceived"},
                 {"Frames lost:", "LblIntervalLost"},
                 {"Max. lost in a row:", "LblIntervalMaxLostInARow"},
                 {"Last lost in a row:", "LblIntervalLastLostInARow"}},
                2);
  intervalGrid->addWidget(GaugeBar("GaugeIntervalReceived", interval), row++, 0, 1, 2);
  row = AddRows(intervalGrid, interval,
                {{"Min. jitter (ms):", "LblIntervalMinJitter"},
                 {"Max. jitter (ms):", "LblIntervalMaxJitter"},
                 {"Avg. jitter (ms):", "LblIntervalAvgJitter"}},
                row);
  // The stretch on the first empty row keeps the interval figures packed at the top when the group
  // is taller than its content.
  intervalGrid->setRowStretch(row, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(total);
  left->addWidget(delay);
  auto* columns = new QHBoxLayout;
  // The left column and the interval group share the width 3 to 2.
  columns->addLayout(left, 3);
  columns->addWidget(interval, 2);

  auto* graphs = new QHBoxLayout;
  graphs->addWidget(new QLabel(QStringLiteral("Graphics:"), this));
  for (const char* name : {"BtnGraphReceivedPercentage", "BtnGraphReceivedSequence", "BtnGraphJitterPerInterval",
                           "BtnGraphDelayPerInterval", "BtnGraphDelayAndJitterDistribution"}) {
    graphs->addWidget(Named<QPushButton>(name, this));
  }
  graphs->addStretch();

  auto* bottom = new QHBoxLayout;
  auto* status = Named<QLabel>("StatusBar", this);
  status->setFrameShape(QFrame::StyledPanel);
  status->setFrameShadow(QFrame::Sunken);
  // The status label takes all spare width, which keeps the help button at the right edge.
  bottom->addWidget(status, 1);
  bottom->addWidget(Named<QPushButton>("BtnHelp", this));

  auto* layout = new QVBoxLayout(this);
  // setMenuBar puts the menu bar above every row of the layout, outside the rows themselves.
  layout->setMenuBar(menuBar);
  layout->addLayout(top);
  layout->addLayout(echo);
  layout->addLayout(columns);
  layout->addLayout(graphs);
  layout->addLayout(bottom);

  binder_ = new FormBinder(form, this);
}

// The model hears of the close first; the event is then accepted, so the window does close.
void FormReceivePktsView::closeEvent(QCloseEvent* event) {
  form_.FormClose();
  event->accept();
}

}  // namespace corv
