// How many frame records the receiver counts per second (the target is above five
// million): ProcessFrameRecord for an echo test (every record an own frame that came
// back, so each one also gives a delay sample and its class, and a round trip in
// microseconds from the send time the sender kept), for frames of another sender
// (numbers only) with a reordering window of 10, and for a stream with a gap every 100
// frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_services.h"
#include "config/form_conf.h"
#include "config/settings.h"
#include "single/capture_access.h"
#include "single/form_receive_pkts.h"
#include "single/send_times.h"

namespace corv {
namespace {

constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
constexpr uint64_t kCaptureStartUs = 1'765'000'000'000'000ull;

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
    form->SetSendTimes(&sendTimes);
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
  TSendTimes sendTimes;
  std::unique_ptr<OpenCapture> capture;
  std::unique_ptr<TFormConf> conf;
  std::unique_ptr<TFormReceivePkts> form;
};

// A stream of records from one peer: numbers counting up, one left out every gapEvery
// (0: none), own frames with delays of 5..36 ms when own is set; captured 20 ms apart,
// each after a round trip of 200..1347 us.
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
    r.ReceiveTimeUs = kCaptureStartUs + i * 20000;
    r.WireLength = r.FrameLengthField = 100;
  }
  return records;
}

// The send times the sender kept, as it would have just before: those of the block of
// records from first on (their numbers plus offset). A block spans fewer numbers than
// the ring has entries, gaps included.
constexpr std::size_t kSendTimesBlock = TSendTimes::Slots / 2;
void KeepSendTimes(TSendTimes& times, const std::vector<TFrameRecord>& records, std::size_t first, uint32_t offset) {
  const std::size_t end = std::min(records.size(), first + kSendTimesBlock);
  for (std::size_t i = first; i < end; ++i) {
    const TFrameRecord& r = records[i];
    times.Record(r.FrameNumber + offset, r.SendTime, r.ReceiveTimeUs - 200 - (i % 32) * 37);
  }
}

void RunReceiver(benchmark::State& state, bool own, int windowSize, uint32_t gapEvery) {
  Receiver rx;
  rx.conf->SpinEditReceiveWindowSize.SetValue(windowSize);
  rx.form->BtnStartReceiveClick();
  const std::vector<TFrameRecord> records = Stream(1 << 16, own, gapEvery);
  KeepSendTimes(rx.sendTimes, records, 0, 0);
  // The first record names the source and is not counted.
  rx.form->ProcessFrameRecord(records[0]);
  std::size_t i = 1;
  uint32_t offset = 0;
  for (auto _ : state) {
    if (i % kSendTimesBlock == 0 && i != 0) {
      state.PauseTiming();
      KeepSendTimes(rx.sendTimes, records, i, offset);
      state.ResumeTiming();
    }
    TFrameRecord r = records[i];
    r.FrameNumber += offset;
    rx.form->ProcessFrameRecord(r);
    if (++i == records.size()) {
      // Go on where the stream ended, so that the numbers keep counting up.
      i = 0;
      offset += records.back().FrameNumber + 1;
      state.PauseTiming();
      KeepSendTimes(rx.sendTimes, records, 0, offset);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  const TReceiverStats& s = rx.form->Stats();
  state.counters["received"] = s.FramesReceived;
  state.counters["lost"] = s.FramesLost;
  state.counters["us_samples"] = static_cast<double>(s.DelayUsCount);
  if (own && s.DelayCount == 0) state.SkipWithError("no delay was measured");
  if (own && s.DelayUsCount != s.DelayCount) state.SkipWithError("a delay without its round trip in microseconds");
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
