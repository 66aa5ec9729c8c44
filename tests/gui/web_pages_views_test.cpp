// The windows of the web pages on screen: every control bound, and a click on the
// widgets does what the model does (a single-test page written below the single-tests
// root, a report written beside the results).
#include "results/ui/web_pages_views.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "common/ui/form_binder.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "results/result_file_names.h"
#include "results/result_fixture.h"
#include "results/results_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Fixed figures let a single-test page be written without a run; each method returns three texts.
class FixedFigures final : public TSingleTestPageFigures {
 public:
  TDisplayedFigures TestDelays() const override { return {"1", "9", "4"}; }
  TDisplayedFigures TestJitter() const override { return {"0", "3", "1"}; }
};

class WebPagesViewsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Gets a trailing slash, since every folder below is joined to it by plain concatenation.
    programDir_ = dir_.string() + "/";
    programLog_ = std::make_unique<ProgramLog>(services_, programDir_);
    // The program log is installed for the fixture's lifetime and uninstalled in TearDown before
    // the base teardown runs.
    InstallProgramLog(programLog_.get());
    graphs_ = std::make_unique<TGraphWindows>(services_.clock);
    writer_ = std::make_unique<TSingleTestPageWriter>(services_.clock, *graphs_, *programLog_, figures_, "Corv 1.0");
    root_ = CreateSingleTestsRoot(programDir_);
    // The store window writes its pages below root_, the single-tests root made under the program
    // folder.
    store_ = std::make_unique<TFormStoreSingleTestResultsToHTML>(services_, *writer_, root_);
    settings_.ProfileResultsDirectory = programDir_ + "Profiles/Results";
    file_ = std::make_unique<FileSettingsAccess>(TempPath("CORV.INI"));
    results_ = std::make_unique<TFormProfileResults>(services_, limits_, settings_, status_, *file_, "Corv 1.0");
    // Fills the results table with a site run; the report test looks for its result summary.
    FillSiteRun(results_->Table);
    report_ = std::make_unique<TFormReportConfig>(services_, *results_, programDir_ + "ConfigFiles/");
    storeView_ = std::make_unique<FormStoreSingleTestResultsView>(*store_);
    reportView_ = std::make_unique<FormReportConfigView>(*report_);
  }
  void TearDown() override {
    // The views go first, then the models they refer to; programLog_ and file_ are left to member
    // destruction.
    reportView_.reset();
    storeView_.reset();
    report_.reset();
    results_.reset();
    store_.reset();
    writer_.reset();
    graphs_.reset();
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }
  template <typename W>
  W* Widget(QWidget& view, const char* name) {
    // A missing widget is recorded as a failure with its name, but null is still returned.
    auto* w = view.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  std::string programDir_;
  std::unique_ptr<ProgramLog> programLog_;
  std::unique_ptr<TGraphWindows> graphs_;
  FixedFigures figures_;
  std::unique_ptr<TSingleTestPageWriter> writer_;
  std::string root_;
  std::unique_ptr<TFormStoreSingleTestResultsToHTML> store_;
  // Declared before results_, which takes it by reference in SetUp.
  FakeTestTypeLimits limits_ = SiteLimits();
  TResultSettings settings_;
  NoStatus status_;
  std::unique_ptr<FileSettingsAccess> file_;
  std::unique_ptr<TFormProfileResults> results_;
  std::unique_ptr<TFormReportConfig> report_;
  std::unique_ptr<FormStoreSingleTestResultsView> storeView_;
  std::unique_ptr<FormReportConfigView> reportView_;
};

