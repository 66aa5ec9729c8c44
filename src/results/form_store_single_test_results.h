#pragma once
// The single-test window (caption "Corvameter Results in Web Pages"), opened modally from
// the receiver window's menu "Store or View results": writes the single-test page of the
// test just done into a folder below the single-tests root, and shows saved pages in the
// browser.
//
// Window thread only.
#include <functional>
#include <string>

#include "common/form.h"
#include "common/services.h"
#include "results/single_test_page.h"

namespace corv {

// The folder of the single-test pages written from the receiver window: "Results(Single_Tests)/"
// in the program folder, created here; the program folder itself when it cannot be. The
// program calls it once at start. programDir ends with "/".
std::string CreateSingleTestsRoot(const std::string& programDir);

class TFormStoreSingleTestResultsToHTML final : public Form {
 public:
  static constexpr const char* kCaption = "Corvameter Results in Web Pages";
  static constexpr const char* kPageName = "RESULTS.HTML";

  // singleTestsRoot ends with "/" (CreateSingleTestsRoot). writer must outlive the window.
  TFormStoreSingleTestResultsToHTML(const Services& services, TSingleTestPageWriter& writer,
                                    std::string singleTestsRoot);

  // "Store to Directory:"
  Edit EditSaveWebDirName;
  // "Include in Web Page:"
  CheckBox CheckBoxIncludeLog;
  CheckBox CheckBoxIncludePercGraphics;
  CheckBox CheckBoxIncludeRedGreenGraphics;
  CheckBox CheckBoxIncludeDelayGraphics;
  CheckBox CheckBoxIncludeDelayGraphicsPerInterval;
  CheckBox CheckBoxIncludeJitterGraphicsPerInterval;
  CheckBox CheckBoxIncludeDelayDistribution;
  CheckBox CheckBoxIncludeJitterDistribution;
  Button BtnStoreResultsToHTML;
  // "load from Directory:"
  Edit EditReadWebDirName;
  Button BtnBrowse;
  Button BtnViewResultsHTML;
  Button BtnViewLastResults;
  Button BtnOK;
  Button BtnHelp;

  // The receiver's peer MAC address as 12 hex digits; empty while it has none. The program
  // answers it; without it the folder fields stay as they are.
  std::function<std::string()> PeerMacText;

  // Writes the page; the file name written, empty when nothing was written.
  std::string BtnStoreResultsToHTMLClick();
  // Leaving the save folder field: one trailing separator goes, the folder is created.
  void EditSaveWebDirNameExit();
  void BtnBrowseClick();
  void BtnViewResultsHTMLClick();
  void BtnViewLastResultsClick();
  void BtnOKClick() { Hide(); }
  void FormHelp() const { ShowHelp(); }

  // Shows the window and returns when it is closed; without a view (RunModal unset) it is
  // only shown.
  void ShowModal();
  // The view's modal loop.
  std::function<void()> RunModal;

  // The options the check boxes choose (GIF pictures and "Written at:" always).
  TSingleTestPageOptions Options() const;
  // The page that "View this Web Page" shows.
  std::string ReadPageFileName() const;
  // Enables the two view buttons as the files on disk and the last page allow.
  void UpdateViewButtons();

 protected:
  void OnShow() override;

 private:
  Services services_;
  TSingleTestPageWriter& writer_;
  std::string root_;
};

}  // namespace corv
