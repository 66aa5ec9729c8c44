#pragma once
// Real message boxes, file dialogs and the desktop's browser.
//
// Window thread only.
#include "common/dialogs.h"

class QWidget;

namespace corv {

class QtDialogs final : public Dialogs {
 public:
  MsgResult Message(MsgIcon icon, const std::string& text, MsgButtons buttons, MsgResult defaultAnswer) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
};

class QtBrowser final : public Browser {
 public:
  bool Open(const std::string& target) override;
};

// "Textfiles|*.TXT|HTML Files|*.HTM" as a Qt filter: "Textfiles (*.TXT);;HTML Files (*.HTM)".
std::string QtFileFilter(const std::string& filter);

}  // namespace corv
