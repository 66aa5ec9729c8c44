#pragma once
// The sender's busy wait: the gap between the frames of a burst may be a few
// microseconds, far below what any sleep gives, so it spins. The speed of a counting
// loop is still measured each time the sender's window is shown (the window shows it),
// but the wait itself spins on the monotonic clock to its deadline: a counting loop
// calibrated over a long run was measured to wait a third of the time asked for in
// short runs (10 µs gave 3 µs), as the processor's speed differs between the two.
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

// Busy wait of at least `microseconds` on the monotonic clock (0: none).
void BusyWaitMicroseconds(uint32_t microseconds);

// The gap check: times `repeats` busy waits of gapMicroseconds with the monotonic clock
// and returns the mean duration of one in microseconds.
double MeasureGapMicroseconds(uint32_t gapMicroseconds, int repeats = 1000);

}  // namespace corv
