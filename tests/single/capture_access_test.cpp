// The fake capture side behaves as the interface says (opening on demand for the
// sender's send, never for the echo sender).
#include "fake_capture_access.h"

#include <gtest/gtest.h>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class CaptureAccessTest : public ServicesTest {};

TEST_F(CaptureAccessTest, SenderOpensOnDemandEchoSenderDoesNot) {
  FakeCaptureAccess access(services_);
  const uint8_t frame[60] = {};
  EXPECT_FALSE(access.SendEchoFrame(frame, sizeof frame));
  EXPECT_EQ(access.SentCount(), 0u);
  access.SendPacket(frame, sizeof frame);
  EXPECT_TRUE(access.AdapterOpen());
  EXPECT_EQ(access.Opens, 1);
  EXPECT_TRUE(access.SendEchoFrame(frame, sizeof frame));
  ASSERT_EQ(access.SentCount(), 2u);
  EXPECT_TRUE(access.Sent()[1].Echo);
  access.CanOpen = false;
  access.CheckIfCloseVantorAdapter();
  EXPECT_FALSE(access.AdapterOpen());
  access.SendPacket(frame, sizeof frame);
  EXPECT_EQ(access.SentCount(), 2u);
}

}  // namespace
}  // namespace corv::testing
