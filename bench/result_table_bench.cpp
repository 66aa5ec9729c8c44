// The results table at its full size: a sequence of 1000 tests judged, coloured and
// averaged (the results window does it whenever it is shown, the page writers for every
// cell), saved as results page, CSV and INI side file (after every test when the
// automatic saves are on), and loaded back.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <filesystem>
#include <string>

#include "bench_services.h"
#include "results/result_files.h"

namespace {

using namespace corv;

// Passes a measurement when it is at or below its limit (delay 50, jitter 10, loss 1), whatever
// the test type name, so the fixed figures below yield both passed and failed rows.
class BenchLimits final : public TTestTypeLimits {
 public:
  bool CheckAvgDelayLimit(const std::string&, double measured) override { return measured <= 50; }
  bool CheckAvgJitterLimit(const std::string&, double measured) override { return measured <= 10; }
  bool CheckLossLimit(const std::string&, double measured) override { return measured <= 1; }
};

// Drops every status text, so saving measures file work only.
class NoStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string&) override {}
};

// 1000 tests of all kinds: passed, failed on delay, jitter or loss, without answer.
void FillThousandTests(TResultTable& table) {
  // With '.' set first, FormatFixed1 and FormatPercent below write their decimals with a dot,
  // whatever separator the table would otherwise use.
  table.SetDecimalSeparator('.');
  table.DeviceName = "Cisco 7960";
  table.ResetResultTable(true);
  table.Info = {"Site 1", "ACME Berlin", "15.03.2006 14:30:12 - 16.03.2006 02:10:40", "Testresult: 1000 tests"};
  // Each pass appends a fresh row and fills it by column index; the loop runs exactly
  // kMaxResultTestRows times, so the table ends full.
  for (int i = 1; i <= kMaxResultTestRows; ++i) {
    table.AppendResultRow();
    // Every tenth test is silent: ok and lost are 0, the result text is "No packet rcvd." and only
    // cells 0 to 12 are set. For i = 10 the loop stops after cell 12; for i = 7, ok is 14983 and
    // lost is 7.
    const bool silent = i % 10 == 0;
    const int ok = silent ? 0 : 14990 - i;
    const int lost = silent ? 0 : i % 50;
    // Cell 9 varies from 300.0 to 300.6, since i % 7 * 0.1 groups as (i % 7) * 0.1. Cell 11 of
    // every seventh row holds quotes and a bar, which the save and load paths then have to carry.
    const std::string cells[] = {std::to_string(i),
                                 "10.0.0.5",
                                 "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250),
                                 i % 3 ? "UDP:1720" : "ICMP",
                                 i % 2 ? "G.711 (20ms)" : "G.729 (30ms)",
                                 "46",
                                 std::to_string(1 + i % 60),
                                 "15.03.2006 14:30:12",
                                 "15.03.2006 14:35:12",
                                 table.FormatFixed1(300.0 + i % 7 * 0.1, 5),
                                 silent ? "No packet rcvd." : "Completed.",
                                 i % 7 ? "" : "Call \"A|B\" test",
                                 std::to_string(ok)};
    for (int c = 0; c < 13; ++c) table.SetResultCell(c, cells[c]);
    if (silent) continue;
    // The total is kept as a double before it goes to FormatPercent. For i = 7 it is 14983 + 7 =
    // 14990, and cell 14 gets FormatPercent(7, 14990).
    const double total = ok + lost;
    table.SetResultCell(13, std::to_string(lost));
    table.SetResultCell(14, table.FormatPercent(lost, total));
    table.SetResultCell(15, std::to_string(i % 30));
    table.SetResultCell(16, table.FormatPercent(i % 30, total));
    // Cells 17 to 23 get (i * c) % 97, so each holds 0 to 96.
    for (int c = 17; c <= 23; ++c) table.SetResultCell(c, std::to_string((i * c) % 97));
    table.SetResultCell(24, std::to_string(i % 300));
    table.SetResultCell(25, std::to_string(i % 1200));
    table.SetResultCell(26, std::to_string(i % 20));
    table.SetResultCell(27, table.FormatPercent(i % 20, total));
  }
}

