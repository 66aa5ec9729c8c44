#pragma once
// The program log: the one way every part of the program reports events, warnings and
// errors. An entry goes to the log table (shown by the log window), to the day's log
// file, to the error file for errors and, when wanted, to the detailed log. The table
// is saved per day and reloaded at the next start on the same day.
//
// Files below the program folder (lines end with CR LF):
//   LOGS/yyyy/mm/yyyy-mm-dd.LOG   every entry
//   LOGS/yyyy/mm/yyyy-mm-dd.BIN   the day's table in cell-file form
//   PRG_ERR.LOG                   every Prg_Error entry
//   Corvameter.LOG                the detailed log
//   LOGS/MemoryUsage/yyyy-mm.TXT  the memory trace
// The log writes its own files quietly: a failure never opens a message box (the log
// is what reports failures); it goes to standard error once per file until that file
// works again, and LastFileFailure() keeps it.
//
// Window thread only.
#include <cstdint>
#include <string>

#include "common/date_time.h"
#include "common/process_memory.h"
#include "common/services.h"
#include "results/form_log.h"
#include "results/log_entry_type.h"

namespace corv {

// Plays the alarm sound; the alarm module provides it.
class AlarmSound {
 public:
  virtual ~AlarmSound() = default;
  virtual void PlayAlarm() = 0;
};

// The switches the log obeys (edited on the configuration window).
struct ProgramLogSettings {
  bool DisableProgramLog = false;        // CheckBoxDisableProgramLog: no table rows, no detailed lines
  int MaxLogSize = 500;                  // SpinEditMaxLogSize: table rows, header included
  bool WriteDetailedProgramLog = true;   // CheckBoxWriteDetailedProgramLog
  bool ShowLogmessagesSender = false;    // CheckBoxShowLogmessagesSender
  bool ShowLogmessagesReceiver = false;  // CheckBoxShowLogmessagesReceiver
  bool PlayAlarmWav = false;             // CheckBoxPlayAlarmWav
  bool TraceMemoryUsage = false;         // CheckBoxTraceMemoryUsage
};

class ProgramLog {
 public:
  // programDir ends with "/". fontSize sizes the table's columns. The date and time of
  // every entry come from services' clock; the log and its window ask through its
  // dialogs and open the day's file with its browser.
  ProgramLog(const Services& services, std::string programDir, int fontSize = 8);

  ProgramLogSettings Settings;
  TFormLog& Window() { return form_; }
  void SetAlarmSound(AlarmSound* sound) { alarm_ = sound; }

  void LogMessage(TLogEntryType type, const std::string& source, const std::string& message);
  void WriteDetailedLogLine(const std::string& text);
  void ResetProgramLog();
  // Writes the table to that day's ".BIN" file (atomically). False when it failed.
  bool SaveProgramLogDay(const LocalDateTime& date);
  void LoadTodaysProgramLog();
  // Writes a memory trace line (info at most 50 characters). The figures are read
  // from the process unless given (tests).
  void TraceMemoryUsage(const std::string& info);
  void TraceMemoryUsage(const std::string& info, const ProcessMemory& figures);

  // Entries since the table was last emptied.
  int EntryCounter() const { return entryCounter_; }
  void SetEntryCounter(int count) { entryCounter_ = count; }
  // Whether the table holds only its placeholder row.
  bool TableEmpty() const;
  // The message column's minimum width (set by ResetProgramLog).
  int MessageColumnMinWidth() const { return messageMinWidth_; }

  std::string DailyLogFolder(const LocalDateTime& date) const;
  std::string DailyLogPath(const LocalDateTime& date) const;
  std::string DayTablePath(const LocalDateTime& date) const;
  std::string ErrorFilePath() const { return programDir_ + "PRG_ERR.LOG"; }
  std::string DetailedLogPath() const { return programDir_ + "Corvameter.LOG"; }
  std::string MemoryTracePath(const LocalDateTime& date) const;
  const std::string& ProgramDir() const { return programDir_; }

  // The last failure with one of the log's own files; empty when none.
  const std::string& LastFileFailure() const { return lastFailure_; }

  // The daily and detailed logs are started anew when they have grown past this.
  static constexpr uint64_t kMaxLogFileBytes = 500000;

 private:
  // Appends one line; a file larger than the limit (when given) is started anew.
  void AppendLine(const std::string& path, const std::string& line, uint64_t sizeLimit);
  void FileFailed(const std::string& path, const std::string& text);
  void FileWorked(const std::string& path);

  Services services_;
  std::string programDir_;
  int fontSize_;
  TFormLog form_;
  AlarmSound* alarm_ = nullptr;
  int entryCounter_ = 1;
  int messageMinWidth_ = 0;
  std::string lastFailure_;
  std::string failingPath_;
  bool memoryKnown_ = false;
  ProcessMemory lastMemory_;
};

// The program's log, installed by the entry point. LogMessage and WriteDetailedLogLine
// below go to it; without one they go to standard error.
void InstallProgramLog(ProgramLog* log);
ProgramLog* InstalledProgramLog();
void LogMessage(TLogEntryType type, const std::string& source, const std::string& message);
void WriteDetailedLogLine(const std::string& text);

}  // namespace corv
