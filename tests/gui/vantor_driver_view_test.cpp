// The interface status window on screen: every control has its widget, and the figures
// the dispatch counts appear in the window as the refresh timer runs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <memory>

#include "common/ui/form_binder.h"
#include "frames/test_frame.h"
#include "packet/form_frame_num_log.h"
#include "packet/form_ndis_log.h"
#include "packet/snoop_adapter.h"
#include "packet/ui/form_frame_num_log_view.h"
#include "packet/ui/form_ndis_log_view.h"
#include "packet/ui/form_vantor_driver_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class VantorDriverViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The adapter writes its interface errors into the fixture's interface log, as the last test
    // shows.
    adapter_ = std::make_unique<TFormSnoopAdapter>(services_, ndisLog_, TAdapterList{{}, {}, true, ""});
    queues_ = std::make_unique<TFrameQueues>();
    driver_ = std::make_unique<TFormVantorDriver>(services_, *adapter_, *queues_, links_);
    view_ = std::make_unique<FormVantorDriverView>(*driver_);
  }
  void TearDown() override {
    // Only the view and the driver are released here; the queues, the adapter, the switches and
    // the log go with the fixture's members afterwards, in reverse order of declaration.
    view_.reset();
    driver_.reset();
    ServicesTest::TearDown();
  }
  QString Text(const char* name) const {
    const auto* label = view_->findChild<QLabel*>(QString::fromLatin1(name));
    // The placeholder text makes a missing label fail the comparison instead of dereferencing
    // null.
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
  }
  // A test frame of 100 bytes from a peer, as the capture thread hands it over.
  void Capture(int count, bool broadcast = false) {
    std::vector<uint8_t> frame(TestFrameBufferSize, 0);
    for (int i = 0; i < 6; ++i) {
      // Bytes 0 to 5 are the destination, all 0xFF for a broadcast and 0x02 otherwise; bytes 6 to
      // 11 are the source, 0x04.
      frame[i] = broadcast ? 0xFF : 0x02;
      frame[6 + i] = 0x04;
    }
    BuildTestFrame(frame, TMacAddress{{4, 4, 4, 4, 4, 4}}, false, "", 0, 0xAA);
    SetFrameLength(frame, 100);
    // The span points into frame, so each frame number written below changes what the next capture
    // sees.
    const TCapturedFrame captured{std::span<const uint8_t>(frame.data(), 100), 100, {}};
    for (int i = 0; i < count; ++i) {
      // Within each call the frames are numbered from 0 upward.
      SetFrameNumber(frame, static_cast<uint32_t>(i));
      driver_->SnoopCorvCapture(nullptr, captured);
    }
  }

  TFormNDISLog ndisLog_{time_};
  TCaptureSwitches links_;
  std::unique_ptr<TFormSnoopAdapter> adapter_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TFormVantorDriver> driver_;
  std::unique_ptr<FormVantorDriverView> view_;
};

TEST_F(VantorDriverViewTest, EveryControlHasItsWidget) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(",").toStdString();
  FormNDISLogView ndisView(ndisLog_);
  EXPECT_TRUE(ndisView.Binder().Unbound().isEmpty());
  TFormFrameNumLog frameNumLog(dialogs_);
  FormFrameNumLogView frameNumView(frameNumLog);
  EXPECT_TRUE(frameNumView.Binder().Unbound().isEmpty());
}

TEST_F(VantorDriverViewTest, TheWindowShowsLiveFiguresEveryThreeSeconds) {
  links_.Counting = true;
  links_.Adapter.AdapterOpen = true;  // as after an open; the status line reads the flags
  driver_->Show();
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->windowTitle(), "Vantor NDIS Driver");
  EXPECT_EQ(Text("LblStatus"), "Waiting for Corv Packets");
  EXPECT_EQ(Text("LblAdapterState"), "Adapter open");

  // Each period captures 300 times its number of frames plus three broadcasts, then three seconds
  // pass; for period 2 that gives (600 + 3) / 3 = 201.0 packets per second and 3 / 3 = 1.0
  // broadcasts per second.
  for (int period = 1; period <= 3; ++period) {
    SCOPED_TRACE(period);
    Capture(300 * period);
    Capture(3, true);
    TFrameRecord record;
    // Draining the frame queue before the refresh makes the waiting count 0.
    while (queues_->TakeFrameRecord(record)) {
    }
    time_.Advance(3000);
    EXPECT_EQ(Text("LblPacketsPerSecond"), QString::number((300 * period + 3) / 3.0, 'f', 1));
    EXPECT_EQ(Text("LblBroadcastsPerSecond"), "1.0");
    EXPECT_EQ(Text("LblLastFrameLength"), "100");
    EXPECT_EQ(Text("LblFrameQueueWaiting"), "0");
  }
  // There are 300 + 600 + 900 unicast frames and three broadcasts in each of the three periods,
  // 1809 in all.
  EXPECT_EQ(Text("LblFramesTotal"), QString::number(300 + 600 + 900 + 9));
  EXPECT_EQ(Text("LblFrameQueueAccepted"), QString::number(300 + 600 + 900 + 9));
  EXPECT_EQ(Text("LblFrameQueueMostWaiting"), "904");
  EXPECT_EQ(Text("LblEchoQueueAccepted"), "1809");  // echo is on and nobody sends them back here
  EXPECT_EQ(Text("LblEchoQueueDropped"), "0");

  // Closing the window hides the driver and stops its statistics timer.
  view_->close();
  EXPECT_FALSE(driver_->Visible());
  EXPECT_FALSE(driver_->TimerStatistics()->Active());
  links_.Adapter.AdapterOpen = false;
}

TEST_F(VantorDriverViewTest, TheInterfaceErrorLogShowsItsLines) {
  FormNDISLogView ndisView(ndisLog_);
  // Reporting an error makes the log window visible by itself; the line starts with the time from
  // the fixture's clock.
  adapter_->ReportInterfaceError("SendPacket", "Couldn\u00B4t send Packet");
  EXPECT_TRUE(ndisView.isVisible());
  const auto* memo = ndisView.findChild<QPlainTextEdit*>("MemoNDISLog");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("10:00:00 : Error in SendPacket : Couldn\u00B4t send Packet"));
}

}  // namespace
}  // namespace corv::testing
