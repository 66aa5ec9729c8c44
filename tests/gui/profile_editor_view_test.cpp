// The sequence editor on screen: every control has its widget, the grid shows a filled
// sequence with its two-line titles and the colours of modes, durations, connection
// counts and DSCP values, a right click opens the pop-up menu worded for the cell's
// column, a left click switches a graphics cell, a title click sorts, and Cancel ends
// the modal window. The picture of the filled window is kept in the build folder
// (profile_editor.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "common/ui/form_binder.h"
#include "results/program_log.h"
#include "sequences/ui/form_profile_editor_view.h"
#include "sequences/ui/form_test_type_edit_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class ProfileEditorViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    types_ = std::make_unique<TTestTypeTable>(services_, TempPath(TTestTypeTable::FileName), '.');
    typeEditor_ = std::make_unique<TFormTestTypeEdit>(services_, *types_);
    host_ = std::make_unique<TNoProfileEditorHost>(TempPath(""), TempPath(""), "Lab");
    WriteFile(TempPath(TFormProfileEditor::kAddressListFiles[1]), "10.0.0.7\r\nPC-LAB3(192.168.1.17)\r\n");
    form_ = std::make_unique<TFormProfileEditor>(services_, *types_, *typeEditor_, *host_);
    form_->SetSequenceName("Lab");
    view_ = std::make_unique<FormProfileEditorView>(*form_);
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    typeEditor_.reset();
    types_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }
  // A sequence of every kind: the three modes, connection counts across the colour
  // bands, a DSCP value and a duration of more than seven digits.
  void FillSequence() {
    ASSERT_TRUE(form_->AddSequenceTest("10.0.0.1", 0, 207, 20, 1, 0, true));
    ASSERT_TRUE(form_->AddSequenceTest("PC-LAB3(192.168.1.17)", 1, 207, 20, 5, 0, true));
    ASSERT_TRUE(form_->AddSequenceTest("00A0C9123456", 0, 67, 20, 20, 0, false));
    form_->StringGridTestSequenceSetEditText(2, 3, "MAC");
    ASSERT_TRUE(form_->AddSequenceTest("10.0.0.7", 2, 290, 30, 40, 46, true));
    ASSERT_TRUE(form_->AddSequenceTest("10.0.0.8", 0, 207, 20, 80, 0, true));
    form_->StringGridTestSequenceSetEditText(6, 5, "86400000");
  }
  QRect CellRect(int tableRow, int col) const {
    QTableView& grid = view_->Table();
    return grid.visualRect(grid.model()->index(tableRow, col));
  }
  // The colour painted at a cell's corner, away from its text.
  QRgb CellColor(const QImage& shot, int tableRow, int col) const {
    QTableView& grid = view_->Table();
    const QPoint at = grid.viewport()->mapTo(view_.get(), CellRect(tableRow, col).topLeft() + QPoint(2, 2));
    return shot.pixelColor(at * shot.devicePixelRatio()).rgb() & 0xFFFFFF;
  }
  QStringList MenuTexts() const {
    QStringList texts;
    for (QAction* a : view_->PopupMenuGrid().actions()) texts << a->text() + (a->isEnabled() ? "" : " (disabled)");
    return texts;
  }

  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<TTestTypeTable> types_;
  std::unique_ptr<TFormTestTypeEdit> typeEditor_;
  std::unique_ptr<TNoProfileEditorHost> host_;
  std::unique_ptr<TFormProfileEditor> form_;
  std::unique_ptr<FormProfileEditorView> view_;
};

TEST_F(ProfileEditorViewTest, EveryControlHasItsWidgetAndTheGroupsTheirCaptions) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(",").toStdString();
  QStringList titles;
  for (QGroupBox* box : view_->findChildren<QGroupBox*>()) titles << box->title();
  for (const char* title : {"Modify current test Profile:", "Number of simultaneously generated streams:",
                            "Add single Test:", "Type of packets:", "Add group of Tests for all:"}) {
    EXPECT_TRUE(titles.contains(QString::fromLatin1(title))) << title;
  }
}

