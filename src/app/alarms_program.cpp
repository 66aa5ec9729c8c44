#include "app/alarms_program.h"

namespace corv {

namespace {
// An unattended run waits this long at its end for the alarm mails still on their way,
// and this long for the outbox to reach the shared server.
constexpr uint32_t kMailFlushMs = 60000;
constexpr uint32_t kOutboxFlushMs = 10000;
}  // namespace

TCorvAlarms::TCorvAlarms(const Services& services, TFormConf& conf, const TLocalNetwork& network,
                         const std::string& reportDir, TSettingsFileAccess& settingsFile,
                         const TFormProfileResults& results, const TSequenceRunnerState& runner,
                         const std::string& soundFile, const std::string& outboxPath)
    : Sql(services, conf, network, reportDir, settingsFile),
      Pg(services, conf, outboxPath),
      Mail(services, conf, *this),
      Sound(services.scheduler, soundFile),
      services_(services),
      conf_(conf),
      network_(network),
      results_(results),
      runner_(runner) {}

void TCorvAlarms::ExportTestToDatabase(const TDatabaseTestRecord& record) {
  if (conf_.CheckBoxExportToSQLite.Checked()) Sql.ExportTestToDatabase(record);
  if (conf_.CheckBoxExportToPostgreSQL.Checked()) {
    Pg.Export(FillTestRecord(record, network_.OwnMac, network_.OwnIp, UtcBiasSeconds(services_.clock.Now())));
  }
}

void TCorvAlarms::FlushMail() {
  Mail.Flush(kMailFlushMs);
  Pg.Flush(kOutboxFlushMs);
}

bool TCorvAlarms::SequenceRunning() const {
  return runner_.Running;
}

std::string TCorvAlarms::LastResultsHtmlFile() const {
  return results_.Files.GetLastResultsFileName();
}

}  // namespace corv
