// The network configuration window on screen: every control has its widget, typing in
// the address fields reaches the model (lamp, check button, restore), the context menu
// carries the listing commands, and a window without adapters says so.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "common/ui/form_binder.h"
#include "config/form_network_config.h"
#include "config/ui/form_network_config_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// The adapter's fixed address. The description string below spells the same address by hand as
// "02-00-00-00-00-21", and the OS view gets it through MacToText.
constexpr TMacAddress kMac{{0x02, 0, 0, 0, 0, 0x21}};

// One adapter with fixed addresses; nothing is opened or sent.
class OneAdapter final : public TChosenAdapterAccess {
 public:
  // present chooses whether Names and Descriptions list one adapter or none; Make(false) uses the
  // empty lists for the test of a window without adapters.
  explicit OneAdapter(bool present) : present_(present) {}
  std::vector<std::string> Names() const override {
    return present_ ? std::vector<std::string>{"eth0"} : std::vector<std::string>{};
  }
  std::vector<std::string> Descriptions() const override {
    return present_ ? std::vector<std::string>{"eth0 - 02-00-00-00-00-21 - 10.0.0.1"} : std::vector<std::string>{};
  }
  // The index is ignored: any selection fills in the same adapter, with current and permanent
  // address both kMac and a fixed link speed.
  void SelectAdapter(int) override {
    selected_.Name = "eth0";
    selected_.CurrentMac = selected_.PermanentMac = kMac;
    selected_.LinkSpeed = 100000000;
  }
  const TSelectedAdapter& Selected() const override { return selected_; }
  void SetCurrentMac(const TMacAddress& mac) override { selected_.CurrentMac = mac; }
  void SetPromiscuous(bool) override {}
  bool OpenCapture() override { return false; }
  void CloseCapture() override {}
  bool SendFrame(const uint8_t*, std::size_t) override { return false; }
  // The handler is only stored, so CaptureHandler returns whatever SetCaptureHandler was last
  // given, or null before that.
  TCaptureHandler* CaptureHandler() const override { return handler_; }
  void SetCaptureHandler(TCaptureHandler* handler) override { handler_ = handler; }

 private:
  bool present_;
  TSelectedAdapter selected_;
  TCaptureHandler* handler_ = nullptr;
};

class NetworkConfigViewTest : public ServicesTest {
 protected:
  void Make(bool withAdapter) {
    TOsIpView view;
    view.Adapters.push_back({"eth0", MacToText(kMac), "10.0.0.1", "255.255.255.0", "10.0.0.254", "", "10.0.0.53"});
    os_ = std::make_unique<TFixedOsIpSource>(view);
    adapter_ = std::make_unique<OneAdapter>(withAdapter);
    form_ = std::make_unique<TFormNetworkConfigSnoop>(services_, *adapter_, *os_, link_, dir_.string() + "/");
    view_ = std::make_unique<FormNetworkConfigView>(*form_);
  }
  // The view goes before the model it refers to; adapter_ and os_ outlive both and are destroyed
  // with the fixture.
  void TearDown() override {
    view_.reset();
    form_.reset();
    ServicesTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }

  // Handed by reference to the model, so it is declared first and destroyed last.
  TAdapterState link_;
  std::unique_ptr<TFixedOsIpSource> os_;
  std::unique_ptr<OneAdapter> adapter_;
  std::unique_ptr<TFormNetworkConfigSnoop> form_;
  std::unique_ptr<FormNetworkConfigView> view_;
};

