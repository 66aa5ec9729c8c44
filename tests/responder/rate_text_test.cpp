#include "responder/rate_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace corv {
namespace {

TEST(RateText, OneDecimalAndFourSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0.0"},
      {0.04, "0.0"},
      {0.29296875, "0.3"},
      {1, "1.0"},
      {12.34, "12.3"},
      {99.96, "100.0"},
      {123.44, "123.4"},
      {999.94, "999.9"},
      {1234.4, "1234.0"},  // the fifth digit is beyond the precision
      {1235.6, "1236.0"},
      {9999.4, "9999.0"},
      // Five digits before the point do not fit: exponent form.
      {9999.6, "1.000E+004"},
      {12000, "1.200E+004"},
      {11718.75, "1.172E+004"},
      {330000, "3.300E+005"},
      {4294967295.0, "4.295E+009"},
  };
  for (const Case& c : cases) EXPECT_EQ(RateText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace corv
