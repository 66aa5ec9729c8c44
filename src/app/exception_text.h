#pragma once
// The program-log text of an exception that reached the main loop: its message with
// every line break replaced by a blank.
#include <string>

namespace corv {

std::string ExceptionLogText(const std::string& message);

}  // namespace corv
