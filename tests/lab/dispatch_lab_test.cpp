// Frames sent with SendFrame through one namespace's veth, captured and dispatched by
// SnoopCorvCapture in the other, and the echo path between the two.
#include <gtest/gtest.h>

#include <cstring>

#include "frames/probe_frames.h"
#include "lab_fixture.h"
#include "station_stack.h"

namespace corv::lab {
namespace {

class DispatchLab : public LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    a_ = std::make_unique<TStationStack>(services_, A());
    b_ = std::make_unique<TStationStack>(services_, B());
    ASSERT_TRUE(a_->Open()) << a_->Adapter->Snoop.LastError();
    ASSERT_TRUE(b_->Open()) << b_->Adapter->Snoop.LastError();
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    LabTest::TearDown();
  }
  // Sends a frame from a station through SendFrame, as the echo timer does.
  static void Send(TStationStack& from, const std::vector<uint8_t>& frame) {
    ASSERT_TRUE(from.Adapter->SendFrame(frame.data(), frame.size()));
  }
  // Collects records until count have arrived (or the deadline passed).
  static std::vector<TFrameRecord> Collect(TStationStack& at, std::size_t count) {
    std::vector<TFrameRecord> records;
    WaitUntil([&] {
      for (const TFrameRecord& r : at.TakeRecords()) records.push_back(r);
      return records.size() >= count;
    });
    return records;
  }

  std::unique_ptr<TStationStack> a_;
  std::unique_ptr<TStationStack> b_;
};

TEST_F(DispatchLab, TheAdapterOpensOnTheStationsVethWithItsAddresses) {
  EXPECT_TRUE(b_->Driver->AdapterOpen());
  EXPECT_EQ(b_->Driver->LblAdapterState.Caption(), "Adapter open");
  EXPECT_EQ(b_->Driver->OwnMac(), B().Mac);
  EXPECT_EQ(b_->Adapter->Snoop.SourceName(), B().Interface);
  EXPECT_EQ(b_->Driver->LinkSpeedMbit(), 10000.0);
  EXPECT_TRUE(b_->Driver->CheckIfOpenVantorAdapter());
}

TEST_F(DispatchLab, RawAndIpCarriedTestFramesAndResetNoticesAreClassifiedOnTheOtherSide) {
  b_->Switches.Counting = true;
  b_->Switches.EchoOn = false;

  Send(*a_, LabTestFrame(B().Mac, A().Mac, true, 0, 0, 100));
  for (uint32_t n = 0; n < 10; ++n) Send(*a_, LabTestFrame(B().Mac, A().Mac, false, n, 1000 + n, 64 + n * 50));
  // IP-carried: the test data after IPv4 and UDP headers, and after IPv4 and ICMP headers.
  std::vector<uint8_t> testData = LabTestFrame(B().Mac, A().Mac, false, 77, 5555, TestFrameBufferSize);
  SetFrameLength(testData, 300);
  const auto payload = IpTestData(testData, 300);
  TProbeFrame udp, icmp;
  ASSERT_TRUE(BuildUdpDatagram64(udp, B().Mac, A().Mac, B().Ip, payload, 8738, 7, A().Ip));
  ASSERT_TRUE(BuildIcmpEchoData(icmp, A().Mac, A().Ip, B().Mac, payload, 0x0600, B().Ip));
  ASSERT_EQ(udp.Length, 300);
  ASSERT_EQ(icmp.Length, 300);
  Send(*a_, std::vector<uint8_t>(udp.View().begin(), udp.View().end()));
  Send(*a_, std::vector<uint8_t>(icmp.View().begin(), icmp.View().end()));
  std::vector<uint8_t> reset = LabTestFrame(B().Mac, A().Mac, true, 0, 0, 64);
  std::memcpy(reset.data() + TagOffset, ResetNotice.data(), ResetNotice.size());
  Send(*a_, reset);

  const auto records = Collect(*b_, 13);
  ASSERT_EQ(records.size(), 13u);
  EXPECT_TRUE(WaitUntil([&] { return b_->Driver->BoxResets == 1; }));
  EXPECT_EQ(b_->Switches.Reception.BoxResets, 1u);

  EXPECT_EQ(records[0].StartFrame, 1);
  EXPECT_EQ(records[0].WireLength, 100);
  for (uint32_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    const TFrameRecord& r = records[1 + n];
    EXPECT_EQ(r.StartFrame, 0);
    EXPECT_EQ(r.FrameNumber, n);
    EXPECT_EQ(r.SourceMac, A().Mac);
    EXPECT_EQ(r.SourceIp, NoIp);
    EXPECT_EQ(r.WireLength, 64 + n * 50);
    EXPECT_EQ(r.FrameLengthField, r.WireLength);
    // 64-byte frames end before the originator and the send time.
    EXPECT_EQ(r.OriginatorMac, n == 0 ? NoMac : A().Mac);
    EXPECT_EQ(r.SendTime, n == 0 ? 0u : 1000 + n);
  }
  for (int i : {11, 12}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].FrameNumber, 77u);
    EXPECT_EQ(records[i].SourceIp, A().Ip);
    EXPECT_EQ(records[i].OriginatorMac, A().Mac);
    EXPECT_EQ(records[i].SendTime, 5555u);
    EXPECT_EQ(records[i].FrameLengthField, 300);
    EXPECT_EQ(records[i].WireLength, 300);
  }
  EXPECT_TRUE(b_->TakeEchoes().empty());
}

