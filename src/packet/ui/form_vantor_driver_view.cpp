/*
 * Lays out the interface status window: a state line, an Interface group of traffic counters, a
 * Buffers grid of queue counters for frame numbers, echo and file, and a close button. Value
 * labels carry the control names of TFormVantorDriver and show nothing themselves; the FormBinder
 * created at the end binds them to the form by name.
 */
#include "packet/ui/form_vantor_driver_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// Named value labels, right-aligned with a minimum width so numbers line up in their column.
QLabel* Value(const char* name, QWidget* parent) {
  auto* label = Named<QLabel>(name, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(70);
  return label;
}

}  // namespace

FormVantorDriverView::FormVantorDriverView(TFormVantorDriver& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromStdString(form.Name()));

  auto* state = new QHBoxLayout;
  state->addWidget(Named<QLabel>("LblAdapterState", this));
  state->addStretch();
  state->addWidget(Named<QLabel>("LblStatus", this));

  auto* traffic = new QGroupBox(QStringLiteral("Interface"), this);
  auto* trafficGrid = new QGridLayout(traffic);
  const char* trafficRows[][2] = {{"Packets/s:", "LblPacketsPerSecond"},
                                  {"Broadcasts/s:", "LblBroadcastsPerSecond"},
                                  {"Packets total:", "LblFramesTotal"},
                                  {"Last packet length:", "LblLastFrameLength"},
                                  {"Ethernet box resets:", "LblBoxResets"}};
  int row = 0;
  // Each row puts a fixed caption in column 0 and the named value label in column 1.
  for (const auto& r : trafficRows) {
    trafficGrid->addWidget(new QLabel(QString::fromLatin1(r[0]), traffic), row, 0);
    trafficGrid->addWidget(Value(r[1], traffic), row, 1);
    ++row;
  }

  auto* queues = new QGroupBox(QStringLiteral("Buffers"), this);
  auto* queueGrid = new QGridLayout(queues);
  const char* columns[] = {"Accepted", "Dropped", "Waiting", "Max. waiting"};
  // Column headings go in row 0 from column 1, leaving column 0 for the row captions.
  for (int c = 0; c < 4; ++c) queueGrid->addWidget(new QLabel(QString::fromLatin1(columns[c]), queues), 0, c + 1);
  const char* queueRows[][5] = {
      {"Frame numbers:", "LblFrameQueueAccepted", "LblFrameQueueDropped", "LblFrameQueueWaiting",
       "LblFrameQueueMostWaiting"},
      {"Echo:", "LblEchoQueueAccepted", "LblEchoQueueDropped", "LblEchoQueueWaiting", "LblEchoQueueMostWaiting"},
      {"File:", "LblFileQueueAccepted", "LblFileQueueDropped", "LblFileQueueWaiting", "LblFileQueueMostWaiting"}};
  // Queue rows start at 1, under the headings; value c of a row lands under heading c.
  row = 1;
  for (const auto& r : queueRows) {
    queueGrid->addWidget(new QLabel(QString::fromLatin1(r[0]), queues), row, 0);
    for (int c = 1; c < 5; ++c) queueGrid->addWidget(Value(r[c], queues), row, c);
    ++row;
  }

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Named<QPushButton>("BtnClose", this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(state);
  layout->addWidget(traffic);
  layout->addWidget(queues);
  layout->addLayout(bottom);

  // Created last, after every named widget is in place.
  binder_ = new FormBinder(form, this);
}

}  // namespace corv
