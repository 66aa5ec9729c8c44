/*
 * Records every message and file dialog asked for and answers from the test's queues; with a queue
 * empty, Ok-only messages get Ok, retry/cancel ones Cancel, others their default, and file dialogs
 * are cancelled.
 */
#include "support/fake_dialogs.h"

namespace corv::testing {

MsgResult FakeDialogs::Show(const MessageRequest& request) {
  Messages.push_back({request.Icon, request.Text, request.Buttons, request.Caption});
  if (Answers.empty()) {
    if (request.Buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (request.Buttons == MsgButtons::RetryCancel) return MsgResult::Cancel;
    return request.Default;
  }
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
  // Save dialogs share the open dialogs' record and queue, so answers are taken in the order
  // either kind is asked.
  return OpenFile(options);
}

}  // namespace corv::testing
