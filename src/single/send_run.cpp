/*
 * Runs the sender's tick. Each call drains echoed datagrams and picks a burst size. Then, per
 * frame, it stamps the number, fills file data when a file is sent, stamps the send time, applies
 * simulated loss, sends, counts and busy-waits the gap. PrepareFrame, and in file mode
 * OpenTransferFile, must run before the first Tick, and MarkStarted clears the stop flag that Tick
 * checks first. frame_ is built once and patched in place per frame; the IP types wrap its test
 * data in a separately built ICMP or UDP frame. The end of the file or a read error closes the
 * file, stops the run and reports through the events object.
 */
#include "single/send_run.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/clock.h"
#include "single/loop_speed.h"

namespace corv {

namespace {

constexpr uint16_t kUdpSourcePort = TestFrameUdpSourcePort;

// At most this many echoed datagrams are discarded per tick, so that a flood cannot
// hold the tick up.
constexpr int kMaxDrainPerTick = 256;

}  // namespace

TSendRun::TSendRun(TCaptureAccess& access, const Clock& clock) : access_(access), clock_(clock) {}

// The file handle is the one owned resource beyond the buffers; closing it here releases it when a
// run ends without CloseTransferFile.
TSendRun::~TSendRun() {
  CloseTransferFile();
}

// Relaxed stores suffice: each counter is read on its own and publishes no other data.
void TSendRun::ResetCounters() {
  NextFrameNumber.store(0, std::memory_order_relaxed);
  FramesSent.store(0, std::memory_order_relaxed);
  FramesThisSecond.store(0, std::memory_order_relaxed);
  BytesSent.store(0, std::memory_order_relaxed);
  BytesThisSecond.store(0, std::memory_order_relaxed);
}

void TSendRun::PrepareFrame(const TEtherType& type, const std::string& transferName, uint32_t fileSize,
                            uint8_t fillByte) {
  // Zeroing first leaves every byte not written below at 0, including the bytes after the test
  // data.
  frame_.fill(0);
  // Destination MAC goes in bytes 0-5 and source MAC in 6-11, then the two type bytes at
  // TypeFieldOffset.
  std::memcpy(frame_.data(), Settings.DestMac.b.data(), 6);
  std::memcpy(frame_.data() + 6, Settings.SourceMac.b.data(), 6);
  frame_[TypeFieldOffset] = type[0];
  frame_[TypeFieldOffset + 1] = type[1];
  BuildTestFrame(frame_, Settings.SourceMac, Settings.FileMode, transferName, fileSize, fillByte);
}

bool TSendRun::OpenTransferFile(const std::string& path, std::string& error) {
  CloseTransferFile();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // ftell after seeking to the end gives the size. A -1 from it, or a failed rewind, ends in the
  // errno text and a closed file.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
    std::fclose(f);
    return false;
  }
  file_ = f;
  // The size field is 32 bits, so a 5 GB file reports 4294967295. The reads still run to the
  // file's real end.
  transferFileSize_ = size > static_cast<long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
  transferBytesRead_.store(0, std::memory_order_relaxed);
  // The release store comes after file_ and the size are set, so a thread that sees the flag with
  // acquire also sees them.
  transferFileOpen_.store(true, std::memory_order_release);
  return true;
}

void TSendRun::CloseTransferFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  transferFileOpen_.store(false, std::memory_order_release);
}

void TSendRun::MarkStarted() {
  // fileFinished_ is cleared before the release store of stopped_, so a tick that sees the run
  // started also sees the flag cleared.
  fileFinished_.store(false, std::memory_order_relaxed);
  stopped_.store(false, std::memory_order_release);
}

void TSendRun::SendThisPacket() {
  const uint16_t length = Settings.Length;
  SetFrameLength(frame_, length);
  if (Settings.Type == TDestinationType::Mac) {
    access_.SendPacket(frame_.data(), length);
  } else {
    // The IP types send a separately built ICMP echo or UDP frame whose payload is frame_'s test
    // data; frame_ itself goes out only for the MAC type.
    const std::span<const uint8_t> payload = IpTestData(frame_, length);
    const bool built = Settings.Type == TDestinationType::IpPing
                           ? BuildIcmpEchoData(built_, Settings.SourceMac, Settings.OwnIp, Settings.DestMac, payload,
                                               IcmpSequenceIpPing, Settings.DestIp)
                           : BuildUdpDatagram(built_, Settings.DestMac, Settings.SourceMac, Settings.DestIp, length,
                                              payload, kUdpSourcePort, Settings.UdpPort, Settings.OwnIp);
    if (built) {
      // Loopback hands the built frame straight to the capture dispatch, as if received, without
      // the adapter.
      if (Settings.LoopbackTest) {
        access_.Dispatch().InjectLoopbackFrame(built_.View());
      } else {
        access_.SendPacket(built_.Bytes.data(), built_.Length);
      }
    }
  }
  // The counters grow by Settings.Length on every call, also when the IP frame was not built.
  FramesSent.fetch_add(1, std::memory_order_relaxed);
  FramesThisSecond.fetch_add(1, std::memory_order_relaxed);
  BytesSent.fetch_add(length, std::memory_order_relaxed);
  BytesThisSecond.fetch_add(length, std::memory_order_relaxed);
}

