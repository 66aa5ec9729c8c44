#include "packet/form_frame_num_log.h"

#include "common/atomic_file.h"
#include "common/services.h"

namespace corv {

TFormFrameNumLog::TFormFrameNumLog()
    : Form("FormFrameNumLog", "Log"),
      MemoFrameNums(*this, "MemoFrameNums"),
      BtnSaveToTextfile(*this, "BtnSaveToTextfile", "Save to Textfile"),
      BtnClear(*this, "BtnClear", "Clear") {
  BtnSaveToTextfile.OnClick = [this] { BtnSaveToTextfileClick(); };
  BtnClear.OnClick = [this] { BtnClearClick(); };
}

bool TFormFrameNumLog::SaveLinesTo(const std::string& path, std::string& error) const {
  std::string content;
  for (const std::string& line : MemoFrameNums.Lines()) {
    content += line;
    content += "\r\n";
  }
  return WriteFileAtomic(path, content, error);
}

void TFormFrameNumLog::BtnSaveToTextfileClick() {
  FileDialogOptions options;
  options.FileName = fileName_;
  // Description first, then the pattern: the dialog shows "Textfiles" and lists *.TXT.
  options.Filter = "Textfiles|*.TXT";
  const auto path = AppServices().dialogs->SaveFile(options);
  if (!path) return;
  fileName_ = *path;
  std::string error;
  if (!SaveLinesTo(*path, error)) AppServices().dialogs->Error(error);
}

}  // namespace corv
