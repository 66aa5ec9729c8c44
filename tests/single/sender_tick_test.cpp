// The send tick in virtual time (send timer on the window thread): stop-after count,
// fixed and random bursts, simulated loss, file frames, the loopback path and the
// display tick.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>

#include "sender_fixture.h"

namespace corv::testing {
namespace {

using SenderTickTest = SenderTest;

// With stop-after set to ten, the count includes the start frame: the run sends frames[0] as the
// start frame and then data frames numbered 0 to 8, and then stops by itself.
TEST_F(SenderTickTest, StopAfterTenSendsTheStartFrameAndNineDataFrames) {
  UseMacDestination();
  form_->CheckBoxStopAfterxPackets.SetChecked(true);
  form_->EditStopPacketsCount.SetText("10");
  form_->SpinEditSendDelay.SetValue(10);
  StartAndArm();
  // At a 10 ms delay one virtual second is about a hundred send ticks, far more than ten, so only
  // the stop-after count can end the run here.
  time_.Advance(1000);

  EXPECT_FALSE(form_->SenderRunning());
  const auto frames = SentFrames();
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_TRUE(frames[0].Start);
  // Each data frame's number is one less than its index, because index 0 holds the start frame;
  // each carries the 100-byte length set up by UseMacDestination in both its length field and its
  // wire length.
  for (uint32_t i = 1; i < frames.size(); ++i) {
    EXPECT_FALSE(frames[i].Start);
    EXPECT_EQ(frames[i].Number, i - 1);
    EXPECT_EQ(frames[i].LengthField, 100);
    EXPECT_EQ(frames[i].WireLength, 100u);
  }
  EXPECT_TRUE(Logged("Sender_Status", "Sender stopped."));
  // The automatic stop undoes the start: it clears the sending switch, closes the adapter and puts
  // the window back into its idle state.
  EXPECT_FALSE(access_->Switches().Sending.load());
  EXPECT_FALSE(access_->AdapterOpen());
  EXPECT_TRUE(form_->BtnStartSEND.Enabled());
  EXPECT_EQ(form_->LblSenderState.Caption(), "--- Inactive ---");
}

// The burst count and the send delay are read anew on each tick, so changing them while the run is
// going takes effect without a restart.
TEST_F(SenderTickTest, FixedBurstSendsTheCountEveryTickAndFollowsChangesWhileSending) {
  UseMacDestination();
  form_->SpinEditBurstCount.SetValue(3);
  form_->SpinEditGap.SetValue(0);
  form_->SpinEditSendDelay.SetValue(20);
  StartAndArm();
  // ClearSent drops the start frame and anything sent while arming, so only the ticks counted
  // below remain.
  access_->ClearSent();
  time_.Advance(100);  // five ticks
  // 100 ms at a 20 ms delay is five ticks of three frames each, giving 15.
  EXPECT_EQ(access_->SentCount(), 15u);
  form_->SpinEditBurstCount.SetValue(1);
  form_->SpinEditSendDelay.SetValue(50);
  access_->ClearSent();
  // After the change, 200 ms at a 50 ms delay is four ticks of one frame each, giving 4.
  time_.Advance(200);
  EXPECT_EQ(access_->SentCount(), 4u);
  form_->BtnStopSENDClick();
}

TEST_F(SenderTickTest, RandomBurstTwoToFiveSendsTwoThreeOrFour) {
  UseMacDestination();
  // Item index 1 picks the random burst size between the min and max spin boxes.
  form_->RadioGroupBurst.SetItemIndex(1);
  form_->SpinEditBurstCountMin.SetValue(2);
  form_->SpinEditBurstCountMax.SetValue(5);
  form_->SpinEditGap.SetValue(0);
  StartAndArm();
  std::set<std::size_t> sizes;
  // The send timer handler is called directly, so each call is one tick and its burst size is the
  // change in the sent count. Over 300 ticks the set must be exactly {2, 3, 4}, so the maximum of
  // 5 is never drawn.
  for (int tick = 0; tick < 300; ++tick) {
    const std::size_t before = access_->SentCount();
    form_->HrTimerSendTimer();
    sizes.insert(access_->SentCount() - before);
  }
  EXPECT_EQ(sizes, (std::set<std::size_t>{2, 3, 4}));
  form_->BtnStopSENDClick();
}

// Raising the minimum above the maximum lifts the maximum to it, and lowering the maximum below
// the minimum pulls the minimum down, so min never exceeds max.
TEST_F(SenderTickTest, BurstLimitsPushEachOther) {
  form_->SpinEditBurstCountMin.SetValue(7);
  EXPECT_EQ(form_->SpinEditBurstCountMax.Value(), 7);
  form_->SpinEditBurstCountMax.SetValue(3);
  EXPECT_EQ(form_->SpinEditBurstCountMin.Value(), 3);
}

TEST_F(SenderTickTest, SimulatedLossKeepsTheNumbersAndSendsAbout445In500) {
  UseMacDestination();
  conf_->SpinEditSimulateMissingPacketsPercentage.SetValue(10);
  form_->SpinEditGap.SetValue(0);
  StartAndArm();
  EXPECT_TRUE(
      Logged("Prg_Warning",
             "You have set up in the configuration to drop 10% packets! - Receiver will detect missing packets."));
  access_->ClearSent();
  constexpr int kTicks = 10000;
  // Ten thousand direct ticks with a burst of one and no gap give one data frame per tick.
  for (int tick = 0; tick < kTicks; ++tick) form_->HrTimerSendTimer();
  const auto frames = SentFrames();
  // 445/500 = 0.89; the bound is five standard deviations of the binomial count.
  EXPECT_NEAR(static_cast<double>(frames.size()), kTicks * 0.89, 160.0);
  bool gap = false;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    // A frame kept back by the loss still uses up its number, so the sent numbers rise strictly
    // and at least one step jumps by more than one.
    ASSERT_GT(frames[i].Number, frames[i - 1].Number);
    gap = gap || frames[i].Number > frames[i - 1].Number + 1;
  }
  EXPECT_TRUE(gap);
  // All 10000 ticks used a number whether their frame went out or not, so the next number is
  // exactly the tick count.
  EXPECT_EQ(form_->NextFrameNumber(), static_cast<uint32_t>(kTicks));
  form_->BtnStopSENDClick();
}

// The send time in microseconds is kept for each data frame that went to the adapter,
// under its number and the millisecond counter it carries; a frame the simulated loss
// kept back leaves nothing.
TEST_F(SenderTickTest, EachFrameSentLeavesItsSendTimeInMicroseconds) {
  TSendTimes times;
  // The run gets a pointer to this local table, so the table has to outlive every send the run can
  // make.
  form_->Run().SetSendTimes(&times);
  UseMacDestination();
  conf_->SpinEditSimulateMissingPacketsPercentage.SetValue(30);
  form_->SpinEditGap.SetValue(0);
  form_->SpinEditSendDelay.SetValue(1000);  // the timer's own first tick comes after the 200 below
  StartAndArm();
  access_->ClearSent();
  // The real-time readings before and after the loop bound every recorded send time.
  const uint64_t before = RealTimeMicroseconds();
  for (int tick = 0; tick < 200; ++tick) {
    form_->HrTimerSendTimer();
    time_.Advance(1);  // every tick its own millisecond counter
  }
  const uint64_t after = RealTimeMicroseconds();
  form_->BtnStopSENDClick();

  std::set<uint32_t> sentNumbers;
  uint64_t previous = 0;
  for (const auto& f : access_->Sent()) {
    const uint32_t number = ReadFrameNumber(f.Bytes, 0).value();
    // Each frame on the wire is looked up by the number and the millisecond counter read back from
    // its own bytes.
    const std::optional<uint64_t> at = times.Find(number, ReadSendTime(f.Bytes, 0).value(), after);
    ASSERT_TRUE(at.has_value()) << "frame " << number;
    EXPECT_GE(*at, before);
    EXPECT_LE(*at, after);
    EXPECT_GE(*at, previous);  // in the order they went out
    previous = *at;
    sentNumbers.insert(number);
  }
  // With 30% loss over 200 frames about 140 are expected, so these bounds only check that some
  // frames were dropped and most were not.
  ASSERT_LT(sentNumbers.size(), 200u);  // the loss kept some back
  ASSERT_GT(sentNumbers.size(), 100u);
  // The frames kept back: the counter they were stamped with was that of their tick.
  const uint32_t firstMs = time_.Milliseconds() - 200;
  for (uint32_t n = 0; n < 200; ++n) {
    if (sentNumbers.count(n) == 0) {
      EXPECT_EQ(times.Find(n, firstMs + n, after), std::nullopt) << "frame " << n;
    }
  }
}

TEST_F(SenderTickTest, FileFramesCarryTheFileInOrderAndTheLastHasCountZero) {
  std::string content;
  // 2500 bytes of a repeating alphabet make any reordering or missing piece show up in the
  // comparison.
  for (int i = 0; i < 2500; ++i) content += static_cast<char>('A' + i % 26);
  const std::string path = TempPath("transfer-file.bin");
  WriteFile(path, content);
  // With a 1000-byte frame each file frame carries 905 file bytes, so 2500 bytes split into 905 +
  // 905 + 690.
  UseMacDestination(1000);
  form_->RadioGroupPacketDataMode.SetItemIndex(1);
  form_->SetTransferFile(path);
  form_->SpinEditSendDelay.SetValue(10);
  std::vector<std::string> status;
  const int subscription = form_->Subscribe([&](Control* c, ControlChange, int) {
    if (c == &form_->StatusBar) status.push_back(form_->StatusBar.Caption());
  });
  form_->BtnStartSENDClick();
  ASSERT_TRUE(form_->SenderRunning()) << form_->LastSenderError();
  EXPECT_EQ(form_->StatusBar.Caption(), "Starting to send File transfer-file.bin");
  // Waiting StartDelayFileMs plus 200 ms at a 10 ms delay leaves enough ticks for all five frames.
  time_.Advance(TFormSENDPkts::StartDelayFileMs + 200);

  const auto sent = access_->Sent();
  ASSERT_EQ(sent.size(), 5u);  // start, 905 + 905 + 690 bytes, the end
  EXPECT_EQ(ReadTransferFileName(sent[0].Bytes).View(), "transfer-file.bin");
  EXPECT_EQ(ReadTransferFileSize(sent[0].Bytes), 2500u);
  std::string received;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    const auto& bytes = sent[i].Bytes;
    EXPECT_EQ(ReadFrameNumber(bytes, 0), i - 1);
    EXPECT_EQ(ReadTransferFileName(bytes).View(), "transfer-file.bin");
    const auto part = ReadFilePart(bytes);
    received.append(part.begin(), part.end());
  }
  // The end of the file is marked by a final frame whose file-part length is zero; its empty part
  // adds nothing to the received text.
  EXPECT_EQ(ReadFilePartLength(sent.back().Bytes), 0);
  EXPECT_EQ(received, content);
  EXPECT_EQ(form_->StatusBar.Caption(), "Finished sending File transfer-file.bin");
  form_->Unsubscribe(subscription);
  // The first and last captions recorded are the starting and finished messages checked above. The
  // ones in between are one per frame with file data, showing cumulative byte counts of 905, 1810
  // and 2500.
  EXPECT_EQ(std::vector<std::string>(status.begin() + 1, status.end() - 1),
            (std::vector<std::string>{"File transfer-file.bin - Packet 0  (905 of 2500 Bytes)",
                                      "File transfer-file.bin - Packet 1  (1810 of 2500 Bytes)",
                                      "File transfer-file.bin - Packet 2  (2500 of 2500 Bytes)"}));
  // The stop timer ends the run 300 ms later.
  EXPECT_TRUE(form_->SenderRunning());
  time_.Advance(TFormSENDPkts::StopDelayMs);
  EXPECT_FALSE(form_->SenderRunning());
  // The stop timer only ends the run; it sends no further frame.
  EXPECT_EQ(access_->SentCount(), 5u);
}

