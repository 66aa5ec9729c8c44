/*
 * Builds the main window from a bottom panel and an echo-delay panel, each made of widgets named
 * after the model's controls, and binds them through FormBinder. The model drives the view through
 * two hooks: OnViewChange redraws the start/stop icon, the delay panel's visibility, the width and
 * the title, and OnMinimizeRequest minimizes the window. The window reports minimize, restore and
 * close back to the model. An event filter on this window's own widgets keeps tooltips up for the
 * model's hint time.
 */
#include "responder/ui/form_mirrix_main_view.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"
#include "responder/ui/form_info_view.h"

namespace corv {

namespace {

// Labels made here carry fixed text and no object name.
QLabel* Text(const char* text, QWidget* parent) {
  return new QLabel(QString::fromUtf8(text), parent);
}

}  // namespace

FormCorvameterMirrixMainView::FormCorvameterMirrixMainView(TFormCorvameterMirrix_Main& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  using Main = TFormCorvameterMirrix_Main;

  // The bottom panel: port, start/stop, light, counters and the last packet.
  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("PanelBottom"));
  bottom->setFixedWidth(Main::kPanelBottomWidth);
  bottom->setFrameShape(QFrame::StyledPanel);
  auto* port = new QHBoxLayout;
  port->addWidget(Text("Echo on UDP-", bottom));
  port->addWidget(Text("Port:", bottom));
  auto* portEdit = Named<QSpinBox>("SpinEditUDPPort", bottom);
  portEdit->setMinimumWidth(90);
  port->addWidget(portEdit);
  port->addStretch();
  auto* led = Named<QLabel>("ImageLED", bottom);
  QFont ledFont = led->font();
  // The light is a text label drawn at twice the normal point size.
  ledFont.setPointSize(ledFont.pointSize() * 2);
  led->setFont(ledFont);
  port->addWidget(led);

  auto* buttons = new QHBoxLayout;
  startStop_ = Named<QPushButton>("BtnStartStop", bottom);
  // The start/stop button is the default, so Enter starts or stops echoing.
  startStop_->setDefault(true);
  buttons->addWidget(startStop_);
  buttons->addWidget(Named<QPushButton>("BtnShowDelayConfig", bottom));
  buttons->addWidget(Named<QPushButton>("BtnInfo", bottom));

  auto* counters = new QGridLayout;
  counters->addWidget(Text("Processed:", bottom), 0, 0);
  auto* processed = Named<QLabel>("LblProcessedCounter", bottom);
  processed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  counters->addWidget(processed, 0, 1);
  counters->addWidget(Text("Ignored:", bottom), 1, 0);
  auto* ignored = Named<QLabel>("LblIgnoredCounter", bottom);
  ignored->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  counters->addWidget(ignored, 1, 1);
  counters->setColumnStretch(2, 1);

  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->addLayout(port);
  bottomLayout->addLayout(buttons);
  bottomLayout->addWidget(Named<QLabel>("LblValuesPerSecond", bottom));
  bottomLayout->addLayout(counters);
  bottomLayout->addWidget(Named<QLabel>("LblLastPacketInfo", bottom));
  bottomLayout->addWidget(Named<QLabel>("LblLastPacketInfo2", bottom));
  bottomLayout->addWidget(Named<QLabel>("LblDelay", bottom));
  bottomLayout->addStretch();

  // The delay panel: share and bounds of the delay, and the drop share.
  panelEchoDelay_ = new QFrame(this);
  panelEchoDelay_->setObjectName(QStringLiteral("PanelEchoDelay"));
  panelEchoDelay_->setFixedWidth(Main::kPanelEchoDelayWidth);
  panelEchoDelay_->setFrameShape(QFrame::StyledPanel);
  auto* delay = new QGridLayout(panelEchoDelay_);
  delay->addWidget(Text("Echo", panelEchoDelay_), 0, 0);
  delay->addWidget(Named<QSpinBox>("SpinEditPercentageOfDelayedPackets", panelEchoDelay_), 0, 1);
  delay->addWidget(Text("%", panelEchoDelay_), 0, 2);
  delay->addWidget(Text("of the packets with a random delay", panelEchoDelay_), 1, 0, 1, 4);
  delay->addWidget(Text("between", panelEchoDelay_), 2, 0);
  delay->addWidget(Named<QSpinBox>("SpinEditMinEchoDelay", panelEchoDelay_), 2, 1);
  delay->addWidget(Text("and", panelEchoDelay_), 2, 2);
  delay->addWidget(Named<QSpinBox>("SpinEditMaxEchoDelay", panelEchoDelay_), 2, 3);
  delay->addWidget(Text("msec", panelEchoDelay_), 3, 3);
  delay->addWidget(Text("Drop", panelEchoDelay_), 4, 0);
  delay->addWidget(Named<QSpinBox>("SpinEditDropPacketsPercentage", panelEchoDelay_), 4, 1);
  delay->addWidget(Text("%", panelEchoDelay_), 4, 2);
  delay->setRowStretch(5, 1);

