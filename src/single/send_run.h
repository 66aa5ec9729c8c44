#pragma once
// The sender's run-time state while a test runs, and the send tick that emits its data
// frames: bursts (fixed or random), simulated loss, the stop-after count, file frames
// and the busy-wait gap after each frame.
//
// The frame is built once per test (BuildTestFrame on the window thread before the first
// tick); each data frame changes only the command, number, send time and, when a file is
// sent, its data in place.
//
// Threads: everything but the counters and the live settings belongs to the thread that
// runs Tick: the window thread while the sender is idle or paced by a window timer, the
// sender's pacing thread between its Start and its join. The counters are atomics that
// the window thread reads (and whose per-second parts it clears) at any time; the live
// settings are atomics that the window thread writes while sending. What the tick must
// have done on the window thread it asks of TSendRunEvents, which the window either runs
// at once (window-timer pacing) or posts.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "frames/eth_addr.h"
#include "frames/probe_frames.h"
#include "frames/test_frame.h"
#include "single/capture_access.h"
#include "single/send_times.h"

namespace corv {

class Clock;

enum class TDestinationType : int { Mac = 0, IpPing = 1, IpUdp = 2 };

// Fixed for one test: taken at the start.
struct TSendRunSettings {
  TDestinationType Type = TDestinationType::IpPing;
  bool FileMode = false;
  bool LoopbackTest = false;
  uint16_t Length = 100;
  TMacAddress SourceMac{};
  TIpAddress OwnIp = NoIp;
  TMacAddress DestMac{};
  TIpAddress DestIp = NoIp;
  uint16_t UdpPort = 7;
};

// Settings the user may change while sending.
struct TSendLiveSettings {
  std::atomic<bool> RandomBurst{false};
  std::atomic<uint32_t> BurstCount{1};
  std::atomic<uint32_t> BurstCountMin{1};
  std::atomic<uint32_t> BurstCountMax{5};
  std::atomic<uint32_t> GapMicroseconds{5};
  std::atomic<bool> StopAfter{false};
  std::atomic<uint32_t> StopPacketsCount{1000};
  std::atomic<uint32_t> LossPercent{0};
};

// What the tick hands to the window thread.
class TSendRunEvents {
 public:
  virtual ~TSendRunEvents() = default;
  // The stop-after count was reached: BtnStopSENDClick.
  virtual void StopAfterCountReached() = 0;
  // The file's last frame (count 0) went out and the file is closed: the status and the
  // 300 ms stop timer.
  virtual void FileFinished() = 0;
  // Reading the file failed: the error box and BtnStopSENDClick.
  virtual void FileReadError() = 0;
  // A file frame went out: the status shows the progress (FileProgress()).
  virtual void FileProgress() = 0;
};

class TSendRun {
 public:
  TSendRun(TCaptureAccess& access, const Clock& clock);
  ~TSendRun();
  TSendRun(const TSendRun&) = delete;
  TSendRun& operator=(const TSendRun&) = delete;

  void SetEvents(TSendRunEvents* events) { events_ = events; }
  // Where the tick keeps the time each data frame of a byte pattern goes out (null:
  // nowhere). Window thread, while no tick runs.
  void SetSendTimes(TSendTimes* times) { sendTimes_ = times; }
  void SeedRandom(uint32_t seed) { random_.seed(seed); }

  TSendRunSettings Settings;
  TSendLiveSettings Live;

  // --- Counters (any thread reads; the window thread clears the per-second ones) ---
  std::atomic<uint32_t> NextFrameNumber{0};
  std::atomic<uint32_t> FramesSent{0};
  std::atomic<uint32_t> FramesThisSecond{0};
  std::atomic<uint64_t> BytesSent{0};
  std::atomic<uint32_t> BytesThisSecond{0};
  void ResetCounters();

  // --- Window thread, before the first tick ---
  // Clears the test frame buffer, writes the Ethernet header and the start frame's test
  // data. transferName: the file's name without folder (file mode).
  void PrepareFrame(const TEtherType& type, const std::string& transferName, uint32_t fileSize, uint8_t fillByte);
  // Opens the file to send; false with the system's reason in error.
  bool OpenTransferFile(const std::string& path, std::string& error);
  void CloseTransferFile();
  bool TransferFileOpen() const { return transferFileOpen_.load(std::memory_order_acquire); }
  uint64_t TransferBytesRead() const { return transferBytesRead_.load(std::memory_order_relaxed); }
  uint32_t TransferFileSize() const { return transferFileSize_; }
  // The number of the last file frame sent (for the progress text).
  uint32_t LastFileFrameNumber() const { return lastFileFrameNumber_.load(std::memory_order_relaxed); }
  // The local UDP socket whose datagrams the tick drains (-1: none).
  void SetUdpSocket(int fd) { udpSocket_ = fd; }

  // --- The thread that sends ---
  // Sends the current frame once and counts it.
  void SendThisPacket();
  // One tick of the send timer. Ends early when the run was stopped.
  void Tick();
  // Ends the current and every further tick (the window's stop, or the tick's own).
  void MarkStopped() { stopped_.store(true, std::memory_order_release); }
  void MarkStarted();
  bool Stopped() const { return stopped_.load(std::memory_order_acquire); }
  // The file's last frame went out; ticks are ignored until the stop.
  bool FileFinishedPending() const { return fileFinished_.load(std::memory_order_acquire); }

  std::span<const uint8_t> FrameBuffer() const { return {frame_.data(), frame_.size()}; }

 private:
  // False when the tick must end (the end of the file, or a read error).
  bool ReadFileToPacket();
  uint32_t BurstSize();
  bool PassesSimulatedLoss();
  void DrainUdpSocket();

  TCaptureAccess& access_;
  const Clock& clock_;
  TSendRunEvents* events_ = nullptr;
  TSendTimes* sendTimes_ = nullptr;
  std::mt19937 random_{20261215u};

  alignas(64) std::array<uint8_t, TestFrameBufferSize> frame_{};
  TProbeFrame built_;
  std::array<uint8_t, MaxTestFrameLength> fileChunk_{};

  std::FILE* file_ = nullptr;
  uint32_t transferFileSize_ = 0;
  std::atomic<uint64_t> transferBytesRead_{0};
  std::atomic<bool> transferFileOpen_{false};
  std::atomic<uint32_t> lastFileFrameNumber_{0};
  int udpSocket_ = -1;

  std::atomic<bool> stopped_{true};
  std::atomic<bool> fileFinished_{false};
};

}  // namespace corv
