#pragma once
// The interface error log window: one line per problem met with the network adapter
// ("hh:mm:ss : Error in SendPacket : Couldn´t send Packet"), shown when a line arrives.
//
// Window thread only.
#include <string>

#include "common/clock.h"
#include "common/form.h"

namespace corv {

class TFormNDISLog final : public Form {
 public:
  explicit TFormNDISLog(const Clock& clock);

  Memo MemoNDISLog;

  // Appends "hh:mm:ss : Error in " where " : " message (the time of the clock given at
  // construction) and shows the window.
  void AddError(const std::string& where, const std::string& message);

 private:
  const Clock& clock_;
};

}  // namespace corv
