// The receiver window on screen: every control has its widget (the gauges as progress
// bars), the counts of fed frame records appear in the labels as the display tick runs,
// the state line and buttons follow start and stop, closing the window stops the
// receiver, and a screenshot is written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "common/ui/form_binder.h"
#include "config/form_conf.h"
#include "results/program_log.h"
#include "single/fake_capture_access.h"
#include "single/ui/form_receive_pkts_view.h"
#include "support/configured_window_fixture.h"

namespace corv::testing {
namespace {

// The receiver's own MAC, set on the fake dispatcher in SetUp; a record whose originator is this
// address counts as an own frame that came back, and the connection label shows it first.
constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
// The peer's address, expected back as text in LblSource and at the end of the connection label.
constexpr TIpAddress kPeerIp{{192, 168, 10, 20}};

// Builds the receiver form on a fake capture access with the configuration opened by the base
// fixture, plus the view bound to it; teardown releases them in reverse order and uninstalls the
// program log before destroying it.
class ReceiverViewTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    access_->Dispatch().SetOwnMac(kOwnMac);
    OpenConf();
    form_ = std::make_unique<TFormReceivePkts>(services_, *access_, *conf_, settings_, runner_, determine_);
    view_ = std::make_unique<FormReceivePktsView>(*form_);
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    conf_.reset();
    access_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ConfiguredWindowTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }
  // An absent label yields "<missing>", so a wrong widget name fails the text comparison instead
  // of dereferencing null.
  QString Text(const char* name) const {
    const auto* label = Widget<QLabel>(name);
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
  }
  // Feeds one frame record from the peer straight into the form, bypassing capture. SendTime is
  // ReceiveTime - delay - 1; e.g. 1000 and 12 give 987, and the expected minimum delay of 12 shows
  // that this gap is read as a delay of 12.
  void Feed(uint32_t number, bool own = false, uint32_t receiveTime = 0, uint32_t delay = 0) {
    TFrameRecord r;
    r.SourceMac = kPeerMac;
    r.SourceIp = kPeerIp;
    r.FrameNumber = number;
    r.OriginatorMac = own ? kOwnMac : kPeerMac;
    r.ReceiveTime = receiveTime;
    r.SendTime = receiveTime - delay - 1;
    r.WireLength = r.FrameLengthField = 214;
    form_->ProcessFrameRecord(r);
  }

  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<FakeCaptureAccess> access_;
  TSequenceRunnerState runner_;
  TDetermineDelayState determine_;
  std::unique_ptr<TFormReceivePkts> form_;
  std::unique_ptr<FormReceivePktsView> view_;
};

TEST_F(ReceiverViewTest, EveryControlHasItsWidget) {
  // The two gauges are progress bars, bound like every other control.
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(',').toStdString();
  ASSERT_NE(Widget<QProgressBar>("GaugeReceived"), nullptr);
  ASSERT_NE(Widget<QProgressBar>("GaugeIntervalReceived"), nullptr);
  EXPECT_EQ(Widget<QProgressBar>("GaugeReceived")->maximum(), 100);
  EXPECT_NE(view_->findChild<QAction*>("MenuItemLogFrameNumbers"), nullptr);
}

TEST_F(ReceiverViewTest, FedRecordsShowInTheLabels) {
  form_->Show();
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->windowTitle(), "Corvameter Packet Receiver");
  EXPECT_EQ(Text("LblReceiverState"), "--- Inactive ---");
  EXPECT_TRUE(Widget<QCheckBox>("CheckBoxEcho")->isChecked());

  Widget<QPushButton>("BtnStartReceive")->click();
  EXPECT_TRUE(form_->Running());
  EXPECT_EQ(Text("LblReceiverState"), "--- Receiver active ---");
  EXPECT_FALSE(Widget<QPushButton>("BtnStartReceive")->isEnabled());
  EXPECT_TRUE(Widget<QPushButton>("BtnStopReceive")->isEnabled());

  // Frames 0..9 with 4 and 7 missing; frames 1, 2 and 3 are own frames that came back.
  Feed(0);  // names the source
  Feed(0);
  Feed(1, true, 1000, 12);
  Feed(2, true, 1020, 18);
  Feed(3, true, 1040, 15);
  for (const uint32_t n : {5u, 6u, 8u, 9u}) Feed(n);
  // Last frame length and echoed count come from the fake's dispatcher and switches, not from the
  // fed records.
  access_->Dispatch().LastFrameLength = 214;
  access_->Switches().Reception.EchoedFrames = 5;
  // One second on the fake clock lets the display tick run and copy the counts into the labels.
  time_.Advance(1000);

  EXPECT_EQ(Text("LblFramesReceived"), "7");
  EXPECT_EQ(Text("LblFramesLost"), "2");
  EXPECT_EQ(Text("LblMaxLostInARow"), "1");
  EXPECT_EQ(Text("LblLastFrameNumber"), "9");
  EXPECT_EQ(Text("LblLastFrameLength"), "214");
  EXPECT_EQ(Text("LblEchoedFrames"), "5");
  EXPECT_EQ(Text("LblSource"), "192.168.10.20");
  EXPECT_EQ(Text("LblFramesThisTick"), "9");
  // The own frames carry delays 12, 18 and 15: last 15, minimum 12, maximum 18, average
  // (12+18+15)/3 = 15.
  EXPECT_EQ(Text("LblLastDelay"), "15");
  EXPECT_EQ(Text("LblMinDelay"), "12");
  EXPECT_EQ(Text("LblMaxDelay"), "18");
  EXPECT_EQ(Text("LblAvgDelay"), "15");
  EXPECT_EQ(Text("LblConnection"), "2 Packets 02000000000A <--> 020000000001 (192.168.10.20)");
  // 7 of 9 fed records is 77.8 %, shown rounded as 78.
  EXPECT_EQ(Widget<QProgressBar>("GaugeReceived")->value(), 78);  // 7 of 9

  // With the first second this makes 10 s on the clock, which closes the interval shown as
  // 10:00:00 - 10:00:10.
  time_.Advance(9000);  // the interval of 10 s closes
  EXPECT_EQ(Text("LblInterval"), "10:00:00 - 10:00:10");
  EXPECT_EQ(Text("LblIntervalReceived"), "7");
  EXPECT_EQ(Text("LblIntervalLost"), "2");
  EXPECT_EQ(Text("LblIntervalMaxJitter"), "3");
  EXPECT_EQ(Widget<QProgressBar>("GaugeIntervalReceived")->value(), 78);

  view_->resize(view_->sizeHint());
  const QImage shot = view_->grab().toImage();
  // When CORV_SCREENSHOT_DIR is set and not empty, receiver.png goes there; otherwise it goes to
  // the test's temp folder.
  const char* dir = std::getenv("CORV_SCREENSHOT_DIR");
  const std::string path = (dir != nullptr && *dir != 0 ? std::string(dir) + "/" : TempPath("")) + "receiver.png";
  EXPECT_TRUE(shot.save(QString::fromStdString(path)));
  // Loading the file back checks that a readable image was written, not only that save returned
  // true.
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());

  // Closing the window stops the receiver.
  view_->close();
  EXPECT_FALSE(form_->Visible());
  EXPECT_FALSE(form_->Running());
  // The fake access's counting switch must be off too, not just the form's running state.
  EXPECT_FALSE(access_->Switches().Counting.load());
  EXPECT_EQ(Text("LblReceiverState"), "--- Inactive ---");
}

}  // namespace
}  // namespace corv::testing
