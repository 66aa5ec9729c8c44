#pragma once
// Scripted dialogs and browser for tests: every question is recorded; answers are
// taken from a queue, or the question's default answer when the queue is empty.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs.h"

namespace corv::testing {

class FakeDialogs final : public Dialogs {
 public:
  struct Shown {
    MsgIcon Icon;
    std::string Text;
    MsgButtons Buttons;
    std::string Caption;
  };

  MsgResult Show(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  void ShowTimedInfo(const std::string& text, int seconds) override { TimedInfos.push_back({text, seconds}); }
  void ShowAnimatedStatus(const std::string& title, const std::string& message) override {
    StatusShown = true;
    StatusTexts.push_back(title + ": " + message);
  }
  void HideAnimatedStatus() override { StatusShown = false; }

  std::vector<Shown> Messages;
  std::deque<MsgResult> Answers;
  std::vector<FileDialogOptions> FileDialogs;
  std::deque<std::optional<std::string>> FileAnswers;  // empty queue: cancelled
  std::vector<std::pair<std::string, int>> TimedInfos;
  std::vector<std::string> StatusTexts;
  bool StatusShown = false;
};

class FakeBrowser final : public Browser {
 public:
  bool Open(const std::string& target) override {
    Opened.push_back(target);
    return Succeeds;
  }
  std::vector<std::string> Opened;
  bool Succeeds = true;
};

}  // namespace corv::testing
