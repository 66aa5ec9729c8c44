/*
 * Builds the main-window form with stub links for the log and the browser, wraps it in its Qt
 * view, and checks that showing the form shows the view and that the controls carry the model's
 * texts, enabled states and actions. The status sink and the help opener are process-wide hooks.
 * The test sets each one for a single check and then resets it to nullptr, so no later code calls
 * a lambda that holds this test's locals.
 */
#include "app/ui/main_window_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include "common/help.h"
#include "common/ui/form_binder.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class MainWindowViewTest : public ServicesTest {};

TEST_F(MainWindowViewTest, BindsEveryControlAndShowsTheModel) {
  TFormCorvameterMain form(services_);
  int logShown = 0;
  std::vector<std::string> opened;
  MainWindowLinks links;
  links.ShowLog = [&] { ++logShown; };
  // Returning true reports the open as done, so the form goes no further with the link.
  links.OpenInBrowser = [&](const std::string& t) {
    opened.push_back(t);
    return true;
  };
  links.ProgramDir = "/p/";
  form.SetLinks(links);
  MainWindowView view(form);
  // Unbound lists the control names the binder found no widget for, so an empty list means every
  // control was bound.
  EXPECT_TRUE(view.findChild<FormBinder*>()->Unbound().isEmpty());
  form.Show();
  ASSERT_TRUE(view.isVisible());

  auto* sender = view.findChild<QPushButton*>("BtnSender");
  EXPECT_EQ(sender->text(), "&Sender");
  EXPECT_FALSE(sender->isEnabled());
  EXPECT_EQ(sender->toolTip(), "Not available in this version: the sender window.");
  auto* log = view.findChild<QAction*>("MenuItemViewLog");
  EXPECT_EQ(log->text(), "Program Log");
  EXPECT_TRUE(log->isEnabled());
  log->trigger();
  EXPECT_EQ(logShown, 1);
  EXPECT_FALSE(view.findChild<QAction*>("MenuItemConfig")->isEnabled());

  QTest::mouseClick(view.findChild<QToolButton*>("PanelLogo"), Qt::LeftButton);
  // The logo opens the About anchor of the help page under ProgramDir: "/p/" +
  // "HELP/Corv-E.htm#About".
  EXPECT_EQ(opened, std::vector<std::string>{"/p/HELP/Corv-E.htm#About"});

  // The sink captures form by reference, which is why it is reset a few lines below before form
  // goes out of scope.
  SetMainStatusSink([&form](const std::string& t) { form.ShowMainStatus(t); });
  ShowMainStatus("Echoed: 42");
  EXPECT_EQ(view.findChild<QLabel*>("StatusBarMain")->text(), "Echoed: 42");
  SetMainStatusSink(nullptr);

  // F1 opens the help at the window's anchor (the main window has none).
  std::vector<std::string> help;
  SetHelpOpener([&](const std::string& anchor) { help.push_back("help" + anchor); });
  QShortcut* f1 = nullptr;
  for (QShortcut* s : view.findChildren<QShortcut*>()) {
    if (s->key() == QKeySequence(Qt::Key_F1)) f1 = s;
  }
  ASSERT_NE(f1, nullptr);
  emit f1->activated();  // without a window manager no key reaches an unfocused window
  SetHelpOpener(nullptr);
  // The anchor is empty here, so "help" + "" gives just "help".
  EXPECT_EQ(help, std::vector<std::string>{"help"});

  // A width above 200 shows the grabbed window was laid out rather than drawn empty.
  const QImage picture = view.grab().toImage();
  EXPECT_GT(picture.width(), 200);
}

}  // namespace
}  // namespace corv::testing
