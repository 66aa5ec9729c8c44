/*
 * Converts between broken-down LocalDateTime values and day counts. A day number since 1970-01-01
 * is the hub: normalisation turns the fields into milliseconds from that origin and back, and
 * serial days are the same count shifted to start at 30.12.1899. Epoch seconds become local time
 * through localtime_r, and the text functions format with snprintf.
 */
#include "common/date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace corv {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting from March puts the leap day at the year's end, so January and February belong to the
  // previous year; the last line moves the origin so DaysFromCivil(1970, 1, 1) is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
  // Rounds toward minus infinity where C++ division truncates: FloorDiv(-1, 12) is -1, not 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string LocalDateTime::DateText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", Day, Month, Year);
  return buf;
}

std::string LocalDateTime::TimeText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", Hour, Minute, Second);
  return buf;
}

std::string LocalDateTime::DateTimeText() const {
  return DateText() + " " + TimeText();
}

LocalDateTime LocalDateTimeFromEpoch(int64_t secondsSinceEpoch, int millisecond) {
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  struct tm parts {};
  localtime_r(&t, &parts);
  LocalDateTime v;
  v.Year = parts.tm_year + 1900;
  v.Month = parts.tm_mon + 1;
  v.Day = parts.tm_mday;
  v.Hour = parts.tm_hour;
  v.Minute = parts.tm_min;
  v.Second = parts.tm_sec;
  v.Millisecond = millisecond;
  v.DayOfWeek = parts.tm_wday;
  return v;
}

LocalDateTime NormalizeDateTime(LocalDateTime v) {
  // Fold months into years first, then count everything else in milliseconds.
  int64_t monthIndex = static_cast<int64_t>(v.Year) * 12 + (v.Month - 1);
  // Month 13 of 2023 gives index 24288, so year 2024 and month 1; month 0 gives December of the
  // year before.
  const int64_t year = FloorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - year * 12) + 1;
  const int64_t days = DaysFromCivil(year, month, 1) + (v.Day - 1);
  int64_t ms = (((days * 24 + v.Hour) * 60 + v.Minute) * 60 + v.Second) * 1000 + v.Millisecond;
  // Floor division rolls negative times back a day: hour -1 on 1.1.1970 gives day -1 and 23:00 on
  // 31.12.1969.
  const int64_t dayNumber = FloorDiv(ms, 86400000);
  int64_t msOfDay = ms - dayNumber * 86400000;
  LocalDateTime out;
  CivilFromDays(dayNumber, out.Year, out.Month, out.Day);
  out.Hour = static_cast<int>(msOfDay / 3600000);
  msOfDay %= 3600000;
  out.Minute = static_cast<int>(msOfDay / 60000);
  msOfDay %= 60000;
  out.Second = static_cast<int>(msOfDay / 1000);
  out.Millisecond = static_cast<int>(msOfDay % 1000);
  // 1970-01-01 was a Thursday.
  out.DayOfWeek = static_cast<int>(((dayNumber % 7) + 11) % 7);
  return out;
}

namespace {
constexpr double kMsPerDay = 86400000.0;
// 30.12.1899, day 0 of the serial day numbers, as days since 1.1.1970.
const int64_t kSerialDayZero = DaysFromCivil(1899, 12, 30);
}  // namespace

double SerialDays(const LocalDateTime& value) {
  const int64_t days = DaysFromCivil(value.Year, value.Month, value.Day) - kSerialDayZero;
  // For 1.1.1970 12:00 this gives 25569.5.
  const int64_t ms = ((value.Hour * 60LL + value.Minute) * 60 + value.Second) * 1000 + value.Millisecond;
  return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

LocalDateTime FromSerialDays(double x) {
  // Flooring puts a negative value on the day before with a positive fraction: -0.25 gives 18:00
  // on 29.12.1899.
  int64_t days = static_cast<int64_t>(std::floor(x));
  int64_t ms = std::llround((x - static_cast<double>(days)) * kMsPerDay);
  // Rounding can reach a whole day, as for a fraction of 0.9999999999; that becomes midnight of
  // the next day.
  if (ms >= static_cast<int64_t>(kMsPerDay)) {
    ++days;
    ms = 0;
  }
  const int64_t epochDays = days + kSerialDayZero;
  LocalDateTime result;
  CivilFromDays(epochDays, result.Year, result.Month, result.Day);
  result.Hour = static_cast<int>(ms / 3600000);
  result.Minute = static_cast<int>(ms / 60000 % 60);
  result.Second = static_cast<int>(ms / 1000 % 60);
  result.Millisecond = static_cast<int>(ms % 1000);
  result.DayOfWeek = static_cast<int>(((epochDays + 4) % 7 + 7) % 7);  // 1.1.1970 was a Thursday
  return result;
}

LocalDateTime PreviousDay(const LocalDateTime& value) {
  LocalDateTime v = value;
  // Day 0 normalises to the previous month's last day, e.g. 1.3.2024 becomes 29.2.2024.
  v.Day -= 1;
  return NormalizeDateTime(v);
}

}  // namespace corv
