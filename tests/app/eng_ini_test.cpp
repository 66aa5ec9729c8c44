// The shipped English language file: every vocabulary entry and every text of the
// network configuration window has an English text that fits where it is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "common/text.h"
#include "common/vocabulary.h"

namespace corv {
namespace {

namespace fs = std::filesystem;

// The macro CORV_SOURCE_DIR gives the root, so these tests check the file in the source tree's
// resources folder.
fs::path SourceRoot() {
  return fs::path(CORV_SOURCE_DIR);
}

std::string ShippedPath() {
  return (SourceRoot() / "resources" / "ENG.INI").string();
}

// Binary mode keeps every carriage return for the line-ending test. A file that cannot be read
// gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keys of the network configuration window's section "IPC": messages, the error
// kinds of the operating-system configuration reader, captions and hints.
const std::vector<std::string>& IpcKeys() {
  // The list is built once, on the first call. Keys are compared with exact case in
  // EveryNetworkConfigurationTextIsPresent, so "cmtFehleranzeigen" must be spelt so in the file.
  static const std::vector<std::string> keys{
      "cmtlampgood",
      "cmtlampok",
      "cmtlampbad",
      "cmtnewinit",
      "cmtchanged",
      "cmtnogoodip",
      "cmtnogoodgateway",
      "cmtnogoodsubnet",
      "cmtweiter",
      "cmtadapter",
      "cmtconfig",
      "cmtFehleranzeigen",
      "cmtkeinefehler",
      "CmtCantResolveMacAddress",
      "cmtdetect",
      "cmtloadset",
      "cmtrefreshing",
      "CmtCantResolveRouterMacAddress",
      "fm01",
      "fm11",
      "fm12",
      "fm21",
      "fm22",
      "fm23",
      "GroupBoxIPConfig",
      "LblLocalMaschinaIPAddress",
      "GroupBoxGatewayConfig",
      "LblRouterIPAddr",
      "LblNetMask",
      "LblRouterMACAddr",
      "LblDNSServer1IPAddr",
      "LblDNSServer1MACAddr",
      "LblDNSServer2IPAddr",
      "LblDNSServer2MACAddr",
      "BtnCheckRouter",
      "BtnHelp",
      "BtnOk",
      "BtnCancel",
      "BtnRestore",
      "FormNetworkConfig",
      "Konfigurationanzeigen1",
      "BtnCheckRouter.Hint",
      "BtnRestore.Hint",
      "ImageLamp",
  };
  return keys;
}

class EngIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asserting here skips the test body when the file is missing or fails to load. ini_ already
    // holds its path from the member initializer.
    ASSERT_TRUE(fs::is_regular_file(ini_.Path())) << ini_.Path();
    ASSERT_TRUE(ini_.Load()) << ini_.Error();
  }

  IniFile ini_{ShippedPath()};
};

// Each entry must be present and non-empty, and its Utf8Length must not exceed the entry's
// Capacity. SCOPED_TRACE names the section and key on any failure inside the loop.
TEST_F(EngIniTest, EveryVocabularyEntryHasAnEnglishTextThatFitsItsCapacity) {
  ASSERT_FALSE(VocabularyKeys().empty());
  for (const VocabularyKey& entry : VocabularyKeys()) {
    SCOPED_TRACE("[" + entry.Section + "] \"" + entry.Key + "\"");
    // A missing key is reported once, and continue skips the checks that would only repeat that
    // failure.
    if (!ini_.ValueExists(entry.Section, entry.Key)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    const std::string text = ini_.ReadString(entry.Section, entry.Key, "");
    EXPECT_FALSE(text.empty());
    EXPECT_LE(Utf8Length(text), entry.Capacity) << text;
  }
}

TEST_F(EngIniTest, VocabularySectionsHoldNoUnknownKeys) {
  // A misspelt key would be ignored at loading and leave the German text in place.
  for (const std::string section : {"Common", "NETWORK"}) {
    for (const std::string& key : ini_.Keys(section)) {
      const auto& all = VocabularyKeys();
      // Section and key are compared without regard to case and with blanks trimmed, so a key that
      // differs only in case or in surrounding blanks still counts as known.
      const bool known = std::any_of(all.begin(), all.end(), [&](const VocabularyKey& e) {
        return EqualsNoCase(e.Section, section) && EqualsNoCase(Trim(e.Key), Trim(key));
      });
      EXPECT_TRUE(known) << "[" << section << "] " << key;
    }
  }
}

// The check runs both ways: each listed key has a non-empty text, and each key found in the file
// is on the list with exact case.
TEST_F(EngIniTest, EveryNetworkConfigurationTextIsPresent) {
  for (const std::string& key : IpcKeys()) {
    EXPECT_FALSE(ini_.ReadString("IPC", key, "").empty()) << "[IPC] " << key;
  }
  for (const std::string& key : ini_.Keys("IPC")) {
    const bool listed = std::find(IpcKeys().begin(), IpcKeys().end(), key) != IpcKeys().end();
    EXPECT_TRUE(listed) << "unknown [IPC] " << key;
  }
}

TEST_F(EngIniTest, TheSystemsOwnConfigurationIsNotCalledWindows) {
  for (const std::string& key : ini_.Keys("IPC")) {
    const std::string text = ini_.ReadString("IPC", key, "");
    EXPECT_EQ(text.find("Windows"), std::string::npos) << "[IPC] " << key << "=" << text;
  }
  // The restore button's text is pinned exactly, its ampersand included.
  EXPECT_EQ(ini_.ReadString("IPC", "BtnRestore", ""), "Restore &System Conf.");
}

TEST_F(EngIniTest, FileIsUtf8WithCrLfLineEndings) {
  const std::string raw = ReadAll(ini_.Path());
  ASSERT_FALSE(raw.empty());
  EXPECT_TRUE(IsValidUtf8(raw));
  // Every line feed must follow a carriage return, and every carriage return must precede a line
  // feed. The i > 0 and i + 1 < size guards cover a file that starts or ends on one of them.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\n') {
      EXPECT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (raw[i] == '\r') {
      EXPECT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n') << "bare carriage return at byte " << i;
    }
  }
}

}  // namespace
}  // namespace corv
