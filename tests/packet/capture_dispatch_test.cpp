// SnoopCorvCapture fed with frames as the capture thread hands them over.
#include "packet/capture_dispatch.h"

#include <gtest/gtest.h>
#include <vector>

#include <memory>

#include "frame_maker.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

const TMacAddress kOwn{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
const TMacAddress kPeer{{0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};
const TMacAddress kOther{{0x02, 0x00, 0x00, 0x00, 0x00, 0x03}};
const TIpAddress kPeerIp{{10, 0, 0, 2}};
const TIpAddress kOwnIp{{10, 0, 0, 1}};

class ArpCollector final : public TArpReplyHandler {
 public:
  void ArpReplyReceived(std::span<const uint8_t> frame) noexcept override {
    frames.emplace_back(frame.begin(), frame.end());
  }
  std::vector<std::vector<uint8_t>> frames;
};

class DispatchTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    time_.Advance(5000);
    queues_ = std::make_unique<TFrameQueues>();
    links_ = std::make_unique<TCaptureSwitches>();
    dispatch_ = std::make_unique<TCaptureDispatch>(*queues_, *links_, time_, time_);
    dispatch_->SetOwnMac(kOwn);
    links_->Counting = true;
  }
  void Feed(const std::vector<uint8_t>& frame, uint32_t wireLength = 0) { Deliver(*dispatch_, frame, wireLength); }
  std::vector<TFrameRecord> Records() {
    std::vector<TFrameRecord> records;
    TFrameRecord r;
    while (queues_->TakeFrameRecord(r)) records.push_back(r);
    return records;
  }
  std::vector<std::vector<uint8_t>> Echoes() {
    std::vector<std::vector<uint8_t>> echoes;
    TEchoFrame e;
    while (queues_->TakeEchoFrame(e)) echoes.emplace_back(e.Frame().begin(), e.Frame().end());
    return echoes;
  }
  static std::vector<uint8_t> Exchanged(std::vector<uint8_t> frame) {
    for (int i = 0; i < 6; ++i) std::swap(frame[i], frame[i + 6]);
    return frame;
  }

  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TCaptureSwitches> links_;
  std::unique_ptr<TCaptureDispatch> dispatch_;
};

TEST_F(DispatchTest, ARawDataFrameBecomesAFrameRecord) {
  links_->EchoOn = false;
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 4711, 123456, 100)));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  const TFrameRecord& r = records[0];
  EXPECT_EQ(r.SourceMac, kPeer);
  EXPECT_EQ(r.SourceIp, NoIp);
  EXPECT_EQ(r.FrameNumber, 4711u);
  EXPECT_EQ(r.OriginatorMac, kPeer);
  EXPECT_EQ(r.SendTime, 123456u);
  EXPECT_EQ(r.ReceiveTime, time_.Milliseconds());
  EXPECT_EQ(r.StartFrame, 0);
  EXPECT_EQ(r.WireLength, 100);
  EXPECT_EQ(r.FrameLengthField, 100);
  EXPECT_EQ(dispatch_->FramesTotal, 1u);
  EXPECT_EQ(dispatch_->FramesInPeriod, 1u);
  EXPECT_EQ(dispatch_->LastFrameLength, 100);
  EXPECT_TRUE(Echoes().empty());
}

TEST_F(DispatchTest, TheCaptureTimeStampGoesIntoTheRecordInMicroseconds) {
  const struct {
    const char* what;
    TCaptureTimeStamp stamp;
    uint64_t us;
  } cases[] = {
      {"a stamp of today", {1765000000, 123456}, 1765000000123456ull},
      {"the last microsecond of a second", {1765000000, 999999}, 1765000000999999ull},
      {"no stamp", {0, 0}, 0},
      {"a stamp before 1970 counts as none", {-5, 10}, 0},
  };
  const auto frame = IpTestFrame(Spec(kOwn, kPeer, kOwn, 3, 777, 200), kPeerIp, kOwnIp);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dispatch_->OnCapture(nullptr, TCapturedFrame{frame, static_cast<uint32_t>(frame.size()), c.stamp});
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ReceiveTimeUs, c.us);
    EXPECT_EQ(records[0].ReceiveTime, time_.Milliseconds());  // the millisecond counter as before
  }
  // A looped-back frame never passed a capture: it has no stamp.
  dispatch_->IgnoreOwnFrames = false;
  dispatch_->InjectLoopbackFrame(IpTestFrame(Spec(kOwn, kOwn, kOwn, 4, 778, 200), kOwnIp, kOwnIp));
  const auto injected = Records();
  ASSERT_EQ(injected.size(), 1u);
  EXPECT_EQ(injected[0].FrameNumber, 4u);
  EXPECT_EQ(injected[0].ReceiveTimeUs, 0u);
}

