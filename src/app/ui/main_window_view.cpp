/*
 * Builds the main window's menus, logo, six buttons and status label, giving each an object name,
 * and creates the FormBinder over the form last, after all those named widgets exist. Closing the
 * window runs the optional OnClose callback and then always accepts the close.
 */
#include "app/ui/main_window_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"

namespace corv {

namespace {

// The action's visible text and its object name are both the given identifier.
QAction* NamedAction(QMenu* menu, const char* name) {
  auto* action = menu->addAction(QString::fromLatin1(name));
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// Buttons start without text, are owned by parent and are at least 36 pixels high.
QPushButton* NamedButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumHeight(36);
  return b;
}

}  // namespace

MainWindowView::MainWindowView(TFormCorvameterMain& form, QWidget* parent) : QMainWindow(parent), form_(form) {
  // The window's object name is the form's Name(), so window and form share one name.
  setObjectName(QString::fromStdString(form.Name()));

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  NamedAction(file, "MenuItemNetworkTests");
  NamedAction(file, "MenuItemNetworkConfiguration");
  NamedAction(file, "MenuItemConfig");
  NamedAction(file, "MenuItemAddressScanner");
  NamedAction(file, "MenuItemWebServerforMirrix");
  file->addSeparator();
  NamedAction(file, "MenuItemExit");
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  NamedAction(view, "MenuItemViewNDISInterfaceStatus");
  NamedAction(view, "MenuItemViewLog");
  NamedAction(view, "MenuItemViewWizard");
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  NamedAction(help, "MenuItemViewHTMLHelp");
  NamedAction(help, "MenuItemFirstStepsGerman");
  help->addSeparator();
  NamedAction(help, "MenuItemInfo");
  // Qt menus hide action tool tips by default; this shows them when the user hovers an entry.
  for (QMenu* menu : {file, view, help}) menu->setToolTipsVisible(true);

  auto* central = new QWidget(this);
  auto* layout = new QGridLayout(central);
  auto* logo = new QToolButton(central);
  logo->setObjectName(QStringLiteral("PanelLogo"));
  logo->setAutoRaise(true);
  logo->setMinimumSize(120, 120);
  QFont big = logo->font();
  // Three times the default size, e.g. 9 pt becomes 27 pt, in bold.
  big.setPointSize(big.pointSize() * 3);
  big.setBold(true);
  logo->setFont(big);
  // Grid: the logo spans rows 0 to 2 of column 0, BtnTestWithEcho spans columns 1 and 2 of row 0,
  // and row 3 holds only BtnInfo, in column 2.
  layout->addWidget(logo, 0, 0, 3, 1);
  layout->addWidget(NamedButton("BtnTestWithEcho", central), 0, 1, 1, 2);
  layout->addWidget(NamedButton("BtnSender", central), 1, 1);
  layout->addWidget(NamedButton("BtnReceiver", central), 1, 2);
  layout->addWidget(NamedButton("BtnEcho", central), 2, 1);
  layout->addWidget(NamedButton("BtnNetworkTests", central), 2, 2);
  layout->addWidget(NamedButton("BtnInfo", central), 3, 2);
  setCentralWidget(central);

  auto* status = new QLabel(this);
  status->setObjectName(QStringLiteral("StatusBarMain"));
  // Stretch factor 1 lets the label take the status bar's free width.
  statusBar()->addWidget(status, 1);

  // The binder has this window as its Qt parent, so the window deletes it.
  binder_ = new FormBinder(form, this);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
  // OnClose may be empty; the close is accepted either way, so it cannot stop the window from
  // closing.
  if (OnClose) OnClose();
  event->accept();
}

}  // namespace corv
