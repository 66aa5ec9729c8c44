// The network configuration window's own help page: it is shipped beside the manual, its
// tags nest, every link leads to an anchor that exists (in the page or in the manual),
// each topic of the window has its section, and the manual links to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"

namespace corv {
namespace {

namespace fs = std::filesystem;

fs::path HelpDir() {
  return fs::path(CORV_SOURCE_DIR) / "resources" / "HELP";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One tag as the scanner sees it. Offset is the byte position of its "<" and is used only to place
// failure messages.
struct Tag {
  std::string Name;  // as written, without "/"
  bool Closing = false;
  std::map<std::string, std::string> Attributes;  // upper-case name -> value as written
  std::size_t Offset = 0;
};

// The tags of a page, comments and declarations left out. Attribute values are taken
// between double quotes.
std::vector<Tag> Tags(const std::string& html) {
  // Each "<" is read up to the next ">". The tag name keeps its case, so the nesting test can
  // demand upper case. Attribute names are upper-cased, so lookups need only one spelling, and an
  // attribute without a quoted value is stored with an empty value.
  std::vector<Tag> tags;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string::npos) {
    // A comment is skipped to its "-->", or to the end of the page if it is never closed.
    if (html.compare(pos, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", pos);
      pos = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    const std::size_t end = html.find('>', pos);
    // A "<" with no ">" after it ends the scan.
    if (end == std::string::npos) break;
    const std::string inside = html.substr(pos + 1, end - pos - 1);
    const std::size_t offset = pos;
    pos = end + 1;
    // Empty "<>" and anything starting with "!", such as a doctype, yield no tag.
    if (inside.empty() || inside[0] == '!') continue;
    Tag tag;
    tag.Offset = offset;
    std::size_t i = 0;
    // A leading "/" marks a closing tag, and the name, letters and digits as written, starts after
    // it.
    if (inside[0] == '/') {
      tag.Closing = true;
      i = 1;
    }
    while (i < inside.size() && std::isalnum(static_cast<unsigned char>(inside[i]))) tag.Name += inside[i++];
    while (i < inside.size()) {
      while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
      std::string name;
      while (i < inside.size() && inside[i] != '=' && !std::isspace(static_cast<unsigned char>(inside[i]))) {
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(inside[i++])));
      }
      std::string value;
      // A value is read only in the form ="..." up to the next quote. Without a closing quote the
      // rest of the tag is taken, e.g. HREF="#Top gives #Top.
      if (i < inside.size() && inside[i] == '=' && i + 1 < inside.size() && inside[i + 1] == '"') {
        const std::size_t close = inside.find('"', i + 2);
        value = inside.substr(i + 2, close == std::string::npos ? std::string::npos : close - i - 2);
        i = close == std::string::npos ? inside.size() : close + 1;
      }
      // An attribute written twice keeps its last value.
      if (!name.empty()) tag.Attributes[name] = value;
    }
    tags.push_back(std::move(tag));
  }
  return tags;
}

// Counts each NAME of an opening A tag, so an anchor defined twice shows a count of 2.
std::map<std::string, int> Anchors(const std::vector<Tag>& tags) {
  std::map<std::string, int> anchors;
  for (const Tag& t : tags) {
    if (!t.Closing && t.Name == "A" && t.Attributes.count("NAME")) ++anchors[t.Attributes.at("NAME")];
  }
  return anchors;
}

std::vector<std::string> Links(const std::vector<Tag>& tags) {
  std::vector<std::string> links;
  for (const Tag& t : tags) {
    if (!t.Closing && t.Name == "A" && t.Attributes.count("HREF")) links.push_back(t.Attributes.at("HREF"));
  }
  return links;
}

// Both files are looked for in HelpDir, and link file names are compared with these exactly.
constexpr const char* kPage = "networkconfig-E.htm";
constexpr const char* kManual = "Corv-E.htm";

class NetworkConfigHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(HelpDir() / kPage)) << HelpDir() / kPage;
    html_ = ReadAll(HelpDir() / kPage);
    tags_ = Tags(html_);
    ASSERT_FALSE(tags_.empty());
    manualTags_ = Tags(ReadAll(HelpDir() / kManual));
    ASSERT_FALSE(manualTags_.empty());
  }

  std::string html_;
  std::vector<Tag> tags_;
  std::vector<Tag> manualTags_;
};

