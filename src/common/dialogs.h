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
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No, Cancel };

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
  // Shows text with an icon and buttons; returns the button pressed. defaultAnswer is
  // the answer given when nobody can be asked (headless) and the focused button.
  virtual MsgResult Message(MsgIcon icon, const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                            MsgResult defaultAnswer = MsgResult::Ok) = 0;
  // The chosen file, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogOptions& options) = 0;

  // Shorthands.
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
