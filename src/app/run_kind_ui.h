#pragma once
// What only the run kind knows and the program asks of it: how the product information
// is shown, how the network configuration window asks its questions, the application's
// title, minimising it, the main window waiting for the runner's window, the runner's
// window waiting for the address scanner and the sequence generator, and ending the run.
// The desktop run answers with Qt windows; a headless station shows nothing, and its
// questions have gone to the program log.
//
// Window thread only.
#include <string>

namespace corv {

class TFormProductInfo;
class TFormNetworkConfigSnoop;

// The windows that keep the sequence runner's window waiting while they are shown.
enum class RunnerWindowUser : unsigned { Scanner, Generator };

class RunKindUi {
 public:
  virtual ~RunKindUi() = default;
  // Shows the product information; closes it after autoCloseMs when > 0, else returns
  // when the user has closed it.
  virtual void ShowProductInfo(TFormProductInfo& info, int autoCloseMs) = 0;
  // Shows the network configuration window modally and returns when it is closed.
  virtual void RunNetworkConfigModal(TFormNetworkConfigSnoop& window) = 0;
  virtual void SetApplicationTitle(const std::string& title) = 0;
  virtual void MinimizeApplication() = 0;
  // The main window's "Exit": the run ends with its normal shut-down.
  virtual void Exit() = 0;
  // The main window waits (disabled) while the sequence runner's window is shown, and is
  // back in its normal state after; a run without windows has nothing to disable.
  virtual void SetMainWindowEnabled(bool) {}
  // The sequence runner's window waits while the address scanner or the sequence
  // generator is shown, and is back only when neither is any more: the one closed first
  // does not give it back under the other.
  void HoldRunnerWindow(RunnerWindowUser who, bool hold) {
    const bool wasHeld = runnerWindowUsers_ != 0;
    const unsigned bit = 1u << static_cast<unsigned>(who);
    runnerWindowUsers_ = hold ? (runnerWindowUsers_ | bit) : (runnerWindowUsers_ & ~bit);
    const bool held = runnerWindowUsers_ != 0;
    if (held != wasHeld) SetRunnerWindowEnabled(!held);
  }

 protected:
  // What the run kind does when the runner's window is to wait or is back; a run without
  // windows has nothing to disable.
  virtual void SetRunnerWindowEnabled(bool) {}

 private:
  unsigned runnerWindowUsers_ = 0;
};

}  // namespace corv
