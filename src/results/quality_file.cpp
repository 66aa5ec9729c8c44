/*
 * Writes and reads the call-quality side file of a results table. QualityFileText walks the test
 * rows, picks each row's record through QualityOfRow and writes one bar-separated line per
 * distinct record after a header line. ParseQualityFile feeds each line from ForEachBarRecord
 * through a header check or ReadRecord into a map keyed by test number, and hands that map over
 * only when every line was read. kColumns fixes the cell order for both directions.
 */
#include "results/quality_file.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "common/bar_cells.h"
#include "results/html_pages.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

// ReadRecord reads cells by position (0 to 12) and QualityFileText builds its cell array in the
// same order, so a change to this list needs matching changes in both.
constexpr const char* kColumns[] = {"TestNumber", "ClientAddress", "TestTypeName",  "Codec",      "RFactor",
                                    "MOS",        "RatingBand",    "OneWayDelayMs", "MinDelayUs", "AvgDelayUs",
                                    "MaxDelayUs", "AvgJitterUs",   "OutOfRange"};
constexpr std::size_t kColumnCount = std::size(kColumns);

// Whether a client cell (the address, or the anchor to its page) names client.
bool CellNamesClient(const std::string& cell, const std::string& client) {
  // A plain address cell matches directly; otherwise the cell must be an anchor whose text equals
  // the client as escaped by HtmlText.
  if (cell == client) return true;
  std::string link, text;
  return ParseHtmlAnchor(cell, link, text) && text == HtmlText(client);
}

bool ReadDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  // The whole text must be consumed ("1.5x" fails), and isfinite rejects the "inf" and "nan" that
  // from_chars would accept.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ReadUnsigned(const std::string& text, uint64_t& value) {
  if (text.empty()) return false;
  // from_chars rejects a sign here, so "-1" fails, and a value above the uint64_t range gives an
  // error code and fails too.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Bands match exactly and in lower case: "High" is not a band.
bool IsBand(const std::string& text) {
  for (const char* band : {"best", "high", "medium", "low", "poor"}) {
    if (text == band) return true;
  }
  return false;
}

// One line of the file as a record; false with what is wrong with it.
bool ReadRecord(std::vector<std::string>& cells, TTestQuality& q, std::string& what) {
  // The cells are moved out of the caller's record; the caller's count check guarantees all 13
  // exist.
  q.TestNumber = std::move(cells[0]);
  q.Client = std::move(cells[1]);
  q.TestType = std::move(cells[2]);
  if (q.TestNumber.empty()) {
    what = "no test number";
    return false;
  }
  // An empty codec cell keeps the record's default codec.
  if (!cells[3].empty()) {
    const std::optional<TCodec> codec = CodecFromName(cells[3]);
    if (!codec) {
      what = "an unknown codec";
      return false;
    }
    q.Codec = *codec;
  }
  // The four estimate cells come as a set: if any one is filled, all must be valid, or the whole
  // file is refused.
  const bool anyEstimate = !cells[4].empty() || !cells[5].empty() || !cells[6].empty() || !cells[7].empty();
  if (anyEstimate) {
    TCallQuality e;
    // An estimate also needs a known codec, so a record with figures but no codec is refused.
    if (q.Codec == TCodec::Unknown || !ReadDouble(cells[4], e.R) || !ReadDouble(cells[5], e.Mos) || !IsBand(cells[6]) ||
        !ReadDouble(cells[7], e.OneWayDelayMs)) {
      what = "an estimate that is not complete";
      return false;
    }
    e.Band = cells[6];
    e.OutOfRange = cells[12];
    q.Estimate = e;
  } else if (!cells[12].empty()) {
    what = "an out-of-range note without an estimate";
    return false;
  } else {
    // Without an estimate the reason is derived: no codec gives kNoCodec, a codec without figures
    // gives kNoRoundTrip.
    q.NoEstimate = q.Codec == TCodec::Unknown ? kNoCodec : kNoRoundTrip;
  }
  // The microsecond figures are independent of the estimate: all four cells or none.
  const bool anyUs = !cells[8].empty() || !cells[9].empty() || !cells[10].empty() || !cells[11].empty();
  if (anyUs) {
    TRoundTripsUs us;
    if (!ReadUnsigned(cells[8], us.Min) || !ReadUnsigned(cells[9], us.Avg) || !ReadUnsigned(cells[10], us.Max) ||
        !ReadUnsigned(cells[11], us.Jitter)) {
      what = "microsecond figures that are not complete";
      return false;
    }
    q.Us = us;
  }
  return true;
}

}  // namespace

