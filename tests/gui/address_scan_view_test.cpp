// The address scanner's window on screen over a loaded scan of four stations: every
// control has its widget, column 0 shows the table's check boxes and a click on one
// changes the ticked count, the cells show the model's colours, a header click sorts,
// the buttons reach their handlers, and the range caption turns red for a start above
// the end. The picture of the window is kept in the build folder (address_scan.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/ui/form_binder.h"
#include "sequences/scanner_fixture.h"
#include "sequences/ui/form_address_scan_view.h"

namespace corv::testing {
namespace {

// Each test gets a fresh view over the fixture's scanner. The helpers find widgets by object name
// and read the view's own table model, so the checks see what the grid shows rather than the
// scanner's table.
class AddressScanViewTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    // The view is built after the base SetUp, so the scanner it wraps already exists.
    view_ = std::make_unique<FormAddressScanView>(Scanner());
  }
  void TearDown() override {
    // Hiding first leaves no shown window behind. The view is destroyed before
    // ScannerTest::TearDown runs, so it is gone before the fixture it refers to is taken down.
    if (Scanner().Visible()) Scanner().Hide();
    view_.reset();
    ScannerTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    // Returns null when no child of that type and name exists. The callers dereference the result
    // directly and rely on Binder().Unbound() having found every control.
    return view_->findChild<W*>(QString::fromLatin1(name));
  }
  QString Text(const char* label) const { return Widget<QLabel>(label)->text(); }
  QAbstractItemModel& Grid() const { return *view_->Table().model(); }
  // Goes through the view's model, so rows and roles are read in the order the grid shows them,
  // including after a sort.
  QVariant Cell(int row, int col, int role) const { return Grid().data(Grid().index(row, col), role); }
  // Linear search of the IP column that returns -1 when no row shows the address. The test asserts
  // on this before use and searches again after sorting, because a sort moves rows.
  int RowOf(const QString& ip) const {
    for (int r = 0; r < Grid().rowCount(); ++r) {
      if (Cell(r, ScanColIp, Qt::DisplayRole).toString() == ip) return r;
    }
    return -1;
  }
  // Clicks the check box of column 0 where the style draws it.
  void ClickCheckBox(int row) {
    QTableView& table = view_->Table();
    const QModelIndex index = Grid().index(row, 0);
    // Builds the option the view would use for an item with a check indicator, so the style
    // reports where it paints the box. A click at the cell's centre could miss the box.
    QStyleOptionViewItem option;
    option.initFrom(table.viewport());
    option.rect = table.visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &table);
    // ASSERT_TRUE only leaves this helper, so a box drawn outside the cell stops the click from
    // landing on another row.
    ASSERT_TRUE(option.rect.contains(box.center()));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, box.center());
    // Lets queued updates reach the labels before the caller reads the counts.
    QApplication::processEvents();
  }
  void Type(const char* edit, const QString& text) {
    auto* field = Widget<QLineEdit>(edit);
    // Selecting everything first makes the keystrokes replace the old text instead of appending to
    // it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QApplication::processEvents();
  }

  std::unique_ptr<FormAddressScanView> view_;
};

