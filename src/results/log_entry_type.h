#pragma once
// The kinds of program log entries: their names (written into the log table and the
// log files), row colours and whether they sound the audio alarm.
#include <string_view>

#include "common/controls.h"

namespace corv {

enum class TLogEntryType {
  Unknown = 0,
  Prg_Error = 1,
  Prg_Warning = 2,
  Prg_SQLError = 3,
  Prg_Status = 4,
  Sender_Status = 5,
  Receiver_Status = 6,
};

inline constexpr int LogEntryTypeCount = 7;

const char* LogEntryTypeName(TLogEntryType type);
// A name that is not one of the seven reads as Unknown.
TLogEntryType LogEntryTypeFromName(std::string_view name);
Rgb LogEntryTypeColor(TLogEntryType type);
bool LogEntryTypeSoundsAlarm(TLogEntryType type);

}  // namespace corv