  auto* layout = new QHBoxLayout(this);
  // Margins and spacing make the window as wide as the model says: bottom panel + 4,
  // or both panels + 6.
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(bottom);
  layout->addWidget(panelEchoDelay_);
  layout->addStretch();

  // The info view is a child with its own dialog window, so its widgets fail the window() test
  // below and get no tooltip filter.
  infoView_ = new FormInfoView(form.FormInfo, this);
  binder_ = new FormBinder(form, this);
  // Only widgets that exist at this point are filtered. Widgets added later keep Qt's default
  // tooltip timing.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->window() == this) w->installEventFilter(this);
  }
  form_.OnViewChange = [this] { RefreshFromModel(); };
  form_.OnMinimizeRequest = [this] { showMinimized(); };
  // Refreshing before the resize applies the model's panel visibility first. The width then comes
  // from the model, and the height from the layout's size hint.
  RefreshFromModel();
  resize(form.Width(), sizeHint().height());
}

FormCorvameterMirrixMainView::~FormCorvameterMirrixMainView() {
  // Clearing both hooks stops the model from calling into a destroyed window.
  form_.OnViewChange = nullptr;
  form_.OnMinimizeRequest = nullptr;
}

void FormCorvameterMirrixMainView::RefreshFromModel() {
  // InOut keeps this icon, and so does any value the switch does not name.
  QStyle::StandardPixmap picture = QStyle::SP_BrowserReload;  // in and out
  switch (form_.BtnStartStopPicture()) {
    case ArrowPicture::Out: picture = QStyle::SP_ArrowRight; break;
    case ArrowPicture::In: picture = QStyle::SP_ArrowLeft; break;
    case ArrowPicture::InOut: break;
  }
  startStop_->setIcon(style()->standardIcon(picture));
  // The panel is toggled, and the width adjusted, only when its visibility differs from the
  // model's. Other refreshes leave the window's size alone.
  if (panelEchoDelay_->isVisibleTo(this) != form_.PanelEchoDelayVisible()) {
    panelEchoDelay_->setVisible(form_.PanelEchoDelayVisible());
    FollowModelWidth();
  }
  // Linux has one text for the title bar and the taskbar: the window's caption while
  // it is shown, the application title (with the echo count) while minimized.
  const std::string& title = form_.Minimized() ? form_.ApplicationTitle() : form_.Caption();
  setWindowTitle(QString::fromStdString(title));
}

void FormCorvameterMirrixMainView::FollowModelWidth() {
  // A minimized window keeps its size until it is restored: resizing it would undo the
  // minimizing on some window systems.
  if (isMinimized()) {
    widthPending_ = true;
    return;
  }
  widthPending_ = false;
  // The width the model asked for was below the panel's while it was there.
  layout()->activate();
  // A model width of 0 or less leaves the width as it is, and an equal width skips the resize.
  if (form_.Width() > 0 && form_.Width() != width()) resize(form_.Width(), height());
}

void FormCorvameterMirrixMainView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // The model is told only when its state disagrees with the window's, so a minimize it asked
    // for through OnMinimizeRequest is not reported back if it has already marked itself
    // minimized.
    if (isMinimized() && !form_.Minimized()) {
      form_.ApplicationMinimize();
    } else if (!isMinimized() && form_.Minimized()) {
      form_.ApplicationRestore();
    }
    // A width change that was held back while minimized is applied once the window is restored.
    if (!isMinimized() && widthPending_) FollowModelWidth();
  }
  // The base class still handles every change event, including state changes.
  QWidget::changeEvent(event);
}

void FormCorvameterMirrixMainView::closeEvent(QCloseEvent* event) {
  // The model is told first; the close is then accepted in every case.
  form_.FormClose();
  event->accept();
}

bool FormCorvameterMirrixMainView::eventFilter(QObject* watched, QEvent* event) {
  // Hints stay as long as the window says.
  if (event->type() == QEvent::ToolTip) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && !widget->toolTip().isEmpty()) {
      // An empty rectangle keeps the tip up wherever the mouse moves, until the model's hide pause
      // runs out.
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, {},
                         TFormCorvameterMirrix_Main::kHintHidePause);
      // Returning true stops Qt from showing its own tip with default timing. Widgets without a
      // tooltip fall through to the base filter.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace corv
