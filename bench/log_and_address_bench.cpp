// How fast the program log takes entries (every part of the program reports through it,
// the sequence runner many times a second) and how fast addresses turn into text and
// back (the scanner does it for whole address ranges).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <filesystem>
#include <string>

#include "bench_services.h"
#include "frames/eth_addr.h"
#include "results/program_log.h"

namespace {

void BM_LogMessage(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "corv-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    corv::bench::BenchServices env;
    corv::ProgramLog log(env.services, dir + "/");
    log.Settings.MaxLogSize = 2500;
    for (auto _ : state) {
      log.LogMessage(corv::TLogEntryType::Prg_Status, "10.0.0.7", "Test 12 of 40 finished: 0 lost, 11 ms");
    }
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogMessage);

void BM_IpTextRoundTrip(benchmark::State& state) {
  uint32_t n = 0x0A000000u;
  corv::TIpAddress back = corv::NoIp;
  for (auto _ : state) {
    const std::string text = corv::IpToText(corv::NumberToIp(n++));
    benchmark::DoNotOptimize(corv::TextToIp(text, back));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IpTextRoundTrip);

}  // namespace
