/*
 * Tests the form that stores the current graphs of a single test as an HTML page in a folder under
 * the single-tests root, and opens stored pages in the browser. The fixture gives the graph
 * windows fake ports bound to TouchPainter, which writes a short text at each requested file name.
 * It builds a page writer with fixed figures, creates the root with CreateSingleTestsRoot and
 * hands the writer and the root to the form. The tests cover the fallback when the root cannot be
 * made, the overwrite question, browsing for a page and filling the folder name from the peer's
 * MAC.
 */
#include "results/form_store_single_test_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "results/fake_graph_ports.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

class TouchPainter final : public TGraphPainter {
 public:
  // Writes a few bytes at the requested name and reports success, so the page refers to files that
  // exist.
  bool SaveChartAsBitmap(const Form&, const std::string&, const std::string& fileName, std::string&) override {
    std::ofstream(fileName) << "bmp";
    return true;
  }
  bool SaveCanvasAsGif(const Form&, const std::string&, const std::string& fileName, std::string&) override {
    std::ofstream(fileName) << "gif";
    return true;
  }
};

class NoFigures final : public TSingleTestPageFigures {
 public:
  // Fixed delay and jitter figures make the page's numbers independent of any measurement.
  TDisplayedFigures TestDelays() const override { return {"1", "2", "3"}; }
  TDisplayedFigures TestJitter() const override { return {"4", "5", "6"}; }
};

class StoreSingleTestTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    graphs_.SetPorts(ports_.Ports(&painter_));
    writer_ = std::make_unique<TSingleTestPageWriter>(time_, graphs_, *log_, figures_, "Corv 1.0");
    // The root is made under dir_ and its path is handed to the form.
    root_ = CreateSingleTestsRoot(dir_.string() + "/");
    form_ = std::make_unique<TFormStoreSingleTestResultsToHTML>(services_, *writer_, root_);
  }
  void TearDown() override {
    form_.reset();
    // The form is released before the log is uninstalled.
    InstallProgramLog(nullptr);
    ServicesTest::TearDown();
  }

  std::unique_ptr<ProgramLog> log_;
  TGraphWindows graphs_{time_};
  FakeGraphPorts ports_{"10.0.0.1", 1};
  TouchPainter painter_;
  NoFigures figures_;
  std::unique_ptr<TSingleTestPageWriter> writer_;
  std::string root_;
  std::unique_ptr<TFormStoreSingleTestResultsToHTML> form_;
};

TEST_F(StoreSingleTestTest, TheRootIsMadeAtStartOrTheProgramFolderServes) {
  EXPECT_EQ(root_, dir_.string() + "/Results(Single_Tests)/");
  EXPECT_TRUE(fs::is_directory(root_));
  fs::create_directories(dir_ / "blocked");
  // A plain file already takes the root folder's name, so the root cannot be made and the given
  // folder itself is returned.
  WriteFile(TempPath("blocked/Results(Single_Tests)"), "a file");
  EXPECT_EQ(CreateSingleTestsRoot(TempPath("blocked/")), TempPath("blocked/"));
}

