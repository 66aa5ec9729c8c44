/*
 * Writes interface errors as time-stamped lines into the memo and brings the window up with each
 * one.
 */
#include "packet/form_ndis_log.h"

namespace corv {

TFormNDISLog::TFormNDISLog(const Clock& clock)
    : Form("FormNDISLog", "NDIS Interface Errors"), MemoNDISLog(*this, "MemoNDISLog"), clock_(clock) {}

void TFormNDISLog::AddError(const std::string& where, const std::string& message) {
  MemoNDISLog.Add(clock_.Now().TimeText() + " : Error in " + where + " : " + message);
  Show();
}

}  // namespace corv