TEST_F(SenderTickTest, FileModeWithoutAFileAsksForOneAndDoesNotStart) {
  UseMacDestination();
  form_->RadioGroupPacketDataMode.SetItemIndex(1);
  // The queued answer is what the file dialog returns when the start button finds file mode with
  // no file chosen.
  dialogs_.FileAnswers.push_back(TempPath("chosen.bin"));
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_EQ(dialogs_.FileDialogs.size(), 1u);
  // The chosen file is stored, but the run is not started, so the user has to press start again.
  EXPECT_EQ(form_->TransferFile(), TempPath("chosen.bin"));
  EXPECT_EQ(access_->SentCount(), 0u);
}

TEST_F(SenderTickTest, LoopbackFramesGoStraightToTheFrameRecordQueue) {
  access_->Switches().Counting = true;
  // Destination type 2 with the loopback address, together with a source MAC set to the sender's
  // own, puts the form into its loopback test.
  form_->RadioGroupTypeOfDestination.SetItemIndex(2);
  form_->ComboBoxDestIPAddr.SetText(TFormSENDPkts::LoopbackDestination);
  form_->EditMACSourceAddr.SetText(MacToText(kSenderOwnMac));
  form_->SpinEditGap.SetValue(0);
  form_->SpinEditSendDelay.SetValue(10);
  StartAndArm();
  EXPECT_TRUE(form_->LoopbackTest());
  // In loopback the dispatcher keeps frames from the own address, which every frame here is.
  EXPECT_FALSE(access_->Dispatch().IgnoreOwnFrames.load());
  // 30 ms at a 10 ms delay is three ticks of one data frame each; with the start frame that makes
  // four records.
  time_.Advance(30);
  form_->BtnStopSENDClick();

  EXPECT_EQ(access_->SentCount(), 0u);  // nothing went to the adapter
  std::vector<TFrameRecord> records;
  TFrameRecord r;
  while (access_->Queues().TakeFrameRecord(r)) records.push_back(r);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].StartFrame, 1);
  for (uint32_t i = 1; i < records.size(); ++i) {
    EXPECT_EQ(records[i].FrameNumber, i - 1);
    EXPECT_EQ(records[i].SourceIp, kSenderOwnIp);
    EXPECT_EQ(records[i].OriginatorMac, kSenderOwnMac);
    EXPECT_EQ(records[i].WireLength, 111);
    EXPECT_EQ(records[i].FrameLengthField, 111);
  }
  // The loopback queue accepted all four frames, none of which reached the adapter.
  EXPECT_EQ(access_->Queues().LoopbackFrameQueue().Accepted(), 4u);
}

