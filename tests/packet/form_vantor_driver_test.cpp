// The interface status window in virtual time: its statistics, its status texts and
// opening the adapter on demand (here with adapters that cannot be opened; the lab
// opens real ones).
#include "packet/form_vantor_driver.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame_maker.h"
#include "packet/form_ndis_log.h"
#include "packet/snoop_adapter.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

const TMacAddress kOwn{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
const TMacAddress kPeer{{0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};

// Each test gets a window driver wired to an adapter that cannot be opened, its own frame queues
// and a shared TCaptureSwitches, with kOwn set as the station's address.
class VantorDriverTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The adapter list names corvnosuch0, so an open attempt fails with the invalid-name error
    // checked in AFailedOpenLeavesTheAdapterClosedButInstallsTheDispatch.
    adapter_ = std::make_unique<TFormSnoopAdapter>(services_, ndisLog_, TAdapterList{{"corvnosuch0"}, {""}, true, ""});
    queues_ = std::make_unique<TFrameQueues>();
    driver_ = std::make_unique<TFormVantorDriver>(services_, *adapter_, *queues_, links_);
    driver_->SetOwnMac(kOwn);
  }
  // Destroys the driver before the base fixture's TearDown runs; member destruction alone would
  // only happen after it.
  void TearDown() override {
    driver_.reset();
    ServicesTest::TearDown();
  }
  // Delivers count copies of one 120-byte raw test frame sent by kPeer; with broadcast set, the
  // destination is the broadcast address, which the driver counts as a broadcast.
  void FeedFrames(int count, bool broadcast = false) {
    const auto frame = RawTestFrame(Spec(broadcast ? BroadcastMac : kOwn, kPeer, kPeer, 1, 0, 120));
    for (int i = 0; i < count; ++i) Deliver(*driver_, frame);
  }

  // Members are built in declaration order, so the log and the switches exist before adapter_ and
  // driver_ are made from them in SetUp.
  TFormNDISLog ndisLog_{time_};
  TCaptureSwitches links_;
  std::unique_ptr<TFormSnoopAdapter> adapter_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TFormVantorDriver> driver_;
};

TEST_F(VantorDriverTest, StartsClosedWithItsCaption) {
  EXPECT_EQ(driver_->Caption(), "Vantor NDIS Driver");
  EXPECT_FALSE(driver_->AdapterOpen());
  EXPECT_EQ(driver_->LblAdapterState.Caption(), "Adapter closed");
  EXPECT_EQ(driver_->LblAdapterState.Color(), ClGreen);
  EXPECT_TRUE(driver_->IgnoreOwnFrames);
  EXPECT_FALSE(driver_->WaitingForArp);
}

// Worked numbers: 1234 plus 7 frames in one 3 s period give 1241 / 3 = 413.67, shown as 413.7, and
// 7 / 3 broadcasts show as 2.3. The total 50 + 1241 = 1291 includes the frames fed before Show.
// Nothing changes at 2999 ms, because the labels refresh only when a whole period has passed.
TEST_F(VantorDriverTest, ShowingRefreshesAtOnceAndThenEveryThreeSeconds) {
  FeedFrames(50);  // before the window is shown: not part of its first period
  driver_->Show();
  EXPECT_EQ(driver_->LblPacketsPerSecond.Caption(), "0.0");
  EXPECT_EQ(driver_->LblFramesTotal.Caption(), "50");
  EXPECT_EQ(driver_->LblLastFrameLength.Caption(), "120");

  FeedFrames(1234);
  FeedFrames(7, true);
  time_.Advance(2999);
  EXPECT_EQ(driver_->LblPacketsPerSecond.Caption(), "0.0");
  time_.Advance(1);
  EXPECT_EQ(driver_->LblPacketsPerSecond.Caption(), "413.7");  // 1241 frames in 3 s
  EXPECT_EQ(driver_->LblBroadcastsPerSecond.Caption(), "2.3");
  EXPECT_EQ(driver_->LblFramesTotal.Caption(), "1291");
  EXPECT_EQ(driver_->FramesInPeriod, 0u);
  EXPECT_EQ(driver_->BroadcastsInPeriod, 0u);
  EXPECT_EQ(driver_->BroadcastsSinceStart, 7u);  // the receiver's counters are not the window's

  time_.Advance(3000);
  EXPECT_EQ(driver_->LblPacketsPerSecond.Caption(), "0.0");

  driver_->Hide();
  FeedFrames(30);
  time_.Advance(9000);
  EXPECT_EQ(driver_->LblFramesTotal.Caption(), "1291");  // no refresh while hidden
  EXPECT_EQ(driver_->FramesInPeriod, 30u);
}

