// The network configuration's MAC look-ups against a real router: station A runs the
// configuration window on its veth; the namespace of station B is the router (the
// gateway of A's subnet, forwarding on, a remote subnet on a veth pair of its own), and
// B's kernel answers ARP. A recorder on B's veth sees every ARP request A puts on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture_recorder.h"
#include "config/chosen_adapter.h"
#include "config/form_network_config.h"
#include "lab_fixture.h"
#include "packet/form_ndis_log.h"
#include "packet/snoop_adapter.h"

namespace corv::lab {
namespace {

// Virtual time that keeps pace with real time while the window thread waits, so that
// the kernel's answers arrive within the look-up's timers as they would in the program.
class RealPaceTime final : public Clock, public Scheduler {
 public:
  explicit RealPaceTime(corv::testing::VirtualTime& time) : time_(time) {}
  uint32_t Milliseconds() const override { return time_.Milliseconds(); }
  uint64_t TickCount() const override { return time_.TickCount(); }
  LocalDateTime Now() const override { return time_.Now(); }
  void Post(std::function<void()> fn) override { time_.Post(std::move(fn)); }
  std::unique_ptr<Timer> CreateTimer(uint32_t intervalMs, std::function<void()> onTick) override {
    return time_.CreateTimer(intervalMs, std::move(onTick));
  }
  void ProcessPending() override { time_.RunPosted(); }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    time_.Advance(milliseconds);
  }

 private:
  corv::testing::VirtualTime& time_;
};

constexpr TIpAddress kRemoteDns{{192, 0, 2, 53}};

class NetworkConfigLab : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // B becomes the router: forwarding on and a remote subnet on a second interface.
    ASSERT_TRUE(lab_->Ip(B(), {"link", "add", "remote0", "type", "veth", "peer", "name", "remote1"}));
    ASSERT_TRUE(lab_->Ip(B(), {"addr", "add", "192.0.2.1/24", "dev", "remote0"}));
    ASSERT_TRUE(lab_->Ip(B(), {"link", "set", "remote0", "up"}));
    ASSERT_TRUE(lab_->Ip(B(), {"link", "set", "remote1", "up"}));
    ASSERT_EQ(RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.ip_forward=1"}), 0);
    {
      TNetnsScope inB(B().Namespace);
      atRouter_ = std::make_unique<TSnoop>(paced_);
      atRouter_->SetThreadSafe(false);
      atRouter_->SetAdapterIndex(0);
      atRouter_->SetOnCapture(&recorder_);
      atRouter_->Open();
      ASSERT_TRUE(atRouter_->Active()) << atRouter_->LastError();
    }
    inA_ = std::make_unique<TNetnsScope>(A().Namespace);
    ASSERT_TRUE(inA_->Ok());
    adapter_ = std::make_unique<TFormSnoopAdapter>(paced_, ndisLog_);
    access_ = std::make_unique<TSnoopAdapterAccess>(*adapter_);
    TOsIpView view;
    view.Adapters.push_back({A().Interface, MacToText(A().Mac), IpToText(A().Ip), "255.255.255.0", IpToText(B().Ip), "",
                             IpToText(kRemoteDns)});
    os_ = std::make_unique<TFixedOsIpSource>(view);
    form_ = std::make_unique<TFormNetworkConfigSnoop>(paced_, *access_, *os_, link_, dir_.string() + "/");
    ASSERT_TRUE(form_->HasAdapters());
    form_->SelectNetworkAdapter();
    ASSERT_EQ(form_->LocalNetwork.OwnMac, A().Mac);
    ASSERT_EQ(form_->LampPicture(), 1);
  }
  void TearDown() override {
    form_.reset();
    access_.reset();
    adapter_.reset();
    inA_.reset();
    if (atRouter_) atRouter_->Close();
    atRouter_.reset();
    LabTest::TearDown();
  }
  // The ARP requests from A that reached the router, by the address asked for.
  std::vector<TIpAddress> RequestsSeenByRouter() const {
    std::vector<TIpAddress> asked;
    for (const auto& f : recorder_.Frames()) {
      const auto& b = f.Bytes;
      if (b.size() >= 42 && b[12] == 0x08 && b[13] == 0x06 && b[20] == 0 && b[21] == 1 &&
          MacFromBytes(b.data() + 6) == A().Mac) {
        asked.push_back(IpFromBytes(b.data() + 38));
      }
    }
    return asked;
  }

