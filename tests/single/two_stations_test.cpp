// Two stations in one process, each with the single tests on a virtual clock and
// dialogs of its own: a station's timers run only when its own clock moves, and its
// questions reach only its own dialogs. A service shared behind the stations' backs
// would make one clock drive both senders, or put one station's question in the other's
// dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/form_conf.h"
#include "config/local_network.h"
#include "fake_capture_access.h"
#include "single/single_tests.h"
#include "support/configured_window.h"
#include "support/fake_dialogs.h"
#include "support/services_fixture.h"
#include "support/virtual_time.h"

namespace corv::testing {
namespace {

// One station: its own time, dialogs and browser, capture side, settings and single tests.
class Station {
 public:
  Station(LocalDateTime start, uint32_t millisecondsAtStart, const std::string& dir, TMacAddress ownMac,
          TMacAddress peerMac)
      : time(start, millisecondsAtStart), access(services) {
    window_.UseFolder(dir);
    TFormConf& conf = window_.Open(services);
    local_ = std::make_unique<TLocalNetwork>(access.Switches().Adapter);
    local_->OwnMac = ownMac;
    local_->OwnIp = {{192, 168, 7, 10}};
    local_->NetMask = {{255, 255, 255, 0}};
    tests_ = std::make_unique<TSingleTests>(services, access, conf, window_.Settings, *local_, dir);
    TFormSENDPkts& s = Sender();
    s.UseWindowThreadPacing(true);
    s.SetCalibrationLoops(10000);
    s.Show();
    s.RadioGroupTypeOfDestination.SetItemIndex(0);
    s.RadioGroupTypeOfDestinationClick();
    s.ComboBoxDestMACAddr.SetText(MacToText(peerMac));
    s.SpinEditSendDelay.SetValue(10);
  }
  ~Station() { tests_.reset(); }

  TFormSENDPkts& Sender() { return tests_->Sender; }

  VirtualTime time;
  FakeDialogs dialogs;
  FakeBrowser browser;
  Services services{time, time, dialogs, browser};
  FakeCaptureAccess access;

 private:
  ConfiguredWindow window_;
  std::unique_ptr<TLocalNetwork> local_;
  std::unique_ptr<TSingleTests> tests_;
};

constexpr TMacAddress kMacA{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kMacB{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0B}};

class TwoStationsTest : public ServicesTest {};

TEST_F(TwoStationsTest, EachStationRunsOnItsOwnClockAndAsksThroughItsOwnDialogs) {
  // Different days and counters, so that neither clock could stand in for the other.
  Station a({2026, 12, 15, 10, 0, 0, 0, 2}, 0, TempPath("a/"), kMacA, kMacB);
  Station b({2027, 3, 1, 22, 30, 0, 0, 1}, 5000000, TempPath("b/"), kMacB, kMacA);

  a.Sender().BtnStartSENDClick();
  ASSERT_TRUE(a.Sender().SenderRunning()) << a.Sender().LastSenderError();
  b.Sender().BtnStartSENDClick();
  ASSERT_TRUE(b.Sender().SenderRunning()) << b.Sender().LastSenderError();
  const std::size_t aAtStart = a.access.SentCount();
  const std::size_t bAtStart = b.access.SentCount();

  // A's second: its start timer and then its send timer run, B's stand still.
  a.time.Advance(TFormSENDPkts::StartDelayMs + 1000);
  const std::size_t aAfterItsSecond = a.access.SentCount();
  EXPECT_GE(aAfterItsSecond, aAtStart + 90);  // a frame every 10 ms
  EXPECT_EQ(b.access.SentCount(), bAtStart);

  // B's half second: only B sends.
  b.time.Advance(TFormSENDPkts::StartDelayMs + 500);
  EXPECT_GE(b.access.SentCount(), bAtStart + 45);
  EXPECT_EQ(a.access.SentCount(), aAfterItsSecond);

  a.Sender().BtnStopSENDClick();
  b.Sender().BtnStopSENDClick();

  // A question of A goes to A's dialogs only, one of B to B's only.
  a.Sender().BtnClearDestListClick();
  ASSERT_EQ(a.dialogs.Messages.size(), 1u);
  EXPECT_EQ(a.dialogs.Messages[0].Text, "Clear list of destination addresses?");
  EXPECT_TRUE(b.dialogs.Messages.empty());
  b.Sender().BtnClearDestListClick();
  EXPECT_EQ(a.dialogs.Messages.size(), 1u);
  ASSERT_EQ(b.dialogs.Messages.size(), 1u);
  EXPECT_EQ(b.dialogs.Messages[0].Text, "Clear list of destination addresses?");
  // The fixture's own services were never asked.
  EXPECT_TRUE(dialogs_.Messages.empty());
}

}  // namespace
}  // namespace corv::testing