TEST_F(NetworkConfigViewTest, EveryControlHasItsWidgetAndTheWindowShowsTheSystemsAddresses) {
  Make(true);
  // The joined list names every control that has no widget, so a failure says which ones.
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(",").toStdString();
  form_->Show();
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->windowTitle(), "Network Interface and IP Configuration:");
  EXPECT_EQ(Widget<QComboBox>("ComboBoxAdapterNames")->currentText(), "eth0 - 02-00-00-00-00-21 - 10.0.0.1");
  EXPECT_EQ(Widget<QComboBox>("ComboBoxIPAddr")->currentText(), "10.0.0.1");
  // The empty second DNS field of the OS view shows as this placeholder.
  EXPECT_EQ(Widget<QComboBox>("ComboBoxDNSServer2IPAddr")->currentText(), "---.---.---.---");
  // The lamp's colour is read from its style sheet: green with the good text as tool tip.
  EXPECT_TRUE(Widget<QLabel>("ImageLamp")->styleSheet().contains("008000"));
  EXPECT_EQ(Widget<QLabel>("ImageLamp")->toolTip().toStdString(), form_->Texts().LampGood);
  EXPECT_TRUE(Widget<QLineEdit>("EditRouterMACAddr")->isReadOnly());
  EXPECT_EQ(Widget<QLineEdit>("EditRouterMACAddr")->toolTip(), "Will be set by ARP");
  EXPECT_TRUE(Widget<QPushButton>("BtnCheckRouter")->isEnabled());
  // Restore stays off while the addresses are still the system's.
  EXPECT_FALSE(Widget<QPushButton>("BtnRestore")->isEnabled());

  // Typing a gateway of its own: the lamp turns red, Restore brings the system's back.
  Widget<QComboBox>("ComboBoxRouterIPAddr")->setEditText("10.0.0.250");
  // The edited text is parsed into the model at once; the lamp picture turns from 1 (green) to 2
  // (red).
  EXPECT_EQ(form_->LocalNetwork.GatewayIp, (TIpAddress{{10, 0, 0, 250}}));
  EXPECT_EQ(form_->LampPicture(), 2);
  EXPECT_TRUE(Widget<QLabel>("ImageLamp")->styleSheet().contains("ff0000"));
  EXPECT_TRUE(Widget<QPushButton>("BtnRestore")->isEnabled());
  // An incomplete mask makes the addresses unusable, so the router check is switched off.
  Widget<QComboBox>("ComboBoxIPNetMask")->setEditText("255.255.");
  EXPECT_FALSE(Widget<QPushButton>("BtnCheckRouter")->isEnabled());
  Widget<QPushButton>("BtnRestore")->click();
  EXPECT_EQ(Widget<QComboBox>("ComboBoxRouterIPAddr")->currentText(), "10.0.0.254");
  EXPECT_EQ(form_->LampPicture(), 1);

  // The context menu: its two commands, the error list empty.
  form_->PopupMenuDebugPopup();
  auto* errors = view_->PopupMenuDebug()->findChild<QAction*>("Fehleranzeigen1");
  ASSERT_NE(errors, nullptr);
  EXPECT_FALSE(errors->isEnabled());
  EXPECT_EQ(errors->text(), "No errors occured");
  view_->PopupMenuDebug()->findChild<QAction*>("Konfigurationanzeigen1")->trigger();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  // rfind from position 0 only matches at the start, so this checks that the text begins with "+
  // Configuration".
  EXPECT_EQ(dialogs_.Messages[0].Text.rfind("+ Configuration", 0), 0u);

  const QPixmap shot = view_->grab();
  const std::string png = TempPath("network-config.png");
  ASSERT_TRUE(shot.save(QString::fromStdString(png)));
  // A PNG file starts with one signature byte and then the letters "PNG", so bytes 1 to 3 are
  // compared.
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");

  // Cancel hides both the widget and the model's window.
  Widget<QPushButton>("BtnCancel")->click();
  EXPECT_FALSE(view_->isVisible());
  EXPECT_FALSE(form_->Visible());
}

TEST_F(NetworkConfigViewTest, WithoutAdaptersTheWindowSaysSoAndTheChecksRefuse) {
  Make(false);
  form_->Show();
  EXPECT_EQ(Widget<QLabel>("LblSnoopAdapterInfo")->text().toStdString(), NoAdapterText);
  EXPECT_EQ(Widget<QComboBox>("ComboBoxAdapterNames")->count(), 0);
  Widget<QComboBox>("ComboBoxIPAddr")->setEditText("10.0.0.1");
  Widget<QComboBox>("ComboBoxRouterIPAddr")->setEditText("10.0.0.254");
  Widget<QComboBox>("ComboBoxIPNetMask")->setEditText("255.255.255.0");
  // Valid addresses do not help: without an adapter the check answers with one message that begins
  // with the no-adapter text.
  Widget<QPushButton>("BtnCheckRouter")->click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text.rfind(NoAdapterText, 0), 0u);
  const QPixmap shot = view_->grab();
  ASSERT_TRUE(shot.save(QString::fromStdString(TempPath("network-config-no-adapter.png"))));
}

}  // namespace
}  // namespace corv::testing