  RealPaceTime pace_{time_};
  // The fixture's services with the paced time as clock and scheduler.
  Services paced_{pace_, pace_, dialogs_, browser_};
  TCaptureRecorder recorder_;
  std::unique_ptr<TSnoop> atRouter_;
  std::unique_ptr<TNetnsScope> inA_;
  TFormNDISLog ndisLog_{pace_};
  TAdapterState link_;
  std::unique_ptr<TFormSnoopAdapter> adapter_;
  std::unique_ptr<TSnoopAdapterAccess> access_;
  std::unique_ptr<TFixedOsIpSource> os_;
  std::unique_ptr<TFormNetworkConfigSnoop> form_;
};

TEST_F(NetworkConfigLab, CheckGatewayResolvesTheRoutersMacFromItsKernel) {
  EXPECT_TRUE(form_->CheckGateway(true));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, B().Mac);
  EXPECT_EQ(form_->EditRouterMACAddr.Text(), MacToText(B().Mac));
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_FALSE(form_->LocalNetwork.AdapterOpen());
  EXPECT_EQ(adapter_->Snoop.OnCapture(), nullptr);  // the handler before the look-up is back
  EXPECT_FALSE(adapter_->Snoop.Active());
  EXPECT_TRUE(WaitUntil([&] { return !RequestsSeenByRouter().empty(); }));
  for (const TIpAddress& asked : RequestsSeenByRouter()) EXPECT_EQ(asked, B().Ip);
}

TEST_F(NetworkConfigLab, ADnsServerBehindTheRouterGetsTheGatewaysMacWithoutAnArpRequestOfItsOwn) {
  ASSERT_EQ(form_->ComboBoxDNSServer1IPAddr.Text(), IpToText(kRemoteDns));
  EXPECT_TRUE(form_->CheckDnsServer(1, true));
  EXPECT_EQ(form_->LocalNetwork.Dns1Mac, B().Mac);
  EXPECT_EQ(form_->EditDNSServer1MACAddr.Text(), MacToText(B().Mac));
  ASSERT_TRUE(WaitUntil([&] { return !RequestsSeenByRouter().empty(); }));
  for (const TIpAddress& asked : RequestsSeenByRouter()) EXPECT_EQ(asked, B().Ip);
}

TEST_F(NetworkConfigLab, ADnsServerEqualToTheGatewayIsFilledByTheOneAnswer) {
  form_->ComboBoxDNSServer2IPAddr.SetText(IpToText(B().Ip));
  EXPECT_TRUE(form_->CheckGateway(false));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, B().Mac);
  EXPECT_EQ(form_->LocalNetwork.Dns2Mac, B().Mac);
  EXPECT_EQ(form_->EditDNSServer2MACAddr.Text(), MacToText(B().Mac));
  EXPECT_EQ(form_->ArpRequestsSent(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !RequestsSeenByRouter().empty(); }));
  EXPECT_EQ(RequestsSeenByRouter().size(), 1u);
}

TEST_F(NetworkConfigLab, AnUnansweredRequestGivesNoMacAndWithErrorsShownTheWarning) {
  TIpAddress nobody = A().Ip;
  nobody.b[3] = 77;
  form_->ComboBoxRouterIPAddr.SetText(IpToText(nobody));
  EXPECT_FALSE(form_->CheckGateway(false));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, NoMac);
  EXPECT_TRUE(dialogs_.Messages.empty());

  EXPECT_FALSE(form_->CheckGateway(true));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, NoMac);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Unable to resolve MAC-address. (Standard-Gateway: " + IpToText(nobody) + ")");
  // Two tries of three requests each, every one on the wire.
  EXPECT_EQ(form_->ArpRequestsSent(), 12);
  ASSERT_TRUE(WaitUntil([&] { return RequestsSeenByRouter().size() >= 12u; }));
  for (const TIpAddress& asked : RequestsSeenByRouter()) EXPECT_EQ(asked, nobody);
}

}  // namespace
}  // namespace corv::lab
