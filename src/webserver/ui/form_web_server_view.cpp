/*
 * Builds the web server window from widgets named after TFormWebServer's controls: a left column
 * (client list, port, start/stop/info buttons, info label, close) beside a log panel. The
 * constructor lays them out, hands the window to a FormBinder, then subscribes to the form so that
 * a state change of DisplayMemo re-fits the width. It also installs ShowInfoModal so that the form
 * can open the information dialog. The destructor removes both hooks before the widgets go.
 */
#include "webserver/ui/form_web_server_view.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// The client list alone, and the widest the window becomes with the log beside it.
constexpr int kClientsWidth = 300;
// Width used while the log panel is shown; without it the window falls back to kClientsWidth
// (300).
constexpr int kMaxWidthWithLog = 800;

}  // namespace

// Qt::Window makes the view a top-level window even though it has a parent.
FormWebServerView::FormWebServerView(TFormWebServer& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));

  auto* clients = new QGroupBox(QStringLiteral("Clients having accessed MIRRIX.EXE:"), this);
  auto* clientsLayout = new QVBoxLayout(clients);
  auto* list = Named<QPlainTextEdit>("ListBoxClientsAccessedMirrixExe", clients);
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  clientsLayout->addWidget(list, 1);
  clientsLayout->addWidget(Named<QPushButton>("BtnAddClients", clients));

  auto* port = new QHBoxLayout;
  port->addWidget(new QLabel(QStringLiteral("Port:"), this));
  port->addWidget(Named<QSpinBox>("SpinEditPort", this));
  port->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("StartButton", this));
  buttons->addWidget(Named<QPushButton>("StopButton", this));
  buttons->addWidget(Named<QPushButton>("BtnInfo", this));
  auto* info = Named<QLabel>("LblInfo", this);
  info->setWordWrap(true);
  info->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* close = Named<QPushButton>("BtnClose", this);

  auto* left = new QVBoxLayout;
  left->addWidget(clients, 1);
  left->addLayout(port);
  left->addLayout(buttons);
  left->addWidget(info);
  left->addWidget(close);

  logPanel_ = new QWidget(this);
  auto* logLayout = new QVBoxLayout(logPanel_);
  logLayout->setContentsMargins(0, 0, 0, 0);
  auto* logButtons = new QHBoxLayout;
  logButtons->addWidget(Named<QCheckBox>("CheckBoxWriteLogFile", logPanel_));
  logButtons->addStretch();
  logButtons->addWidget(Named<QPushButton>("BtnClearLog", logPanel_));
  auto* display = Named<QPlainTextEdit>("DisplayMemo", logPanel_);
  display->setReadOnly(true);
  display->setLineWrapMode(QPlainTextEdit::NoWrap);
  display->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  logLayout->addLayout(logButtons);
  logLayout->addWidget(display, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(logPanel_, 1);
  // Starting width for the client list alone; the FitWidth call at the end of the constructor
  // widens it if the log is visible.
  resize(kClientsWidth, 420);

  binder_ = new FormBinder(form, this);
  // The newest request stays in sight, as the log scrolls to its end.
  connect(display, &QPlainTextEdit::textChanged, display,
          [display] { display->verticalScrollBar()->setValue(display->verticalScrollBar()->maximum()); });
  // Only a State change of DisplayMemo re-fits the window; the int argument is ignored. The
  // returned id is kept so that the destructor can unsubscribe.
  subscription_ = form_.Subscribe([this](Control* control, ControlChange change, int) {
    if (control == &form_.DisplayMemo && change == ControlChange::State) FitWidth();
  });
  // The lambda captures this, so the destructor resets the hook to keep the form from calling into
  // a destroyed view.
  form_.ShowInfoModal = [this](const std::vector<std::string>& lines) { ShowInfo(lines); };
  // Applies the log's initial visibility, e.g. a hidden DisplayMemo hides the panel and keeps the
  // width at 300.
  FitWidth();
}

// Both hooks are removed first, while the view is still whole.
FormWebServerView::~FormWebServerView() {
  form_.ShowInfoModal = nullptr;
  form_.Unsubscribe(subscription_);
}

// Changes only the width and keeps the current height; a visible log gives 800, a hidden one 300.
void FormWebServerView::FitWidth() {
  const bool showLog = form_.DisplayMemo.Visible();
  logPanel_->setVisible(showLog);
  if (showLog) {
    resize(kMaxWidthWithLog, height());
  } else {
    resize(kClientsWidth, height());
  }
}

// The dialog lives on the stack and exec() blocks in its own event loop until Close accepts it;
// its child widgets are deleted with it on return.
void FormWebServerView::ShowInfo(const std::vector<std::string>& lines) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("FormWebServerInfo"));
  dialog.setWindowTitle(QStringLiteral("Info"));
  dialog.resize(560, 420);
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName(QStringLiteral("ListBoxInfo"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QStringList all;
  for (const std::string& line : lines) all << QString::fromStdString(line);
  // Lines are joined with '\n', so an empty vector shows an empty text.
  text->setPlainText(all.join(u'\n'));
  auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
  close->setObjectName(QStringLiteral("BtnClose"));
  // As the default button, Close is triggered by Enter.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  dialog.exec();
}

}  // namespace corv
