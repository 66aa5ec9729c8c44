// The sender window on screen: every control is bound by the binder (the gauge and the
// spin boxes' steps too), a click on Start sends through the fake capture side, and the
// live counters, the gauge and the state label follow the model.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <memory>
#include <vector>

#include "common/ui/form_binder.h"
#include "config/form_conf.h"
#include "config/program_folders.h"
#include "single/fake_capture_access.h"
#include "single/form_send_pkts.h"
#include "single/ui/form_send_pkts_view.h"
#include "support/configured_window_fixture.h"

namespace corv::testing {
namespace {

// The station's own MAC, put into the local network in SetUp; the source address edit shows it as
// twelve hex digits with no separators, 020000000031.
constexpr TMacAddress kOwn{{0x02, 0, 0, 0, 0, 0x31}};

class SenderViewTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    // The fake adapter's link speed, which the current group box names as the maximum, "(Max. 10
    // MBit/s)".
    access_->LinkSpeed = 10;
    OpenConf();
    local_ = std::make_unique<TLocalNetwork>(access_->Switches().Adapter);
    local_->OwnMac = kOwn;
    form_ = std::make_unique<TFormSENDPkts>(services_, *access_, *conf_, settings_, *local_, runner_, determine_,
                                            TempPath(""));
    form_->UseWindowThreadPacing(true);
    form_->SetCalibrationLoops(10000);
    view_ = std::make_unique<FormSendPktsView>(*form_);
  }
  // The view refers to the form, and the form refers to the capture access, configuration and
  // local network, so they are released in this order, dependents first.
  void TearDown() override {
    view_.reset();
    form_.reset();
    local_.reset();
    conf_.reset();
    access_.reset();
    ConfiguredWindowTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    // Searches the view's whole child tree by object name; the result is null when no widget of
    // that type has the name.
    return view_->findChild<W*>(QString::fromLatin1(name));
  }

  std::unique_ptr<FakeCaptureAccess> access_;
  std::unique_ptr<TLocalNetwork> local_;
  // Both are passed by reference to the form and are declared before it, so they outlive it.
  TSequenceRunnerState runner_;
  TDetermineDelayState determine_;
  std::unique_ptr<TFormSENDPkts> form_;
  std::unique_ptr<FormSendPktsView> view_;
};

TEST_F(SenderViewTest, StartButtonSendsAndTheCountersGaugeAndStateFollow) {
  // Unbound lists the control names for which the binder found no widget; the list is joined into
  // the failure message.
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(',').toStdString();
  form_->Show();
  EXPECT_EQ(Widget<QLineEdit>("EditMACSourceAddr")->text(), QStringLiteral("020000000031"));
  form_->RadioGroupTypeOfDestination.SetItemIndex(0);
  form_->ComboBoxDestMACAddr.SetText("020000000032");
  form_->SpinEditPacketLength.SetValue(1000);
  form_->SpinEditBurstCount.SetValue(10);
  form_->SpinEditSendDelay.SetValue(10);
  form_->SpinEditGap.SetValue(0);
  EXPECT_EQ(Widget<QSpinBox>("SpinEditSendDelay")->singleStep(), 1);  // 1 up to 10 ms
  EXPECT_EQ(Widget<QSpinBox>("SpinEditPacketLength")->singleStep(), 64);
  // The user's steps on the spin box follow the model's step for each value.
  auto* delay = Widget<QSpinBox>("SpinEditSendDelay");
  // From 10 the steps follow the model's rule: 10 to 11 by 1, then 16, 21, 26 and 31 by 5, then 31
  // to 41 by 10, and back down from 41 to 31 to 21.
  std::vector<int> up;
  for (int i = 0; i < 5; ++i) {
    delay->stepUp();
    up.push_back(form_->SpinEditSendDelay.Value());
  }
  EXPECT_EQ(up, (std::vector<int>{11, 16, 21, 26, 31}));
  delay->stepUp();
  EXPECT_EQ(delay->value(), 41);
  delay->stepDown();
  delay->stepDown();
  EXPECT_EQ(delay->value(), 21);
  // Setting the length delta changes the packet length box's single step from 64 to 10.
  form_->SpinEditDeltaLenght.SetValue(10);
  EXPECT_EQ(Widget<QSpinBox>("SpinEditPacketLength")->singleStep(), 10);
  // The stepping left the delay at 21 ms, so it goes back to 10 before sending.
  form_->SpinEditSendDelay.SetValue(10);

  Widget<QPushButton>("BtnStartSEND")->click();
  // If the sender did not start, the form's last error goes into the failure message.
  ASSERT_TRUE(form_->SenderRunning()) << form_->LastSenderError();
  EXPECT_EQ(Widget<QLabel>("LblSenderState")->text(), QStringLiteral("--- Active ---"));
  EXPECT_FALSE(Widget<QPushButton>("BtnStartSEND")->isEnabled());
  // Moves the fixture's clock past the start delay and on by one second, so the counters below
  // cover one second of sending.
  time_.Advance(TFormSENDPkts::StartDelayMs + 1000);

  EXPECT_EQ(Widget<QLabel>("LblFramesSent")->text(), QStringLiteral("991"));
  // This matches 991 frames of 1000 bytes: 991000 / 1024 is 967.8.
  EXPECT_EQ(Widget<QLabel>("LblKBytesPerSecond")->text(), QStringLiteral("967 KBytes/Sec"));
  EXPECT_EQ(Widget<QProgressBar>("GaugeNetworkLoad")->value(), 77);
  // At 77 percent the gauge's style sheet carries the red colour.
  EXPECT_TRUE(Widget<QProgressBar>("GaugeNetworkLoad")->styleSheet().contains(QStringLiteral("#ff0000")));
  EXPECT_EQ(Widget<QGroupBox>("GroupBoxCurrent")->title(), QStringLiteral("Current:    (Max. 10 MBit/s)"));
  EXPECT_GE(access_->SentCount(), 991u);

  // Stop ends the sender before the click returns, and the state label goes back to inactive.
  Widget<QPushButton>("BtnStopSEND")->click();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_EQ(Widget<QLabel>("LblSenderState")->text(), QStringLiteral("--- Inactive ---"));
}

}  // namespace
}  // namespace corv::testing
