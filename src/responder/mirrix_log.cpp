/*
 * Appends one line per call to the log file in the program folder, stamped with the clock's
 * date-time; the file is opened and closed for each line.
 */
#include "responder/mirrix_log.h"

#include <utility>

#include "common/file_routines.h"
#include "common/text_file.h"

namespace corv {

MirrixLog::MirrixLog(const Clock& clock, std::string programDir)
    : clock_(clock), path_(std::move(programDir) + "MIRRIX_LOG.TXT") {}

void MirrixLog::WriteLog(const std::string& message) const {
  TextFile file;
  std::string failure;
  // When the file cannot be opened for appending, the message is dropped and the failure text is
  // discarded.
  if (!AppendTextFileQuiet(file, path_, failure)) return;
  file.WriteLine(message.empty() ? std::string() : clock_.Now().DateTimeText() + " " + message);
  file.Close();
}

}  // namespace corv
