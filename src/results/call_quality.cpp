/*
 * Estimates call quality for a test from round trip, jitter, packet interval and loss with an
 * E-model: it derives a one-way delay, then a delay impairment and a loss impairment from the
 * codec's table, and subtracts both from the basic rating to get R. It then maps R to a MOS and a
 * rating band. Codecs are found from a test type's name by substring or from an exact name. Only
 * G.711 and G.729 have models; any other codec gives no estimate.
 */
#include "results/call_quality.h"

#include <cctype>

namespace corv {

namespace {

constexpr double kBasicRating = 93.2;   // R0 - Is - A of the default E-model
constexpr double kBurstRatio = 1.0;     // random loss
constexpr double kDelayKnee = 177.3;    // ms, where the delay impairment steepens
constexpr double kMaxModelDelay = 500;  // ms one way
constexpr double kMaxModelLoss = 20;    // percent

// G.113 Appendix I: G.711 with packet loss concealment, G.729A with voice activity
// detection.
constexpr TCodecModel kG711{"G.711", 0.0, 25.1, 0.0, "G.711 with packet loss concealment"};
constexpr TCodecModel kG729{"G.729", 11.0, 19.0, 5.0, "G.729A with voice activity detection"};

// Upper-cases each byte through unsigned char, so bytes above 127 do not reach toupper as negative
// values.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

// Unknown maps to null, which makes EstimateCallQuality return no result.
const TCodecModel* CodecModel(TCodec codec) {
  switch (codec) {
    case TCodec::G711: return &kG711;
    case TCodec::G729: return &kG729;
    case TCodec::Unknown: break;
  }
  return nullptr;
}

// Matching is case-insensitive and by substring, and G.711 is tested first, so a name that
// contains both maps to G711.
TCodec CodecFromTestTypeName(std::string_view name) {
  const std::string upper = Upper(name);
  if (upper.find("G.711") != std::string::npos) return TCodec::G711;
  if (upper.find("G.729") != std::string::npos) return TCodec::G729;
  return TCodec::Unknown;
}

// Unlike the substring match above, the whole name must equal a codec name, ignoring case.
std::optional<TCodec> CodecFromName(std::string_view name) {
  const std::string upper = Upper(name);
  if (upper == "G.711") return TCodec::G711;
  if (upper == "G.729") return TCodec::G729;
  return std::nullopt;
}

double MosFromR(double r) {
  // R is clamped so that MOS stays between 1.0 and 4.5. For example, R = 50 gives 1 + 1.75 − 0.175
  // = 2.575.
  if (r <= 0) return 1.0;
  if (r >= 100) return 4.5;
  return 1.0 + 0.035 * r + r * (r - 60.0) * (100.0 - r) * 7e-6;
}

const char* RatingBand(double r) {
  if (r >= 90) return "best";
  if (r >= 80) return "high";
  if (r >= 70) return "medium";
  if (r >= 60) return "low";
  return "poor";
}

std::optional<TCallQuality> EstimateCallQuality(const TCallQualityInput& in) {
  const TCodecModel* codec = CodecModel(in.Codec);
  if (codec == nullptr) return std::nullopt;
  TCallQuality q;
  // One way: half the round trip, a jitter buffer of twice the average jitter, the
  // frame's own length and the codec's look-ahead.
  q.OneWayDelayMs = in.AvgRoundTripMs / 2.0 + 2.0 * in.AvgJitterMs + in.PacketisationMs + codec->LookAheadMs;
  const double ta = q.OneWayDelayMs;
  // At 85 ms, Id = 2.04. Only the part above the knee adds the steeper 0.11 per ms.
  q.Id = 0.024 * ta + (ta > kDelayKnee ? 0.11 * (ta - kDelayKnee) : 0.0);
  // A negative loss counts as no loss, so IeEff then equals the codec's Ie.
  const double ppl = in.LossPercent < 0 ? 0.0 : in.LossPercent;
  q.IeEff = codec->Ie + (95.0 - codec->Ie) * ppl / (ppl / kBurstRatio + codec->Bpl);
  q.R = kBasicRating - q.Id - q.IeEff;
  q.Mos = MosFromR(q.R);
  q.Band = RatingBand(q.R);
  // An estimate outside the model's range is still returned. It carries one or both notes, joined
  // by ", ".
  if (ta > kMaxModelDelay) q.OutOfRange = "one-way delay above 500 ms";
  if (ppl > kMaxModelLoss) q.OutOfRange += std::string(q.OutOfRange.empty() ? "" : ", ") + "loss above 20 %";
  return q;
}

std::string CallQualityAssumptions(TCodec codec) {
  const TCodecModel* model = CodecModel(codec);
  std::string text =
      "estimated, for comparing tests: E-model (ITU-T G.107), one-way delay = round trip / 2 + jitter buffer of 2 x "
      "average jitter + packet interval + codec look-ahead, random loss";
  if (model) text += ", " + std::string(model->Variant);
  return text;
}

}  // namespace corv
