#pragma once
// The test frame: the one frame layout every measurement travels in.
//
// Raw form (destination type "MAC"): Ethernet header, then the test data from offset 14.
// IP-carried form ("IP-Ping", "IP-UDP"): the same test data after an IPv4 header and an
// 8-byte ICMP or UDP header, so every test-data field lies IpDataShift (28) bytes later.
// Numbers inside the test data are little-endian.
//
// Every operation here is byte work on a buffer the caller owns: nothing allocates,
// nothing throws, nothing waits, so the readers can run on the capture thread for every
// frame. Writers take the sender's buffer and refuse (return false, buffer untouched) when
// a field would not fit. Readers take a captured frame as a span of exactly its captured
// bytes and give no value for a field that does not lie wholly inside it: a 64-byte raw
// frame has a frame number and a frame length but no originator address and no send time,
// and a reader never returns bytes beyond the frame's end (no stale data from an earlier,
// longer frame in the same receive buffer).
//
// Thread safety: every function may be called from any thread; two threads must not
// write the same buffer at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "frames/eth_addr.h"

namespace corv {

class Clock;

// ---- Named constants of the format ----

inline constexpr std::string_view TestFrameTag = "*Corv*";   // 6 bytes
inline constexpr std::string_view StartCommand = "*START*";  // 7 bytes
inline constexpr std::string_view DataCommand = " Fr.No:";   // 7 bytes, leading blank
inline constexpr std::string_view FileMarker = "FILE:";
inline constexpr std::string_view TimeMarker = "TIME:";
inline constexpr std::string_view BytesMarker = "BYTES";
inline constexpr std::string_view ResetNotice = "STOP";
inline constexpr std::size_t IpDataShift = 28;  // raw position + IpDataShift = IP-carried position
inline constexpr std::size_t FillStart = 83;    // first byte of the fill before the markers are placed

// ---- Offsets of the raw form (from the first byte of the Ethernet frame) ----

inline constexpr std::size_t TypeFieldOffset = 12;
inline constexpr std::size_t TagOffset = 14;
inline constexpr std::size_t CommandOffset = 20;
inline constexpr std::size_t FrameNumberOffset = 27;  // uint32, little-endian
inline constexpr std::size_t FrameLengthOffset = 31;  // uint16, little-endian
inline constexpr std::size_t FileMarkerOffset = 63;
// Byte-pattern frames.
inline constexpr std::size_t OriginatorMacOffset = 68;
inline constexpr std::size_t TimeMarkerOffset = 74;
inline constexpr std::size_t SendTimeOffset = 79;  // uint32, little-endian
inline constexpr std::size_t BytesMarkerOffset = 83;
inline constexpr std::size_t FillOffset = 88;
// File-transfer frames.
inline constexpr std::size_t FileNameOffset = 68;
inline constexpr std::size_t FileNameSize = 21;
inline constexpr std::size_t FileSizeOffset = 89;        // uint32, little-endian
inline constexpr std::size_t FilePartLengthOffset = 93;  // uint16, little-endian
inline constexpr std::size_t FileDataOffset = 95;

// The IP-carried positions of the fields the receiver reads.
inline constexpr std::size_t IpTagOffset = TagOffset + IpDataShift;                      // 42
inline constexpr std::size_t IpCommandOffset = CommandOffset + IpDataShift;              // 48
inline constexpr std::size_t IpFrameNumberOffset = FrameNumberOffset + IpDataShift;      // 55
inline constexpr std::size_t IpFrameLengthOffset = FrameLengthOffset + IpDataShift;      // 59
inline constexpr std::size_t IpOriginatorMacOffset = OriginatorMacOffset + IpDataShift;  // 96
inline constexpr std::size_t IpSendTimeOffset = SendTimeOffset + IpDataShift;            // 107
// IPv4 addresses of an IP-carried frame (20-byte IPv4 header after the Ethernet header).
inline constexpr std::size_t IpSourceOffset = 26;
inline constexpr std::size_t IpDestinationOffset = 30;

// ---- Lengths ----

inline constexpr std::size_t MinRawFrameLength = 64;
inline constexpr std::size_t MinIpFrameLength = 111;  // every field up to the send time present
inline constexpr std::size_t MaxTestFrameLength = 1514;
// The sender's buffer: BuildTestFrame writes the fill byte up to offset 1520.
inline constexpr std::size_t TestFrameBufferSize = 1521;
// Headers in front of the test data of the IP-carried form.
inline constexpr std::size_t IpCarriedHeaderLength = TagOffset + IpDataShift;  // 42

// ---- Building (the sender's buffer) ----

// Writes the test data of a start frame into buffer (which must hold at least
// TestFrameBufferSize bytes; false otherwise): the tag at 14, StartCommand at 20, the fill
// byte into 83..1520, then in file mode FileMarker at 63, offsets 68..88 cleared, the file
// name cut to 21 bytes (never inside a UTF-8 sequence) and the file size at 89; otherwise
// the originator MAC (own MAC) at 68, TimeMarker, send time 0 and BytesMarker. Every
// other byte from 14 to 82 is cleared (frame number and frame length included: set them
// afterwards), so the result never depends on what the buffer held before. The Ethernet
// header (0..13) is the caller's and is left as it is.
bool BuildTestFrame(std::span<uint8_t> buffer, const TMacAddress& ownMac, bool fileMode, std::string_view fileName,
                    uint32_t fileSize, uint8_t fillByte);
// StartCommand at 20.
bool SetStartCommand(std::span<uint8_t> buffer);
// DataCommand at 20 and number at 27.
bool SetFrameNumber(std::span<uint8_t> buffer, uint32_t number);
// Reads the millisecond counter, writes it at 79 and returns it (nullopt, nothing
// written, when the buffer is too short).
std::optional<uint32_t> StampSendTime(std::span<uint8_t> buffer, const Clock& clock);
// Writes time at 79.
bool SetSendTime(std::span<uint8_t> buffer, uint32_t time);
// L at 31.
bool SetFrameLength(std::span<uint8_t> buffer, uint16_t length);
// File mode: the number of file bytes n at 93 and the bytes from 95 (n = data.size(),
// at most 65535 and up to the buffer's end).
bool SetFilePart(std::span<uint8_t> buffer, std::span<const uint8_t> data);

// The test data of the IP-carried form of an L-byte frame: buffer offsets 14..L-29
// (L - 42 bytes), the payload for the ICMP and UDP builders. Empty when L is below
// MinIpFrameLength or above the buffer.
std::span<const uint8_t> IpTestData(std::span<const uint8_t> buffer, std::size_t frameLength);

// ---- Reading (captured frames; frame.size() is the captured length) ----

// How a captured frame is recognised, in this order: the tag at 14 (Raw), else "STOP" in
// the four bytes at 14 (ResetNotice; nothing else of it is read), else the tag at 42
// (IpCarried), else None.
enum class TTestFrameForm : uint8_t { None, Raw, ResetNotice, IpCarried };
TTestFrameForm ClassifyTestFrame(std::span<const uint8_t> frame);

// 0 for Raw, IpDataShift for IpCarried: add to a raw offset to find a field.
constexpr std::size_t FieldShift(TTestFrameForm form) {
  return form == TTestFrameForm::IpCarried ? IpDataShift : 0;
}

// Single checks.
bool HasTestFrameTag(std::span<const uint8_t> frame, std::size_t shift);
bool IsResetNotice(std::span<const uint8_t> frame);
// StartCommand at 20 + shift. A frame too short for the command is not a start frame.
bool IsStartFrame(std::span<const uint8_t> frame, std::size_t shift);

// Field readers: shift is FieldShift(form). nullopt when the field does not lie wholly
// inside the frame.
std::optional<uint32_t> ReadFrameNumber(std::span<const uint8_t> frame, std::size_t shift);
std::optional<uint16_t> ReadFrameLength(std::span<const uint8_t> frame, std::size_t shift);
std::optional<TMacAddress> ReadOriginatorMac(std::span<const uint8_t> frame, std::size_t shift);
std::optional<uint32_t> ReadSendTime(std::span<const uint8_t> frame, std::size_t shift);
// IPv4 source (26..29) and destination (30..33) of an IP-carried frame.
std::optional<TIpAddress> ReadIpSource(std::span<const uint8_t> frame);
std::optional<TIpAddress> ReadIpDestination(std::span<const uint8_t> frame);

// The name field of a file-transfer frame, held without allocation.
struct TTransferName {
  std::array<char, FileNameSize> chars{};
  uint8_t length = 0;

  std::string_view View() const { return {chars.data(), length}; }
  bool Empty() const { return length == 0; }
  friend bool operator==(const TTransferName& a, const TTransferName& b) { return a.View() == b.View(); }
};

// Raw frames: when 63..67 hold FileMarker, the characters from 68 up to the first 0 byte,
// the field's end (21) or the frame's end; otherwise (or when the marker is cut off) an
// empty name.
TTransferName ReadTransferFileName(std::span<const uint8_t> frame);
// File size at 89 and part length n at 93 of a file-transfer frame.
std::optional<uint32_t> ReadTransferFileSize(std::span<const uint8_t> frame);
std::optional<uint16_t> ReadFilePartLength(std::span<const uint8_t> frame);
// The file bytes of a data frame: n bytes from 95, cut at the frame's end (a frame whose
// part length claims more than it carries yields only what it carries).
std::span<const uint8_t> ReadFilePart(std::span<const uint8_t> frame);

}  // namespace corv
