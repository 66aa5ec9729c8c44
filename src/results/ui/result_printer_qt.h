#pragma once
// The printout of the results table with Qt Print Support: the shown columns, cells in
// their colours when asked, the title lines centred at the top of the first page, and
// page breaks that repeat the header row. The page settings chosen are kept for the
// following printouts.
//
// Window thread only.
#include <memory>

#include "results/result_printer.h"
#include "results/result_table.h"

class QPrinter;

namespace corv {

class ResultPrinterQt final : public TResultPrinter {
 public:
  // table must outlive the printer. headless: nobody can be asked (no dialogs shown).
  ResultPrinterQt(TResultTable& table, bool headless);
  ~ResultPrinterQt() override;

  void PrintSettings() override;
  void PrintPreview(const TResultPrintJob& job) override;
  bool HasPrinter() const override;
  bool Headless() const override { return headless_; }
  bool Print(const TResultPrintJob& job, std::string& error) override;
  bool PrintToPdf(const TResultPrintJob& job, const std::string& path, std::string& error) override;

  // Draws the printout on printer; the number of pages drawn (0 when it could not).
  int Render(QPrinter& printer, const TResultPrintJob& job);
  // Pages drawn by the last Render (also for the preview).
  int LastPageCount() const { return lastPages_; }

 private:
  TResultTable& table_;
  bool headless_;
  std::unique_ptr<QPrinter> printer_;
  int lastPages_ = 0;
};

}  // namespace corv
