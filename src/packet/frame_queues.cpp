/*
 * Implements the echo and file puts. A frame longer than a slot is refused and counted as dropped.
 * Otherwise it is copied in place into the next free slot, and a full queue also counts it as
 * dropped.
 */
#include "packet/frame_queues.h"

namespace corv {

bool TFrameQueues::PutEchoFrame(std::span<const uint8_t> frame, bool exchangeMacs) {
  if (frame.size() > QueuedFrameMaxLength) {
    echo_.Refuse();
    return false;
  }
  return echo_.PutWith([&](TEchoFrame& slot) {
    slot.Length = static_cast<uint16_t>(frame.size());
    std::memcpy(slot.Bytes.data(), frame.data(), frame.size());
    // Bytes 0-5 and 6-11 of the copy are swapped from the original; frames shorter than 12 bytes
    // stay unchanged.
    if (exchangeMacs && frame.size() >= 12) {
      std::memcpy(slot.Bytes.data(), frame.data() + 6, 6);
      std::memcpy(slot.Bytes.data() + 6, frame.data(), 6);
    }
  });
}

bool TFrameQueues::PutFileFrame(std::span<const uint8_t> frame, uint16_t frameNumber) {
  if (frame.size() > QueuedFrameMaxLength) {
    file_.Refuse();
    return false;
  }
  return file_.PutWith([&](TFileFrame& slot) {
    slot.Length = static_cast<uint16_t>(frame.size());
    slot.FrameNumber = frameNumber;
    std::memcpy(slot.Bytes.data(), frame.data(), frame.size());
  });
}

}  // namespace corv
