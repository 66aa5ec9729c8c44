/*
 * Matches each argument against the option table, exact names first, then the "--name=value" form.
 * It collects options and positional arguments in order, keeps the last error, and carries on past
 * errors. The argv overload copies the arguments from index 1 onward and delegates.
 */
#include "common/command_line.h"

#include <algorithm>

namespace corv {

namespace {

// Linear search by exact name; if the table repeats a name, the first entry wins.
const CommandLineOption* Find(std::span<const CommandLineOption> table, std::string_view name) {
  const auto found =
      std::find_if(table.begin(), table.end(), [name](const CommandLineOption& o) { return o.Name == name; });
  return found == table.end() ? nullptr : &*found;
}

bool LooksLikeOption(std::string_view arg) {
  // "--" alone passes this test and then becomes an unknown option, since it holds no "=".
  return arg.size() >= 2 && arg[0] == '-' && arg[1] == '-';
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(Options.begin(), Options.end(), [name](const GivenOption& o) { return o.Name == name; });
}

std::vector<std::string> CommandLine::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const GivenOption& o : Options) {
    if (o.Name == name) values.push_back(o.Value);
  }
  return values;
}

CommandLine ReadCommandLine(std::span<const CommandLineOption> table, std::span<const std::string> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The exact match is tried first, so short names like "-h" and bare "--name" are found before
    // the "--" prefix test.
    if (const CommandLineOption* option = Find(table, arg)) {
      if (!option->TakesValue) {
        line.Options.push_back({arg, ""});
      } else if (option->ValueOptional) {
        const bool valueNext =
            i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] >= '0' && args[i + 1][0] <= '9';
        line.Options.push_back({arg, valueNext ? args[++i] : std::string()});
      } else if (i + 1 < args.size()) {
        line.Options.push_back({arg, args[++i]});
      } else {
        // The option is not recorded; later errors overwrite this one.
        line.Error = arg + " needs a value";
      }
      continue;
    }
    if (!LooksLikeOption(arg)) {
      line.Positional.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Only the text before "=" is looked up; "--headless=1" for an option without a value becomes
    // an error, and "--name=" gives an empty value.
    const CommandLineOption* option =
        equals == std::string::npos ? nullptr : Find(table, std::string_view(arg).substr(0, equals));
    if (option != nullptr && option->TakesValue) {
      line.Options.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
    } else {
      line.Error = "unknown option " + arg;
    }
  }
  return line;
}

CommandLine ReadCommandLine(std::span<const CommandLineOption> table, int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Index 0 is the program's own name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ReadCommandLine(table, args);
}

}  // namespace corv
