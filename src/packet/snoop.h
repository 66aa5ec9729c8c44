#pragma once
// The capture engine: one adapter opened for live capture through libpcap, a capture
// thread that hands every received frame to a callback, and sending of single frames.
//
// TCustomSnoop holds the settings (published under the names below), the adapter lists
// and the open handle; TSnoop adds the capture callback OnCapture; TSnoopThread is the
// capture thread.
//
// How it is opened on Linux: immediate mode (a frame is delivered some tens of
// microseconds after it arrived instead of waiting for a read time-out) with a 16 MiB
// kernel buffer, so that bursts of several hundred thousand frames per second are not
// lost while the callback runs. ReadTimeOut is still passed to the library.
//
// Stopping: on an idle link pcap_next_ex does not return after the read time-out, so a
// thread that only watched a stop flag would never notice it. Close sets the flag and
// calls pcap_breakloop, which wakes the waiting call at once (it returns -2); Close
// therefore returns within milliseconds whether frames flow or not.
//
// Own frames: a pcap handle never captures what it sent itself, while the system
// expects its own frames to come back to its capture (a test to the own MAC address,
// the loopback measurement through the adapter; frames of the own station are otherwise
// dropped by the dispatcher). Frames are therefore sent through a second packet socket
// on the same interface, which receives nothing itself; the capture handle sees every
// frame sent on the interface as outgoing traffic, our own included, exactly once.
// Frames shorter than 60 bytes are padded with zero bytes to 60 before they are sent
// (veth interfaces do not pad).
//
// Threads: settings, Open and Close on the window thread. Send may be called from any
// thread while the adapter is open (the echo sender uses it while the capture thread
// reads). The capture callback runs on the capture thread unless ThreadSafe was set
// when the adapter was opened (then on the window thread, the capture thread waiting).
// Open must run in the network namespace of the adapter: the sockets are made there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/services.h"
#include "packet/capture_adapters.h"
#include "packet/captured_frame.h"

namespace corv {

class TSnoop;

// The capture callback. Installed handlers must stay valid while the adapter is open:
// a handler replaced during a capture may still be running for the frame at hand.
class TCaptureHandler {
 public:
  virtual ~TCaptureHandler() = default;
  // The frame is valid only during the call; copy what is needed. Must not throw.
  virtual void OnCapture(TSnoop* Sender, const TCapturedFrame& Frame) noexcept = 0;
};
using TOnCaptureEvent = TCaptureHandler*;

class TSnoopThread;

class TCustomSnoop {
 public:
  // Lists the adapters; when the listing fails, LastError holds the library's text and
  // it is shown in a message box of services' dialogs. Frames delivered on the window
  // thread (ThreadSafe) and the end of a failed capture thread go through services'
  // scheduler.
  explicit TCustomSnoop(const Services& services);
  // Takes the given lists instead of asking the library (tests, and owners that have
  // just listed).
  TCustomSnoop(const Services& services, TAdapterList adapters);
  virtual ~TCustomSnoop();
  TCustomSnoop(const TCustomSnoop&) = delete;
  TCustomSnoop& operator=(const TCustomSnoop&) = delete;

  // -1: no adapter. A negative value clears index and name; an index inside the list
  // selects that entry's name and description; any other value clears index and name.
  int AdapterIndex() const { return adapterIndex_; }
  void SetAdapterIndex(int index);
  // When different from the current value: an exact match in the lists selects that
  // entry (index, name, description); no match clears all three.
  const std::string& AdapterName() const { return adapterName_; }
  void SetAdapterName(const std::string& name);
  const std::string& AdapterDescription() const { return adapterDescription_; }
  void SetAdapterDescription(const std::string& description);