TEST_F(ProfileEditorViewTest, TheFilledWindowShowsItsColoursTitlesAndMenu) {
  FillSequence();
  bool seenModal = false;
  QTimer::singleShot(0, view_.get(), [&] {
    seenModal = view_->isVisible() && view_->isModal();
    view_->resize(1150, 640);
    QCoreApplication::processEvents();
    QTableView& grid = view_->Table();
    EXPECT_EQ(view_->windowTitle(), QStringLiteral("Corvameter Profile Editor:"));
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Packet\nLength"));
    EXPECT_GE(grid.horizontalHeader()->height(), 2 * grid.rowHeight(0));
    // OK and Cancel sit at the right edge.
    auto* cancel = view_->findChild<QPushButton*>(QStringLiteral("BtnCancel"));
    auto* ok = view_->findChild<QPushButton*>(QStringLiteral("BtnOk"));
    EXPECT_GE(cancel->geometry().right(), view_->width() - 20);
    EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
    // The UDP choices and buttons name the scanner's ports.
    EXPECT_EQ(view_->findChild<QPushButton*>(QStringLiteral("BtnAddTestForAllUDPPortNo2Echos"))->text(),
              QStringLiteral("UDP Port 1720 echos"));

    const QImage shot = view_->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral("profile_editor.png")));
    // Modes: ICMP, UDP, MAC.
    EXPECT_EQ(CellColor(shot, 0, 2), qRgb(153, 229, 247) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 1, 2), qRgb(82, 229, 247) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 2, 2), qRgb(192, 229, 247) & 0xFFFFFF);
    // Durations: short, and longer than seven characters.
    EXPECT_EQ(CellColor(shot, 0, 6), qRgb(255, 249, 139) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 4, 6), qRgb(131, 249, 139) & 0xFFFFFF);
    // Connections: 1 uncoloured, then 5, 20, 40 and 80 in their bands.
    EXPECT_NE(CellColor(shot, 0, 8), qRgb(246, 246, 132) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 1, 8), qRgb(246, 246, 132) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 2, 8), qRgb(252, 201, 0) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 3, 8), qRgb(252, 128, 0) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 4, 8), qRgb(252, 0, 0) & 0xFFFFFF);
    // DSCP: only the value that is not 0.
    EXPECT_EQ(CellColor(shot, 3, 9), qRgb(255, 255, 0) & 0xFFFFFF);
    EXPECT_NE(CellColor(shot, 0, 9), qRgb(255, 255, 0) & 0xFFFFFF);
    EXPECT_EQ(CellColor(shot, 0, 1), CellColor(shot, 0, 3));  // uncoloured cells alike

    // The title explains its column.
    QHeaderView* header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(7) + 5, header->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("If no packet is received the test is cancelled after n seconds."));

    // A right click on a connection count: the menu offers to set and to count up.
    const QPoint cell = CellRect(1, 8).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell, grid.viewport()->mapToGlobal(cell));
    QApplication::sendEvent(grid.viewport(), &menuEvent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view_->PopupMenuGrid().isVisible());
    EXPECT_EQ(MenuTexts(), (QStringList{QStringLiteral("Set no of simulated connections for all tests to \"5\""),
                                        QStringLiteral("Increment no of simulated connections beginning here.")}));
    view_->PopupMenuGrid().actions().at(1)->trigger();
    view_->PopupMenuGrid().close();
    EXPECT_EQ(grid.model()->index(2, 8).data().toString(), QStringLiteral("6"));
    EXPECT_EQ(grid.model()->index(4, 8).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(grid.model()->index(0, 8).data().toString(), QStringLiteral("1"));

    // On a mode cell the menu has nothing to set.
    const QPoint modeCell = CellRect(0, 2).center();
    QContextMenuEvent modeEvent(QContextMenuEvent::Mouse, modeCell, grid.viewport()->mapToGlobal(modeCell));
    QApplication::sendEvent(grid.viewport(), &modeEvent);
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuTexts(), (QStringList{QStringLiteral("--- (disabled)"),
                                        QStringLiteral("Increment value in this column (disabled)")}));
    view_->PopupMenuGrid().close();

    // A left click switches a graphics cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellRect(2, 10).center());
    EXPECT_EQ(grid.model()->index(2, 10).data().toString(), QStringLiteral("X"));

    // A click on the title "Client Address" sorts the tests by client.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("00A0C9123456"));

    cancel->click();
  });
  // Should the window not close, the modal loop must still end.
  QTimer::singleShot(60000, view_.get(), [&] { form_->Hide(); });

  form_->ShowModal();  // returns when the window is closed
  EXPECT_TRUE(seenModal);
  EXPECT_FALSE(view_->isVisible());
  EXPECT_FALSE(view_->isModal());
  EXPECT_EQ(form_->Table().GetSequenceTestCount(), 5);
}

}  // namespace
}  // namespace corv::testing