TEST_F(WebPagesViewsTest, TheStoreWindowWritesThePageTheUserAskedFor) {
  // The binder must leave no control of the store window unbound before any click is checked.
  EXPECT_TRUE(storeView_->Binder().Unbound().isEmpty()) << storeView_->Binder().Unbound().join(u',').toStdString();
  store_->Show();
  EXPECT_EQ(storeView_->windowTitle().toStdString(), "Corvameter Results in Web Pages");
  EXPECT_EQ(Widget<QCheckBox>(*storeView_, "CheckBoxIncludeLog")->text().toStdString(), "Text of Main Log");
  EXPECT_EQ(Widget<QPushButton>(*storeView_, "BtnBrowse")->toolTip().toStdString(), "Browse Direcories.");

  // The folder typed and left: a trailing separator goes, the folder is made.
  auto* saveDir = Widget<QLineEdit>(*storeView_, "EditSaveWebDirName");
  saveDir->setFocus();
  QTest::keyClicks(saveDir, "Site 7/");
  QTest::keyClick(saveDir, Qt::Key_Return);
  EXPECT_EQ(store_->EditSaveWebDirName.Text(), "Site 7");
  EXPECT_TRUE(fs::is_directory(root_ + "Site 7"));
  // The log box ticked in the view reaches the page's options.
  Widget<QCheckBox>(*storeView_, "CheckBoxIncludeLog")->click();
  EXPECT_TRUE(store_->Options().IncludeLog);

  // The page is written as RESULTS.HTML in the typed folder and the writer keeps it as the last
  // page; the Log heading is there because the log box was ticked.
  QTest::mouseClick(Widget<QPushButton>(*storeView_, "BtnStoreResultsToHTML"), Qt::LeftButton);
  const std::string page = root_ + "Site 7/RESULTS.HTML";
  ASSERT_TRUE(fs::exists(page));
  EXPECT_EQ(writer_->LastSingleTestPage(), page);
  EXPECT_NE(ReadFile(page).find("<H4> Log: </H4>"), std::string::npos);
  // Once a page exists, View Last Results is enabled and hands that page to the fixture's browser
  // exactly once.
  EXPECT_TRUE(Widget<QPushButton>(*storeView_, "BtnViewLastResults")->isEnabled());
  QTest::mouseClick(Widget<QPushButton>(*storeView_, "BtnViewLastResults"), Qt::LeftButton);
  ASSERT_EQ(browser_.Opened.size(), 1u);
  EXPECT_EQ(browser_.Opened[0], page);

  // OK hides the model and its view together.
  QTest::mouseClick(Widget<QPushButton>(*storeView_, "BtnOK"), Qt::LeftButton);
  EXPECT_FALSE(store_->Visible());
  EXPECT_FALSE(storeView_->isVisible());
}

TEST_F(WebPagesViewsTest, TheReportWindowWritesTheReportWithTheChosenGraphics) {
  EXPECT_TRUE(reportView_->Binder().Unbound().isEmpty()) << reportView_->Binder().Unbound().join(u',').toStdString();
  report_->Show();
  EXPECT_EQ(reportView_->windowTitle().toStdString(), "Configure HTML Report");
  auto* graphics = Widget<QGroupBox>(*reportView_, "RadioGroupIncludeGraphics");
  // The radio group's items are its QRadioButton children, three of them here.
  const QList<QRadioButton*> items = graphics->findChildren<QRadioButton*>();
  ASSERT_EQ(items.size(), 3);
  // Index 1 is the default; clicking item 0 gives the model kNoGraphics.
  EXPECT_TRUE(items[1]->isChecked()) << "the tests with negative results, by default";
  items[0]->click();
  EXPECT_EQ(report_->RadioGroupIncludeGraphics.ItemIndex(), TFormReportConfig::kNoGraphics);

  auto* name = Widget<QLineEdit>(*reportView_, "EditFilename");
  // With everything selected, the typed name replaces the name already in the box.
  name->selectAll();
  QTest::keyClicks(name, "Site.html");
  // The report's path is the results file's folder followed by the typed name, Site.html.
  EXPECT_EQ(report_->ReportFileName(), FolderPart(results_->GetResultsFileName()) + "Site.html");
  QTest::mouseClick(Widget<QPushButton>(*reportView_, "BtnGenerateHTMLReport"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(report_->ReportFileName()));
  EXPECT_EQ(report_->LastReport(), report_->ReportFileName());
  // The written report carries the summary of the run that FillSiteRun put into the table.
  EXPECT_NE(ReadFile(report_->LastReport()).find(results_->Table.Info.ResultSummary), std::string::npos);

  QTest::mouseClick(Widget<QPushButton>(*reportView_, "BtnClose"), Qt::LeftButton);
  EXPECT_FALSE(reportView_->isVisible());
}

}  // namespace
}  // namespace corv::testing
