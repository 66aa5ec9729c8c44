#include "common/rounding.h"

#include <cmath>
#include <limits>

namespace corv {

int64_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exact as a double; everything at or beyond it is out of range.
  constexpr double kLimit = 9223372036854775808.0;
  if (x >= kLimit) return std::numeric_limits<int64_t>::max();
  if (x < -kLimit) return std::numeric_limits<int64_t>::min();
  const double down = std::floor(x);
  const double rest = x - down;  // exact in binary floating point
  double r = down;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0)) r += 1.0;
  if (r >= kLimit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(r);
}

}  // namespace corv
