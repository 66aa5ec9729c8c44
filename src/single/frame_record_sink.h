#pragma once
// The receiver as the frame-record job sees it: it takes the frame records whose length
// field agrees with their wire length, one at a time, in the order they were captured.
//
// Window thread only.
#include "packet/frame_queues.h"

namespace corv {

class TFrameRecordSink {
 public:
  virtual ~TFrameRecordSink() = default;
  virtual void ProcessFrameRecord(const TFrameRecord& record) = 0;
};

}  // namespace corv
