// The web server's window on screen: every control has its widget, the log panel comes
// and goes with the setting and the window's width follows it, a station that fetched
// the responder shows up in the client list with "Add Clients" enabled, and "Info" shows
// its lines in a modal window. The picture is kept in the build folder (web_server.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "common/ui/form_binder.h"
#include "support/services_fixture.h"
#include "webserver/fake_http_server.h"
#include "webserver/form_web_server.h"
#include "webserver/ui/form_web_server_view.h"

namespace corv::testing {
namespace {

class ViewHost final : public TWebServerHost {
 public:
  void AddSenderIpDestinations(const std::vector<std::string>& addresses) override { Handed.push_back(addresses); }
  std::string ComputerName() const override { return "LAB-PC"; }
  std::string UserName() const override { return "ann"; }
  std::string DomainOrWorkgroup() const override { return "WORKGROUP"; }
  TIPInfo Adapters() const override { return TIPInfo(std::vector<TAdapter>{}); }
  std::string LocalAddressList() const override { return "10.0.0.1"; }
  std::string SocketLibraryText() const override { return "Linux 6.1   libmicrohttpd 0.9.75   Running"; }
  std::vector<std::vector<std::string>> Handed;
};

class WebServerViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    const std::string programDir = dir_.string() + "/";
    std::filesystem::create_directory(programDir + "MIRRIX");
    for (const char* name : {"Mirrix.Exe", "index.htm", "pc-echo.bmp"}) WriteFile(programDir + "MIRRIX/" + name, "x");
    form_ = std::make_unique<TFormWebServer>(services_, host_, server_, programDir, programDir + "corv.log");
    view_ = std::make_unique<FormWebServerView>(*form_);
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    ServicesTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }

  ViewHost host_;
  FakeHttpServer server_{time_};
  std::unique_ptr<TFormWebServer> form_;
  std::unique_ptr<FormWebServerView> view_;
};

TEST_F(WebServerViewTest, ClientsLogAndInfoReachTheScreen) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();

  form_->ShowLogControls(false);
  form_->Show();
  time_.RunPosted();
  QApplication::processEvents();
  EXPECT_TRUE(view_->isVisible());
  EXPECT_FALSE(Widget<QPlainTextEdit>("DisplayMemo")->isVisible());
  const int narrow = view_->width();
  form_->ShowLogControls(true);
  QApplication::processEvents();
  EXPECT_TRUE(Widget<QPlainTextEdit>("DisplayMemo")->isVisible());
  EXPECT_GT(view_->width(), narrow);
  EXPECT_LE(view_->width(), 800);

  // Started by the first showing: the port is fixed while it listens.
  EXPECT_FALSE(Widget<QSpinBox>("SpinEditPort")->isEnabled());
  EXPECT_FALSE(Widget<QPushButton>("StartButton")->isEnabled());
  EXPECT_TRUE(Widget<QPushButton>("StopButton")->isEnabled());

  const uint64_t id = server_.Connect("10.0.0.7");
  server_.Get("/mirrix.exe", "10.0.0.7");
  server_.Disconnect(id);
  QApplication::processEvents();
  EXPECT_EQ(Widget<QPlainTextEdit>("ListBoxClientsAccessedMirrixExe")->toPlainText(), "10.0.0.7");
  EXPECT_TRUE(Widget<QPushButton>("BtnAddClients")->isEnabled());
  EXPECT_NE(Widget<QPlainTextEdit>("DisplayMemo")->toPlainText().indexOf("GET /mirrix.exe"), -1);

  const QImage shot = view_->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(CORV_BUILD_DIR) + "/web_server.png")));

  // "Info": a modal window with the station's lines, closed by the test.
  QString infoText;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    infoText = dialog->findChild<QPlainTextEdit*>(QStringLiteral("ListBoxInfo"))->toPlainText();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
  });
  QTest::mouseClick(Widget<QPushButton>("BtnInfo"), Qt::LeftButton);
  EXPECT_NE(infoText.indexOf("Computername: LAB-PC"), -1) << infoText.toStdString();
  EXPECT_NE(infoText.indexOf("Socket library: Linux 6.1"), -1) << infoText.toStdString();

  QTest::mouseClick(Widget<QPushButton>("BtnAddClients"), Qt::LeftButton);
  EXPECT_EQ(host_.Handed, (std::vector<std::vector<std::string>>{{"10.0.0.7"}}));
}

}  // namespace
}  // namespace corv::testing