TEST_F(SenderTickTest, DisplayShowsRateLoadAndLinkSpeed) {
  // The link speed is in MBit/s, as the group box caption below shows.
  access_->LinkSpeed = 10;
  UseMacDestination(1000);
  form_->SpinEditBurstCount.SetValue(10);
  form_->SpinEditGap.SetValue(0);
  form_->SpinEditSendDelay.SetValue(10);
  StartAndArm();
  // At the one-second mark the display tick runs before that moment's send tick: the
  // start frame and 99 ticks of 10 frames.
  time_.Advance(1000);
  EXPECT_EQ(form_->LblFramesSent.Caption(), "991");
  EXPECT_EQ(form_->LblFramesPerSecond.Caption(), "991");
  EXPECT_EQ(form_->LblKBytesSent.Caption(), "968");                  // 991000 / 1024 rounded
  EXPECT_EQ(form_->LblKBytesPerSecond.Caption(), "967 KBytes/Sec");  // integer division
  // A load of 77.4 is above 60, so the gauge turns red.
  EXPECT_EQ(form_->LblNetworkLoad.Caption(), "77.4 %");              // 967 / 10 * 8 / 10
  EXPECT_EQ(form_->GaugeNetworkLoad.Value(), 77);
  EXPECT_EQ(form_->GaugeColor(), TFormSENDPkts::GaugeRed);
  EXPECT_EQ(form_->GroupBoxCurrent.Caption(), "Current:    (Max. 10 MBit/s)");
  EXPECT_EQ(form_->StatusBar.Caption(), "Packet 990");
  // The minimum frames per second is the lowest per-second rate seen so far; it drops to 307 in
  // the slower second below.
  EXPECT_EQ(form_->MinFramesPerSecond(), 991u);

  form_->SpinEditBurstCount.SetValue(3);
  time_.Advance(1000);  // 10 + 99 x 3 frames: 299 KBytes/Sec
  EXPECT_EQ(form_->LblFramesPerSecond.Caption(), "307");
  EXPECT_EQ(form_->MinFramesPerSecond(), 307u);
  // 307000 bytes / 1024 gives 299 KBytes/Sec by integer division, and 299 / 10 × 8 / 10 = 23.92,
  // shown as 23.9 %; at 30 or less the gauge is green.
  EXPECT_EQ(form_->LblNetworkLoad.Caption(), "23.9 %");
  EXPECT_EQ(form_->GaugeColor(), TFormSENDPkts::GaugeGreen);
  form_->BtnStopSENDClick();
}

