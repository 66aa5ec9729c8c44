#pragma once
// The interface error log window: one line per problem met with the network adapter
// ("hh:mm:ss : Error in SendPacket : Couldn´t send Packet"), shown when a line arrives.
//
// Window thread only.
#include <string>

#include "common/form.h"

namespace corv {

class TFormNDISLog final : public Form {
 public:
  TFormNDISLog();

  Memo MemoNDISLog;

  // Appends "hh:mm:ss : Error in " where " : " message (the time of the program's
  // clock) and shows the window.
  void AddError(const std::string& where, const std::string& message);
};

}  // namespace corv
