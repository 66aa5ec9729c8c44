#pragma once
// What the single tests (sender, receiver, echo and timer jobs) need of the capture
// side, behind one interface so that their logic runs in unit tests with a fake and in
// the program over the interface status window (TFormVantorDriver).
//
// Threads: as stated per member.
#include <cstddef>
#include <cstdint>
#include <span>

#include "packet/capture_dispatch.h"
#include "packet/capture_switches.h"
#include "packet/frame_queues.h"

namespace corv {

class TFormVantorDriver;

class TCaptureAccess {
 public:
  virtual ~TCaptureAccess() = default;

  // Window thread: open on demand / close when nobody needs the adapter any more.
  virtual bool CheckIfOpenVantorAdapter() = 0;
  virtual void CheckIfCloseVantorAdapter() = 0;
  // Any thread.
  virtual bool AdapterOpen() const = 0;
  // The sender's send (window thread or the sender's pacing thread): opens the adapter
  // first when needed; a failed send is reported in the interface error log.
  virtual void SendPacket(const uint8_t* bytes, std::size_t length) = 0;
  // The echo sender's send (its own thread): only while the adapter is open. True when
  // the frame was handed to the interface.
  virtual bool SendEchoFrame(const uint8_t* bytes, std::size_t length) = 0;
  // The link speed of the open adapter in Mbit/s (10 until it was opened).
  virtual double LinkSpeedMbit() const = 0;

  // The capture dispatch (its flags and counters: IgnoreOwnFrames, WaitingForArp,
  // BroadcastsForRate, LastFrameLength, ...), the three queues and the capture switches.
  virtual TCaptureDispatch& Dispatch() = 0;
  virtual TFrameQueues& Queues() = 0;
  virtual TCaptureSwitches& Switches() = 0;
};

// The program's capture side: the interface status window and its adapter.
class TVantorCaptureAccess final : public TCaptureAccess {
 public:
  explicit TVantorCaptureAccess(TFormVantorDriver& driver) : driver_(driver) {}

  bool CheckIfOpenVantorAdapter() override;
  void CheckIfCloseVantorAdapter() override;
  bool AdapterOpen() const override;
  void SendPacket(const uint8_t* bytes, std::size_t length) override;
  bool SendEchoFrame(const uint8_t* bytes, std::size_t length) override;
  double LinkSpeedMbit() const override;
  TCaptureDispatch& Dispatch() override;
  TFrameQueues& Queues() override;
  TCaptureSwitches& Switches() override;

 private:
  TFormVantorDriver& driver_;
};

}  // namespace corv
