#pragma once
// How the packet layer reports: the program log and the detailed log belong to a layer
// above this one, so the packet layer reports through two hooks that the program's
// entry point connects to them at start. Until then (and in tests that install
// nothing) reports go to standard error, and detailed lines are dropped.
//
// Install the hooks on the window thread before any capture thread starts. The
// report functions are window thread only (the hooks they call are); the capture
// thread posts its reports to the window thread first.
#include <functional>
#include <string>

namespace corv {

// The kinds of report, numbered as the program log numbers its entry types.
enum class PacketLogType { Prg_Error = 1, Prg_Warning = 2, Prg_Status = 4 };

struct PacketLogHooks {
  // An entry of the program log: type, source, message.
  std::function<void(PacketLogType, const std::string&, const std::string&)> LogMessage;
  // A line of the detailed log only.
  std::function<void(const std::string&)> WriteDetailedLogLine;
};

// Replaces the hooks (empty members restore the defaults above).
void SetPacketLogHooks(PacketLogHooks hooks);

void PacketLogMessage(PacketLogType type, const std::string& source, const std::string& message);
void PacketDetailedLogLine(const std::string& text);

// The capture engine's developer traces (adapter chosen, addresses found): written to the
// detailed log while this switch is on, dropped otherwise. Off unless the environment
// variable CORV_SNOOP_TRACE is set to a non-empty value other than "0".
bool SnoopTraceEnabled();
void SetSnoopTraceEnabled(bool on);
// Writes text as a trace line when tracing is on.
void SnoopTrace(const std::string& text);

}  // namespace corv
