// The runner's reader of the sequence file: fields split at every "|" and trimmed, the
// numbers cut and read with their defaults, the lines it cannot use dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "sequences/sequence_file.h"

namespace corv::testing {
namespace {

using FileTests = std::vector<TSequenceFileTest>;

// Arguments go into the braces in the order of TSequenceFileTest's members, so client, mode and
// type come first, then length, delay, duration, cancel time, connections and DSCP, and graphics
// last; a swapped pair of ints would still compile.
TSequenceFileTest FileTest(std::string client, std::string mode, std::string type, int length, int delay, int duration,
                           int cancel, int connections, int dscp, bool graphics) {
  return {std::move(client), std::move(mode), std::move(type), length, delay,
          duration,          cancel,          connections,     dscp,   graphics};
}

// One line of a sequence file. name labels the case in SCOPED_TRACE, and line is the text as it
// stands below the header.
struct LineCase {
  std::string name;
  std::string line;
  FileTests expected;  // empty: the line is dropped
};

// Each case is read under three framings (CR LF after it, no line end at all, LF with another
// header), so the result cannot depend on how the last line ends.
TEST(SequenceRunnerReaderTest, EachLineGivesATestOrIsDropped) {
  const std::string header =
      "#|Client Address|Mode|Test-Type|Packet<BR>Length|Delay<BR>in msec|Duration<BR>in "
      "secs|Cancel<BR>Time|#Simul.<BR>Conn.|DSCP|Write<BR>Graphics\r\n";
  // Defaults seen here: cancel 5, connections 1, DSCP 0, graphics off. Graphics is on only for a
  // single "X" or "x" after trimming ("X X" is off). Numbers are cut to 10 characters before
  // reading: "00000001234" gives 123, "+000000002x" gives 2, and "99999999999" becomes
  // "9999999999", which exceeds 2147483647 and falls back to 1. A test is dropped when its client
  // is empty or blank, its length, delay or duration is 0 or unreadable, or its duration is
  // missing.
  const std::vector<LineCase> cases = {
      {"the example line",
       "1|PC-LAB3(192.168.1.17)|UDP:7|G.711 (20ms)|249|20|60|5|1|0|X",
       {FileTest("PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", 249, 20, 60, 5, 1, 0, true)}},
      {"blanks around the fields",
       "  1 |  host a  |\tICMP | G.729 (30ms)  | 121 |30 | 60 |  7| 2 | 46 |  x  ",
       {FileTest("host a", "ICMP", "G.729 (30ms)", 121, 30, 60, 7, 2, 46, true)}},
      {"graphics off", "1|h|ICMP|T|111|10|30|5|1|0| ", {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, false)}},
      {"graphics with blanks inside",
       "1|h|ICMP|T|111|10|30|5|1|0| X ",
       {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      {"graphics of two letters",
       "1|h|ICMP|T|111|10|30|5|1|0|X X",
       {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, false)}},
      {"unreadable numbers take their defaults",
       "1|h|ICMP|T|111|10|30|abc|1.5|-|X",
       {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      {"missing fields take their defaults",
       "1|h|ICMP|T|111|10|30",
       {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, false)}},
      {"numbers are cut to 10 characters",
       "1|h|ICMP|T|00000001234|10|12345678901|5|+000000002x|0|X",
       {FileTest("h", "ICMP", "T", 123, 10, 1234567890, 5, 2, 0, true)}},
      {"a cut that leaves no number",
       "1|h|ICMP|T|111|10|30|5|99999999999|0|X",
       {FileTest("h", "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      {"negative numbers are read (the runner's checks refuse them)",
       "1|h|ICMP|T|111|10|-30|5|1|0|X",
       {FileTest("h", "ICMP", "T", 111, 10, -30, 5, 1, 0, true)}},
      {"texts are cut to 100, 20 and 40 characters",
       "1|" + std::string(50, 'c') + std::string(60, 'c') + "|UDP:" + std::string(20, '7') + "|" +
           std::string(30, 't') + "Übertragungstest" + "|111|10|30|5|1|0|X",
       {FileTest(std::string(100, 'c'), "UDP:" + std::string(16, '7'), std::string(30, 't') + "Übertragun", 111, 10, 30,
                 5, 1, 0, true)}},
      {"characters, not bytes",
       "1|" +
           [] {
             // 101 copies of "ä", two bytes each in UTF-8. A cut at 100 bytes would keep 50 of
             // them, so the expected 100 shows the cut counts characters.
             std::string s;
             for (int i = 0; i < 101; ++i) s += "ä";
             return s;
           }() +
           "|ICMP|T|111|10|30|5|1|0|X",
       {FileTest(
           [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "ä";
             return s;
           }(),
           "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      {"quotes are not undone",
       "1|\"PC \"\"A\"\"\"|ICMP|T|111|10|30|5|1|0|X",
       {FileTest("\"PC \"\"A\"\"\"", "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      // Split inside the quotes, the numbers move one field on: the frame length is "x\"".
      {"a \"|\" inside quotes splits the cell", "1|h|ICMP|\"G|x\"|111|10|30|5|1|0|X", {}},
      {"Latin-1", "1|B\xfcro|ICMP|T|111|10|30|5|1|0|X", {FileTest("Büro", "ICMP", "T", 111, 10, 30, 5, 1, 0, true)}},
      {"an empty client", "1||ICMP|T|111|10|30|5|1|0|X", {}},
      {"a client of blanks", "1|   |ICMP|T|111|10|30|5|1|0|X", {}},
      {"a frame length of 0", "1|h|ICMP|T|0|10|30|5|1|0|X", {}},
      {"an unreadable frame length", "1|h|ICMP|T|1 1 1|10|30|5|1|0|X", {}},
      {"a delay of 0", "1|h|ICMP|T|111|0|30|5|1|0|X", {}},
      {"a duration of 0", "1|h|ICMP|T|111|10|000|5|1|0|X", {}},
      {"a missing duration", "1|h|ICMP|T|111|10", {}},
      {"an empty line", "", {}},
  };
  // SCOPED_TRACE puts the case name on every failure inside this iteration.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadSequenceFileTests(header + c.line + "\r\n"), c.expected);
    // Without a line end at the end of the file, and with LF line ends.
    EXPECT_EQ(ReadSequenceFileTests(header + c.line), c.expected);
    EXPECT_EQ(ReadSequenceFileTests("header\n" + c.line + "\n"), c.expected);
  }
}

// Of three identical lines, only the last two become tests.
TEST(SequenceRunnerReaderTest, TheFirstLineIsSkippedWhateverItHolds) {
  const std::string line = "1|h|ICMP|T|111|10|30|5|1|0|X\r\n";
  EXPECT_EQ(ReadSequenceFileTests(line).size(), 0u);
  EXPECT_EQ(ReadSequenceFileTests(line + line + line).size(), 2u);
  // Empty text yields nothing. In the next check the 30-character literal is the 29 characters of
  // a test line plus a NUL, and that one NUL makes the reader return no test from any line.
  EXPECT_EQ(ReadSequenceFileTests("").size(), 0u);
  // Text with NUL bytes is no sequence.
  EXPECT_EQ(ReadSequenceFileTests(line + std::string("1|h|ICMP|T|111|10|30|5|1|0|X\0", 30) + "\r\n" + line).size(), 0u);
}

// Only two of the four tests written by the editor come back out of this golden file. The first
// keeps graphics on and the second, whose graphics cell is a blank, has it off.
TEST_F(SequenceTest, TheRunnerReadsTheHandWrittenFileLineByLine) {
  // The tests with quoted cells break apart for the runner: the third at the "|" inside
  // its type, the fourth at the line break inside its type.
  EXPECT_EQ(ReadSequenceFileTests(Golden("FOUR_TESTS.nts")),
            (FileTests{FileTest("PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", 249, 20, 60, 5, 1, 0, true),
                       FileTest("10.0.0.20", "ICMP", "G.729 (30ms)", 121, 30, 7200, 5, 26, 46, false)}));
  // A file holding only the header line gives no tests.
  EXPECT_TRUE(ReadSequenceFileTests(Golden("HEADER_ONLY.nts")).empty());
}

}  // namespace
}  // namespace corv::testing
