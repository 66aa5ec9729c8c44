// The test-type editor on screen: every control has its widget, the limit cells that hold
// a value are painted light red over the grid's banding, the header cells show their
// hints, a typed cell reaches the table, and OK closes the modal window after saving.
// The picture of the filled window is kept in the build folder (test_type_edit.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "common/ui/form_binder.h"
#include "results/program_log.h"
#include "sequences/ui/form_test_type_edit_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class TestTypeEditViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    table_ = std::make_unique<TTestTypeTable>(services_, TempPath(TTestTypeTable::FileName), ',');
    // The defaults and a few of one's own: one without limits at all, one with a limit
    // left empty.
    table_->AddTestTypeRow("Fax (T.38)", 200, 40, 30, 0, 0, 0);
    table_->AddTestTypeRow("Video conference", 1400, 10, 5, 50, 20, 0.1);
    table_->SetCell(5, 11, "");
    form_ = std::make_unique<TFormTestTypeEdit>(services_, *table_);
    view_ = std::make_unique<FormTestTypeEditView>(*form_);
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    table_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }
  // The colour painted at a cell's corner, away from its text.
  QRgb CellColor(const QImage& shot, int tableRow, int col) const {
    QTableView& grid = view_->Table();
    const QRect cell = grid.visualRect(grid.model()->index(tableRow, col));
    const QPoint at = grid.viewport()->mapTo(view_.get(), cell.topLeft() + QPoint(2, 2));
    return shot.pixelColor(at * shot.devicePixelRatio()).rgb() & 0xFFFFFF;
  }

  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TTestTypeTable> table_;
  std::unique_ptr<TFormTestTypeEdit> form_;
  std::unique_ptr<FormTestTypeEditView> view_;
};

TEST_F(TestTypeEditViewTest, EveryControlHasItsWidget) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(",").toStdString();
  auto* ok = view_->findChild<QPushButton*>(QStringLiteral("BtnOk"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
}

TEST_F(TestTypeEditViewTest, TheFilledWindowShowsItsColoursHintsAndTakesTypedCells) {
  bool seenModal = false;
  QTimer::singleShot(0, view_.get(), [&] {
    seenModal = view_->isVisible() && view_->isModal();
    QTableView& grid = view_->Table();
    EXPECT_EQ(view_->windowTitle(), QStringLiteral("Edit test types:"));
    EXPECT_EQ(grid.model()->rowCount(), 12);
    EXPECT_EQ(grid.model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Limit Loss (%)"));
    EXPECT_EQ(grid.model()->index(11, 6).data().toString(), QStringLiteral("0,1"));
    view_->resize(1000, 460);
    QCoreApplication::processEvents();

    const QImage shot = view_->grab().toImage();
    constexpr QRgb kLightRed = 0xFF8B89;
    for (int col = 4; col <= 6; ++col) {
      EXPECT_EQ(CellColor(shot, 0, col), kLightRed) << col;   // 160, 100, 2,5
      EXPECT_EQ(CellColor(shot, 10, col), kLightRed) << col;  // zeros are values too
    }
    EXPECT_EQ(CellColor(shot, 11, 4), kLightRed);
    EXPECT_NE(CellColor(shot, 11, 5), kLightRed);  // left empty
    for (int row : {0, 1}) {
      for (int col = 0; col <= 3; ++col) EXPECT_NE(CellColor(shot, row, col), kLightRed) << row << "," << col;
    }
    // The other cells keep the banding: two neighbouring rows differ.
    EXPECT_NE(CellColor(shot, 0, 1), CellColor(shot, 1, 1));
    EXPECT_TRUE(shot.save(QStringLiteral("test_type_edit.png")));

    // The header cell of the pseudo-loss gap explains it, on two lines.
    QHeaderView* header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(3) + 5, header->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Delay x for counting pseudo packet loss. \nIf a packet arrives more "
                                               "than x milliseconds too late the pseudo loss packet counter is "
                                               "incremented."));

    // Typing into a cell: the table has it at once.
    const QModelIndex index = grid.model()->index(10, 1);
    grid.setCurrentIndex(index);
    grid.edit(index);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>()) {
      if (e->isVisible()) editor = e;
    }
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.000"));
    QTest::keyClick(editor, Qt::Key_Return);
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(table_->Cell(1, 10), "1.000");

    view_->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
  });
  // Should the window not close, the modal loop must still end.
  QTimer::singleShot(60000, view_.get(), [&] { form_->Hide(); });

  form_->ShowModal();  // returns when the window is closed
  EXPECT_TRUE(seenModal);
  EXPECT_FALSE(view_->isVisible());
  EXPECT_FALSE(view_->isModal());
  // OK validated and saved: the thousands point is gone.
  EXPECT_EQ(table_->GetTestTypePacketLength("Fax (T.38)"), 1000);
  EXPECT_NE(ReadFile(TempPath(TTestTypeTable::FileName)).find("\r\nFax (T.38),1000,40,30,0,0,0\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace corv::testing
