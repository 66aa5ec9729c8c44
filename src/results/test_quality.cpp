/*
 * Turns a test's loss and round-trip figures into a call-quality estimate and writes it as a log
 * line, a console text and JSON members. EstimateTestQuality copies the test's identity. It stops
 * with a reason when the codec has no model or there are no round-trip figures. Microsecond
 * figures are preferred over millisecond ones. The rating band is then set again from the R as it
 * will be displayed. Every decimal text goes through Decimals, so a point is used whatever the
 * locale.
 */
#include "results/test_quality.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/text.h"

namespace corv {

namespace {

// With a decimal point whatever the locale says: these figures go into JSON and into the
// side file, which are read by machines.
std::string Decimals(double value, int decimals) {
  // NaN and infinity become 0, so no "nan" or "inf" text reaches the JSON.
  if (!std::isfinite(value)) value = 0;
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out(text, written.ptr);
  // A value that rounds to zero is shown without a sign.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string UsText(const TRoundTripsUs& us) {
  return "; round trip " + std::to_string(us.Min) + "/" + std::to_string(us.Avg) + "/" + std::to_string(us.Max) +
         " \xC2\xB5s (min/avg/max), jitter " + std::to_string(us.Jitter) + " \xC2\xB5s";
}

std::string OutOfRangeText(const TCallQuality& e) {
  return "outside the model's range: " + e.OutOfRange;
}

}  // namespace

TTestQuality EstimateTestQuality(const TTestQualityInput& in) {
  TTestQuality q;
  q.TestNumber = in.TestNumber;
  q.Client = in.Client;
  q.TestType = in.TestType;
  q.Codec = in.Codec;
  q.Us = in.RoundTrips.Us;
  // A codec without a model gets no estimate; the microsecond figures are still kept in q.Us.
  if (CodecModel(in.Codec) == nullptr) {
    q.NoEstimate = kNoCodec;
    return q;
  }
  TCallQualityInput e;
  e.Codec = in.Codec;
  e.PacketisationMs = in.PacketisationMs;
  e.LossPercent = in.LossPercent;
  // Microseconds are turned into milliseconds: an Avg of 25400 µs gives 25.4 ms.
  if (in.RoundTrips.Us) {
    e.AvgRoundTripMs = static_cast<double>(in.RoundTrips.Us->Avg) / 1000.0;
    e.AvgJitterMs = static_cast<double>(in.RoundTrips.Us->Jitter) / 1000.0;
  } else if (in.RoundTrips.HasMs) {
    e.AvgRoundTripMs = in.RoundTrips.AvgDelayMs;
    e.AvgJitterMs = in.RoundTrips.AvgJitterMs;
  } else {
    q.NoEstimate = kNoRoundTrip;
    return q;
  }
  q.Estimate = EstimateCallQuality(e);
  // The band of the R that is shown: an R of 79.96 shows as 80.0, and "medium" beside it
  // would read as a mistake.
  if (q.Estimate) {
    const std::string shown = RFactorText(q.Estimate->R);
    double r = q.Estimate->R;
    // If the shown text fails to parse, r keeps the unrounded R. Otherwise 79.96 is read back as
    // 80.0 and the band is judged on 80.
    std::from_chars(shown.data(), shown.data() + shown.size(), r);
    q.Estimate->Band = RatingBand(r);
  }
  return q;
}

std::string RFactorText(double r) {
  return Decimals(r, 1);
}

std::string MosText(double mos) {
  return Decimals(mos, 2);
}

std::string OneWayDelayText(double ms) {
  return Decimals(ms, 1);
}

std::string CodecText(TCodec codec) {
  const TCodecModel* model = CodecModel(codec);
  // An unknown codec gives an empty name, which the JSON writes as null.
  return model ? model->Name : "";
}

std::string CallQualityLogLine(const TTestQuality& q) {
  std::string line;
  if (q.Estimate) {
    const TCallQuality& e = *q.Estimate;
    // When the estimate is outside the model's range, that note replaces the band in the
    // parentheses.
    line = "Call quality (estimated, " + CodecText(q.Codec) + "): R " + RFactorText(e.R) + " (" +
           (e.OutOfRange.empty() ? e.Band : OutOfRangeText(e)) + "), MOS " + MosText(e.Mos) + ", one-way delay " +
           OneWayDelayText(e.OneWayDelayMs) + " ms";
  } else {
    line = "Call quality: no estimate (" + q.NoEstimate + ")";
  }
  if (q.Us) line += UsText(*q.Us);
  return line;
}

std::string CallQualityConsoleText(const TTestQuality& q) {
  // Without an estimate the console shows dashes in place of both numbers.
  if (!q.Estimate) return " R - MOS -";
  const TCallQuality& e = *q.Estimate;
  std::string text = " R " + RFactorText(e.R) + " MOS " + MosText(e.Mos);
  if (!e.OutOfRange.empty()) text += " (" + OutOfRangeText(e) + ")";
  return text;
}

// Each member begins with a comma, so the text can be appended after the existing members of a
// JSON object.
std::string CallQualityJsonMembers(const TTestQuality& q) {
  const auto member = [](const char* key, const std::string& value) {
    return ",\"" + std::string(key) + "\":" + value;
  };
  const std::string null = "null";
  const std::optional<TCallQuality>& e = q.Estimate;
  const std::string codec = CodecText(q.Codec);
  std::string text = member("Codec", codec.empty() ? null : JsonString(codec));
  text += member("RFactor", e ? RFactorText(e->R) : null);
  text += member("MOS", e ? MosText(e->Mos) : null);
  text += member("RatingBand", e ? JsonString(e->Band) : null);
  text += member("OneWayDelayMs", e ? OneWayDelayText(e->OneWayDelayMs) : null);
  text += member("OutOfRange", e && !e->OutOfRange.empty() ? JsonString(e->OutOfRange) : null);
  text += member("QualityAssumptions", codec.empty() ? null : JsonString(CallQualityAssumptions(q.Codec)));
  // The member pointer picks the field to write; every microsecond member is null when the test
  // has no microsecond figures.
  const auto us = [&](uint64_t TRoundTripsUs::*field) { return q.Us ? std::to_string((*q.Us).*field) : null; };
  text += member("MinDelayUs", us(&TRoundTripsUs::Min));
  text += member("AvgDelayUs", us(&TRoundTripsUs::Avg));
  text += member("MaxDelayUs", us(&TRoundTripsUs::Max));
  text += member("AvgJitterUs", us(&TRoundTripsUs::Jitter));
  return text;
}

}  // namespace corv
