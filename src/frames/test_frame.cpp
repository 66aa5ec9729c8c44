/*
 * Writes and reads the fields of test frames at fixed offsets in a caller's buffer, with
 * multi-byte numbers little-endian. BuildTestFrame lays out a complete start frame once, and the
 * setters then change single fields in the same buffer. SetFrameNumber also switches the command
 * from start to data, and SetStartCommand switches it back. Every reader checks its field against
 * the span it is given and returns nullopt or an empty result when the field does not fit, so a
 * short capture is never read past its end. The shift argument moves the raw-frame offsets for
 * frames whose fields lie further in.
 */
#include "frames/test_frame.h"

#include <algorithm>
#include <cstring>

#include "common/clock.h"

namespace corv {

namespace {

// True when [offset, offset + size) lies inside a buffer of length n (no overflow).
constexpr bool Fits(std::size_t n, std::size_t offset, std::size_t size) {
  // Compares the offset first so that n - offset cannot wrap: with n 10 and offset 12 it fails
  // without computing 10 - 12.
  return offset <= n && size <= n - offset;
}

void PutText(std::span<uint8_t> buffer, std::size_t offset, std::string_view text) {
  std::memcpy(buffer.data() + offset, text.data(), text.size());
}

void PutLe16(std::span<uint8_t> buffer, std::size_t offset, uint16_t v) {
  // Low byte first: 0x1234 is written 0x34 0x12.
  buffer[offset] = static_cast<uint8_t>(v);
  buffer[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(std::span<uint8_t> buffer, std::size_t offset, uint32_t v) {
  buffer[offset] = static_cast<uint8_t>(v);
  buffer[offset + 1] = static_cast<uint8_t>(v >> 8);
  buffer[offset + 2] = static_cast<uint8_t>(v >> 16);
  buffer[offset + 3] = static_cast<uint8_t>(v >> 24);
}

bool HasText(std::span<const uint8_t> frame, std::size_t offset, std::string_view text) {
  // Checks the bounds before memcmp, so a frame shorter than the field simply does not match.
  return Fits(frame.size(), offset, text.size()) && std::memcmp(frame.data() + offset, text.data(), text.size()) == 0;
}

std::optional<uint16_t> Le16(std::span<const uint8_t> frame, std::size_t offset) {
  if (!Fits(frame.size(), offset, 2)) return std::nullopt;
  return static_cast<uint16_t>(frame[offset] | (frame[offset + 1] << 8));
}

std::optional<uint32_t> Le32(std::span<const uint8_t> frame, std::size_t offset) {
  if (!Fits(frame.size(), offset, 4)) return std::nullopt;
  return uint32_t{frame[offset]} | (uint32_t{frame[offset + 1]} << 8) | (uint32_t{frame[offset + 2]} << 16) |
         (uint32_t{frame[offset + 3]} << 24);
}

// The longest prefix of text of at most limit bytes that does not end inside a UTF-8
// sequence: a name cut in the middle of a character would reach the receiver as invalid text.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t n = limit;
  // Step back over continuation bytes to the start of the character that crosses the limit.
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  // For example, limit 3 on a 4-byte text of "ab" followed by a two-byte character: byte 3 is a
  // continuation byte, so n steps back to 2 and the whole character is left out.
  return n;
}

}  // namespace

bool BuildTestFrame(std::span<uint8_t> buffer, const TMacAddress& ownMac, bool fileMode, std::string_view fileName,
                    uint32_t fileSize, uint8_t fillByte) {
  // The fills below write up to TestFrameBufferSize without further checks, so a smaller buffer is
  // refused first.
  if (buffer.size() < TestFrameBufferSize) return false;
  // Everything from the tag up to the fill is rewritten, so nothing of an earlier test
  // survives in the buffer: above all no FileMarker at 63 in a byte-pattern test after a
  // file transfer, which would make every receiver start a file reception.
  std::fill(buffer.begin() + TagOffset, buffer.begin() + FillStart, uint8_t{0});
  PutText(buffer, TagOffset, TestFrameTag);
  PutText(buffer, CommandOffset, StartCommand);
  // Fields written below overwrite the fill byte wherever they lie past FillStart.
  std::fill(buffer.begin() + FillStart, buffer.begin() + TestFrameBufferSize, fillByte);
  if (fileMode) {
    PutText(buffer, FileMarkerOffset, FileMarker);
    // Clears the name field first: ReadTransferFileName stops at the first zero, so a short name
    // must be followed by zeros, not by fill bytes.
    std::fill(buffer.begin() + FileNameOffset, buffer.begin() + FileSizeOffset, uint8_t{0});
    // The name is cut to at most FileNameSize bytes at a character boundary.
    PutText(buffer, FileNameOffset, fileName.substr(0, Utf8CutLength(fileName, FileNameSize)));
    PutLe32(buffer, FileSizeOffset, fileSize);
  } else {
    std::memcpy(buffer.data() + OriginatorMacOffset, ownMac.b.data(), ownMac.b.size());
    PutText(buffer, TimeMarkerOffset, TimeMarker);
    // The send time stays 0 until StampSendTime or SetSendTime writes it for each frame.
    PutLe32(buffer, SendTimeOffset, 0);
    PutText(buffer, BytesMarkerOffset, BytesMarker);
  }
  return true;
}

bool SetStartCommand(std::span<uint8_t> buffer) {
  if (!Fits(buffer.size(), CommandOffset, StartCommand.size())) return false;
  PutText(buffer, CommandOffset, StartCommand);
  return true;
}

bool SetFrameNumber(std::span<uint8_t> buffer, uint32_t number) {
  if (!Fits(buffer.size(), FrameNumberOffset, 4)) return false;
  // Writing a frame number also marks the frame as a data frame.
  PutText(buffer, CommandOffset, DataCommand);
  PutLe32(buffer, FrameNumberOffset, number);
  return true;
}

std::optional<uint32_t> StampSendTime(std::span<uint8_t> buffer, const Clock& clock) {
  if (!Fits(buffer.size(), SendTimeOffset, 4)) return std::nullopt;
  // Returns the same value it wrote, so the caller can record the exact send time it stamped.
  const uint32_t now = clock.Milliseconds();
  PutLe32(buffer, SendTimeOffset, now);
  return now;
}

bool SetSendTime(std::span<uint8_t> buffer, uint32_t time) {
  if (!Fits(buffer.size(), SendTimeOffset, 4)) return false;
  PutLe32(buffer, SendTimeOffset, time);
  return true;
}

bool SetFrameLength(std::span<uint8_t> buffer, uint16_t length) {
  if (!Fits(buffer.size(), FrameLengthOffset, 2)) return false;
  PutLe16(buffer, FrameLengthOffset, length);
  return true;
}

bool SetFilePart(std::span<uint8_t> buffer, std::span<const uint8_t> data) {
  // A part longer than 0xFFFF bytes cannot be stated in the 16-bit part length, so it is refused.
  if (data.size() > 0xFFFF || !Fits(buffer.size(), FileDataOffset, data.size())) return false;
  PutLe16(buffer, FilePartLengthOffset, static_cast<uint16_t>(data.size()));
  if (!data.empty()) std::memcpy(buffer.data() + FileDataOffset, data.data(), data.size());
  return true;
}

std::span<const uint8_t> IpTestData(std::span<const uint8_t> buffer, std::size_t frameLength) {
  // Returns an empty span when the frame is too short or its data would reach past buffer.
  if (frameLength < MinIpFrameLength || frameLength - IpDataShift > buffer.size()) return {};
  return buffer.subspan(TagOffset, frameLength - IpCarriedHeaderLength);
}

TTestFrameForm ClassifyTestFrame(std::span<const uint8_t> frame) {
  // The raw tag is tried first at TagOffset, then the reset notice at the same offset, then the
  // tag at the IP-carried offset; the first match wins.
  if (HasText(frame, TagOffset, TestFrameTag)) return TTestFrameForm::Raw;
  if (HasText(frame, TagOffset, ResetNotice)) return TTestFrameForm::ResetNotice;
  if (HasText(frame, IpTagOffset, TestFrameTag)) return TTestFrameForm::IpCarried;
  return TTestFrameForm::None;
}

bool HasTestFrameTag(std::span<const uint8_t> frame, std::size_t shift) {
  return HasText(frame, TagOffset + shift, TestFrameTag);
}

bool IsResetNotice(std::span<const uint8_t> frame) {
  return HasText(frame, TagOffset, ResetNotice);
}

bool IsStartFrame(std::span<const uint8_t> frame, std::size_t shift) {
  return HasText(frame, CommandOffset + shift, StartCommand);
}

std::optional<uint32_t> ReadFrameNumber(std::span<const uint8_t> frame, std::size_t shift) {
  return Le32(frame, FrameNumberOffset + shift);
}

std::optional<uint16_t> ReadFrameLength(std::span<const uint8_t> frame, std::size_t shift) {
  return Le16(frame, FrameLengthOffset + shift);
}

std::optional<TMacAddress> ReadOriginatorMac(std::span<const uint8_t> frame, std::size_t shift) {
  const std::size_t offset = OriginatorMacOffset + shift;
  if (!Fits(frame.size(), offset, 6)) return std::nullopt;
  return MacFromBytes(frame.data() + offset);
}

std::optional<uint32_t> ReadSendTime(std::span<const uint8_t> frame, std::size_t shift) {
  return Le32(frame, SendTimeOffset + shift);
}

std::optional<TIpAddress> ReadIpSource(std::span<const uint8_t> frame) {
  if (!Fits(frame.size(), IpSourceOffset, 4)) return std::nullopt;
  return IpFromBytes(frame.data() + IpSourceOffset);
}

std::optional<TIpAddress> ReadIpDestination(std::span<const uint8_t> frame) {
  if (!Fits(frame.size(), IpDestinationOffset, 4)) return std::nullopt;
  return IpFromBytes(frame.data() + IpDestinationOffset);
}

TTransferName ReadTransferFileName(std::span<const uint8_t> frame) {
  TTransferName name;
  if (!HasText(frame, FileMarkerOffset, FileMarker)) return name;
  // Copying stops at the first zero byte, at FileNameSize bytes or at the end of the frame,
  // whichever comes first; without the marker the name stays empty.
  const std::size_t end = std::min(frame.size(), FileNameOffset + FileNameSize);
  for (std::size_t i = FileNameOffset; i < end && frame[i] != 0; ++i) {
    name.chars[name.length++] = static_cast<char>(frame[i]);
  }
  return name;
}

std::optional<uint32_t> ReadTransferFileSize(std::span<const uint8_t> frame) {
  return Le32(frame, FileSizeOffset);
}

std::optional<uint16_t> ReadFilePartLength(std::span<const uint8_t> frame) {
  return Le16(frame, FilePartLengthOffset);
}

std::span<const uint8_t> ReadFilePart(std::span<const uint8_t> frame) {
  const std::optional<uint16_t> n = ReadFilePartLength(frame);
  if (!n || frame.size() < FileDataOffset) return {};
  // The declared part length is clamped to the bytes present after FileDataOffset, so a length
  // field larger than the frame yields only what was captured.
  return frame.subspan(FileDataOffset, std::min<std::size_t>(*n, frame.size() - FileDataOffset));
}

}  // namespace corv
