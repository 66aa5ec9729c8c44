// The minimal-delay test on screen, opened modally from the sender's button as the user
// does: every control has its widget, a series against an echoing station runs from
// the Start button to its result, and closing the window hands the result to the
// sender, which stores the station's limit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "common/help.h"
#include "common/ui/form_binder.h"
#include "config/form_conf.h"
#include "config/program_folders.h"
#include "packet/frame_maker.h"
#include "results/program_log.h"
#include "single/fake_capture_access.h"
#include "single/single_tests.h"
#include "single/ui/form_determine_delay_view.h"
#include "support/services_fixture.h"
#include "support/test_settings.h"

namespace corv::testing {
namespace {

constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0B}};

class DetermineDelayViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    UseTestSettings(TempPath(""), folders_, settings_, classes_);
    log_ = std::make_unique<ProgramLog>(TempPath(""));
    InstallProgramLog(log_.get());
    SetMainStatusSink([](const std::string&) {});
    access_ = std::make_unique<FakeCaptureAccess>(time_);
    access_->Dispatch().SetOwnMac(kOwnMac);
    conf_ = std::make_unique<TFormConf>(settings_, folders_);
    local_ = std::make_unique<TLocalNetwork>(access_->Links().Network);
    local_->OwnMac = kOwnMac;
    tests_ = std::make_unique<TSingleTests>(*access_, *conf_, settings_, *local_, TempPath(""));
    tests_->Sender.UseWindowThreadPacing(true);
    tests_->Sender.SetCalibrationLoops(10000);
    tests_->Sender.Show();  // the model only: the button is on the sender's window
    tests_->Sender.RadioGroupTypeOfDestination.SetItemIndex(0);
    tests_->Sender.RadioGroupTypeOfDestinationClick();
    tests_->Sender.ComboBoxDestMACAddr.SetText(MacToText(kPeerMac));
    view_ = std::make_unique<FormDetermineDelayView>(tests_->DetermineDelayWindow);
    // The echoing station: every frame comes back with the addresses exchanged.
    echo_ = time_.CreateTimer(1, [this] {
      const auto sent = access_->Sent();
      access_->ClearSent();
      for (const auto& frame : sent) {
        std::vector<uint8_t> bytes = frame.Bytes;
        std::swap_ranges(bytes.begin(), bytes.begin() + 6, bytes.begin() + 6);
        Deliver(access_->Dispatch(), bytes);
      }
    });
    echo_->Start();
  }
  void TearDown() override {
    echo_.reset();
    view_.reset();
    tests_.reset();
    local_.reset();
    conf_.reset();
    access_.reset();
    SetMainStatusSink({});
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }
  QString Text(const char* name) const {
    const auto* label = Widget<QLabel>(name);
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
  }

  ProgramFolders folders_;
  TSettings settings_;
  TDistributionClasses classes_;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<FakeCaptureAccess> access_;
  std::unique_ptr<TFormConf> conf_;
  std::unique_ptr<TLocalNetwork> local_;
  std::unique_ptr<TSingleTests> tests_;
  std::unique_ptr<FormDetermineDelayView> view_;
  std::unique_ptr<Timer> echo_;
};

TEST_F(DetermineDelayViewTest, EveryControlHasItsWidget) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(",").toStdString();
}

TEST_F(DetermineDelayViewTest, ASeriesRunsInTheModalWindowAndItsResultIsStored) {
  TFormDetermineDelay& form = tests_->DetermineDelayWindow;
  bool seenModal = false;
  QString memoAtEnd;
  QTimer::singleShot(0, view_.get(), [&] {
    seenModal = view_->isVisible() && view_->isModal();
    EXPECT_EQ(Text("LblEchoStation").toStdString(), "MAC-Address of echoing station: " + MacToText(kPeerMac));
    EXPECT_EQ(Text("LblResultDelay"), "-- -- --");
    EXPECT_FALSE(Widget<QPushButton>("BitBtnStopTest")->isEnabled());
    form.RadioGroupTestMode.SetItemIndex(static_cast<int>(TDetermineDelayMode::DecreaseDelay));
    form.SpinEditStartSendDelay.SetValue(50);
    Widget<QPushButton>("BitBtnStartTest")->click();
    EXPECT_TRUE(form.SeriesRunning());
    EXPECT_TRUE(Widget<QPushButton>("BitBtnStopTest")->isEnabled());
    for (int s = 0; s < 300 && form.SeriesRunning(); ++s) time_.Advance(1000);
    EXPECT_FALSE(form.SeriesRunning());
    EXPECT_EQ(Text("LblResultDelay"), "1");
    EXPECT_EQ(Text("LblResultPacketLength"), "100");
    memoAtEnd = Widget<QPlainTextEdit>("MemoStatus")->toPlainText();
    view_->resize(view_->sizeHint());
    const QImage shot = view_->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(TempPath("determine_delay.png")));
    Widget<QPushButton>("BitBtnClose")->click();
  });
  // Should the window not close, the modal loop must still end.
  QTimer::singleShot(60000, view_.get(), [&] { form.Hide(); });

  tests_->Sender.BtnDetermineMinDelay.Click();  // returns when the window is closed

  EXPECT_TRUE(seenModal);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(view_->isVisible());
  EXPECT_TRUE(memoAtEnd.contains(QStringLiteral(" : Starting Test with 50msec Delay and 100 Byte Packets\n")));
  EXPECT_TRUE(memoAtEnd.endsWith(QStringLiteral(" : Delay: 1 ; Packetlength: 100 Test finished.")))
      << memoAtEnd.toStdString();
  EXPECT_EQ(ReadFile(TempPath("ADDR-LIM.TXT")), MacToText(kPeerMac) + " MinDelay: 1MaxPacketLength: 100\r\n");
  EXPECT_EQ(tests_->Sender.BtnSetModeForPktReceiver.Caption(), "Set Limit: 1 ms.");
}

}  // namespace
}  // namespace corv::testing
