#include "app/alarms_program.h"

namespace corv {

namespace {
// An unattended run waits this long at its end for the alarm mails still on their way.
constexpr uint32_t kMailFlushMs = 60000;
}  // namespace

TCorvAlarms::TCorvAlarms(const Services& services, TFormConf& conf, const TLocalNetwork& network,
                         const std::string& reportDir, TSettingsFileAccess& settingsFile,
                         const TFormProfileResults& results, const TSequenceRunnerState& runner,
                         const std::string& soundFile)
    : Sql(services, conf, network, reportDir, settingsFile),
      Mail(services, conf, *this),
      Sound(services.scheduler, soundFile),
      results_(results),
      runner_(runner) {}

void TCorvAlarms::FlushMail() {
  Mail.Flush(kMailFlushMs);
}

bool TCorvAlarms::SequenceRunning() const {
  return runner_.Running;
}

std::string TCorvAlarms::LastResultsHtmlFile() const {
  return results_.Files.GetLastResultsFileName();
}

}  // namespace corv
