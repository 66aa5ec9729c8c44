#pragma once
// The graph windows as the receiver feeds them: one point per counted frame number,
// per echoed frame and per interval, the two distributions, the reset at every start
// and the windows' opening and closing. The receiver works without graphs (a null
// pointer); the graph windows implement this.
//
// Captions that name the source and the interval read the receiver's SourceText and
// SpinEditReceiverInterval when a point arrives.
//
// Window thread only.
#include <cstdint>

#include "single/receiver_stats.h"

namespace corv {

enum class TReceiverGraph {
  ReceivedPercentage,          // FormGraphReceivedPercentage
  ReceivedSequence,            // FormGraphReceivedSequence
  PacketDelays,                // FormGraphPacketDelays
  JitterPerInterval,           // FormGraphJitterPerInterval
  DelayPerInterval,            // FormGraphDelayPerInterval
  DelayAndJitterDistribution,  // FormGraphDelayAndJitterDistribution
};

class TReceiverGraphs {
 public:
  virtual ~TReceiverGraphs() = default;

  // Removes every point of a time graph (ResetGraph of its window).
  virtual void ResetGraph(TReceiverGraph graph) = 0;
  // Shows a graph window (not modally).
  virtual void OpenGraph(TReceiverGraph graph) = 0;
  // Closes every graph window (the receiver window was closed).
  virtual void CloseGraphs() = 0;

  // The frames missing before a counted frame number (0 when none).
  virtual void AddSequenceGap(uint16_t gap) = 0;
  // Percentage of frames received in the last interval (0..100).
  virtual void AddReceivedPercentage(double percentage) = 0;
  // Round-trip delay of one echoed frame, ms.
  virtual void AddPacketDelay(double delay) = 0;
  // Average and maximum jitter of the last interval, ms.
  virtual void AddIntervalJitter(uint32_t average, uint32_t maximum) = 0;
  // Average and maximum delay since the start, ms.
  virtual void AddIntervalDelay(uint32_t average, uint32_t maximum) = 0;
  // Class counts 1..20 (index 0 unused).
  virtual void ShowDelayDistribution(const TClassCounts& counts) = 0;
  virtual void ShowJitterDistribution(const TClassCounts& counts) = 0;
};

}  // namespace corv
