#pragma once
// The drawing of a printout of the results table: the results windows decide what is
// printed (the title lines, colours or not, the shown columns of the table), and a ui
// class draws it on a printer, a preview or a PDF file. Tests give a fake that records
// the jobs.
//
// Window thread only.
#include <string>
#include <vector>

namespace corv {

struct TResultPrintJob {
  // Printed centred at the top of the first page.
  std::vector<std::string> Title;
  // Cells get the colours of the table's colouring rules.
  bool UseColors = true;
  // Date and time in the page's corner.
  bool PrintDateTime = false;
};

class TResultPrinter {
 public:
  virtual ~TResultPrinter() = default;
  // The page settings dialog (orientation, margins, ...); what is chosen is kept for
  // the following printouts.
  virtual void PrintSettings() = 0;
  virtual void PrintPreview(const TResultPrintJob& job) = 0;
  // Whether the station has a printer; without one the printout goes to a PDF file.
  virtual bool HasPrinter() const = 0;
  // Whether nobody can be asked for a file name (a headless station): the PDF file is
  // then written beside the results page.
  virtual bool Headless() const = 0;
  // The printer dialog, then the printout; false when cancelled or failed (error says
  // why, empty when cancelled).
  virtual bool Print(const TResultPrintJob& job, std::string& error) = 0;
  // The printout as a PDF file; false with the reason.
  virtual bool PrintToPdf(const TResultPrintJob& job, const std::string& path, std::string& error) = 0;
};

}  // namespace corv
