// The echo station's timing: how closely the periodic thread keeps its beat, and what
// one echo tick costs per queued frame.
//
// BM_PeriodicThread_PeriodError runs 500 periods of 20 ms (10 s) and reports the error
// of the intervals between ticks in µs (median, 99th percentile, maximum), the deadlines
// skipped and whether SCHED_FIFO was granted (else the 1 ns timer slack is in use).
// BM_PeriodicThread_StopWithLongPeriod: the time Stop takes with a period of 1 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_services.h"
#include "config/form_conf.h"
#include "single/capture_access.h"
#include "single/form_timer.h"
#include "single/periodic_thread.h"

namespace corv {
namespace {

int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
  return values[at];
}

void BM_PeriodicThread_PeriodError(benchmark::State& state) {
  constexpr uint32_t kPeriodUs = 20'000;
  constexpr std::size_t kTicks = 500;
  std::vector<int64_t> stamps(kTicks);
  for (auto _ : state) {
    TPeriodicThread thread;
    std::atomic<std::size_t> count{0};
    std::atomic<bool> done{false};
    thread.Start(kPeriodUs, [&] {
      const std::size_t i = count.load(std::memory_order_relaxed);
      if (i < kTicks) {
        stamps[i] = MonotonicNs();
        count.store(i + 1, std::memory_order_release);
      }
      if (i + 1 >= kTicks) {
        thread.RequestStop();
        done.store(true, std::memory_order_release);
      }
    });
    while (!done.load(std::memory_order_acquire)) {
      timespec pause{0, 5'000'000};
      nanosleep(&pause, nullptr);
    }
    thread.Stop();

    std::vector<double> errorsUs;
    errorsUs.reserve(kTicks);
    for (std::size_t i = 1; i < kTicks; ++i) {
      errorsUs.push_back(std::abs(static_cast<double>(stamps[i] - stamps[i - 1]) - kPeriodUs * 1000.0) / 1000.0);
    }
    state.counters["median_us"] = Percentile(errorsUs, 0.5);
    state.counters["p99_us"] = Percentile(errorsUs, 0.99);
    state.counters["max_us"] = Percentile(errorsUs, 1.0);
    state.counters["missed"] = static_cast<double>(thread.MissedTicks());
    state.counters["sched_fifo"] = thread.RealTime() ? 1 : 0;
  }
}
BENCHMARK(BM_PeriodicThread_PeriodError)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long Stop takes with a long period (1 s, as a slow echo setting has): the window
// thread waits this long when the receiver stops.
void BM_PeriodicThread_StopWithLongPeriod(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TPeriodicThread thread;
    thread.Start(1'000'000, [] {});
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
    state.ResumeTiming();
    thread.Stop();
  }
}
BENCHMARK(BM_PeriodicThread_StopWithLongPeriod)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- One echo tick ----

// The capture side of an open adapter whose sends go nowhere.
class SinkAccess final : public TCaptureAccess {
 public:
  explicit SinkAccess(const Services& services)
      : queues_(std::make_unique<TFrameQueues>()),
        dispatch_(std::make_unique<TCaptureDispatch>(*queues_, links_, services.clock, services.scheduler)) {
    links_.Adapter.AdapterOpen = true;
  }
  bool CheckIfOpenVantorAdapter() override { return true; }
  void CheckIfCloseVantorAdapter() override {}
  bool AdapterOpen() const override { return true; }
  void SendPacket(const uint8_t*, std::size_t) override {}
  bool SendEchoFrame(const uint8_t* bytes, std::size_t length) override {
    benchmark::DoNotOptimize(bytes[length - 1]);
    return true;
  }
  double LinkSpeedMbit() const override { return 1000; }
  TCaptureDispatch& Dispatch() override { return *dispatch_; }
  TFrameQueues& Queues() override { return *queues_; }
  TCaptureSwitches& Switches() override { return links_; }

 private:
  TCaptureSwitches links_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TCaptureDispatch> dispatch_;
};

void BM_EchoTick_PerFrame(benchmark::State& state) {
  const std::size_t frames = static_cast<std::size_t>(state.range(0));
  const std::size_t length = static_cast<std::size_t>(state.range(1));
  // A main loop that is never run: the window-side timers stay idle and the echo count
  // display is dropped, so that the tick itself is what is measured.
  bench::BenchServices env;
  {
    TSettings settings;
    ProgramFolders folders;
    folders.ProgramDir = "/nonexistent/";
    TFormConf conf(env.services, settings, folders);
    TSequenceRunnerState runner;
    SinkAccess access(env.services);
    // The frame-record job never runs here, as before, when it had no receiver.
    struct NoReceiver final : TFrameRecordSink {
      void ProcessFrameRecord(const TFrameRecord&) override {}
    } receiver;
    TFormTimer timer(env.services, access, receiver, conf, runner, folders.ProgramDir);
    std::vector<uint8_t> frame(length, 0x5A);
    for (auto _ : state) {
      state.PauseTiming();
      for (std::size_t i = 0; i < frames; ++i) access.Queues().PutEchoFrame(frame);
      state.ResumeTiming();
      timer.TimerSendEchoTimer();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
  }
}
BENCHMARK(BM_EchoTick_PerFrame)->Args({100, 100})->Args({1000, 1514});

}  // namespace
}  // namespace corv
