/*
 * Drives the results table's print setup window. The constructor wires the four buttons to their
 * handlers, OnShow fills the headline memo from the product line and the table's run info, and
 * OnHide shows all columns again and writes the memo and colour choice to the settings store
 * through SaveTo. Each print action first goes through Ready, which normalizes the headlines and
 * refuses with a notice while no printer has been set through SetPrinter. Job bundles the memo
 * lines, the colour flag and the date-time flag into the print job, and a station without a
 * printer gets a PDF at a chosen or proposed path. LoadFrom and SaveTo keep the memo in one INI
 * value whose lines are joined by a literal backslash-n mark.
 */
#include "results/form_profile_results_print_setup.h"

#include <filesystem>
#include <system_error>

#include "results/program_log.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

constexpr const char* kNotAvailable = "Not available in this version.";

// The memo's lines are kept in one key, joined by this mark (a line break cannot stand
// in an INI value).
constexpr const char* kLineMark = "\\n";

// Splits on each literal kLineMark: text without the mark gives one line, an empty string gives
// one empty line, and a trailing mark gives a last empty line, so a value joined by SaveTo splits
// back into the same lines. Example: A, backslash, n, B gives {"A", "B"}.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(kLineMark, from);
    lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    // Steps over the mark's two characters, which must match kLineMark's length.
    from = at + 2;
  }
  return lines;
}

}  // namespace

TFormProfileResultsPrintSetup::TFormProfileResultsPrintSetup(const Services& services, TResultTable& table,
                                                             TSettingsFileAccess& store, std::string productLine,
                                                             std::function<std::string()> resultsFileName)
    : Form("FormProfileResultsPrintSetup", "Print Setup"),
      GroupBoxPrinting(*this, "GroupBoxPrinting", "Printing"),
      LblHeadlines(*this, "LblHeadlines", "Headlines:"),
      MemoHeadlines(*this, "MemoHeadlines"),
      CheckBoxUseColors(*this, "CheckBoxUseColors", "Print colored", true),
      BtnPrintSettings(*this, "BtnPrintSettings", "Print Settings"),
      BtnPrintPreview(*this, "BtnPrintPreview", "Print Preview"),
      BtnPrint(*this, "BtnPrint", "Print"),
      BtnOK(*this, "BtnOK", "OK"),
      services_(services),
      table_(table),
      store_(store),
      productLine_(std::move(productLine)),
      resultsFileName_(std::move(resultsFileName)) {
  BtnPrintSettings.OnClick = [this] { BtnPrintSettingsClick(); };
  BtnPrintPreview.OnClick = [this] { BtnPrintPreviewClick(); };
  BtnPrint.OnClick = [this] { BtnPrintClick(); };
  BtnOK.OnClick = [this] { BtnOKClick(); };
  SetHelpAnchor("#TestResults");
}

void TFormProfileResultsPrintSetup::OnShow() {
  // Cleared on every showing, so a job built from this window carries false here rather than the
  // member's initial true.
  printDateTime_ = false;
  // Replaces the memo's lines on each showing, including any LoadFrom set, with the product line,
  // a blank line and three lines from the table's info.
  MemoHeadlines.SetLines({productLine_, "", "Test Time: " + table_.Info.TestTimeRange,
                          "Name of Test-Sequence: " + table_.Info.SequenceName,
                          "Customername: " + table_.Info.CustomerName});
}

void TFormProfileResultsPrintSetup::OnHide() {
  // The printout showed every column; the column choice returns with the next reset,
  // load or choice.
  table_.ShowAllColumns();
  std::string error;
  // A failed settings write is reported, but the window still hides.
  if (!store_.WriteSettings([this](IniFile& ini) { SaveTo(ini); }, error)) services_.dialogs.Error(error);
}

// Keeps the product line first and a blank line second. Example with product line P: {"Run 5",
// "B"} gets P inserted in front and then a blank at index 1, giving {P, "", "Run 5", "B"}.
void TFormProfileResultsPrintSetup::NormalizeHeadlines() {
  std::vector<std::string> lines = MemoHeadlines.Lines();
  // A memo of zero or one line is replaced outright, so a single line is dropped even when it is
  // custom text.
  if (lines.size() <= 1) lines = {productLine_, ""};
  if (lines[0] != productLine_) lines.insert(lines.begin(), productLine_);
  if (lines.size() < 2 || !lines[1].empty()) lines.insert(lines.begin() + 1, "");
  MemoHeadlines.SetLines(std::move(lines));
}

