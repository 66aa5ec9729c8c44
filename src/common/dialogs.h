#pragma once
// How the logic asks the user. The GUI answers with real message boxes and file
// dialogs, headless mode writes the question and its default answer to the program
// log, tests script the answers.
//
// Window thread only.
#include <optional>
#include <string>

namespace corv {

enum class MsgIcon { Error, Warning, Information, Confirmation };
enum class MsgButtons { Ok, YesNo, RetryCancel };
enum class MsgResult { Ok, Yes, No, Cancel, Retry };

struct MessageRequest {
  MsgIcon Icon = MsgIcon::Information;
  std::string Text;
  MsgButtons Buttons = MsgButtons::Ok;
  // The answer given when nobody can be asked (headless), and the focused button.
  MsgResult Default = MsgResult::Ok;
  // Empty: the toolkit's caption for the icon ("Error", "Warning", ...).
  std::string Caption;
};

struct FileDialogOptions {
  std::string Title;
  std::string InitialDir;
  std::string FileName;
  // Pairs of description and patterns, "|" separated: "Textfiles|*.TXT|HTML Files|*.HTM".
  std::string Filter;
  bool OverwritePrompt = false;  // save dialogs: ask before replacing an existing file
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a message box; returns the button pressed.
  virtual MsgResult Show(const MessageRequest& request) = 0;
  // The chosen file, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogOptions& options) = 0;
  // An information box that closes itself after seconds (stays until closed when 0).
  virtual void ShowTimedInfo(const std::string& text, int seconds) = 0;
  // A small status window shown during longer operations, until hidden.
  virtual void ShowAnimatedStatus(const std::string& title, const std::string& message) = 0;
  virtual void HideAnimatedStatus() = 0;

  // Shorthands.
  MsgResult Message(MsgIcon icon, const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                    MsgResult defaultAnswer = MsgResult::Ok) {
    return Show(MessageRequest{icon, text, buttons, defaultAnswer, {}});
  }
  void Error(const std::string& text) { Message(MsgIcon::Error, text); }
  void Information(const std::string& text) { Message(MsgIcon::Information, text); }
  bool AskYesNo(MsgIcon icon, const std::string& text, MsgResult defaultAnswer = MsgResult::No) {
    return Message(icon, text, MsgButtons::YesNo, defaultAnswer) == MsgResult::Yes;
  }
};

// Opens a web address, a local page (with an anchor) or a document with the
// desktop's handler.
class Browser {
 public:
  virtual ~Browser() = default;
  // True when a handler was started.
  virtual bool Open(const std::string& target) = 0;
};

}  // namespace corv
