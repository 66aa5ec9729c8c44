#pragma once
// Rates as the responder's display writes them: fixed-point with one decimal and at
// most four significant digits ("0.0", "12.3", "123.4", "1235.0"); a value with more
// than four digits before the point is written in exponent form ("3.300E+005").
//
// Any thread.
#include <string>

namespace corv {

std::string RateText(double value);

}  // namespace corv
