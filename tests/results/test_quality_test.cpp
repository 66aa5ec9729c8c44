// A test's call-quality record: which round trips the estimate takes, and the lines the
// results log and the console show of it. The expected figures were worked out from the
// E-model's formulas outside the product (Ta, R and MOS by hand and in a calculator).
#include "results/test_quality.h"

#include <gtest/gtest.h>

#include <string>

namespace corv::testing {
namespace {

TTestQualityInput Input(TCodec codec, double packetisationMs, double lossPercent, TMeasuredRoundTrips trips) {
  TTestQualityInput in;
  in.TestNumber = "3";
  in.Client = "10.0.0.2";
  in.TestType = "G.711 (20ms)";
  in.Codec = codec;
  in.PacketisationMs = packetisationMs;
  in.LossPercent = lossPercent;
  in.RoundTrips = trips;
  return in;
}

TMeasuredRoundTrips Ms(double avg, double jitter) {
  return {true, avg, jitter, std::nullopt};
}

TMeasuredRoundTrips MsAndUs(double avg, double jitter, TRoundTripsUs us) {
  return {true, avg, jitter, us};
}

TEST(TestQuality, TheLogAndConsoleShowTheEstimateTheFlagOrWhyThereIsNone) {
  const struct {
    const char* what;
    TTestQualityInput in;
    const char* log;
    const char* console;
  } cases[] = {
      // The microsecond averages win over the millisecond ones (1 ms would give Ta 21.5):
      // Ta = 0.431 / 2 + 2 * 0.009 + 20 = 20.2335, R 92.714, MOS 4.3997.
      {"G.711 with microseconds", Input(TCodec::G711, 20, 0, MsAndUs(1, 0, {412, 431, 520, 9})),
       "Call quality (estimated, G.711): R 92.7 (best), MOS 4.40, one-way delay 20.2 ms; round trip 412/431/520 "
       "\xC2\xB5s (min/avg/max), jitter 9 \xC2\xB5s",
       " R 92.7 MOS 4.40"},
      // Ta = 20 + 6 + 30 + 5 = 61; Ie,eff = 11 + 84 * 1.5 / 20.5: R 74.590, MOS 3.8042.
      {"G.729 from the millisecond figures", Input(TCodec::G729, 30, 1.5, Ms(40, 3)),
       "Call quality (estimated, G.729): R 74.6 (medium), MOS 3.80, one-way delay 61.0 ms", " R 74.6 MOS 3.80"},
      // 25 % loss: R 45.027 is shown with the flag in the place of its band.
      {"loss beyond the model", Input(TCodec::G711, 20, 25, Ms(20, 1)),
       "Call quality (estimated, G.711): R 45.0 (outside the model's range: loss above 20 %), MOS 2.32, one-way delay "
       "32.0 ms",
       " R 45.0 MOS 2.32 (outside the model's range: loss above 20 %)"},
      // Ta = 550 + 10 + 20 = 580.
      {"delay beyond the model", Input(TCodec::G711, 20, 0, Ms(1100, 5)),
       "Call quality (estimated, G.711): R 35.0 (outside the model's range: one-way delay above 500 ms), MOS 1.83, "
       "one-way delay 580.0 ms",
       " R 35.0 MOS 1.83 (outside the model's range: one-way delay above 500 ms)"},
      // Ta 20, Ie,eff = 95 * 3.894 / 28.994: R 79.961 is shown as 80.0, and so is its band.
      {"the band of the R shown", Input(TCodec::G711, 20, 3.894, Ms(0, 0)),
       "Call quality (estimated, G.711): R 80.0 (high), MOS 4.02, one-way delay 20.0 ms", " R 80.0 MOS 4.02"},
      {"unknown codec, microseconds still shown", Input(TCodec::Unknown, 20, 0, MsAndUs(1, 0, {1, 2, 3, 4})),
       "Call quality: no estimate (codec unknown); round trip 1/2/3 \xC2\xB5s (min/avg/max), jitter 4 \xC2\xB5s",
       " R - MOS -"},
      {"nothing came back", Input(TCodec::G711, 20, 0, TMeasuredRoundTrips{}),
       "Call quality: no estimate (no round trip measured)", " R - MOS -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TTestQuality q = EstimateTestQuality(c.in);
    EXPECT_EQ(q.TestNumber, "3");
    EXPECT_EQ(q.Client, "10.0.0.2");
    EXPECT_EQ(CallQualityLogLine(q), c.log);
    EXPECT_EQ(CallQualityConsoleText(q), c.console);
  }
}

TEST(TestQuality, FiguresAreRoundedAsShownAndNeverShowMinusZero) {
  EXPECT_EQ(RFactorText(-0.04), "0.0");
  EXPECT_EQ(RFactorText(-12.42), "-12.4");
  EXPECT_EQ(MosText(1), "1.00");
}

}  // namespace
}  // namespace corv::testing
