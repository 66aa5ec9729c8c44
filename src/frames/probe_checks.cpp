#include "frames/probe_checks.h"

namespace corv {

namespace {

bool HasBytes(std::span<const uint8_t> frame, std::size_t offset, uint8_t first, uint8_t second) {
  return frame.size() > offset + 1 && frame[offset] == first && frame[offset + 1] == second;
}

std::optional<uint16_t> Be16(std::span<const uint8_t> frame, std::size_t offset) {
  if (frame.size() < offset + 2) return std::nullopt;
  return static_cast<uint16_t>((frame[offset] << 8) | frame[offset + 1]);
}

}  // namespace

bool IsArpReply(std::span<const uint8_t> frame) {
  return frame.size() > 22 && HasBytes(frame, 12, 0x08, 0x06) && HasBytes(frame, 20, 0x00, 0x02);
}

bool IsIcmpEchoReply(std::span<const uint8_t> frame) {
  // The ICMP type lies at 34, so the frame must reach it (a bare "longer than 24 bytes"
  // would read past the end of a 25- to 34-byte frame).
  return frame.size() > 34 && HasBytes(frame, 12, 0x08, 0x00) && frame[23] == 1 && frame[34] == 0;
}

bool IsUdpFrame(std::span<const uint8_t> frame) {
  return frame.size() > 36 && HasBytes(frame, 12, 0x08, 0x00) && frame[23] == 17;
}

bool IsNbnsReply(std::span<const uint8_t> frame) {
  return IsUdpFrame(frame) && HasBytes(frame, 34, 0x00, 0x89);
}

bool IsDnsReply(std::span<const uint8_t> frame) {
  // The destination port ends at byte 37, one past what IsUdpFrame guarantees.
  return IsUdpFrame(frame) && HasBytes(frame, 34, 0x00, 0x35) && HasBytes(frame, 36, 0x12, 0x34);
}

std::optional<TMacAddress> ReadArpSenderMac(std::span<const uint8_t> frame) {
  if (frame.size() < 28) return std::nullopt;
  return MacFromBytes(frame.data() + 22);
}

std::optional<TIpAddress> ReadArpSenderIp(std::span<const uint8_t> frame) {
  if (frame.size() < 32) return std::nullopt;
  return IpFromBytes(frame.data() + 28);
}

std::optional<TMacAddress> ReadEthernetSource(std::span<const uint8_t> frame) {
  if (frame.size() < 12) return std::nullopt;
  return MacFromBytes(frame.data() + 6);
}

std::optional<uint16_t> ReadUdpSourcePort(std::span<const uint8_t> frame) {
  return Be16(frame, 34);
}

std::optional<uint16_t> ReadUdpDestinationPort(std::span<const uint8_t> frame) {
  return Be16(frame, 36);
}

}  // namespace corv