// mkdtemp replaces the XXXXXX in dir's own buffer with a unique name and creates that folder. On
// failure the function returns an empty string, and callers skip the benchmark.
std::string TempFolder() {
  std::string dir = (std::filesystem::temp_directory_path() / "corv-bench-XXXXXX").string();
  return mkdtemp(dir.data()) ? dir : std::string();
}

// Each iteration judges and colours every row from 1 up to the summary row, then recalculates the
// averages. Summing the colours that are present keeps the calls from being optimised away.
void BM_JudgeColourAverageThousandTests(benchmark::State& state) {
  BenchLimits limits;
  TResultSettings settings;
  TResultTable table(limits, settings);
  FillThousandTests(table);
  int coloured = 0;
  for (auto _ : state) {
    for (int r = 1; r < table.SummaryRow(); ++r) {
      benchmark::DoNotOptimize(table.JudgeResultRow(r));
      for (int c = 0; c < kResultColumns; ++c) coloured += table.GetResultCellColour(r, c).has_value();
    }
    table.CalculateAverages();
  }
  benchmark::DoNotOptimize(coloured);
  state.SetItemsProcessed(state.iterations() * kMaxResultTestRows);
}
BENCHMARK(BM_JudgeColourAverageThousandTests)->Unit(benchmark::kMillisecond);

void BM_SaveThousandTests(benchmark::State& state) {
  const std::string dir = TempFolder();
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    bench::BenchServices env;
    BenchLimits limits;
    TResultSettings settings;
    settings.SaveResultsAfterEachTestToText = false;
    TResultTable table(limits, settings);
    FillThousandTests(table);
    // Averages are calculated once before timing, so every save writes a filled summary row.
    table.CalculateAverages();
    TResultLog log(env.services, settings);
    NoStatus status;
    TResultFiles files(table, log, settings, status, "Corv");
    std::string error;
    for (auto _ : state) {
      if (!files.SaveResultsAs(dir + "/run.htm", error)) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kMaxResultTestRows);
    // file_size throws if run.CSV is missing, so this counter relies on SaveResultsAs writing the
    // CSV beside the page under the same stem.
    state.counters["page+csv bytes"] = static_cast<double>(std::filesystem::file_size(dir + "/run.htm") +
                                                           std::filesystem::file_size(dir + "/run.CSV"));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThousandTests)->Unit(benchmark::kMillisecond);

void BM_LoadThousandTests(benchmark::State& state) {
  const std::string dir = TempFolder();
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    bench::BenchServices env;
    BenchLimits limits;
    TResultSettings settings;
    settings.SaveResultsAfterEachTestToText = false;
    TResultTable table(limits, settings);
    FillThousandTests(table);
    table.CalculateAverages();
    TResultLog log(env.services, settings);
    NoStatus status;
    TResultFiles files(table, log, settings, status, "Corv");
    std::string error;
    // The save is given the .htm path, but the load below reads run.CSV, so the CSV name comes
    // from the page path with its extension replaced.
    if (!files.SaveResultsCsv(dir + "/run.htm", error)) {
      state.SkipWithError(error.c_str());
    } else {
      // The load goes into a second, empty table, so only reading and parsing are timed and the
      // source table stays untouched.
      TResultTable loaded(limits, settings);
      TResultFiles reader(loaded, log, settings, status, "Corv");
      for (auto _ : state) {
        if (!reader.LoadResults(dir + "/run.CSV", env.dialogs)) state.SkipWithError("not loaded");
      }
      state.SetItemsProcessed(state.iterations() * kMaxResultTestRows);
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadThousandTests)->Unit(benchmark::kMillisecond);

}  // namespace
