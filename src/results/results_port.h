#pragma once
// What the sequence runner needs of the results window: the table, its log and its
// files, one test at a time. The results window implements it; the runner holds the
// port, and tests give it a fake or the window itself.
//
// Window thread only.
#include <string>

#include "common/date_time.h"
#include "results/result_table.h"

namespace corv {

class TResultsPort {
 public:
  virtual ~TResultsPort() = default;
  // A new sequence: the table reset (column choice re-applied, device name of the
  // broadcast columns taken), the log emptied, the start time and name kept.
  virtual void ResetResults(const std::string& sequenceName, const std::string& deviceName,
                            const LocalDateTime& start) = 0;
  // Room for the next test; false when the table is full.
  virtual bool AppendResultRow() = 0;
  // A cell of the current row (the last test row).
  virtual void SetResultCell(int column, const std::string& text) = 0;
  virtual std::string GetResultCell(int column) const = 0;
  virtual bool IsResultTableEmpty() const = 0;
  virtual void AddResultLogLine(const std::string& text) = 0;
  // The call-quality estimate of a test, kept by its test number beside the table.
  virtual void SetTestQuality(const TTestQuality& quality) = 0;
  // The judgement of the current row.
  virtual TRowJudgement JudgeCurrentRow() = 0;
  // Sets the time range to the sequence start and now; returns now.
  virtual LocalDateTime UpdateTestTimeRange() = 0;
  // The summary line ("Testresult: ...").
  virtual void SetResultSummary(const std::string& text) = 0;
  virtual void CalculateAverages() = 0;
  virtual std::string GetResultsFileName() const = 0;
  // The current row as the small table of its single-test page.
  virtual std::string CurrentRowTableHtml() = 0;
  // The automatic saves; false when skipped or failed (already reported).
  virtual bool SaveResults() = 0;
  virtual bool SaveTempResults() = 0;
  virtual bool SaveResultsLog() = 0;
};

// What the results window asks of the sequence runner. Until the runner exists it is
// answered by TNoResultsSequence: no sequence runs and none has judged a test.
class TResultsSequenceState {
 public:
  virtual ~TResultsSequenceState() = default;
  virtual bool SequenceRunning() const = 0;
  // Tests judged in the run (successful plus failed).
  virtual int JudgedTestCount() const = 0;
  // The name of the sequence in the sequence window.
  virtual std::string SequenceName() const = 0;
};

class TNoResultsSequence final : public TResultsSequenceState {
 public:
  bool SequenceRunning() const override { return false; }
  int JudgedTestCount() const override { return 0; }
  std::string SequenceName() const override { return {}; }
};

}  // namespace corv
