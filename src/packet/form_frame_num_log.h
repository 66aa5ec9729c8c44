#pragma once
// The frame-number log window (caption "Log"): the receiver appends the numbers it logs
// to MemoFrameNums; the window saves them to a text file or clears them.
//
// Window thread only.
#include <string>

#include "common/dialogs.h"
#include "common/form.h"
#include "packet/frame_num_log_port.h"

namespace corv {

class TFormFrameNumLog final : public Form, public TFrameNumLogPort {
 public:
  explicit TFormFrameNumLog(Dialogs& dialogs);

  Memo MemoFrameNums;
  Button BtnSaveToTextfile;
  Button BtnClear;

  // Asks for a file (proposing the last name chosen, "FRAMENUM.TXT" at first) and
  // writes the memo's lines to it, each ended by CR LF. A failure is shown in an error
  // box and leaves an existing file as it was.
  void BtnSaveToTextfileClick();
  void BtnClearClick() { MemoFrameNums.Clear(); }

  // --- TFrameNumLogPort (the receiver's lines) ---
  void ClearFrameNumLog(const std::string& header) override;
  void AddFrameNumLogLine(const std::string& line) override { MemoFrameNums.Add(line); }
  void ShowFrameNumLog() override { BringToFront(); }

  // Writes the lines to path at once (atomically); false with the reason in error.
  bool SaveLinesTo(const std::string& path, std::string& error) const;

 private:
  Dialogs& dialogs_;
  std::string fileName_ = "FRAMENUM.TXT";
};

}  // namespace corv
