#pragma once
// The capture callback of the program, SnoopCorvCapture: it counts every captured
// frame, recognises test frames in their raw and IP-carried forms and reset notices of
// echo devices, queues frames to echo, notices the start of a test or of a file
// transfer, and hands the facts of each test frame to the receiver through the frame
// queues.
//
// Short frames: the receive buffer is reused for every frame, so a field that lies
// (even partly) beyond the captured end of the frame is never read from it. Such a
// field is absent: the originator address reads as NoMac, the send time and the frame
// length field as 0, and the frame number of a data frame as 0. A frame whose
// originator address is absent cannot be told apart from the station's own frames, so
// the check that keeps only own frames while the sender sends a byte pattern lets it
// pass: a 64-byte raw frame (tag, command, number and length, but neither originator
// nor send time) that comes back from an echo is counted as received, it only gives no
// delay (its originator is not the own MAC). An absent length field never equals a
// wire length, so a frame too short to carry its own length is reported by the
// receiver as a length mismatch rather than counted.
//
// Frames longer than an echo queue slot (1520 bytes, more than any test frame) are
// not echoed; the echo queue counts them as dropped.
//
// Threads: SnoopCorvCapture runs on the capture thread, as the only producer of the
// three queues (InjectLoopbackFrame: see there). It writes only the counters, the queues and the reception state
// (reset count, transfer name, file flags); OnStartFrame runs on the window thread
// (posted). Everything else is window thread only.
// The counters may be read from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "frames/eth_addr.h"
#include "frames/test_frame.h"
#include "packet/capture_switches.h"
#include "packet/frame_queues.h"
#include "packet/snoop.h"

namespace corv {

class Clock;
class Scheduler;

// The receive buffer: one frame is copied here, at most this many bytes.
inline constexpr std::size_t ReceiveBufferSize = 1522;

class TCaptureDispatch : public TCaptureHandler {
 public:
  // scheduler: the window thread, where OnStartFrame runs when a test or a file
  // transfer starts.
  TCaptureDispatch(TFrameQueues& queues, TCaptureSwitches& switches, const Clock& clock, Scheduler& scheduler);
  ~TCaptureDispatch() override;
  TCaptureDispatch(const TCaptureDispatch&) = delete;
  TCaptureDispatch& operator=(const TCaptureDispatch&) = delete;

  // The dispatch of one captured frame. Sender may be null (fuzzing, benchmarks).
  void SnoopCorvCapture(TSnoop* Sender, const TCapturedFrame& Frame) noexcept;
  void OnCapture(TSnoop* Sender, const TCapturedFrame& Frame) noexcept override { SnoopCorvCapture(Sender, Frame); }

  // The sender's loopback test: the same dispatch for a frame that never went to the
  // network, its length as wire length (at most ReceiveBufferSize bytes are looked at).
  // It has no capture time stamp: its record's ReceiveTimeUs is 0.
  // Runs on the sender's thread while the capture thread may run SnoopCorvCapture, so it
  // writes only what may have two writers: its records go to the loopback ring of the
  // frame queues, and it never puts into the echo or file queues nor publishes a
  // transfer name. Nothing is lost by that: a looped-back frame is addressed to the
  // own MAC from the own MAC, which the echo never answers, and the loopback test sends
  // only byte patterns. A start frame still ends a file reception. The total counters
  // may miss an injected frame that meets a captured one at the same instant.
  void InjectLoopbackFrame(std::span<const uint8_t> frame) noexcept;

  // Counters (see the statistics window).
  std::atomic<uint64_t> FramesTotal{0};
  std::atomic<uint32_t> FramesInPeriod{0};
  std::atomic<uint32_t> BroadcastsInPeriod{0};
  std::atomic<uint32_t> BroadcastsSinceStart{0};
  std::atomic<uint32_t> BroadcastsForRate{0};
  std::atomic<uint32_t> BoxResets{0};
  std::atomic<uint16_t> LastFrameLength{0};

  // Frames from the own MAC address are not looked at while this holds (true at
  // creation; the sender clears it while it sends to the own MAC address).
  std::atomic<bool> IgnoreOwnFrames{true};
  // Owned by the sender's ARP resolver: while set, only ARP replies are looked at and
  // handed to ArpHandler.
  std::atomic<bool> WaitingForArp{false};
  void SetArpReplyHandler(TArpReplyHandler* handler) { arpHandler_.store(handler, std::memory_order_release); }

  // The station's own MAC address as the dispatch compares it. Window thread, while the
  // adapter is closed (the capture thread starts after it was set).
  void SetOwnMac(const TMacAddress& mac) { ownMac_ = mac; }
  const TMacAddress& OwnMac() const { return ownMac_; }

  TFrameQueues& Queues() { return queues_; }
  const TFrameQueues& Queues() const { return queues_; }
  // Window thread: runs after a start frame (several before it runs are taken
  // together), with whether a file reception started; the receive side follows it
  // with its status text and file-receive timer.
  std::function<void(bool fileReception)> OnStartFrame;

  TCaptureSwitches& Switches() { return switches_; }
  const TCaptureSwitches& Switches() const { return switches_; }

 private:
  // Runs OnStartFrame after a start frame, on the window thread; several start frames
  // before it runs are taken together.
  void PostStartFrameEffects() noexcept;
  // receiveTimeUs: the capture's time stamp in microseconds (0: none).
  template <bool Injected>
  void Dispatch(std::span<const uint8_t> frame, uint32_t wireLength, uint64_t receiveTimeUs) noexcept;
  void ApplyStartFrameEffects();

  TFrameQueues& queues_;
  TCaptureSwitches& switches_;
  const Clock& clock_;
  Scheduler& scheduler_;
  TMacAddress ownMac_{};
  std::atomic<TArpReplyHandler*> arpHandler_{nullptr};
  // The transfer name of the running file reception (capture thread only).
  TTransferName transferName_{};
  std::atomic<bool> startEffectsPending_{false};
  std::shared_ptr<TCaptureDispatch*> alive_;
  alignas(64) uint8_t receiveBuffer_[ReceiveBufferSize];
};

}  // namespace corv
