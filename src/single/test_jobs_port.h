#pragma once
// The timer jobs the sender and receiver switch on and off as they start and stop: the
// echo, the frame-record job, a file reception and the activity animation. The timer
// holder implements it; tests give the windows a fake that records the calls.
//
// Window thread only.

namespace corv {

class TTestJobsPort {
 public:
  virtual ~TTestJobsPort() = default;
  // The echo runs exactly when the receiver's echo switch is on and the receiver runs.
  virtual void ApplyEchoSwitch() = 0;
  // Starts the 25 ms job that drains the frame-number queue.
  virtual void StartFrameRecordTimer() = 0;
  // Stops the echo and the frame-record job (the receiver window is closed).
  virtual void StopEchoAndFrameRecordTimers() = 0;
  // Ends a file reception, deleting the file when asked.
  virtual void EndFileReception(bool deleteFile) = 0;
  virtual void StartAnimation() = 0;
  // Stops the activity animation when neither sender nor receiver runs.
  virtual void StopAnimationIfIdle() = 0;
};

}  // namespace corv
