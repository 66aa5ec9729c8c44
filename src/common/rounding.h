#pragma once
// Rounding of figures to whole numbers as the program shows and files them: halves go
// to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), so that a long run
// of halves does not drift upwards.
//
// Any thread.
#include <cstdint>

namespace corv {

// x rounded to the nearest integer, halves to even. NaN gives 0; values beyond the
// range of int64_t give its nearest end.
int64_t RoundHalfEven(double x);

}  // namespace corv
