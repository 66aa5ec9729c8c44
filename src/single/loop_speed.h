#pragma once
// The sender's calibrated busy wait: the gap between the frames of a burst may be a few
// microseconds, far below what any sleep gives, so it is a counting loop whose speed is
// measured each time the sender's window is shown.
//
// Any thread. The loops block the calling thread for their whole duration.
#include <cstdint>

namespace corv {

// Iterations of the calibration run.
inline constexpr uint64_t CalibrationLoops = 100000000;

// The counting loop itself: n empty iterations that the compiler may not remove or fold.
void CountingLoop(uint64_t n);

// Runs the counting loop `loops` times and returns the iterations per microsecond, at
// least 1. The time is taken from the monotonic clock in nanoseconds, so a run that ends
// within one millisecond (fast machine, short run) still gives a usable figure.
uint32_t MeasureLoopSpeed(uint64_t loops = CalibrationLoops);

// Busy wait of about microseconds: that many rounds of loopsPerMicrosecond iterations.
void BusyWaitMicroseconds(uint32_t microseconds, uint32_t loopsPerMicrosecond);

// The gap check: times `repeats` busy waits of gapMicroseconds with the monotonic clock
// and returns the mean duration of one in microseconds.
double MeasureGapMicroseconds(uint32_t gapMicroseconds, uint32_t loopsPerMicrosecond, int repeats = 1000);

}  // namespace corv
