#pragma once
// One captured frame as the capture engine hands it to its callback: the bytes the
// capture kept, the frame's length on the wire and the capture's time stamp. The users
// of the capture never see the capture library's own header.
//
// A view: the bytes belong to the capture engine and are valid only during the callback
// (copy what is needed). Filled on the capture thread (or the window thread, see
// TCustomSnoop::ThreadSafe), read by the callback on the same thread; no allocation.
#include <cstdint>
#include <span>

namespace corv {

// When the frame was captured, as the kernel stamped it: seconds and microseconds since
// 1970-01-01 00:00 UTC.
struct TCaptureTimeStamp {
  int64_t Seconds = 0;
  uint32_t Microseconds = 0;  // 0..999999

  int64_t InMicroseconds() const { return Seconds * 1000000 + Microseconds; }
};

struct TCapturedFrame {
  // The captured bytes from the Ethernet header on: at most the capture's snap length,
  // so fewer than WireLength when the capture cut the frame.
  std::span<const uint8_t> Bytes;
  // The frame's length on the wire.
  uint32_t WireLength = 0;
  TCaptureTimeStamp TimeStamp;
};

}  // namespace corv
