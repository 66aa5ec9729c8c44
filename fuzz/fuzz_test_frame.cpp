// The test-frame readers on arbitrary captured frames: they run for every frame on the
// capture thread, so no frame may make them read outside it, and what they return must
// lie inside the frame.
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/test_frame.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Inside(std::span<const uint8_t> part, std::span<const uint8_t> frame) {
  return part.empty() || (part.data() >= frame.data() && part.data() + part.size() <= frame.data() + frame.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corv;
  const std::span<const uint8_t> frame(data, size);

  const TTestFrameForm form = ClassifyTestFrame(frame);
  const std::size_t shift = FieldShift(form);
  Check(form != TTestFrameForm::Raw || HasTestFrameTag(frame, 0));
  Check(form != TTestFrameForm::IpCarried || (HasTestFrameTag(frame, IpDataShift) && !IsResetNotice(frame)));
  Check(form != TTestFrameForm::ResetNotice || IsResetNotice(frame));

  const bool start = IsStartFrame(frame, shift);
  const auto number = ReadFrameNumber(frame, shift);
  const auto length = ReadFrameLength(frame, shift);
  const auto originator = ReadOriginatorMac(frame, shift);
  const auto sendTime = ReadSendTime(frame, shift);
  // A field is there exactly when the frame reaches its end.
  Check(number.has_value() == (size >= FrameNumberOffset + shift + 4));
  Check(length.has_value() == (size >= FrameLengthOffset + shift + 2));
  Check(originator.has_value() == (size >= OriginatorMacOffset + shift + 6));
  Check(sendTime.has_value() == (size >= SendTimeOffset + shift + 4));
  Check(!start || size >= CommandOffset + shift + StartCommand.size());
  (void)ReadIpSource(frame);
  (void)ReadIpDestination(frame);

  const TTransferName name = ReadTransferFileName(frame);
  Check(name.length <= FileNameSize);
  Check(name.View().find('\0') == std::string_view::npos);
  (void)ReadTransferFileSize(frame);
  (void)ReadFilePartLength(frame);
  const auto part = ReadFilePart(frame);
  Check(Inside(part, frame));
  const auto ipData = IpTestData(frame, size);
  Check(Inside(ipData, frame));
  return 0;
}
