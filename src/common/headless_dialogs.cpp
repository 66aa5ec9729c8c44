#include "common/headless_dialogs.h"

#include <utility>

namespace corv {

const char* MsgResultName(MsgResult result) {
  switch (result) {
    case MsgResult::Ok: return "OK";
    case MsgResult::Yes: return "Yes";
    case MsgResult::No: return "No";
    case MsgResult::Cancel: return "Cancel";
  }
  return "?";
}

HeadlessDialogs::HeadlessDialogs(Sink sink) : sink_(std::move(sink)) {}

MsgResult HeadlessDialogs::Message(MsgIcon icon, const std::string& text, MsgButtons buttons, MsgResult defaultAnswer) {
  // With only an OK button there is nothing to choose: the answer is OK.
  const MsgResult answer = buttons == MsgButtons::Ok ? MsgResult::Ok : defaultAnswer;
  std::string line = text;
  if (buttons == MsgButtons::YesNo) {
    line += " [Yes/No] -> ";
    line += MsgResultName(answer);
  }
  if (sink_) sink_(icon, line);
  return answer;
}

std::optional<std::string> HeadlessDialogs::OpenFile(const FileDialogOptions& options) {
  if (sink_) sink_(MsgIcon::Information, options.Title + " [open file] -> cancelled (no display)");
  return std::nullopt;
}

std::optional<std::string> HeadlessDialogs::SaveFile(const FileDialogOptions& options) {
  if (sink_) sink_(MsgIcon::Information, options.Title + " [save file] -> cancelled (no display)");
  return std::nullopt;
}

HeadlessBrowser::HeadlessBrowser(HeadlessDialogs::Sink sink) : sink_(std::move(sink)) {}

bool HeadlessBrowser::Open(const std::string& target) {
  if (sink_) sink_(MsgIcon::Information, "Not opened (no display): " + target);
  return false;
}

}  // namespace corv
