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

#include "common/ui/form_binder.h"
#include "single/echo_station_fixture.h"
#include "single/ui/form_determine_delay_view.h"

namespace corv::testing {
namespace {

constexpr TMacAddress kPeerMac = kEchoTestPeerMac;

class DetermineDelayViewTest : public EchoStationTest {
 protected:
  void SetUp() override {
    EchoStationTest::SetUp();
    view_ = std::make_unique<FormDetermineDelayView>(tests_->DetermineDelayWindow);
  }
  void TearDown() override {
    view_.reset();
    EchoStationTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }
  QString Text(const char* name) const {
    const auto* label = Widget<QLabel>(name);
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
  }

  std::unique_ptr<FormDetermineDelayView> view_;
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
