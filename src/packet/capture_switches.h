#pragma once
// What the capture dispatch and the echo share with the windows that switch them: the
// switches they obey (counting, echo, echo only, the own pattern stream, the adapter)
// and the reception state the dispatch publishes for the receiver. Each switch has one
// owner that sets it (named on it); until that owner exists, the defaults hold.
//
// Threads: the atomics are written on the window thread and read on the capture thread,
// except the reception state, which the capture and echo threads write (reset count,
// echoed frames, transfer name, file flags) and the window thread reads and resets. The
// plain members are window thread only.
#include <atomic>
#include <cstdint>
#include <span>

#include "frames/test_frame.h"

namespace corv {

// What the dispatch and the echo thread publish of the reception for the receiver.
struct TReceptionState {
  // Reset notices of remote echo devices.
  std::atomic<uint32_t> BoxResets{0};
  // Frames the echo sender took to send back, whether the send succeeded or not (its
  // thread writes).
  std::atomic<uint32_t> EchoedFrames{0};
  // Of those, the ones the adapter refused to send (its thread writes).
  std::atomic<uint32_t> EchoSendFailures{0};
  // A file reception was started by a start frame carrying a file name, and the
  // received file is open.
  std::atomic<bool> FileTransferActive{false};
  std::atomic<bool> FileTransferOpen{false};

  // The transfer name of the last start frame (at most 21 characters). Written by the
  // capture thread, read by the window thread: a sequence counter around the copy lets
  // the reader retry when it met a write.
  void PublishTransferName(const TTransferName& name) {
    const uint32_t s = nameSequence_.load(std::memory_order_relaxed);
    nameSequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < name.chars.size(); ++i) nameChars_[i].store(name.chars[i], std::memory_order_relaxed);
    nameLength_.store(name.length, std::memory_order_relaxed);
    nameSequence_.store(s + 2, std::memory_order_release);
  }
  TTransferName TransferName() const {
    TTransferName name;
    for (;;) {
      const uint32_t before = nameSequence_.load(std::memory_order_acquire);
      for (std::size_t i = 0; i < name.chars.size(); ++i) name.chars[i] = nameChars_[i].load(std::memory_order_relaxed);
      name.length = nameLength_.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((before & 1u) == 0 && nameSequence_.load(std::memory_order_relaxed) == before) return name;
    }
  }

 private:
  std::atomic<uint32_t> nameSequence_{0};
  std::atomic<char> nameChars_[FileNameSize] = {};
  std::atomic<uint8_t> nameLength_{0};
};

// The capture adapter as the network configuration chose it and the driver opened it.
struct TAdapterState {
  // Window thread: the chosen adapter (index into the adapter list); the next open
  // takes this one. Set by the network configuration.
  int ChosenAdapter = 0;
  // The adapter is open. Set by whoever opens or closes it (driver, network
  // configuration).
  std::atomic<bool> AdapterOpen{false};
  // Window thread: the sequence runner's window is shown, so the adapter stays open
  // between its tests while nobody sends or receives. Set by that window.
  bool Held = false;
};

struct TCaptureSwitches {
  // Test frames are counted and handed on as frame records. Set by the receiver.
  std::atomic<bool> Counting{false};
  // Test frames are sent back to their sender ("Send packets back to sender", checked
  // by default). Set by the receiver.
  std::atomic<bool> EchoOn{true};
  // Frames are echoed but feed no statistics. Set by the "Echo only" command.
  std::atomic<bool> EchoOnly{false};
  // A stream of test frames goes out. Set by the sender.
  std::atomic<bool> Sending{false};
  // The stream going out carries the byte pattern (not a file): only the station's own
  // frames coming back are counted. Set by the sender, never without Sending.
  std::atomic<bool> OwnPatternStream{false};
  // Window thread: the interface status window is shown (the main menu's check mark
  // follows it). Set by the interface status window's owner and cleared when it closes.
  bool InterfaceStatusShown = false;

  TAdapterState Adapter;
  TReceptionState Reception;
};

// The sender's ARP resolver: while it waits, the dispatch hands it every ARP reply on
// the capture thread.
class TArpReplyHandler {
 public:
  virtual ~TArpReplyHandler() = default;
  virtual void ArpReplyReceived(std::span<const uint8_t> frame) noexcept = 0;
};

}  // namespace corv
