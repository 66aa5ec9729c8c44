#include "app/database_console.h"

#include <cstdio>
#include <cstdlib>

#include "app/report_console.h"
#include "config/form_network_config.h"
#include "config/pg_export.h"
#include "frames/eth_addr.h"
#include "results/html_pages.h"

namespace corv {

namespace {

// A whole number of a cell; 0 for an empty or unreadable one (as the runner's figures
// are 0 where a test measured nothing).
uint32_t CellNumber(const std::string& text) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  return end != text.c_str() ? static_cast<uint32_t>(n) : 0;
}

}  // namespace

bool ParseDateTimeText(const std::string& text, LocalDateTime& value) {
  LocalDateTime t;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &t.Day, &t.Month, &t.Year, &t.Hour, &t.Minute, &t.Second,
                  &tail) != 6) {
    return false;
  }
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59 || t.Second > 59 ||
      t.Year < 1970) {
    return false;
  }
  value = NormalizeDateTime(t);
  return value.Day == t.Day;  // 31.02. is no date
}

bool DatabaseRecordOfResultRow(const TResultTable& table, int row, TDatabaseTestRecord& record) {
  const auto cell = [&](int column) { return table.Cell(column, row); };
  if (CellNumber(cell(TResultRow::FramesOk)) == 0) return false;
  TDatabaseTestRecord r;
  if (!ParseDateTimeText(cell(TResultRow::StartTime), r.TestStart)) return false;
  // The planned end is not kept in the results: the test's real end stands for it.
  if (!ParseDateTimeText(cell(TResultRow::EndTime), r.TestEnd)) r.TestEnd = r.TestStart;
  // A client with a page of its own is a link to it in the results: its text is the client.
  r.Client = cell(TResultRow::ClientAddress);
  if (std::string link, text; ParseHtmlAnchor(r.Client, link, text)) r.Client = text;
  r.Mode = cell(TResultRow::TestMode);
  r.TestType = cell(TResultRow::TestTypeName);
  const std::string connections = cell(TResultRow::SimulConnections);
  if (!connections.empty() && connections != "1") r.TestType += "(X" + connections + ")";
  r.TestElapsed = CellNumber(cell(TResultRow::DurationSecs));
  r.Lost = CellNumber(cell(TResultRow::FramesLost));
  r.PseudoLoss = CellNumber(cell(TResultRow::PseudoLoss));
  r.AvgDelay = CellNumber(cell(TResultRow::AvgDelay));
  r.MaxDelay = CellNumber(cell(TResultRow::MaxDelay));
  r.AvgJitter = CellNumber(cell(TResultRow::AvgJitter));
  r.MaxJitter = CellNumber(cell(TResultRow::MaxJitter));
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
