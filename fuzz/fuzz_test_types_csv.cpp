// The reader of "TEST_TYPES.CSV" on arbitrary file contents: a file typed by hand or cut
// short may hold anything, and whatever it holds must give a table whose rows are whole
// test types, which written and read again stay the same, and which OK's clean-up brings
// into range.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "common/text.h"
#include "sequences/test_types.h"

namespace {

using namespace corv;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class NoMainLoop final : public Scheduler {
 public:
  void Post(std::function<void()>) override {}
  std::unique_ptr<Timer> CreateTimer(uint32_t, std::function<void()>) override { return nullptr; }
  void ProcessPending() override {}
  void Sleep(uint32_t) override {}
};

// Reading text never asks anybody: any question is a fault here.
class NoDialogs final : public Dialogs {
 public:
  MsgResult Show(const MessageRequest&) override { __builtin_trap(); }
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return {}; }
  void ShowTimedInfo(const std::string&, int) override {}
  void ShowAnimatedStatus(const std::string&, const std::string&) override {}
  void HideAnimatedStatus() override {}
};

class NoBrowser final : public Browser {
 public:
  bool Open(const std::string&) override { return false; }
};

struct World {
  SystemClock clock;
  NoMainLoop mainLoop;
  NoDialogs dialogs;
  NoBrowser browser;
  Services services{clock, mainLoop, dialogs, browser};
};

bool Digits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void CheckTable(const Services& services, const std::string& text, char separator) {
  // A path that is never touched: the table only reads and writes text here.
  TTestTypeTable table(services, "/nonexistent/TEST_TYPES.CSV", separator);
  table.ReadFileText(text);
  for (int r = 0; r < table.DataRowCount(); ++r) {
    const std::string& name = table.Cell(0, r);
    Check(!name.empty() && Utf8Length(name) <= TTestTypeTable::MaxNameLength && IsValidUtf8(name));
    for (int c = 1; c <= 5; ++c) Check(!table.Cell(c, r).empty() && Digits(table.Cell(c, r)));
    Check(!table.Cell(6, r).empty());
  }

  // Written and read again: the same table.
  const std::string written = table.FileText();
  TTestTypeTable again(services, "/nonexistent/TEST_TYPES.CSV", separator);
  again.ReadFileText(written);
  Check(again.FileText() == written);

  // OK's clean-up leaves digits within each column's range.
  table.ValidateTestTypes();
  constexpr int kMax[] = {0, 1514, 10000, 1000, 10000, 10000};
  for (int r = 0; r < table.DataRowCount(); ++r) {
    for (int c = 1; c <= 5; ++c) {
      const std::string& cell = table.Cell(c, r);
      Check(Digits(cell) && cell.size() <= 20);
      Check(cell.empty() || std::stod(cell) <= kMax[c]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckTable(world.services, text, '.');
  CheckTable(world.services, text, ',');
  return 0;
}
