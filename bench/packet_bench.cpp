// How fast the capture thread gets rid of a frame: SnoopCorvCapture for test frames and
// for foreign frames (most of what an adapter sees), and the frame queues' put/take
// pairs. The dispatch must not allocate: a counting operator new for the whole program
// shows it, and a benchmark that allocated inside its timed loop fails.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench_services.h"
#include "common/clock.h"
#include "frames/test_frame.h"
#include "packet/capture_dispatch.h"
#include "packet/frame_queues.h"

// The replaced operator new and delete below are malloc and free underneath; g++ sees
// only the free and takes it for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<uint64_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace corv;

constexpr TMacAddress kOwn{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
constexpr TMacAddress kPeer{{0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};

std::vector<uint8_t> TestFrame(std::size_t length) {
  std::vector<uint8_t> b(TestFrameBufferSize, 0);
  std::memcpy(b.data(), kOwn.b.data(), 6);
  std::memcpy(b.data() + 6, kPeer.b.data(), 6);
  b[12] = 0x88;
  b[13] = 0xB5;
  BuildTestFrame(b, kOwn, false, "", 0, 0xAA);  // the own frame coming back from an echo
  SetFrameNumber(b, 1);
  SetSendTime(b, 1000);
  SetFrameLength(b, static_cast<uint16_t>(length));
  b.resize(length);
  return b;
}

// An ordinary IPv4/UDP datagram of another station: counted and left.
std::vector<uint8_t> ForeignFrame(std::size_t length) {
  std::vector<uint8_t> f(length, 0x5A);
  std::memcpy(f.data(), kOwn.b.data(), 6);
  std::memcpy(f.data() + 6, kPeer.b.data(), 6);
  f[12] = 0x08;
  f[13] = 0x00;
  f[14] = 0x45;
  f[23] = 17;
  return f;
}

struct Receiver {
  Receiver() : queues(std::make_unique<TFrameQueues>()), dispatch(*queues, links, env.clock, env.scheduler) {
    dispatch.SetOwnMac(kOwn);
    links.Counting = true;
    links.Sending = true;  // a sender measuring its own frames
    links.OwnPatternStream = true;
  }
  void Drain() {
    TFrameRecord record;
    while (queues->TakeFrameRecord(record)) {
    }
    TEchoFrame echo;
    while (queues->TakeEchoFrame(echo)) {
    }
  }
  bench::BenchServices env;
  std::unique_ptr<TFrameQueues> queues;
  TCaptureSwitches links;
  TCaptureDispatch dispatch;
};

// Runs the dispatch for one frame per iteration; the queues are emptied (outside the
// timing) before they fill, as the receiver's timers do.
void RunDispatch(benchmark::State& state, const std::vector<uint8_t>& frame, bool echo) {
  Receiver r;
  r.links.EchoOn = echo;
  const TCapturedFrame captured{frame, static_cast<uint32_t>(frame.size()), {}};
  uint64_t sinceDrain = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    r.dispatch.SnoopCorvCapture(nullptr, captured);
    if (++sinceDrain == 1024) {
      state.PauseTiming();
      r.Drain();
      sinceDrain = 0;
      state.ResumeTiming();
    }
  }
  const uint64_t allocations = g_allocations.load() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.SetItemsProcessed(state.iterations());
  if (r.queues->FrameQueue().Dropped() != 0 || r.queues->EchoQueue().Dropped() != 0) {
    state.SkipWithError("a queue dropped frames");
  }
  if (allocations != 0) state.SkipWithError("the dispatch allocated");
}

void BM_SnoopCorvCapture_TestFrame(benchmark::State& state) {
  RunDispatch(state, TestFrame(static_cast<std::size_t>(state.range(0))), false);
}
BENCHMARK(BM_SnoopCorvCapture_TestFrame)->Arg(64)->Arg(100)->Arg(1514);

void BM_SnoopCorvCapture_TestFrameEchoed(benchmark::State& state) {
  RunDispatch(state, TestFrame(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_SnoopCorvCapture_TestFrameEchoed)->Arg(100)->Arg(1514);

void BM_SnoopCorvCapture_ForeignFrame(benchmark::State& state) {
  RunDispatch(state, ForeignFrame(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_SnoopCorvCapture_ForeignFrame)->Arg(60)->Arg(1514);

// One put and one take of a frame record (single thread: the cost of the pair itself).
void BM_FrameQueue_PutTake(benchmark::State& state) {
  auto queues = std::make_unique<TFrameQueues>();
  TFrameRecord in{};
  TFrameRecord out{};
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    in.FrameNumber++;
    queues->PutFrameRecord(in);
    queues->TakeFrameRecord(out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameQueue_PutTake);

// An echo frame of 100 bytes in and out (the echo timer copies out what it sends).
void BM_EchoQueue_PutTake(benchmark::State& state) {
  auto queues = std::make_unique<TFrameQueues>();
  const std::vector<uint8_t> frame = TestFrame(100);
  uint8_t sent[QueuedFrameMaxLength];
  for (auto _ : state) {
    queues->PutEchoFrame(frame, true);
    queues->TakeEchoFrameWith([&](const TEchoFrame& e) { std::memcpy(sent, e.Bytes.data(), e.Length); });
    benchmark::DoNotOptimize(sent);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EchoQueue_PutTake);

}  // namespace
