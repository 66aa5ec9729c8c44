/*
 * Checks ReadCommandLine against a small option table of flags, options that need a value and
 * --scan, whose value may be left out. Each case reads an argument list and compares the options
 * read (formatted by Given), the positional parameters kept and the error named. Reading continues
 * past a problem, so good options and positionals are still collected and the last problem is
 * reported. Values and Has are checked on a parsed line, and the argc/argv form is checked to skip
 * its first entry.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corv::testing {
namespace {

// A table like the programs' own: flags, a short alias and options with values.
constexpr CommandLineOption kTable[] = {
    {"--headless"}, {"--help"}, {"-h"}, {"--program-dir", true}, {"--adapter", true}, {"--scan", true, true},
};

// The options as "name=value" (or "name" without a value), in the order read.
std::vector<std::string> Given(const CommandLine& line) {
  // For each option read, the last table entry with its name decides the form: value-taking
  // options print name=value, flags print the bare name, and a name missing from the table prints
  // bare as well.
  std::vector<std::string> out;
  for (const GivenOption& o : line.Options) {
    const CommandLineOption* entry = nullptr;
    for (const CommandLineOption& t : kTable) {
      if (t.Name == o.Name) entry = &t;
    }
    out.push_back(entry != nullptr && entry->TakesValue ? o.Name + "=" + o.Value : o.Name);
  }
  return out;
}

TEST(CommandLine, ReadsBothFormsKeepsPositionalOrderAndNamesTheProblem) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> options;
    std::vector<std::string> positional;
    std::string error;
  };
  // Cases run in order; note that single-dash words such as -v and - stay positional, while
  // unknown double-dash words are errors naming the whole argument, =value included.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}, ""},
      {"separate value", {"--program-dir", "/srv/a"}, {"--program-dir=/srv/a"}, {}, ""},
      {"value after =", {"--program-dir=/srv/a"}, {"--program-dir=/srv/a"}, {}, ""},
      {"empty value after =", {"--adapter="}, {"--adapter="}, {}, ""},
      {"a value may contain =", {"--adapter=a=b"}, {"--adapter=a=b"}, {}, ""},
      {"the next argument is the value whatever it looks like",
       {"--program-dir", "--headless"},
       {"--program-dir=--headless"},
       {},
       ""},
      {"flags and the short alias", {"-h", "--headless", "--help"}, {"-h", "--headless", "--help"}, {}, ""},
      {"positional parameters keep their order between options",
       {"PROFILE:x.ini", "--headless", "ECHO", "--adapter", "eth1", "/INI:/x/A.ini", "-v", "-"},
       {"--headless", "--adapter=eth1"},
       {"PROFILE:x.ini", "ECHO", "/INI:/x/A.ini", "-v", "-"},
       ""},
      {"an optional value is the next argument when it starts with a digit",
       {"--scan", "10.0.0.1-10.0.0.9", "ECHO"},
       {"--scan=10.0.0.1-10.0.0.9"},
       {"ECHO"},
       ""},
      {"an optional value left out: the next argument is read on its own",
       {"--scan", "/INI:/x/A.ini", "--scan", "--headless", "--scan"},
       {"--scan=", "--scan=", "--headless", "--scan="},
       {"/INI:/x/A.ini"},
       ""},
      {"an optional value after =", {"--scan=x"}, {"--scan=x"}, {}, ""},
      {"repeats are all kept", {"--adapter=a", "--adapter", "b"}, {"--adapter=a", "--adapter=b"}, {}, ""},
      {"missing value", {"ECHO", "--program-dir"}, {}, {"ECHO"}, "--program-dir needs a value"},
      {"unknown option", {"--colour", "GO"}, {}, {"GO"}, "unknown option --colour"},
      {"unknown option with a value", {"--colour=red"}, {}, {}, "unknown option --colour=red"},
      {"a longer name is another option",
       {"--program-directory=/srv/a"},
       {},
       {},
       "unknown option --program-directory=/srv/a"},
      {"a flag given a value", {"--headless=1"}, {}, {}, "unknown option --headless=1"},
      {"a short alias written long", {"--h"}, {}, {}, "unknown option --h"},
      {"-- is no end of options", {"--", "ECHO"}, {}, {"ECHO"}, "unknown option --"},
      {"reading goes on after a problem; the last problem is named",
       {"--colour", "--headless", "X", "--size", "--adapter"},
       {"--headless"},
       {"X"},
       "--adapter needs a value"},
  };
  // SCOPED_TRACE labels each failure with the case name, since every case shares the three checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = ReadCommandLine(kTable, c.args);
    EXPECT_EQ(Given(line), c.options);
    EXPECT_EQ(line.Positional, c.positional);
    EXPECT_EQ(line.Error, c.error);
  }
}

// Values lists an option's values in the order given; "--program-dir=" gives one empty value, and
// an option never given gives an empty list.
TEST(CommandLine, ValuesAndHasAnswerForTheOptionsGiven) {
  const CommandLine line = ReadCommandLine(
      kTable, std::vector<std::string>{"--adapter=a", "--headless", "--adapter", "b", "--program-dir="});
  EXPECT_EQ(line.Values("--adapter"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(line.Values("--program-dir"), std::vector<std::string>{""});  // given, but empty
  EXPECT_EQ(line.Values("--help"), std::vector<std::string>{});
  EXPECT_TRUE(line.Has("--headless"));
  EXPECT_FALSE(line.Has("-h"));
}

// argv holds four entries and the count is 4, so the first --adapter is taken as the program's
// name; GO becomes positional and only eth0 is read as a value.
TEST(CommandLine, ArgvSkipsTheProgramsOwnName) {
  const char* argv[] = {"--adapter", "GO", "--adapter", "eth0"};
  const CommandLine line = ReadCommandLine(kTable, 4, argv);
  EXPECT_EQ(line.Positional, std::vector<std::string>{"GO"});
  EXPECT_EQ(Given(line), std::vector<std::string>{"--adapter=eth0"});
  EXPECT_EQ(line.Error, "");
}

}  // namespace
}  // namespace corv::testing
