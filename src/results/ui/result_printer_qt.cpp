/*
 * Prints the results table through Qt Print Support. The page setup dialog, the preview, the
 * printer dialog and the PDF export all end in Render, which paints the shown columns onto
 * whichever QPrinter it is given. The owned QPrinter keeps the orientation, the margins and
 * whatever the setup dialog chose from one printout to the next, and the PDF export copies its
 * page layout. Every dialog path returns at once when headless, but PDF export does not, so it
 * still works without a user. Render stores its page count in lastPages_, and the preview updates
 * it too.
 */
#include "results/ui/result_printer_qt.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <vector>

#include "results/ui/result_table_model.h"

namespace corv {

namespace {

// The space between a cell's text and its border: half a millimetre.
constexpr int kPaddingParts = 50;  // of an inch

}  // namespace

ResultPrinterQt::ResultPrinterQt(TResultTable& table, bool headless)
    : table_(table), headless_(headless), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // A results table is wide: landscape unless the user chooses otherwise.
  printer_->setPageOrientation(QPageLayout::Landscape);
  // Margins are set and shown in millimetres.
  printer_->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

ResultPrinterQt::~ResultPrinterQt() = default;

bool ResultPrinterQt::HasPrinter() const {
  return !QPrinterInfo::availablePrinters().isEmpty();
}

void ResultPrinterQt::PrintSettings() {
  if (headless_) return;
  QPageSetupDialog dialog(printer_.get());
  dialog.exec();
}

void ResultPrinterQt::PrintPreview(const TResultPrintJob& job) {
  if (headless_) return;
  QPrintPreviewDialog preview(printer_.get());
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                   [this, &job](QPrinter* printer) { Render(*printer, job); });
  preview.exec();
}

bool ResultPrinterQt::Print(const TResultPrintJob& job, std::string& error) {
  if (headless_) return false;
  QPrintDialog dialog(printer_.get());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Render returns 0 only when the painter cannot begin on the printer. Once the painter has
  // begun, the count is at least 1.
  if (Render(*printer_, job) == 0) {
    error = "The results could not be printed on \"" + printer_->printerName().toStdString() + "\".";
    return false;
  }
  return true;
}

bool ResultPrinterQt::PrintToPdf(const TResultPrintJob& job, const std::string& path, std::string& error) {
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setPageLayout(printer_->pageLayout());
  pdf.setOutputFileName(QString::fromStdString(path));
  // Render can report pages while no file appears, so the file's existence is checked as well.
  if (Render(pdf, job) == 0 || !QFileInfo(QString::fromStdString(path)).isFile()) {
    error = "The file \"" + path + "\" cannot be written.";
    return false;
  }
  return true;
}

