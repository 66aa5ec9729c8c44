/*
 * Builds a fully filled result table and a recording double for the test-type limits, shared by
 * the results tests. FillSiteRun sets the column choice before the reset that applies it, fills
 * the header info, then appends three test rows through SetRow and computes the averages last so
 * the summary covers every row. SiteLimits gives the limits the table consults while judging rows,
 * and the double logs each consultation in Calls so tests can check whether and with what value a
 * lookup happened.
 */
#pragma once
// A results table of three tests as a sequence run leaves it (a passed test, one failed
// on delay whose cells need quoting, one without answer), with fake limits of the test
// types, for the results tests and their golden files.
#include <map>
#include <string>
#include <vector>

#include "results/result_table.h"
#include "results/test_type_limits.h"

namespace corv::testing {

// Limits by test-type name; a type not held passes, as does a limit of 0 or less.
class FakeTestTypeLimits final : public TTestTypeLimits {
 public:
  // One limit per checked figure. A figure passes when measured is at most the limit, so reaching
  // the limit still passes.
  struct Limits {
    double AvgDelay = 0;
    double AvgJitter = 0;
    double Loss = 0;
  };
  bool CheckAvgDelayLimit(const std::string& testType, double measured) override {
    return Check(testType, measured, &Limits::AvgDelay);
  }
  bool CheckAvgJitterLimit(const std::string& testType, double measured) override {
    return Check(testType, measured, &Limits::AvgJitter);
  }
  bool CheckLossLimit(const std::string& testType, double measured) override {
    return Check(testType, measured, &Limits::Loss);
  }

  // Limits per test-type name, compared by exact string; SiteLimits fills it.
  std::map<std::string, Limits> Types;
  // Every check appends its type and measured value before the lookup, so checks of unknown types
  // are logged too.
  std::vector<std::pair<std::string, double>> Calls;

 private:
  // The member pointer picks which of the three limits applies. With SiteLimits, an average delay
  // of 51 for "G.711 (20ms)" fails against 50, while 50 passes.
  bool Check(const std::string& testType, double measured, double Limits::*limit) {
    Calls.emplace_back(testType, measured);
    const auto found = Types.find(testType);
    if (found == Types.end()) return true;
    const double value = found->second.*limit;
    return value <= 0 || measured <= value;
  }
};

// Writes cells from column 0 onward into the current test row; a shorter list leaves the later
// columns unwritten, as the third test does.
inline void SetRow(TResultTable& table, const std::vector<std::string>& cells) {
  for (int c = 0; c < static_cast<int>(cells.size()); ++c) table.SetResultCell(c, cells[c]);
}

// The three tests, numbers written with the table's decimal separator; then the
// averages. The columns shown are 0, 2, 3, 10, 14, 18 and 27.
inline void FillSiteRun(TResultTable& table) {
  table.DeviceName = "Cisco 7960";
  // Cleared first so that only the seven listed columns end up chosen.
  table.ColumnChoice = {};
  for (int c : {0, 2, 3, 10, 14, 18, 27}) table.ColumnChoice[c] = true;
  table.ResetResultTable(true);
  table.Info.SequenceName = "Site 1";
  table.Info.CustomerName = "ACME Berlin";
  table.Info.TestTimeRange = "15.03.2006 14:30:12 - 15.03.2006 14:45:40";
  table.Info.ResultSummary = "Testresult: 1 of 3 tests failed";
  table.SequenceStartTime = {2006, 3, 15, 14, 30, 12, 0, 3};
  // fixed gives one decimal with width 5; percent takes the part of 15000 frames, so percent(10)
  // gives 0.0667 %, shown as "0.1%", and percent(100) gives "0.7%".
  const auto fixed = [&](double v) { return table.FormatFixed1(v, 5); };
  const auto percent = [&](double part) { return table.FormatPercent(part, 15000); };

  // Each row is appended before it is written, because SetRow fills the current last test row.
  table.AppendResultRow();
  SetRow(table, {"1",
                 "10.0.0.5",
                 "10.0.0.20",
                 "UDP:1720",
                 "G.711 (20ms)",
                 "46",
                 "1",
                 "15.03.2006 14:30:12",
                 "15.03.2006 14:35:12",
                 fixed(300.0),
                 "Completed.",
                 "",
                 "14990",
                 "10",
                 percent(10),
                 "5",
                 percent(5),
                 "2",
                 "4",
                 "31",
                 "1",
                 "9",
                 "3",
                 "60",
                 "12",
                 "40",
                 "0",
                 percent(0)});
  // Average delay 80 exceeds the G.711 limit of 50. Jitter 6 stays under 10, and loss 0.7 % plus
  // pseudo loss 0.2 % gives 0.9 %, which stays under 1.0; so only the delay fails.
  table.AppendResultRow();
  SetRow(table, {"2",
                 "10.0.0.5",
                 "<A HREF=\"2006-03-15-143012 - Site1-2.htm\">voip-gw</A>",
                 "ICMP",
                 "G.711 (20ms)",
                 "0",
                 "4",
                 "15.03.2006 14:35:20",
                 "15.03.2006 14:40:20",
                 fixed(300.2),
                 "Completed.",
                 "Call \"A|B\" test",
                 "14900",
                 "100",
                 percent(100),
                 "30",
                 percent(30),
                 "5",
                 "80",
                 "150",
                 "6",
                 "30",
                 "12",
                 "240",
                 "30",
                 "120",
                 "30",
                 percent(30)});
  table.AppendResultRow();
  // Only thirteen cells: Frames Ok is "0" and every later figure stays unset.
  SetRow(table, {"3", "10.0.0.5", "10.0.0.99", "MAC", "G.729 (30ms)", "0", "1", "15.03.2006 14:40:40",
                 "15.03.2006 14:45:40", fixed(300.0), "No packet rcvd.", "first line\nsecond line", "0"});
  // Called after the last row so that the summary row reflects all three tests.
  table.CalculateAverages();
}

// Braced values follow the field order AvgDelay, AvgJitter, Loss.
inline FakeTestTypeLimits SiteLimits() {
  FakeTestTypeLimits limits;
  limits.Types["G.711 (20ms)"] = {50, 10, 1.0};
  limits.Types["G.729 (30ms)"] = {80, 20, 1.0};
  return limits;
}

}  // namespace corv::testing
