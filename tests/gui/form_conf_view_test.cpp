// The configuration window on screen: every control has its widget, the tabs follow
// the pages' help anchors, the loopback buttons stay off with their hint, the colour
// cells are painted in the class colours, the border cells are typed into, and a
// screenshot is written.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "common/ui/form_binder.h"
#include "config/ui/form_conf_view.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class FormConfViewTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    OpenConf();
    view_ = std::make_unique<FormConfView>(*conf_, &settings_.Placements);
  }
  void TearDown() override {
    view_.reset();
    conf_.reset();
    ConfiguredWindowTest::TearDown();
  }
  std::unique_ptr<FormConfView> view_;
};

TEST_F(FormConfViewTest, EveryControlIsBoundAndTheWindowShows) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(", ").toStdString();
  conf_->Show();
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->windowTitle(), QStringLiteral("Configuration:"));

  auto* measure = view_->findChild<QPushButton*>(QStringLiteral("BtnDetermineMaxDelayWithNetworkCard"));
  ASSERT_NE(measure, nullptr);
  EXPECT_FALSE(measure->isEnabled());
  EXPECT_EQ(measure->toolTip().toStdString(), TFormConf::kMeasurementHint);

  // The model's values reach the widgets, and the user's reach the model.
  auto* echo = view_->findChild<QSpinBox*>(QStringLiteral("SpinEditMaxEchoDelay"));
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->value(), 50);
  echo->setValue(120);
  EXPECT_EQ(conf_->SpinEditMaxEchoDelay.Value(), 120);
  // The test mail's lines show with their default, and what is typed goes back.
  auto* testMessage = view_->findChild<QPlainTextEdit*>(QStringLiteral("MemoEmailTestMessage"));
  ASSERT_NE(testMessage, nullptr);
  EXPECT_EQ(testMessage->toPlainText(), QStringLiteral("This is a test message \nfrom Corvameter"));
  testMessage->moveCursor(QTextCursor::End);
  QTest::keyClicks(testMessage, " Lab");
  QTest::keyClick(testMessage, Qt::Key_Return);
  QTest::keyClicks(testMessage, "2");
  EXPECT_EQ(conf_->MemoEmailTestMessage.Lines(),
            (std::vector<std::string>{"This is a test message ", "from Corvameter Lab", "2"}));

  // Each tab is a page with its help anchor.
  QTabWidget* tabs = view_->Pages();
  ASSERT_EQ(tabs->count(), 9);
  tabs->setCurrentIndex(4);
  EXPECT_EQ(conf_->ActivePage(), ConfPage::GraphicsDistribution);
  EXPECT_EQ(conf_->HelpAnchor(), "#ConfigGraphicDistribution");

  // The distribution grid shows its classes; a colour cell is painted in its class colour.
  auto* grid = view_->findChild<QTableView*>(QStringLiteral("StringGridConfigDistributionGraphics"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->model()->rowCount(), 19);
  EXPECT_EQ(grid->model()->index(4, 1).data().toString(), QStringLiteral("30"));
  grid->resize(500, 600);
  const QImage shot = view_->grab().toImage();
  const QRect cell = grid->visualRect(grid->model()->index(0, 2));
  const QPoint at = grid->viewport()->mapTo(view_.get(), cell.center());
  EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()).rgb() & 0xFFFFFF, ToRgb(classes_.DelayColors[1]));

  const std::string path = TempPath("form_conf.png");
  EXPECT_TRUE(shot.save(QString::fromStdString(path)));
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

TEST_F(FormConfViewTest, BorderCellsAreTypedIntoAndRefuseWhatIsNoBorder) {
  conf_->Show();
  view_->Pages()->setCurrentIndex(4);
  auto* grid = view_->findChild<QTableView*>(QStringLiteral("StringGridConfigDistributionGraphics"));
  ASSERT_NE(grid, nullptr);
  QAbstractItemModel* cells = grid->model();
  // Table row 4 is class 5; only the two border columns open an editor.
  for (int col = 0; col < 5; ++col) {
    EXPECT_EQ(cells->flags(cells->index(4, col)).testFlag(Qt::ItemIsEditable), col == 1 || col == 3) << col;
  }

  // Types text into a cell's editor and presses Enter; returns false when no editor opened.
  const auto type = [&](int tableRow, int col, const QString& text) {
    const QModelIndex index = cells->index(tableRow, col);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QLineEdit* editor = nullptr;  // a closed editor may linger until deleted
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) {
      if (e->isVisible()) editor = e;
    }
    if (!editor) return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop, and the model hands the text on from it
    // once the editor has closed: two turns of the loop, plus one to spare.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    return true;
  };

  ASSERT_TRUE(type(4, 1, QStringLiteral("44")));
  EXPECT_EQ(classes_.DelayBorders[5], 44);
  EXPECT_EQ(cells->index(4, 1).data().toString(), QStringLiteral("44"));
  EXPECT_TRUE(dialogs_.Messages.empty());

  ASSERT_TRUE(type(9, 3, QStringLiteral("abc")));  // jitter, class 10
  EXPECT_EQ(classes_.JitterBorders[10], 25);
  EXPECT_EQ(cells->index(9, 3).data().toString(), QStringLiteral("25"));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "Row 10, jitter border: \"abc\" is not a whole number of milliseconds from 0 to 65535.\n"
            "The border stays 25.");

  ASSERT_TRUE(type(10, 1, QString()));  // class 11 stays without border
  EXPECT_EQ(classes_.DelayBorders[11], 0);
  EXPECT_EQ(dialogs_.Messages.size(), 1u);

  EXPECT_FALSE(type(4, 2, QStringLiteral("7")));  // a colour cell
  EXPECT_EQ(classes_.DelayColors[5], TDistributionClasses().DelayColors[5]);
}

TEST_F(FormConfViewTest, WindowPlaceFollowsTheRegistry) {
  EXPECT_TRUE(settings_.Placements.Registered("FormConf"));
  WriteFile(settings_.SettingsFile(), "[ScreenPositions]\nFormConf-Left=40\nFormConf-Top=30\n");
  settings_.LoadSettings();
  EXPECT_EQ(view_->pos(), QPoint(40, 30));
}

}  // namespace
}  // namespace corv::testing