int ResultPrinterQt::Render(QPrinter& printer, const TResultPrintJob& job) {
  lastPages_ = 0;
  QPainter p;
  if (!p.begin(&printer)) return 0;

  // The cells as printed; working out the colours first appends the failure marks to
  // failed results, so that the text printed is the text coloured.
  std::vector<int> columns;
  for (int c = 0; c < kResultColumns; ++c) {
    if (table_.ShownColumns()[c]) columns.push_back(c);
  }
  const int rows = table_.RowCount();
  std::vector<std::vector<TResultColour>> colours(rows, std::vector<TResultColour>(kResultColumns));
  if (job.UseColors) {
    // Only the rows between the header (row 0) and SummaryRow are coloured, so the summary and any
    // rows after it print without colour.
    for (int r = 1; r < table_.SummaryRow(); ++r) {
      for (int c : columns) colours[r][c] = table_.GetResultCellColour(r, c);
    }
  }
  std::vector<std::vector<QString>> text(rows, std::vector<QString>(kResultColumns));
  for (int r = 0; r < rows; ++r) {
    for (int c : columns) text[r][c] = ResultCellPlainText(table_.Cell(c, r));
  }

  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(8);
  p.setFont(font);
  const QFontMetrics fm(p.font(), &printer);
  const int lineHeight = fm.height();
  // kPadding is resolution/50 pixels, but at least 2. At 1200 dpi that is 24 pixels.
  const int kPadding = std::max(2, printer.resolution() / kPaddingParts);
  std::vector<int> widths(kResultColumns, 0);
  int total = 0;
  for (int c : columns) {
    for (int r = 0; r < rows; ++r) {
      for (const QString& line : text[r][c].split(QLatin1Char('\n'))) {
        // Each column is as wide as its widest line over all rows, the title row included, plus
        // padding on both sides. Cells with several lines are measured line by line.
        widths[c] = std::max(widths[c], fm.horizontalAdvance(line) + 2 * kPadding);
      }
    }
    total += widths[c];
  }

  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // A table wider than the page is drawn smaller, never cut.
  const double scale = total > page.width() && total > 0 ? static_cast<double>(page.width()) / total : 1.0;
  p.scale(scale, scale);
  // Because the painter is scaled, the page size is converted into table units. With a
  // 9000-pixel-wide page and a 12000-pixel table, the scale is 0.75 and the usable width becomes
  // 12000, so the table fills the width exactly.
  const int pageWidth = static_cast<int>(page.width() / scale);
  const int pageHeight = static_cast<int>(page.height() / scale);
  const int tableWidth = std::min(total, pageWidth);

  const auto rowHeight = [&](int r) {
    int lines = 1;
    for (int c : columns) lines = std::max<int>(lines, text[r][c].count(QLatin1Char('\n')) + 1);
    // The header row always has room for at least two lines, so a title broken in two does not
    // change the header's height.
    if (r == 0) lines = std::max(lines, 2);
    return lines * lineHeight + kPadding;
  };
  // This space at the foot of each page is kept free for the date line; rows stop above it.
  const auto footerHeight = job.PrintDateTime ? lineHeight + kPadding : 0;
  const auto drawRow = [&](int r, int y, bool header) {
    const int h = rowHeight(r);
    int x = 0;
    for (int c : columns) {
      const QRect cell(x, y, widths[c], h);
      if (header) {
        p.fillRect(cell, QColor(0xEC, 0xE9, 0xD8));
      } else if (colours[r][c]) {
        // An empty TResultColour leaves the cell unfilled, and only its border and text are drawn.
        p.fillRect(cell, QColor(static_cast<QRgb>(*colours[r][c])));
      }
      p.drawRect(cell);
      p.drawText(cell.adjusted(kPadding, kPadding / 2, -kPadding, 0),
                 (header ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop, text[r][c]);
      x += widths[c];
    }
    return h;
  };
  const auto drawDateTime = [&] {
    if (!job.PrintDateTime) return;
    p.drawText(QRect(0, pageHeight - lineHeight, pageWidth, lineHeight), Qt::AlignRight,
               QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
  };

  int y = 0;
  QFont titleFont = font;
  titleFont.setPointSizeF(10);
  p.setFont(titleFont);
  const int titleHeight = QFontMetrics(titleFont, &printer).height();
  for (const std::string& line : job.Title) {
    p.drawText(QRect(0, y, tableWidth, titleHeight), Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(line));
    y += titleHeight;
  }
  p.setFont(font);
  y += lineHeight / 2;
  // The title lines and header row are placed on the first page, so counting starts at 1 before
  // any data row is placed.
  lastPages_ = 1;
  y += drawRow(0, y, true);
  for (int r = 1; r < rows; ++r) {
    // A row that would reach into the footer space moves to a new page. That page begins with a
    // repeated header row, and the title lines are not repeated.
    if (y + rowHeight(r) > pageHeight - footerHeight) {
      drawDateTime();
      printer.newPage();
      ++lastPages_;
      y = 0;
      y += drawRow(0, y, true);
    }
    y += drawRow(r, y, false);
  }
  drawDateTime();
  p.end();
  return lastPages_;
}

}  // namespace corv
