// The results windows on screen: the table with its colours, hints, footer and the
// empty-table text, a screenshot of it; the column chooser hiding a column in the view
// but not in the CSV; the print preview; and a printout written as a PDF file, read
// back with pdftotext (pages, header on every page, title) and pdftoppm (colours).
#include "results/ui/form_profile_results_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "common/ui/form_binder.h"
#include "results/program_log.h"
#include "results/result_csv.h"
#include "results/result_file_names.h"
#include "results/result_fixture.h"
#include "results/results_window_fixture.h"
#include "results/ui/result_printer_qt.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Runs an external tool and waits up to 60 s for it. A timeout or a non-zero exit is recorded as a
// test failure, but the standard output is still returned, so callers go on with whatever text
// there is.
QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Counts pixels that match a colour exactly, comparing only the low 24 bits so alpha is ignored;
// e.g. an opaque 0xFF67FA54 matches 0x67FA54. Blended edge pixels do not match, so counts only
// cover solid fills.
int PixelsOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

// Holds a results form filled with the site run, its main view, and the column chooser and print
// setup views parented to that view. It also holds a non-headless Qt printer that the form prints
// through.
class ResultsViewsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    programLog_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(programLog_.get());
    settings_.ProfileResultsDirectory = dir_.string() + "/Profiles/Results";
    store_ = std::make_unique<FileSettingsAccess>(TempPath("CORV.INI"));
    form_ = std::make_unique<TFormProfileResults>(services_, limits_, settings_, status_, *store_, "Corv 1.0");
    form_->Table.SetDecimalSeparator('.');
    FillSiteRun(form_->Table);
    view_ = std::make_unique<FormProfileResultsView>(*form_);
    customize_ = std::make_unique<FormCustomizeResultGridView>(form_->CustomizeForm, view_.get());
    printSetup_ = std::make_unique<FormProfileResultsPrintSetupView>(form_->PrintSetupForm, view_.get());
    printer_ = std::make_unique<ResultPrinterQt>(form_->Table, false);
    form_->SetPrinter(printer_.get());
  }
  // The printer is taken off the form before anything is destroyed, so the form never points at a
  // freed printer; the child views go before their parent view and before the form they show.
  void TearDown() override {
    form_->SetPrinter(nullptr);
    printSetup_.reset();
    customize_.reset();
    view_.reset();
    form_.reset();
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }
  // More tests than fit on a page, each a copy of the site run's three.
  void FillManyTests(int copies) {
    // Keeps row 0 and the summary row and puts between them `copies` repetitions of rows 1 to 3,
    // with column 0 renumbered as i*3+r; e.g. copies 30 gives tests 1 to 90. Averages are
    // recalculated so the summary follows the new rows.
    std::vector<TResultCells> rows{form_->Table.Row(0)};
    for (int i = 0; i < copies; ++i) {
      for (int r = 1; r <= 3; ++r) {
        TResultCells cells = form_->Table.Row(r);
        cells[0] = std::to_string(i * 3 + r);
        rows.push_back(cells);
      }
    }
    rows.push_back(form_->Table.Row(form_->Table.SummaryRow()));
    form_->Table.SetRows(rows);
    form_->CalculateAverages();
  }

  std::unique_ptr<ProgramLog> programLog_;
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  NoStatus status_;
  std::unique_ptr<FileSettingsAccess> store_;
  std::unique_ptr<TFormProfileResults> form_;
  std::unique_ptr<FormProfileResultsView> view_;
  std::unique_ptr<FormCustomizeResultGridView> customize_;
  std::unique_ptr<FormProfileResultsPrintSetupView> printSetup_;
  std::unique_ptr<ResultPrinterQt> printer_;
};

