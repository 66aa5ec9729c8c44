#pragma once
// The report window (caption "Configure HTML Report"), opened from the results window:
// the HTML report of a sequence run is its results page with the user's header, the run's
// summary line, the call-quality estimates of the tests and, for the chosen tests, a block
// with the test's data followed by the body of its single-test page. The header survives program runs in
// "ReportHeader.txt" in the configuration folder.
//
// It works without a view as well (the set-up wizard and the command line generate
// reports): its questions go through the dialogs of the services given.
//
// Window thread only.
#include <functional>
#include <string>
#include <utility>

#include "common/form.h"
#include "common/services.h"
#include "results/form_profile_results.h"

namespace corv {

// The report's block of call-quality estimates: what they assume ("estimated, for comparing
// tests: ..."), then a line per test that has an estimate record, in the table's order;
// every text written as text. Empty when no test has one (results saved without them).
std::string CallQualityReportBlock(const TResultTable& table);

class TFormReportConfig final : public Form {
 public:
  static constexpr const char* kCaption = "Configure HTML Report";
  static constexpr const char* kHeaderFileName = "ReportHeader.txt";
  // RadioGroupIncludeGraphics.
  static constexpr int kNoGraphics = 0;
  static constexpr int kFailedTests = 1;
  static constexpr int kAllTests = 2;

  // configDir ends with "/". results must outlive the window.
  TFormReportConfig(const Services& services, TFormProfileResults& results, std::string configDir);

  // "Include this Header (HTML tags allowed):": lines placed at the top of the report.
  Memo MemoReportHeader;
  // "Customername and Info:"
  Edit EditCustomername;
  // "Include detailed graphics for single tests:", stored as ReportConfig/IncludeGraphics.
  RadioGroup RadioGroupIncludeGraphics;
  // "Filename for Report:", a name in the results folder.
  Edit EditFilename;
  // "(located in Directory: <folder>)"
  Label LblDirectory;
  // The sequence's summary line.
  Label LblTestResult;
  Button BtnGenerateHTMLReport;
  Button BtnHelp;
  Button BtnClose;

  // Writes the report and shows it in the browser. Returns its file name; empty when it
  // could not be written (said through the dialogs).
  std::string GenerateHtmlReport();
  // The report last written; empty until the first.
  const std::string& LastReport() const { return lastReport_; }
  // The report's file name: the results folder and EditFilename.
  std::string ReportFileName() const;
  // The folder of the report and of the pages its client cells link to: the results
  // page's folder, unless another was set (results loaded from a file lie where that file
  // lies). folder ends with "/"; empty: the results page's again.
  void SetResultsFolder(std::string folder) { resultsFolder_ = std::move(folder); }
  std::string ResultsFolder() const;
  std::string HeaderFileName() const { return configDir_ + kHeaderFileName; }

  void BtnCloseClick() { Hide(); }
  void FormHelp() const { ShowHelp(); }

  // Shows the window and returns when it is closed; without a view (RunModal unset) it is
  // only shown.
  void ShowModal();
  // The view's modal loop.
  std::function<void()> RunModal;

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  // The test block of a row and the body of its page; empty when its client cell holds no
  // usable link or the page is missing.
  std::string TestBlock(int row, const std::string& folder);

  Services services_;
  TFormProfileResults& results_;
  std::string configDir_;
  std::string lastReport_;
  std::string resultsFolder_;
};

}  // namespace corv
