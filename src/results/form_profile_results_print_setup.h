#pragma once
// The print setup of the results table (caption "Print Setup"): the headlines printed
// centred above the table, whether cells are printed in their colours, and the page
// settings, preview and printout, which a TResultPrinter draws. A station without a
// printer prints into a PDF file.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/form.h"
#include "common/services.h"
#include "results/result_printer.h"
#include "results/result_table.h"
#include "results/settings_file_access.h"

namespace corv {

class TFormProfileResultsPrintSetup final : public Form {
 public:
  static constexpr const char* kSection = "FormProfileResultsPrintSetup";

  // Everything given must outlive the window. productLine heads the printout;
  // resultsFileName names the run's results page (a PDF printout goes beside it).
  TFormProfileResultsPrintSetup(const Services& services, TResultTable& table, TSettingsFileAccess& store,
                                std::string productLine, std::function<std::string()> resultsFileName);

  Label GroupBoxPrinting;
  Label LblHeadlines;
  Memo MemoHeadlines;
  CheckBox CheckBoxUseColors;
  Button BtnPrintSettings;
  Button BtnPrintPreview;
  Button BtnPrint;
  Button BtnOK;

  void BtnPrintSettingsClick();
  void BtnPrintPreviewClick();
  void BtnPrintClick();
  void BtnOKClick() { Hide(); }

  // The drawing; without one the three actions say that printing is not available.
  void SetPrinter(TResultPrinter* printer) { printer_ = printer; }
  // The headlines made fit for printing; they become the printout's title.
  void NormalizeHeadlines();
  TResultPrintJob Job() const;
  // The memo and check box from a settings file and into one.
  void LoadFrom(const IniFile& ini);
  void SaveTo(IniFile& ini) const;

  std::function<void()> RunModal;
  void ShowModal();

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  bool Ready();

  Services services_;
  TResultTable& table_;
  TSettingsFileAccess& store_;
  std::string productLine_;
  std::function<std::string()> resultsFileName_;
  TResultPrinter* printer_ = nullptr;
  bool printDateTime_ = true;
};

}  // namespace corv
