// The sequence editor's reader of ".nts" files on arbitrary file contents: a file typed
// by hand, cut short or of another program may hold anything. Whatever it holds, the
// reader either refuses it and leaves the rows it was given untouched, or gives rows
// that start with the header, hold no carriage return, and, written and read again, are
// the same rows.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TSequenceRow sentinel;
  sentinel[0] = "kept";
  std::vector<TSequenceRow> rows = {sentinel};
  std::string error;
  if (!ParseSequenceFileText(text, rows, error)) {
    Check(!error.empty());
    Check(rows.size() == 1 && rows[0] == sentinel);
    return 0;
  }
  Check(error.empty());
  Check(!rows.empty() && rows[0][0] == "#");
  for (const TSequenceRow& row : rows) {
    for (const std::string& cell : row) {
      Check(cell.find('\r') == std::string::npos && cell.find('\0') == std::string::npos);
      Check(IsValidUtf8(cell));
    }
  }

  // Written and read again: the same rows.
  const std::string written = SequenceFileText(rows);
  std::vector<TSequenceRow> again;
  Check(ParseSequenceFileText(written, again, error));
  Check(again == rows);
  // The writer's output is its own fixed point.
  Check(SequenceFileText(again) == written);
  return 0;
}