TEST_F(DispatchTest, AnIpCarriedFrameGivesItsSourceAddressAndShiftedFields) {
  const auto frame = IpTestFrame(Spec(kOwn, kPeer, kPeer, 9, 777, 200), kPeerIp, kOwnIp);
  Feed(frame);
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].SourceIp, kPeerIp);
  EXPECT_EQ(records[0].FrameNumber, 9u);
  EXPECT_EQ(records[0].OriginatorMac, kPeer);
  EXPECT_EQ(records[0].SendTime, 777u);
  EXPECT_EQ(records[0].FrameLengthField, 200);
  // Echoed with the MAC addresses exchanged and the IPv4 and UDP headers unchanged.
  EXPECT_EQ(Echoes(), std::vector<std::vector<uint8_t>>{Exchanged(frame)});
}

TEST_F(DispatchTest, TheSmallestIpCarriedFrameCarriesItsSendTimeInItsLastBytes) {
  Feed(IpTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0xA1B2C3D4, MinIpFrameLength), kPeerIp, kOwnIp));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].SendTime, 0xA1B2C3D4u);
  EXPECT_EQ(records[0].OriginatorMac, kPeer);
}

TEST_F(DispatchTest, OwnFramesAreIgnoredUnlessTheSenderSendsToTheOwnAddress) {
  const auto own = RawTestFrame(Spec(kOwn, kOwn, kOwn, 1, 0, 100));
  Feed(own);
  EXPECT_EQ(dispatch_->FramesTotal, 0u);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(dispatch_->LastFrameLength, 100);  // recorded before the check

  dispatch_->IgnoreOwnFrames = false;
  Feed(own);
  EXPECT_EQ(dispatch_->FramesTotal, 1u);
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].OriginatorMac, kOwn);
  // Destination and source are equal: never echoed.
  EXPECT_TRUE(Echoes().empty());
}

TEST_F(DispatchTest, BroadcastsAreCountedInTheirThreeCounters) {
  std::vector<uint8_t> arpRequest(60, 0);
  std::memcpy(arpRequest.data(), BroadcastMac.b.data(), 6);
  std::memcpy(arpRequest.data() + 6, kPeer.b.data(), 6);
  arpRequest[12] = 0x08;
  arpRequest[13] = 0x06;
  Feed(arpRequest);
  Feed(arpRequest);
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 64)));
  EXPECT_EQ(dispatch_->FramesTotal, 3u);
  EXPECT_EQ(dispatch_->BroadcastsInPeriod, 2u);
  EXPECT_EQ(dispatch_->BroadcastsSinceStart, 2u);
  EXPECT_EQ(dispatch_->BroadcastsForRate, 2u);
  EXPECT_EQ(Records().size(), 1u);  // foreign frames are only counted
}

TEST_F(DispatchTest, WhileWaitingForArpOnlyArpRepliesAreLookedAt) {
  ArpCollector arp;
  dispatch_->SetArpReplyHandler(&arp);
  dispatch_->WaitingForArp = true;
  std::vector<uint8_t> reply(60, 0);
  std::memcpy(reply.data(), kOwn.b.data(), 6);
  std::memcpy(reply.data() + 6, kPeer.b.data(), 6);
  reply[12] = 0x08;
  reply[13] = 0x06;
  reply[21] = 0x02;
  std::vector<uint8_t> request = reply;
  request[21] = 0x01;
  const std::vector<uint8_t> cut(reply.begin(), reply.begin() + 22);  // not longer than 22 bytes
  Feed(reply);
  Feed(request);
  Feed(cut);
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 100)));
  EXPECT_EQ(arp.frames, std::vector<std::vector<uint8_t>>{reply});
  EXPECT_EQ(dispatch_->FramesTotal, 4u);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Echoes().empty());
}

TEST_F(DispatchTest, AResetNoticeIsCountedAndNothingElseOfItIsRead) {
  std::vector<uint8_t> notice = RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 100));
  std::memcpy(notice.data() + TagOffset, "STOP", 4);
  // The tag at 42 does not make it a test frame.
  std::memcpy(notice.data() + IpTagOffset, TestFrameTag.data(), TestFrameTag.size());
  Feed(notice);
  Feed(notice);
  EXPECT_EQ(dispatch_->BoxResets, 2u);
  EXPECT_EQ(links_->Reception.BoxResets, 2u);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Echoes().empty());
}