// The capture of an adapter sees what it sends itself; the dispatch ignores those frames
// unless the sender sends to the own MAC address.
TEST_F(DispatchLab, OwnFramesAreIgnoredUnlessSentToTheOwnMac) {
  a_->Switches.Counting = true;
  Send(*a_, LabTestFrame(B().Mac, A().Mac, false, 1, 0, 100));
  // A frame of the peer marks the point up to which A has seen everything.
  Send(*b_, LabTestFrame(A().Mac, B().Mac, false, 500, 0, 100));
  auto records = Collect(*a_, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FrameNumber, 500u);
  EXPECT_EQ(a_->Driver->FramesTotal, 1u);

  a_->Driver->IgnoreOwnFrames = false;
  a_->Switches.Sending = true;
  a_->Switches.OwnPatternStream = true;
  Send(*a_, LabTestFrame(A().Mac, A().Mac, false, 2, 0, 100));
  records = Collect(*a_, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FrameNumber, 2u);
  EXPECT_EQ(records[0].SourceMac, A().Mac);
  EXPECT_EQ(records[0].OriginatorMac, A().Mac);
  // Only the peer's frame was echoed: the own frames were ignored first, then had equal
  // addresses.
  const auto echoes = a_->TakeEchoes();
  ASSERT_EQ(echoes.size(), 1u);
  EXPECT_EQ(ReadFrameNumber(echoes[0], 0), 500u);
}

// The echo station queues every frame with the two MAC addresses exchanged and nothing
// else changed; sent back, the frames come home to the sender's receiver.
TEST_F(DispatchLab, EchoedFramesGoBackWithTheMacAddressesExchangedAndNothingElseChanged) {
  std::vector<std::vector<uint8_t>> sent;
  for (std::size_t length : {64u, 100u, 1514u}) {
    sent.push_back(LabTestFrame(B().Mac, A().Mac, false, static_cast<uint32_t>(length), 42, length));
  }
  std::vector<uint8_t> testData = LabTestFrame(B().Mac, A().Mac, false, 9, 43, TestFrameBufferSize);
  SetFrameLength(testData, 200);
  TProbeFrame udp;
  ASSERT_TRUE(BuildUdpDatagram64(udp, B().Mac, A().Mac, B().Ip, IpTestData(testData, 200), 8738, 7, A().Ip));
  sent.emplace_back(udp.View().begin(), udp.View().end());
  for (const auto& frame : sent) Send(*a_, frame);

  std::vector<std::vector<uint8_t>> echoes;
  ASSERT_TRUE(WaitUntil([&] {
    for (auto& e : b_->TakeEchoes()) echoes.push_back(std::move(e));
    return echoes.size() >= sent.size();
  }));
  ASSERT_EQ(echoes.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> expected = sent[i];
    std::swap_ranges(expected.begin(), expected.begin() + 6, expected.begin() + 6);
    EXPECT_EQ(echoes[i], expected);
  }

  a_->Switches.Counting = true;
  a_->Switches.Sending = true;
  a_->Switches.OwnPatternStream = true;
  for (const auto& echo : echoes) Send(*b_, echo);
  const auto records = Collect(*a_, echoes.size());
  ASSERT_EQ(records.size(), echoes.size());
  EXPECT_EQ(records[1].FrameNumber, 100u);
  EXPECT_EQ(records[1].OriginatorMac, A().Mac);
  EXPECT_EQ(records[1].SendTime, 42u);
  EXPECT_EQ(records[3].SourceIp, A().Ip);  // the IPv4 header came back unchanged
}