TEST_F(StoreSingleTestTest, WriteWebPageAsksBeforeOverwritingAndEnablesTheLastPage) {
  form_->Show();
  // Nothing has been written yet, so there is no last page to view.
  EXPECT_FALSE(form_->BtnViewLastResults.Enabled());
  form_->EditSaveWebDirName.SetText("site/a");
  form_->CheckBoxIncludeLog.SetChecked(true);
  // With the red-green graphic unchecked, no RecSeq picture appears. The percentage graph is still
  // stored as GIF and the distribution as BMP.
  form_->CheckBoxIncludeRedGreenGraphics.SetChecked(false);
  const std::string page = form_->BtnStoreResultsToHTMLClick();
  EXPECT_EQ(page, root_ + "site/a/RESULTS.HTML");
  const std::string text = ReadFile(page);
  EXPECT_NE(text.find("<H3> Graphical Results of single Corvameter Echo Test </H3>"), std::string::npos);
  EXPECT_NE(text.find("Written at: "), std::string::npos);
  EXPECT_NE(text.find("<H4> Log: </H4> <P>"), std::string::npos);
  EXPECT_NE(text.find("RecPerc0.GIF"), std::string::npos);
  EXPECT_EQ(text.find("RecSeq"), std::string::npos) << "unchecked";
  EXPECT_NE(text.find("DelayDistribution.BMP"), std::string::npos);
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_TRUE(form_->BtnViewLastResults.Enabled());

  // The page now exists, so the next store asks first. No returns an empty path and leaves the
  // file untouched.
  WriteFile(page, "kept");
  dialogs_.Answers.push_back(MsgResult::No);
  EXPECT_EQ(form_->BtnStoreResultsToHTMLClick(), "");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Overwrite last results ?");
  EXPECT_EQ(ReadFile(page), "kept");
  dialogs_.Answers.push_back(MsgResult::Yes);
  // Yes overwrites the page and returns its path again.
  EXPECT_EQ(form_->BtnStoreResultsToHTMLClick(), page);
  EXPECT_NE(ReadFile(page), "kept");

  form_->BtnViewLastResults.Click();
  EXPECT_EQ(browser_.Opened, std::vector<std::string>{page});
}

TEST_F(StoreSingleTestTest, ViewThisPageFollowsTheFolderAndBrowseTakesTheLastFolderName) {
  fs::create_directories(root_ + "PC7");
  WriteFile(root_ + "PC7/RESULTS.HTML", "page");
  // PC6 has no RESULTS.HTML, so viewing is disabled.
  form_->EditReadWebDirName.SetText("PC6");
  EXPECT_FALSE(form_->BtnViewResultsHTML.Enabled());

  // The file dialog opens at the root with the page's fixed name and filter; the name of the
  // chosen file's folder goes into the field.
  dialogs_.FileAnswers.push_back(root_ + "PC7/RESULTS.HTML");
  form_->BtnBrowse.Click();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.FileDialogs[0].Filter, "Corvameter HTML Results|RESULTS.HTML");
  EXPECT_EQ(dialogs_.FileDialogs[0].FileName, "RESULTS.HTML");
  EXPECT_EQ(dialogs_.FileDialogs[0].InitialDir, root_);
  EXPECT_EQ(form_->EditReadWebDirName.Text(), "PC7");
  EXPECT_TRUE(form_->BtnViewResultsHTML.Enabled());
  form_->BtnViewResultsHTML.Click();
  EXPECT_EQ(browser_.Opened, std::vector<std::string>{root_ + "PC7/RESULTS.HTML"});
}

TEST_F(StoreSingleTestTest, ThePeerMacFillsOnlyEmptyFoldersAndLeavingTheFieldMakesTheFolder) {
  // PeerMacText only fills an empty save field; the read field keeps "mine".
  form_->PeerMacText = [] { return std::string("00105A112233"); };
  form_->EditReadWebDirName.SetText("mine");
  form_->Show();
  EXPECT_EQ(form_->EditSaveWebDirName.Text(), "00105A112233");
  EXPECT_EQ(form_->EditReadWebDirName.Text(), "mine");
  form_->Hide();

  // An empty peer MAC leaves the empty field empty.
  form_->PeerMacText = [] { return std::string(); };
  form_->EditSaveWebDirName.SetText("");
  form_->Show();
  EXPECT_EQ(form_->EditSaveWebDirName.Text(), "") << "no peer, nothing filled";

  // Leaving the field drops the trailing backslash and creates that folder under the root.
  form_->EditSaveWebDirName.SetText("new\\");
  form_->EditSaveWebDirNameExit();
  EXPECT_EQ(form_->EditSaveWebDirName.Text(), "new");
  EXPECT_TRUE(fs::is_directory(root_ + "new"));
  EXPECT_EQ(form_->HelpAnchor(), "#StoreToHTML");
}

}  // namespace
}  // namespace corv::testing
