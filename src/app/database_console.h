#pragma once
// The export to the shared PostgreSQL server from the command line: its state
// ("--db-status") and the records of saved results ("--db-export RESULTS.CSV"), for
// stations whose tests ran before the export was switched on.
//
// Window thread only.
#include <string>
#include <vector>

#include "app/corv_program.h"
#include "config/sql_export.h"
#include "results/result_table.h"

namespace corv {

// The record of one test row of a results table, as the sequence runner hands it to the
// database export: the client, mode and test type cells, the start and end times, the
// length in whole seconds, losses, delays and jitters. False for a row without frames
// (the runner exports only tests that got frames back) or without a readable start.
bool DatabaseRecordOfResultRow(const TResultTable& table, int row, TDatabaseTestRecord& record);

struct TDatabaseExportOutcome {
  int Queued = 0;          // records put into the outbox
  int Skipped = 0;         // test rows without frames
  bool Delivered = false;  // the outbox was empty at the end
  std::string Error;       // why nothing was queued
};

// Loads the results file as "Load Results" does, queues a record per test row and waits
// at most waitMs for the sender to deliver the outbox.
TDatabaseExportOutcome ExportResultsFileToDatabase(CorvProgram& program, const std::string& csvPath, uint32_t waitMs);

}  // namespace corv
