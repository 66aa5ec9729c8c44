#pragma once
// The call-quality side file of a results CSV ("<results name>.quality.csv"), so that the
// 28 columns of the results CSV stay as they are: a header line, then one line per test
// that has an estimate record, in the table's order; cells separated by "|" and quoted as
// in the results CSV, lines ending with CR LF, numbers with a decimal point:
//
//   TestNumber|ClientAddress|TestTypeName|Codec|RFactor|MOS|RatingBand|OneWayDelayMs|
//   MinDelayUs|AvgDelayUs|MaxDelayUs|AvgJitterUs|OutOfRange
//
// A figure that does not exist (no estimate, no microsecond sample) is an empty cell.
// Reading it back is all or nothing: a damaged file gives no estimates at all.
//
// Any thread (pure functions).
#include <string>
#include <string_view>

#include "results/result_table.h"
#include "results/test_quality.h"

namespace corv {

// "<path without its extension>.quality.csv".
std::string QualityFileName(std::string_view resultsPath);

// The estimate record of a test row: the one of the row's number, when it is of the same
// client and test type (results added from another file may repeat a number).
const TTestQuality* QualityOfRow(const TResultTable& table, int row);

std::string QualityFileText(const TResultTable& table);

// False with an error text (naming the line) when the text is not such a file; records is
// then left as it was.
bool ParseQualityFile(std::string_view text, TTestQualityRecords& records, std::string& error);

}  // namespace corv
