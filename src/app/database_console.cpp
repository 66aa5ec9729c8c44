#include "app/database_console.h"

#include <algorithm>
#include <optional>

#include "app/report_console.h"
#include "config/form_network_config.h"
#include "config/pg_export.h"
#include "frames/eth_addr.h"
#include "results/html_pages.h"
#include "results/result_files.h"

namespace corv {

bool DatabaseRecordOfResultRow(const TResultTable& table, int row, TDatabaseTestRecord& record) {
  const auto cell = [&](int column) { return table.Cell(column, row); };
  // A figure of a cell as the table reads it (0 for an empty one), in whole units.
  const auto number = [&](int column) {
    return static_cast<uint32_t>(std::clamp(table.ParseResultNumber(cell(column)), 0.0, 4294967295.0));
  };
  if (number(TResultRow::FramesOk) == 0) return false;
  const std::optional<LocalDateTime> start = ParseDateTimeText(cell(TResultRow::StartTime));
  if (!start) return false;
  TDatabaseTestRecord r;
  r.TestStart = *start;
  // The planned end is not kept in the results: the test's real end stands for it.
  r.TestEnd = ParseDateTimeText(cell(TResultRow::EndTime)).value_or(r.TestStart);
  // A client with a page of its own is a link to it in the results: its text is the client.
  r.Client = cell(TResultRow::ClientAddress);
  if (std::string link, text; ParseHtmlAnchor(r.Client, link, text)) r.Client = text;
  r.Mode = cell(TResultRow::TestMode);
  r.TestType = cell(TResultRow::TestTypeName);
  const std::string connections = cell(TResultRow::SimulConnections);
  if (!connections.empty() && connections != "1") r.TestType += "(X" + connections + ")";
  r.TestElapsed = number(TResultRow::DurationSecs);
  r.Lost = number(TResultRow::FramesLost);
  r.PseudoLoss = number(TResultRow::PseudoLoss);
  r.AvgDelay = number(TResultRow::AvgDelay);
  r.MaxDelay = number(TResultRow::MaxDelay);
  r.AvgJitter = number(TResultRow::AvgJitter);
  r.MaxJitter = number(TResultRow::MaxJitter);
  record = r;
  return true;
}

TDatabaseExportOutcome ExportResultsFileToDatabase(CorvProgram& program, const std::string& csvPath, uint32_t waitMs) {
  TDatabaseExportOutcome outcome;
  TPgExport& database = program.DatabaseExport();
  if (!database.Enabled()) {
    outcome.Error = "the export to PostgreSQL is off (Configuration, page \"Zentrova Export\")";
    return outcome;
  }
  outcome.Error = LoadResultsFile(program, csvPath);
  if (!outcome.Error.empty()) return outcome;
  const TResultTable& table = program.ResultsForm().Table;
  const TLocalNetwork& network = program.NetworkConfigForm().LocalNetwork;
  std::vector<TTestRecord> records;
  for (int row = 1; row <= table.TestRowCount(); ++row) {
    TDatabaseTestRecord test;
    if (!DatabaseRecordOfResultRow(table, row, test)) {
      ++outcome.Skipped;
      continue;
    }
    // The station's address as the results file names it, where it is one.
    TIpAddress ownIp = network.OwnIp;
    if (TIpAddress named; TextToIp(table.Cell(TResultRow::StationAddress, row), named)) ownIp = named;
    // The time zone's bias as it was when the test ran, so that the record's id is the one
    // a live export gave it.
    records.push_back(FillTestRecord(test, network.OwnMac, ownIp, UtcBiasSeconds(test.TestStart)));
  }
  if (!records.empty() && !database.Export(records, outcome.Error)) return outcome;
  outcome.Queued = static_cast<int>(records.size());
  outcome.Delivered = database.Flush(waitMs);
  return outcome;
}

}  // namespace corv
