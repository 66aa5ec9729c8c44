// The client filter on screen: every control has its widget, fragments typed into the
// memo and a click on "Select only these clients" tick the scanner's rows, the address
// choice offers the table's networks, and "Ok" closes the window and keeps the
// fragments. The picture of the window is kept in the build folder (client_filter.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/ui/form_binder.h"
#include "sequences/form_filter_for_selecting_clients.h"
#include "sequences/scanner_fixture.h"
#include "sequences/ui/form_filter_for_selecting_clients_view.h"

namespace corv::testing {
namespace {

class ClientFilterViewTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    filter_ = std::make_unique<TFormFilterForSelectingClients>(Scanner(), folders_.ConfigDir);
    view_ = std::make_unique<FormFilterForSelectingClientsView>(*filter_);
  }
  void TearDown() override {
    view_.reset();
    filter_.reset();
    ScannerTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }

  std::unique_ptr<TFormFilterForSelectingClients> filter_;
  std::unique_ptr<FormFilterForSelectingClientsView> view_;
};

TEST_F(ClientFilterViewTest, FragmentsTypedOnScreenTickTheRowsAndOkKeepsThem) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();
  const std::string file = Config("ADDRESSES.CSV");
  WriteFile(file,
            ",IP-Adresse,MAC-Adresse,DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok\r\n"
            "N,10.1.2.3,001B21000001,printer,,    -,    X,    -,    -\r\n"
            "N,192.168.1.5,001B21000005,pc5.lab,,    -,    X,    -,    -\r\n"
            "N,192.168.1.6,001B21000006,,WORKPC6,    -,    X,    -,    -\r\n");
  ASSERT_TRUE(Scanner().LoadAddressScan(file));

  // Shown modally as the scanner's button does; the test works the window meanwhile.
  bool worked = false;
  QTimer::singleShot(0, [&] {
    worked = true;
    EXPECT_TRUE(view_->isVisible());
    EXPECT_TRUE(view_->isModal());
    EXPECT_EQ(view_->windowTitle(), "Selecting Echo Clients by Filtering:");
    EXPECT_EQ(Widget<QPlainTextEdit>("MemoSelectByName")->toPlainText(), "ip21\n\nip200\nip400\nip3000\n\n");
    auto* prefixes = Widget<QComboBox>("ComboBoxSelectByIPAddr");
    EXPECT_EQ(prefixes->count(), 2);
    EXPECT_EQ(prefixes->currentText(), "10");
    Widget<QPlainTextEdit>("MemoSelectByName")->setPlainText(QStringLiteral("PC"));
    QTest::mouseClick(Widget<QPushButton>("BtnSelectOnlyThese"), Qt::LeftButton);
    EXPECT_EQ(Scanner().Table().TaggedCount(), 2);
    EXPECT_EQ(Scanner().ClientLists()[ClientListPing].size(), 2u);
    QApplication::processEvents();
    const QImage shot = view_->grab().toImage();
    const std::string picture = std::string(CORV_BUILD_DIR) + "/client_filter.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(picture)));
    QTest::mouseClick(Widget<QPushButton>("BtnOk"), Qt::LeftButton);
  });
  filter_->ShowModal();
  EXPECT_TRUE(worked);
  EXPECT_FALSE(view_->isVisible());
  EXPECT_EQ(ReadFile(filter_->FiltersPath()), "PC\r\n");
}

}  // namespace
}  // namespace corv::testing
