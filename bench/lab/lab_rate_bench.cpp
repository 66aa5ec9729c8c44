// End to end on the network-namespace lab: the highest rate of 100-byte test frames that
// one namespace sends with SendFrame and the other captures and queues (the
// frame-number queue, drained every 25 ms as the receiver does) with no frame lost: all
// of them arrive as records, the queue drops none and the kernel's capture buffer drops
// none. Rates are tried from low to high; each must pass three runs of one second.
//
// Needs root (it makes network namespaces). Run:  sudo build/bench/corv_lab_bench
// Options: --seconds S (per run, default 1), --max RATE (highest rate tried).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_services.h"
#include "frames/test_frame.h"
#include "lab_net.h"
#include "packet/capture_switches.h"
#include "packet/form_ndis_log.h"
#include "packet/form_vantor_driver.h"
#include "packet/frame_queues.h"
#include "packet/snoop_adapter.h"

namespace {

using namespace corv;
using Clock = std::chrono::steady_clock;

struct RunResult {
  uint64_t sent = 0;
  uint64_t sendFailures = 0;
  double sendSeconds = 0;
  uint64_t records = 0;
  uint64_t inOrder = 0;
  uint32_t queueDropped = 0;
  uint32_t kernelDropped = 0;
  bool Lossless() const {
    return sendFailures == 0 && records == sent && inOrder == sent && queueDropped == 0 && kernelDropped == 0;
  }
  double Rate() const { return sendSeconds > 0 ? static_cast<double>(sent) / sendSeconds : 0; }
};

class Receiver {
 public:
  Receiver(const Services& services, const lab::TLabStation& station) : ndisLog_(services.clock) {
    lab::TNetnsScope in(station.Namespace);
    adapter_ = std::make_unique<TFormSnoopAdapter>(services, ndisLog_);
    queues_ = std::make_unique<TFrameQueues>();
    driver_ = std::make_unique<TFormVantorDriver>(services, *adapter_, *queues_, links_);
    links_.EchoOn = false;
    ok_ = driver_->OpenVantorAdapter();
  }
  ~Receiver() { driver_->CloseVantorAdapter(); }
  bool Ok() const { return ok_; }
  std::string Error() const { return adapter_->Snoop.LastError(); }