// Ten frames are queued before any take, so the peak waiting count is 10 and shows as 11, and four
// takes leave 6 waiting. The unused file queue has a peak of 0 and so shows an empty caption.
TEST_F(VantorDriverTest, QueueFiguresShowTheHighestWaitingCountPlusOneOnlyAboveZero) {
  driver_->Show();
  EXPECT_EQ(driver_->LblFrameQueueMostWaiting.Caption(), "");
  links_.Counting = true;
  FeedFrames(10);
  TFrameRecord record;
  for (int i = 0; i < 4; ++i) queues_->TakeFrameRecord(record);
  time_.Advance(3000);
  EXPECT_EQ(driver_->LblFrameQueueAccepted.Caption(), "10");
  EXPECT_EQ(driver_->LblFrameQueueDropped.Caption(), "0");
  EXPECT_EQ(driver_->LblFrameQueueWaiting.Caption(), "6");
  EXPECT_EQ(driver_->LblFrameQueueMostWaiting.Caption(), "11");
  EXPECT_EQ(driver_->LblEchoQueueAccepted.Caption(), "10");  // echo is on by default
  EXPECT_EQ(driver_->LblEchoQueueMostWaiting.Caption(), "11");
  EXPECT_EQ(driver_->LblFileQueueAccepted.Caption(), "0");
  EXPECT_EQ(driver_->LblFileQueueMostWaiting.Caption(), "");
}

TEST_F(VantorDriverTest, TheStatusLineTellsWhatTheInterfaceDoes) {
  struct Case {
    const char* what;
    bool open, arp, receiving;
    const char* text;
    Rgb color;
  };
  driver_->Show();
  // Each case advances a full period so the timer refreshes the labels. The cases show that a
  // closed adapter blanks the line and that WaitingForArp wins over Counting.
  for (const Case c : {Case{"closed", false, true, true, "", DefaultColor},
                       Case{"waiting for ARP", true, true, true, "Waiting for ARP reply", ClBlue},
                       Case{"receiving", true, false, true, "Waiting for Corv Packets", ClYellow},
                       Case{"idle", true, false, false, "Receiver Closed", DefaultColor}}) {
    SCOPED_TRACE(c.what);
    links_.Adapter.AdapterOpen = c.open;
    driver_->WaitingForArp = c.arp;
    links_.Counting = c.receiving;
    time_.Advance(3000);
    EXPECT_EQ(driver_->LblStatus.Caption(), c.text);
    EXPECT_EQ(driver_->LblStatus.Color(), c.color);
    EXPECT_EQ(driver_->LblAdapterState.Caption(), c.open ? "Adapter open" : "Adapter closed");
    EXPECT_EQ(driver_->LblAdapterState.Color(), c.open ? ClRed : ClGreen);
  }
  // The last case left the shared switch open; this sets it back to closed.
  links_.Adapter.AdapterOpen = false;
}

// Closing through the button hides the window, stops the 3000 ms statistics timer and clears
// InterfaceStatusShown.
TEST_F(VantorDriverTest, HidingStopsTheRefreshAndClearsTheMenuCheckMark) {
  links_.InterfaceStatusShown = true;
  driver_->Show();
  ASSERT_NE(driver_->TimerStatistics(), nullptr);
  EXPECT_TRUE(driver_->TimerStatistics()->Active());
  EXPECT_EQ(driver_->TimerStatistics()->Interval(), 3000u);
  driver_->BtnClose.Click();
  EXPECT_FALSE(driver_->Visible());
  EXPECT_FALSE(driver_->TimerStatistics()->Active());
  EXPECT_FALSE(links_.InterfaceStatusShown);
}

// The three frames fed before the attempt no longer count afterwards: FramesTotal is 0 although
// the open fails. The capture callback, read timeout and flags are still set on the snoop object.
TEST_F(VantorDriverTest, AFailedOpenLeavesTheAdapterClosedButInstallsTheDispatch) {
  FeedFrames(3);
  adapter_->LinkSpeed = 0;
  EXPECT_FALSE(driver_->OpenVantorAdapter());
  EXPECT_FALSE(driver_->AdapterOpen());
  EXPECT_EQ(adapter_->Snoop.OnCapture(), driver_.get());
  EXPECT_EQ(adapter_->Snoop.ReadTimeOut(), 1);
  EXPECT_EQ(adapter_->Snoop.Flags() & 1u, 0u);  // not promiscuous
  EXPECT_EQ(adapter_->Snoop.LastError(), "Snoop Error: Invalid AdapterName");
  EXPECT_EQ(driver_->FramesTotal, 0u);
  EXPECT_EQ(driver_->LinkSpeedMbit(), 0.0);
  EXPECT_EQ(driver_->LblAdapterState.Caption(), "Adapter closed");
  EXPECT_FALSE(driver_->CheckIfOpenVantorAdapter());
}

// Sending through an adapter that cannot be opened leaves no trace: no log line, the log window
// stays hidden and no message is shown.
TEST_F(VantorDriverTest, AFrameIsDroppedSilentlyWhenTheAdapterCannotBeOpened) {
  const auto frame = RawTestFrame(Spec(kPeer, kOwn, kOwn, 1, 0, 64));
  driver_->SendPacket(frame.data(), frame.size());
  EXPECT_TRUE(ndisLog_.MemoNDISLog.Lines().empty());
  EXPECT_FALSE(ndisLog_.Visible());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

}  // namespace
}  // namespace corv::testing
