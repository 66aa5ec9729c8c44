// The sender's per-tick cost: the frame preparation of one data frame (number, send
// time, IP headers and checksums for the IP types) and its hand-over to a sink that
// drops it, so the figure is the sender's own work without the adapter. And the busy
// loop's calibration figure, with a full run and a run shorter than a millisecond.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_services.h"
#include "single/capture_access.h"
#include "single/loop_speed.h"
#include "single/send_run.h"

namespace {

using namespace corv;

class NullSink final : public TCaptureAccess {
 public:
  explicit NullSink(const Services& services)
      : queues_(std::make_unique<TFrameQueues>()),
        dispatch_(std::make_unique<TCaptureDispatch>(*queues_, links_, services.clock, services.scheduler)) {}
  bool CheckIfOpenVantorAdapter() override { return true; }
  void CheckIfCloseVantorAdapter() override {}
  bool AdapterOpen() const override { return true; }
  void SendPacket(const uint8_t* bytes, std::size_t length) override {
    benchmark::DoNotOptimize(bytes);
    bytes_ += length;
  }
  bool SendEchoFrame(const uint8_t*, std::size_t) override { return true; }
  double LinkSpeedMbit() const override { return 1000; }
  TCaptureDispatch& Dispatch() override { return *dispatch_; }
  TFrameQueues& Queues() override { return *queues_; }
  TCaptureSwitches& Switches() override { return links_; }
  uint64_t bytes_ = 0;

 private:
  TCaptureSwitches links_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TCaptureDispatch> dispatch_;
};

// One tick of one frame (burst 1, no gap, no loss) of the given type and length.
void BM_SenderTick(benchmark::State& state) {
  bench::BenchServices env;
  NullSink sink(env.services);
  TSendRun run(sink, env.clock);
  run.Settings.Type = static_cast<TDestinationType>(state.range(0));
  run.Settings.Length = static_cast<uint16_t>(state.range(1));
  run.Settings.SourceMac = {{0x02, 0, 0, 0, 0, 1}};
  run.Settings.DestMac = {{0x02, 0, 0, 0, 0, 2}};
  run.Settings.OwnIp = {{10, 0, 0, 1}};
  run.Settings.DestIp = {{10, 0, 0, 2}};
  run.Live.GapMicroseconds = 0;
  run.PrepareFrame(DefaultTestFrameType, "", 0, 0xAA);
  run.MarkStarted();
  for (auto _ : state) run.Tick();
  if (run.FramesSent.load() != state.iterations()) state.SkipWithError("a tick did not send its frame");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(sink.bytes_));
}
BENCHMARK(BM_SenderTick)
    ->ArgNames({"type", "length"})
    ->Args({0, 100})
    ->Args({0, 1514})
    ->Args({1, 111})
    ->Args({1, 1514})
    ->Args({2, 111})
    ->Args({2, 1514});

// The calibration: loops per microsecond from a full run and from a run of 100000
// loops, which ends well within one millisecond.
void BM_MeasureLoopSpeed(benchmark::State& state) {
  uint32_t figure = 0;
  for (auto _ : state) figure = MeasureLoopSpeed(static_cast<uint64_t>(state.range(0)));
  state.counters["loops_per_us"] = figure;
}
BENCHMARK(BM_MeasureLoopSpeed)->Arg(CalibrationLoops)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A busy wait of 10 µs, measured: how close the gap between burst frames gets.
void BM_BusyWait10us(benchmark::State& state) {
  for (auto _ : state) BusyWaitMicroseconds(10);
}
BENCHMARK(BM_BusyWait10us)->Unit(benchmark::kMicrosecond);

}  // namespace
