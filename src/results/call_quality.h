#pragma once
// How a call would sound over the measured path: the E-model's transmission rating R and
// the listener's mean opinion score (MOS) estimated from a test's figures, in the reduced
// form that needs only delay, jitter and loss (ITU-T G.107, with the codec impairments of
// G.113 Appendix I). The estimate is for comparing tests and paths, not a listening test:
// it assumes a jitter buffer of twice the average jitter, random (not bursty) loss and the
// codec's packet loss concealment.
//
// Any thread: plain functions of their arguments.
#include <optional>
#include <string>
#include <string_view>

namespace corv {

enum class TCodec { Unknown, G711, G729 };

struct TCodecModel {
  const char* Name;     // "G.711", "G.729"
  double Ie;            // equipment impairment without loss
  double Bpl;           // packet-loss robustness
  double LookAheadMs;   // the codec's look-ahead
  const char* Variant;  // what the figures assume
};

// The codec's figures; nullptr for Unknown.
const TCodecModel* CodecModel(TCodec codec);
// "G.711" or "G.729" anywhere in a test type's name ("G.729 (30ms)"); Unknown otherwise.
TCodec CodecFromTestTypeName(std::string_view name);
// Exactly "G.711" or "G.729" (as --codec takes it, any letter case); nothing otherwise.
std::optional<TCodec> CodecFromName(std::string_view name);

struct TCallQualityInput {
  TCodec Codec = TCodec::Unknown;
  double AvgRoundTripMs = 0;   // average round-trip delay
  double AvgJitterMs = 0;      // average jitter
  double PacketisationMs = 0;  // the interval of the test type
  double LossPercent = 0;      // real and pseudo loss, percent of the frames sent
};

struct TCallQuality {
  double OneWayDelayMs = 0;  // Ta: mouth to ear
  double Id = 0;             // delay impairment
  double IeEff = 0;          // effective equipment impairment (codec and loss)
  double R = 0;
  double Mos = 1;
  std::string Band;  // "best", "high", "medium", "low", "poor"
  // Why the figures lie outside what the model was made for (one-way delay above 500 ms,
  // loss above 20 %); empty when inside. The figures are then shown with this note, never
  // on their own.
  std::string OutOfRange;
};

// The estimate; nothing when the codec is unknown (shown empty, never as 0).
std::optional<TCallQuality> EstimateCallQuality(const TCallQualityInput& in);

// MOS from R: 1 up to R 0, 4.5 from R 100, the G.107 curve between.
double MosFromR(double r);
// The rating band of R: 90 and above "best", 80 "high", 70 "medium", 60 "low", else "poor".
const char* RatingBand(double r);

// The assumptions in one line, for reports and JSON: "estimated, for comparing tests: ...".
std::string CallQualityAssumptions(TCodec codec);

}  // namespace corv
