// The capture engine and adapter access on real interfaces: veth pairs between
// namespaces made by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "capture_recorder.h"
#include "lab_fixture.h"
#include "packet/form_ndis_log.h"
#include "packet/packet_log.h"
#include "packet/snoop_adapter.h"

namespace corv::lab {
namespace {

constexpr uint8_t kProbeType[2] = {0x88, 0xB5};

// A frame from src to dst with our test type and a marker byte after the header.
std::vector<uint8_t> MarkedFrame(const TMacAddress& dst, const TMacAddress& src, uint8_t marker, std::size_t length) {
  std::vector<uint8_t> f(length, 0);
  std::memcpy(f.data(), dst.b.data(), 6);
  std::memcpy(f.data() + 6, src.b.data(), 6);
  f[12] = kProbeType[0];
  f[13] = kProbeType[1];
  f[14] = 'M';
  f[15] = marker;
  return f;
}

auto HasMarker(uint8_t marker) {
  return [marker](std::span<const uint8_t> f) {
    return f.size() > 15 && f[12] == kProbeType[0] && f[13] == kProbeType[1] && f[14] == 'M' && f[15] == marker;
  };
}

using SnoopLab = LabTest;

TEST_F(SnoopLab, TheAdapterListHoldsTheNamespacesEthernetInterfaceWithAReadableDescription) {
  TNetnsScope in(A().Namespace);
  ASSERT_TRUE(in.Ok());
  TSnoop snoop(services_);
  // No pseudo-devices (any, nflog, ...), no loopback, nothing of the host's namespace.
  ASSERT_EQ(snoop.AdapterNames(), std::vector<std::string>{A().Interface});
  ASSERT_EQ(snoop.AdapterDescriptions().size(), 1u);
  EXPECT_EQ(snoop.AdapterDescriptions()[0], A().Interface + " - " + MacToDashText(A().Mac) + " - " + IpToText(A().Ip));
  EXPECT_TRUE(snoop.LastError().empty());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(SnoopLab, MacAddressesAndLinkSpeedOfAVethComeFromTheKernel) {
  TNetnsScope in(A().Namespace);
  const TMacQueryResult macs = TFormSnoopAdapter::QueryMacAddresses(A().Interface);
  ASSERT_TRUE(macs.Ok) << macs.Error;
  EXPECT_EQ(macs.Current, A().Mac);
  EXPECT_EQ(macs.Permanent, TMacAddress{});  // veth has no burnt-in address
  const TLinkSpeedResult speed = TFormSnoopAdapter::QueryLinkSpeed(A().Interface);
  ASSERT_TRUE(speed.Ok) << speed.Error;
  EXPECT_EQ(speed.Speed, 10000000000ull);
  // The peer's interface lives in the other namespace: not found from here.
  EXPECT_EQ(TFormSnoopAdapter::QueryMacAddresses(B().Interface).Error, "Error opening Adapter");
  EXPECT_EQ(TFormSnoopAdapter::QueryLinkSpeed(B().Interface).Error, "Error opening Adapter");
}

TEST_F(SnoopLab, SelectAdapterLearnsAddressesMaskGatewayMacAndSpeed) {
  ASSERT_TRUE(lab_->Ip(A(), {"route", "add", "default", "via", IpToText(B().Ip)}));
  TNetnsScope in(A().Namespace);
  TFormNDISLog log(time_);
  TFormSnoopAdapter adapter(services_, log);
  ASSERT_EQ(adapter.Snoop.AdapterNames().size(), 1u);
  adapter.SelectAdapter(0);
  EXPECT_EQ(adapter.AdapterError, "");
  EXPECT_EQ(adapter.SelectedAdapter, 0);
  EXPECT_EQ(adapter.AdapterIp, A().Ip);
  EXPECT_EQ(adapter.AdapterGateway, B().Ip);
  EXPECT_EQ(adapter.AdapterMask, (TIpAddress{{255, 255, 255, 0}}));
  EXPECT_EQ(adapter.CurrentMac, A().Mac);
  EXPECT_EQ(adapter.LinkSpeed, 10000000000ull);
  EXPECT_EQ(adapter.SnoopMyNetwork.StrIP(), IpToText(A().Ip));
  EXPECT_EQ(adapter.SnoopMyNetwork.StrMac(), MacToSnoopText(A().Mac));
}

TEST_F(SnoopLab, OpenAndCloseFollowTheirStatesAndTexts) {
  TNetnsScope in(A().Namespace);
  TSnoop snoop(services_);
  snoop.SetThreadSafe(false);

  snoop.SetAdapterIndex(0);
  snoop.Open();
  ASSERT_TRUE(snoop.Active()) << snoop.LastError();
  EXPECT_TRUE(snoop.HasCaptureThread());
  EXPECT_EQ(snoop.SourceName(), A().Interface);
  snoop.Open();
  EXPECT_EQ(snoop.LastError(), "Snoop Error: Already open");
  EXPECT_TRUE(snoop.Active());
  // The link is idle: closing must not wait for a frame.
  snoop.Close();
  EXPECT_FALSE(snoop.Active());
  EXPECT_FALSE(snoop.HasCaptureThread());

  // Without capture: no thread, and Close closes the handle at once.
  snoop.SetCaptureEnabled(false);
  snoop.Open();
  ASSERT_TRUE(snoop.Active());
  EXPECT_FALSE(snoop.HasCaptureThread());
  // Capture switched on while open: there is no thread to stop, the adapter stays open.
  snoop.SetCaptureEnabled(true);
  snoop.Close();
  EXPECT_EQ(snoop.LastError(), "Snoop Error: No thread to stop");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Snoop Error: No thread to stop");
  EXPECT_TRUE(snoop.Active());
  snoop.SetCaptureEnabled(false);
  snoop.Close();
  EXPECT_FALSE(snoop.Active());
}

// On an idle link the capture thread waits inside the library, which does not return
// by itself; Close must still end it (the test's time limit catches a hang).
TEST_F(SnoopLab, CloseEndsTheCaptureThreadWaitingOnAnIdleLink) {
  TCaptureRecorder seen;
  TNetnsScope in(A().Namespace);
  TSnoop snoop(services_);
  snoop.SetThreadSafe(false);
  snoop.SetAdapterIndex(0);
  snoop.SetOnCapture(&seen);
  for (int round = 0; round < 3; ++round) {
    snoop.Open();
    ASSERT_TRUE(snoop.Active()) << snoop.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing is sent
    snoop.Close();
    EXPECT_FALSE(snoop.Active());
    EXPECT_FALSE(snoop.HasCaptureThread());
  }
  EXPECT_TRUE(seen.Frames().empty());
}

TEST_F(SnoopLab, OpeningAnAdapterThatIsNotListedFails) {
  TNetnsScope in(A().Namespace);
  TSnoop snoop(services_, TAdapterList{{"lo", B().Interface}, {"loopback", "peer"}, true, ""});
  for (int index : {0, 1}) {
    snoop.SetAdapterIndex(index);
    snoop.Open();
    EXPECT_FALSE(snoop.Active());
    EXPECT_EQ(snoop.LastError(), "Snoop Error: Invalid AdapterName");
  }
}

// Sending a frame makes the capture of the same adapter see it (as outgoing), so that
// a test to the own MAC address comes back; the peer sees it once. Short frames are
// padded to 60 bytes.
TEST_F(SnoopLab, SentFramesReachThePeerAndTheOwnCapturePaddedTo60Bytes) {
  TCaptureRecorder atA, atB;
  TNetnsScope inA(A().Namespace);
  TSnoop snoopA(services_);
  snoopA.SetThreadSafe(false);
  snoopA.SetAdapterIndex(0);
  snoopA.SetOnCapture(&atA);
  snoopA.Open();
  ASSERT_TRUE(snoopA.Active()) << snoopA.LastError();
  {
    TNetnsScope in(B().Namespace);
    TSnoop b(services_);
    b.SetThreadSafe(false);
    b.SetAdapterIndex(0);
    b.SetOnCapture(&atB);
    b.Open();
    ASSERT_TRUE(b.Active()) << b.LastError();

    const auto shortFrame = MarkedFrame(B().Mac, A().Mac, 1, 42);
    const auto ownMacFrame = MarkedFrame(A().Mac, A().Mac, 2, 100);
    EXPECT_EQ(snoopA.Send(shortFrame.data(), shortFrame.size()), 0);
    EXPECT_EQ(snoopA.Send(ownMacFrame.data(), ownMacFrame.size()), 0);
    ASSERT_TRUE(
        WaitUntil([&] { return atB.Matching(HasMarker(1)).size() == 1 && atA.Matching(HasMarker(2)).size() == 1; }));
    const auto atPeer = atB.Matching(HasMarker(1));
    ASSERT_EQ(atPeer[0].Bytes.size(), 60u);
    EXPECT_EQ(atPeer[0].WireLength, 60u);
    std::vector<uint8_t> expected = shortFrame;
    expected.resize(60, 0);
    EXPECT_EQ(atPeer[0].Bytes, expected);
    EXPECT_EQ(atA.Matching(HasMarker(2))[0].Bytes, ownMacFrame);
    EXPECT_EQ(atA.Matching(HasMarker(1)).size(), 1u);  // the own capture sees it once
    b.Close();
  }
  snoopA.Close();
}

TEST_F(SnoopLab, SendFrameOnAClosedAdapterOpensSendsAndClosesAgain) {
  TCaptureRecorder atB;
  TNetnsScope inB(B().Namespace);
  TSnoop b(services_);
  b.SetThreadSafe(false);
  b.SetAdapterIndex(0);
  b.SetOnCapture(&atB);
  b.Open();
  ASSERT_TRUE(b.Active()) << b.LastError();
  {
    TNetnsScope inA(A().Namespace);
    TFormNDISLog log(time_);
    TFormSnoopAdapter adapter(services_, log);
    adapter.SelectAdapter(0);
    const auto frame = MarkedFrame(B().Mac, A().Mac, 3, 64);
    EXPECT_TRUE(adapter.SendFrame(frame.data(), frame.size()));
    EXPECT_FALSE(adapter.Snoop.Active());
    EXPECT_TRUE(WaitUntil([&] { return atB.Matching(HasMarker(3)).size() == 1; }));
  }
  b.Close();
}

// With ThreadSafe the callback runs on the window thread while the capture thread waits.
TEST_F(SnoopLab, ThreadSafeCaptureDeliversOnTheWindowThread) {
  TCaptureRecorder atB;
  TNetnsScope inB(B().Namespace);
  TSnoop b(services_);
  b.SetThreadSafe(true);
  b.SetAdapterIndex(0);
  b.SetOnCapture(&atB);
  b.Open();
  ASSERT_TRUE(b.Active()) << b.LastError();
  {
    TNetnsScope inA(A().Namespace);
    TSnoop sender(services_);
    sender.SetAdapterIndex(0);
    sender.SetCaptureEnabled(false);
    sender.Open();
    ASSERT_TRUE(sender.Active()) << sender.LastError();
    const auto frame = MarkedFrame(B().Mac, A().Mac, 4, 64);
    EXPECT_EQ(sender.Send(frame.data(), frame.size()), 0);
    sender.Close();
  }
  ASSERT_TRUE(WaitUntil([&] {
    time_.RunPosted();
    return atB.Matching(HasMarker(4)).size() == 1;
  }));
  EXPECT_EQ(atB.Matching(HasMarker(4))[0].Thread, std::this_thread::get_id());
  b.Close();
  EXPECT_FALSE(b.Active());
}

// The callback's view of a frame the capture cut short: the captured bytes, the length on
// the wire and the kernel's time stamp, whether it runs on the capture thread or on the
// window thread.
TEST_F(SnoopLab, TheCallbackSeesTheCapturedBytesTheWireLengthAndTheTimeStamp) {
  const auto realtimeUs = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  uint8_t marker = 10;
  for (const bool threadSafe : {false, true}) {
    SCOPED_TRACE(threadSafe ? "window thread" : "capture thread");
    TCaptureRecorder atB;
    TNetnsScope inB(B().Namespace);
    TSnoop b(services_);
    b.SetThreadSafe(threadSafe);
    b.SetSnapLen(100);
    b.SetAdapterIndex(0);
    b.SetOnCapture(&atB);
    b.Open();
    ASSERT_TRUE(b.Active()) << b.LastError();
    std::vector<uint8_t> frame = MarkedFrame(B().Mac, A().Mac, ++marker, 300);
    for (std::size_t i = 16; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i);
    int64_t before = 0;
    {
      TNetnsScope inA(A().Namespace);
      TSnoop sender(services_);
      sender.SetAdapterIndex(0);
      sender.SetCaptureEnabled(false);
      sender.Open();
      ASSERT_TRUE(sender.Active()) << sender.LastError();
      before = realtimeUs();
      EXPECT_EQ(sender.Send(frame.data(), frame.size()), 0);
      sender.Close();
    }
    ASSERT_TRUE(WaitUntil([&] {
      time_.RunPosted();
      return atB.Matching(HasMarker(marker)).size() == 1;
    }));
    const int64_t after = realtimeUs();
    const TCaptureRecorder::Frame seen = atB.Matching(HasMarker(marker))[0];
    EXPECT_EQ(seen.Bytes, std::vector<uint8_t>(frame.begin(), frame.begin() + 100));
    EXPECT_EQ(seen.WireLength, 300u);
    // Stamped by the kernel between the send and the callback (a millisecond of slack
    // for the clocks' granularity).
    EXPECT_GE(seen.TimeUs, before - 1000);
    EXPECT_LE(seen.TimeUs, after + 1000);
    b.Close();
  }
}

// When the interface goes away the capture thread ends by itself; its end handler (on
// the window thread) closes the handle, clears Active and reports the read error.
TEST_F(SnoopLab, TheCaptureThreadEndsWhenTheInterfaceDisappears) {
  std::vector<std::string> reported;
  SetPacketLogHooks({[&](PacketLogType, const std::string& source, const std::string& message) {
                       reported.push_back(source + ": " + message);
                     },
                     {}});
  TNetnsScope inA(A().Namespace);
  TSnoop snoop(services_);
  snoop.SetThreadSafe(false);
  snoop.SetAdapterIndex(0);
  snoop.Open();
  ASSERT_TRUE(snoop.Active()) << snoop.LastError();
  ASSERT_TRUE(lab_->Ip(A(), {"link", "del", A().Interface}));
  EXPECT_TRUE(WaitUntil([&] {
    time_.RunPosted();
    return !snoop.Active();
  }));
  EXPECT_EQ(snoop.LastError(), "Snoop Error: pcap_next_ex return -1");
  EXPECT_EQ(reported, std::vector<std::string>{A().Interface + ": Snoop Error: pcap_next_ex return -1"});
  SetPacketLogHooks({});
  snoop.Open();  // the interface is gone: a fresh open fails cleanly
  EXPECT_FALSE(snoop.Active());
}

}  // namespace
}  // namespace corv::lab
