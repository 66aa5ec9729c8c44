#pragma once
// Dialogs and browser for runs without a display: nobody is asked; the question and
// the default answer are handed to a sink (the program log, set up by the entry point).
#include <functional>
#include <string>

#include "common/dialogs.h"

namespace corv {

class HeadlessDialogs final : public Dialogs {
 public:
  using Sink = std::function<void(MsgIcon icon, const std::string& line)>;
  explicit HeadlessDialogs(Sink sink);

  MsgResult Show(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  void ShowTimedInfo(const std::string& text, int seconds) override;
  void ShowAnimatedStatus(const std::string& title, const std::string& message) override;
  void HideAnimatedStatus() override {}

 private:
  Sink sink_;
};

class HeadlessBrowser final : public Browser {
 public:
  explicit HeadlessBrowser(HeadlessDialogs::Sink sink);
  bool Open(const std::string& target) override;

 private:
  HeadlessDialogs::Sink sink_;
};

// "Yes", "No", "OK", "Cancel", "Retry".
const char* MsgResultName(MsgResult result);

}  // namespace corv
