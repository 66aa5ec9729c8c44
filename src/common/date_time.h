#pragma once
// A local calendar date and time, as the program shows and files it.
#include <cstdint>
#include <string>

namespace corv {

struct LocalDateTime {
  int Year = 1970;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 4;  // 0 = Sunday .. 6 = Saturday

  // "dd.mm.yyyy"
  std::string DateText() const;
  // "hh:mm:ss"
  std::string TimeText() const;
  // "dd.mm.yyyy hh:mm:ss": the program-wide date-time text.
  std::string DateTimeText() const;

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Breaks seconds since the epoch into local time (the process's time zone).
LocalDateTime LocalDateTimeFromEpoch(int64_t secondsSinceEpoch, int millisecond = 0);

// Normalises a date-time whose fields may be out of range (e.g. 25 o'clock) and
// recomputes the weekday; the result is a valid calendar date-time. Works in UTC
// arithmetic so that it does not depend on the time zone.
LocalDateTime NormalizeDateTime(LocalDateTime value);

// The date one day earlier (time of day unchanged).
LocalDateTime PreviousDay(const LocalDateTime& value);

// Date and time as a serial day number: whole days since 30.12.1899 plus the fraction
// of the day (the form result records and the graphs' time axes keep), and back, to the
// millisecond.
double SerialDays(const LocalDateTime& value);
LocalDateTime FromSerialDays(double days);

}  // namespace corv
