// Probe frames answered by a real peer: the Linux kernel of the other namespace answers
// our ICMP echo requests and ARP requests, and our checks and readers recognise the
// replies.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "capture_recorder.h"
#include "frames/probe_checks.h"
#include "frames/probe_frames.h"
#include "frames/test_frame.h"
#include "lab_fixture.h"
#include "station_stack.h"

namespace corv::lab {
namespace {

using ProbeLab = LabTest;

std::vector<uint8_t> Bytes(const TProbeFrame& frame) {
  return {frame.View().begin(), frame.View().end()};
}

TEST_F(ProbeLab, TheKernelAnswersAnIcmpEchoRequestAndTheReplyIsRecognised) {
  TCaptureRecorder atA;
  TNetnsScope in(A().Namespace);
  TSnoop snoop(services_);
  snoop.SetThreadSafe(false);
  snoop.SetAdapterIndex(0);
  snoop.SetOnCapture(&atA);
  snoop.Open();
  ASSERT_TRUE(snoop.Active()) << snoop.LastError();

  TProbeFrame request;
  BuildIcmpEcho(request, A().Mac, A().Ip, B().Mac, 0x0102, B().Ip);
  ASSERT_EQ(snoop.Send(request.Bytes.data(), request.Length), 0);
  auto isReply = [](std::span<const uint8_t> f) { return IsIcmpEchoReply(f); };
  ASSERT_TRUE(WaitUntil([&] { return !atA.Matching(isReply).empty(); }));
  const auto replies = atA.Matching(isReply);
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<uint8_t>& reply = replies[0].Bytes;
  EXPECT_EQ(ReadEthernetSource(reply), B().Mac);
  EXPECT_EQ(ReadIpSource(reply), B().Ip);
  EXPECT_EQ(ReadIpDestination(reply), A().Ip);
  // Identifier, sequence and data come back as sent.
  ASSERT_EQ(reply.size(), request.Length);
  EXPECT_TRUE(std::equal(reply.begin() + 38, reply.end(), request.Bytes.begin() + 38));
  // Our own request, seen by our capture as outgoing, is no reply.
  EXPECT_FALSE(IsIcmpEchoReply(Bytes(request)));
  snoop.Close();
}

TEST_F(ProbeLab, TheKernelAnswersAnArpRequestAndTheReadersGiveItsSender) {
  TCaptureRecorder atA;
  TNetnsScope in(A().Namespace);
  TSnoop snoop(services_);
  snoop.SetThreadSafe(false);
  snoop.SetAdapterIndex(0);
  snoop.SetOnCapture(&atA);
  snoop.Open();
  ASSERT_TRUE(snoop.Active()) << snoop.LastError();

  TProbeFrame request;
  BuildArpFrame(request, A().Mac, A().Mac, A().Ip, 1, B().Ip, BroadcastMac);
  ASSERT_EQ(snoop.Send(request.Bytes.data(), request.Length), 0);
  auto isReply = [](std::span<const uint8_t> f) { return IsArpReply(f); };
  ASSERT_TRUE(WaitUntil([&] { return !atA.Matching(isReply).empty(); }));
  const auto replies = atA.Matching(isReply);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ReadArpSenderMac(replies[0].Bytes), B().Mac);
  EXPECT_EQ(ReadArpSenderIp(replies[0].Bytes), B().Ip);
  EXPECT_FALSE(IsArpReply(Bytes(request)));
  snoop.Close();
}

// While the sender's ARP resolver waits, the dispatch hands it the kernel's reply on the
// capture thread and looks at nothing else.
class Resolver final : public TArpReplyHandler {
 public:
  explicit Resolver(TIpAddress wanted) : wanted_(wanted) {}
  void ArpReplyReceived(std::span<const uint8_t> frame) noexcept override {
    if (ReadArpSenderIp(frame) != wanted_) return;
    std::lock_guard lock(mutex_);
    answer_ = ReadArpSenderMac(frame).value_or(NoMac);
    replies_.fetch_add(1);
  }
  int Replies() const { return replies_.load(); }
  TMacAddress Answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  TIpAddress wanted_;
  mutable std::mutex mutex_;
  TMacAddress answer_ = NoMac;
  std::atomic<int> replies_{0};
};

TEST_F(ProbeLab, WhileWaitingForArpTheDispatchHandsTheKernelsReplyToTheResolver) {
  TStationStack a(services_, A());
  a.Switches.Counting = true;
  ASSERT_TRUE(a.Open()) << a.Adapter->Snoop.LastError();
  Resolver resolver(B().Ip);
  a.Driver->SetArpReplyHandler(&resolver);
  a.Driver->WaitingForArp = true;
  TProbeFrame request;
  BuildArpFrame(request, A().Mac, A().Mac, A().Ip, 1, B().Ip, BroadcastMac);
  a.Driver->SendPacket(request.Bytes.data(), request.Length);
  ASSERT_TRUE(WaitUntil([&] { return resolver.Replies() == 1; }));
  EXPECT_EQ(resolver.Answer(), B().Mac);
  EXPECT_TRUE(a.TakeRecords().empty());
  EXPECT_TRUE(a.NDISLog.MemoNDISLog.Lines().empty());
}

}  // namespace
}  // namespace corv::lab