TEST_F(AddressScanViewTest, AScanOnScreenWithItsCheckBoxesColoursAndButtons) {
  // Unbound lists model controls that have no widget of the same name, so an empty list means
  // every control was found.
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();
  network_.Net().GatewayMac = kGatewayMac;
  const std::string file = Config("ADDRESSES.CSV");
  // Three rows are tagged Y and one N, which gives the tagged count of 3 checked below. Two rows
  // carry X under Ping Ok, matching the two entries expected in the ping combo box.
  WriteFile(file,
            ",IP-Adresse,MAC-Adresse,DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok\r\n"
            "Y,192.168.1.20,020000000014,corv.lab,CORV,    X,    X,    X,    -\r\n"
            "Y,192.168.1.254,0200000000FE,gateway.lab,,    -,    X,    -,    -\r\n"
            "N,192.168.1.31,020000000031,,PC31,    -,    -,    X,    X\r\n"
            "Y,10.0.7.9,001B21000009,,,    -,    -,    -,    -\r\n");
  // The display timer's handler is called by hand, so the loaded rows reach the view without
  // waiting for a real tick.
  Scanner().Show();
  ASSERT_TRUE(Scanner().LoadAddressScan(file));
  Scanner().TimerUpdateDisplayTimer();
  QApplication::processEvents();
  ASSERT_TRUE(view_->isVisible());
  EXPECT_TRUE(dialogs_.Messages.empty());
  // RunnerEnabled records each enable call; a single false means the runner was disabled once and
  // not re-enabled.
  EXPECT_EQ(program_.RunnerEnabled, std::vector<bool>{false}) << "the runner's window waits while the scanner is shown";

  ASSERT_EQ(Grid().rowCount(), 4);
  EXPECT_EQ(Grid().headerData(ScanColIp, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
            Scanner().Table().Titles()[ScanColIp]);
  EXPECT_EQ(Text("LblAddrCount"), "4");
  EXPECT_EQ(Text("LblTaggedAddrCount"), "3");
  EXPECT_EQ(Text("LblCountAddrListUDPPortNo1Ok"), "(1)");
  EXPECT_EQ(Widget<QComboBox>("ComboBoxAddrListPingOk")->count(), 2);
  EXPECT_EQ(Widget<QLabel>("LblActive")->text().toStdString(), Scanner().LblActive.Caption());

  // Column 0 shows the table's check boxes, the cells the model's colours.
  const int own = RowOf("192.168.1.20");
  const int gateway = RowOf("192.168.1.254");
  const int pc31 = RowOf("192.168.1.31");
  const int remote = RowOf("10.0.7.9");
  ASSERT_GE(own, 0);
  ASSERT_GE(gateway, 0);
  ASSERT_GE(pc31, 0);
  ASSERT_GE(remote, 0);
  // Column 0 takes its check state from the CSV's Y/N column.
  EXPECT_EQ(Cell(own, 0, Qt::CheckStateRole), QVariant(Qt::Checked));
  EXPECT_EQ(Cell(pc31, 0, Qt::CheckStateRole), QVariant(Qt::Unchecked));
  const struct {
    int row;
    int col;
    QColor color;
  } colours[] = {{own, ScanColIp, QColor(0, 0, 255)},          {own, ScanColMac, QColor(0, 0, 255)},
                 {gateway, ScanColIp, QColor(255, 255, 0)},    {gateway, ScanColMac, QColor(255, 255, 0)},
                 {pc31, ScanColIp, QColor(249, 250, 244)},     {remote, ScanColIp, QColor(246, 214, 165)},
                 {own, ScanColDnsName, QColor(159, 244, 185)}, {pc31, ScanColNetBiosName, QColor(153, 206, 246)},
                 {own, ScanColMacLayer, QColor(0, 128, 0)},    {pc31, ScanColUdp2, QColor(0, 128, 0)}};
  // The row and column are printed on failure, because several entries share the same colour.
  for (const auto& c : colours) {
    EXPECT_EQ(Cell(c.row, c.col, Qt::BackgroundRole).value<QColor>(), c.color) << c.row << "," << c.col;
  }
  // An invalid variant means the model returns no background, so the view paints its default.
  EXPECT_FALSE(Cell(remote, ScanColDnsName, Qt::BackgroundRole).isValid()) << "an empty name keeps the grid's colour";
  EXPECT_FALSE(Cell(remote, ScanColPing, Qt::BackgroundRole).isValid()) << "a missing mark keeps the grid's colour";
  EXPECT_EQ(Cell(own, ScanColIp, Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));

  // A click on a check box reaches the table and the counts.
  ClickCheckBox(pc31);
  EXPECT_TRUE(Scanner().Table().Tagged(pc31));
  EXPECT_EQ(Scanner().Table().TaggedCount(), 4);
  EXPECT_EQ(Text("LblTaggedAddrCount"), "4");
  EXPECT_EQ(Cell(pc31, 0, Qt::CheckStateRole), QVariant(Qt::Checked));
  ClickCheckBox(own);
  EXPECT_FALSE(Scanner().Table().Tagged(own));
  EXPECT_EQ(Text("LblTaggedAddrCount"), "3");

  // A header click sorts on that column; the check boxes travel with their rows.
  QHeaderView* header = view_->Table().horizontalHeader();
  // The point lies 4 pixels inside the left edge of the NetBios section at half the header's
  // height, so it hits that section and not a neighbour.
  const QPoint netBiosHeader(header->sectionViewportPosition(ScanColNetBiosName) + 4, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, netBiosHeader);
  QApplication::processEvents();
  std::vector<QString> names;
  for (int r = 0; r < Grid().rowCount(); ++r) names.push_back(Cell(r, ScanColNetBiosName, Qt::DisplayRole).toString());
  // Empty names sort first, so the two rows without a NetBios name lead.
  EXPECT_EQ(names, (std::vector<QString>{"", "", "CORV", "PC31"}));
  // After the clicks above, the own row is unticked and PC31 ticked. Each is found again by IP
  // because the sort moved it.
  EXPECT_EQ(Cell(RowOf("192.168.1.20"), 0, Qt::CheckStateRole), QVariant(Qt::Unchecked));
  EXPECT_EQ(Cell(RowOf("192.168.1.31"), 0, Qt::CheckStateRole), QVariant(Qt::Checked));

  // The range caption: red for a start above the end, black again for a usable range.
  auto* range = Widget<QGroupBox>("GroupBoxScanCommands");
  Type("EditStopScanIPAddr", QStringLiteral("192.168.1.100"));
  Type("EditStartScanIPAddr", QStringLiteral("192.168.1.200"));
  EXPECT_EQ(Scanner().EditStartScanIPAddr.Text(), "192.168.1.200");
  EXPECT_EQ(range->title(), "192.168.1.200 > 192.168.1.100 !");
  EXPECT_TRUE(range->styleSheet().contains(QStringLiteral("#ff0000"))) << range->styleSheet().toStdString();
  Type("EditStartScanIPAddr", QStringLiteral("192.168.1.1"));
  EXPECT_TRUE(range->title().startsWith(QStringLiteral("Scan Range (100 "))) << range->title().toStdString();
  EXPECT_FALSE(range->styleSheet().contains(QStringLiteral("#ff0000")));

  // Typed subnet lines reach the memo control.
  QTest::keyClicks(Widget<QPlainTextEdit>("MemoAdditionalSubnets"), QStringLiteral("10.0.7.0/28"));
  EXPECT_EQ(Scanner().MemoAdditionalSubnets.Lines(), std::vector<std::string>{"10.0.7.0/28"});

  auto* start = Widget<QPushButton>("BtnStartScan");
  EXPECT_EQ(start->text(), "&Start");
  EXPECT_EQ(start->toolTip(), "Start searching for echo clients");
  EXPECT_FALSE(Widget<QPushButton>("BtnStopScan")->isEnabled());
  EXPECT_EQ(Widget<QPushButton>("BtnSetDefaultRange")->text(), "D");
  EXPECT_EQ(Widget<QPushButton>("BtnUseTheseClients")->toolTip(), "Use selected clients for tests");

  // grab renders the widget into a pixmap, which is then saved as the picture in the build folder.
  const QImage shot = view_->grab().toImage();
  const std::string picture = std::string(CORV_BUILD_DIR) + "/address_scan.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(picture)));

  // The fixture only counts how often the filter window was shown.
  QTest::mouseClick(Widget<QPushButton>("BtnSelectByFilter"), Qt::LeftButton);
  EXPECT_EQ(program_.FilterShown, 1);
  QTest::mouseClick(Widget<QPushButton>("BtnClearGrid"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Scanner().Table().Empty());
  // The scanner's table is empty while the grid still shows one placeholder row of "---" without a
  // check box.
  EXPECT_EQ(Grid().rowCount(), 1);
  EXPECT_EQ(Cell(0, 0, Qt::DisplayRole).toString(), "---");
  EXPECT_FALSE(Cell(0, 0, Qt::CheckStateRole).isValid()) << "the placeholder has no check box";
  EXPECT_EQ(Text("LblAddrCount"), "0");
}

// The runner's automatic scan shows the window modally; "Use selected clients" ends it
// with the OK result and the runner's window comes back.
TEST_F(AddressScanViewTest, TheModalWindowEndsWithUseSelectedClients) {
  // A zero-delay timer fires once the modal loop started by ShowScanner processes events, so the
  // checks and the click happen while the window is modal. The checks after ShowScanner expect it
  // to return once the button has ended the window.
  QTimer::singleShot(0, [this] {
    EXPECT_TRUE(view_->isVisible());
    EXPECT_TRUE(view_->isModal());
    QTest::mouseClick(Widget<QPushButton>("BtnUseTheseClients"), Qt::LeftButton);
  });
  Scanner().ShowScanner(true);
  EXPECT_FALSE(Scanner().Visible());
  EXPECT_FALSE(view_->isVisible());
  EXPECT_FALSE(view_->isModal());
  EXPECT_TRUE(Scanner().ModalOk());
  // The runner was disabled when the window opened and enabled again when it closed.
  EXPECT_EQ(program_.RunnerEnabled, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace corv::testing
