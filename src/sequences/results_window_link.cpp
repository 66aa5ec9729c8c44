#include "sequences/results_window_link.h"

namespace corv {

void TResultsWindowLink::SetCustomerName(const std::string& name) {
  window_.Table.Info.CustomerName = name;
  window_.Refresh();
}

void TResultsWindowLink::UpdateResultsCommands(bool testsCounted) {
  window_.BtnGenerateHTMLReport.SetEnabled(testsCounted);
  window_.BtnSaveGrid.SetEnabled(testsCounted);
  window_.BtnViewHTMLResults.SetEnabled(window_.BtnViewHTMLResults.Enabled() || window_.Files.ViewEnabled());
  // Loading or adding results would mix files into the running sequence's table.
  window_.Refresh();
}

}  // namespace corv