// An echo test with 64-byte raw frames: they carry neither originator nor send time, and
// every one that comes back is counted.
TEST_F(DispatchLab, AnEchoTestWith64ByteFramesCountsEveryFrameThatCameBack) {
  a_->Switches.Counting = true;
  a_->Switches.Sending = true;
  a_->Switches.OwnPatternStream = true;  // byte pattern
  a_->Switches.EchoOn = false;
  constexpr uint32_t kFrames = 50;
  for (uint32_t n = 0; n < kFrames; ++n) Send(*a_, LabTestFrame(B().Mac, A().Mac, false, n, 7, 64));
  std::vector<std::vector<uint8_t>> echoes;
  ASSERT_TRUE(WaitUntil([&] {
    for (auto& e : b_->TakeEchoes()) echoes.push_back(std::move(e));
    return echoes.size() >= kFrames;
  }));
  for (const auto& echo : echoes) Send(*b_, echo);
  const auto records = Collect(*a_, kFrames);
  ASSERT_EQ(records.size(), kFrames);
  for (uint32_t n = 0; n < kFrames; ++n) {
    EXPECT_EQ(records[n].FrameNumber, n);
    EXPECT_EQ(records[n].OriginatorMac, NoMac);
    EXPECT_EQ(records[n].FrameLengthField, records[n].WireLength);
  }
}

TEST_F(DispatchLab, AFailedSendIsWrittenToTheInterfaceErrorLog) {
  const std::vector<uint8_t> tooLong(3000, 0x55);  // more than the veth's MTU
  a_->Driver->SendPacket(tooLong.data(), tooLong.size());
  EXPECT_TRUE(a_->NDISLog.Visible());
  ASSERT_EQ(a_->NDISLog.MemoNDISLog.Lines().size(), 1u);
  EXPECT_EQ(a_->NDISLog.MemoNDISLog.Lines()[0], "10:00:00 : Error in SendPacket : Couldn\u00B4t send Packet");
  const auto fine = LabTestFrame(B().Mac, A().Mac, false, 1, 0, 100);
  a_->Driver->SendPacket(fine.data(), fine.size());
  EXPECT_EQ(a_->NDISLog.MemoNDISLog.Lines().size(), 1u);
}

TEST_F(DispatchLab, TheAdapterClosesOnlyWhenNobodyNeedsIt) {
  TCaptureSwitches& links = a_->Switches;
  struct Case {
    const char* what;
    bool sender, receiver, profile, staysOpen;
  };
  for (const Case c :
       {Case{"sender runs", true, false, false, true}, Case{"receiver runs", false, true, false, true},
        Case{"sequence runner shown", false, false, true, true}, Case{"all idle", false, false, false, false}}) {
    SCOPED_TRACE(c.what);
    links.Sending = c.sender;
    links.Counting = c.receiver;
    links.Adapter.Held = c.profile;
    a_->Driver->CheckIfCloseVantorAdapter();
    EXPECT_EQ(a_->Driver->AdapterOpen(), c.staysOpen);
    EXPECT_EQ(a_->Adapter->Snoop.Active(), c.staysOpen);
  }
  EXPECT_EQ(a_->Driver->LblAdapterState.Caption(), "Adapter closed");
  // Sending opens it again on demand.
  const auto frame = LabTestFrame(B().Mac, A().Mac, false, 1, 0, 100);
  {
    TNetnsScope in(A().Namespace);
    a_->Driver->SendPacket(frame.data(), frame.size());
  }
  EXPECT_TRUE(a_->Driver->AdapterOpen());
}

// The interface status window shows live figures while the lab sends frames.
TEST_F(DispatchLab, TheStatisticsShowWhatTheLabSends) {
  b_->Switches.Counting = true;
  b_->Driver->Show();
  EXPECT_EQ(b_->Driver->LblStatus.Caption(), "Waiting for Corv Packets");
  for (uint32_t n = 0; n < 300; ++n) Send(*a_, LabTestFrame(B().Mac, A().Mac, false, n, 0, 128));
  ASSERT_TRUE(WaitUntil([&] { return b_->Driver->FramesTotal >= 300; }));
  time_.Advance(3000);
  EXPECT_EQ(b_->Driver->LblFramesTotal.Caption(), "300");
  EXPECT_EQ(b_->Driver->LblPacketsPerSecond.Caption(), "100.0");
  EXPECT_EQ(b_->Driver->LblLastFrameLength.Caption(), "128");
  EXPECT_EQ(b_->Driver->LblFrameQueueAccepted.Caption(), "300");
  EXPECT_EQ(b_->Driver->LblEchoQueueAccepted.Caption(), "300");
  EXPECT_EQ(b_->Driver->LblFrameQueueDropped.Caption(), "0");
  b_->Driver->Hide();
}

}  // namespace
}  // namespace corv::lab
