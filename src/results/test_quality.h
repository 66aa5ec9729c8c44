#pragma once
// The call-quality estimate of one test as the results keep it: the test it belongs to
// (number, client, test type), the codec taken from the test type, the estimate (or why
// there is none) and the round trips measured in microseconds beside the millisecond
// figures of the results table. The texts the results log, the console and the JSON
// outputs show of it are made here, so that every place writes the same figures:
// R with one decimal, MOS with two, the one-way delay with one.
//
// Any thread: plain data and functions of their arguments.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "results/call_quality.h"

namespace corv {

// Round trips in microseconds (only when the receiver had a send time for its frames).
struct TRoundTripsUs {
  uint64_t Min = 0;
  uint64_t Avg = 0;
  uint64_t Max = 0;
  uint64_t Jitter = 0;  // average jitter
  friend bool operator==(const TRoundTripsUs&, const TRoundTripsUs&) = default;
};

// What the receiver measured, as the estimate takes it.
struct TMeasuredRoundTrips {
  // The millisecond averages; HasMs: at least one round trip was measured.
  bool HasMs = false;
  double AvgDelayMs = 0;
  double AvgJitterMs = 0;
  // The microsecond figures, preferred when present.
  std::optional<TRoundTripsUs> Us;
};

struct TTestQualityInput {
  std::string TestNumber;
  std::string Client;
  std::string TestType;
  TCodec Codec = TCodec::Unknown;
  double PacketisationMs = 0;  // the test type's interval
  double LossPercent = 0;      // real and pseudo loss, percent of the frames
  TMeasuredRoundTrips RoundTrips;
};

struct TTestQuality {
  std::string TestNumber;  // the results row's number (the key: the table can be re-sorted)
  std::string Client;      // the client's address as text (never a link)
  std::string TestType;
  TCodec Codec = TCodec::Unknown;
  // The estimate; of one read back from a file only the figures it keeps (R, MOS, band,
  // one-way delay, out-of-range note).
  std::optional<TCallQuality> Estimate;
  // Why there is no estimate: "codec unknown" or "no round trip measured".
  std::string NoEstimate;
  std::optional<TRoundTripsUs> Us;
  friend bool operator==(const TTestQuality& a, const TTestQuality& b) {
    return a.TestNumber == b.TestNumber && a.Client == b.Client && a.TestType == b.TestType && a.Codec == b.Codec &&
           a.NoEstimate == b.NoEstimate && a.Us == b.Us && a.Estimate.has_value() == b.Estimate.has_value() &&
           (!a.Estimate || (a.Estimate->R == b.Estimate->R && a.Estimate->Mos == b.Estimate->Mos &&
                            a.Estimate->OneWayDelayMs == b.Estimate->OneWayDelayMs &&
                            a.Estimate->Band == b.Estimate->Band && a.Estimate->OutOfRange == b.Estimate->OutOfRange));
  }
};

// The estimates of a results table by test number.
using TTestQualityRecords = std::map<std::string, TTestQuality>;

inline constexpr const char* kNoCodec = "codec unknown";
inline constexpr const char* kNoRoundTrip = "no round trip measured";

// The estimate from the measured figures: the microsecond averages when there are any,
// else the millisecond ones; none without a known codec or without any round trip. Its
// band is that of R as shown (one decimal).
TTestQuality EstimateTestQuality(const TTestQualityInput& in);

// The figures as they are shown: "92.7", "4.40", "22.0".
std::string RFactorText(double r);
std::string MosText(double mos);
std::string OneWayDelayText(double ms);
// "G.711", "G.729"; empty for an unknown codec.
std::string CodecText(TCodec codec);

// The results log's line of a test: "Call quality (estimated, G.711): R 92.7 (best), MOS
// 4.40, one-way delay 22.0 ms", the band replaced by "outside the model's range: ..."
// when it is; "Call quality: no estimate (codec unknown)" without one; both followed by
// "; round trip 412/431/520 µs (min/avg/max), jitter 9 µs" when microseconds were measured.
std::string CallQualityLogLine(const TTestQuality& q);
// What the console line of a test gets appended: " R 92.7 MOS 4.40", " R -12.4 MOS 1.00
// (outside the model's range: loss above 20 %)", or " R - MOS -" without an estimate.
std::string CallQualityConsoleText(const TTestQuality& q);
// The quality and microsecond keys of a JSON object, each as ,"Key":value (null where there
// is no figure): Codec, RFactor, MOS, RatingBand, OneWayDelayMs, OutOfRange,
// QualityAssumptions, MinDelayUs, AvgDelayUs, MaxDelayUs, AvgJitterUs.
std::string CallQualityJsonMembers(const TTestQuality& q);

}  // namespace corv
