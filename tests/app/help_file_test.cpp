// The shipped user's manual: every window's help key opens it at the window's anchor, so
// each of those anchors must be there exactly once, and the manual's own links must lead
// somewhere. It is read offline, so it must not reach out for anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/text.h"

namespace corv {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() {
  return fs::path(CORV_SOURCE_DIR);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The anchors the windows open the manual at: the help table of the windows, the pages of
// the settings window, and the windows whose sections the manual adds.
const std::vector<std::string>& WindowAnchors() {
  static const std::vector<std::string> anchors{
      "MainWindow",
      "Sender",
      "Receiver",
      "NetworkTests",
      "AddressScanner",
      "TestTypeEdit",
      "ModifyTestSequence",
      "GenerateSimpleTestSequence",
      "SelectEchoClients",
      "TestResults",
      "ReportConfig",
      "StoreToHTML",
      "IntervalGraphic",
      "IntervalGraphicJitter",
      "IntervalGraphicDelay",
      "RedGreenGraphic",
      "ConfigProfiles",
      "ConfigReceiver",
      "ConfigSender",
      "ConfigSQLExport",
      "ConfigEcho",
      "ConfigAlarms",
      "ConfigGraphicFormats",
      "ConfigGraphicDistribution",
      "ConfigConfigMisc",
      "Configuration",
      "ProgramLog",
      "InterfaceStatus",
      "TestWithEcho",
      "Mirrix",
      "About",
  };
  return anchors;
}

// The values of attribute (upper case, e.g. "NAME") of every tag named tag ("A"), found
// without regard to case; values are taken between double quotes as written.
std::vector<std::string> AttributeValues(const std::string& html, const std::string& tag,
                                         const std::string& attribute) {
  std::vector<std::string> values;
  const std::string upper = Upper(html);
  const std::string open = "<" + tag;
  for (std::size_t pos = upper.find(open); pos != std::string::npos; pos = upper.find(open, pos + 1)) {
    const std::size_t after = pos + open.size();
    if (after >= upper.size() || !std::isspace(static_cast<unsigned char>(upper[after]))) continue;
    const std::size_t end = upper.find('>', after);
    if (end == std::string::npos) break;
    const std::string inside = upper.substr(after, end - after);
    const std::string key = attribute + "=\"";
    for (std::size_t k = inside.find(key); k != std::string::npos; k = inside.find(key, k + 1)) {
      if (k > 0 && !std::isspace(static_cast<unsigned char>(inside[k - 1]))) continue;
      const std::size_t valueStart = after + k + key.size();
      const std::size_t valueEnd = html.find('"', valueStart);
      if (valueEnd == std::string::npos || valueEnd > end) break;
      values.push_back(html.substr(valueStart, valueEnd - valueStart));
    }
  }
  return values;
}

class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(path_)) << path_;
    html_ = ReadAll(path_);
    ASSERT_FALSE(html_.empty());
    for (const std::string& name : AttributeValues(html_, "A", "NAME")) ++anchors_[name];
  }

  const fs::path path_ = SourceRoot() / "resources" / "HELP" / "Corv-E.htm";
  std::string html_;
  std::map<std::string, int> anchors_;  // anchor name -> how often it is defined
};

TEST_F(HelpFileTest, EveryWindowHasItsAnchorExactlyOnce) {
  for (const std::string& name : WindowAnchors()) {
    const auto it = anchors_.find(name);
    const int count = it == anchors_.end() ? 0 : it->second;
    EXPECT_EQ(count, 1) << "<A NAME=\"" << name << "\">";
  }
}

TEST_F(HelpFileTest, AnchorNamesAreUnique) {
  for (const auto& [name, count] : anchors_) EXPECT_EQ(count, 1) << "<A NAME=\"" << name << "\">";
}

TEST_F(HelpFileTest, EveryLinkLeadsToAnAnchorOfTheFile) {
  const std::vector<std::string> links = AttributeValues(html_, "A", "HREF");
  ASSERT_FALSE(links.empty());
  for (const std::string& link : links) {
    // Links within the page, or to a page shipped beside it: the manual is opened from
    // the disk, often offline.
    ASSERT_FALSE(link.empty());
    if (link[0] == '#') {
      EXPECT_EQ(anchors_.count(link.substr(1)), 1u) << "HREF=\"" << link << "\"";
    } else {
      const std::string file = link.substr(0, link.find('#'));
      EXPECT_EQ(file.find_first_of("/\\:"), std::string::npos) << "HREF=\"" << link << "\"";
      EXPECT_TRUE(fs::is_regular_file(path_.parent_path() / file)) << "HREF=\"" << link << "\"";
    }
  }
}

TEST_F(HelpFileTest, NeedsNothingFromOutside) {
  EXPECT_TRUE(IsValidUtf8(html_));
  const std::string upper = Upper(html_);
  for (const char* forbidden :
       {"<SCRIPT", "<IMG", "<LINK", "<IFRAME", "<OBJECT", "<EMBED", " SRC=", "URL(", "@IMPORT"}) {
    EXPECT_EQ(upper.find(forbidden), std::string::npos) << forbidden;
  }
}

}  // namespace
}  // namespace corv
