/*
 * Sends packet-layer reports to hooks kept in one function-local static. Without hooks, log
 * messages go to standard error and detailed lines are dropped. A second static holds the trace
 * switch.
 */
#include "packet/packet_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace corv {

namespace {

PacketLogHooks& Hooks() {
  static PacketLogHooks hooks;
  return hooks;
}

bool TraceFromEnvironment() {
  const char* value = std::getenv("CORV_SNOOP_TRACE");
  // Unset, empty or "0" leaves tracing off, and any other value turns it on.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool& TraceSwitch() {
  // The environment is read once, at first use, and SetSnoopTraceEnabled overrides it after that.
  static bool on = TraceFromEnvironment();
  return on;
}

}  // namespace

void SetPacketLogHooks(PacketLogHooks hooks) {
  Hooks() = std::move(hooks);
}

void PacketLogMessage(PacketLogType type, const std::string& source, const std::string& message) {
  if (Hooks().LogMessage) {
    Hooks().LogMessage(type, source, message);
    return;
  }
  std::fprintf(stderr, "corv packet [%d] %s%s%s\n", static_cast<int>(type), source.c_str(), source.empty() ? "" : ": ",
               message.c_str());
}

void PacketDetailedLogLine(const std::string& text) {
  if (Hooks().WriteDetailedLogLine) Hooks().WriteDetailedLogLine(text);
}

bool SnoopTraceEnabled() {
  return TraceSwitch();
}

void SetSnoopTraceEnabled(bool on) {
  TraceSwitch() = on;
}

void SnoopTrace(const std::string& text) {
  if (SnoopTraceEnabled()) PacketDetailedLogLine(text);
}

}  // namespace corv
