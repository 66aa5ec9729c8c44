#pragma once
// Test frames for the dispatch tests, built with the sender's own builders, and a way
// to hand a frame to a capture callback as the capture thread does.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "frames/test_frame.h"
#include "packet/snoop.h"

namespace corv::testing {

struct TestFrameSpec {
  TMacAddress Destination;
  TMacAddress Source;
  TMacAddress Originator;
  uint32_t Number;
  uint32_t SendTime;
  std::size_t Length;
  bool Start;
  std::string FileName;  // file mode when not empty
};

inline TestFrameSpec Spec(const TMacAddress& destination, const TMacAddress& source, const TMacAddress& originator,
                          uint32_t number, uint32_t sendTime, std::size_t length, bool start = false,
                          std::string fileName = {}) {
  return {destination, source, originator, number, sendTime, length, start, std::move(fileName)};
}

// The raw form: the first Length bytes of the sender's buffer.
inline std::vector<uint8_t> RawTestFrame(const TestFrameSpec& s) {
  std::vector<uint8_t> buffer(TestFrameBufferSize, 0);
  std::memcpy(buffer.data(), s.Destination.b.data(), 6);
  std::memcpy(buffer.data() + 6, s.Source.b.data(), 6);
  buffer[12] = 0x88;
  buffer[13] = 0xB5;
  BuildTestFrame(buffer, s.Originator, !s.FileName.empty(), s.FileName, 1000, 0xAA);
  if (s.Start) {
    SetStartCommand(buffer);
  } else {
    SetFrameNumber(buffer, s.Number);
    if (s.FileName.empty()) SetSendTime(buffer, s.SendTime);
  }
  SetFrameLength(buffer, static_cast<uint16_t>(s.Length));
  buffer.resize(s.Length);
  return buffer;
}

// The IP-carried form: an Ethernet and IPv4 header (protocol 17), an 8-byte UDP header,
// then the test data of the raw buffer, Length bytes in all.
inline std::vector<uint8_t> IpTestFrame(const TestFrameSpec& s, const TIpAddress& sourceIp,
                                        const TIpAddress& destinationIp) {
  std::vector<uint8_t> raw =
      RawTestFrame({s.Destination, s.Source, s.Originator, s.Number, s.SendTime, TestFrameBufferSize, s.Start, ""});
  std::vector<uint8_t> frame(s.Length, 0);
  std::memcpy(frame.data(), raw.data(), 12);
  frame[12] = 0x08;
  frame[13] = 0x00;
  frame[14] = 0x45;
  frame[22] = 128;
  frame[23] = 17;
  std::memcpy(frame.data() + 26, sourceIp.b.data(), 4);
  std::memcpy(frame.data() + 30, destinationIp.b.data(), 4);
  frame[34] = 0x22;  // UDP source port 8738
  frame[35] = 0x22;
  frame[37] = 7;
  SetFrameLength(raw, static_cast<uint16_t>(s.Length));
  const auto data = IpTestData(raw, s.Length);
  std::memcpy(frame.data() + IpCarriedHeaderLength, data.data(), data.size());
  return frame;
}

// Hands bytes to a capture callback with the captured length and a wire length (the
// captured length unless given).
inline void Deliver(TCaptureHandler& handler, std::span<const uint8_t> bytes, uint32_t wireLength = 0) {
  const TCapturedFrame frame{bytes, wireLength != 0 ? wireLength : static_cast<uint32_t>(bytes.size()), {}};
  handler.OnCapture(nullptr, frame);
}

}  // namespace corv::testing
