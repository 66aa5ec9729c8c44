/*
 * Flattens a message to one log line: each CR, LF or CR LF pair becomes one blank, and every other
 * character is kept.
 */
#include "app/exception_text.h"

namespace corv {

std::string ExceptionLogText(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n') {
      out += ' ';
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;  // CR LF is one break
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace corv
