/*
 * Maps each log entry type to its name, row colour and alarm flag through one table indexed by the
 * enum's value, so the table's order must follow the enum.
 */
#include "results/log_entry_type.h"

namespace corv {

namespace {

struct TypeInfo {
  const char* Name;
  Rgb Color;
  bool Alarm;
};

constexpr TypeInfo kTypes[LogEntryTypeCount] = {
    {"Unknown", 0x808080, true},         {"Prg_Error", 0xFF0000, false},  {"Prg_Warning", 0xFF9600, false},
    {"Prg_SQLError", 0xFFFF00, true},    {"Prg_Status", 0xFFFFFF, false}, {"Sender_Status", 0xF6F5D6, true},
    {"Receiver_Status", 0xE2CBF9, true},
};

const TypeInfo& Info(TLogEntryType type) {
  const int i = static_cast<int>(type);
  // A value outside the table reads as entry 0, Unknown.
  return kTypes[i >= 0 && i < LogEntryTypeCount ? i : 0];
}

}  // namespace

const char* LogEntryTypeName(TLogEntryType type) {
  return Info(type).Name;
}

TLogEntryType LogEntryTypeFromName(std::string_view name) {
  for (int i = 0; i < LogEntryTypeCount; ++i) {
    // The match is exact and case-sensitive.
    if (name == kTypes[i].Name) return static_cast<TLogEntryType>(i);
  }
  return TLogEntryType::Unknown;
}

Rgb LogEntryTypeColor(TLogEntryType type) {
  return Info(type).Color;
}

bool LogEntryTypeSoundsAlarm(TLogEntryType type) {
  return Info(type).Alarm;
}

}  // namespace corv