TEST_F(ResultsViewsTest, TheTableShowsColoursHintsAndTheSummaryAsFooter) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();
  form_->Show();
  QApplication::processEvents();
  QTableView& table = view_->Table();
  QTableView& footer = view_->Footer();
  ASSERT_EQ(table.model()->rowCount(), 3);
  ASSERT_EQ(footer.model()->rowCount(), 1);
  EXPECT_EQ(footer.model()->index(0, 0).data().toString(), "All");
  EXPECT_EQ(table.model()->headerData(14, Qt::Horizontal).toString(), "Loss %");
  EXPECT_EQ(table.model()->headerData(26, Qt::Horizontal).toString(), "Bc.-Loss\n\"Cisco 7960\"");
  EXPECT_EQ(table.model()->index(0, 10).data(Qt::BackgroundRole).value<QColor>(), QColor(0x67, 0xFA, 0x54));
  EXPECT_EQ(table.model()->index(1, 10).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x74, 0x6D));
  EXPECT_EQ(table.model()->index(1, 10).data().toString(), "Completed. Delay!") << "marks once displayed";
  EXPECT_EQ(table.model()->index(1, 10).data(Qt::ToolTipRole).toString(), "Average packet delay exceeded! ");
  EXPECT_EQ(table.model()->index(2, 10).data(Qt::ToolTipRole).toString(), "Test not completed: No packet rcvd.");
  // Only the comment column 11 takes edits; the result column 10 stays read-only.
  EXPECT_TRUE(table.model()->flags(table.model()->index(0, 11)) & Qt::ItemIsEditable);
  EXPECT_FALSE(table.model()->flags(table.model()->index(0, 10)) & Qt::ItemIsEditable);
  // Typed into the comment cell, the text reaches the table.
  EXPECT_TRUE(table.model()->setData(table.model()->index(0, 11), QStringLiteral("rack 4")));
  // Cell takes the column first; view row 0 is table row 1, because table row 0 is not shown as a
  // view row.
  EXPECT_EQ(form_->Table.Cell(11, 1), "rack 4");

  // The shown columns are the site run's choice.
  EXPECT_FALSE(table.isColumnHidden(2));
  EXPECT_TRUE(table.isColumnHidden(1));
  EXPECT_TRUE(footer.isColumnHidden(1));
  // Emitting sectionClicked directly sorts without a mouse event; afterwards the first test row
  // holds test number 3.
  table.horizontalHeader()->sectionClicked(18);  // sorts by average delay
  EXPECT_EQ(form_->Table.Cell(0, 1), "3");

  // A click on the client's anchor opens its page beside the run's results page.
  const QRect client = table.visualRect(table.model()->index(2, TResultRow::ClientAddress));
  // The click lands 8 px from the cell's left edge at its vertical centre; the fake browser
  // records the page it was asked to open.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(client.left() + 8, client.center().y()));
  ASSERT_EQ(browser_.Opened.size(), 1u);
  EXPECT_EQ(browser_.Opened[0], FolderPart(form_->GetResultsFileName()) + "2006-03-15-143012 - Site1-2.htm");

  const QImage shot = view_->grab().toImage();
  const std::string picture = std::string(CORV_BUILD_DIR) + "/results_window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(picture)));
  // More than 50 pixels of each colour are required, so a few stray pixels of the same shade
  // cannot pass on their own.
  EXPECT_GT(PixelsOf(shot, 0x67FA54), 50) << "passed cells in green";
  EXPECT_GT(PixelsOf(shot, 0xFF346B), 50) << "the incomplete result";

  // Resetting to an empty run replaces the table with the empty-table label.
  form_->ResetResults("Site 2", "", {});
  QApplication::processEvents();
  auto* empty = view_->findChild<QLabel*>(QStringLiteral("LblEmptyTable"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), "Table of test results is empty.");
  EXPECT_FALSE(table.isVisible());
}

TEST_F(ResultsViewsTest, TheColumnChooserHidesAColumnInTheViewButNotInTheCsv) {
  EXPECT_TRUE(customize_->Binder().Unbound().isEmpty()) << customize_->Binder().Unbound().join(u',').toStdString();
  form_->Show();
  // The chooser is modal, so its clicks are queued with a zero timer and run inside the dialog's
  // loop that the Customize click starts. BtnSelectDefault comes first, so unchecking the client
  // box is the only change from the defaults.
  QTimer::singleShot(0, [this] {
    auto* box = customize_->findChild<QCheckBox*>(QStringLiteral("CheckBoxColTestClientAddr"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Client Address or Name");
    customize_->findChild<QPushButton*>(QStringLiteral("BtnSelectDefault"))->click();
    box->click();  // off
    customize_->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
  });
  view_->findChild<QPushButton*>(QStringLiteral("BtnCustomize"))->click();  // modal until OK
  EXPECT_FALSE(customize_->isVisible());
  EXPECT_TRUE(view_->Table().isColumnHidden(TResultRow::ClientAddress));
  EXPECT_FALSE(view_->Table().isColumnHidden(TResultRow::BroadcastsMaxPerSec)) << "a default column";

  std::string error;
  // Saving to chosen.htm also writes chosen.CSV beside it. That file is read back to show the
  // client address column is still written while hidden in the view.
  ASSERT_TRUE(form_->Files.SaveResultsCsv(TempPath("chosen.htm"), error)) << error;
  std::vector<TResultCells> rows;
  ASSERT_TRUE(ParseResultsCsv(ReadFile(TempPath("chosen.CSV")), rows, error)) << error;
  EXPECT_EQ(rows[1][TResultRow::ClientAddress], "10.0.0.20");
  EXPECT_TRUE(view_->Table().isColumnHidden(TResultRow::ClientAddress));
}

TEST_F(ResultsViewsTest, ThePrintPreviewDrawsThePrintout) {
  // The headlines' editor is kept in step by the view itself, both ways.
  EXPECT_EQ(printSetup_->Binder().Unbound(), QStringList{QStringLiteral("MemoHeadlines")});
  FillManyTests(30);
  form_->Show();
  bool previewSeen = false;
  // The outer timer fires once the print setup's modal loop runs. Inside it, a 500 ms timer is
  // armed before the preview click, because that click blocks in the preview dialog until the
  // timer closes it with done(0).
  QTimer::singleShot(0, [this, &previewSeen] {
    QTimer::singleShot(500, [&previewSeen] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        previewSeen = dialog->inherits("QPrintPreviewDialog");
        dialog->done(0);
      }
    });
    auto* editor = printSetup_->findChild<QPlainTextEdit*>(QStringLiteral("MemoHeadlinesEditor"));
    ASSERT_NE(editor, nullptr);
    // Before editing, the headlines begin with the product name, a blank line and the test time.
    EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("Corv 1.0\n\nTest Time: ")));
    editor->setPlainText(QStringLiteral("Typed line\nSecond"));
    printSetup_->findChild<QPushButton*>(QStringLiteral("BtnPrintPreview"))->click();
    // The typed line was printed below the product line and a blank, and shows so.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Corv 1.0\n\nTyped line\nSecond"));
    printSetup_->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
  });
  // BtnPrint opens the print setup modally; the queued lambda drives it and its OK ends it, so by
  // the next line the preview has been shown and closed.
  view_->findChild<QPushButton*>(QStringLiteral("BtnPrint"))->click();
  EXPECT_TRUE(previewSeen);
  // 30 copies make 90 tests, which must spread over at least two pages.
  EXPECT_GE(printer_->LastPageCount(), 2);
  EXPECT_FALSE(printSetup_->isVisible());
}

