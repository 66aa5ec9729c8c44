#pragma once
// State of other windows that the capture dispatch and the interface status window
// read or write. Each part belongs to the window named on it (sender, receiver, main
// window, network configuration), which holds it under these names and defaults; until
// those windows exist, the dispatch works with the defaults.
//
// Threads: the atomics are written on the window thread and read on the capture thread
// (the dispatch writes the receiver's reset count, transfer name and file flags); the
// plain members are window thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "frames/test_frame.h"

namespace corv {

// The receiver window (TFormReceivePkts) and its file reception.
struct TReceiverLink {
  std::atomic<bool> Running{false};
  // "Send packets back to sender": checked by default.
  std::atomic<bool> CheckBoxEcho{true};
  // TReceiverStats.BoxResets: reset notices of remote echo devices.
  std::atomic<uint32_t> BoxResets{0};
  // TReceiverStats.EchoedFrames: frames the echo sender took to send back, whether the
  // send succeeded or not (its thread writes).
  std::atomic<uint32_t> EchoedFrames{0};
  // Of those, the ones the adapter refused to send (its thread writes).
  std::atomic<uint32_t> EchoSendFailures{0};
  // A file reception was started by a start frame carrying a file name, and the
  // received file is open.
  std::atomic<bool> FileTransferActive{false};
  std::atomic<bool> FileTransferOpen{false};

  // Window thread: the receiver's status text and whether its file-receive timer
  // (TimerReceiveFile) runs, as the last start frame left them; OnStartFrame runs after
  // they were set, so that their owners can follow.
  std::string StatusText;
  bool TimerReceiveFileEnabled = false;
  std::function<void()> OnStartFrame;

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

// The sender window (TFormSENDPkts).
struct TSenderLink {
  std::atomic<bool> SenderRunning{false};
  // RadioGroupPacketDataMode: 0 "Byte" (fill pattern), 1 "File".
  std::atomic<int> PacketDataMode{0};
  // Window thread: the link speed shown by the load display, 10 until the adapter opens.
  double LinkSpeedMbit = 10;
};

// The main window and the sequence runner's window.
struct TMainLink {
  // Set by the "Echo only" command: frames are echoed but feed no statistics.
  std::atomic<bool> EchoOnlyMode{false};
  // Window thread: the sequence runner's window (FormProfileMode) is shown.
  bool ProfileModeShown = false;
  // Window thread: the check mark of the menu item "NDIS Interface Status".
  bool MenuItemViewNDISInterfaceStatusChecked = false;
};

// The network interface configuration (LocalNetwork).
struct TNetworkLink {
  // The adapter chosen in the network configuration (index into the adapter list).
  int ChosenAdapter = 0;
  // The system's adapter-open flag.
  std::atomic<bool> AdapterOpen{false};
};

// The sender's ARP resolver: while it waits, the dispatch hands it every ARP reply on
// the capture thread.
class TArpReplyHandler {
 public:
  virtual ~TArpReplyHandler() = default;
  virtual void ArpReplyReceived(std::span<const uint8_t> frame) noexcept = 0;
};

struct TCaptureLinks {
  TReceiverLink Receiver;
  TSenderLink Sender;
  TMainLink Main;
  TNetworkLink Network;
};

}  // namespace corv
