/*
 * Implements the frame-number log window. The receiver fills the memo through the port methods.
 * The save button joins the memo's lines with CR LF, writes them atomically to a file the user
 * picks, and remembers that name for the next save.
 */
#include "packet/form_frame_num_log.h"

#include "common/atomic_file.h"

namespace corv {

TFormFrameNumLog::TFormFrameNumLog(Dialogs& dialogs)
    : Form("FormFrameNumLog", "Log"),
      MemoFrameNums(*this, "MemoFrameNums"),
      BtnSaveToTextfile(*this, "BtnSaveToTextfile", "Save to Textfile"),
      BtnClear(*this, "BtnClear", "Clear"),
      dialogs_(dialogs) {
  BtnSaveToTextfile.OnClick = [this] { BtnSaveToTextfileClick(); };
  BtnClear.OnClick = [this] { BtnClearClick(); };
}

bool TFormFrameNumLog::SaveLinesTo(const std::string& path, std::string& error) const {
  std::string content;
  for (const std::string& line : MemoFrameNums.Lines()) {
    content += line;
    // Every line gets CR LF, the last one too, so an empty memo gives an empty file.
    content += "\r\n";
  }
  return WriteFileAtomic(path, content, error);
}

void TFormFrameNumLog::BtnSaveToTextfileClick() {
  FileDialogOptions options;
  options.FileName = fileName_;
  // Description first, then the pattern: the dialog shows "Textfiles" and lists *.TXT.
  options.Filter = "Textfiles|*.TXT";
  const auto path = dialogs_.SaveFile(options);
  if (!path) return;
  // The name is kept even when the write then fails, so the next dialog proposes it again.
  fileName_ = *path;
  std::string error;
  if (!SaveLinesTo(*path, error)) dialogs_.Error(error);
}

void TFormFrameNumLog::ClearFrameNumLog(const std::string& header) {
  MemoFrameNums.Clear();
  MemoFrameNums.Add(header);
}

}  // namespace corv
