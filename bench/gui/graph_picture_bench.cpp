// The pictures of the time graphs as the single-test page writer takes them: one page of
// 100 points and the whole of a long test (10 000 points) on one picture, for each kind
// of chart. Runs on the offscreen platform; no display needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "common/clock.h"
#include "results/graph_windows.h"
#include "results/ui/graph_views.h"

namespace {

using namespace corv;

// A clock that moves on by 20 ms at every reading: a frame's time apart.
class StepClock final : public Clock {
 public:
  LocalDateTime Now() const override {
    now_ += 20;
    const uint64_t s = now_ / 1000;
    return LocalDateTime{2026,
                         12,
                         16,
                         static_cast<int>(10 + s / 3600 % 12),
                         static_cast<int>(s / 60 % 60),
                         static_cast<int>(s % 60),
                         static_cast<int>(now_ % 1000)};
  }
  uint32_t Milliseconds() const override { return static_cast<uint32_t>(now_); }
  uint64_t TickCount() const override { return now_; }

 private:
  mutable uint64_t now_ = 0;
};

struct Graphs {
  StepClock clock;
  TGraphWindows windows{clock};
  GraphViews views{windows};
  explicit Graphs(int points) {
    TGraphPorts ports;
    ports.Painter = &views;
    windows.SetPorts(ports);
    for (TGraphWindow* window : windows.TimeGraphs()) window->SetCapacityText([] { return std::string("10000"); });
    for (int i = 0; i < points; ++i) {
      windows.ReceivedSequence.AddSequenceGap(i % 37 == 0 ? 2 : 0);
      windows.PacketDelays.AddPacketDelay(5 + (i * 37) % 116);
      windows.ReceivedPercentage.AddReceivedPercentage(90 + i % 11);
      windows.DelayPerInterval.AddIntervalDelay(40 + i % 30, 60 + i % 60);
    }
  }
};

Graphs& Filled() {
  static Graphs graphs(10000);
  return graphs;
}

// Arg: the window (0 sequence, 1 packet delays, 2 received percentage, 4 delay per interval).
void BM_OverviewPicture(benchmark::State& state) {
  TGraphWindow* window = Filled().windows.TimeGraphs()[static_cast<size_t>(state.range(0))];
  const std::string file = "/tmp/corv-bench-overview.bmp";
  std::string error;
  for (auto _ : state) {
    if (!window->SaveOverviewPicture(file, false, error)) state.SkipWithError(error.c_str());
  }
  state.SetLabel(window->Chart().ChartName() + ", " + std::to_string(window->Chart().PointCount()) + " points");
}
BENCHMARK(BM_OverviewPicture)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PagePicture(benchmark::State& state) {
  TGraphWindow* window = Filled().windows.TimeGraphs()[static_cast<size_t>(state.range(0))];
  window->SetPointsPerPage(100);
  const std::string file = "/tmp/corv-bench-page.bmp";
  std::string error;
  for (auto _ : state) {
    window->BtnNextPageClick();
    if (!window->SaveGraphPageAsBitmap(file, error)) state.SkipWithError(error.c_str());
  }
  state.SetLabel(window->Chart().ChartName());
}
BENCHMARK(BM_PagePicture)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
