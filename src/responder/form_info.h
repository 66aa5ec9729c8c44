#pragma once
// The responder's information window ("Corvameter UDP Echo Info"): the station's name,
// user and adapters, and the button that puts the responder into the machine's
// autostart list or takes it out.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/form.h"
#include "common/ip_info.h"
#include "responder/autostart.h"

namespace corv {

class TFormInfo final : public Form {
 public:
  static constexpr const char* kPutInAutostart = "Put Mirrix in Autostart";
  static constexpr const char* kRemoveFromAutostart = "Remove from Autostart";

  // onException receives the text of a failed autostart change (the main window logs it).
  TFormInfo(Autostart autostart, std::function<void(const std::string&)> onException);

  Memo ListBoxInfo;
  Button BtnAutoStart;
  Button BtnClose;

  void BtnAutoStartClick();
  void BtnCloseClick() { Hide(); }

  // The button's picture: 0 "remove", 1 "put in".
  int BtnAutoStartPicture() const { return autoStartPicture_; }
  const Autostart& AutostartEntry() const { return autostart_; }
  // Called when the picture changed (the view shows it).
  std::function<void()> OnViewChange;

 protected:
  // FormShow: the button tells what a click would do.
  void OnShow() override;

 private:
  void ShowAutostartState(bool exists);

  Autostart autostart_;
  std::function<void(const std::string&)> onException_;
  int autoStartPicture_ = 1;
};

// The lines of the information list: version, names, and one block per adapter.
std::vector<std::string> MirrixInfoLines(const std::string& computerName, const std::string& userName,
                                         const TIPInfo& adapters);

}  // namespace corv
