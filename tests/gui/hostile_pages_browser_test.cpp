// The web pages of a sequence run, as a browser shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/report_console.h"
#include "app/sequence_pages_fixture.h"
#include "results/ui/graph_views.h"
#include "support/browser/browser_page.h"

namespace corv::testing {
namespace {

class HostilePagesTest : public SequencePagesTest {
 protected:
  void WindowsCreated() override {
    views_ = std::make_unique<GraphViews>(program_->GraphForms());
    program_->SetGraphPainter(views_.get());
  }
  void TearDown() override {
    CloseProgram();
    if (program_) program_->SetGraphPainter(nullptr);
    views_.reset();
    SequencePagesTest::TearDown();
  }

  std::unique_ptr<GraphViews> views_;
};
// A run whose outside texts are hostile markup (the customer name, the sequence's file
// name), with graphics and the report, as a reader's browser shows the pages: every
// graph shows as a picture, every link leads to a file of the run, nothing is blank,
// and the hostile texts stay text. Where CORV_SCREENSHOT_DIR names a folder, the screenshots
// are kept there and their paths printed.
TEST_F(HostilePagesTest, TheSingleTestPageAndTheReportShowHostileNamesAsText) {
  CORV_SKIP_WITHOUT_BROWSER();
  const std::string hostileCustomer = "<script>alert(1)</script>";
  const std::string hostileSequence = "\"><img src=x onerror=alert(1)>";
  sequenceFile_ = hostileSequence + ".nts";
  customer_ = hostileCustomer;
  RunSequence(Sequence());
  const std::string page = program_->SingleTestPageWriter().LastSingleTestPage();
  ASSERT_FALSE(page.empty());
  const TReportOutcome report = WriteReportOfResults(*program_, TFormReportConfig::kAllTests);
  ASSERT_TRUE(report.Error.empty()) << report.Error;

  for (const auto& [path, name] : {std::pair{page, "single-test-page"}, std::pair{report.Path, "report"}}) {
    SCOPED_TRACE(name);
    const BrowserPage shown(path);
    ASSERT_TRUE(shown.Opened()) << shown.Error();
    EXPECT_TRUE(shown.ImagesResolve());
    EXPECT_FALSE(shown.Dom().ImageSources.empty()) << "the graphs show as pictures";
    EXPECT_TRUE(shown.LinksResolve());
    EXPECT_TRUE(shown.NotBlank());
    EXPECT_TRUE(shown.ShowsAsText(hostileCustomer));
    EXPECT_TRUE(shown.ShowsAsText(hostileSequence));
    if (const char* folder = std::getenv("CORV_SCREENSHOT_DIR")) {
      const std::string kept = std::string(folder) + "/" + name + ".png";
      std::error_code ec;
      std::filesystem::copy_file(shown.ScreenshotPath(), kept, std::filesystem::copy_options::overwrite_existing, ec);
      std::printf("screenshot: %s%s\n", kept.c_str(), ec ? " (not copied)" : "");
    }
  }
}

}  // namespace
}  // namespace corv::testing
