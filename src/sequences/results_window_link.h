#pragma once
// The results window as the sequence runner sees it as a window: shown or not, its
// caption, the customer name, the "LastResults" file name and its commands, answered
// over TFormProfileResults.
//
// Window thread only.
#include <string>

#include "results/form_profile_results.h"
#include "sequences/runner_ports.h"

namespace corv {

class TResultsWindowLink final : public TRunnerResultsWindowPort {
 public:
  // The window must outlive the link.
  explicit TResultsWindowLink(TFormProfileResults& window) : window_(window) {}

  bool ResultsShown() const override { return window_.Visible(); }
  void ShowResults() override { window_.BringToFront(); }
  void SetResultsCaption(const std::string& caption) override { window_.SetCaption(caption); }
  std::string CustomerName() const override { return window_.Table.Info.CustomerName; }
  void SetCustomerName(const std::string& name) override;
  std::string LastResultsFileName() const override { return window_.Files.GetLastResultsFileName(); }
  int ResultRowCount() const override { return window_.Table.RowCount(); }
  void UpdateResultsCommands(bool testsCounted) override;

 private:
  TFormProfileResults& window_;
};

}  // namespace corv