  // Receives while fn sends; the queue is drained every 25 ms on a thread of its own.
  template <typename Send>
  RunResult Run(Send&& send) {
    queues_->ResetFrameQueue();
    uint32_t kernelBefore = 0, received = 0;
    adapter_->Snoop.CaptureStatistics(received, kernelBefore);
    links_.Counting = true;
    std::atomic<bool> stop{false};
    RunResult result;
    uint32_t expected = 0;
    std::thread drain([&] {
      TFrameRecord record;
      auto takeAll = [&] {
        while (queues_->TakeFrameRecord(record)) {
          ++result.records;
          if (record.FrameNumber == expected) ++result.inOrder;
          expected = record.FrameNumber + 1;
        }
      };
      while (!stop) {
        takeAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      takeAll();
    });
    send(result);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    drain.join();
    links_.Counting = false;
    result.queueDropped = queues_->FrameQueue().Dropped();
    uint32_t kernelAfter = 0;
    adapter_->Snoop.CaptureStatistics(received, kernelAfter);
    result.kernelDropped = kernelAfter - kernelBefore;
    return result;
  }

 private:
  TFormNDISLog ndisLog_;
  TCaptureSwitches links_;
  std::unique_ptr<TFormSnoopAdapter> adapter_;
  std::unique_ptr<TFrameQueues> queues_;
  std::unique_ptr<TFormVantorDriver> driver_;
  bool ok_ = false;
};

// Sends `count` frames numbered 0.. at `rate` per second, evenly spaced.
void SendPaced(TFormSnoopAdapter& sender, const lab::TLabStation& from, const lab::TLabStation& to, double rate,
               uint64_t count, RunResult& result) {
  std::vector<uint8_t> frame(TestFrameBufferSize, 0);
  std::memcpy(frame.data(), to.Mac.b.data(), 6);
  std::memcpy(frame.data() + 6, from.Mac.b.data(), 6);
  frame[12] = 0x88;
  frame[13] = 0xB5;
  BuildTestFrame(frame, from.Mac, false, "", 0, 0xAA);
  SetFrameLength(frame, 100);
  const auto gap = std::chrono::duration<double>(1.0 / rate);
  const auto start = Clock::now();
  for (uint64_t n = 0; n < count; ++n) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(gap * static_cast<double>(n));
    while (Clock::now() < due) {
    }
    SetFrameNumber(frame, static_cast<uint32_t>(n));
    SetSendTime(frame, static_cast<uint32_t>(n));
    if (sender.SendFrame(frame.data(), 100)) {
      ++result.sent;
    } else {
      ++result.sendFailures;
    }
  }
  result.sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 1;
  double maxRate = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--max") == 0) maxRate = std::atof(argv[i + 1]);
  }
  if (!lab::IsRoot()) {
    std::fprintf(stderr, "corv_lab_bench: %s\n", lab::SkipReason().c_str());
    return 2;
  }
  std::string error;
  auto net = lab::TLabNetwork::Create(error);
  if (!net) {
    std::fprintf(stderr, "corv_lab_bench: no lab: %s\n", error.c_str());
    return 1;
  }
  // No main loop: the capture runs on its thread and the window side stays idle.
  bench::BenchServices env;
  Receiver receiver(env.services, net->B());
  if (!receiver.Ok()) {
    std::fprintf(stderr, "corv_lab_bench: cannot open %s: %s\n", net->B().Interface.c_str(), receiver.Error().c_str());
    return 1;
  }
  TFormNDISLog senderLog(env.clock);
  std::unique_ptr<TFormSnoopAdapter> sender;
  {
    lab::TNetnsScope in(net->A().Namespace);
    sender = std::make_unique<TFormSnoopAdapter>(env.services, senderLog);
    sender->SelectAdapter(0);
    sender->Snoop.SetCaptureEnabled(false);  // this station only sends
    if (!sender->OpenCapture()) {
      std::fprintf(stderr, "corv_lab_bench: cannot open the sender: %s\n", sender->Snoop.LastError().c_str());
      return 1;
    }
  }

  std::printf("100-byte test frames, %s -> %s, %.1f s per run, 3 runs per rate\n", net->A().Interface.c_str(),
              net->B().Interface.c_str(), seconds);
  std::printf("%10s %12s %10s %10s %8s %8s %8s\n", "asked/s", "sent/s", "sent", "queued", "qdrop", "kdrop", "result");
  double best = 0;
  for (double rate : {25000.0, 50000.0, 75000.0, 100000.0, 150000.0, 200000.0, 250000.0, 300000.0, 400000.0, 500000.0,
                      650000.0, 800000.0, 1000000.0}) {
    if (rate > maxRate) break;
    bool allPassed = true;
    bool senderLimited = false;
    double achieved = 1e18;
    for (int run = 0; run < 3; ++run) {
      const auto count = static_cast<uint64_t>(rate * seconds);
      const RunResult r =
          receiver.Run([&](RunResult& result) { SendPaced(*sender, net->A(), net->B(), rate, count, result); });
      const bool passed = r.Lossless();
      senderLimited = senderLimited || r.Rate() < rate * 0.97;
      achieved = std::min(achieved, r.Rate());
      std::printf("%10.0f %12.0f %10llu %10llu %8u %8u %8s\n", rate, r.Rate(), static_cast<unsigned long long>(r.sent),
                  static_cast<unsigned long long>(r.records), r.queueDropped, r.kernelDropped, passed ? "ok" : "LOST");
      std::fflush(stdout);
      allPassed = allPassed && passed;
    }
    if (!allPassed) break;
    best = std::max(best, achieved);
    if (senderLimited) {
      std::printf("(the sender cannot send faster on this machine)\n");
      break;
    }
  }
  sender->CloseCapture();
  std::printf("highest lossless rate: %.0f frames/s (target >= 50000)\n", best);
  return best >= 50000 ? 0 : 1;
}
