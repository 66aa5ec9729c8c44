/*
 * Formats a rate rounded to four significant digits, as fixed-point with one decimal below 10000
 * and as "mantissa E sign three-digit exponent" from there on.
 */
#include "responder/rate_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corv {

std::string RateText(double value) {
  if (!std::isfinite(value)) return "0.0";
  char text[64];
  // Four significant digits first: "d.dddE+x" tells how many lie before the point.
  std::snprintf(text, sizeof text, "%.3e", value);
  const char* e = std::strchr(text, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  // The rounding can carry into the exponent: 9999.7 prints as "1.000e+04" and becomes
  // "1.000E+004".
  if (exponent >= 4) {
    const std::string mantissa(text, static_cast<std::size_t>(e - text));
    std::snprintf(text, sizeof text, "%sE%c%03d", mantissa.c_str(), exponent < 0 ? '-' : '+', std::abs(exponent));
    return text;
  }
  // Reading back the rounded text keeps four significant digits: 0.04567 becomes 0.04567 and
  // prints as "0.0".
  const double rounded = std::strtod(text, nullptr);
  std::snprintf(text, sizeof text, "%.1f", rounded);
  return text;
}

}  // namespace corv
