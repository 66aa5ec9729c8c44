#pragma once
// The captions and button texts of the program's own message boxes and standard
// buttons, in German (the toolkit's own language), English or French. The language
// file's name selects them at start; they hold for the whole program from then on.
//
// Window thread only.
#include <string>

namespace corv {

enum class ToolkitText {
  ButtonOk,
  ButtonCancel,
  ButtonYes,
  ButtonNo,
  ButtonHelp,
  ButtonClose,
  ButtonIgnore,
  ButtonRetry,
  ButtonAbort,
  ButtonAll,
  CaptionWarning,
  CaptionError,
  CaptionInformation,
  CaptionConfirmation,
  MsgButtonYes,
  MsgButtonNo,
  MsgButtonOk,
  MsgButtonCancel,
  MsgButtonHelp,
  NoHelpAvailable,
  HelpCaption,
  MsgButtonAbort,
  MsgButtonRetry,
  MsgButtonIgnore,
  MsgButtonAll,
  MsgButtonNoToAll,
  MsgButtonYesToAll,
};

inline constexpr int ToolkitTextCount = 27;

// 0 remembers the current texts (German at start), 1 puts those back, 2 selects
// English, 3 French; any other value does nothing.
void SelectToolkitLanguage(int language);

// The current text.
const std::string& ToolkitTextOf(ToolkitText which);

}  // namespace corv
