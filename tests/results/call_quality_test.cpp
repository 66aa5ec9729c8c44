// The call-quality estimate against figures worked out by hand from the E-model's
// formulas (G.107 reduced form, G.113 Appendix I codec values), the MOS curve's ends, the
// rating bands, and the flag on results outside the model's range.
#include "results/call_quality.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(CallQuality, MatchesHandComputedReferenceValues) {
  const struct {
    const char* what;
    TCallQualityInput in;
    double ta, id, ieEff, r, mos;
    const char* band;
  } cases[] = {
      // Ta = 2/2 + 2*0.5 + 20 = 22; Id = 0.024*22; R = 93.2 - 0.528
      {"G.711, no loss, short delay", {TCodec::G711, 2, 0.5, 20, 0}, 22, 0.528, 0, 92.672, 4.3988, "best"},
      // Ta = 5 + 2 + 30 + 5 (look-ahead) = 42; Ie 11
      {"G.729, no loss, short delay", {TCodec::G729, 10, 1, 30, 0}, 42, 1.008, 11, 81.192, 4.0683, "high"},
      // Ta = 200 + 10 + 20 = 230 > 177.3: Id = 5.52 + 0.11*52.7
      {"G.711, delay beyond the knee", {TCodec::G711, 400, 5, 20, 0}, 230, 11.317, 0, 81.883, 4.0931, "high"},
      // Ie,eff = 95 * 2 / (2 + 25.1)
      {"G.711 with concealment, 2 % loss", {TCodec::G711, 20, 2, 20, 2}, 34, 0.816, 7.0111, 85.3729, 4.2098, "high"},
      // Ie,eff = 11 + 84 * 2 / (2 + 19)
      {"G.729A, 2 % loss", {TCodec::G729, 20, 2, 20, 2}, 39, 0.936, 19, 73.264, 3.7461, "medium"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TCallQuality> q = EstimateCallQuality(c.in);
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->OneWayDelayMs, c.ta, 1e-9);
    EXPECT_NEAR(q->Id, c.id, 1e-9);
    EXPECT_NEAR(q->IeEff, c.ieEff, 1e-4);
    EXPECT_NEAR(q->R, c.r, 1e-4);
    EXPECT_NEAR(q->Mos, c.mos, 1e-4);
    EXPECT_EQ(q->Band, c.band);
    EXPECT_EQ(q->OutOfRange, "");
  }
}

TEST(CallQuality, OutsideTheModelIsFlaggedAndUnknownCodecsGetNoEstimate) {
  // Ta = 550 + 10 + 20 = 580, loss 25 %: R far below 0, MOS at its floor, both flags.
  const std::optional<TCallQuality> q = EstimateCallQuality({TCodec::G711, 1100, 5, 20, 25});
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->R, -12.4222, 1e-4);
  EXPECT_EQ(q->Mos, 1.0);
  EXPECT_EQ(q->Band, "poor");
  EXPECT_EQ(q->OutOfRange, "one-way delay above 500 ms, loss above 20 %");
  EXPECT_EQ(EstimateCallQuality({TCodec::G729, 10, 0, 20, 20.5})->OutOfRange, "loss above 20 %");
  EXPECT_EQ(EstimateCallQuality({TCodec::G711, 10, 0, 20, 20})->OutOfRange, "");  // 20 % is still inside
  EXPECT_FALSE(EstimateCallQuality({TCodec::Unknown, 10, 1, 20, 0}));
}

TEST(CallQuality, MosCurveEndsBandsAndCodecNames) {
  EXPECT_EQ(MosFromR(-5), 1.0);
  EXPECT_EQ(MosFromR(0), 1.0);
  EXPECT_NEAR(MosFromR(50), 2.575, 1e-12);  // 1 + 1.75 + 50 * -10 * 50 * 7e-6
  EXPECT_EQ(MosFromR(100), 4.5);
  EXPECT_EQ(MosFromR(120), 4.5);
  EXPECT_NEAR(MosFromR(99.999), 4.5, 0.01);  // the curve meets its cap
  const struct {
    double r;
    const char* band;
  } bands[] = {{95, "best"},   {90, "best"}, {89.9, "high"}, {80, "high"},   {79.9, "medium"},
               {70, "medium"}, {65, "low"},  {60, "low"},    {59.9, "poor"}, {-3, "poor"}};
  for (const auto& b : bands) EXPECT_STREQ(RatingBand(b.r), b.band) << b.r;

  EXPECT_EQ(CodecFromTestTypeName("G.711 (20ms)"), TCodec::G711);
  EXPECT_EQ(CodecFromTestTypeName("My g.729 (150ms)"), TCodec::G729);
  EXPECT_EQ(CodecFromTestTypeName("Video 2M"), TCodec::Unknown);
  EXPECT_EQ(CodecFromName("g.729"), TCodec::G729);
  EXPECT_EQ(CodecFromName("G.711"), TCodec::G711);
  EXPECT_FALSE(CodecFromName("G.722"));
  EXPECT_FALSE(CodecFromName("G.711 (20ms)"));
}

}  // namespace
}  // namespace corv