TEST_F(ResultsViewsTest, APrintoutToPdfHasPagesTheHeaderOnEachAndTheColours) {
  FillManyTests(30);  // 90 tests: more than one page
  form_->PrintSetupForm.Show();
  const std::string coloured = std::string(CORV_BUILD_DIR) + "/results_printout.pdf";
  const std::string plain = TempPath("plain.pdf");
  std::string error;
  form_->PrintSetupForm.NormalizeHeadlines();
  ASSERT_TRUE(printer_->PrintToPdf(form_->PrintSetupForm.Job(), coloured, error)) << error;
  const int pages = printer_->LastPageCount();
  ASSERT_GE(pages, 2);
  // The same job is printed again with colours off, giving the plain page that is compared at the
  // end.
  form_->PrintSetupForm.CheckBoxUseColors.SetChecked(false);
  ASSERT_TRUE(printer_->PrintToPdf(form_->PrintSetupForm.Job(), plain, error)) << error;

  const QString info = RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(coloured)});
  // The page count in pdfinfo's output must agree with the count the printer reported.
  const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  ASSERT_TRUE(count.hasMatch()) << info.toStdString();
  EXPECT_EQ(count.captured(1).toInt(), pages);
  for (int page = 1; page <= pages; ++page) {
    const QString text =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                 QString::number(page), QString::fromStdString(coloured), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Client Address"))) << "page " << page;
    EXPECT_TRUE(text.contains(QStringLiteral("Loss %"))) << "page " << page;
    // The sequence title is expected on page 1 only, while the column titles repeat on every page.
    EXPECT_EQ(text.contains(QStringLiteral("Name of Test-Sequence: Site 1")), page == 1) << "page " << page;
  }

  const std::string picture = std::string(CORV_BUILD_DIR) + "/results_printout";
  // Only page 1 of each PDF is rendered, at 60 dpi; -singlefile drops the page suffix, so the
  // output is the given name plus .png.
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
           QString::fromStdString(coloured), QString::fromStdString(picture)});
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
           QString::fromStdString(plain), QString::fromStdString(TempPath("plain"))});
  const QImage colouredPage(QString::fromStdString(picture + ".png"));
  const QImage plainPage(QString::fromStdString(TempPath("plain.png")));
  ASSERT_FALSE(colouredPage.isNull());
  ASSERT_FALSE(plainPage.isNull());
  EXPECT_GT(PixelsOf(colouredPage, 0x67FA54), 100);
  // The coloured page needs over 100 pixels of the passed-result green; the plain page may have
  // none.
  EXPECT_EQ(PixelsOf(plainPage, 0x67FA54), 0);
}

}  // namespace
}  // namespace corv::testing

namespace corv::testing {
namespace {

// Runs only where no printer is found. There the print button writes a PDF named like the results
// file with a .pdf extension, and that PDF must carry the sequence title.
TEST_F(ResultsViewsTest, AHeadlessStationWithoutPrinterWritesThePdfBesideTheResultsPage) {
  ResultPrinterQt headless(form_->Table, true);
  if (headless.HasPrinter()) GTEST_SKIP() << "this station has a printer";
  form_->SetPrinter(&headless);
  form_->PrintSetupForm.Show();
  form_->PrintSetupForm.BtnPrintClick();  // the save dialog is cancelled: nobody to ask
  const std::string pdf = ChangeFileExt(form_->GetResultsFileName(), ".pdf");
  ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
  const QString text = RunTool(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Name of Test-Sequence: Site 1")));
  // The fixture's printer is put back before the local headless printer is destroyed at the end of
  // the test, so the form never keeps pointing at it.
  form_->SetPrinter(printer_.get());
}

}  // namespace
}  // namespace corv::testing
