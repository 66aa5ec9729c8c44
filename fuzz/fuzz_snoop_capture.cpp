// The capture dispatch (SnoopCorvCapture) on arbitrary captured frames, under the flag
// settings that lead through each of its paths. It runs for every frame on the capture
// thread: no frame may make it read outside the frame, and what it queues must be what
// the frame holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "common/clock.h"
#include "common/scheduler.h"
#include "frames/test_frame.h"
#include "packet/capture_dispatch.h"

namespace {

using namespace corv;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The seed frames are sent from this address (see the corpus writer).
constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};

class CountingArp final : public TArpReplyHandler {
 public:
  void ArpReplyReceived(std::span<const uint8_t> frame) noexcept override {
    Check(frame.size() > 22 && frame[12] == 0x08 && frame[13] == 0x06 && frame[20] == 0 && frame[21] == 2);
  }
};

// No window thread here: what the dispatch posts to it (the receiver's status after a
// start frame) is dropped, and the dispatch makes no timers.
class NoMainLoop final : public Scheduler {
 public:
  void Post(std::function<void()>) override {}
  std::unique_ptr<Timer> CreateTimer(uint32_t, std::function<void()>) override { return nullptr; }
  void ProcessPending() override {}
  void Sleep(uint32_t) override {}
};

struct Station {
  Station() : queues(std::make_unique<TFrameQueues>()), dispatch(*queues, links, clock, mainLoop) {
    dispatch.SetOwnMac(kOwnMac);
    dispatch.SetArpReplyHandler(&arp);
  }
  SystemClock clock;
  NoMainLoop mainLoop;
  std::unique_ptr<TFrameQueues> queues;
  TCaptureSwitches links;
  CountingArp arp;
  TCaptureDispatch dispatch;
};

struct Setting {
  bool ignoreOwn, waitingForArp, echo, echoOnly, receiving, sending;
  int dataMode;
};

constexpr Setting kSettings[] = {
    {false, false, true, false, true, true, 0},    // sender measuring its own frames, echo on
    {true, false, true, false, true, true, 1},     // file sender, own frames ignored
    {false, false, false, false, true, false, 0},  // plain receiver
    {false, true, true, false, true, false, 0},    // ARP resolver waiting
    {false, false, true, true, true, false, 0},    // echo only
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Station station;
  TCaptureDispatch& d = station.dispatch;
  const std::span<const uint8_t> frame(data, size);
  for (const Setting& s : kSettings) {
    for (const uint32_t extra : {0u, 2000u}) {  // whole, and cut by the capture
      d.IgnoreOwnFrames = s.ignoreOwn;
      d.WaitingForArp = s.waitingForArp;
      station.links.EchoOn = s.echo;
      station.links.EchoOnly = s.echoOnly;
      station.links.Counting = s.receiving;
      station.links.Sending = s.sending;
      station.links.OwnPatternStream = s.sending && s.dataMode == 0;

      const TCapturedFrame captured{frame, static_cast<uint32_t>(size) + extra, {}};
      const uint64_t before = d.FramesTotal.load();
      d.SnoopCorvCapture(nullptr, captured);
      if (!s.ignoreOwn) Check(d.FramesTotal.load() == before + 1);
      Check(d.LastFrameLength.load() == static_cast<uint16_t>(captured.WireLength));

      const std::size_t seen = size < ReceiveBufferSize ? size : ReceiveBufferSize;
      TFrameRecord record;
      while (station.queues->TakeFrameRecord(record)) {
        Check(record.WireLength == static_cast<uint16_t>(captured.WireLength));
        Check(std::memcmp(record.SourceMac.b.data(), data + 6, 6) == 0);
        const TTestFrameForm form = ClassifyTestFrame(frame.first(seen));
        Check(form == TTestFrameForm::Raw || form == TTestFrameForm::IpCarried);
        const std::size_t shift = FieldShift(form);
        // A field comes from the frame when the frame holds it, else it is absent.
        if (record.OriginatorMac != NoMac) {
          Check(seen >= OriginatorMacOffset + shift + 6 &&
                std::memcmp(record.OriginatorMac.b.data(), data + OriginatorMacOffset + shift, 6) == 0);
        }
        if (seen < SendTimeOffset + shift + 4) Check(record.SendTime == 0);
        if (seen < FrameLengthOffset + shift + 2) Check(record.FrameLengthField == 0);
        if (seen < FrameNumberOffset + shift + 4) Check(record.FrameNumber == 0);
      }
      TEchoFrame echo;
      while (station.queues->TakeEchoFrame(echo)) {
        Check(extra == 0 && echo.Length == size && size <= QueuedFrameMaxLength);
        Check(std::memcmp(echo.Bytes.data(), data + 6, 6) == 0 && std::memcmp(echo.Bytes.data() + 6, data, 6) == 0);
        Check(std::memcmp(echo.Bytes.data() + 12, data + 12, size - 12) == 0);
      }
      TFileFrame piece;
      while (station.queues->TakeFileFrame(piece)) {
        Check(piece.Length == size && std::memcmp(piece.Bytes.data(), data, size) == 0);
      }
    }
  }
  return 0;
}
