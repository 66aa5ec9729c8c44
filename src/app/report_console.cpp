/*
 * Writes the HTML report from the command line through the report window, and loads saved results
 * files through the results window. WriteReportOfResults overrides the graphics choice only while
 * it generates the report, then restores it. LoadResultsFile routes the load's dialogs through
 * KeptMessages, so the last error or warning text can become a one-line reason.
 * WriteReportOfResultsFile chains the two: it loads the file, points the report at that file's
 * folder, writes the report and then clears the folder again.
 */
#include "app/report_console.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/dialogs.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

// The program's dialogs, with the texts of errors and warnings kept for the console.
class KeptMessages final : public Dialogs {
 public:
  // Every call is forwarded to the wrapped dialogs, so any dialog the load shows still appears as
  // usual.
  explicit KeptMessages(Dialogs& inner) : inner_(inner) {}
  MsgResult Show(const MessageRequest& request) override {
    // Only errors and warnings are kept; LoadResultsFile uses the last one as the reason.
    if (request.Icon == MsgIcon::Error || request.Icon == MsgIcon::Warning) Texts.push_back(request.Text);
    return inner_.Show(request);
  }
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override { return inner_.OpenFile(options); }
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override { return inner_.SaveFile(options); }
  void ShowTimedInfo(const std::string& text, int seconds) override { inner_.ShowTimedInfo(text, seconds); }
  void ShowAnimatedStatus(const std::string& title, const std::string& message) override {
    inner_.ShowAnimatedStatus(title, message);
  }
  void HideAnimatedStatus() override { inner_.HideAnimatedStatus(); }

  std::vector<std::string> Texts;

 private:
  Dialogs& inner_;
};

// Dialog texts may span several lines, but the reason must fit on one line of standard error:
// "a\r\nb" becomes "a  b".
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

TReportOutcome WriteReportOfResults(CorvProgram& program, int includeGraphics) {
  TFormReportConfig& report = program.ReportConfigForm();
  // The stored choice is restored after generation even when -1 left it untouched.
  const int stored = report.RadioGroupIncludeGraphics.ItemIndex();
  if (includeGraphics >= 0) report.RadioGroupIncludeGraphics.SetItemIndex(includeGraphics);
  TReportOutcome outcome;
  outcome.Path = report.GenerateHtmlReport();
  report.RadioGroupIncludeGraphics.SetItemIndex(stored);
  if (outcome.Path.empty()) {
    outcome.Error = "the report \"" + report.ReportFileName() + "\" could not be written (the program log says why)";
  }
  return outcome;
}

std::string LoadResultsFile(CorvProgram& program, const std::string& csvPath) {
  std::error_code ec;
  // Relative paths are resolved against the working directory; a resolution error is reported as a
  // missing file.
  const std::string path = std::filesystem::absolute(csvPath, ec).lexically_normal().string();
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    return "the results file \"" + csvPath + "\" does not exist";
  }
  TFormProfileResults& results = program.ResultsForm();
  KeptMessages messages(program.ProgramDialogs());
  if (!results.Files.LoadResults(path, messages)) {
    // A failed load that showed no error or warning gets a generic reason.
    std::string why = messages.Texts.empty() ? std::string("it is not a results file") : OneLine(messages.Texts.back());
    return "the results file \"" + csvPath + "\" cannot be loaded: " + why;
  }
  // The window is refreshed only after a successful load.
  results.Refresh();
  return {};
}

TReportOutcome WriteReportOfResultsFile(CorvProgram& program, const std::string& csvPath, int includeGraphics) {
  // On a failed load the outcome has an empty path and the load's reason as its error.
  if (std::string error = LoadResultsFile(program, csvPath); !error.empty()) return {{}, error};
  std::error_code ec;
  const std::string path = std::filesystem::absolute(csvPath, ec).lexically_normal().string();
  TFormReportConfig& report = program.ReportConfigForm();
  // The folder comes from the resolved absolute path; it is cleared again afterwards, so later
  // reports use their usual folder.
  report.SetResultsFolder(FolderPart(path));
  TReportOutcome outcome = WriteReportOfResults(program, includeGraphics);
  report.SetResultsFolder({});
  return outcome;
}

std::string ReportLine(const std::string& path) {
  return "Report: " + path;
}

}  // namespace corv
