// The sequence runner's reader of ".nts" files on arbitrary file contents. Whatever a
// file holds, every test it gives has a client, a frame length, a delay and a duration,
// texts within their capacities and in UTF-8, and, written back into a file the way the
// editor writes it, reads again as the same test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "sequences/sequence_file.h"

namespace {

using namespace corv;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool HasAny(const std::string& text, std::string_view characters) {
  return text.find_first_of(characters) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<TSequenceFileTest> tests = ReadSequenceFileTests(text);

  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  Check(tests.size() <= lines);

  for (const TSequenceFileTest& t : tests) {
    Check(!t.Client.empty() && t.FrameLength != 0 && t.Delay != 0 && t.Duration != 0);
    Check(Utf8Length(t.Client) <= 100 && Utf8Length(t.Mode) <= 20 && Utf8Length(t.TestType) <= 40);
    Check(IsValidUtf8(t.Client) && IsValidUtf8(t.Mode) && IsValidUtf8(t.TestType));
    for (const std::string* field : {&t.Client, &t.Mode, &t.TestType}) {
      Check(!HasAny(*field, "|\n"));
      Check(field->empty() || Trim(field->substr(0, 1)) == field->substr(0, 1));
    }

    // A test whose texts the editor writes as they stand (no quote, no line break) reads
    // back the same, but for the blanks a cut may have left at the end of a text.
    if (HasAny(t.Client + t.Mode + t.TestType, "\"\r")) continue;
    TSequenceRow row = {"1",
                        t.Client,
                        t.Mode,
                        t.TestType,
                        std::to_string(t.FrameLength),
                        std::to_string(t.Delay),
                        std::to_string(t.Duration),
                        std::to_string(t.CancelTime),
                        std::to_string(t.Connections),
                        std::to_string(t.Dscp),
                        t.WriteGraphics ? "X" : " "};
    const std::vector<TSequenceFileTest> again = ReadSequenceFileTests(SequenceFileText({SequenceHeaderRow(), row}));
    Check(again.size() == 1);
    TSequenceFileTest expected = t;
    expected.Client = Trim(t.Client);
    expected.Mode = Trim(t.Mode);
    expected.TestType = Trim(t.TestType);
    Check(again[0] == expected);
  }
  return 0;
}
