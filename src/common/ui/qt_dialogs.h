#pragma once
// Real message boxes, file dialogs and the desktop's browser.
//
// Window thread only.
#include "common/dialogs.h"

class QWidget;

namespace corv {

class QtDialogs final : public Dialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;
  MsgResult Show(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  void ShowTimedInfo(const std::string& text, int seconds) override;
  void ShowAnimatedStatus(const std::string& title, const std::string& message) override;
  void HideAnimatedStatus() override;

 private:
  QWidget* status_ = nullptr;  // the small status window, made when first needed
};

class QtBrowser final : public Browser {
 public:
  bool Open(const std::string& target) override;
};

// "Textfiles|*.TXT|HTML Files|*.HTM" as a Qt filter: "Textfiles (*.TXT);;HTML Files (*.HTM)".
std::string QtFileFilter(const std::string& filter);

}  // namespace corv