TResultPrintJob TFormProfileResultsPrintSetup::Job() const {
  return TResultPrintJob{MemoHeadlines.Lines(), CheckBoxUseColors.Checked(), printDateTime_};
}

bool TFormProfileResultsPrintSetup::Ready() {
  // Normalizing comes before the printer check, so the memo is tidied even when printing is
  // refused.
  NormalizeHeadlines();
  if (!printer_) {
    services_.dialogs.Information(kNotAvailable);
    return false;
  }
  return true;
}

void TFormProfileResultsPrintSetup::BtnPrintSettingsClick() {
  if (Ready()) printer_->PrintSettings();
}

void TFormProfileResultsPrintSetup::BtnPrintPreviewClick() {
  if (Ready()) printer_->PrintPreview(Job());
}

void TFormProfileResultsPrintSetup::BtnPrintClick() {
  if (!Ready()) return;
  std::string error;
  // With a printer the job goes straight to it, and a failure without error text shows no dialog.
  if (printer_->HasPrinter()) {
    if (!printer_->Print(Job(), error) && !error.empty()) services_.dialogs.Error(error);
    return;
  }
  // No printer: the printout becomes a PDF file, by default beside the results page.
  const std::string proposed = ChangeFileExt(resultsFileName_(), ".pdf");
  FileDialogOptions options;
  options.Title = "Print";
  options.InitialDir = FolderPart(proposed);
  options.FileName = FileNamePart(proposed);
  options.Filter = "PDF-Files|*.PDF";
  options.OverwritePrompt = true;
  const std::optional<std::string> chosen = services_.dialogs.SaveFile(options);
  // A cancelled dialog ends the printout unless the printer is headless; in that case the proposed
  // path beside the results page is used without asking.
  const std::string path = chosen ? *chosen : proposed;
  if (!chosen && !printer_->Headless()) return;
  if (!chosen) {
    // The run's folder is made when its results are first saved; a printout may come first.
    std::error_code ec;
    std::filesystem::create_directories(FolderPart(path), ec);
    if (ec) {
      services_.dialogs.Error("Cannot create directory for the printout: \"" + FolderPart(path) + "\"");
      return;
    }
  }
  if (!printer_->PrintToPdf(Job(), path, error)) {
    services_.dialogs.Error(error);
    return;
  }
  // Success is only logged, with the path it was written to.
  LogMessage(TLogEntryType::Prg_Status, "", "No printer: the results were printed to " + path);
}

void TFormProfileResultsPrintSetup::LoadFrom(const IniFile& ini) {
  // The stored colour choice wins, and the check box's current state is the default when the key
  // is absent.
  CheckBoxUseColors.SetChecked(ini.ReadBool(kSection, CheckBoxUseColors.Name(), CheckBoxUseColors.Checked()));
  // The memo is replaced only when the key exists, so a missing key keeps the current lines.
  if (ini.ValueExists(kSection, MemoHeadlines.Name())) {
    MemoHeadlines.SetLines(SplitLines(ini.ReadString(kSection, MemoHeadlines.Name(), {})));
  }
}

void TFormProfileResultsPrintSetup::SaveTo(IniFile& ini) const {
  ini.WriteBool(kSection, CheckBoxUseColors.Name(), CheckBoxUseColors.Checked());
  std::string joined;
  // Lines are joined with kLineMark between them and none after the last, which is the form
  // SplitLines reads back.
  for (std::size_t i = 0; i < MemoHeadlines.Lines().size(); ++i) {
    if (i > 0) joined += kLineMark;
    joined += MemoHeadlines.Lines()[i];
  }
  ini.WriteString(kSection, MemoHeadlines.Name(), joined);
}

void TFormProfileResultsPrintSetup::ShowModal() {
  // Runs the view's modal loop when one is set; otherwise it only shows the window and returns at
  // once.
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

}  // namespace corv