// For example "res/run.CSV" gives "res/run.quality.csv".
std::string QualityFileName(std::string_view resultsPath) {
  return ChangeFileExt(resultsPath, ".quality.csv");
}

const TTestQuality* QualityOfRow(const TResultTable& table, int row) {
  // Row 0 is the header and rows from SummaryRow on are not tests, so they have no record.
  if (table.IsResultTableEmpty() || row < 1 || row >= table.SummaryRow()) return nullptr;
  // The record is found by the row's test number alone; client and test type are then compared to
  // reject a record belonging to another row with the same number.
  const auto found = table.Quality.find(table.Cell(TResultRow::TestNumber, row));
  if (found == table.Quality.end()) return nullptr;
  const TTestQuality& q = found->second;
  if (!CellNamesClient(table.Cell(TResultRow::ClientAddress, row), q.Client)) return nullptr;
  if (table.Cell(TResultRow::TestTypeName, row) != q.TestType) return nullptr;
  return &q;
}

std::string QualityFileText(const TResultTable& table) {
  std::string text;
  for (std::size_t c = 0; c < kColumnCount; ++c) text += (c ? "|" : "") + std::string(kColumns[c]);
  text += "\r\n";
  std::set<const TTestQuality*> written;
  for (int row = 1; row < table.SummaryRow(); ++row) {
    const TTestQuality* q = QualityOfRow(table, row);
    // Several rows can match one record; the set writes each record once, at its first matching
    // row.
    if (q == nullptr || !written.insert(q).second) continue;
    const std::optional<TCallQuality>& e = q->Estimate;
    // The member pointer selects one of the four figures; the cell stays empty when the record has
    // no microsecond sample.
    const auto us = [&](uint64_t TRoundTripsUs::*field) { return q->Us ? std::to_string((*q->Us).*field) : ""; };
    const std::string cells[kColumnCount] = {q->TestNumber,
                                             q->Client,
                                             q->TestType,
                                             CodecText(q->Codec),
                                             e ? RFactorText(e->R) : "",
                                             e ? MosText(e->Mos) : "",
                                             e ? e->Band : "",
                                             e ? OneWayDelayText(e->OneWayDelayMs) : "",
                                             us(&TRoundTripsUs::Min),
                                             us(&TRoundTripsUs::Avg),
                                             us(&TRoundTripsUs::Max),
                                             us(&TRoundTripsUs::Jitter),
                                             e ? e->OutOfRange : ""};
    for (std::size_t c = 0; c < kColumnCount; ++c) text += (c ? "|" : "") + BarCell(cells[c]);
    text += "\r\n";
  }
  return text;
}

// Records are collected into a local map and moved into records only at the end, so every failure
// leaves records untouched.
bool ParseQualityFile(std::string_view text, TTestQualityRecords& records, std::string& error) {
  TTestQualityRecords read;
  // Stays true until the first line is handled, so it still being true afterwards means the text
  // held no line.
  bool header = true;
  const bool whole = ForEachBarRecord(
      text,
      [&](BarRecord& record) {
        const std::string line = "line " + std::to_string(record.FirstLine);
        if (record.Cells.size() != kColumnCount) {
          error = line + " holds " + std::to_string(record.Cells.size()) + " cells instead of " +
                  std::to_string(kColumnCount);
          return false;
        }
        if (header) {
          header = false;
          for (std::size_t c = 0; c < kColumnCount; ++c) {
            if (record.Cells[c] != kColumns[c]) {
              error = "line 1 is not the header of a call-quality file";
              return false;
            }
          }
          return true;
        }
        TTestQuality q;
        std::string what;
        if (!ReadRecord(record.Cells, q, what)) {
          error = line + " holds " + what;
          return false;
        }
        // The number is copied before q is moved; a repeated test number replaces the earlier
        // record, so the later line wins.
        const std::string number = q.TestNumber;
        read[number] = std::move(q);
        return true;
      },
      error);
  // On false the error text was set either by the callback or by ForEachBarRecord itself.
  if (!whole) return false;
  if (header) {
    error = "the file is empty";
    return false;
  }
  records = std::move(read);
  error.clear();
  return true;
}

}  // namespace corv
