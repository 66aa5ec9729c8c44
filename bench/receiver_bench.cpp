// How many frame records the receiver counts per second (the target is above five
// million): ProcessFrameRecord for an echo test (every record an own frame that came
// back, so each one also gives a delay sample and its class), for frames of another
// sender (numbers only) with a reordering window of 10, and for a stream with a gap
// every 100 frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_services.h"
#include "config/form_conf.h"
#include "config/settings.h"
#include "single/capture_access.h"
#include "single/form_receive_pkts.h"

namespace corv {
namespace {

constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};

// An adapter that is always open; nothing is sent.
class OpenCapture final : public TCaptureAccess {
 public:
  explicit OpenCapture(const Services& services)
      : queues_(std::make_unique<TFrameQueues>()),
        dispatch_(std::make_unique<TCaptureDispatch>(*queues_, links_, services.clock, services.scheduler)) {
    links_.Adapter.AdapterOpen = true;
    dispatch_->SetOwnMac(kOwnMac);
  }
  bool CheckIfOpenVantorAdapter() override { return true; }
  void CheckIfCloseVantorAdapter() override {}
  bool AdapterOpen() const override { return true; }
  void SendPacket(const uint8_t*, std::size_t) override {}
  bool SendEchoFrame(const uint8_t*, std::size_t) override { return true; }
  double LinkSpeedMbit() const override { return 1000; }
  TCaptureDispatch& Dispatch() override { return *dispatch_; }
  TFrameQueues& Queues() override { return *queues_; }
  TCaptureSwitches& Switches() override { return links_; }

 private:
  TCaptureSwitches links_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TCaptureDispatch> dispatch_;
};

// Timers that never fire: the benchmark calls the receiver directly.
struct Receiver {
  Receiver() {
    folders.ProgramDir = folders.ConfigDir = folders.ResultsDir = folders.ReportDir = "/nonexistent/";
    capture = std::make_unique<OpenCapture>(env.services);
    conf = std::make_unique<TFormConf>(env.services, settings, folders);
    form = std::make_unique<TFormReceivePkts>(env.services, *capture, *conf, settings, runner, determineDelay);
  }
  ~Receiver() {
    form.reset();
    conf.reset();
  }

  bench::BenchServices env;
  ProgramFolders folders;
  TSettings settings;
  TSequenceRunnerState runner;
  TDetermineDelayState determineDelay;
  std::unique_ptr<OpenCapture> capture;
  std::unique_ptr<TFormConf> conf;
  std::unique_ptr<TFormReceivePkts> form;
};

// A stream of records from one peer: numbers counting up, one left out every gapEvery
// (0: none), own frames with delays of 5..36 ms when own is set.
std::vector<TFrameRecord> Stream(std::size_t n, bool own, uint32_t gapEvery) {
  std::vector<TFrameRecord> records(n);
  uint32_t number = 0;
  for (std::size_t i = 0; i < n; ++i) {
    TFrameRecord& r = records[i];
    r.SourceMac = kPeerMac;
    r.SourceIp = NoIp;
    if (gapEvery != 0 && i % gapEvery == gapEvery - 1) ++number;
    r.FrameNumber = number++;
    r.OriginatorMac = own ? kOwnMac : kPeerMac;
    r.ReceiveTime = static_cast<uint32_t>(1000 + i * 20);
    r.SendTime = r.ReceiveTime - 5 - static_cast<uint32_t>(i % 32);
    r.WireLength = r.FrameLengthField = 100;
  }
  return records;
}

void RunReceiver(benchmark::State& state, bool own, int windowSize, uint32_t gapEvery) {
  Receiver rx;
  rx.conf->SpinEditReceiveWindowSize.SetValue(windowSize);
  rx.form->BtnStartReceiveClick();
  const std::vector<TFrameRecord> records = Stream(1 << 16, own, gapEvery);
  // The first record names the source and is not counted.
  rx.form->ProcessFrameRecord(records[0]);
  std::size_t i = 1;
  uint32_t offset = 0;
  for (auto _ : state) {
    TFrameRecord r = records[i];
    r.FrameNumber += offset;
    rx.form->ProcessFrameRecord(r);
    if (++i == records.size()) {
      // Go on where the stream ended, so that the numbers keep counting up.
      i = 0;
      offset += records.back().FrameNumber + 1;
    }
  }
  state.SetItemsProcessed(state.iterations());
  const TReceiverStats& s = rx.form->Stats();
  state.counters["received"] = s.FramesReceived;
  state.counters["lost"] = s.FramesLost;
  if (own && s.DelayCount == 0) state.SkipWithError("no delay was measured");
  if (gapEvery == 0 && s.FramesLost != 0) state.SkipWithError("frames were counted as lost");
  rx.form->BtnStopReceiveClick();
}

void BM_ProcessFrameRecord_EchoTest(benchmark::State& state) {
  RunReceiver(state, true, 1, 0);
}
BENCHMARK(BM_ProcessFrameRecord_EchoTest);

void BM_ProcessFrameRecord_OtherSenderWindow10(benchmark::State& state) {
  RunReceiver(state, false, 10, 0);
}
BENCHMARK(BM_ProcessFrameRecord_OtherSenderWindow10);

void BM_ProcessFrameRecord_EchoTestGapEvery100(benchmark::State& state) {
  RunReceiver(state, true, 1, 100);
}
BENCHMARK(BM_ProcessFrameRecord_EchoTestGapEvery100);

}  // namespace
}  // namespace corv
