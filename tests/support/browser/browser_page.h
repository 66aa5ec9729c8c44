#pragma once
// Our web pages as a reader's browser shows them: a local HTML file opened in headless
// Chromium, giving the document as the browser built it (serialised back to HTML) and a
// screenshot, with checks on what a reader gets: pictures that show, links that lead
// somewhere, a page that is not blank, and text that stays text.
//
// Chromium runs in a network namespace of its own with only loopback, so nothing a page
// asks for can leave the machine; page scripts are switched off (a hostile page must not
// stop the run with a dialog, and the checks judge the markup, not what scripts would do).
// Where no such namespace can be made, BrowserUnavailableReason() says why and the tests
// skip (CORV_SKIP_WITHOUT_BROWSER).
//
// Any thread; every page gets folders of its own, so tests may run in parallel.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corv::testing {

// Empty when Chromium can be run isolated here, else why not (no Chromium, no namespace).
std::string BrowserUnavailableReason();

#define CORV_SKIP_WITHOUT_BROWSER()                                                                 \
  do {                                                                                              \
    const std::string corvBrowserMissing = ::corv::testing::BrowserUnavailableReason();             \
    if (!corvBrowserMissing.empty()) GTEST_SKIP() << "no isolated browser: " << corvBrowserMissing; \
  } while (false)

// One element of a parsed page: lower-case tag and attribute names, attribute values and
// the text inside it with character references decoded.
struct HtmlElement {
  std::string Tag;
  std::map<std::string, std::string> Attributes;
  std::string Text;
};

// A tolerant reading of HTML (any case, unquoted or quoted attributes, unclosed tags).
struct HtmlDom {
  std::vector<HtmlElement> Elements;         // in document order
  std::vector<std::string> ImageSources;     // every <img src>, as written
  std::vector<std::string> LinkTargets;      // every <a href>, as written
  std::string BodyText;                      // the text of <body> (all text when there is none)
  bool HasScript = false;                    // a <script> element
  std::vector<std::string> EventAttributes;  // "tag attribute" for every on...= attribute
};
HtmlDom ParseHtml(const std::string& html);

// A page file opened in Chromium once: the document and a screenshot (1280 × 2000).
class BrowserPage {
 public:
  // Opens pagePath (a local file); Error() says what failed (with Chromium's messages).
  explicit BrowserPage(std::string pagePath);
  ~BrowserPage();
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  bool Opened() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& PagePath() const { return pagePath_; }
  const std::string& DomHtml() const { return domHtml_; }  // as Chromium serialised it
  const HtmlDom& Dom() const { return dom_; }
  const std::string& ScreenshotPath() const { return screenshotPath_; }  // PNG
  double SecondsTaken() const { return seconds_; }

  // Every <img> names, relative to the page, a file that ImageMagick's identify reads.
  ::testing::AssertionResult ImagesResolve() const;
  // Every link to a file names, relative to the page, one that exists; "#anchor" links
  // and web or mail links are not files; absolute paths and file: URLs fail (they do not
  // survive copying the folder).
  ::testing::AssertionResult LinksResolve() const;
  // The screenshot shows something: enough pixels differ from the background, in more
  // than two colours.
  ::testing::AssertionResult NotBlank() const;
  // hostile appears in the body as text, and nothing it would make as markup exists:
  // no script, no on...= attribute, none of its elements with its attributes or text.
  ::testing::AssertionResult ShowsAsText(const std::string& hostile) const;

 private:
  std::string pagePath_;
  std::string workDir_;
  std::string screenshotPath_;
  std::string domHtml_;
  HtmlDom dom_;
  std::string error_;
  double seconds_ = 0;
};

// The checks on their own, for a page and its document however they were obtained.
::testing::AssertionResult ImagesResolve(const std::string& pagePath, const HtmlDom& dom);
::testing::AssertionResult LinksResolve(const std::string& pagePath, const HtmlDom& dom);
::testing::AssertionResult ScreenshotNotBlank(const std::string& pngPath);
::testing::AssertionResult ShowsAsText(const HtmlDom& dom, const std::string& hostile);

}  // namespace corv::testing