TEST_F(SenderTickTest, DisplayRoundsHalvesToTheEvenNeighbour) {
  const struct {
    uint64_t bytesSent;
    uint32_t bytesThisSecond;
    double linkSpeed;
    std::string kbytesSent;
    int gauge;
    std::string current;
  } cases[] = {
      // KBytes sent 2.5 and a load of 0.5 % (10 KBytes/s on 16 MBit/s).
      {2560, 10 * 1024, 16, "2", 0, "Current:    (Max. 16 MBit/s)"},
      {3584, 30 * 1024, 16, "4", 2, "Current:    (Max. 16 MBit/s)"},  // 3.5 and 1.5
      {1536, 50 * 1024, 16, "2", 2, "Current:    (Max. 16 MBit/s)"},  // 1.5 and 2.5
      {512, 70 * 1024, 16, "0", 4, "Current:    (Max. 16 MBit/s)"},   // 0.5 and 3.5
      {1700, 0, 10.5, "2", 0, "Current:    (Max. 10 MBit/s)"},
      {1000, 0, 11.5, "1", 0, "Current:    (Max. 12 MBit/s)"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags a failed expectation with the case it came from.
    SCOPED_TRACE(c.kbytesSent + " / " + c.current);
    form_->Run().BytesSent = c.bytesSent;
    form_->Run().BytesThisSecond = c.bytesThisSecond;
    access_->LinkSpeed = c.linkSpeed;
    // The display tick reads the counters set just above. For example, 2560 / 1024 = 2.5 shows as
    // 2 and 3584 / 1024 = 3.5 as 4. For the link speed, 10.5 shows as 10 and 11.5 as 12. With
    // nothing sent this second, the gauge is 0.
    form_->TimerDisplayTimer();
    EXPECT_EQ(form_->LblKBytesSent.Caption(), c.kbytesSent);
    EXPECT_EQ(form_->GaugeNetworkLoad.Value(), c.gauge);
    EXPECT_EQ(form_->GroupBoxCurrent.Caption(), c.current);
  }
}

// Both thresholds are strict: exactly 60.0 is yellow and exactly 30.0 is green.
TEST(SenderLoadColorTest, RedAboveSixtyYellowAboveThirty) {
  EXPECT_EQ(TFormSENDPkts::LoadColor(60.1), TFormSENDPkts::GaugeRed);
  EXPECT_EQ(TFormSENDPkts::LoadColor(60.0), TFormSENDPkts::GaugeYellow);
  EXPECT_EQ(TFormSENDPkts::LoadColor(30.1), TFormSENDPkts::GaugeYellow);
  EXPECT_EQ(TFormSENDPkts::LoadColor(30.0), TFormSENDPkts::GaugeGreen);
}

// The model keeps the spin boxes' steps, whichever way the value moves, however it is set.
TEST_F(SenderTickTest, SpinStepsFollowTheirValues) {
  // The default delay is 100 ms, which uses the largest step of 10.
  EXPECT_EQ(form_->SpinEditSendDelay.Value(), 100);
  EXPECT_EQ(form_->SpinEditSendDelay.Increment(), 10);
  // The path goes up from 1 to 31 and back down again. At each point the step depends only on the
  // value (1 up to 10, 5 up to 30, 10 above), so it is the same from either direction.
  const std::pair<int, int> path[] = {{31, 10}, {30, 5}, {29, 5}, {11, 5}, {10, 1},  {9, 1},     {1, 1},
                                      {9, 1},   {10, 1}, {11, 5}, {30, 5}, {31, 10}, {10000, 10}};
  for (const auto& [delay, step] : path) {
    form_->SpinEditSendDelay.SetValue(delay);
    EXPECT_EQ(form_->SpinEditSendDelay.Increment(), step) << "delay " << delay;
  }
  // A value read from the settings file moves the step as well.
  ASSERT_TRUE(form_->SpinEditSendDelay.SetValueText("20"));
  EXPECT_EQ(form_->SpinEditSendDelay.Increment(), 5);

  // The packet-length step starts at 64 and then follows whatever value the delta-length spin box
  // holds.
  EXPECT_EQ(form_->SpinEditPacketLength.Increment(), 64);
  form_->SpinEditDeltaLenght.SetValue(1);
  EXPECT_EQ(form_->SpinEditPacketLength.Increment(), 1);
  form_->SpinEditDeltaLenght.SetValue(100);
  EXPECT_EQ(form_->SpinEditPacketLength.Increment(), 100);
}

// SendDelayStep is the static rule behind the spin box steps, checked here directly at each
// boundary and on both sides of it.
TEST(SenderDelayStepTest, OneUpToTenFiveUpToThirtyTenAbove) {
  const struct {
    int delay, step;
  } cases[] = {{1, 1}, {9, 1}, {10, 1}, {11, 5}, {15, 5}, {29, 5}, {30, 5}, {31, 10}, {100, 10}, {10000, 10}};
  for (const auto& c : cases) EXPECT_EQ(TFormSENDPkts::SendDelayStep(c.delay), c.step) << "delay " << c.delay;
}

}  // namespace
}  // namespace corv::testing