  bool CaptureEnabled() const { return captureEnabled_; }
  void SetCaptureEnabled(bool on) { captureEnabled_ = on; }
  bool ThreadSafe() const { return threadSafe_; }
  void SetThreadSafe(bool on) { threadSafe_ = on; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  uint32_t SnapLen() const { return snapLen_; }
  void SetSnapLen(uint32_t length) { snapLen_ = length; }
  // Bit 0: promiscuous mode.
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  int ReadTimeOut() const { return readTimeOut_; }
  void SetReadTimeOut(int milliseconds) { readTimeOut_ = milliseconds; }

  // Any thread.
  bool Active() const { return active_.load(std::memory_order_acquire); }
  const std::string& LastError() const { return lastError_; }
  const std::vector<std::string>& AdapterNames() const { return names_; }
  const std::vector<std::string>& AdapterDescriptions() const { return descriptions_; }
  const std::string& SourceName() const { return sourceName_; }
  bool HasCaptureThread() const;

  void Open();
  void Close();

  // Sends one frame on the open adapter: 0 on success, else the errno of the failure
  // (ENOTCONN when the adapter is not open). Any thread while the adapter stays open.
  int Send(const uint8_t* bytes, std::size_t length);

  // The library's counts since the open: frames received and dropped by the kernel
  // because the buffer was full. False when closed.
  bool CaptureStatistics(uint32_t& received, uint32_t& dropped) const;

 protected:
  // Hands the frame to the callback.
  virtual void DeliverCapture(const TCapturedFrame& frame) = 0;
  // Stops the capture thread and closes the handle without any report. A derived class
  // calls it in its destructor, before the callback it delivers to goes away.
  void Shutdown();

 private:
  friend class TSnoopThread;
  // The library's open capture; only snoop.cpp knows what it is.
  struct TLiveCapture;
  void ListAdapters();
  void Select(int index);
  void ClearSelection();
  void StartThread();
  // Closes the handle and the send socket.
  void CloseHandle();
  // Collects a capture thread that ended by itself (read error): joins it, closes the
  // handle, clears Active and takes over its error text. Window thread.
  void ReapEndedThread();

  Dialogs& dialogs_;
  Scheduler& scheduler_;
  int adapterIndex_ = -1;
  std::string adapterName_;
  std::string adapterDescription_;
  bool captureEnabled_ = true;
  bool threadSafe_ = true;
  std::string filter_;
  uint32_t snapLen_ = 1600;
  uint32_t flags_ = 1;
  int readTimeOut_ = 100;

  std::atomic<bool> active_{false};
  std::string lastError_;
  std::vector<std::string> names_;
  std::vector<std::string> descriptions_;
  std::string sourceName_;
  std::unique_ptr<TLiveCapture> handle_;
  std::atomic<int> sendSocket_{-1};
  std::unique_ptr<TSnoopThread> thread_;
  // Lets work posted to the window thread find out that this object is gone.
  std::shared_ptr<TCustomSnoop*> alive_;
};

class TSnoop : public TCustomSnoop {
 public:
  using TCustomSnoop::TCustomSnoop;
  ~TSnoop() override;

  TOnCaptureEvent OnCapture() const { return onCapture_.load(std::memory_order_acquire); }
  // May be changed while the adapter is open; the next frame goes to the new handler.
  void SetOnCapture(TOnCaptureEvent handler) { onCapture_.store(handler, std::memory_order_release); }

 protected:
  void DeliverCapture(const TCapturedFrame& frame) override;

 private:
  std::atomic<TCaptureHandler*> onCapture_{nullptr};
};

// The capture thread of one open TCustomSnoop. Created by Open, stopped and joined by
// Close; never touches anything but its snoop's capture state.
class TSnoopThread {
 public:
  explicit TSnoopThread(TCustomSnoop& snoop);
  ~TSnoopThread();  // stops and joins
  TSnoopThread(const TSnoopThread&) = delete;
  TSnoopThread& operator=(const TSnoopThread&) = delete;

  void Start();
  // Asks the thread to stop and wakes it; returns at once.
  void Terminate();
  void WaitFor();
  // The thread left its loop by itself (read error) and has not been collected yet.
  bool EndedByItself() const { return endedByItself_.load(std::memory_order_acquire); }
  const std::string& ErrorText() const { return errorText_; }

 private:
  void Execute() noexcept;
  bool DeliverThroughWindowThread(const TCapturedFrame& frame);

  TCustomSnoop& snoop_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> endedByItself_{false};
  std::string errorText_;  // written by the thread before endedByItself_ is set
};

}  // namespace corv
