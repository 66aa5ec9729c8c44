#include "packet/form_ndis_log.h"

#include "common/services.h"

namespace corv {

TFormNDISLog::TFormNDISLog() : Form("FormNDISLog", "NDIS Interface Errors"), MemoNDISLog(*this, "MemoNDISLog") {}

void TFormNDISLog::AddError(const std::string& where, const std::string& message) {
  MemoNDISLog.Add(AppServices().clock->Now().TimeText() + " : Error in " + where + " : " + message);
  Show();
}

}  // namespace corv