uint32_t TSendRun::BurstSize() {
  if (!Live.RandomBurst.load(std::memory_order_relaxed)) return Live.BurstCount.load(std::memory_order_relaxed);
  const uint32_t lo = Live.BurstCountMin.load(std::memory_order_relaxed);
  const uint32_t hi = Live.BurstCountMax.load(std::memory_order_relaxed);
  if (hi <= lo + 1) return lo;  // equal (or one apart): the draw from 0..hi-lo-1 can only give 0
  // For example, lo 1 and hi 5 give 1 plus a draw from 0 to 3, so 1 to 4 frames; hi itself is
  // never drawn.
  return lo + std::uniform_int_distribution<uint32_t>(0, hi - lo - 1)(random_);
}

bool TSendRun::PassesSimulatedLoss() {
  const uint32_t p = Live.LossPercent.load(std::memory_order_relaxed);
  if (p == 0) return true;
  // The frame passes when a < b. With p 1, a is always 0, so a frame passes unless b is 0, which
  // is 49 times in 50. With p 50, 1225 of the 2500 pairs pass.
  const uint32_t a = std::uniform_int_distribution<uint32_t>(0, p - 1)(random_);
  const uint32_t b = std::uniform_int_distribution<uint32_t>(0, 49)(random_);
  return a < b;
}

bool TSendRun::ReadFileToPacket() {
  // room is the frame's space after FileDataOffset. A Length at or below that offset reads nothing
  // and so ends the file at once.
  const std::size_t room = Settings.Length > FileDataOffset ? Settings.Length - FileDataOffset : 0;
  const std::size_t count = std::fread(fileChunk_.data(), 1, room, file_);
  // Only a read of 0 bytes decides between error and end; a short read without error is sent as
  // data.
  if (count == 0 && std::ferror(file_)) {
    CloseTransferFile();
    MarkStopped();
    if (events_ != nullptr) events_->FileReadError();
    return false;
  }
  SetFilePart(frame_, std::span<const uint8_t>(fileChunk_.data(), count));
  // Tick stamped the number before this call, so this records the number of the frame being
  // filled.
  lastFileFrameNumber_.store(NextFrameNumber.load(std::memory_order_relaxed), std::memory_order_relaxed);
  if (count == 0) {
    // The end: the frame with count 0 tells the receiver so.
    SendThisPacket();
    // After the final frame, the file closes, fileFinished_ blocks later ticks, and returning
    // false ends the tick before NextFrameNumber advances. The final frame bypasses simulated loss
    // and send-time recording.
    CloseTransferFile();
    fileFinished_.store(true, std::memory_order_release);
    MarkStopped();
    if (events_ != nullptr) events_->FileFinished();
    return false;
  }
  transferBytesRead_.fetch_add(count, std::memory_order_relaxed);
  if (events_ != nullptr) events_->FileProgress();
  return true;
}

void TSendRun::DrainUdpSocket() {
  if (udpSocket_ < 0) return;
  uint8_t discard[2048];
  for (int i = 0; i < kMaxDrainPerTick; ++i) {
    // MSG_DONTWAIT makes an empty socket fail at once, which ends the loop. A datagram longer than
    // 2048 bytes is cut and its rest dropped.
    if (recv(udpSocket_, discard, sizeof discard, MSG_DONTWAIT) < 0) break;
  }
}

void TSendRun::Tick() {
  // FileFinishedPending keeps later ticks from sending after the final file frame until the window
  // stops the run.
  if (Stopped() || FileFinishedPending()) return;
  DrainUdpSocket();
  // The burst size is read once per tick, while the gap is read again after every frame.
  const uint32_t n = BurstSize();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t number = NextFrameNumber.load(std::memory_order_relaxed);
    // The number is stamped before the file read, so the file frame and lastFileFrameNumber_
    // agree.
    SetFrameNumber(frame_, number);
    if (Settings.FileMode && TransferFileOpen()) {
      if (!ReadFileToPacket()) return;
    }
    NextFrameNumber.store(number + 1, std::memory_order_relaxed);  // wraps to 0 after 4294967295
    // The send time has its field only in byte-pattern frames; in file frames the same
    // bytes hold the file name.
    std::optional<uint32_t> sendTime;
    if (!Settings.FileMode) sendTime = StampSendTime(frame_, clock_);
    if (PassesSimulatedLoss()) {
      // The round trip in microseconds starts as the frame is handed to the adapter. The
      // time is taken and kept before the hand-over: on a short path the answer is
      // captured, and stamped, before the send call returns (the kernel of a station on
      // a veth pair answers a ping within it), and the receiver must find the time.
      if (sendTimes_ != nullptr && sendTime) sendTimes_->Record(number, *sendTime, RealTimeMicroseconds());
      SendThisPacket();
    }
    // FramesSent grows only for frames that pass simulated loss, so dropped frames do not count
    // toward StopPacketsCount.
    if (Live.StopAfter.load(std::memory_order_relaxed) &&
        FramesSent.load(std::memory_order_relaxed) >= Live.StopPacketsCount.load(std::memory_order_relaxed)) {
      MarkStopped();
      if (events_ != nullptr) events_->StopAfterCountReached();
    }
    // A stop from the window or from the count returns here, so no wait follows the frame that
    // stopped the run.
    if (Stopped()) return;
    BusyWaitMicroseconds(Live.GapMicroseconds.load(std::memory_order_relaxed));
  }
}

}  // namespace corv
