#pragma once
// A test-type table over a file in the test's own folder, with the program log
// installed so that the entries of look-ups can be read back, and the golden files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "sequences/test_types.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {

class TestTypesTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    path_ = TempPath(TTestTypeTable::FileName);
    table_ = std::make_unique<TTestTypeTable>(services_, path_, '.');
  }
  void TearDown() override {
    table_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }

  static std::string Golden(const std::string& name) {
    return ReadFile(std::string(CORV_SOURCE_DIR) + "/tests/sequences/golden/" + name);
  }
  // The file's header line, with its line end.
  static std::string Header() {
    const std::string defaults = Golden("defaults/TEST_TYPES.CSV");
    return defaults.substr(0, defaults.find('\n') + 1);
  }
  // The table's rows as the grid shows them.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table_->RowCount(); ++r) {
      std::vector<std::string> cells;
      for (int c = 0; c < TTestTypeTable::ColCount; ++c) cells.push_back(table_->Cell(c, r));
      rows.push_back(cells);
    }
    return rows;
  }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }

  std::unique_ptr<ProgramLog> log_;
  std::string path_;
  std::unique_ptr<TTestTypeTable> table_;
};

}  // namespace corv::testing
