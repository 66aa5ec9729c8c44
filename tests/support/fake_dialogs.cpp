#include "support/fake_dialogs.h"

namespace corv::testing {

MsgResult FakeDialogs::Message(MsgIcon icon, const std::string& text, MsgButtons buttons, MsgResult defaultAnswer) {
  Messages.push_back({icon, text, buttons});
  if (Answers.empty()) return buttons == MsgButtons::Ok ? MsgResult::Ok : defaultAnswer;
  const MsgResult answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<std::string> FakeDialogs::OpenFile(const FileDialogOptions& options) {
  FileDialogs.push_back(options);
  if (FileAnswers.empty()) return std::nullopt;
  auto answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

std::optional<std::string> FakeDialogs::SaveFile(const FileDialogOptions& options) {
  return OpenFile(options);
}

}  // namespace corv::testing
