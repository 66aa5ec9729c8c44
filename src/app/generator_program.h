#pragma once
// The runner's window opens the address scanner and the sequence generator through one
// port. The scanner half stays with whoever answers for the scanner; the generator is a
// window of the program, not of the scanner, so the program answers for it here.
//
// Window thread only.
#include "sequences/form_generate_profile.h"
#include "sequences/runner_ports.h"

namespace corv {

class TCorvRunnerWindows final : public TScannerWindowPort {
 public:
  explicit TCorvRunnerWindows(TScannerWindowPort& scanner) : scanner_(scanner) {}
  // The generator exists after the runner's window, which it drives.
  void SetGenerator(TFormGenerateProfile* generator) { generator_ = generator; }

  void ShowScanner() override { scanner_.ShowScanner(); }
  void RunAutomaticScan(bool clearTable) override { scanner_.RunAutomaticScan(clearTable); }
  // Not modal: the generator disables the runner's window itself while it is shown.
  void ShowSequenceGenerator() override {
    if (generator_) generator_->BringToFront();
  }

 private:
  TScannerWindowPort& scanner_;
  TFormGenerateProfile* generator_ = nullptr;
};

}  // namespace corv
