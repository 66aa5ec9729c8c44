// How long the test-frame readers take for one captured frame: the capture thread runs
// them for every frame, test frame or not, so they must stay a few nanoseconds.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "frames/test_frame.h"

namespace {

constexpr corv::TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};

// Classification and every field the receiver needs, as the dispatcher reads them.
uint64_t ReadAll(std::span<const uint8_t> frame) {
  using namespace corv;
  const TTestFrameForm form = ClassifyTestFrame(frame);
  if (form != TTestFrameForm::Raw && form != TTestFrameForm::IpCarried) return 0;
  const std::size_t shift = FieldShift(form);
  uint64_t sum = IsStartFrame(frame, shift);
  sum += ReadFrameNumber(frame, shift).value_or(0);
  sum += ReadFrameLength(frame, shift).value_or(0);
  sum += ReadOriginatorMac(frame, shift).value_or(TMacAddress{}).b[5];
  sum += ReadSendTime(frame, shift).value_or(0);
  if (form == TTestFrameForm::IpCarried) sum += ReadIpSource(frame).value_or(NoIp).b[3];
  return sum;
}

void BM_ReadTestFrame(benchmark::State& state) {
  std::array<uint8_t, corv::TestFrameBufferSize> b{};
  corv::BuildTestFrame(b, kOwnMac, false, "", 0, 0xAA);
  corv::SetFrameLength(b, 100);
  uint32_t n = 0;
  for (auto _ : state) {
    corv::SetFrameNumber(b, n++);
    benchmark::DoNotOptimize(ReadAll(std::span<const uint8_t>(b).first(100)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTestFrame);

void BM_ReadForeignFrame(benchmark::State& state) {
  std::array<uint8_t, 1514> b{};
  b[12] = 0x08;  // an ordinary IPv4 frame
  std::memset(b.data() + 14, 0x45, 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.data());
    benchmark::DoNotOptimize(ReadAll(std::span<const uint8_t>(b).first(1514)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadForeignFrame);

}  // namespace
