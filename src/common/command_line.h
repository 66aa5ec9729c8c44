#pragma once
// The command-line reader of both programs: each program names its options in a table,
// each with or without a value, and gets back the options given, in order, and
// everything else as positional parameters (corv's start parameters "ECHO",
// "PROFILE:<file>", "/INI:<file>", mirrix's "GO"), also in order.
//
// The forms read:
//   --name            an option without a value
//   --name VALUE      an option with a value: the next argument, whatever it looks like
//   --name=VALUE      the same; the value may be empty here
//   --name [VALUE]    an option whose value may be left out: the next argument is its
//                     value only when it starts with a digit (such values are numbers
//                     or addresses), else the option stands alone with an empty value
//   -h                a short name of the table, matched as a whole
// An argument that starts with "--" and is neither of these is an unknown option: a name
// the table does not know, a value given to an option that takes none ("--headless=1"),
// and "--" itself (there is no end-of-options marker). An option with a value as the
// last argument lacks its value. Every other argument is positional.
//
// Reading goes on after a problem, and Error names the last one found (the argument
// nearest the end), as both programs have always answered.
//
// Any thread.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

struct CommandLineOption {
  std::string_view Name;  // with its dashes: "--program-dir", "-h"
  bool TakesValue = false;
  // With TakesValue: the value may be left out ("--name [VALUE]" above).
  bool ValueOptional = false;
};

// One option as it was given.
struct GivenOption {
  std::string Name;   // as the table spells it
  std::string Value;  // empty for an option without a value
};

struct CommandLine {
  std::vector<GivenOption> Options;     // in the order given, repeats included
  std::vector<std::string> Positional;  // in the order given
  // "unknown option --x" or "--name needs a value"; empty when every argument was read.
  std::string Error;

  bool Has(std::string_view name) const;
  // The values of name, every time it was given, in order.
  std::vector<std::string> Values(std::string_view name) const;
};

// args: the command line without the program's own name.
CommandLine ReadCommandLine(std::span<const CommandLineOption> table, std::span<const std::string> args);
// argv as main receives it: argv[0], the program's own name, is skipped.
CommandLine ReadCommandLine(std::span<const CommandLineOption> table, int argc, const char* const* argv);

}  // namespace corv
