#pragma once
// A test-sequence table with the program log installed, so that the entries of adding,
// saving and loading can be read back, and the hand-written sequence files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "results/program_log.h"
#include "sequences/test_sequence_table.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {

class SequenceTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    path_ = TempPath("Site A.nts");
    table_ = std::make_unique<TTestSequenceTable>(services_);
  }
  void TearDown() override {
    table_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }

  static std::string Golden(const std::string& name) {
    return ReadFile(std::string(CORV_SOURCE_DIR) + "/tests/sequences/golden/sequences/" + name);
  }
  // A test row as the editor builds it before adding (the number is the table's).
  static TSequenceRow Test(const std::string& client, const std::string& mode = "ICMP",
                           const std::string& duration = "60", const std::string& connections = "1") {
    return {"", client, mode, "G.711 (20ms)", "249", "20", duration, "5", connections, "0", "X"};
  }
  // The rows below the header.
  std::vector<TSequenceRow> Tests() const {
    return std::vector<TSequenceRow>(table_->Rows().begin() + 1, table_->Rows().end());
  }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }

  std::unique_ptr<ProgramLog> log_;
  std::string path_;
  std::unique_ptr<TTestSequenceTable> table_;
};

}  // namespace corv::testing
