#pragma once
// The results database (the station's SQLite database and the shared PostgreSQL server),
// the alarm mail and the alarm sound as the program holds them: the sequence runner
// exports each test and mails its alarms through them, the
// configuration window's "Send Test Email" and "Test" reach them through the program's
// port, and the program log plays the sound for its alarm entries. The mail asks the
// program whether a sequence runs (its errors then go to the log only) and which file
// is the last results page (the attachment).
//
// Window thread only.
#include <string>

#include "config/alarm_mail.h"
#include "config/alarm_sound.h"
#include "config/form_conf.h"
#include "config/local_network.h"
#include "config/pg_export.h"
#include "config/sql_export.h"
#include "results/form_profile_results.h"
#include "results/settings_file_access.h"
#include "sequences/runner_ports.h"
#include "single/sequence_state.h"

namespace corv {

class TCorvAlarms final : public TDatabaseExportPort, public TAlarmMailPort, private TAlarmMailHost {
 public:
  // reportDir: the Zentrova folder; outboxPath: the outbox of the PostgreSQL export;
  // soundFile: the shipped alarm sound; results: the
  // results window, whose last results page a mail attaches; runner: what the sequence
  // runner publishes (whether a sequence runs).
  TCorvAlarms(const Services& services, TFormConf& conf, const TLocalNetwork& network, const std::string& reportDir,
              TSettingsFileAccess& settingsFile, const TFormProfileResults& results, const TSequenceRunnerState& runner,
              const std::string& soundFile, const std::string& outboxPath);

  // Into the station's database and the shared server's outbox, as the settings say.
  void ExportTestToDatabase(const TDatabaseTestRecord& record) override;
  void SendAlarmMail(const std::string& subject, const std::vector<std::string>& body) override {
    Mail.SendAlarmMail(subject, body);
  }

  // The mails still queued leave before the program ends (bounded), and the records of
  // the outbox (bounded too: what is left waits for a later run).
  void FlushMail();

  TSqlExport Sql;
  TPgExport Pg;
  TAlarmMail Mail;
  TAlarmSoundPlayer Sound;

 private:
  bool SequenceRunning() const override;
  std::string LastResultsHtmlFile() const override;

  const Services services_;
  const TFormConf& conf_;
  const TLocalNetwork& network_;
  const TFormProfileResults& results_;
  const TSequenceRunnerState& runner_;
};

}  // namespace corv
