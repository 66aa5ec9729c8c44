#include "packet/capture_dispatch.h"

#include <algorithm>
#include <cstring>

#include "common/clock.h"
#include "common/scheduler.h"

namespace corv {

namespace {

constexpr std::size_t kMacOffsetDestination = 0;
constexpr std::size_t kMacOffsetSource = 6;
// An ARP reply: longer than 22 bytes, type 08 06, operation 00 02 at offset 20.
constexpr std::size_t kArpOperationOffset = 20;

bool IsArpReplyFrame(std::span<const uint8_t> frame) {
  return frame.size() > 22 && frame[TypeFieldOffset] == 0x08 && frame[TypeFieldOffset + 1] == 0x06 &&
         frame[kArpOperationOffset] == 0x00 && frame[kArpOperationOffset + 1] == 0x02;
}

bool HasMac(std::span<const uint8_t> frame, std::size_t offset, const TMacAddress& mac) {
  return frame.size() >= offset + 6 && std::memcmp(frame.data() + offset, mac.b.data(), 6) == 0;
}

// Single-writer counters: the capture thread is the only one that adds to these, so
// a plain load and store is enough (no locked instruction on the hot path).
template <typename T>
void Increment(std::atomic<T>& counter) {
  counter.store(static_cast<T>(counter.load(std::memory_order_relaxed) + 1), std::memory_order_relaxed);
}

}  // namespace

TCaptureDispatch::TCaptureDispatch(TFrameQueues& queues, TCaptureSwitches& switches, const Clock& clock,
                                   Scheduler& scheduler)
    : queues_(queues),
      switches_(switches),
      clock_(clock),
      scheduler_(scheduler),
      alive_(std::make_shared<TCaptureDispatch*>(this)) {}

TCaptureDispatch::~TCaptureDispatch() = default;

template <bool Injected>
inline __attribute__((always_inline)) void TCaptureDispatch::Dispatch(std::span<const uint8_t> frame,
                                                                      uint32_t wireLength,
                                                                      uint64_t receiveTimeUs) noexcept {
  const std::size_t captured = frame.size();
  LastFrameLength.store(static_cast<uint16_t>(wireLength), std::memory_order_relaxed);

  // 2. The station's own frames.
  if (IgnoreOwnFrames.load(std::memory_order_relaxed) && HasMac(frame, kMacOffsetSource, ownMac_)) return;

  // 3. Counting. The period counters are cleared by the window thread: they need a
  // read-modify-write that cannot lose its clearing.
  if constexpr (Injected) {
    FramesTotal.fetch_add(1, std::memory_order_relaxed);
  } else {
    Increment(FramesTotal);
  }
  FramesInPeriod.fetch_add(1, std::memory_order_relaxed);
  if (HasMac(frame, kMacOffsetDestination, BroadcastMac)) {
    BroadcastsInPeriod.fetch_add(1, std::memory_order_relaxed);
    BroadcastsSinceStart.fetch_add(1, std::memory_order_relaxed);
    BroadcastsForRate.fetch_add(1, std::memory_order_relaxed);
  }

  // 4. The ARP resolver waits: only ARP replies count.
  if (WaitingForArp.load(std::memory_order_acquire)) {
    if (IsArpReplyFrame(frame)) {
      if (TArpReplyHandler* handler = arpHandler_.load(std::memory_order_acquire)) handler->ArpReplyReceived(frame);
    }
    return;
  }

  // 5. Receive time; no IPv4 addresses yet.
  const uint32_t receiveTime = clock_.Milliseconds();
  TIpAddress sourceIp = NoIp;

  // 6. Classify.
  const TTestFrameForm form = ClassifyTestFrame(frame);
  switch (form) {
    case TTestFrameForm::Raw: break;
    case TTestFrameForm::ResetNotice:
      if constexpr (Injected) {
        BoxResets.fetch_add(1, std::memory_order_relaxed);
      } else {
        Increment(BoxResets);
      }
      switches_.Reception.BoxResets.fetch_add(1, std::memory_order_relaxed);
      return;
    case TTestFrameForm::IpCarried: sourceIp = ReadIpSource(frame).value_or(NoIp); break;
    case TTestFrameForm::None: return;
  }
  const std::size_t shift = FieldShift(form);
  const uint16_t frameLengthField = ReadFrameLength(frame, shift).value_or(0);

  // 7. Echo: the whole frame with the two MAC addresses exchanged, nothing else changed.
  if constexpr (!Injected) {
    if (switches_.EchoOn.load(std::memory_order_relaxed) &&
        std::memcmp(frame.data() + kMacOffsetDestination, frame.data() + kMacOffsetSource, 6) != 0) {
      if (captured == wireLength) {
        queues_.PutEchoFrame(frame, true);
      } else {
        queues_.RefuseEchoFrame();  // cut by the capture: longer than any queue slot
      }
    }
  }

  // 8. - 9. Only echoing, or nobody receives.
  if (switches_.EchoOnly.load(std::memory_order_relaxed)) return;
  if (!switches_.Counting.load(std::memory_order_relaxed)) return;

  // 10. While sending a byte pattern, only the station's own frames coming back count.
  const std::optional<TMacAddress> originator = ReadOriginatorMac(frame, shift);
  if (switches_.OwnPatternStream.load(std::memory_order_relaxed) && originator && *originator != ownMac_) {
    return;
  }

  TFrameRecord record;
  record.SourceMac = MacFromBytes(frame.data() + kMacOffsetSource);
  record.SourceIp = sourceIp;
  record.ReceiveTime = receiveTime;
  record.ReceiveTimeUs = receiveTimeUs;
  record.WireLength = static_cast<uint16_t>(wireLength);
  record.FrameLengthField = frameLengthField;
  record.OriginatorMac = NoMac;

  const std::span<const uint8_t> testData = frame.subspan(shift);
  if (IsStartFrame(frame, shift)) {
    // 11. A start frame: number 0; a file name starts a file reception.
    record.StartFrame = 1;
    if constexpr (Injected) {
      switches_.Reception.FileTransferActive.store(false, std::memory_order_release);
    } else {
      transferName_ = ReadTransferFileName(testData);
      switches_.Reception.PublishTransferName(transferName_);
      if (!transferName_.Empty()) {
        switches_.Reception.FileTransferOpen.store(false, std::memory_order_relaxed);
        switches_.Reception.FileTransferActive.store(true, std::memory_order_release);
      } else {
        switches_.Reception.FileTransferActive.store(false, std::memory_order_release);
      }
    }
    PostStartFrameEffects();
  } else {
    // 12. A data frame.
    record.FrameNumber = ReadFrameNumber(frame, shift).value_or(0);
    record.OriginatorMac = originator.value_or(NoMac);
    record.SendTime = ReadSendTime(frame, shift).value_or(0);
    if constexpr (!Injected) {
      if (switches_.Reception.FileTransferActive.load(std::memory_order_acquire) && !transferName_.Empty() &&
          ReadTransferFileName(testData) == transferName_) {
        queues_.PutFileFrame(frame, static_cast<uint16_t>(record.FrameNumber & 0xFFFFu));
      }
    }
  }

  // 13. The record for the receiver.
  if constexpr (Injected) {
    queues_.PutLoopbackFrameRecord(record);
  } else {
    queues_.PutFrameRecord(record);
  }
}

void TCaptureDispatch::SnoopCorvCapture(TSnoop* /*Sender*/, const TCapturedFrame& Frame) noexcept {
  // 1. Wire length and a copy of the frame.
  const uint32_t wireLength = Frame.WireLength;
  const std::size_t captured = std::min<std::size_t>(Frame.Bytes.size(), ReceiveBufferSize);
  if (captured > 0) std::memcpy(receiveBuffer_, Frame.Bytes.data(), captured);
  // A stamp before 1970 (a clock set far back) counts as none.
  const int64_t stampUs = Frame.TimeStamp.InMicroseconds();
  Dispatch<false>(std::span<const uint8_t>(receiveBuffer_, captured), wireLength,
                  stampUs > 0 ? static_cast<uint64_t>(stampUs) : 0);
}

void TCaptureDispatch::InjectLoopbackFrame(std::span<const uint8_t> frame) noexcept {
  const uint32_t wireLength = static_cast<uint32_t>(frame.size());
  Dispatch<true>(frame.first(std::min<std::size_t>(frame.size(), ReceiveBufferSize)), wireLength, 0);
}

void TCaptureDispatch::PostStartFrameEffects() noexcept {
  if (startEffectsPending_.exchange(true, std::memory_order_acq_rel)) return;
  try {
    std::weak_ptr<TCaptureDispatch*> alive = alive_;
    scheduler_.Post([alive] {
      if (const auto self = alive.lock()) (*self)->ApplyStartFrameEffects();
    });
  } catch (...) {
    startEffectsPending_.store(false, std::memory_order_release);
  }
}

void TCaptureDispatch::ApplyStartFrameEffects() {
  startEffectsPending_.store(false, std::memory_order_release);
  const bool fileReception = switches_.Reception.FileTransferActive.load(std::memory_order_acquire);
  if (OnStartFrame) OnStartFrame(fileReception);
}

}  // namespace corv
