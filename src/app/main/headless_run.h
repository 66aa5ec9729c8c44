#pragma once
// The headless station: the program without windows, on Qt's offscreen platform (the
// graphs' pictures are still drawn). Questions are answered with their defaults into
// the program log, so nothing is shown and nobody is waited for; with "ECHO" it runs
// as an echo station until SIGINT or SIGTERM. A printout of the results goes into a PDF
// file beside the results page.
//
// Window thread only.
#include <memory>

#include "app/command_options.h"
#include "app/main/corv_station.h"
#include "results/ui/result_printer_qt.h"

namespace corv {

class HeadlessRun final : public RunKind {
 public:
  explicit HeadlessRun(CorvStation& station) : station_(station) {}

  void ShowProductInfo(TFormProductInfo& info, int autoCloseMs) override;
  void RunNetworkConfigModal(TFormNetworkConfigSnoop& window) override;
  void SetApplicationTitle(const std::string& title) override;
  void MinimizeApplication() override;
  void Exit() override;

  void AttachViews(CorvProgram& program, GraphViews& graphViews) override;
  void DetachViews() override;

 private:
  CorvStation& station_;
  CorvProgram* program_ = nullptr;
  std::unique_ptr<ResultPrinterQt> resultPrinter_;
};

// The headless station of corv (with or without "ECHO", on --adapter's interface when
// given); its exit code.
int RunHeadlessStation(int& argc, char** argv, const CommandOptions& options);

}  // namespace corv