TEST_F(DispatchTest, EchoingDependsOnlyOnTheEchoSwitchAndTheAddresses) {
  struct Case {
    const char* what;
    bool echo, receiverRunning, echoOnly;
    std::size_t echoes, records;
  };
  for (const Case c : {Case{"echo and receive", true, true, false, 1, 1},
                       Case{"echo with the receiver stopped", true, false, false, 1, 0},
                       Case{"echo only", true, true, true, 1, 0}, Case{"no echo", false, true, false, 0, 1}}) {
    SCOPED_TRACE(c.what);
    links_->EchoOn = c.echo;
    links_->Counting = c.receiverRunning;
    links_->EchoOnly = c.echoOnly;
    const auto frame = RawTestFrame(Spec(kOwn, kPeer, kPeer, 3, 99, 300));
    Feed(frame);
    const auto echoes = Echoes();
    ASSERT_EQ(echoes.size(), c.echoes);
    if (!echoes.empty()) {
      EXPECT_EQ(echoes[0], Exchanged(frame));
    }
    EXPECT_EQ(Records().size(), c.records);
  }
}

TEST_F(DispatchTest, FramesLongerThanAnEchoSlotAreNotEchoedButCounted) {
  auto longFrame = RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 1514));
  longFrame.resize(1522, 0xAA);  // a tagged frame with room for a VLAN tag
  Feed(longFrame);
  // Cut by the capture (wire length beyond what was captured).
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 2, 0, 1514)), 9000);
  EXPECT_TRUE(Echoes().empty());
  EXPECT_EQ(queues_->EchoQueue().Dropped(), 2u);
  EXPECT_EQ(Records().size(), 2u);
}

// While the sender sends a byte pattern only the station's own frames coming back are
// measured; in file mode frames of other stations still reach the receiver.
TEST_F(DispatchTest, WhileSendingOnlyOwnFramesCountInByteMode) {
  links_->Sending = true;
  links_->OwnPatternStream = true;
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 1, 50, 100)));    // own frame echoed back
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOther, 2, 50, 100)));  // someone else's
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FrameNumber, 1u);

  links_->OwnPatternStream = false;  // a file goes out
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOther, 3, 50, 100)));
  records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FrameNumber, 3u);
}

// A 64-byte raw frame ends before the originator address and the send time. Coming back
// from an echo it is counted (not dropped as someone else's frame) and carries no
// delay; nothing of an earlier, longer frame in the receive buffer shows through.
TEST_F(DispatchTest, ShortFramesCarryNoOriginatorAndNoSendTimeAndReadNothingStale) {
  links_->Sending = true;
  links_->OwnPatternStream = true;
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 1, 4242, 1514)));
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 2, 4343, 64)));
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 3, 4444, 71)));  // originator cut in half
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 4, 4545, 81)));  // originator complete, send time cut
  const auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].OriginatorMac, kOwn);
  EXPECT_EQ(records[0].SendTime, 4242u);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].FrameNumber, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(records[i].OriginatorMac, NoMac);
    EXPECT_EQ(records[i].SendTime, 0u);
    EXPECT_EQ(records[i].FrameLengthField, records[i].WireLength);
  }
  EXPECT_EQ(records[3].OriginatorMac, kOwn);
  EXPECT_EQ(records[3].SendTime, 0u);
}

TEST_F(DispatchTest, FramesTooShortForTheirFieldsNeverReadBeyondTheirEnd) {
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0x01020304, 0, 100)));
  Records();
  auto tagged = RawTestFrame(Spec(kOwn, kPeer, kPeer, 0x01020304, 0, 100));
  for (std::size_t length : {0u, 5u, 11u, 13u, 20u, 26u, 30u, 32u}) {
    SCOPED_TRACE(length);
    Feed(std::vector<uint8_t>(tagged.begin(), tagged.begin() + static_cast<long>(length)));
  }
  // Frames long enough for the tag are test frames; whatever they lack reads as 0,
  // never as the bytes of the earlier frame.
  const auto records = Records();
  ASSERT_EQ(records.size(), 4u);  // 20, 26, 30 and 32 bytes
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i].WireLength);
    EXPECT_EQ(records[i].FrameNumber, i == 3 ? 0x01020304u : 0u);  // 32 bytes hold the number
    EXPECT_EQ(records[i].FrameLengthField, 0u);
    EXPECT_NE(records[i].FrameLengthField, records[i].WireLength);
  }
}

