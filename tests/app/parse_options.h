#pragma once
// corv's command line as the tests give it: the arguments after the program's name, read
// as on a station with a display.
#include <string>
#include <vector>

#include "app/command_options.h"

namespace corv::testing {

inline CommandOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "corv");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandOptions(static_cast<int>(argv.size()), argv.data(), true);
}

}  // namespace corv::testing