// Keeps a stack of open tags, and each closing tag must match the one on top. In <B><I></B>, for
// example, the check fails at </B> because <I> is on top.
TEST_F(NetworkConfigHelpTest, TagsAreUpperCaseAndNest) {
  // Elements that have no end tag.
  const std::set<std::string> empty{"META", "BR", "HR"};
  std::vector<const Tag*> open;
  for (const Tag& t : tags_) {
    ASSERT_FALSE(t.Name.empty()) << "a tag without name at " << t.Offset;
    EXPECT_EQ(t.Name, UpperAscii(t.Name)) << "<" << t.Name << "> at " << t.Offset;
    if (empty.count(t.Name)) continue;
    if (!t.Closing) {
      open.push_back(&t);
      continue;
    }
    ASSERT_FALSE(open.empty()) << "</" << t.Name << "> at " << t.Offset << " closes nothing";
    ASSERT_EQ(open.back()->Name, t.Name) << "</" << t.Name << "> at " << t.Offset << " closes <" << open.back()->Name
                                         << "> of " << open.back()->Offset;
    open.pop_back();
  }
  // The streamed message, which calls open.back(), is only built when the expectation fails, that
  // is, when open is not empty.
  EXPECT_TRUE(open.empty()) << "<" << open.back()->Name << "> at " << open.back()->Offset << " is never closed";
}

TEST_F(NetworkConfigHelpTest, EveryLinkLeadsToAnAnchorThatExists) {
  const std::map<std::string, int> own = Anchors(tags_);
  const std::map<std::string, int> manual = Anchors(manualTags_);
  // The page's anchors must be unique, or a link to them would not say which one it means.
  for (const auto& [name, count] : own) EXPECT_EQ(count, 1) << "<A NAME=\"" << name << "\">";
  const std::vector<std::string> links = Links(tags_);
  ASSERT_FALSE(links.empty());
  bool toManual = false;
  for (const std::string& link : links) {
    // A link splits at its first "#" into file and anchor. "#Buttons" gives an empty file and the
    // anchor Buttons, and "Corv-E.htm" alone gives the manual with no anchor, which is accepted.
    const std::size_t hash = link.find('#');
    const std::string file = link.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : link.substr(hash + 1);
    if (file.empty()) {
      EXPECT_EQ(own.count(anchor), 1u) << "HREF=\"" << link << "\"";
    } else if (file == kManual) {
      toManual = true;
      if (!anchor.empty()) {
        EXPECT_EQ(manual.count(anchor), 1u) << "HREF=\"" << link << "\"";
      }
    } else {
      ADD_FAILURE() << "HREF=\"" << link << "\" leads outside the shipped help";
    }
  }
  // At least one link must go to the manual, with or without an anchor.
  EXPECT_TRUE(toManual) << "the page does not lead back to the manual";
}

TEST_F(NetworkConfigHelpTest, EveryTopicOfTheWindowHasItsSection) {
  const std::map<std::string, int> own = Anchors(tags_);
  // Each topic needs exactly one anchor, and the names are matched with exact case.
  for (const char* topic :
       {"Adapter", "OwnAddresses", "GatewayDns", "StatusLamp", "Histories", "Buttons", "AtStart", "Headless"}) {
    EXPECT_EQ(own.count(topic), 1u) << "<A NAME=\"" << topic << "\">";
  }
  // The texts the window shows are quoted as it shows them (a line break in the page's
  // source is a blank to the reader).
  std::string text;
  // Runs of spaces, tabs and line breaks collapse to one space and leading ones are dropped, so
  // "has been\r\n  changed" reads as "has been changed" for the quotes below.
  for (const char c : html_) {
    const bool blank = std::isspace(static_cast<unsigned char>(c));
    if (!blank || text.empty() || text.back() != ' ') text += blank ? ' ' : c;
  }
  // These are the texts the window itself shows, matched case for case in the collapsed text.
  for (const char* quoted : {"Network and IP-configuration has been changed !",
                             "The network and IP-configuration has been initialized. Please check your settings !",
                             "The selected network interface has no IP binding in the operating system.",
                             "Gateway IP-Address doesn\u00B4t correspond with Windows IP-configuration !",
                             "Unable to resolve MAC-address.", "--adapter"}) {
    EXPECT_NE(text.find(quoted), std::string::npos) << quoted;
  }
}

TEST_F(NetworkConfigHelpTest, NeedsNothingFromOutside) {
  EXPECT_TRUE(IsValidUtf8(html_));
  const std::string upper = UpperAscii(html_);
  // Besides the tags and attributes that load other files, "HTTP:" and "HTTPS:" are refused, so
  // not even a plain link points to the network. UpperAscii makes the search ignore case.
  for (const char* forbidden :
       {"<SCRIPT", "<IMG", "<LINK", "<IFRAME", "<OBJECT", "<EMBED", " SRC=", "URL(", "@IMPORT", "HTTP:", "HTTPS:"}) {
    EXPECT_EQ(upper.find(forbidden), std::string::npos) << forbidden;
  }
}

TEST_F(NetworkConfigHelpTest, TheManualLinksToThePage) {
  const std::vector<std::string> links = Links(manualTags_);
  // A manual link counts when the part before "#" is the page name exactly, so both
  // "networkconfig-E.htm" and "networkconfig-E.htm#Adapter" qualify.
  EXPECT_NE(
      std::find_if(links.begin(), links.end(), [](const std::string& l) { return l.substr(0, l.find('#')) == kPage; }),
      links.end());
}

}  // namespace
}  // namespace corv