TEST_F(DispatchTest, AStartFrameWithAFileNameStartsAFileReception) {
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 200, true, "report-of-the-week-12345.txt")));
  EXPECT_TRUE(links_->Reception.FileTransferActive);
  EXPECT_FALSE(links_->Reception.FileTransferOpen);
  EXPECT_EQ(links_->Reception.TransferName().View(), "report-of-the-week-12");  // 21 characters
  std::vector<bool> starts;  // whether each start began a file reception
  dispatch_->OnStartFrame = [&](bool fileReception) { starts.push_back(fileReception); };
  EXPECT_TRUE(starts.empty());  // told on the window thread
  time_.RunPosted();
  EXPECT_EQ(starts, std::vector<bool>{true});
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].StartFrame, 1);
  EXPECT_EQ(records[0].FrameNumber, 0u);

  // Pieces of that file go to the file queue with the low 16 bits of their number.
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0x12345, 0, 200, false, "report-of-the-week-12345.txt")));
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 7, 0, 200, false, "another.txt")));
  TFileFrame piece;
  ASSERT_TRUE(queues_->TakeFileFrame(piece));
  EXPECT_EQ(piece.FrameNumber, 0x2345);
  EXPECT_EQ(piece.Length, 200);
  EXPECT_FALSE(queues_->TakeFileFrame(piece));
  EXPECT_EQ(Records().size(), 2u);

  // A byte-pattern start frame ends it and shows that new data arrives.
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 200, true)));
  EXPECT_FALSE(links_->Reception.FileTransferActive);
  EXPECT_TRUE(links_->Reception.TransferName().Empty());
  time_.RunPosted();
  EXPECT_EQ(starts, (std::vector<bool>{true, false}));
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 200, false, "report-of-the-week-12345.txt")));
  EXPECT_FALSE(queues_->TakeFileFrame(piece));
}

TEST_F(DispatchTest, StartFramesArrivingTogetherAreAppliedOnceOnTheWindowThread) {
  int started = 0;
  dispatch_->OnStartFrame = [&](bool) { ++started; };
  for (int i = 0; i < 5; ++i) Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 100, true)));
  time_.RunPosted();
  EXPECT_EQ(started, 1);
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 100, true)));
  time_.RunPosted();
  EXPECT_EQ(started, 2);
}

TEST_F(DispatchTest, AFullFrameQueueDropsTheNewestRecordsAndDispatchGoesOn) {
  const auto frame = RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 0, 100));
  for (std::size_t i = 0; i < FrameQueueSlots + 10; ++i) Feed(frame);
  EXPECT_EQ(queues_->FrameQueue().Accepted(), FrameQueueSlots - 1);
  EXPECT_EQ(queues_->FrameQueue().Dropped(), 11u);
  EXPECT_EQ(dispatch_->FramesTotal, FrameQueueSlots + 10);
}

// The sender's loopback test hands its frames over on its own thread: they take the
// second ring (drained after the capture thread's), are never echoed, and are subject to
// the own-frame filter like captured ones.
TEST_F(DispatchTest, InjectedLoopbackFramesTakeTheirOwnRingBehindCapturedOnes) {
  links_->EchoOn = true;
  links_->Reception.FileTransferActive = true;
  const auto start = IpTestFrame(Spec(kOwn, kOwn, kOwn, 0, 0, 120, true), kOwnIp, kOwnIp);
  const auto data = IpTestFrame(Spec(kOwn, kOwn, kOwn, 5, 4242, 120), kOwnIp, kOwnIp);

  dispatch_->InjectLoopbackFrame(start);  // IgnoreOwnFrames still holds: dropped
  EXPECT_TRUE(queues_->IsFrameQueueEmpty());

  dispatch_->IgnoreOwnFrames = false;
  dispatch_->InjectLoopbackFrame(start);
  dispatch_->InjectLoopbackFrame(data);
  Feed(RawTestFrame(Spec(kOwn, kPeer, kOwn, 77, 1, 100)));
  EXPECT_FALSE(queues_->IsFrameQueueEmpty());
  EXPECT_EQ(queues_->LoopbackFrameQueue().Accepted(), 2u);
  EXPECT_FALSE(links_->Reception.FileTransferActive.load());

  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].FrameNumber, 77u);  // the captured frame first
  EXPECT_EQ(records[1].StartFrame, 1);
  EXPECT_EQ(records[1].SourceIp, kOwnIp);
  EXPECT_EQ(records[2].FrameNumber, 5u);
  EXPECT_EQ(records[2].SendTime, 4242u);
  EXPECT_EQ(records[2].WireLength, 120);
  EXPECT_EQ(records[2].OriginatorMac, kOwn);
  EXPECT_TRUE(queues_->IsFrameQueueEmpty());
  // Only the captured peer frame is echoed.
  EXPECT_EQ(Echoes().size(), 1u);
  EXPECT_EQ(dispatch_->FramesTotal, 3u);
}

}  // namespace
}  // namespace corv::testing
