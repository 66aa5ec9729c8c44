/*
 * Answers dialog and browser requests without a display: each request becomes one text line passed
 * to an optional sink, and each question is answered without user input. File dialogs always come
 * back cancelled and the browser never opens anything. A null sink makes every call silent while
 * keeping the same answers.
 */
#include "common/headless_dialogs.h"

#include <utility>

#include "common/text.h"

namespace corv {

const char* MsgResultName(MsgResult result) {
  switch (result) {
    case MsgResult::Ok: return "OK";
    case MsgResult::Yes: return "Yes";
    case MsgResult::No: return "No";
    case MsgResult::Cancel: return "Cancel";
    case MsgResult::Retry: return "Retry";
  }
  // Reached only for a value outside the five named results.
  return "?";
}

HeadlessDialogs::HeadlessDialogs(Sink sink) : sink_(std::move(sink)) {}

MsgResult HeadlessDialogs::Show(const MessageRequest& request) {
  // With only an OK button there is nothing to choose: the answer is OK. Nobody can
  // press Retry either, so a retry question is answered with Cancel (no endless loop).
  MsgResult answer = request.Default;
  if (request.Buttons == MsgButtons::Ok) answer = MsgResult::Ok;
  if (request.Buttons == MsgButtons::RetryCancel) answer = MsgResult::Cancel;
  // The caption and ": " are prefixed only when the caption is non-empty.
  std::string line = request.Caption.empty() ? request.Text : request.Caption + ": " + request.Text;
  if (request.Buttons == MsgButtons::YesNo) line += std::string(" [Yes/No] -> ") + MsgResultName(answer);
  if (request.Buttons == MsgButtons::RetryCancel) line += std::string(" [Retry/Cancel] -> ") + MsgResultName(answer);
  if (sink_) sink_(request.Icon, line);
  return answer;
}

// The duration argument is ignored; the text goes to the sink at once as information.
void HeadlessDialogs::ShowTimedInfo(const std::string& text, int) {
  if (sink_) sink_(MsgIcon::Information, text);
}

void HeadlessDialogs::ShowAnimatedStatus(const std::string& title, const std::string& message) {
  // Only the message is trimmed; the title is kept as given.
  if (sink_) sink_(MsgIcon::Information, title + ": " + Trim(message));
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
  // False tells the caller that nothing was opened, so it can report the target itself.
  return false;
}

}  // namespace corv
