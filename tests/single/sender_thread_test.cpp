// The sender paced by its real high-resolution thread (1 ms): the frames it sends are
// numbered without a hole, nothing is sent after the stop, and the stop-after count is
// handed to the window thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sender_fixture.h"

namespace corv::testing {
namespace {

class SenderThreadTest : public SenderTest {
 protected:
  void SetUp() override {
    SenderTest::SetUp();
    form_->UseWindowThreadPacing(false);
    UseMacDestination();
    form_->SpinEditSendDelay.SetValue(1);
    form_->SpinEditGap.SetValue(0);
  }
  // Polls (real time) until done() or about five seconds passed.
  template <typename F>
  static bool WaitFor(F done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }
};

TEST_F(SenderThreadTest, PacingThreadSendsNumberedFramesUntilStopped) {
  StartAndArm();
  ASSERT_TRUE(form_->PacingThread().Running());
  EXPECT_TRUE(WaitFor([this] { return form_->FramesSent() >= 200; }));
  form_->SpinEditBurstCount.SetValue(2);  // a live change while sending
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  form_->BtnStopSENDClick();
  EXPECT_FALSE(form_->PacingThread().Running());
  const std::size_t atStop = access_->SentCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(access_->SentCount(), atStop);

  const auto frames = SentFrames();
  ASSERT_GT(frames.size(), 200u);
  EXPECT_TRUE(frames[0].Start);
  for (uint32_t i = 1; i < frames.size(); ++i) ASSERT_EQ(frames[i].Number, i - 1);
  EXPECT_EQ(form_->FramesSent(), frames.size());
  EXPECT_EQ(form_->NextFrameNumber(), frames.size() - 1);
  EXPECT_EQ(form_->BytesSent(), frames.size() * 100);
  time_.RunPosted();  // nothing of the stopped run may act now
  EXPECT_FALSE(form_->SenderRunning());
}

TEST_F(SenderThreadTest, StopAfterCountIsCarriedOutOnTheWindowThread) {
  form_->CheckBoxStopAfterxPackets.SetChecked(true);
  form_->EditStopPacketsCount.SetText("50");
  StartAndArm();
  ASSERT_TRUE(WaitFor([this] { return form_->Run().Stopped(); }));
  EXPECT_TRUE(form_->SenderRunning());  // until the window thread takes the posted stop
  time_.RunPosted();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_FALSE(form_->PacingThread().Running());
  EXPECT_EQ(access_->SentCount(), 50u);
  EXPECT_TRUE(Logged("Sender_Status", "Sender stopped."));
}

}  // namespace
}  // namespace corv::testing
