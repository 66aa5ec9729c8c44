// Rounding to whole numbers with halves to the even neighbour.
#include "common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corv {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourEverythingElseToTheNearest) {
  const struct {
    double x;
    int64_t rounded;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {66.5, 66},
      {67.5, 68},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999, 0},
      {0.50001, 1},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.0, 0},
      {100.0, 100},
      {967.7734375, 968},
      {4503599627370495.5, 4503599627370496},  // the last doubles with a half
      {4503599627370494.5, 4503599627370494},
      {9007199254740992.0, 9007199254740992},  // no fraction left: the value itself
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.rounded) << c.x;
}

TEST(RoundHalfEven, NanAndValuesBeyondTheRangeStayDefined) {
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfEven(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

}  // namespace
}  // namespace corv
